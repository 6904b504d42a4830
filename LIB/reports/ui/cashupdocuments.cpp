/*
 * Turns the rows of a cash-up into six XML documents and the text of two files. All documents
 * share one XML buffer, which head() empties, so one is finished before the next begins.
 * invoices() adds up the rounding and receipts() the amounts per payment kind; totals() only reads
 * these sums, so it runs after both, and running either twice on one builder counts its amounts
 * twice. The sales document goes through beginSales(), addSales() for each category and
 * endSales(), with no other document between.
 */
#include "cashupdocuments.h"

#include "clock.h"
#include "csvcell.h"
#include "money.h"
#include "utility.h"

namespace {
// In the order of the CashUpSource kinds: receipts() takes an amount and its label by the same
// index.
const char* const kindLabels[CashUpSource::KindCount] = {"Cash", "C/Card", "Cheque", "Discount", "EFT", "Bad Debt"};

QString translated(const QString& word)
{
    return Utility::tr(word.toLatin1().constData());
}
} // namespace

CashUpDocuments::CashUpDocuments(Utility* utility, const CashUpSource::Selection& selection, bool processing)
    : m_utils(utility)
    , m_selection(selection)
    , m_processing(processing)
{
    const QString today = Clock::today().toString(Qt::TextDate);
    m_printDate = ReportXml::text(today);
    // The daily cash-up reports the day it is run, so both dates are the same; the cash-up by date
    // reports the selected day.
    m_summaryDate = daily() ? m_printDate : ReportXml::text(selection.day.toString(Qt::TextDate));
    m_roving = selection.roving ? ReportXml::text(Utility::tr("Includes Roving Clinics")) : QString();
}

const char* CashUpDocuments::headCloser(int document) const
{
    return !daily() && document == 1 ? " />" : "  />";
}

// Differs from the head's closer in document 6: by date, its items end in one blank and "/>", its
// head in two blanks.
const char* CashUpDocuments::itemCloser(int document) const
{
    return !daily() && (document == 1 || document == 6) ? " />" : "  />";
}

void CashUpDocuments::head(const char* type, int document)
{
    m_xml.clear();
    m_xml.open("head");
    m_xml.attr("type", QLatin1String(type));
    m_xml.attr("logo", QStringLiteral("&lt;img src=PrintLogo&gt;"));
    m_xml.attr("clogo", QStringLiteral("&lt;img src=PrintCenterLogo&gt;"));
    m_xml.attr("date", !daily() && document == 6 ? m_summaryDate : m_printDate);
    m_xml.attr("summary", m_summaryDate);
    const QString* lines[] = {&m_utils->aline1, &m_utils->aline2, &m_utils->aline3, &m_utils->aline4,
                              &m_utils->aline5, &m_utils->aline6, &m_utils->aline7};
    for (int i = 0; i < 7; ++i)
        m_xml.attr(QStringLiteral("aline%1").arg(i + 1).toLatin1().constData(), ReportXml::text(*lines[i]));
    if (document != 1) {
        m_xml.attr("tax1name", ReportXml::text(m_utils->tax1Name));
        m_xml.attr("tax2name", ReportXml::text(m_utils->tax2Name));
    }
    m_xml.attr("roving", m_roving);
    const QString mode = daily() && m_processing ? QStringLiteral("nocancel") : QStringLiteral("no");
    if (daily() && document != 6) {
        m_xml.attr("printer", QStringLiteral("Mail"));
        m_xml.attr("auto", mode);
    } else {
        m_xml.attr("auto", mode);
        m_xml.attr("printer", QStringLiteral("Mail"));
    }
    m_xml.close(headCloser(document));
}

// Leaves the element open for the caller to add its own attributes and the closer. The client goes
// in as given, so it has to be escaped already.
void CashUpDocuments::documentItem(int number, int account, const QString& client)
{
    m_xml.open("item");
    m_xml.attr("number", QString::number(number));
    m_xml.attr("acc", QString::number(account));
    m_xml.attr("client", client);
    m_xml.attr("owner", client);
}

// The result is not escaped yet. An account of "-3" gives "Cash" whatever its surname; for any
// other, rot13() turns the stored surname into the readable one.
QString CashUpDocuments::name(const QString& account, const QString& surname, bool translate) const
{
    if (account.startsWith(QLatin1Char('-')))
        return translate ? Utility::tr("Cash") : QStringLiteral("Cash");
    return m_utils->rot13(surname);
}

QString CashUpDocuments::accounts(const QList<CashUpSource::Account>& rows)
{
    head("cashup1", 1);
    double invoiced = 0, paid = 0, balance = 0;
    for (const CashUpSource::Account& a : rows) {
        const QString client = ReportXml::text(name(a.acc, a.surname, true));
        m_xml.open("item");
        m_xml.attr("acc", a.acc);
        m_xml.attr("client", client);
        m_xml.attr("owner", client);
        m_xml.attr("invoiced", ReportXml::money(a.invoiced));
        // The sign is turned for show: a paid amount of -50 is written as 50 received. The sum
        // keeps the sign of the rows and is turned in the tail.
        m_xml.attr("received", ReportXml::money(-a.paid));
        m_xml.attr("balance", ReportXml::money(a.balance));
        m_xml.close(itemCloser(1));
        invoiced += a.invoiced;
        paid += a.paid;
        balance += a.balance;
    }
    m_xml.open("tail");
    m_xml.attr("invoiced", ReportXml::money(invoiced));
    m_xml.attr("received", ReportXml::money(-paid));
    m_xml.attr("balance", ReportXml::money(balance));
    m_xml.close("  />");
    return m_xml.finish();
}

QString CashUpDocuments::invoices(const QList<CashUpSource::Invoice>& rows, QString* file)
{
    head("cashup2", 2);
    *file = invoiceFileHeader();
    double invoiced = 0, tax1 = 0, tax2 = 0;
    for (const CashUpSource::Invoice& i : rows) {
        // Kept unescaped because the document and the file escape it differently. The file line
        // fills its five places in one arg() call, so a "%1" inside a name is not taken for a
        // place.
        const QString plainName = name(QString::number(i.account), i.surname, false);
        const QString client = ReportXml::text(plainName);
        // The tax contained in tax-inclusive prices.
        const double t1 = i.base1 - i.base1 / (1.0 + i.rate1);
        // The rates are fractions: a base of 115 at 0.15 gives 115 - 115 / 1.15 = 15. A rate of 0
        // gives no tax.
        const double t2 = i.base2 - i.base2 / (1.0 + i.rate2);
        // An amount of 100.00 with a rounding of 0.02 is listed as 99.98; the 0.02 goes into
        // m_rounding and comes out in a row of totals().
        const double amount = Money::nearestCents(i.amount - i.rounding);
        documentItem(i.number, i.account, client);
        m_xml.attr("amount", ReportXml::money(amount));
        m_xml.attr("tax1", ReportXml::money(t1));
        m_xml.attr("tax2", ReportXml::money(t2));
        m_xml.close(itemCloser(2));
        *file += QStringLiteral("%1,%2,\"%3\",%4,%5\n")
                     .arg(QString::number(i.number), QString::number(i.account), CsvCell::neutralised(ReportXml::entities(plainName)),
                          ReportXml::plain(amount), ReportXml::plain(t1));
        invoiced += amount;
        tax1 += t1;
        tax2 += t2;
        m_rounding += i.rounding;
    }
    m_xml.open("tail");
    m_xml.attr("invoiced", ReportXml::money(invoiced));
    m_xml.attr("tax1", ReportXml::money(tax1));
    m_xml.attr("tax2", ReportXml::money(tax2));
    if (!daily())
        m_xml.attr("total", ReportXml::money(invoiced + tax1 + tax2));
    m_xml.close("  />");
    return m_xml.finish();
}

QString CashUpDocuments::receipts(const QList<CashUpSource::Receipt>& rows, QString* file)
{
    head("cashup3", 3);
    *file = receiptFileHeader();
    double received = 0;
    for (const CashUpSource::Receipt& r : rows) {
        const QString plainName = name(QString::number(r.account), r.surname, false);
        const QString client = ReportXml::text(plainName);
        // Starts from the receipt's amount and takes in its discounts and write-offs: an amount of
        // -100 with a discount of 10 leaves -90, which the tail shows as 90 received.
        double share = r.amount;
        // A receipt not found gives no items and no file lines, but its amount still counts in the
        // tail. One paid in cash and by card gives an item and a file line for each.
        for (int kind = 0; r.found && kind < CashUpSource::KindCount; ++kind) {
            const double v = r.paid[kind];
            if (v == 0)
                continue;
            m_kind[kind] += v;
            const QString label = QLatin1String(kindLabels[kind]);
            // Discounts and write-offs stay out of this document, as discounts() lists them in the
            // next; they still go into the file and the sums per kind.
            if (kind == CashUpSource::Discount || kind == CashUpSource::BadDebt) {
                share += v;
            } else {
                documentItem(r.number, r.account, client);
                m_xml.attr("type", ReportXml::text(label));
                m_xml.attr("amount", ReportXml::money(v));
                m_xml.close(itemCloser(3));
            }
            *file += QStringLiteral("%1,%2,\"%3\",\"%4\",%5\n")
                         .arg(QString::number(r.number), QString::number(r.account), CsvCell::neutralised(ReportXml::entities(plainName)),
                              ReportXml::entities(label), ReportXml::plain(v));
        }
        received += share;
    }
    m_xml.open("tail");
    m_xml.attr("received", ReportXml::money(-received));
    m_xml.attr("total", ReportXml::money(-received));
    m_xml.close("  />");
    return m_xml.finish();
}

QString CashUpDocuments::discounts(const QList<CashUpSource::Receipt>& rows)
{
    head("cashup4", 4);
    double total = 0; // the sum of the negated discounts and write-offs
    for (const CashUpSource::Receipt& r : rows) {
        const QString client = ReportXml::text(name(QString::number(r.account), r.surname, false));
        const double d = r.found ? -r.paid[CashUpSource::Discount] : 0.0;
        const double b = r.found ? -r.paid[CashUpSource::BadDebt] : 0.0;
        // A discount of 10 and a write-off of 5 are listed as -10 and -5 and make -15 here; the
        // tail then shows -15 in the daily cash-up and 15 by date.
        total += d + b;
        const QString types[2] = {daily() ? Utility::tr("Discounted") : Utility::tr("Discount"), Utility::tr("W/O")};
        const double amounts[2] = {d, b};
        for (int i = 0; i < 2; ++i) {
            if (amounts[i] == 0)
                continue;
            documentItem(r.number, r.account, client);
            m_xml.attr("type", types[i]);
            m_xml.attr("amount", ReportXml::money(amounts[i]));
            m_xml.close(itemCloser(4));
        }
    }
    m_xml.open("tail");
    // The daily cash-up shows the negated total, the cash-up by date the discounts as given.
    m_xml.attr("received", ReportXml::money(daily() ? total : -total));
    m_xml.close("  />");
    return m_xml.finish();
}

QString CashUpDocuments::totals()
{
    head("cashup5", 5);
    using S = CashUpSource;
    // Applies to the discount and rounding rows only, which the daily cash-up negates; the
    // write-offs are negated in both kinds.
    const double sign = daily() ? -1.0 : 1.0;
    const struct {
        const char* label;
        double amount;
    } rows[] = {
        {"Cash", m_kind[S::Cash]},
        {"Cheque", m_kind[S::Cheque]},
        {"Credit Card", m_kind[S::Card]},
        {"EFT", m_kind[S::Eft]},
        {"Write Off's", -m_kind[S::BadDebt]},
        {"*Discount", sign * m_kind[S::Discount]},
        {"*Rounding", sign * m_rounding},
    };
    for (const auto& row : rows) {
        m_xml.open("item");
        m_xml.attr("type", ReportXml::text(Utility::tr(row.label)));
        m_xml.attr("amount", ReportXml::money(row.amount));
        m_xml.close(itemCloser(5));
    }
    m_xml.open("tail");
    // The starred rows are shown but not added: cash 100, card 50, a write-off of 20 and a
    // discount of 5 give 130.
    m_xml.attr("amount", ReportXml::money(m_kind[S::Cash] + m_kind[S::Cheque] + m_kind[S::Card] + m_kind[S::Eft]
                                          - m_kind[S::BadDebt]));
    m_xml.close("  />");
    return m_xml.finish();
}

void CashUpDocuments::beginSales()
{
    head("cashup6", 6);
    m_blue = true;
}

void CashUpDocuments::addSales(const QString& category, const QList<CashUpSource::Sale>& lines)
{
    int listed = 0;
    for (const CashUpSource::Sale& s : lines) {
        if (s.stock == CashUpSource::Dropped || s.stock == CashUpSource::LookupFailed)
            continue;
        m_xml.open("item");
        m_xml.attr("bgcolor", ReportXml::text(m_blue ? m_utils->blueBg : m_utils->darkBlueBg));
        m_xml.attr("category", translated(category));
        m_xml.attr("description", ReportXml::text(s.description));
        m_xml.attr("qty", s.quantity);
        m_xml.attr("uom", ReportXml::text(s.uom));
        m_xml.attr("code", ReportXml::text(s.code));
        m_xml.close(itemCloser(6));
        ++listed;
    }
    // The colour changes per category, not per line, and only when something was listed, so the
    // categories that do appear alternate even with an empty one between them.
    if (listed)
        m_blue = !m_blue;
}

QString CashUpDocuments::endSales()
{
    m_xml.open("tail");
    m_xml.attr("description", daily() ? QStringLiteral("Totals truncated at last cashup") : QStringLiteral("Totals for given date"));
    m_xml.close("  />");
    return m_xml.finish();
}

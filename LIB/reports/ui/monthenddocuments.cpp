#include "monthenddocuments.h"

#include "clock.h"
#include "daterange.h"
#include "ledgerrules.h"
#include "money.h"
#include "monthendqueries.h"
#include "utility.h"

namespace {
const char* const closer = " />";
const char* const kindLabels[MonthEndSource::KindCount] = {"Cash", "C/Card", "Cheque", "EFT", "Discount", "Bad Debit"};

double percent(double value, double total)
{
    return total == 0 ? 0.0 : value * 100.0 / total;
}

void item(ReportXml& xml, const QString& description, double value, double share)
{
    xml.open("item");
    xml.attr("description", ReportXml::text(Utility::tr(description.toLatin1().constData())));
    xml.attr("value", ReportXml::money(value));
    xml.attr("percent", ReportXml::money(share));
    xml.close(closer);
}
} // namespace

MonthEndDocuments::MonthEndDocuments(Utility* utility, const MonthEndSource::Selection& selection)
    : m_utils(utility)
    , m_selection(selection)
{
    m_roving = selection.roving ? ReportXml::text(Utility::tr("Includes Roving Clinics")) : QString();
}

void MonthEndDocuments::practice(ReportXml& xml, Utility* utility)
{
    xml.attr("logo", QStringLiteral("&lt;img src=PrintLogo&gt;"));
    xml.attr("clogo", QStringLiteral("&lt;img src=PrintCenterLogo&gt;"));
    xml.attr("date", DateRange::text(Clock::today()));
    const QString* lines[] = {&utility->aline1, &utility->aline2, &utility->aline3, &utility->aline4,
                              &utility->aline5, &utility->aline6, &utility->aline7};
    for (int i = 0; i < 7; ++i)
        xml.attr(QStringLiteral("aline%1").arg(i + 1).toLatin1().constData(), ReportXml::text(*lines[i]));
}

void MonthEndDocuments::head(const char* type)
{
    m_xml.clear();
    m_xml.open("head");
    m_xml.attr("type", QLatin1String(type));
    practice(m_xml, m_utils);
}

QString MonthEndDocuments::daily(const QList<MonthEndSource::DayRows>& rows)
{
    head("monthend1");
    m_xml.attr("summary", m_selection.chosen.toString(QStringLiteral("MMMM yyyy")));
    m_xml.attr("printer", QStringLiteral("Mail"));
    m_xml.attr("roving", m_roving);
    m_xml.attr("auto", QStringLiteral("no"));
    m_xml.close(closer);

    QString current = DateRange::month(m_selection.chosen).from;
    int dayCount = 0, monthCount = 0;
    double dayInvoiced = 0, dayReceived = 0, monthInvoiced = 0, monthReceived = 0;
    auto writeDay = [&]() {
        dayInvoiced = Money::nearestCents(dayInvoiced);
        dayReceived = Money::nearestCents(dayReceived);
        m_xml.open("item");
        m_xml.attr("date", ReportXml::text(current));
        m_xml.attr("count", QString::number(dayCount));
        m_xml.attr("invtotal", ReportXml::money(dayInvoiced));
        m_xml.attr("rectotal", ReportXml::money(dayReceived));
        m_xml.attr("invave", ReportXml::money(dayCount ? dayInvoiced / dayCount : 0.0));
        m_xml.attr("recave", ReportXml::money(dayCount ? dayReceived / dayCount : 0.0));
        m_xml.close(closer);
        monthInvoiced += dayInvoiced;
        monthReceived += dayReceived;
        monthCount += dayCount;
    };
    for (const MonthEndSource::DayRows& r : rows) {
        if (!LedgerRules::inBalance(r.code))
            continue; // a quote or a voided row neither closes a day nor counts
        if (r.date != current) {
            writeDay();
            current = r.date;
            dayCount = 0;
            dayInvoiced = dayReceived = 0;
        }
        if (LedgerCode::is(r.code, LedgerCode::Receipt)) {
            dayReceived -= r.amount;
        } else if (LedgerRules::isSale(r.code)) {
            dayInvoiced += r.amount;
            dayCount += r.rows;
        }
    }
    writeDay();
    if (monthCount != 0) {
        m_xml.open("tail");
        m_xml.attr("count", QString::number(monthCount));
        m_xml.attr("invtotal", ReportXml::money(monthInvoiced));
        m_xml.attr("rectotal", ReportXml::money(monthReceived));
        m_xml.attr("invave", ReportXml::money(monthInvoiced / monthCount));
        m_xml.attr("recave", ReportXml::money(monthReceived / monthCount));
        m_xml.close(closer);
    }
    return m_xml.finish();
}

void MonthEndDocuments::incomeItems(ReportXml& xml, const MonthEndSource::Income& income, double roundingValue)
{
    item(xml, QStringLiteral("Rounding"), roundingValue, percent(income.rounding, income.total));
    item(xml, QStringLiteral("Interest On Arrears"), income.interest, percent(income.interest, income.total));
    const QStringList& words = MonthEndQueries::categories();
    for (int c = 0; c < MonthEndSource::CategoryCount; ++c) {
        if (income.found[c])
            item(xml, words.at(c), income.category[c], percent(income.category[c], income.total));
    }
}

QString MonthEndDocuments::income(const MonthEndSource::Income& income)
{
    head("monthend2");
    m_xml.attr("printer", QStringLiteral("Mail"));
    m_xml.attr("auto", QStringLiteral("no"));
    m_xml.attr("summary", m_selection.chosen.toString(QStringLiteral("MMMM yyyy")));
    m_xml.attr("roving", m_roving);
    m_xml.close(closer);
    // The month end shows the rounding with its sign reversed (its percentage keeps the sign).
    incomeItems(m_xml, income, -income.rounding);
    return m_xml.finish();
}

QString MonthEndDocuments::performance(Utility* utility, const QDate& first, const QDate& last,
                                       const MonthEndSource::Income& income)
{
    ReportXml xml;
    xml.open("head");
    xml.attr("type", QStringLiteral("monthend2"));
    practice(xml, utility);
    xml.attr("printer", QStringLiteral("Mail"));
    xml.attr("auto", QStringLiteral("no"));
    xml.attr("summary", DateRange::text(first) + QStringLiteral(" - ") + DateRange::text(last));
    xml.close(closer);
    incomeItems(xml, income, income.rounding);
    return xml.finish();
}

void MonthEndDocuments::taxTotals(const QList<MonthEndSource::TaxInvoice>& invoices)
{
    m_lines = m_rounding = m_taxed1 = m_tax1 = m_taxed2 = m_tax2 = m_exempt = 0;
    for (const MonthEndSource::TaxInvoice& t : invoices) {
        m_lines += t.lines;
        m_taxed1 += t.taxed1;
        m_tax1 += t.taxed1 - t.taxed1 / (1.0 + t.rate1); // not rounded until written
        m_taxed2 += t.taxed2;
        m_tax2 += t.taxed2 - t.taxed2 / (1.0 + t.rate2);
        m_exempt += t.exempt;
        m_rounding += t.rounding;
    }
}

QString MonthEndDocuments::vatNumber(const QString& line)
{
    const int blank = line.lastIndexOf(QLatin1Char(' '));
    if (blank >= 0 && line.size() - blank - 1 >= 5)
        return line.mid(blank + 1);
    return line;
}

QString MonthEndDocuments::vatFile() const
{
    const QString x1 = ReportXml::plain(m_tax1);
    const QString lines[] = {
        QStringLiteral(",VAT RETURN TEMPLATE ,,,,,,,,,"),
        QStringLiteral(",BOX1,VAT due in this period on sales and other outputs,,,,,,,,") + x1,
        QStringLiteral(",BOX2,VAT due in this period on acquisitions from other EC Member States,,,,,,,, 0"),
        QStringLiteral(",BOX3,Total VAT due (the sum of boxes 1 and 2),,,,,,,,") + x1,
        QStringLiteral(",BOX4,VAT reclaimed in this period on purchases and other inputs (including acquisitions from "
                       "the EC),,,,,,,, 0"),
        QStringLiteral(",BOX5,Net VAT to be paid to Customs or reclaimed by you (Difference between boxes 3 and "
                       "4),,,,,,,,")
            + x1,
        QStringLiteral(",BOX6,Total value of sales and all other outputs excluding any VAT. Include your box 8 "
                       "figure.,,,,,,,,")
            + ReportXml::plain(m_taxed1 - m_tax1),
        QStringLiteral(",BOX7,Total value of purchases and all other inputs excluding any VAT. Include your box 9 "
                       "figure.,,,,,,,, 0"),
        QStringLiteral(",BOX8,Total value of all supplies of goods and related costs excluding any VAT to other EC "
                       "Member States,,,,,,,, 0"),
        QStringLiteral(",BOX9,Total value of acquisitions of goods and related costs excluding any VAT from other EC "
                       "Member States,,,,,,,, 0"),
        QStringLiteral("PERIODEND,") + QString::number(m_selection.chosen.daysInMonth())
            + m_selection.chosen.toString(QStringLiteral("/MM/yyyy")),
        QStringLiteral(",VRNVERIFY,") + ReportXml::entities(vatNumber(m_utils->aline7)),
    };
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

QString MonthEndDocuments::summary(const MonthEndSource::Receipts& receipts, const QList<MonthEndSource::Debtor>& debtors,
                                   const MonthEndSource::Stock* stock, double interest)
{
    head("monthend3");
    m_xml.attr("tax1name", ReportXml::text(m_utils->tax1Name));
    m_xml.attr("tax2name", ReportXml::text(m_utils->tax2Name));
    m_xml.attr("summary", m_selection.chosen.toString(QStringLiteral("MMMM yyyy")));
    m_xml.attr("roving", m_roving);
    m_xml.attr("invtax1total", ReportXml::money(m_taxed1 - m_tax1));
    m_xml.attr("invtax2total", ReportXml::money(m_taxed2 - m_tax2));
    m_xml.attr("invexmtotal", ReportXml::money(m_exempt));
    m_xml.attr("tax1total", ReportXml::money(m_tax1));
    m_xml.attr("tax2total", ReportXml::money(m_tax2));
    m_xml.attr("roundingtotal", ReportXml::money(-m_rounding));
    m_xml.attr("total", ReportXml::money(m_lines - m_rounding));
    m_xml.attr("auto", QStringLiteral("no"));
    m_xml.attr("printer", QStringLiteral("Mail"));
    m_xml.close(closer);

    double discount = 0, badDebt = 0;
    for (int k = 0; k < MonthEndSource::KindCount; ++k) {
        if (!receipts.found[k])
            continue;
        item(m_xml, QLatin1String(kindLabels[k]), receipts.kind[k], percent(receipts.kind[k], receipts.total));
        if (k == 4)
            discount += receipts.kind[k];
        else if (k == 5)
            badDebt += receipts.kind[k];
    }

    // The debtors' ages: payments are set against the oldest invoices first.
    double invoices = 0, payments = 0, aged[4] = {}; // aged[0]: 120 days ... aged[3]: 30 days
    for (const MonthEndSource::Debtor& d : debtors) {
        double covered[4]; // covered[k-1] = C_k
        for (int k = 0; k < 4; ++k)
            covered[k] = qMax(0.0, Money::nearestCents(d.before[k] + d.payments));
        aged[0] += covered[3];
        aged[1] += covered[2] - covered[3];
        aged[2] += covered[1] - covered[2];
        aged[3] += covered[0] - covered[1];
        invoices += d.invoices;
        payments += d.payments;
    }
    const double balance = invoices + payments;

    m_xml.open("tail");
    m_xml.attr("rectotal", ReportXml::money(receipts.total));
    m_xml.attr("disctotal", ReportXml::money(-discount));
    m_xml.attr("badtotal", ReportXml::money(-badDebt));
    m_xml.attr("inttotal", ReportXml::money(interest));
    m_xml.attr("total", ReportXml::plain(receipts.total - discount - badDebt));
    m_xml.attr("day120", ReportXml::plain(aged[0]));
    m_xml.attr("day90", ReportXml::plain(aged[1]));
    m_xml.attr("day60", ReportXml::plain(aged[2]));
    m_xml.attr("day30", ReportXml::plain(aged[3]));
    m_xml.attr("current", ReportXml::money(balance - (aged[0] + aged[1] + aged[2] + aged[3])));
    m_xml.attr("balance", ReportXml::money(balance));
    const char* const names[MonthEndSource::StockCount] = {"goods", "hospital", "lab", "medication", "injection", "vaccination"};
    for (int t = 0; t < MonthEndSource::StockCount; ++t)
        m_xml.attr(names[t], stock ? ReportXml::money(stock->value[t]) : QStringLiteral("n/a"));
    m_xml.close(closer);
    return m_xml.finish();
}

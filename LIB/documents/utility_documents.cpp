// Client documents built from the database: the common document head, invoices, quotes and
// returns with their completion (their lines read from InvoiceItem through InvoiceLines), and
// receipts with their posting.
//
// Completing a document (status, Journal row, processing date, vaccination reminder) and
// posting a receipt each run in one transaction: either every statement is stored or none, and
// a failed statement is shown and gives 0 (a new receipt whose posting fails is removed again).
// A document that could not be built is never handed to the engine and completes nothing. The
// statements are ClientDocuments' (widget-free); this file writes the documents and shows them.
#include "ledgercode.h"
#include "setting.h"
#include "utility.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "clientdocuments.h"
#include "clock.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "docprint.h"
#include "invoicelines.h"
#include "money.h"
#include "quantitytext.h"
#include "receiptstore.h"
#include "settingsfile.h"

namespace {
// One attribute line of the document XML: four blanks, name="value", a line feed.
void attr(QString& xml, const char* name, const QString& value)
{
    xml += QStringLiteral("    ") + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}

// A date column as text: "yyyy-MM-dd" whether the driver returns a date or a text.
QString dateText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return Utility::storedText(value);
}

// A number column as plain two-decimal text, the same on every dialect.
QString decimalText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    return QString::number(value.toDouble(), 'f', 2);
}

// The wait cursor of one operation; showDBError may already have taken it away.
class WaitCursor
{
public:
    WaitCursor() { set(); }
    ~WaitCursor() { clear(); }
    void set()
    {
        if (!m_on && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_on = true;
        }
    }
    void clear()
    {
        if (m_on) {
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            m_on = false;
        }
    }
    void taken() { m_on = false; } // the error report removed it

private:
    bool m_on = false;
};

// Puts the current client and patient back on every way out of processInvoice.
class SelectionKeeper
{
public:
    explicit SelectionKeeper(Utility* u)
        : m_u(u)
        , m_account(u->accountNumber)
        , m_patient(u->patientNumber)
    {
    }
    ~SelectionKeeper()
    {
        m_u->accountNumber = m_account;
        m_u->patientNumber = m_patient;
    }

private:
    Utility* m_u;
    int m_account;
    int m_patient;
};

// Set by buildInvoice when the invoice number does not exist (no database error was shown).
bool invoiceMissing = false;

// The lines the last invoice document was built from: each line's key and its amount in cents,
// in key order. processInvoice completes an invoice only while its stored lines are still these,
// so the posting is always the document that was shown.
using ShownLine = ClientDocuments::ShownLine;
QList<ShownLine> builtLines;

// The current client for the time a document of another client is built: the account and its
// language, put back on every way out.
class ClientKeeper
{
public:
    explicit ClientKeeper(Utility* u)
        : m_u(u)
        , m_account(u->accountNumber)
        , m_altLang(u->altLang)
    {
    }
    ~ClientKeeper()
    {
        m_u->accountNumber = m_account;
        m_u->altLang = m_altLang;
    }

private:
    Utility* m_u;
    int m_account;
    bool m_altLang;
};

// Runs a read of the document head with one bound value. A read that fails never reads as "no
// row": its error is shown (a failure without error text too) and the result is false. A
// statement that cannot be prepared is not run, so its error is the one shown.
bool headRead(Utility* u, QSqlQuery& query, const QString& sql, const QVariant& value)
{
    // A lost connection is reopened and the read run once more before anything is shown.
    if (ClientDocuments::headRead(query, sql, value))
        return true;
    if (!u->showDBError(query)) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        DialogSeam::warning(Utility::mainWidget(), QStringLiteral("Clinova"),
                            Utility::tr("The document could not be read from the database.\n%1").arg(sql));
    }
    return false;
}

struct InvoiceLine {
    QString vet, description, descriptionAlt, category, date, discount, tax1, tax2, uom, uomAlt;
    double quantity = 0;
    double price = 0;
    double discountValue = 0;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Document head

QString Utility::buildHeader(QString type, QString printer, int number, QString date, bool autoPrint,
                             bool preview)
{
    QSqlQuery owner;
    if (!headRead(this, owner, ClientDocuments::ownerStatement(), accountNumber))
        return QString();
    const bool haveOwner = owner.isActive() && owner.next();
    auto ov = [&](int i) { return haveOwner ? storedText(owner.value(i)) : QString(); };

    QSqlQuery patient;
    if (!headRead(this, patient, ClientDocuments::patientStatement(), patientNumber))
        return QString();
    const bool havePatient = patient.isActive() && patient.next();
    auto pv = [&](int i) { return havePatient ? storedText(patient.value(i)) : QString(); };

    const QString breed = pv(3);
    QSqlQuery breeds;
    if (!headRead(this, breeds, ClientDocuments::breedStatement(), breed))
        return QString();
    QString breedAlt;
    if (breeds.isActive() && breeds.next())
        breedAlt = storedText(breeds.value(0));
    if (breedAlt.isEmpty())
        breedAlt = breed;

    const QString client = Utility::escapeText(ov(0) + QLatin1Char(' ') + ov(1) + QLatin1Char(' ') + rot13(ov(2)));
    const QString postal = Utility::escapeText(ov(3));
    QStringList pieces = postal.split(QStringLiteral("\\n"), Qt::SkipEmptyParts);
    for (int i = 0; i < 6; ++i)
        pieces << QString();

    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    attr(xml, "type", type);
    attr(xml, "printer", printer);
    attr(xml, "logo", QStringLiteral("&lt;img src=PrintLogo&gt;"));
    attr(xml, "clogo", QStringLiteral("&lt;img src=PrintCenterLogo&gt;"));
    attr(xml, "number", QString::number(number));
    attr(xml, "date", date);
    attr(xml, "acc", QString::number(accountNumber));
    attr(xml, "client", client);
    attr(xml, "owner", client);
    attr(xml, "postal", postal);
    attr(xml, "postal1", pieces.at(4));
    attr(xml, "postal2", pieces.at(3));
    attr(xml, "postal3", pieces.at(2));
    attr(xml, "postal4", pieces.at(1));
    attr(xml, "postal5", pieces.at(0));
    attr(xml, "physical", Utility::escapeText(ov(4)));
    attr(xml, "telw", Utility::escapeText(ov(5)));
    attr(xml, "telh", Utility::escapeText(ov(6)));
    attr(xml, "cell", Utility::escapeText(ov(7)));
    attr(xml, "email", Utility::escapeText(ov(8)));
    if (!ov(9).isEmpty())
        attr(xml, "vatinfo", Utility::escapeText(tr("VAT No. %1").arg(ov(9))));
    attr(xml, "altlang", isAltLang() ? QStringLiteral("Y") : QStringLiteral("N"));
    attr(xml, "patient", Utility::escapeText(rot13(pv(0))));
    attr(xml, "birthday", Utility::escapeText(havePatient ? dateText(patient.value(1)) : QString()));
    attr(xml, "sex", Utility::escapeText(pv(2)));
    attr(xml, "breed", Utility::escapeText(breed));
    attr(xml, "weight", Utility::escapeText(havePatient ? decimalText(patient.value(4)) : QString()));
    attr(xml, "idno", Utility::escapeText(pv(5)));
    attr(xml, "species", Utility::escapeText(pv(6)));
    attr(xml, "colour", Utility::escapeText(pv(7)));
    attr(xml, "weightsym", Utility::escapeText(Setting::text(QStringLiteral("/Global/Weight"), QStringLiteral("Kg"))));
    attr(xml, "breed_a", Utility::escapeText(breedAlt));
    const QString* lines[] = {&aline1, &aline2, &aline3, &aline4, &aline5, &aline6, &aline7};
    const QString* linesAlt[] = {&aline1Alt, &aline2Alt, &aline3Alt, &aline4Alt, &aline5Alt, &aline6Alt, &aline7Alt};
    for (int i = 0; i < 7; ++i)
        attr(xml, QStringLiteral("aline%1").arg(i + 1).toLatin1().constData(), Utility::escapeText(*lines[i]));
    for (int i = 0; i < 7; ++i)
        attr(xml, QStringLiteral("aline%1_a").arg(i + 1).toLatin1().constData(), Utility::escapeText(*linesAlt[i]));
    if (autoPrint)
        attr(xml, "auto", QStringLiteral("print"));
    if (preview)
        attr(xml, "preview", QStringLiteral("print"));
    return xml;
}

// ---------------------------------------------------------------------------------------------
// Invoices, quotes and returns

void Utility::setQuoteMode(bool on)
{
    documentMode = on ? 1 : 0;
}

void Utility::setReturnMode(bool on)
{
    documentMode = on ? 2 : 0;
}

QString Utility::buildInvoice(int number, bool review)
{
    invoiceMissing = false;
    builtLines.clear();
    QSqlQuery head;
    bool found = false;
    if (!ClientDocuments::invoiceRow(head, number, &found)) { // again after a lost connection
        showDBError(head);
        return QString();
    }
    if (!found) {
        qWarning("I Can't locate invoice # %d", number);
        invoiceMissing = true;
        return QString();
    }
    const QString invoiceDate = dateText(head.value(0));
    const double rate1 = head.value(1).toDouble();
    const double rate2 = head.value(2).toDouble();
    const int account = head.value(3).toInt();
    patientNumber = head.value(4).toInt();
    const QString cashier = storedText(head.value(5));
    const QString status = storedText(head.value(6)).trimmed();
    head.finish();
    const double balance = getBalBF(account, true);

    // The document describes the invoice's own client (its account number, name, address and
    // language), whoever is selected; the selection is put back when the text is made.
    ClientKeeper keepClient(this);
    if (account != accountNumber) {
        const int pet = patientNumber;
        setDetails(account, pet);
    }

    const QString type = documentMode == 1 ? QStringLiteral("Quote")
        : documentMode == 2               ? QStringLiteral("Return")
                                          : QStringLiteral("Invoice");
    const bool preview = status == QLatin1String("P");
    // The preview switch as the preferences left it, even when they changed it after this station started.
    SettingsFile::reread(store());
    const bool autoPrint = !review && Setting::text(QStringLiteral("/InvoicePrinter/Preview")) != QLatin1String("ON");

    QString xml = buildHeader(type, QStringLiteral("Invoice"), number, invoiceDate, autoPrint, preview);
    if (xml.isEmpty())
        return QString();
    xml += QStringLiteral("  />\n");

    // The invoice's lines, read in full before the document is written.
    QList<InvoiceLine> lines;
    QList<ShownLine> shown;
    {
        QSqlQuery items;
        QList<InvoiceLines::Line> rows;
        if (!InvoiceLines::ofInvoice(items, number, &rows)) {
            showDBError(items);
            return QString();
        }
        for (const InvoiceLines::Line& row : rows) {
            InvoiceLine line;
            line.vet = row.vetUpper;
            line.quantity = row.quantity.toDouble();
            line.description = row.description;
            line.price = row.price.toDouble();
            line.category = row.category;
            line.date = dateText(row.date);
            line.descriptionAlt = row.descriptionAlt;
            line.discountValue = row.discount.toDouble();
            line.discount = decimalText(row.discount);
            line.tax1 = row.tax1.trimmed();
            line.tax2 = row.tax2.trimmed();
            line.uom = row.uom;
            line.uomAlt = row.uomAlt;
            lines << line;
            shown << ShownLine{row.number, qRound64(line.price * 100)};
        }
    }

    auto money = [this](double v) { return numStr(v == 0 ? 0.0 : v, 2); };
    double total = 0, tax1total = 0, tax2total = 0;
    for (const InvoiceLine& line : lines) {
        if (line.category == QLatin1String("Notes"))
            continue;
        const bool remarks = line.category == QLatin1String("Remarks");
        const bool noQuantity = remarks || line.category == QLatin1String("Diagnosis");
        xml += QStringLiteral("  <item\n");
        attr(xml, "vet", Utility::escapeText(line.vet));
        attr(xml, "description", Utility::escapeText(line.description));
        attr(xml, "description_a", Utility::escapeText(line.descriptionAlt.isEmpty() ? line.description : line.descriptionAlt));
        attr(xml, "uom", Utility::escapeText(line.uom));
        attr(xml, "uom_a", Utility::escapeText(line.descriptionAlt.isEmpty() ? line.uom : line.uomAlt));
        attr(xml, "quantity", noQuantity ? QString() : QuantityText::shown(documentMode == 2 ? -line.quantity : line.quantity));
        attr(xml, "price", remarks ? QString() : money(line.price));
        attr(xml, "category", Utility::escapeText(line.category));
        attr(xml, "date", line.date);
        attr(xml, "discount", !remarks && line.discountValue != 0 ? line.discount + QLatin1Char('%') : QString());
        attr(xml, "tax1", Utility::escapeText(line.tax1));
        attr(xml, "tax2", Utility::escapeText(line.tax2));
        QString flags;
        if (rate1 > 0 && line.tax1 == QLatin1String("N"))
            flags += QLatin1Char('*');
        if (rate2 > 0 && line.tax2 == QLatin1String("N"))
            flags += QLatin1Char('#');
        attr(xml, "taxflags", flags);
        xml += QStringLiteral("  />\n");

        total += line.price;
        if (line.tax1 == QLatin1String("Y"))
            tax1total += line.price - line.price / (rate1 + 1);
        if (line.tax2 == QLatin1String("Y"))
            tax2total += line.price - line.price / (rate2 + 1);
    }

    const double rounding = getRounding(&total);
    const double outstanding = Money::nearestCents(review ? balance : balance + total - rounding);

    xml += QStringLiteral("  <tail\n");
    attr(xml, "tax1", money(100 * rate1));
    attr(xml, "tax2", money(100 * rate2));
    attr(xml, "tax1total", money(Money::nearestCents(tax1total)));
    attr(xml, "tax2total", money(Money::nearestCents(tax2total)));
    attr(xml, "rounding", money(-rounding));
    attr(xml, "total", money(total));
    attr(xml, "outstanding", money(outstanding));
    attr(xml, "due", money(total - rounding));
    attr(xml, "tax1name_a", Utility::escapeText(tax1NameAlt));
    attr(xml, "tax2name_a", Utility::escapeText(tax2NameAlt));
    attr(xml, "invfoot1_a", Utility::escapeText(invFooterAlt));
    attr(xml, "invfoot2_a", Utility::escapeText(invFooter1Alt));
    attr(xml, "tax1name", Utility::escapeText(tax1Name));
    attr(xml, "tax2name", Utility::escapeText(tax2Name));
    attr(xml, "invfoot1", Utility::escapeText(invFooter));
    attr(xml, "invfoot2", Utility::escapeText(invFooter1));
    attr(xml, "cashier", Utility::escapeText(cashier));
    attr(xml, "currency", Utility::escapeText(Setting::text(QStringLiteral("/Global/Currency"), QStringLiteral("R"))));
    attr(xml, "date", invoiceDate);
    attr(xml, "altlang", isAltLang() ? QStringLiteral("Y") : QStringLiteral("N"));
    if (outstanding > 0.05) {
        // The ampersands are written as entities, so the text is well-formed XML by itself.
        xml += QStringLiteral("    snapinfo=\"amount=%1&amp;id=%2&amp;strict=true\"")
                   .arg(QString::number(qRound64(outstanding * 100)), QString::number(number));
    }
    xml += QStringLiteral("  />\n</orlenda>");

    poleDisplay(tr("Total ") + numStr(total - rounding, 2), tr("Due ") + numStr(outstanding, 2));
    builtLines = shown;
    return xml;
}

int Utility::processInvoice(int number, bool review)
{
    SelectionKeeper keep(this);

    if (number == -1 && getConcatDocuments()) {
        qDebug("Showing the concat invoices ...");
        docPrint->exec();
        return 1;
    }

    QString xml;
    {
        WaitCursor wait;
        xml = buildInvoice(number, review);
        if (xml.isEmpty()) {
            // Nothing to show and nothing to complete.
            wait.clear();
            if (invoiceMissing)
                DialogSeam::warning(mainWidget(), QStringLiteral("Clinova"), tr("Invoice # %1 could not be found.").arg(number));
            return 0;
        }
        docPrint->parseXml(xml, false);
    }
    if (getConcatDocuments())
        return 1;
    const QList<ShownLine> shown = builtLines;

    if (docPrint->exec() == 0)
        return 0;

    // Completion: one transaction. The invoice row is taken first (locked until the commit on
    // MariaDB and PostgreSQL; SQLite holds its write lock from BEGIN IMMEDIATE), and only then
    // are its status and its lines tested: a store that adds lines to this pending invoice
    // either commits before (the lines are no longer those shown: the document is built again
    // with them and shown instead) or waits and finds it completed (its lines go to a new
    // pending invoice). What is posted is always what a document showed.
    const QString code = LedgerCode::text(documentMode == 1       ? LedgerCode::Quote
                                              : documentMode == 2 ? LedgerCode::Return
                                                                  : LedgerCode::Invoice);
    const ClientDocuments::Completion completion = ClientDocuments::complete(
        number, code, shown, dbSatellite, documentMode == 0, Clock::today(), [this](double* amount) { return getRounding(amount); });
    const bool open = completion.open;
    const TxResult& completed = completion.tx;
    if (completion.linesChanged) {
        DialogSeam::information(mainWidget(), QStringLiteral("Clinova"),
                                tr("The invoice has changed since it was shown; it has been built again."));
        return processInvoice(number, review);
    }
    if (completion.missing) {
        qWarning("I Can't locate invoice # %d", number);
        DialogSeam::warning(mainWidget(), QStringLiteral("Clinova"), tr("Invoice # %1 could not be found.").arg(number));
        return 0;
    }
    if (!completed) {
        showTxError(completed);
        return 0;
    }

    if (!open && documentMode == 0) {
        QSqlQuery labels;
        QList<QPair<QString, QDate>> found;
        if (!ClientDocuments::labels(labels, number, &found)) {
            showDBError(labels);
            return 0;
        }
        if (!found.isEmpty()) {
            const int answer = DialogSeam::message(QMessageBox::Information, mainWidget(), tr("Print/Review Labels"),
                                                   tr("Would you like to Review or Print labels\nassociated with this invoice ?"),
                                                   QStringList{tr("&Yes"), tr("&No")}, 1, -1);
            if (answer == 0) {
                for (const auto& label : found)
                    printLabel(label.first, label.second, number, true);
            }
        }
    }
    return 1;
}

void Utility::viewInvoices(int* numbers)
{
    if (!numbers)
        return;
    bool any = false;
    {
        WaitCursor wait;
        for (int i = 0; numbers[i] != -1; ++i) {
            QString xml = buildInvoice(numbers[i], true);
            if (xml.isEmpty())
                continue;
            docPrint->parseXml(xml, false);
            any = true;
        }
    }
    if (any)
        docPrint->exec();
}

// ---------------------------------------------------------------------------------------------
// Receipts

QString Utility::buildReceipt(int number, bool isNew, double tendered, double change)
{
    QSqlQuery row;
    bool found = false;
    if (!ClientDocuments::receiptRow(row, number, &found)) {
        showDBError(row);
        return QString();
    }
    if (!found) {
        qWarning("can't locate receipt # %d", number);
        return QString();
    }
    const QString date = dateText(row.value(0));
    const int account = row.value(1).toInt();
    double amounts[6];
    double paid = 0;
    for (int i = 0; i < 6; ++i) {
        amounts[i] = row.value(2 + i).toDouble();
        paid += amounts[i];
    }
    paid = Money::nearestCents(paid);
    const QString payRef = storedText(row.value(8));
    const QString cashier = storedText(row.value(12));
    double balance;
    if (isNew) {
        // The balance before this payment: a receipt stored with its posting leaves that out.
        balance = getBalBF(account, true);
        double own = 0;
        if (ClientDocuments::ownPosting(number, account, &own))
            balance = Money::nearestCents(balance - own);
    } else {
        tendered = row.value(9).toDouble();
        change = row.value(10).toDouble();
        balance = row.value(11).toDouble();
    }
    row.finish();

    SettingsFile::reread(store());
    const bool autoPrint = isNew && Setting::text(QStringLiteral("/ReceiptPrinter/Preview")) != QLatin1String("ON");
    // Only money handed back is a refund: a payment whose change came off the cash (a negative
    // cash amount beside a larger card or cheque amount) is a receipt that shows its change.
    const QString type = paid < 0 ? QStringLiteral("refund") : QStringLiteral("receipt");
    auto money = [this](double v) { return numStr(v == 0 ? 0.0 : v, 2); };

    QString xml = buildHeader(type, QStringLiteral("Receipt"), number, date, autoPrint, false);
    if (xml.isEmpty())
        return QString();
    xml += QStringLiteral("  />\n");

    auto item = [&](const QString& description, const QString& payment) {
        xml += QStringLiteral("  <item\n");
        attr(xml, "description", description);
        attr(xml, "payment", payment);
        xml += QStringLiteral("  />\n");
    };
    // Columns: 0 cash, 1 card, 2 cheque, 3 discount, 4 EFT, 5 bad debt.
    if (paid < 0)
        item(tr("Refund"), money(paid));
    if (amounts[0] > 0)
        item(tr("Payment - Thank you"), money(amounts[0]));
    if (amounts[1] > 0)
        item(tr("C/Card Payment - Thank you"), money(amounts[1]));
    if (amounts[2] > 0)
        item(tr("Cheque Payment - Thank you"), money(amounts[2]));
    if (amounts[3] > 0)
        item(tr("Discounted"), money(amounts[3]));
    if (amounts[4] > 0)
        item(tr("EFT Payment - Thank you"), money(amounts[4]));
    if (amounts[5] > 0)
        item(escapeXML(tr("<b>Bad Debt Write Off</b>"), false), money(amounts[5]));
    if (!payRef.isEmpty())
        item(Utility::escapeText(tr("Ref: %1").arg(payRef)), QString());

    if (isNew)
        balance = Money::nearestCents(balance - paid);

    xml += QStringLiteral("  <tail\n");
    attr(xml, "tender", money(tendered));
    attr(xml, "change", money(change));
    attr(xml, "outstanding", money(balance));
    attr(xml, "firstprint", isNew ? QStringLiteral("true") : QStringLiteral("false"));
    attr(xml, "recfoot", Utility::escapeText(recFooter));
    attr(xml, "cashier", Utility::escapeText(cashier));
    attr(xml, "date", date);
    attr(xml, "currency", Utility::escapeText(Setting::text(QStringLiteral("/Global/Currency"), QStringLiteral("R"))));
    xml += QStringLiteral("  />\n</orlenda>\n");

    if (isNew)
        poleDisplay(tr("Tendered: ") + numStr(tendered, 2), tr("Change: ") + numStr(change, 2));
    return xml;
}

namespace {
// Removes a new receipt whose document did not go out; a failure is shown and the row stays.
void deleteReceipt(Utility* u, int number)
{
    QSqlQuery remove;
    if (!ClientDocuments::removeReceipt(remove, number))
        u->showDBError(remove);
}
} // namespace

int Utility::processReceipt(int number, bool isNew, double tendered, double change)
{
    // A payment page's receipt is stored with its posting and links (ReceiptStore) before it is
    // shown; a row stored without its posting is posted here once it has gone out.
    const bool posted = isNew && ReceiptStore::isPosted(number);
    // A new receipt that is not kept: the stored payment is taken back as a whole. A payment
    // that a cash-up read (running or finished), or that was voided, while it was shown stays
    // (1), and so does one whose withdrawal failed.
    auto takeBack = [this, number, posted]() -> int {
        if (!posted) {
            deleteReceipt(this, number);
            return 0;
        }
        bool kept = false;
        const TxResult withdrawn = ReceiptStore::withdraw(number, &kept);
        if (kept) {
            DialogSeam::warning(mainWidget(), QStringLiteral("Clinova"),
                                tr("Receipt # %1 was taken into a cash-up or voided while it was shown, so it stays.\n"
                                   "Void it from the account history if the payment was not taken.")
                                    .arg(number));
            return 1;
        }
        showTxError(withdrawn);
        // Not withdrawn (the database failed): the payment is still on the books.
        return withdrawn.committed() ? 0 : 1;
    };
    QString xml;
    {
        WaitCursor wait;
        xml = buildReceipt(number, isNew, tendered, change);
        if (xml.isEmpty()) {
            // Nothing can go out: a new payment is not kept without its receipt.
            wait.clear();
            return isNew ? takeBack() : 0;
        }
        docPrint->parseXml(xml, false);
    }
    const int result = docPrint->exec();
    // Printing (or mailing) was tried and did not finish, the printer failing, say: the payment
    // was taken all the same (the cash is in the drawer), so it stays, and the user learns how
    // to print its receipt. Only a document closed before any attempt withdraws the payment.
    const bool tried = isNew && result == 0 && docPrint->outputTried();
    const auto keptUnprinted = [this, number, tried]() {
        if (tried)
            DialogSeam::warning(mainWidget(), QStringLiteral("Clinova"),
                                tr("Receipt # %1 was not printed, but the payment is taken and stays on the account.\n"
                                   "To print the receipt, select it on the Documents page and press \"View Receipt\".")
                                    .arg(number));
        return 1;
    };
    if (result == 0 && !tried)
        return isNew ? takeBack() : 0;
    if (!isNew)
        return 0;
    if (posted)
        return keptUnprinted();

    // The receipt has gone out; now its Journal row, in one transaction that holds the account.
    // When the posting cannot be stored the payment is taken back as a whole: the new Receipt row
    // is removed, so the account never holds a receipt without its posting, and the payment page
    // learns from the 0 that no payment was taken (as for a receipt closed without printing).
    bool found = false;
    const TxResult stored = ReceiptStore::post(number, dbSatellite, &found);
    if (stored.committed())
        return keptUnprinted();
    if (!found && stored.outcome == TxResult::Aborted) {
        qWarning("can't locate receipt # %d", number);
        DialogSeam::warning(mainWidget(), QStringLiteral("Clinova"),
                            tr("Receipt # %1 could not be found, it was not posted.").arg(number));
        return 0;
    }
    showTxError(stored);
    deleteReceipt(this, number);
    return 0;
}

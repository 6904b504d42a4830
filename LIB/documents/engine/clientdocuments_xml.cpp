// The client documents' XML, built from their rows without widgets: the common head, the
// invoice (also a quote or a return) and the receipt. Each build reads what it needs, writes the
// whole document and says what it showed; a failed read is handed back for the station to show.
#include "clientdocuments.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "dbreconnect.h"
#include "invoicelines.h"
#include "money.h"
#include "numbertext.h"
#include "practicerecords.h"
#include "quantitytext.h"
#include "setting.h"
#include "settingsfile.h"
#include "storedtext.h"
#include "xmltext.h"

namespace {
// The station's texts are the Utility object's translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("Utility", text);
}

// One attribute line of the document XML: four blanks, name="value", a line feed.
void attr(QString& xml, const char* name, const QString& value)
{
    // The value goes in exactly as given, so every caller escapes it first or builds it from text
    // that needs no escaping. A raw quote or angle bracket would end the attribute early and break
    // the whole document.
    xml += QStringLiteral("    ") + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}

// A number column as plain two-decimal text, the same on every dialect.
QString decimalText(const QVariant& value)
{
    // SQL NULL stays an empty attribute, so an unknown weight is not printed as "0.00".
    if (value.isNull())
        return QString();
    return QString::number(value.toDouble(), 'f', 2);
}

QString escaped(const QString& text)
{
    return XmlText::escapeText(text);
}

// An amount as the documents show it, never "-0.00".
QString money(double value)
{
    // Negative zero compares equal to 0 and is replaced by a plain 0.0 before formatting. The
    // tail's money(-rounding) passes such a value whenever nothing was rounded.
    return NumberText::numStr(value == 0 ? 0.0 : value, 2);
}

// The system's own markup (the bad-debt line): a value that starts with a tag keeps its tags
// as markup for the templates; any other text is plain text.
QString ownMarkup(QString text)
{
    // Control characters go first, so that one in front of the tag cannot hide it from the test
    // below. Leading blanks are ignored for the test only.
    text = XmlText::withoutControls(text);
    if (!text.trimmed().startsWith(QLatin1Char('<')))
        return escaped(text);
    return XmlText::escapeMarkup(std::move(text));
}

// Copies the error into a value that outlives the query, so it has to be called before that query
// runs again or is finished.
ClientDocuments::Problem problemOf(const QSqlQuery& query, bool headRead = false)
{
    ClientDocuments::Problem p;
    StoreError::of(query, &p.error);
    p.headRead = headRead;
    return p;
}

// The account's balance (quotes and voided rows left out, interest in); 0 when the read
// failed, which is noted.
double balanceOf(int account, QList<ClientDocuments::Problem>* problems)
{
    QSqlQuery query;
    // A failed read does not stop the build: the document goes on with a balance of 0, and the
    // entry in problems is the only sign of it.
    if (!Db::select(query, Money::balanceStatement(true), {account})) {
        *problems << problemOf(query);
        return 0;
    }
    if (!query.next() || query.value(0).isNull())
        return 0;
    return Money::nearestCents(query.value(0).toDouble());
}

// An invoice line with its columns already converted. The discount is kept twice: as text for
// printing and as a number for the test whether there is one to print.
struct ItemLine {
    QString vet, description, descriptionAlt, category, date, discount, tax1, tax2, uom, uomAlt;
    double quantity = 0;
    double price = 0;
    double discountValue = 0;
};
} // namespace

QString ClientDocuments::head(const Head& h, const Practice& practice, QList<Problem>* problems)
{
    QSqlQuery owner;
    // A failed read ends the build with an empty string, while a client or patient that has no row
    // is no failure: its attributes are simply written without content.
    if (!headRead(owner, ownerStatement(), h.account)) {
        *problems << problemOf(owner, true);
        return QString();
    }
    const bool haveOwner = owner.isActive() && owner.next();
    auto ov = [&](int i) { return haveOwner ? Db::storedText(owner.value(i)) : QString(); };

    QSqlQuery patient;
    if (!headRead(patient, patientStatement(), h.patient)) {
        *problems << problemOf(patient, true);
        return QString();
    }
    const bool havePatient = patient.isActive() && patient.next();
    auto pv = [&](int i) { return havePatient ? Db::storedText(patient.value(i)) : QString(); };

    const QString breed = pv(3);
    QSqlQuery breeds;
    // The breed's key comes from the patient's row, so this read can only follow the patient's.
    if (!headRead(breeds, breedStatement(), breed)) {
        *problems << problemOf(breeds, true);
        return QString();
    }
    QString breedAlt;
    if (breeds.isActive() && breeds.next())
        breedAlt = Db::storedText(breeds.value(0));
    // A breed without a second name repeats its first one, so a second-language template does not
    // show a gap.
    if (breedAlt.isEmpty())
        breedAlt = breed;

    // The third column is stored in rot13 and is turned back before escaping, as the patient's
    // name is further down. In the other order the letters of an entity would be shifted as well:
    // "&amp;" would become "&nzc;".
    const QString client = escaped(ov(0) + QLatin1Char(' ') + ov(1) + QLatin1Char(' ') + Db::rot13(ov(2)));
    const QString postal = escaped(ov(3));
    // The separator is a backslash followed by the letter n, as stored, not a line feed. Six empty
    // pieces are added so that at(0) to at(4) exist even for an empty address. The attributes are
    // filled from the bottom up: three pieces go to postal5, postal4 and postal3 in that order,
    // and postal2 and postal1 stay empty. A sixth piece shows in "postal" only.
    QStringList pieces = postal.split(QStringLiteral("\\n"), Qt::SkipEmptyParts);
    for (int i = 0; i < 6; ++i)
        pieces << QString();

    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    attr(xml, "type", h.type);
    attr(xml, "printer", h.printer);
    // The image tags are written with entities by hand because attr() does not escape.
    attr(xml, "logo", QStringLiteral("&lt;img src=PrintLogo&gt;"));
    attr(xml, "clogo", QStringLiteral("&lt;img src=PrintCenterLogo&gt;"));
    attr(xml, "number", QString::number(h.number));
    attr(xml, "date", h.date);
    attr(xml, "acc", QString::number(h.account));
    attr(xml, "client", client);
    attr(xml, "owner", client);
    attr(xml, "postal", postal);
    attr(xml, "postal1", pieces.at(4));
    attr(xml, "postal2", pieces.at(3));
    attr(xml, "postal3", pieces.at(2));
    attr(xml, "postal4", pieces.at(1));
    attr(xml, "postal5", pieces.at(0));
    attr(xml, "physical", escaped(ov(4)));
    attr(xml, "telw", escaped(ov(5)));
    attr(xml, "telh", escaped(ov(6)));
    attr(xml, "cell", escaped(ov(7)));
    attr(xml, "email", escaped(ov(8)));
    // Without a number the attribute is left out altogether, unlike the others, which are written
    // empty.
    if (!ov(9).isEmpty())
        attr(xml, "vatinfo", escaped(tr("VAT No. %1").arg(ov(9))));
    attr(xml, "altlang", h.altLang ? QStringLiteral("Y") : QStringLiteral("N"));
    attr(xml, "patient", escaped(Db::rot13(pv(0))));
    attr(xml, "birthday", escaped(havePatient ? ClientDocuments::dateText(patient.value(1)) : QString()));
    attr(xml, "sex", escaped(pv(2)));
    attr(xml, "breed", escaped(breed));
    attr(xml, "weight", escaped(havePatient ? decimalText(patient.value(4)) : QString()));
    attr(xml, "idno", escaped(pv(5)));
    attr(xml, "species", escaped(pv(6)));
    attr(xml, "colour", escaped(pv(7)));
    attr(xml, "weightsym", escaped(Setting::text(QStringLiteral("/Global/Weight"), QStringLiteral("Kg"))));
    attr(xml, "breed_a", escaped(breedAlt));
    // value(i) gives an empty text past the end of a list, so seven lines are written in both
    // languages however few the practice has.
    for (int i = 0; i < 7; ++i)
        attr(xml, QStringLiteral("aline%1").arg(i + 1).toLatin1().constData(), escaped(practice.lines.value(i)));
    for (int i = 0; i < 7; ++i)
        attr(xml, QStringLiteral("aline%1_a").arg(i + 1).toLatin1().constData(), escaped(practice.linesAlt.value(i)));
    if (h.autoPrint)
        attr(xml, "auto", QStringLiteral("print"));
    if (h.preview)
        attr(xml, "preview", QStringLiteral("print"));
    return xml;
}

ClientDocuments::InvoiceDocument ClientDocuments::invoice(int number, bool review, int mode, const Practice& practice)
{
    InvoiceDocument doc;
    QSqlQuery row;
    bool found = false;
    if (!invoiceRow(row, number, &found)) { // again after a lost connection
        doc.problems << problemOf(row);
        return doc;
    }
    if (!found)
        return doc;
    doc.found = true;
    const QString invoiceDate = ClientDocuments::dateText(row.value(0));
    const double rate1 = row.value(1).toDouble();
    const double rate2 = row.value(2).toDouble();
    doc.account = row.value(3).toInt();
    doc.patient = row.value(4).toInt();
    const QString cashier = Db::storedText(row.value(5));
    const QString status = Db::storedText(row.value(6)).trimmed();
    // The columns are copied out above because finish() drops the result; nothing may read from
    // row after this.
    row.finish();
    const double balance = balanceOf(doc.account, &doc.problems);

    // The document describes the invoice's own client (its account number, name, address and
    // language) and patient, whoever is selected at the station.
    if (doc.account > 0) {
        bool alternative = false;
        StoreError error;
        // A failed language read is only noted, and the document is then built in the first
        // language.
        const PracticeRecords::Read read = PracticeRecords::alternativeLanguage(doc.account, &alternative, &error);
        if (read != PracticeRecords::Done)
            doc.problems << Problem{error, false};
        doc.altLang = read == PracticeRecords::Done && alternative;
    }

    const QString type = mode == QuoteMode ? QStringLiteral("Quote")
        : mode == ReturnMode               ? QStringLiteral("Return")
                                           : QStringLiteral("Invoice");
    // The preview switch as the preferences left it, even when they changed it after this station started.
    SettingsFile::reread(Setting::store());
    Head h;
    h.type = type;
    h.printer = QStringLiteral("Invoice");
    h.number = number;
    h.date = invoiceDate;
    h.account = doc.account;
    h.patient = doc.patient;
    h.altLang = doc.altLang;
    // Unattended printing is the default: a switch that is unset or holds anything but "ON" prints
    // at once. An invoice that is reviewed never does.
    h.autoPrint = !review && Setting::text(QStringLiteral("/InvoicePrinter/Preview")) != QLatin1String("ON");
    h.preview = status == QLatin1String("P");
    QString xml = head(h, practice, &doc.problems);
    // An empty text means that one of the head's reads failed; head() has already added the
    // problem, so nothing more is noted here.
    if (xml.isEmpty())
        return doc;
    xml += QStringLiteral("  />\n");

    // The invoice's lines, read in full before the document is written.
    QList<ItemLine> lines;
    {
        QSqlQuery items;
        QList<InvoiceLines::Line> rows;
        if (!InvoiceLines::ofInvoice(items, number, &rows)) {
            doc.problems << problemOf(items);
            return doc;
        }
        for (const InvoiceLines::Line& r : rows) {
            ItemLine line;
            line.vet = r.vetUpper;
            line.quantity = r.quantity.toDouble();
            line.description = r.description;
            line.price = r.price.toDouble();
            line.category = r.category;
            line.date = ClientDocuments::dateText(r.date);
            line.descriptionAlt = r.descriptionAlt;
            line.discountValue = r.discount.toDouble();
            line.discount = decimalText(r.discount);
            line.tax1 = r.tax1.trimmed();
            line.tax2 = r.tax2.trimmed();
            line.uom = r.uom;
            line.uomAlt = r.uomAlt;
            lines << line;
            // Each row is recorded, also the notes left out of the document below, because
            // complete() compares this list with the invoice's lines. Cents are rounded and not
            // cut off: 0.29 * 100 is slightly under 29 as a double and would otherwise become 28.
            doc.lines << ShownLine{r.number, qRound64(line.price * 100)};
        }
    }

    double total = 0, tax1total = 0, tax2total = 0;
    for (const ItemLine& line : lines) {
        // Notes are neither shown nor added to the total, yet they stay in doc.lines.
        if (line.category == QLatin1String("Notes"))
            continue;
        const bool remarks = line.category == QLatin1String("Remarks");
        // A remark is shown without quantity, price and discount, a diagnosis only without its
        // quantity.
        const bool noQuantity = remarks || line.category == QLatin1String("Diagnosis");
        xml += QStringLiteral("  <item\n");
        attr(xml, "vet", escaped(line.vet));
        attr(xml, "description", escaped(line.description));
        attr(xml, "description_a", escaped(line.descriptionAlt.isEmpty() ? line.description : line.descriptionAlt));
        attr(xml, "uom", escaped(line.uom));
        // The unit follows the description's language and not its own column, so one line never
        // mixes the two: without a second description both fall back to the first language.
        attr(xml, "uom_a", escaped(line.descriptionAlt.isEmpty() ? line.uom : line.uomAlt));
        // A return shows its quantity with the sign turned, so a stored -2 reads as 2.
        attr(xml, "quantity",
             noQuantity ? QString() : QuantityText::shown(mode == ReturnMode ? -line.quantity : line.quantity));
        attr(xml, "price", remarks ? QString() : money(line.price));
        attr(xml, "category", escaped(line.category));
        attr(xml, "date", line.date);
        attr(xml, "discount", !remarks && line.discountValue != 0 ? line.discount + QLatin1Char('%') : QString());
        attr(xml, "tax1", escaped(line.tax1));
        attr(xml, "tax2", escaped(line.tax2));
        QString flags;
        // A line free of a tax is marked only while that tax has a rate. With both rates set and
        // both columns "N" the flags read "*#".
        if (rate1 > 0 && line.tax1 == QLatin1String("N"))
            flags += QLatin1Char('*');
        if (rate2 > 0 && line.tax2 == QLatin1String("N"))
            flags += QLatin1Char('#');
        attr(xml, "taxflags", flags);
        xml += QStringLiteral("  />\n");

        total += line.price;
        // Prices include the tax and the rates are fractions, so the tax is what remains after
        // dividing it out: 115.00 at 0.15 gives 115 - 115 / 1.15 = 15.00. The sums are rounded
        // once, in the tail, and not line by line.
        if (line.tax1 == QLatin1String("Y"))
            tax1total += line.price - line.price / (rate1 + 1);
        if (line.tax2 == QLatin1String("Y"))
            tax2total += line.price - line.price / (rate2 + 1);
    }

    // The total is passed by pointer, so it must not be used for the balance, the tail or doc.due
    // before this call.
    const double rounding = cashRounding(&total, mode);
    // With a balance of 200.00, a total of 103.02 and a rounding of 0.02, a new invoice shows
    // 303.00 outstanding, while a reviewed one shows the 200.00 as it stands.
    const double outstanding = Money::nearestCents(review ? balance : balance + total - rounding);

    xml += QStringLiteral("  <tail\n");
    attr(xml, "tax1", money(100 * rate1));
    attr(xml, "tax2", money(100 * rate2));
    attr(xml, "tax1total", money(Money::nearestCents(tax1total)));
    attr(xml, "tax2total", money(Money::nearestCents(tax2total)));
    // The sign is turned so that the printed column adds up: 103.02 and -0.02 give the 103.00
    // shown as due.
    attr(xml, "rounding", money(-rounding));
    attr(xml, "total", money(total));
    attr(xml, "outstanding", money(outstanding));
    attr(xml, "due", money(total - rounding));
    attr(xml, "tax1name_a", escaped(practice.tax1NameAlt));
    attr(xml, "tax2name_a", escaped(practice.tax2NameAlt));
    attr(xml, "invfoot1_a", escaped(practice.invFooterAlt));
    attr(xml, "invfoot2_a", escaped(practice.invFooter1Alt));
    attr(xml, "tax1name", escaped(practice.tax1Name));
    attr(xml, "tax2name", escaped(practice.tax2Name));
    attr(xml, "invfoot1", escaped(practice.invFooter));
    attr(xml, "invfoot2", escaped(practice.invFooter1));
    attr(xml, "cashier", escaped(cashier));
    attr(xml, "currency", escaped(Setting::text(QStringLiteral("/Global/Currency"), QStringLiteral("R"))));
    attr(xml, "date", invoiceDate);
    attr(xml, "altlang", doc.altLang ? QStringLiteral("Y") : QStringLiteral("N"));
    // The attribute is left out unless more than five cents are outstanding. The amount is given
    // in whole cents, so 303.00 is written as 30300.
    if (outstanding > 0.05) {
        // The ampersands are written as entities, so the text is well-formed XML by itself.
        xml += QStringLiteral("    snapinfo=\"amount=%1&amp;id=%2&amp;strict=true\"")
                   .arg(QString::number(qRound64(outstanding * 100)), QString::number(number));
    }
    xml += QStringLiteral("  />\n</orlenda>");

    doc.due = total - rounding;
    doc.outstanding = outstanding;
    // The text is handed over last: the returns above leave it empty, which tells the caller that
    // there is no document.
    doc.xml = xml;
    return doc;
}

double ClientDocuments::cashRounding(double* amount, int mode)
{
    // The step is kept as text and defaults to "0"; Money turns it into a number and is told
    // separately whether the total belongs to a return.
    const QString step = Setting::text(QStringLiteral("/Global/Rounding"), QStringLiteral("0"));
    return Money::cashRounding(amount, Money::roundingStep(step), mode == ReturnMode);
}

ClientDocuments::ReceiptDocument ClientDocuments::receipt(const ReceiptRequest& r, const Practice& practice)
{
    ReceiptDocument doc;
    doc.tendered = r.tendered;
    doc.change = r.change;
    QSqlQuery row;
    bool found = false;
    if (!receiptRow(row, r.number, &found)) {
        doc.problems << problemOf(row);
        return doc;
    }
    if (!found)
        return doc;
    doc.found = true;
    const QString date = ClientDocuments::dateText(row.value(0));
    doc.account = row.value(1).toInt();
    double amounts[6];
    double paid = 0;
    for (int i = 0; i < 6; ++i) {
        // Columns 2 to 7 are taken by position, so the order of receiptRow()'s columns and the
        // item lines below must change together. A NULL amount counts as 0.
        amounts[i] = row.value(2 + i).toDouble();
        paid += amounts[i];
    }
    // Rounded before its sign is tested: the sum of six doubles can miss zero by a tiny negative
    // remainder, which would turn the receipt into a refund.
    paid = Money::nearestCents(paid);
    const QString payRef = Db::storedText(row.value(8));
    const QString cashier = Db::storedText(row.value(12));
    double balance;
    if (r.isNew) {
        // The balance before this payment: a receipt stored with its posting leaves that out.
        balance = balanceOf(doc.account, &doc.problems);
        // Suppose the account stood at 250.00 and 100.00 is paid. If the posting of -100.00 is
        // already stored, the balance reads 150.00 and taking the posting out gives 250.00 again;
        // if it is not stored yet, the balance is 250.00 already. Both ways the payment is then
        // taken off once, for 150.00.
        double own = 0;
        if (ownPosting(r.number, doc.account, &own))
            balance = Money::nearestCents(balance - own);
    } else {
        // A reprint repeats the tender, change and balance stored with the receipt, so later
        // postings do not alter it.
        doc.tendered = row.value(9).toDouble();
        doc.change = row.value(10).toDouble();
        balance = row.value(11).toDouble();
    }
    row.finish();

    SettingsFile::reread(Setting::store());
    // The account, patient and language come from the station's selection, while doc.account is
    // the receipt's own. The other fields are overwritten below, including a preview flag the
    // selection may carry.
    Head h = r.selection;
    // Only money handed back is a refund: a payment whose change came off the cash (a negative
    // cash amount beside a larger card or cheque amount) is a receipt that shows its change.
    h.type = paid < 0 ? QStringLiteral("refund") : QStringLiteral("receipt");
    h.printer = QStringLiteral("Receipt");
    h.number = r.number;
    h.date = date;
    h.autoPrint = r.isNew && Setting::text(QStringLiteral("/ReceiptPrinter/Preview")) != QLatin1String("ON");
    h.preview = false;
    QString xml = head(h, practice, &doc.problems);
    if (xml.isEmpty())
        return doc;
    xml += QStringLiteral("  />\n");

    // Neither argument is escaped here, so text that comes from the row has to be escaped by the
    // caller, as the payment reference is.
    auto item = [&](const QString& description, const QString& payment) {
        xml += QStringLiteral("  <item\n");
        attr(xml, "description", description);
        attr(xml, "payment", payment);
        xml += QStringLiteral("  />\n");
    };
    // Columns: 0 cash, 1 card, 2 cheque, 3 discount, 4 EFT, 5 bad debt.
    if (paid < 0)
        item(tr("Refund"), money(paid));
    // Only positive amounts get a line. A card payment of 120.00 with 20.00 handed back is stored
    // with -20.00 cash: it shows one card line of 120.00, and the change appears in the tail.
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
        item(ownMarkup(tr("<b>Bad Debt Write Off</b>")), money(amounts[5]));
    if (!payRef.isEmpty())
        item(escaped(tr("Ref: %1").arg(payRef)), QString());

    // Only a new receipt still has its payment to take off; a stored balance is shown as read.
    if (r.isNew)
        balance = Money::nearestCents(balance - paid);

    xml += QStringLiteral("  <tail\n");
    attr(xml, "tender", money(doc.tendered));
    attr(xml, "change", money(doc.change));
    attr(xml, "outstanding", money(balance));
    attr(xml, "firstprint", r.isNew ? QStringLiteral("true") : QStringLiteral("false"));
    attr(xml, "recfoot", escaped(practice.recFooter));
    attr(xml, "cashier", escaped(cashier));
    attr(xml, "date", date);
    attr(xml, "currency", escaped(Setting::text(QStringLiteral("/Global/Currency"), QStringLiteral("R"))));
    xml += QStringLiteral("  />\n</orlenda>\n");
    doc.xml = xml;
    return doc;
}

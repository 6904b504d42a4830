// What the dispense page produces, against golden copies: for each dispensing sequence of the
// table (items by code and by name, client and typed discounts, tax-free items and the second
// tax, automatic procedures, returns, quotes, quantities with three decimals, lines removed,
// lines added to a pending invoice, a cash sale with cash rounding, an edited invoice, Rx labels,
// the decimal comma), on each engine: the invoice list's fifteen columns and total before each
// store, the stored rows (Invoice, InvoiceItem, Journal, Labels, the stock of the six stock
// tables) and every invoice, quote or return document the preview showed. The three engines
// produce the same text, byte for byte, which is the file in tests/dispensing/golden.
//
// CLINOVA_WRITE_GOLDEN=1 writes the files instead of comparing (only for a change that is meant
// to change what the page produces).
#include <QCheckBox>
#include <QDir>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "clock.h"
#include "dispensefixture.h"
#include "docprint.h"
#include "invariants.h"
#include "label.h"
#include "ovedit.h"
#include "stockreceipt.h"

using ClientDocFixture::run;
using ClientDocFixture::value;
using namespace DispenseFixture;

namespace {
// A document element with its attributes in name order (the engine's DOM keeps them in no fixed
// order), one attribute a line, then its children.
void canonical(const QDomElement& element, int depth, QString* out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    *out += indent + QLatin1Char('<') + element.tagName() + QLatin1Char('\n');
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList lines;
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        lines << indent + QStringLiteral("    ") + a.name() + QStringLiteral("=\"") + a.value() + QLatin1Char('"');
    }
    lines.sort();
    for (const QString& line : lines)
        *out += line + QLatin1Char('\n');
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        canonical(child, depth + 1, out);
    *out += indent + QStringLiteral("/>\n");
}

// A column's value as the same text on every engine.
enum Kind { Int, Money, Quantity, Rate, Text, Flag, Date };

QString shown(const QVariant& v, Kind kind)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (kind) {
    case Int:
        return QString::number(v.toLongLong());
    case Money:
        return QString::number(v.toDouble(), 'f', 2);
    case Quantity:
        return QString::number(v.toDouble(), 'f', 3);
    case Rate:
        return QString::number(v.toDouble(), 'f', 4);
    case Flag:
        return Utility::storedText(v).trimmed();
    case Date:
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return v.toDate().toString(Qt::ISODate);
        return v.toString().left(10);
    case Text:
        break;
    }
    return QLatin1Char('[') + Utility::storedText(v) + QLatin1Char(']');
}

QString rows(const QString& title, const QString& sql, const QList<Kind>& kinds)
{
    QString out = QStringLiteral("== ") + title + QLatin1Char('\n');
    QSqlQuery q;
    if (!q.exec(sql))
        return out + QStringLiteral("failed: ") + q.lastError().text() + QLatin1Char('\n');
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < kinds.size(); ++i)
            values << shown(q.value(i), kinds.at(i));
        out += values.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return out;
}
} // namespace

class TestDispenseGolden : public QObject
{
    Q_OBJECT

    QVariantList answers; // message boxes, in order
    QVariantList texts;   // input dialogs, in order; an invalid value is Cancel
    int preview = 1;      // the invoice preview: 1 processed, 0 closed
    QString labelText;
    int labelAnswer = 1;
    QString captured; // list snapshots and documents, in the order they came
    int documents = 0;
    QDomElement lastTail; // the tail of the last document shown
    QTemporaryDir out;

    void useSeam()
    {
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("dialog")) {
                if (auto* doc = qobject_cast<DocPrint*>(r.object)) {
                    captured +=
                        QStringLiteral("-- document %1 (%2)\n").arg(++documents).arg(preview ? "processed" : "closed");
                    canonical(doc->documentRoot, 0, &captured);
                    lastTail = doc->documentRoot.firstChildElement(QStringLiteral("tail")).cloneNode().toElement();
                    return preview;
                }
                if (auto* label = qobject_cast<Label*>(r.object)) {
                    if (!labelText.isNull())
                        label->TextEdit1->setPlainText(labelText);
                    return labelAnswer;
                }
                return 0;
            }
            if (r.kind == QLatin1String("message")) {
                captured += QStringLiteral("-- message %1|%2\n").arg(r.caption, r.text);
                return answers.isEmpty() ? QVariant() : answers.takeFirst();
            }
            if (r.kind == QLatin1String("getText"))
                return texts.isEmpty() ? QVariant() : texts.takeFirst();
            return QVariant();
        });
    }

    // The fixture's practice, its stock brought in by an opening stock receipt (so that the stock
    // of every item equals its trace and its register), the templates of the source tree.
    bool start(TestDb& db)
    {
        QString why;
        if (!ClientDocFixture::start(db, &why) || !practice()) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        StockReceipt opening;
        opening.notes = QStringLiteral("opening");
        opening.supplier = QStringLiteral("Vet Supplies");
        opening.invoiceNumber = QStringLiteral("SI-1");
        opening.login = QStringLiteral("admin");
        opening.date = QDate(2024, 6, 1);
        for (const QString& table :
             {QStringLiteral("Goods"), QStringLiteral("Medication"), QStringLiteral("Injection")}) {
            QSqlQuery q;
            if (!q.exec(QStringLiteral("SELECT Code,Description,Quantity,COALESCE(Schedule,0) FROM %1 WHERE Active='Y' "
                                       "AND Quantity>0 ORDER BY Code")
                            .arg(table)))
                return false;
            while (q.next()) {
                StockReceiptLine l;
                l.category = table;
                l.code = Utility::storedText(q.value(0));
                l.description = Utility::storedText(q.value(1));
                l.uom = QStringLiteral("each");
                l.batch = QStringLiteral("OPEN");
                l.quantity = q.value(2).toDouble();
                l.schedule = q.value(3).toInt();
                opening.lines << l;
            }
            if (!run(QStringLiteral("UPDATE %1 SET Quantity=0").arg(table)))
                return false;
        }
        if (!opening.store().committed())
            return false;
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        settings->setValue(QStringLiteral("/LabelPrinter/PrinterName"),
                           out.filePath(QStringLiteral("label-%1.pdf").arg(QTest::currentDataTag())));
        settings->setValue(utils->appGroup + QStringLiteral("Initials"), QStringLiteral("JV"));
        utils->login = vet();
        utils->setDetails(42, 420);
        Clock::set(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
        useSeam();
        return true;
    }

    // The list's fifteen columns and the total, as the page shows them now.
    void snapshot(Dispense& page, const QString& moment)
    {
        captured += QStringLiteral("-- list %1: total %2\n").arg(moment, page.total_lab->text());
        for (int i = 0; i < page.list->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < Dispense::ColumnCount; ++c)
                texts << page.list->topLevelItem(i)->text(c);
            captured += QStringLiteral("   ") + texts.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }

    // A store by the button, the list shown first.
    void press(Dispense& page, QPushButton* button)
    {
        snapshot(page, QStringLiteral("before ") + button->text());
        if (button->isEnabled())
            button->click();
        else
            captured += QStringLiteral("-- (button disabled)\n");
    }

    static QString stored()
    {
        QString out;
        out += rows(
            QStringLiteral("Invoice"),
            QStringLiteral(
                "SELECT MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier FROM Invoice ORDER BY MyNumber"),
            {Int, Date, Int, Int, Flag, Rate, Rate, Text});
        out += rows(
            QStringLiteral("InvoiceItem"),
            QStringLiteral(
                "SELECT MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,UnitOfMeasure,UnitOfMeasure_A,"
                "Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry FROM InvoiceItem ORDER BY MyNumber"),
            {Date, Int, Int, Text, Quantity, Text, Text, Text, Text, Money, Money, Text, Text, Flag, Flag, Text, Text});
        out += rows(
            QStringLiteral("Journal"),
            QStringLiteral(
                "SELECT AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Status,Satellite,CrossRef FROM Journal "
                "WHERE Description<>'CR' ORDER BY MyNumber,Description"),
            {Int, Flag, Date, Money, Int, Money, Flag, Flag, Int});
        out += rows(QStringLiteral("Labels"),
                    QStringLiteral(
                        "SELECT MyDate,InvoiceNumber,Description FROM Labels ORDER BY InvoiceNumber,Description"),
                    {Date, Int, Text});
        for (const char* table : {"Goods", "Hospital", "Lab", "Medication", "Injection", "Vaccination"})
            out += rows(QStringLiteral("stock of %1").arg(QLatin1String(table)),
                        QStringLiteral("SELECT Code,Quantity FROM %1 ORDER BY Code").arg(QLatin1String(table)),
                        {Text, Quantity});
        return out;
    }

    using Sequence = std::function<void(TestDispenseGolden&, Dispense&)>;
    static const QMap<QString, Sequence>& sequences();

private slots:
    void cleanup()
    {
        Clock::reset();
        ClientDocFixture::release();
    }

    void sequence_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("name");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)})
            for (const QString& name : sequences().keys())
                QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + name))
                    << d << name;
    }
    void sequence()
    {
        QFETCH(int, dialect);
        QFETCH(QString, name);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        answers.clear();
        texts.clear();
        preview = 1;
        labelText = QString();
        labelAnswer = 1;
        captured.clear();
        documents = 0;
        {
            Dispense page;
            page.checkPermissions();
            sequences().value(name)(*this, page);
            snapshot(page, QStringLiteral("at the end"));
        }
        const QString text = captured + stored();
        const QStringList broken = Invariants::check();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));

        const QString path = TestSupport::sourcePath(QStringLiteral("tests/dispensing/golden/%1.txt").arg(name));
        if (qEnvironmentVariableIntValue("CLINOVA_WRITE_GOLDEN") == 1) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.toUtf8());
            return;
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString golden = QString::fromUtf8(file.readAll());
        if (text != golden) {
            const QStringList got = text.split(QLatin1Char('\n'));
            const QStringList want = golden.split(QLatin1Char('\n'));
            for (int i = 0; i < qMax(got.size(), want.size()); ++i) {
                if (got.value(i) != want.value(i))
                    QFAIL(qPrintable(QStringLiteral("line %1 differs:\n got: %2\nwant: %3")
                                         .arg(i + 1)
                                         .arg(got.value(i), want.value(i))));
            }
        }
    }
};

const QMap<QString, TestDispenseGolden::Sequence>& TestDispenseGolden::sequences()
{
    static const QMap<QString, Sequence> all{
        // Items by their code, by the first letters of their name (Enter twice), by their whole
        // name and from the drop-down list.
        {QStringLiteral("by code and name"),
         [](TestDispenseGolden& t, Dispense& page) {
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
             choose(page, QStringLiteral("Goods"));
             enter(page, QStringLiteral("Cat"));
             page.itemReturnPressed();
             page.quantity_tf->setText(QStringLiteral("3"));
             page.addItem();
             choose(page, QStringLiteral("Medication"));
             enter(page, QStringLiteral("Ear"));
             page.quantity_tf->setText(QStringLiteral("0.5"));
             page.addItem();
             choose(page, QStringLiteral("Consult"));
             enter(page, QStringLiteral("Consultation"));
             page.addItem();
             choose(page, QStringLiteral("Goods"));
             enter(page, QStringLiteral("Dog"));
             page.item_combo->setCurrentIndex(page.item_combo->findText(QStringLiteral("Dog Collar")));
             emit page.item_combo->textActivated(page.item_combo->currentText());
             page.addItem();
             t.press(page, page.process_pb);
         }},
        // The client's three rates by category group, discounts typed over them, amounts that
        // end on half a cent.
        {QStringLiteral("discounts"),
         [](TestDispenseGolden& t, Dispense& page) {
             QVERIFY(right(vet(), QStringLiteral("Dispense"), QStringLiteral("Discount Overide")));
             page.checkPermissions();
             page.setDiscount(QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("2.5"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
             t.texts << QStringLiteral("5");
             dispense(page, QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("1"));
             dispense(page, QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("1"));
             for (const auto& [category, code, discount, quantity] :
                  {std::tuple<const char*, const char*, const char*, const char*>{"Injection", "I1", "12.5", "3"},
                   {"Medication", "M2", "33.33", "1"},
                   {"Goods", "G3", "12.5", "0.3"},
                   {"Goods", "BIG", "7.5", "1"}}) {
                 choose(page, QLatin1String(category));
                 enter(page, QLatin1String(code));
                 page.discount_tf->setText(QLatin1String(discount));
                 page.quantity_tf->setText(QLatin1String(quantity));
                 page.addItem();
             }
             t.press(page, page.process_pb);
         }},
        // An item without the first tax, the second tax switched on for a line and the first off
        // for another, by an operator with the tax controls.
        {QStringLiteral("taxes"),
         [](TestDispenseGolden& t, Dispense& page) {
             QVERIFY(run(QStringLiteral("UPDATE SysInfo SET Tax2=?, Tax2Name=?"),
                         {QStringLiteral("0.0500"), QStringLiteral("Levy")}));
             QVERIFY(utils->initClass(false));
             page.checkPermissions();
             page.clearAll(true);
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("2"));
             choose(page, QStringLiteral("Goods"));
             enter(page, QStringLiteral("G1"));
             page.tax2_tb->click();
             page.addItem();
             choose(page, QStringLiteral("Goods"));
             enter(page, QStringLiteral("G4"));
             page.tax1_tb->click();
             page.addItem();
             dispense(page, QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("1"));
             // The draft's total and the tax its lines hold are what the invoice states.
             const InvoiceDraft& draft = page.invoiceDraft();
             const QStringList figures{utils->numStr(draft.total(), 2),
                                       utils->numStr(draft.includedTax(1, utils->getTax1()), 2),
                                       utils->numStr(draft.includedTax(2, utils->getTax2()), 2)};
             t.press(page, page.process_pb);
             QCOMPARE(QStringList({t.lastTail.attribute(QStringLiteral("total")),
                                   t.lastTail.attribute(QStringLiteral("tax1total")),
                                   t.lastTail.attribute(QStringLiteral("tax2total"))}),
                      figures);
         }},
        // A procedure with a discount typed for it (every item takes it), then one without.
        {QStringLiteral("automatic procedures"),
         [](TestDispenseGolden& t, Dispense& page) {
             page.setDiscount(QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("0"));
             choose(page, QStringLiteral("AutoProc"));
             enter(page, QStringLiteral("Spay"));
             page.discount_tf->setText(QStringLiteral("15"));
             page.itemReturnPressed();
             choose(page, QStringLiteral("AutoProc"));
             enter(page, QStringLiteral("Spay Package"));
             page.itemReturnPressed();
             t.press(page, page.process_pb);
         }},
        // A return (with remarks asked for), then one stopped at the cash-sale question and
        // processed as a sale.
        {QStringLiteral("returns"),
         [](TestDispenseGolden& t, Dispense& page) {
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("2"));
             t.texts << QStringLiteral("2");
             dispense(page, QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("0.25"));
             t.press(page, page.refund_pb);
             utils->setDetails(-1, -1);
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("3"));
             dispense(page, QStringLiteral("Medication"), QStringLiteral("M2"), QStringLiteral("0.125"));
             t.answers << QStringLiteral("No");
             t.press(page, page.refund_pb);
             t.snapshot(page, QStringLiteral("after the cash-sale No"));
             utils->setDetails(42, 420);
             t.press(page, page.process_pb);
         }},
        // A quote with a note, pulled a day later at the new price and processed.
        {QStringLiteral("quotes"),
         [](TestDispenseGolden& t, Dispense& page) {
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G4"), QStringLiteral("2"));
             dispense(page, QStringLiteral("Injection"), QStringLiteral("I1"), QStringLiteral("1"));
             choose(page, QStringLiteral("Notes"));
             page.editor->setPlainText(QStringLiteral("Valid for 30 days"));
             page.addItem();
             t.press(page, page.quote_pb);
             const int quote = value(QStringLiteral("SELECT MAX(MyNumber) FROM Invoice")).toInt();
             QVERIFY(run(QStringLiteral("UPDATE Goods SET Price=130 WHERE Code='G4'")));
             Clock::set(QDateTime(QDate(2024, 6, 13), QTime(9, 0)));
             page.pullQuote(quote);
             t.press(page, page.process_pb);
         }},
        // Doses and fractions with up to three decimals.
        {QStringLiteral("three decimals"),
         [](TestDispenseGolden& t, Dispense& page) {
             QVERIFY(right(vet(), QStringLiteral("Schedule"), QStringLiteral("5")));
             page.checkPermissions();
             for (const char* q : {"0.125", "1.375", "0.005"})
                 dispense(page, QStringLiteral("Medication"), QStringLiteral("M5"), QLatin1String(q));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2.5"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("0.333"));
             t.press(page, page.save_pb);
             t.press(page, page.process_pb);
         }},
        // A line removed and left out, a run of notes removed into the editor and dropped, a line
        // removed, corrected and added again.
        {QStringLiteral("lines removed"),
         [](TestDispenseGolden& t, Dispense& page) {
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("4"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("1"));
             choose(page, QStringLiteral("Notes"));
             for (const char* note : {"Nervous dog", "Bites"}) {
                 page.editor->setPlainText(QLatin1String(note));
                 page.addItem();
             }
             dispense(page, QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("1"));
             t.snapshot(page, QStringLiteral("all lines"));
             page.list->setCurrentItem(page.list->topLevelItem(1));
             page.removeItem(); // Cat Food into the editor line
             page.clearAll(false);
             page.list->setCurrentItem(page.list->topLevelItem(3));
             page.removeItem(); // the notes into the editor
             t.snapshot(page, QStringLiteral("notes removed"));
             t.answers << QStringLiteral("&Yes");
             page.clearAll(false);
             page.list->setCurrentItem(page.list->topLevelItem(1));
             page.removeItem(); // the collar, corrected to three
             page.quantity_tf->setText(QStringLiteral("3"));
             page.addItem();
             t.press(page, page.process_pb);
         }},
        // Saved twice, then processed with a further line: one invoice.
        {QStringLiteral("added to pending"),
         [](TestDispenseGolden& t, Dispense& page) {
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
             dispense(page, QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("1"));
             t.press(page, page.save_pb);
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("2"));
             t.press(page, page.save_pb);
             dispense(page, QStringLiteral("Injection"), QStringLiteral("I1"), QStringLiteral("1"));
             t.press(page, page.process_pb);
         }},
        // No client: a cash sale, its total cash-rounded to five cents.
        {QStringLiteral("cash sale"),
         [](TestDispenseGolden& t, Dispense& page) {
             settings->setValue(QStringLiteral("/Global/Rounding"), QStringLiteral("5"));
             utils->setDetails(-1, -1);
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
             dispense(page, QStringLiteral("Medication"), QStringLiteral("M2"), QStringLiteral("0.5"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("0.373"));
             t.answers << QStringLiteral("Yes");
             t.press(page, page.process_pb);
         }},
        // A saved invoice taken back by the administrator a day later, a line added, another
        // removed, and processed under its old number.
        {QStringLiteral("edited"),
         [](TestDispenseGolden& t, Dispense& page) {
             utils->login = QStringLiteral("admin");
             page.checkPermissions();
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("1.25"));
             choose(page, QStringLiteral("Notes"));
             page.editor->setPlainText(QStringLiteral("Note"));
             page.addItem();
             t.press(page, page.save_pb);
             Clock::set(QDateTime(QDate(2024, 6, 13), QTime(9, 0)));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("1"));
             t.answers << QStringLiteral("&Yes");
             page.editInvoice();
             t.snapshot(page, QStringLiteral("after Edit"));
             page.list->setCurrentItem(page.list->topLevelItem(0));
             page.removeItem();
             page.clearAll(false);
             t.press(page, page.process_pb);
         }},
        // A preview closed: the invoice stays pending; a later save and process complete it.
        {QStringLiteral("closed preview"),
         [](TestDispenseGolden& t, Dispense& page) {
             t.preview = 0;
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
             t.press(page, page.process_pb);
             t.preview = 1;
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("1"));
             t.press(page, page.save_pb);
             t.press(page, page.process_pb);
         }},
        // Rx labels: the printed label's text joins the invoice as a remarks row.
        {QStringLiteral("rx labels"),
         [](TestDispenseGolden& t, Dispense& page) {
             settings->setValue(QStringLiteral("/Global/EnableLabelPrinting"), true);
             QVERIFY(run(QStringLiteral("UPDATE Medication SET Remarks=''")));
             dispense(page, QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("1"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
             t.labelText = QStringLiteral("Give 1 tablet twice daily");
             t.press(page, page.process_pb);
         }},
        // The decimal comma: typed quantities, amounts and a return made a sale again.
        {QStringLiteral("decimal comma"),
         [](TestDispenseGolden& t, Dispense& page) {
             utils->setLocale(QStringLiteral("de_DE"));
             page.clearAll(true);
             dispense(page, QStringLiteral("Medication"), QStringLiteral("M2"), QStringLiteral("0,5"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("BIG"), QStringLiteral("1"));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("2,125"));
             utils->setDetails(-1, -1);
             t.answers << QStringLiteral("No");
             t.press(page, page.refund_pb);
             t.snapshot(page, QStringLiteral("after the cash-sale No"));
             utils->setDetails(42, 420);
             t.press(page, page.process_pb);
         }},
        // Plain remarks of an item, a typed remarks row and notes; remarks dropped by Cancel.
        {QStringLiteral("remarks and notes"),
         [](TestDispenseGolden& t, Dispense& page) {
             QVERIFY(run(QStringLiteral("UPDATE Goods SET Remarks='Keep dry' WHERE Code='G1'")));
             dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
             choose(page, QStringLiteral("Remarks"));
             page.editor->setPlainText(QStringLiteral("Return in 7 days\nfor a check-up"));
             page.addItem();
             choose(page, QStringLiteral("Notes"));
             page.editor->setPlainText(QStringLiteral("Owner's note: nervous"));
             page.addItem();
             t.texts << QVariant();
             dispense(page, QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("1"));
             t.press(page, page.save_pb);
             t.press(page, page.process_pb);
         }},
    };
    return all;
}

CLINOVA_TEST_MAIN(TestDispenseGolden)
#include "tst_dispensegolden.moc"

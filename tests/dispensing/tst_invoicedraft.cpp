// The invoice draft of the dispense page, without widgets or a database: line amounts after
// discount to the cent, the total, the tax the lines hold, the sign rule of the store buttons in
// the station's locale, the lines taken back from a stored invoice and what the store gets.
#include <QCoreApplication>
#include <QtTest>

#include "enginesupport.h"
#include "invoicedraft.h"
#include "numbertext.h"

namespace {
QLocale stationLocale(QStringLiteral("C"));
const QLocale* station()
{
    return &stationLocale;
}

InvoiceDraft::Line item(const QString& code, double quantity, double amount, const QString& tax1 = QStringLiteral("Y"),
                        const QString& tax2 = QStringLiteral("N"))
{
    InvoiceDraft::Line line;
    line.vet = QStringLiteral("JV");
    line.quantity = quantity;
    line.quantityText = QString::number(quantity);
    line.description = QStringLiteral("Item ") + code;
    line.price = amount;
    line.category = QStringLiteral("Goods");
    line.code = code;
    line.tax1 = tax1;
    line.tax2 = tax2;
    line.discountText = QStringLiteral("0");
    return line;
}

InvoiceDraft::Line note(const QString& text, const QString& word = QStringLiteral("Notes"))
{
    return InvoiceDraft::textLine(QStringLiteral("JV"), word, text, QStringLiteral("2024-06-12"));
}
} // namespace

class TestInvoiceDraft : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        stationLocale = QLocale(QStringLiteral("C"));
        NumberText::setLocaleSource(station);
    }
    void cleanup() { NumberText::setLocaleSource(nullptr); }

    // (price − price × discount ÷ 100) × quantity, as the two-decimal figure the list shows and
    // the invoice stores.
    void lineAmount_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::newRow("10 less 10 % times 3") << 10.0 << 10.0 << 3.0 << "27.00";
        QTest::newRow("half of 12.34") << 12.34 << 0.0 << 0.5 << "6.17";
        QTest::newRow("discount 100") << 80.0 << 100.0 << 2.0 << "0.00";
        QTest::newRow("a third of a cent") << 40.0 << 33.33 << 1.0 << "26.67";
        QTest::newRow("on half a cent") << 10.0 << 12.5 << 0.3 << "2.63";
        QTest::newRow("a dose") << 80.0 << 0.0 << 0.125 << "10.00";
        QTest::newRow("a large amount") << 12345.67 << 7.5 << 1.0 << "11419.74";
        QTest::newRow("quantity 0") << 22.5 << 0.0 << 0.0 << "0.00";
    }
    void lineAmount()
    {
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, quantity);
        QFETCH(QString, amount);
        const double value = InvoiceDraft::lineAmount(price, discount, quantity);
        QCOMPARE(QString::number(value, 'f', 2), amount);
        // Already whole cents: nothing is left below the cent to add up in a total.
        QCOMPARE(value, amount.toDouble());
    }

    // The total counts whole cents: a thousand lines of a cent are ten currency units, and
    // amounts that a double cannot hold exactly add up to the cent.
    void total()
    {
        InvoiceDraft draft;
        QCOMPARE(draft.total(), 0.0);
        for (int i = 0; i < 1000; ++i)
            draft.insert(draft.count(), item(QStringLiteral("C"), 1, 0.01));
        QCOMPARE(draft.totalCents(), qint64(1000));
        QCOMPARE(draft.total(), 10.0);
        draft.clear();
        for (double amount : {0.1, 0.2, 0.7, 12345.67, -100.0, 0.0})
            draft.insert(draft.count(), item(QStringLiteral("X"), 1, amount));
        draft.insert(1, note(QStringLiteral("a note")));
        QCOMPARE(draft.totalCents(), qint64(1224667));
        QCOMPARE(QString::number(draft.total(), 'f', 2), QStringLiteral("12246.67"));
    }

    // The tax held in the amounts of the lines that bear it, as the invoice document states it.
    void includedTax()
    {
        InvoiceDraft draft;
        draft.insert(0, item(QStringLiteral("A"), 1, 114.00));
        draft.insert(1, item(QStringLiteral("B"), 1, 50.00, QStringLiteral("N"), QStringLiteral("Y")));
        draft.insert(2, item(QStringLiteral("C"), 2, 45.00, QStringLiteral("Y"), QStringLiteral("Y")));
        draft.insert(3, note(QStringLiteral("no tax on a note")));
        QCOMPARE(draft.includedTax(1, 0.14), 19.53); // 14.00 + 5.526...
        QCOMPARE(draft.includedTax(2, 0.05), 4.52);  // 2.381 + 2.142...
        QCOMPARE(draft.includedTax(1, 0.0), 0.0);
        // A return holds negative tax.
        draft.applySignRule(InvoiceDraft::Return);
        QCOMPARE(draft.includedTax(1, 0.14), -19.53);
    }

    // Return makes every line negative, a sale or a quote positive again; notes stay; the
    // quantity's text becomes the plain number in the station's locale; the total label's figure
    // follows the amounts.
    void signRule_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("returned");
        QTest::addColumn<QStringList>("sold");
        QTest::newRow("point") << "C" << QStringList{"-2", "", "-0.125", "-1"} << QStringList{"2", "", "0.125", "1"};
        QTest::newRow("comma") << "de_DE" << QStringList{"-2", "", "-0,125", "-1"}
                               << QStringList{"2", "", "0,125", "1"};
    }
    void signRule()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, returned);
        QFETCH(QStringList, sold);
        stationLocale = QLocale(locale);
        InvoiceDraft draft;
        draft.insert(0, item(QStringLiteral("A"), 2, 45.00));
        draft.insert(1, note(QStringLiteral("note")));
        draft.insert(2, item(QStringLiteral("B"), 0.125, 10.00));
        draft.insert(3, item(QStringLiteral("C"), -1, -22.50)); // left negative by an earlier Return
        auto texts = [&draft] {
            QStringList t;
            for (const InvoiceDraft::Line& l : draft.lines())
                t << l.quantityText;
            return t;
        };

        QCOMPARE(draft.applySignRule(InvoiceDraft::Return), QList<int>({0, 2}));
        QCOMPARE(texts(), returned);
        QCOMPARE(draft.line(0).quantity, -2.0);
        QCOMPARE(draft.line(0).price, -45.0);
        QCOMPARE(draft.line(2).price, -10.0);
        QCOMPARE(draft.totalCents(), qint64(-7750));
        QCOMPARE(draft.line(1).description, QStringLiteral("note"));
        QCOMPARE(draft.applySignRule(InvoiceDraft::Return), QList<int>()); // already a return

        QCOMPARE(draft.applySignRule(InvoiceDraft::Sale), QList<int>({0, 2, 3}));
        QCOMPARE(texts(), sold);
        QCOMPARE(draft.totalCents(), qint64(7750));
        QCOMPARE(draft.applySignRule(InvoiceDraft::Quote), QList<int>());
    }

    // What the store writes is the lines' numbers, never their texts: a quantity typed "0,5"
    // under a point locale is still stored as the half it was read as.
    void storeLines()
    {
        InvoiceDraft draft;
        InvoiceDraft::Line l = item(QStringLiteral("M2"), 0.5, 20.00);
        l.quantityText = QStringLiteral("0,5");
        l.discount = 12.5;
        l.discountText = QStringLiteral("12,5");
        l.unit = QStringLiteral("ml");
        l.unitAlt = QStringLiteral("ml (A)");
        l.descriptionAlt = QStringLiteral("Oordruppels");
        l.date = QStringLiteral("2024-06-10");
        l.batch = QStringLiteral("B7");
        l.expiry = QStringLiteral("2026-01");
        draft.insert(0, l);
        draft.insert(1, note(QStringLiteral("Give twice daily"), QStringLiteral("Remarks")));
        const QList<DispenseStore::Line> stored = draft.storeLines();
        QCOMPARE(stored.size(), 2);
        const DispenseStore::Line& s = stored.at(0);
        QCOMPARE(s.quantity, 0.5);
        QCOMPARE(s.price, 20.0);
        QCOMPARE(s.discount, 12.5);
        QCOMPARE(QStringList({s.vet, s.description, s.category, s.code, s.unit, s.date, s.descriptionAlt, s.unitAlt,
                              s.tax1, s.tax2, s.batch, s.expiry}),
                 QStringList({"JV", "Item M2", "Goods", "M2", "ml", "2024-06-10", "Oordruppels", "ml (A)", "Y", "N",
                              "B7", "2026-01"}));
        const DispenseStore::Line& r = stored.at(1);
        QCOMPARE(r.category, QStringLiteral("Remarks"));
        QCOMPARE(r.quantity, 0.0);
        QCOMPARE(r.price, 0.0);
        QCOMPARE(r.tax1, QString());
    }

    // A stored line taken back into the editor: positive, shown as stored.
    void takenBack()
    {
        stationLocale = QLocale(QStringLiteral("de_DE"));
        DispenseStore::Line stored;
        stored.quantity = -0.125;
        stored.price = -10.0;
        stored.discount = 10;
        stored.category = QStringLiteral("Medication");
        stored.code = QStringLiteral("M5");
        stored.date = QStringLiteral("2024-06-10");
        const InvoiceDraft::Line line = InvoiceDraft::takenBack(stored);
        QCOMPARE(line.quantity, 0.125);
        QCOMPARE(line.quantityText, QStringLiteral("0,125"));
        QCOMPARE(line.price, 10.0);
        QCOMPARE(line.discount, 10.0);
        QCOMPARE(line.discountText, QStringLiteral("10,00"));
        QCOMPARE(line.date, QStringLiteral("2024-06-10"));
        QVERIFY(line.lookedUp);
        stored.quantity = 2;
        QCOMPARE(InvoiceDraft::takenBack(stored).quantityText, QStringLiteral("2,00"));

        DispenseStore::Line text;
        text.category = QStringLiteral("Notes");
        text.description = QStringLiteral("Bites");
        const InvoiceDraft::Line n = InvoiceDraft::takenBack(text);
        QVERIFY(n.isText());
        QCOMPARE(n.quantityText, QString());
        QCOMPARE(n.discountText, QString());
    }

    // Lines go where they are put; a run of notes around a line is found whole.
    void linesAndRuns()
    {
        InvoiceDraft draft;
        draft.insert(0, item(QStringLiteral("A"), 1, 1));
        draft.insert(5, item(QStringLiteral("C"), 1, 3)); // past the end: at the end
        draft.insert(1, note(QStringLiteral("n1")));
        draft.insert(2, note(QStringLiteral("n2")));
        draft.insert(3, note(QStringLiteral("r1"), QStringLiteral("Remarks")));
        QStringList order;
        for (const InvoiceDraft::Line& l : draft.lines())
            order << (l.code.isEmpty() ? l.description : l.code);
        QCOMPARE(order, QStringList({"A", "n1", "n2", "r1", "C"}));
        QCOMPARE(draft.runStart(2), 1);
        QCOMPARE(draft.runEnd(1), 2);
        QCOMPARE(draft.runStart(3), 3);
        QCOMPARE(draft.runEnd(3), 3);
        draft.remove(1);
        draft.remove(9); // none: nothing
        QCOMPARE(draft.count(), 4);
        QCOMPARE(draft.line(1).description, QStringLiteral("n2"));
    }
};

CLINOVA_ENGINE_TEST_MAIN(TestInvoiceDraft)
#include "tst_invoicedraft.moc"

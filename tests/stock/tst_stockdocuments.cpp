// The stock documents of the widget-free StockDocuments on each dialect: every document of a
// fixture exactly as the page's operations (Utility) made it before they handed the work to
// the class (the texts kept in stockdocuments.golden, the same on every dialect;
// CLINOVA_WRITE_GOLDEN=1 writes them anew from the operations), through the class itself and
// through the operations that now forward to it; a failed read stops a document or, when the
// report says nothing was shown, reads as no rows.
#include <QFile>
#include <QSqlError>
#include <QtTest>

#include "../documents/clientdocdata.h"
#include "dbtransaction.h"
#include "stockdocuments.h"
#include "stockfixture.h"
#include "stockxml.h"

using namespace StockFixture;

namespace {
// The fixture: a receipt, a scheduled medicine with its history around 2026-06-01, price-list
// items, an automatic procedure, a supplier with items due.
bool rows()
{
    Item morphine = item(QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 42, 0, 1, 2);
    morphine.schedule = 6;
    morphine.uom = QStringLiteral("ml");
    morphine.supplier = QStringLiteral("Pharma Co");
    Item other = morphine;
    other.code = QStringLiteral("M7");
    other.description = QStringLiteral("Pethidine & <co>");
    other.quantity = 9;
    Item due = item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), 1, 0, 2.5, 4.25);
    due.supplier = QStringLiteral("Pharma Co");
    due.reOrder = 5;
    due.toQuantity = 12;
    return addSupplier(QStringLiteral("Pharma Co"), QStringLiteral("PO Box 1\nCape Town\n\n8000"), QStringLiteral("Ann"))
        && addItem(morphine) && addItem(other) && addItem(due)
        && addItem(item(QStringLiteral("Proc"), QStringLiteral("AB-1"), QStringLiteral("Spay"), 0, 0, 0, 5.5))
        && ClientDocData::owner(42, "Mrs", "A", "Smith", "1 Road", "", "N")
        && ClientDocData::patient(420, 42, QStringLiteral("Rex"), QStringLiteral("Labrador"))
        && addTrace(101, QStringLiteral("2026-05-01"), false, QStringLiteral("sue"), QStringLiteral("Vet  Supplies & Co"),
                    QStringLiteral("INV-9"), QStringLiteral("1234.5"), QStringLiteral("Two\nlines"))
        && addTraceLine(101, QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 100, 6,
                        QStringLiteral("B1"), QStringLiteral("12/27"), 2.5, QStringLiteral("ml"))
        && addTraceLine(101, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), 3.125, 0, QString(),
                        QString(), 1.1)
        && addTrace(102, QStringLiteral("2026-06-05"), true, QStringLiteral("tom"))
        && addTraceLine(102, QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 50, 6,
                        QStringLiteral("B7"), QStringLiteral("2027-01"))
        && addInvoice(11, 42, 420, QStringLiteral("2026-05-10"), QStringLiteral("C"), QStringLiteral("I"))
        && addSale(11, 420, QStringLiteral("2026-05-10"), QStringLiteral("Medication"), QStringLiteral("M6"),
                   QStringLiteral("Morphine 10mg"), 30)
        && addInvoice(12, 42, 420, QStringLiteral("2026-06-10"), QStringLiteral("C"), QStringLiteral("RF"))
        && addSale(12, 420, QStringLiteral("2026-06-10"), QStringLiteral("Medication"), QStringLiteral("M6"),
                   QStringLiteral("MORPHINE 10MG"), 12.5, QStringLiteral("JvW"), QStringLiteral("B7"), QStringLiteral("2027-01"))
        && addInvoice(13, 42, 420, QStringLiteral("2026-06-11"), QStringLiteral("P"), QString())
        && addSale(13, 420, QStringLiteral("2026-06-11"), QStringLiteral("Medication"), QStringLiteral("M6"),
                   QStringLiteral("Morphine 10mg"), 8)
        && addInvoice(14, 42, 420, QStringLiteral("2026-06-12"), QStringLiteral("C"), QStringLiteral("Q"))
        && addSale(14, 420, QStringLiteral("2026-06-12"), QStringLiteral("Medication"), QStringLiteral("M6"),
                   QStringLiteral("Morphine 10mg"), 7)
        && run(QStringLiteral("INSERT INTO AutoProc (Code, Active, Description) VALUES (7, 'N', 'Spay pack')"))
        && run(QStringLiteral("INSERT INTO AutoProcContents (Quantity, Category, Code, Charge, ProcId) VALUES "
                              "('2.00', 'Goods', 'G1', 'N', 7)"))
        && run(QStringLiteral("INSERT INTO AutoProcContents (Quantity, Category, Code, Charge, ProcId) VALUES "
                              "('1.00', 'Proc', 'AB-1', 'Y', 7)"));
}

const QDate from(2026, 6, 1);

// Every document of the fixture through the page's operations, each after a "==== name" line.
QString throughUtility()
{
    QString all;
    bool ok = false;
    auto add = [&](const char* name, const QString& xml) {
        all += QStringLiteral("==== %1 %2\n").arg(QLatin1String(name), ok ? QStringLiteral("ok") : QStringLiteral("failed")) + xml;
    };
    add("receipt", utils->stockTraceDocument(101, &ok));
    add("drugReceived", utils->drugReceivedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"),
                                                    QStringLiteral("Pharma Co"), 6, from, &ok));
    add("drugDispensed", utils->drugDispensedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"),
                                                      QStringLiteral("Pharma Co"), 6, from, &ok));
    add("itemTrace", utils->stockItemTraceDocument(QStringLiteral("M6"), QStringLiteral("Medication"), &ok));
    add("level", QString::number(utils->getStockLevelFromTrace(QStringLiteral("M6"), QStringLiteral("Medication"), &ok), 'f', 3)
                     + QLatin1Char('\n'));
    add("priceList", utils->priceListDocument(QStringLiteral("Medication"), -1, true, &ok));
    add("priceListSchedule", utils->priceListDocument(QStringLiteral("Medication"), 6, false, &ok));
    add("autoProc", utils->autoProcPriceListDocument(&ok));
    return all;
}

StockDocuments::Practice practice()
{
    StockDocuments::Practice p;
    p.lines = {utils->aline1, utils->aline2, utils->aline3, utils->aline4, utils->aline5, utils->aline6, utils->aline7};
    p.blueBg = utils->blueBg;
    p.redBg = utils->redBg;
    p.darkBlueBg = utils->darkBlueBg;
    p.locale = utils->locale;
    p.name = [](const QString& stored) { return utils->rot13(stored); };
    return p;
}

// The same documents through the class.
QString throughEngine(StockDocuments& docs)
{
    QString all;
    bool ok = false;
    auto add = [&](const char* name, const QString& xml) {
        all += QStringLiteral("==== %1 %2\n").arg(QLatin1String(name), ok ? QStringLiteral("ok") : QStringLiteral("failed")) + xml;
    };
    const QString head = utils->buildHeader(QStringLiteral("PriceList"), QStringLiteral("Mail"), 0, QStringLiteral("2026-12-20"),
                                            false, false);
    add("receipt", docs.receipt(101, &ok));
    add("drugReceived",
        docs.drugReceived(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"), QStringLiteral("Pharma Co"), 6, from, &ok));
    add("drugDispensed",
        docs.drugDispensed(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"), QStringLiteral("Pharma Co"), 6, from, &ok));
    add("itemTrace", docs.itemTrace(QStringLiteral("M6"), QStringLiteral("Medication"), &ok));
    add("level", QString::number(docs.level(QStringLiteral("M6"), QStringLiteral("Medication"), &ok), 'f', 3) + QLatin1Char('\n'));
    auto level = [&docs](const QString& code, const QString& category, bool* agrees) { return docs.level(code, category, agrees); };
    add("priceList", docs.priceList(head, QStringLiteral("Medication"), -1, level, &ok));
    add("priceListSchedule", docs.priceList(head, QStringLiteral("Medication"), 6, StockDocuments::Level(), &ok));
    add("autoProc", docs.autoProcPriceList(head, &ok));
    return all;
}

// The same texts on every dialect.
QString goldenPath()
{
    return QStringLiteral(CLINOVA_TEST_DIR "/stockdocuments.golden");
}
} // namespace

class TestStockDocuments : public QObject
{
    Q_OBJECT

    bool start(TestDb& db, QString* why)
    {
        if (!StockFixture::start(db, why))
            return false;
        if (!ClientDocData::practice()) {
            *why = QStringLiteral("practice rows");
            return false;
        }
        return rows() || (*why = QStringLiteral("fixture rows"), false);
    }

private slots:
    void cleanup() { StockFixture::release(); }

    // The documents as they were, through the class and through the operations.
    void sameDocuments_data() { addDialectRows(); }
    void sameDocuments()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        const QString utility = throughUtility();
        QFile golden(goldenPath());
        if (qEnvironmentVariableIsSet("CLINOVA_WRITE_GOLDEN")) {
            QVERIFY(golden.open(QIODevice::WriteOnly));
            golden.write(utility.toUtf8());
            QSKIP("golden written");
        }
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        const QString expected = QString::fromUtf8(golden.readAll());
        QVERIFY(!expected.contains(QLatin1String("failed")));
        QCOMPARE(utility, expected);

        StockDocuments docs(practice(), StockDocuments::Report(), db.database());
        QCOMPARE(throughEngine(docs), expected);
    }

    // A failed read: with a report that showed it the document stops (nothing, *ok false);
    // with one that showed nothing the document goes on without the rows.
    void failedRead_data() { addDialectRows(); }
    void failedRead()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        QVERIFY(run(QStringLiteral("DROP TABLE StockTraceItem")));
        int reports = 0;
        bool shown = true;
        StockDocuments docs(practice(), [&](const QSqlQuery& failed) {
            ++reports;
            return shown && failed.lastError().isValid();
        });
        bool ok = true;
        QVERIFY(docs.receipt(101, &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(reports, 1);
        QCOMPARE(docs.level(QStringLiteral("M6"), QStringLiteral("Medication"), &ok), 0.0);
        QVERIFY(!ok);

        shown = false;
        reports = 0;
        const QString xml = docs.receipt(101, &ok);
        QVERIFY(ok);
        QCOMPARE(reports, 1);
        QVERIFY(xml.contains(QLatin1String("invno=\"INV-9\"")));
        QVERIFY(!xml.contains(QLatin1String("<item")));
        // Received is lost with the table; the sales still count: -(30 + 8), the return's 12.5
        // counted as the register does.
        const double level = docs.level(QStringLiteral("M6"), QStringLiteral("Medication"), &ok);
        QVERIFY(ok);
        QVERIFY(level < 0);
    }

    // The order form and its booking: the due items of the supplier, booked once.
    void orderForm_data() { addDialectRows(); }
    void orderForm()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        StockDocuments docs(practice(), StockDocuments::Report(), db.database());
        QList<StockDocuments::Supplier> suppliers;
        QVERIFY(docs.suppliers(&suppliers));
        QCOMPARE(suppliers.size(), 1);
        QList<StockChange> items;
        bool ok = false;
        const QString xml = docs.orderForm(suppliers.first(), QStringLiteral("Sun Dec 20 2026"), QStringLiteral("sue"), &items, &ok);
        QVERIFY(ok);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().code, QStringLiteral("G1"));
        QVERIFY(xml.contains(QLatin1String("    quantity=\"12.00\"\n")));
        QVERIFY(xml.contains(QLatin1String("    att=\"Ann\"\n")));
        QVERIFY(xml.endsWith(QLatin1String("</orlenda>\n")));
        for (int i = 0; i < 2; ++i)
            QVERIFY(Db::transact([&](DbWork& w) { return StockDocuments::bookOrder(w, items); }, db.database()));
        QCOMPARE(StockXml::decimalText(value(QStringLiteral("SELECT OnOrder FROM Goods WHERE Code='G1'"))), QStringLiteral("11.00"));
        // Covered now: no form.
        QVERIFY(docs.orderForm(suppliers.first(), QString(), QString(), &items, &ok).isEmpty());
        QVERIFY(ok);
        QVERIFY(items.isEmpty());
    }
};

CLINOVA_TEST_MAIN(TestStockDocuments)
#include "tst_stockdocuments.moc"

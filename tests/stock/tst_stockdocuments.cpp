// The stock documents of the widget-free StockDocuments on each dialect, without widgets (no
// Utility object, a core application): every document of a fixture exactly as the page's
// operations (Utility) made it before they handed the work to the class (the texts kept in
// stockdocuments.golden, the same on every dialect; tst_stockdocs compares the operations that
// now forward here with them and writes them anew with CLINOVA_WRITE_GOLDEN=1); a failed read
// stops a document or, when the report says nothing was shown, reads as no rows.
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QTest>

#include "clock.h"
#include "dbtransaction.h"
#include "enginesupport.h"
#include "stockdocuments.h"
#include "stockdocumentsfixture.h"
#include "stockxml.h"
#include "storedtext.h"

using namespace StockFixture;

namespace {
const QDate from = registerFrom();

// The practice as a station gives it: the address lines of SysInfo, the report colours of
// settings that hold none (the defaults), C-locale numbers, names decoded.
StockDocuments::Practice practice()
{
    StockDocuments::Practice p;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT ALINE1,ALINE2,ALINE3,ALINE4,ALINE5,ALINE6,ALINE7 FROM SysInfo")) && q.next()) {
        for (int i = 0; i < 7; ++i)
            p.lines << Db::storedText(q.value(i));
    }
    p.blueBg = QStringLiteral("#ebedff");
    p.redBg = QStringLiteral("#f8edef");
    p.darkBlueBg = QStringLiteral("#e0deff");
    p.locale = QLocale(QStringLiteral("C"));
    p.name = [](const QString& stored) { return Db::rot13(stored); };
    return p;
}

// The same documents through the class.
QString throughEngine(StockDocuments& docs, const QString& head)
{
    QString all;
    bool ok = false;
    auto add = [&](const char* name, const QString& xml) {
        all += QStringLiteral("==== %1 %2\n").arg(QLatin1String(name), ok ? QStringLiteral("ok") : QStringLiteral("failed")) + xml;
    };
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

} // namespace

class TestStockDocuments : public QObject
{
    Q_OBJECT

    QSettings* settings = nullptr;

    // Fresh settings (the source tree's templates), the database as the default connection with
    // the suite's schema, the fixture's rows, the clock on 2026-12-20; no Utility object.
    bool start(TestDb& db, QString* why)
    {
        settings = TestSupport::freshSettings();
        if (!db.makeDefault(settings)) {
            *why = QStringLiteral("no default connection");
            return false;
        }
        if (!db.applySchema(why))
            return false;
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        settings->sync();
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
        if (!practiceRows()) {
            *why = QStringLiteral("practice rows");
            return false;
        }
        return rows() || (*why = QStringLiteral("fixture rows"), false);
    }

private slots:
    void initTestCase() { QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication")); }
    void cleanup()
    {
        Clock::reset();
        delete settings;
        settings = nullptr;
    }

    // The documents as they were (the page's operations' texts, kept), through the class.
    void sameDocuments_data() { addDialectRows(); }
    void sameDocuments()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        QFile golden(goldenPath());
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        const QString expected = QString::fromUtf8(golden.readAll());
        QVERIFY(!expected.contains(QLatin1String("failed")));
        const QString head = priceListHead(expected);
        QVERIFY(head.startsWith(QLatin1String("<orlenda>\n  <head\n    type=\"PriceList\"\n")));

        StockDocuments docs(practice(), StockDocuments::Report(), db.database());
        QCOMPARE(throughEngine(docs, head), expected);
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

CLINOVA_ENGINE_TEST_MAIN(TestStockDocuments)
#include "tst_stockdocuments.moc"

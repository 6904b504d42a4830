// The statement of account on the engine class alone, without widgets, on each dialect over the
// installer's schema: an account with invoices (one with its lines and a rounding), interest,
// a receipt and a return, with and without the invoice lines. The document after its head is
// the one the station's statement gives (statementrun_*.golden, made from the station's
// documents; tst_statement compares Utility::buildStatement with the same texts); so are the
// journal and audit trails and the debtors (AccountDocuments). Also: the hand-over mark of a
// mail run and a failed read that stops the run.
#include "enginesupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "accountdocuments.h"
#include "accountxml.h"
#include "clock.h"
#include "statementfixture.h"
#include "statementrun.h"

namespace {

// A station that answers as scripted and keeps what the run asked of it.
class ScriptedHost : public StatementRun::Host
{
public:
    int months = 3;
    bool withDetail = true;
    bool skip = false;
    QStringList asked;
    QStringList failures;

    void interest() override { asked << QStringLiteral("interest"); }
    bool stopped(const QSqlQuery& failed) override
    {
        failures << failed.lastError().text();
        return failed.lastError().isValid();
    }
    bool choose(int proposed, int* chosen, bool* detail) override
    {
        asked << QStringLiteral("choose %1").arg(proposed);
        *chosen = months;
        *detail = withDetail;
        return true;
    }
    bool skipHandedOver(int account, int limitDays) override
    {
        asked << QStringLiteral("skip %1 %2").arg(account).arg(limitDays);
        return skip;
    }
    QString header(const QString& type, const QDate& today) override
    {
        asked << QStringLiteral("header %1 %2").arg(type, today.toString(Qt::ISODate));
        return QStringLiteral("<orlenda type=\"%1\"\n").arg(type);
    }
    void cleared() override { asked << QStringLiteral("cleared"); }
};

StatementRun::Options options()
{
    StatementRun::Options o;
    o.locale = QLocale::c();
    o.redBg = QStringLiteral("#f8edef");
    o.blueBg = QStringLiteral("#ebedff");
    o.darkBlueBg = QStringLiteral("#e0deff");
    o.footer1 = QStringLiteral("Pay within 30 days");
    o.footer2 = QStringLiteral("Bank: First Bank");
    o.footer3 = QStringLiteral("Thank you");
    o.handOverFooter = QStringLiteral("Handed over to Collectors & Co");
    return o;
}

// The document without its head (up to the head's end "  />").
QString body(const QString& xml)
{
    const qsizetype end = xml.indexOf(QStringLiteral("  />\n"));
    return end < 0 ? QString() : xml.mid(end + 5);
}

} // namespace

class TestStatementRun : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Clock::reset(); }

    void document_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("detail");
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            const QByteArray name = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
            QTest::newRow(name + " with lines") << d << true;
            QTest::newRow(name + " summed") << d << false;
        }
    }
    void document()
    {
        QFETCH(int, dialect);
        QFETCH(bool, detail);
        TestDb db;
        TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr);
        Clock::set(QDateTime(StatementFixture::today(), QTime(9, 30)));
        QVERIFY(StatementFixture::ledger());

        ScriptedHost host;
        host.withDetail = detail;
        StatementRun::Options o = options();
        o.months = 1;
        const QString xml = StatementRun(StatementFixture::account, false, true, o, host).build();
        QCOMPARE(host.asked, QStringList({QStringLiteral("choose 1"), QStringLiteral("header Statement 2024-03-20")}));
        QVERIFY(host.failures.isEmpty());
        QVERIFY(xml.startsWith(QStringLiteral("<orlenda type=\"Statement\"\n  />\n")));
        const QString expected = StatementFixture::golden(detail);
        if (expected.isNull() && qEnvironmentVariableIsSet("CLINOVA_WRITE_GOLDEN")) {
            QVERIFY(StatementFixture::writeGolden(detail, body(xml)));
            QSKIP("golden written");
        }
        QVERIFY2(!expected.isNull(), qPrintable(StatementFixture::goldenPath()));
        QCOMPARE(body(xml), expected);
    }

    // The journal and audit trails and the debtors of the same account: the station's documents
    // (statementrun_journal, _audit, _debtors.golden).
    void documents_data() { StatementFixture::addDocumentRows(); }
    void documents()
    {
        QFETCH(int, dialect);
        QFETCH(QString, document);
        TestDb db;
        TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr);
        Clock::set(QDateTime(StatementFixture::today(), QTime(9, 30)));
        QVERIFY(StatementFixture::ledger());
        const StatementRun::Options o = options();
        AccountDocuments::Style style;
        style.locale = o.locale;
        style.blueBg = o.blueBg;
        style.darkBlueBg = o.darkBlueBg;
        QStringList failures;
        const auto failed = [&failures](const QSqlQuery& q) {
            failures << q.lastError().text();
            return true;
        };
        const QString head = QStringLiteral("<orlenda type=\"%1\"\n").arg(document);
        const QString xml = document == QLatin1String("journal")
            ? AccountDocuments::journalTrail(head, StatementFixture::account, style, failed)
            : document == QLatin1String("audit")
            ? AccountDocuments::auditTrail(head, StatementFixture::account, style, failed)
            : AccountDocuments::debtors(head, 2, StatementFixture::today(), db.driver(), style, failed);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        const QString expected = StatementFixture::golden(document);
        QVERIFY2(!expected.isNull(), qPrintable(StatementFixture::goldenPath(document)));
        QCOMPARE(body(xml), expected);
    }

    // A mail run over an account past the limit marks it handed over and asks whether to skip
    // it; skipped, there is no document.
    void handOver_data() { addDialectRows(); }
    void handOver()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr);
        Clock::set(QDateTime(StatementFixture::today(), QTime(9, 30)));
        QVERIFY(StatementFixture::ledger());
        ScriptedHost host;
        host.skip = true;
        StatementRun::Options o = options();
        o.limitDays = 10;
        o.interestRate = 2;
        QVERIFY(StatementRun(StatementFixture::account, true, false, o, host).build().isEmpty());
        QCOMPARE(host.asked, QStringList({QStringLiteral("interest"), QStringLiteral("skip 42 10"), QStringLiteral("cleared")}));
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT BadDebt FROM Owner WHERE AccountNumber=42")) && q.next());
        QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("Y"));

        // Not skipped: the hand-over document with its footer.
        ScriptedHost printing;
        const QString xml = StatementRun(StatementFixture::account, true, false, o, printing).build();
        QVERIFY(xml.startsWith(QStringLiteral("<orlenda type=\"StatementHandOver\"")));
        QVERIFY(xml.contains(QStringLiteral("handed=\"Handed over to Collectors &amp; Co\"")));
    }

    // A read that fails stops the run with its error given to the station: no document.
    void failedRead_data() { addDialectRows(); }
    void failedRead()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr);
        Clock::set(QDateTime(StatementFixture::today(), QTime(9, 30)));
        QVERIFY(StatementFixture::ledger());
        QSqlQuery drop;
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE InvoiceItem")));
        ScriptedHost host;
        StatementRun::Options o = options();
        QVERIFY(StatementRun(StatementFixture::account, false, true, o, host).build().isEmpty());
        QCOMPARE(host.failures.size(), 1);
        QVERIFY(!host.failures.first().isEmpty());
    }
};

CLINOVA_ENGINE_TEST_MAIN(TestStatementRun)
#include "tst_statementrun.moc"

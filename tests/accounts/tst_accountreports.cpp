// The debtors age analysis, the journal and audit trails and the client purge, on each
// dialect: the debtors' figures against the per-account statements of their description,
// points kept in a decimal-comma locale; the trails' rows, amounts and colours; the purge's
// refusals and its one transaction.
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "accountmath.h"
#include "accountsfixture.h"
#include "dbreconnect.h"
#include "money.h"

using namespace Accounts;

namespace {
double sumOf(const QString& sql, const QVariantList& values)
{
    return Money::nearestCents(value(sql, values).toDouble());
}

// The report's rows worked out one account at a time with the described statements: the
// account selection, then the payments, the invoices and the invoices older than k months.
QList<QStringList> describedDebtors(const QString& filter, const QDate& today)
{
    QList<QStringList> rows;
    QSqlQuery accounts;
    accounts.exec(QStringLiteral("SELECT Owner.AccountNumber,SUM(Journal.Amount-Journal.Rounding) FROM Journal,Owner "
                                 "WHERE Journal.AccountNumber=Owner.AccountNumber")
                  + filter
                  + QStringLiteral(" AND Journal.Description!='Q' AND Journal.Description!='VF' AND Journal.Description!='VR' "
                                   "AND Journal.Description!='VI' GROUP BY Owner.AccountNumber,Owner.Surname "
                                   "ORDER BY Owner.Surname"));
    while (accounts.next()) {
        if (Money::nearestCents(accounts.value(1).toDouble()) <= 0)
            continue;
        const int account = accounts.value(0).toInt();
        const double p = sumOf(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=? AND "
                                              "(Description='R' OR Description='RF')"),
                               {account});
        const double i = sumOf(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=? AND Description='I'"),
                               {account});
        double c[5];
        for (int k = 4; k >= 1; --k) {
            c[k] = sumOf(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=? AND Description='I' "
                                        "AND MyDate<?"),
                         {account, today.addMonths(-k).toString(Qt::ISODate)})
                + p;
            c[k] = c[k] < 0 ? 0 : Money::nearestCents(c[k]);
        }
        const double d120 = c[4], d90 = c[3] - d120, d60 = c[2] - (d120 + d90), d30 = c[1] - (d120 + d90 + d60);
        const double balance = i + p;
        rows << QStringList{QString::number(account), AccountMath::plain(d120), AccountMath::plain(d90), AccountMath::plain(d60),
                            AccountMath::plain(d30), AccountMath::plain(balance - (d120 + d90 + d60 + d30)),
                            AccountMath::plain(balance)};
    }
    return rows;
}

QList<QStringList> reportRows(const Doc& d, bool commaLocale)
{
    QList<QStringList> rows;
    for (const QDomElement& e : d.items) {
        QString current = e.attribute(QStringLiteral("current")), balance = e.attribute(QStringLiteral("balance"));
        if (commaLocale) {
            current.replace(QLatin1Char(','), QLatin1Char('.'));
            balance.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        rows << QStringList{e.attribute(QStringLiteral("account")), e.attribute(QStringLiteral("day120")),
                            e.attribute(QStringLiteral("day90")), e.attribute(QStringLiteral("day60")),
                            e.attribute(QStringLiteral("day30")), current, balance};
    }
    return rows;
}

// Ledgers of 20 March 2024.
bool debtorLedgers()
{
    const struct {
        int account;
        const char* surname;
        const char* handOver;
    } clients[] = {{10, "Adams", "N"}, {11, "Baker", "N"}, {12, "Cole", "N"},  {13, "Dean", "N"},
                   {14, "Evans", "Y"}, {15, "Ford", "N"},  {16, "Gray", "N"},  {17, "Hill", "N"}};
    for (const auto& c : clients) {
        Client client;
        client.account = c.account;
        client.surname = QLatin1String(c.surname);
        client.handOver = QLatin1String(c.handOver);
        if (!owner(client))
            return false;
    }
    // The practice's cash-sale client of the initial rows is account 1.
    if (!run(QStringLiteral("UPDATE Owner SET Surname='Cash', HandOver='N' WHERE AccountNumber=1")))
        return false;
    int n = 1000;
    auto j = [&n](int account, const char* code, const char* date, const char* amount, const char* rounding = "0.00") {
        return journal(account, QLatin1String(code), QLatin1String(date), QLatin1String(amount), ++n, QLatin1String(rounding));
    };
    return j(1, "I", "2024-03-20", "40.00")
        // Adams: 150 paid against 100 (five months) and 200 (January): 150 in the 60 days.
        && j(10, "I", "2023-10-01", "100.00") && j(10, "I", "2024-01-05", "200.00") && j(10, "R", "2024-03-01", "-150.00")
        // Baker: interest only: selected, but neither aged nor in the balance.
        && j(11, "IA", "2024-02-29", "5.04")
        // Cole: a credit. Dean: quotes and voided rows only.
        && j(12, "R", "2024-03-01", "-20.00") && j(13, "Q", "2024-01-01", "500.00") && j(13, "VI", "2024-01-01", "300.00")
        // Evans, handed over: receipts beyond the oldest band.
        && j(14, "I", "2023-09-01", "50.00") && j(14, "I", "2023-12-01", "70.00") && j(14, "RF", "2024-02-01", "-80.00")
        && j(14, "I", "2024-03-01", "10.00", "0.05")
        // Ford: only today's invoice. Gray: cents that a double sum does not quite cancel.
        && j(15, "I", "2024-03-20", "33.33") && j(16, "I", "2023-01-01", "0.10") && j(16, "I", "2023-01-02", "0.20")
        && j(16, "R", "2023-01-03", "-0.30")
        // Hill: exactly on the boundaries of two bands (20 January, 20 February): the younger.
        && j(17, "I", "2024-01-20", "60.00") && j(17, "I", "2024-02-20", "30.00");
}
} // namespace

class TestAccountReports : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { finish(); }

    void debtors_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("accounts");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s current", d.first) << int(d.second) << 0 << " AND Owner.HandOver!='Y'"
                                                 << QStringList{"10", "11", "1", "15", "17"};
            QTest::addRow("%s handed over", d.first) << int(d.second) << 1 << " AND Owner.HandOver='Y'" << QStringList{"14"};
            QTest::addRow("%s both", d.first) << int(d.second) << 2 << "" << QStringList{"10", "11", "1", "14", "15", "17"};
        }
    }
    void debtors()
    {
        QFETCH(int, dialect);
        QFETCH(int, mode);
        QFETCH(QString, filter);
        QFETCH(QStringList, accounts);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(debtorLedgers());
        utils->setLocale(QStringLiteral("de_DE"));
        const QStringList modes{"Current Debtors", "Handed Over", "Both Current & Handed"};
        script().answers = {modes.at(mode)};
        utils->setDetails(15, 0);
        utils->debtors();
        QCOMPARE(shown(QStringLiteral("getItem")).first().buttons, modes);
        QCOMPARE(shown(QStringLiteral("getItem")).first().caption, QStringLiteral("Clinova Reports"));
        QCOMPARE(script().documents.size(), 1);
        const Doc d = script().documents.first();
        QCOMPARE(d.head.attribute(QStringLiteral("type")), QStringLiteral("debtors"));
        QVERIFY(d.tail.isNull());
        const QList<QStringList> rows = reportRows(d, true);
        QStringList listed;
        for (const QStringList& r : rows)
            listed << r.first();
        QCOMPARE(listed, accounts);
        QCOMPARE(rows, describedDebtors(filter, QDate(2024, 3, 20)));
        // The bands keep a point; current and balance follow the locale.
        const QDomElement first = d.items.first();
        QCOMPARE(first.attribute(QStringLiteral("name")), mode == 1 ? QStringLiteral("Evans Mrs A") : QStringLiteral("Adams Mrs A"));
        if (mode != 1) {
            QCOMPARE(reportRows(d, false).first(), QStringList({"10", "0.00", "0.00", "150.00", "0.00", "0,00", "150,00"}));
            QCOMPARE(reportRows(d, false).at(1), QStringList({"11", "0.00", "0.00", "0.00", "0.00", "0,00", "0,00"}));
            QCOMPARE(reportRows(d, false).last(), QStringList({"17", "0.00", "0.00", "0.00", "60.00", "30,00", "90,00"}));
        } else {
            QCOMPARE(reportRows(d, false).first(), QStringList({"14", "0.00", "40.00", "0.00", "0.00", "9,95", "49,95"}));
        }
        QCOMPARE(first.attribute(QStringLiteral("telhome")), QStringLiteral("021 111 0000"));
        QCOMPARE(utils->getAccountNumber(), 15);
        QVERIFY(noWaitCursor());
        QVERIFY(utils->docPrint->previewText().contains(QStringLiteral("Debtors Age Analysis")));

        DialogSeam::clearHistory();
        script().documents.clear();
        utils->debtors(); // cancelled
        QVERIFY(script().documents.isEmpty());
    }

    // A read of the debtors report that fails shows its error and makes no document: never an
    // empty age analysis. The ledger or the client list taken away makes the statement fail
    // where the server prepares it (MariaDB and PostgreSQL refuse an unknown table there).
    void debtorsReadFails_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("table");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s ledger", d.first) << int(d.second) << "Journal";
            QTest::addRow("%s clients", d.first) << int(d.second) << "Owner";
        }
    }
    void debtorsReadFails()
    {
        QFETCH(int, dialect);
        QFETCH(QString, table);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(debtorLedgers());
        utils->setDetails(15, 0);
        // Taken away under a name of its own, as another program's change would.
        QVERIFY(run(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table)));

        QCOMPARE(utils->buildDebtors(2), QString());
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().icon, QMessageBox::Warning);
        QVERIFY2(shown().first().text.contains(table, Qt::CaseInsensitive), qPrintable(captions().join(QLatin1Char('\n'))));

        // Through the menu: the mode, the error, no document.
        DialogSeam::clearHistory();
        script().answers = {QStringLiteral("Both Current & Handed")};
        utils->debtors();
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().icon, QMessageBox::Warning);
        QVERIFY(script().documents.isEmpty());
        QVERIFY(noWaitCursor());
        QVERIFY(run(QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table)));

        // Back in place, the report is whole again.
        DialogSeam::clearHistory();
        QVERIFY(!parse(utils->buildDebtors(2)).items.isEmpty());
        QVERIFY(shown().isEmpty());
    }

    // The connection goes away right before one of the report's two reads: the layer opens it
    // again and runs the read once more, so the report is whole and nobody is told. When it
    // cannot be opened again (the server or the file is gone for longer than the reconnect
    // window; the statement then fails without an error text): a warning, no document, never an
    // age analysis that silently lists nobody; once the connection is back the report is whole.
    void debtorsConnectionGone_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("back");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s ledger", d.first) << int(d.second) << "FROM Journal" << true;
            QTest::addRow("%s clients", d.first) << int(d.second) << "FROM Owner" << true;
            QTest::addRow("%s ledger, gone", d.first) << int(d.second) << "FROM Journal" << false;
            QTest::addRow("%s clients, gone", d.first) << int(d.second) << "FROM Owner" << false;
        }
    }
    void debtorsConnectionGone()
    {
        QFETCH(int, dialect);
        QFETCH(QString, read);
        QFETCH(bool, back);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(debtorLedgers());
        utils->setDetails(15, 0);
        QSqlDatabase station = QSqlDatabase::database();
        const QString file = station.databaseName();
        const QString host = station.hostName();
        const int port = station.port();
        QTemporaryDir nowhere;
        int closed = 0;
        Db::setReconnectWindowMs(back ? 0 : 1000);
        Db::setStatementHook([&](const QString& sql) {
            if (closed == 0 && sql.contains(read)) {
                ++closed;
                QSqlDatabase d = QSqlDatabase::database();
                d.close();
                if (back)
                    return;
                // A file in a folder that is not there; a port nobody listens on.
                if (dialect == int(TestDb::SQLite))
                    d.setDatabaseName(nowhere.filePath(QStringLiteral("gone/clinova.sqlite")));
                else
                    d.setPort(1);
            }
        });
        script().answers = {QStringLiteral("Both Current & Handed")};
        utils->debtors();
        Db::setStatementHook(nullptr);
        Db::setReconnectWindowMs(0);
        QCOMPARE(closed, 1);
        if (back) {
            QCOMPARE(script().documents.size(), 1);
            QVERIFY2(shown().isEmpty(), qPrintable(shown().isEmpty() ? QString() : shown().first().text));
        } else {
            QVERIFY(script().documents.isEmpty());
            QCOMPARE(shown().size(), 1);
            QCOMPARE(shown().first().icon, QMessageBox::Warning);
            QCOMPARE(shown().first().caption, QStringLiteral("Clinova Reports"));
        }
        QVERIFY(noWaitCursor());

        // The connection is there again: the report is whole.
        station.setDatabaseName(file);
        station.setHostName(host);
        station.setPort(port);
        if (!station.isOpen())
            QVERIFY(Db::reopen(station));
        DialogSeam::clearHistory();
        const Doc d = parse(utils->buildDebtors(2));
        QCOMPARE(d.items.size(), 6);
        QVERIFY(shown().isEmpty());
    }

    // The report reads only the accounts that the summary shows owing and the last months of
    // invoices: each mode's document is
    // the one of the whole ledger (the summary made to name every account, as the report read
    // before the summary), byte for byte; clients of one surname come in account order, as
    // the list of every client in surname order gives them.
    void debtorsSameAsWholeLedger_data() { addDialectRows(); }
    void debtorsSameAsWholeLedger()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(debtorLedgers());
        int n = 5000;
        for (int account : {25, 21, 23, 22}) {
            Client client;
            client.account = account;
            client.surname = QStringLiteral("Adams");
            client.handOver = account == 22 ? QStringLiteral("Y") : QStringLiteral("N");
            QVERIFY(owner(client));
            QVERIFY(journal(account, QStringLiteral("I"), QStringLiteral("2023-11-0%1").arg(account % 10), QStringLiteral("%1.25").arg(account),
                            ++n));
        }
        QVERIFY(journal(23, QStringLiteral("R"), QStringLiteral("2024-01-01"), QStringLiteral("-23.25"), ++n)); // paid up
        QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,Amount,Rounding,MyNumber) VALUES (25,'I',4.00,0,?)"),
                    {++n})); // without a date: before no cut-off
        utils->setDetails(15, 0);
        QStringList summed;
        for (int filter = 0; filter < 3; ++filter)
            summed << utils->buildDebtors(filter);
        QStringList accounts;
        for (const QDomElement& e : parse(summed.at(2)).items)
            accounts << e.attribute(QStringLiteral("account"));
        // The order of the former client list (every client by surname), less those not listed:
        // on SQLite its clients of one surname come in account order; MariaDB and PostgreSQL
        // gave them in no fixed order, which the account now fixes.
        QStringList former;
        QSqlQuery list;
        QVERIFY(list.exec(QStringLiteral("SELECT AccountNumber FROM Owner ORDER BY Surname%1")
                              .arg(dialect == TestDb::SQLite ? QString() : QStringLiteral(",AccountNumber"))));
        while (list.next())
            if (accounts.contains(list.value(0).toString()))
                former << list.value(0).toString();
        QCOMPARE(accounts, former);
        QVERIFY(accounts.contains(QStringLiteral("21")) && accounts.contains(QStringLiteral("22")));
        QVERIFY(!accounts.contains(QStringLiteral("23")));

        // The former form: a database without the summary is summed whole.
        QVERIFY(run(QStringLiteral("DROP TABLE AccountSummary")));
        for (int filter = 0; filter < 3; ++filter)
            QCOMPARE(utils->buildDebtors(filter), summed.at(filter));
        QVERIFY(shown().isEmpty());
    }

    // The journal trail: skipped codes, amounts less rounding, cross references, the colour
    // flipping with the date; interest rows keep showing 0 as their number.
    void journalTrail_data() { addDialectRows(); }
    void journalTrail()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-03-01"), QStringLiteral("100.00"), 7, QStringLiteral("0.05"), 1234));
        QVERIFY(journal(42, QStringLiteral("VR"), QStringLiteral("2024-03-01"), QStringLiteral("-5.00"), 8));
        QVERIFY(journal(42, QStringLiteral("R"), QStringLiteral("2024-03-01"), QStringLiteral("-50.00"), 1234));
        QVERIFY(journal(42, QStringLiteral("RF"), QStringLiteral("2024-03-01"), QStringLiteral("-10.00"), 9));
        for (const char* skipped : {"VF", "VI", "CR", "Q"})
            QVERIFY(journal(42, QLatin1String(skipped), QStringLiteral("2024-03-02"), QStringLiteral("1.00"), 20));
        QVERIFY(journal(42, QStringLiteral("IA"), QStringLiteral("2024-03-03"), QStringLiteral("5.04"), -3));
        QVERIFY(owner(43));
        QVERIFY(journal(43, QStringLiteral("I"), QStringLiteral("2024-03-01"), QStringLiteral("1.00"), 30));

        utils->setDetails(42, 0);
        utils->processJournalTrail();
        QCOMPARE(script().documents.size(), 1);
        const Doc d = script().documents.first();
        QCOMPARE(d.head.attribute(QStringLiteral("type")), QStringLiteral("journal"));
        QList<QStringList> rows;
        for (const QDomElement& e : d.items)
            rows << attrs(e);
        const QString blue = utils->blueBg, dark = utils->darkBlueBg;
        QList<QStringList> expected{{"2024-03-01", "7", "Invoice", "99.95", "1234", dark},
                                    {"2024-03-01", "1234", "Receipt", "-50.00", "", dark},
                                    {"2024-03-01", "9", "RF", "-10.00", "", dark},
                                    {"2024-03-03", "0", "IA", "5.04", "", blue}};
        std::sort(rows.begin(), rows.begin() + 3);
        std::sort(expected.begin(), expected.begin() + 3);
        QCOMPARE(rows, expected);
        QVERIFY(utils->docPrint->previewText().contains(QStringLiteral("Journal Trail")));

        // The cash-sale account has a journal trail but no audit trail; no client neither.
        utils->setDetails(1, 0); // the cash-sale client of the initial rows
        QVERIFY(!utils->buildJournalTrail().isEmpty());
        QVERIFY(utils->buildAuditTrail().isEmpty());
        QCOMPARE(captions(), QStringList{"Clinova Error: You have not selected a valid client."});
        utils->setDetails(-1, 0);
        QVERIFY(utils->buildJournalTrail().isEmpty());
        QCOMPARE(captions().size(), 2);
        // No rows: the head alone.
        utils->setDetails(44, 0);
        QVERIFY(parse(utils->buildJournalTrail()).items.isEmpty());
    }

    // The audit trail: the items of the account's invoices only, prices of 0.01 or less as 0.
    void auditTrail_data() { addDialectRows(); }
    void auditTrail()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-03-01"), QStringLiteral("10.00"), 7));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-03-04"), QStringLiteral("10.00"), 8));
        QVERIFY(journal(42, QStringLiteral("RF"), QStringLiteral("2024-03-05"), QStringLiteral("-10.00"), 9));
        QVERIFY(journal(43, QStringLiteral("I"), QStringLiteral("2024-03-05"), QStringLiteral("10.00"), 10));
        QVERIFY(item(71, 7, QStringLiteral("Consult"), QStringLiteral("Check <up>"), QStringLiteral("2"), QStringLiteral("0.02"),
                     QStringLiteral("2024-03-01")));
        QVERIFY(item(72, 7, QStringLiteral("Goods"), QStringLiteral("Free"), QStringLiteral("1.5"), QStringLiteral("0.01"),
                     QStringLiteral("2024-03-01")));
        QVERIFY(item(81, 8, QStringLiteral("Goods"), QStringLiteral("Credit"), QStringLiteral("1"), QStringLiteral("-5.00"),
                     QStringLiteral("2024-03-04")));
        QVERIFY(item(91, 9, QStringLiteral("Goods"), QStringLiteral("Returned"), QStringLiteral("1"), QStringLiteral("10.00"),
                     QStringLiteral("2024-03-05")));
        QVERIFY(item(101, 10, QStringLiteral("Goods"), QStringLiteral("Other client"), QStringLiteral("1"), QStringLiteral("10.00"),
                     QStringLiteral("2024-03-05")));
        utils->setDetails(42, 0);
        utils->processAuditTrail();
        QCOMPARE(script().documents.size(), 1);
        const Doc d = script().documents.first();
        QCOMPARE(d.head.attribute(QStringLiteral("type")), QStringLiteral("audit"));
        QList<QStringList> rows;
        for (const QDomElement& e : d.items)
            rows << QStringList{e.attribute(QStringLiteral("date")), e.attribute(QStringLiteral("vet")),
                                e.attribute(QStringLiteral("petno")), e.attribute(QStringLiteral("description")),
                                e.attribute(QStringLiteral("quantity")), e.attribute(QStringLiteral("amount")),
                                e.attribute(QStringLiteral("bgcolor"))};
        const QString blue = utils->blueBg, dark = utils->darkBlueBg;
        QList<QStringList> expected{{"2024-03-01", "jvw", "0", "Check &lt;up&gt;", "2.00", "0.02", dark},
                                    {"2024-03-01", "jvw", "0", "Free", "1.50", "0.00", dark},
                                    {"2024-03-04", "jvw", "0", "Credit", "1.00", "0.00", blue}};
        std::sort(rows.begin(), rows.begin() + 2);
        QCOMPARE(rows, expected);
    }

    // The purge's refusals, in their order: no client, the confirmation, patients not purged
    // (a status of any kind, NULL included), a balance that is not 0.00.
    void purgeRefusals_data() { addDialectRows(); }
    void purgeRefusals()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(patient(420, 42, QStringLiteral("Rex"), QStringLiteral("X")));
        utils->setDetails(-1, 0);
        utils->purgeClient();
        QCOMPARE(captions(), QStringList{"Clinova - Purge Client: There is no Client selected, purge impossible !"});

        utils->setDetails(42, 0);
        DialogSeam::clearHistory();
        script().answers = {1};
        utils->purgeClient();
        QCOMPARE(captions(), QStringList({"Purge Client: <font color=\"red\">Confirm that you will purge Client number 42</font>",
                                          "Purge Client: Operation cancelled"}));
        QCOMPARE(shown().first().icon, QMessageBox::Warning);

        const QString patients = QStringLiteral("Clinova - Purge Client: There are still Patients associated with this client.\n"
                                                "All patients must be purged before the client can be purged");
        for (const QVariant& status : {QVariant(QStringLiteral("A")), QVariant(QStringLiteral("Y")), QVariant(QStringLiteral("I")),
                                       QVariant(QStringLiteral("")), QVariant()}) {
            QVERIFY(run(QStringLiteral("DELETE FROM Patient WHERE PetNumber=421")));
            QVERIFY(patient(421, 42, QStringLiteral("Bles"), status));
            DialogSeam::clearHistory();
            script().answers = {0};
            utils->purgeClient();
            QCOMPARE(captions().last(), patients);
        }
        QVERIFY(run(QStringLiteral("UPDATE Patient SET Status='X'")));

        const QString balance = QStringLiteral("Clinova - Purge Client: This client has a non zero account balance. Purging not "
                                               "possible unless balance is 0.00");
        for (const char* owed : {"0.01", "-0.01"}) {
            QVERIFY(run(QStringLiteral("DELETE FROM Journal")));
            QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-03-01"), QLatin1String(owed), 5));
            DialogSeam::clearHistory();
            script().answers = {0};
            utils->purgeClient();
            QCOMPARE(captions().last(), balance);
        }
        // An unreadable balance refuses the purge too.
        QVERIFY(run(QStringLiteral("DROP TABLE Journal")));
        DialogSeam::clearHistory();
        script().answers = {0};
        utils->purgeClient();
        QCOMPARE(shown().size(), 2);
        QVERIFY(shown().last().text.contains(QLatin1String("Journal"), Qt::CaseInsensitive));
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=42")), 1);
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("AccountNumber=42")), 2);
        QVERIFY(noWaitCursor());
    }

    // A settled client (cents that only sum to 0 on the cent) is purged: its rows in the ten
    // patient tables and three account tables go in one transaction, the rest stays; a
    // statement first when asked; a failing delete leaves every row.
    void purge_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("fail");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s", d.first) << int(d.second) << false;
            QTest::addRow("%s failing", d.first) << int(d.second) << true;
        }
    }
    void purge()
    {
        QFETCH(int, dialect);
        QFETCH(bool, fail);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(owner(43));
        QVERIFY(patient(420, 42, QStringLiteral("Rex"), QStringLiteral("X")));
        QVERIFY(patient(421, 42, QStringLiteral("Bles"), QStringLiteral("X")));
        QVERIFY(patient(430, 43, QStringLiteral("Other")));
        for (int pet : {420, 421, 430}) {
            for (const char* queue : {"ConsultQ", "HospitalQ", "MiscQ", "TheatreQ", "RxQ"})
                QVERIFY(run(QStringLiteral("INSERT INTO %1 (Vet,Surname,AccountNumber,PetName,PetNumber,Status,Complaint) VALUES ('','S',?,'P',?,'C','')")
                                .arg(QLatin1String(queue)),
                            {pet / 10, pet}));
            QVERIFY(invoice(pet * 10, pet / 10, pet, QStringLiteral("2023-01-01")));
            QVERIFY(item(pet * 10, pet * 10, QStringLiteral("Consult"), QStringLiteral("Visit"), QStringLiteral("1"),
                         QStringLiteral("10.00")));
            QVERIFY(run(QStringLiteral("UPDATE InvoiceItem SET PetNumber=? WHERE MyNumber=?"), {pet, pet * 10}));
            QVERIFY(vaccination(pet, pet, QStringLiteral("2023-01-01"), QStringLiteral("2024-01-01"), 0, null()));
            QVERIFY(run(QStringLiteral("INSERT INTO Images (AccountNumber,PetNumber,ImageType,Image) VALUES (?,?,'P','x')"),
                        {pet / 10, pet}));
            QVERIFY(run(QStringLiteral("INSERT INTO WeightHistory (PetNumber,Weight) VALUES (?,'4.50')"), {pet}));
            QVERIFY(run(QStringLiteral("INSERT INTO Documents (Title,PetNumber) VALUES ('Sheet',?)"), {pet}));
        }
        for (int account : {42, 43}) {
            QVERIFY(journal(account, QStringLiteral("I"), QStringLiteral("2023-01-01"), QStringLiteral("0.10"), account * 10 + 1));
            QVERIFY(journal(account, QStringLiteral("I"), QStringLiteral("2023-01-02"), QStringLiteral("0.20"), account * 10 + 2));
            QVERIFY(journal(account, QStringLiteral("R"), QStringLiteral("2023-01-03"), QStringLiteral("-0.30"), account * 10 + 3));
            QVERIFY(run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,CashAmount,PayRef) "
                                       "VALUES (?,'2023-01-03',?,'0.30','')"),
                        {account * 10 + 3, account}));
            QVERIFY(run(QStringLiteral("INSERT INTO Interest (AccountNumber,MyDate) VALUES (?,'2023-01-31')"), {account}));
        }
        const QStringList petTables{"ConsultQ", "HospitalQ", "Invoice", "InvoiceItem", "MiscQ",
                                    "TheatreQ", "RxQ", "Patient", "VacHistory", "Images"};
        const QStringList accountTables{"Receipt", "Journal", "Owner"};
        // The rows of client 42 and of client 43 in every table the purge clears.
        auto counts = [&] {
            QStringList list;
            for (const QString& t : petTables)
                list << QStringLiteral("%1 %2/%3").arg(t).arg(count(t, QStringLiteral("PetNumber IN (420,421)")))
                            .arg(count(t, QStringLiteral("PetNumber=430")));
            for (const QString& t : accountTables)
                list << QStringLiteral("%1 %2/%3").arg(t).arg(count(t, QStringLiteral("AccountNumber=42")))
                            .arg(count(t, QStringLiteral("AccountNumber=43")));
            return list;
        };
        const QStringList before = counts();
        if (fail)
            QVERIFY(runAll(refuse(TestDb::Dialect(dialect), QStringLiteral("DELETE"), QStringLiteral("Owner"))));

        utils->setDetails(42, 0);
        script().answers = {0, 0}; // "&Yes" to the purge and to the statement first
        utils->purgeClient();
        QCOMPARE(script().documents.size(), 1); // the statement, its preview closed
        QCOMPARE(shown(QStringLiteral("getInt")).size(), 0);
        QCOMPARE(shown().at(1).text, QStringLiteral("Do you wish to print a statement first ?"));
        if (fail) {
            QCOMPARE(shown().size(), 3);
            QVERIFY2(shown().last().text.contains(QLatin1String("refused by test")), qPrintable(shown().last().text));
            QCOMPARE(counts(), before);
            QVERIFY(noWaitCursor());
            return;
        }
        QCOMPARE(shown().size(), 2); // no closing message
        QStringList after = before;
        for (QString& entry : after)
            entry.replace(QRegularExpression(QStringLiteral(" \\d+/")), QStringLiteral(" 0/"));
        QCOMPARE(counts(), after);
        QCOMPARE(before.first(), QStringLiteral("ConsultQ 2/1"));
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=43")), 1);
        QCOMPARE(count(QStringLiteral("WeightHistory")), 3);
        QCOMPARE(count(QStringLiteral("Documents")), 3);
        QCOMPARE(count(QStringLiteral("Interest")), 2);

        // A client without patients or ledger rows: the account tables are cleared.
        QVERIFY(owner(44));
        utils->setDetails(44, 0);
        DialogSeam::clearHistory();
        script().answers = {0, 1};
        utils->purgeClient();
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=44")), 0);
    }

private:
    static QStringList attrs(const QDomElement& e)
    {
        QStringList list;
        for (const char* n : {"date", "ref", "description", "amount", "crossref", "bgcolor"})
            list << e.attribute(QLatin1String(n));
        return list;
    }
};

CLINOVA_TEST_MAIN(TestAccountReports)
#include "tst_accountreports.moc"

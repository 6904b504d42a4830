// The first operations of the suite benchmark, on the cached ten-year practice of each engine,
// through the suite's own code, each beside its bare-SQL floor: building a 10-line invoice
// document, completing an invoice through the preview's "F5 Process" (and the preview's part of
// it apart: the document read and laid out, the preview shown and left), a receipt with two links,
// storing a 10-line invoice as the dispense page does, the balance of the largest account, log-on
// among 10 operators; then one backup of the whole practice and its restore through the
// installer's own command (dbsetup --install ... --restore, as a clinic runs it, with a new
// application account on a server) beside the same rows loaded by the engine's bulk path. Prints
// one table and writes it as CSV (see benchsupport.h); afterwards the invariants are checked on
// every engine.
//
// CLINOVA_BENCH_RESTORE=0 leaves the backup and restore out (they take minutes at scale 1);
// CLINOVA_BENCH_RESTORE=only runs just them; CLINOVA_BENCH_CHECK=0 leaves out the invariant check
// at the end.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>
#include <QTextBrowser>
#include <QUuid>

#include <cstdio>

#include "backupwriter.h"
#include "benchsupport.h"
#include "clientdocfixture.h"
#include "codehash.h"
#include "dbschema.h"
#include "dialogseam.h"
#include "docprint.h"
#include "doctemplate.h"
#include "invariants.h"
#include "ledgersummary.h"
#include "money.h"
#include "schematables.h"
#include "utility.h"

namespace {

// A store of the dispense page done in SQL: a pending invoice with its lines.
struct Sale {
    int account = 0;
    int pet = 0;
    QList<QPair<QString, QString>> items; // category, code
};

int storePending(const Sale& sale, int lines)
{
    int number = -1;
    const TxResult stored = Db::transact([&](DbWork& w) {
        number = -1;
        const QString today = PracticeGen::lastDay().toString(QStringLiteral("yyyy-MM-dd"));
        if (!w.exec(QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                                   "VALUES (?,?,?,'P','0.1500','0.0000','mary')"),
                    {today, sale.pet, sale.account}))
            return false;
        const qint64 id = w.lastId(QStringLiteral("invoice_mynumber_seq"));
        if (id < 0)
            return false;
        for (int i = 0; i < lines; ++i) {
            const auto& item = sale.items.at(i % sale.items.size());
            if (!w.exec(QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,"
                                       "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                                       "VALUES (?,?,?,'AB','1.00',?,?,'each','each',?,'0.00',?,?,'Y','N','','')"),
                        {today, int(id), sale.pet, item.first, item.second, QStringLiteral("%1.%2").arg(50 + i).arg(i * 7 % 100, 2, 10, QLatin1Char('0')),
                         Bench::itemName(item.first, item.second), Bench::itemName(item.first, item.second)}))
                return false;
            if (!w.exec(QStringLiteral("UPDATE %1 SET Quantity=Quantity-1 WHERE Code=? AND Active='Y'").arg(item.first), {item.second}))
                return false;
        }
        number = int(id);
        return true;
    });
    return stored ? number : -1;
}

// The statements buildInvoice runs, without the scratch table: head, balance, client, patient,
// breed, lines.
bool buildFloor(int number, int account, int pet)
{
    return Bench::readAll(QStringLiteral("SELECT MyDate,Tax1,Tax2,AccountNumber,PetNumber,Cashier,Status FROM Invoice WHERE MyNumber=?"), {number})
        && Bench::readAll(Money::balanceStatement(true), {account})
        && Bench::readAll(QStringLiteral("SELECT Title,Initials,Surname,PostalAddr,PhysAddr,TelHome,TelWork,Cell,Email,VatNo "
                                         "FROM Owner WHERE AccountNumber=?"),
                          {account})
        && Bench::readAll(QStringLiteral("SELECT Name,BirthDay,Sex,Breed,Weight,IDno,Species,Colour FROM Patient WHERE PetNumber=?"), {pet})
        && Bench::readAll(QStringLiteral("SELECT Description_A FROM breeds WHERE Description=?"), {QStringLiteral("Boerboel")})
        && Bench::readAll(QStringLiteral("SELECT UPPER(Vet),Quantity,Description,Price,Category,MyDate,Description_A,Discount,"
                                         "Tax1,Tax2,UnitOfMeasure,UnitOfMeasure_A FROM InvoiceItem WHERE InvoiceNumber=? ORDER BY MyNumber"),
                          {number});
}

// The completion's statements in one transaction (Utility::processInvoice without the document).
bool completeFloor(int number)
{
    return Db::transact([&](DbWork& w) {
        QSqlQuery invoice;
        if (!w.exec(invoice, w.forUpdate(QStringLiteral("SELECT AccountNumber,PetNumber,Status FROM Invoice WHERE MyNumber=?")), {number})
            || !invoice.next())
            return false;
        const int account = invoice.value(0).toInt();
        invoice.finish();
        bool ok = false;
        if (!w.exec(QStringLiteral("UPDATE Invoice SET Status='C' WHERE MyNumber=? AND (Status IS NULL OR Status<>'C')"), {number}))
            return false;
        const double amount = w.value(QStringLiteral("SELECT SUM(Price) FROM InvoiceItem WHERE InvoiceNumber=?"), {number}, &ok).toDouble();
        if (!ok)
            return false;
        const QString today = PracticeGen::lastDay().toString(QStringLiteral("yyyy-MM-dd"));
        if (!w.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount,Rounding,Satellite,MyNumber) "
                                   "values (?, 'I', ?, ?, '0.00', 'N', ?)"),
                    {account, today, Money::sqlAmount(amount), number})
            || !w.exec(QStringLiteral("UPDATE Invoice SET MyDate=? WHERE MyNumber=?"), {today, number}))
            return false;
        w.value(QStringLiteral("SELECT Code FROM InvoiceItem WHERE InvoiceNumber=? AND Category='Vaccination' ORDER BY MyNumber"),
                {number}, &ok);
        return ok;
    }).committed();
}

// Two completed invoices of the account, open in the ledger: their numbers and total.
bool twoOpenInvoices(const Sale& sale, int* first, int* second, double* total)
{
    *first = storePending(sale, 2);
    *second = storePending(sale, 3);
    if (*first < 0 || *second < 0 || !completeFloor(*first) || !completeFloor(*second))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE Description='I' AND MyNumber IN (?,?)"));
    q.addBindValue(*first);
    q.addBindValue(*second);
    if (!q.exec() || !q.next())
        return false;
    *total = Money::nearestCents(q.value(0).toDouble());
    return true;
}

} // namespace

class BenchCore : public QObject
{
    Q_OBJECT

    Bench::Table table;

private slots:
    void operations_data()
    {
        Bench::addEngineRows();
    }
    void operations()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        const QString engine = Bench::engineName(d);
        Bench::Session session;
        BENCH_SESSION_START(session, d);
        const int runs = Bench::runs();
        const QByteArray restoreMode = qgetenv("CLINOVA_BENCH_RESTORE");
        if (restoreMode != "only")
            quickOperations(session, engine, runs);
        if (restoreMode != "0")
            backupAndRestore(session, engine);

        if (qgetenv("CLINOVA_BENCH_CHECK") == "0")
            return;
        QElapsedTimer checked;
        checked.start();
        const QStringList violations = Invariants::check();
        std::printf("%s: invariants %s after the runs (checked in %.1f s)\n", qPrintable(engine),
                    violations.isEmpty() ? "all hold" : "VIOLATED", checked.elapsed() / 1000.0);
        for (const QString& v : violations)
            std::printf("  %s\n", qPrintable(v));
        std::fflush(stdout);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        table.report(QStringLiteral("bench_core"));
    }

private:
    void quickOperations(Bench::Session& session, const QString& engine, int runs)
    {
        // The sale: a client with an animal, ten stock items of five tables.
        Sale sale;
        sale.account = ClientDocFixture::value(QStringLiteral("SELECT MIN(AccountNumber) FROM Patient WHERE Name<>'Merchandise' AND AccountNumber>2")).toInt();
        sale.pet = ClientDocFixture::value(QStringLiteral("SELECT MIN(PetNumber) FROM Patient WHERE AccountNumber=? AND Name<>'Merchandise'"), {sale.account}).toInt();
        for (const char* category : {"Goods", "Medication", "Injection", "Lab", "Hospital"}) {
            QSqlQuery q;
            QVERIFY(q.exec(QStringLiteral("SELECT Code FROM %1 ORDER BY Code").arg(QLatin1String(category))));
            for (int i = 0; i < 2 && q.next(); ++i)
                sale.items << qMakePair(QString::fromLatin1(category), q.value(0).toString());
        }
        QVERIFY(sale.account > 0 && sale.pet > 0 && sale.items.size() == 10);
        utils->setDetails(sale.account, sale.pet);

        // Building a 10-line invoice document (the same pending invoice each run).
        const int built = storePending(sale, 10);
        QVERIFY(built > 0);
        bool ok = false;
        table.add(Bench::measure(QStringLiteral("build 10-line invoice document"), engine, runs,
                                 [&] { return !utils->buildInvoice(built, true).isEmpty(); },
                                 [&] { return buildFloor(built, sale.account, sale.pet); }, {}, &ok));
        QVERIFY(ok);

        // Completing an invoice through the preview (a fresh pending invoice each run).
        int toComplete = -1, toFloor = -1;
        table.add(Bench::measure(
            QStringLiteral("complete 10-line invoice (F5 Process)"), engine, runs,
            [&] { return utils->processInvoice(toComplete, false) == 1; },
            [&] { return buildFloor(toFloor, sale.account, sale.pet) && completeFloor(toFloor); },
            [&] {
                toComplete = storePending(sale, 10);
                toFloor = storePending(sale, 10);
                return toComplete > 0 && toFloor > 0;
            },
            &ok));
        QVERIFY(ok);
        QCOMPARE(ClientDocFixture::value(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=? AND Description='I'"), {toComplete}).toInt(), 1);

        // The preview's part of the completion, apart: the built invoice's document read by the
        // engine (templates filled, the preview's text set and laid out) and the preview shown
        // and left by "F5 Process". The floor parses the same HTML and lays it out once, at the
        // preview's width.
        QString document = utils->buildInvoice(built, true);
        QVERIFY(!document.isEmpty());
        DocPrint* shown = utils->docPrint;
        QVERIFY(shown);
        Bench::Result preview = Bench::measure(
            QStringLiteral("preview of 10-line invoice (parseXml, F5)"), engine, runs,
            [&] {
                shown->parseXml(document, false);
                return shown->exec() == 1;
            },
            [&] {
                QTextDocument layout;
                layout.setDefaultFont(shown->view->document()->defaultFont());
                layout.setDocumentMargin(shown->view->document()->documentMargin());
                layout.setHtml(DocTemplate::breakLongWords(shown->previewText()));
                layout.setTextWidth(shown->view->viewport()->width());
                return layout.size().height() > 0;
            },
            {}, &ok);
        QVERIFY(ok);
        const Bench::Result& completed = table.results().last();
        preview.note = QStringLiteral("floor: one parse and layout; completion less the preview %1 ms")
                           .arg(completed.median - preview.median, 0, 'f', 2);
        table.add(preview);

        // Storing a 10-line invoice as the dispense page does (DispenseStore::store: a new pending
        // invoice with its lines and the stock lowered in the suite's lock order), each run for
        // another client's animal without a pending invoice; the floor stores the same in SQL.
        QList<QPair<int, int>> buyers;
        {
            QSqlQuery q;
            QVERIFY(q.exec(QStringLiteral("SELECT AccountNumber,MIN(PetNumber) FROM Patient WHERE Name<>'Merchandise' AND AccountNumber>2 "
                                          "AND PetNumber NOT IN (SELECT PetNumber FROM Invoice WHERE Status='P') "
                                          "GROUP BY AccountNumber ORDER BY AccountNumber DESC")));
            while (q.next() && buyers.size() < 2 * (runs + 1))
                buyers << qMakePair(q.value(0).toInt(), q.value(1).toInt());
        }
        QVERIFY(buyers.size() == 2 * (runs + 1));
        int buyer = 0;
        table.add(Bench::measure(
            QStringLiteral("store 10-line invoice (DispenseStore::store)"), engine, runs,
            [&] {
                const auto& b = buyers.at(buyer++);
                const DispenseStore::Result r = DispenseStore::store(Bench::saleRequest(b.first, b.second), Bench::saleLines(sale.items, 10));
                return r.committed() && r.created;
            },
            [&] {
                const auto& b = buyers.at(buyer++);
                Sale other = sale;
                other.account = b.first;
                other.pet = b.second;
                return storePending(other, 10) > 0;
            },
            {}, &ok));
        QVERIFY(ok);

        // A receipt that pays two open invoices: the payment page's row, the receipt document
        // with its posting, the two links.
        int first = 0, second = 0, floorFirst = 0, floorSecond = 0;
        double total = 0, floorTotal = 0;
        table.add(Bench::measure(
            QStringLiteral("receipt with two links"), engine, runs,
            [&] {
                return Bench::payReceipt(sale.account, total, {first, second}) > 0;
            },
            [&] {
                const int number = Bench::insertReceipt(sale.account, floorTotal);
                return number > 0
                    && Bench::readAll(QStringLiteral("SELECT MyDate,AccountNumber,CashAmount,CardAmount,ChequeAmount,DiscountAmount,"
                                                     "EFTAmount,BadDebtAmount,PayRef,Tendered,ChangeDue,Balance,Cashier FROM Receipt "
                                                     "WHERE MyNumber=?"),
                                      {number})
                    && Bench::readAll(Money::balanceStatement(true), {sale.account})
                    && Db::transact([&](DbWork& w) {
                           return w.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Satellite, MyNumber) "
                                                        "VALUES (?, 'R', ?, ?, 'N', ?)"),
                                         {sale.account, PracticeGen::lastDay().toString(QStringLiteral("yyyy-MM-dd")),
                                          Money::sqlAmount(-floorTotal), number});
                       }).committed()
                    && Bench::linkReceipt(number, sale.account, floorFirst) && Bench::linkReceipt(number, sale.account, floorSecond);
            },
            [&] {
                return twoOpenInvoices(sale, &first, &second, &total) && twoOpenInvoices(sale, &floorFirst, &floorSecond, &floorTotal);
            },
            &ok));
        QVERIFY(ok);

        // The balance of the account with the most ledger rows.
        const int largest = ClientDocFixture::value(QStringLiteral("SELECT AccountNumber FROM Journal GROUP BY AccountNumber ORDER BY COUNT(*) DESC")).toInt();
        const int largestRows = ClientDocFixture::value(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=?"), {largest}).toInt();
        Bench::Result balance = Bench::measure(QStringLiteral("balance of the largest account"), engine, runs,
                                               [&] {
                                                   utils->getBalBF(largest, true);
                                                   return true;
                                               },
                                               [&] { return Bench::readAll(Money::balanceStatement(true), {largest}); }, {}, &ok);
        balance.note = QStringLiteral("account %1, %2 rows").arg(largest).arg(largestRows);
        table.add(balance);
        QVERIFY(ok);

        // Log-on among the ten operators with the code of the one read last; the floor reads the
        // operators and verifies one hash (the least any log-on does).
        QSqlQuery ops;
        QVERIFY(ops.exec(QStringLiteral("SELECT Operator, id FROM Operators")));
        QString lastLogin, lastHash;
        int operators = 0;
        while (ops.next()) {
            lastLogin = ops.value(0).toString();
            lastHash = ops.value(1).toString();
            ++operators;
        }
        ops.finish();
        for (const PracticeGen::Operator& op : PracticeGen::operators())
            if (op.login == lastLogin)
                session.code = op.code;
        Bench::Result logOn = Bench::measure(QStringLiteral("log-on, last of the operators"), engine, runs,
                                             [&] { return utils->validateLoginId() == 0 && utils->login == lastLogin; },
                                             [&] {
                                                 return Bench::readAll(QStringLiteral("SELECT Operator, Initials, id FROM Operators"))
                                                     && CodeHash::verify(session.code, lastHash);
                                             },
                                             {}, &ok);
        logOn.note = QStringLiteral("%1 operators").arg(operators);
        table.add(logOn);
        QVERIFY(ok);
        utils->login = QStringLiteral("mary");
        utils->loginKey = QStringLiteral("mary");

    }

    // One backup and one restore of the whole practice.
    void backupAndRestore(Bench::Session& session, const QString& engine)
    {
        const TestDb::Dialect d = session.dialect();
        const QString file = Bench::cacheDir() + QStringLiteral("/%1-%2.cbk")
                                 .arg(PracticeGen::databaseName(Bench::options()), TestDb::dialectName(d).toLower());
        QFile::remove(file);
        // Utility::backUp as the tools panel runs it: the file chosen, MySQL's optimized form
        // taken (the question's default), no backup command.
        settings->setValue(QStringLiteral("/Global/BackupCmd"), QString());
        DialogSeam::setResponder([file](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("save"))
                return file;
            if (r.kind == QLatin1String("message"))
                return 0; // the default button: the optimized form on MySQL, OK
            return QVariant();
        });
        bool ok = false;
        Bench::Result backup = Bench::once(QStringLiteral("backup (Utility::backUp)"), engine,
                                           [&] {
                                               utils->backUp();
                                               return QFileInfo::exists(file);
                                           },
                                           [&] {
                                               // Every table read to its end.
                                               for (const QString& t : SchemaTables::names())
                                                   if (!Bench::readAll(QStringLiteral("SELECT * FROM ") + t))
                                                       return false;
                                               return true;
                                           },
                                           &ok);
        backup.note = QStringLiteral("one run, %1 MB; floor: every table read").arg(QFileInfo(file).size() / 1e6, 0, 'f', 0);
        table.add(backup);
        QVERIFY(ok);

        // The restore as a clinic runs it: the installer's own command, `dbsetup --install ...
        // --restore FILE`, with its accounts. On a server the administrator's account makes the
        // database, its tables and a new application account for the stations and loads the
        // rows; the summary of the ledger is built once the rows are in. The floor is the same rows loaded
        // by the engine's bulk path (the generator's load: multi-row statements, the indexes and
        // the summary after the rows) into a fresh database.
        const QString target = QStringLiteral("clinova_bench_restore_%1").arg(QCoreApplication::applicationPid());
        const QString account = QStringLiteral("clinova_bench_app_%1").arg(QCoreApplication::applicationPid());
        const QString targetFile = Bench::cacheDir() + QLatin1Char('/') + target + QStringLiteral(".sqlite");
        Db::ConnectionSettings admin;
        TestSupport::serverConnection(d, d == TestDb::SQLite ? targetFile : target, &admin);
        auto dropAccount = [&] {
            if (d == TestDb::MySQL)
                TestSupport::serverExec(d,
                                        QStringLiteral("DROP USER IF EXISTS '%1'@'%', '%1'@'localhost'").arg(account));
            else if (d == TestDb::PostgreSQL)
                TestSupport::serverExec(d, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(account));
        };
        auto dropTarget = [&] {
            Bench::closeConnection(QStringLiteral("restore"));
            Bench::dropPractice(d, target);
            dropAccount();
        };
        auto freshLoad = [&](const QString& name, QString* error) {
            Bench::closeConnection(QStringLiteral("restore"));
            Bench::dropPractice(d, name);
            if (d != TestDb::SQLite && !Bench::createServerDatabase(d, name, error))
                return false;
            Db::ConnectionSettings c;
            TestSupport::serverConnection(d, d == TestDb::SQLite ? Bench::cacheDir() + QLatin1Char('/') + name + QStringLiteral(".sqlite")
                                                                 : name,
                                          &c);
            return Db::open(c, error, QStringLiteral("restore"));
        };
        DialogSeam::reset();
        DialogSeam::setScripted(true);
        QString error, output;
        dropTarget();
        session.cache().generator().simulate(); // the floor's rows, made before it is timed
        Bench::Result restore = Bench::once(
            QStringLiteral("restore (dbsetup --install --restore)"), engine,
            [&] {
                QProcess installer;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("CLINOVA_BENCH_APP_PW"), QUuid::createUuid().toString(QUuid::Id128));
                env.insert(QStringLiteral("CLINOVA_BENCH_ADMIN_PW"), admin.password);
                installer.setProcessEnvironment(env);
                installer.setProcessChannelMode(QProcess::MergedChannels);
                QStringList args{QStringLiteral("--install"), QStringLiteral("--driver"), session.driver()};
                if (d == TestDb::SQLite)
                    args << QStringLiteral("--file") << targetFile;
                else
                    args << QStringLiteral("--server") << admin.host << QStringLiteral("--port")
                         << QString::number(admin.port) << QStringLiteral("--database") << target
                         << QStringLiteral("--user") << account << QStringLiteral("--password-env")
                         << QStringLiteral("CLINOVA_BENCH_APP_PW") << QStringLiteral("--admin-user") << admin.user
                         << QStringLiteral("--admin-password-env") << QStringLiteral("CLINOVA_BENCH_ADMIN_PW");
                args << QStringLiteral("--restore") << file;
                installer.start(TestSupport::buildPath(QStringLiteral("dbsetup/dbsetup")), args);
                const bool ended = installer.waitForFinished(-1);
                output = QString::fromLocal8Bit(installer.readAll()).trimmed();
                if (!ended || installer.exitStatus() != QProcess::NormalExit || installer.exitCode() != 0) {
                    error =
                        QStringLiteral("dbsetup ended with %1: %2").arg(installer.exitCode()).arg(output.right(2000));
                    return false;
                }
                return true;
            },
            [&] {
                if (!freshLoad(target + QStringLiteral("_load"), &error))
                    return false;
                return session.cache().generator().write(QSqlDatabase::database(QStringLiteral("restore")), session.driver(), &error);
            },
            &ok);
        Bench::closeConnection(QStringLiteral("restore"));
        Bench::dropPractice(d, target + QStringLiteral("_load"));
        // What the restore left, read as the administrator: the rows, and the summary with its
        // triggers.
        qint64 rows = 0;
        QString summary = QStringLiteral("no summary");
        if (ok && Db::open(admin, &error, QStringLiteral("restore"))) {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("restore"));
            for (const QString& t : SchemaTables::names()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + t) && q.next())
                    rows += q.value(0).toLongLong();
            }
            if (LedgerSummary::isInstalled(db, session.driver())) {
                QSqlQuery q(db);
                const bool sized = d == TestDb::PostgreSQL
                    ? q.exec(QStringLiteral("SELECT pg_total_relation_size('accountsummary')"))
                    : d == TestDb::MySQL
                    ? q.exec(QStringLiteral("SELECT DATA_LENGTH+INDEX_LENGTH FROM information_schema.TABLES "
                                            "WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='AccountSummary'"))
                    : false;
                summary = sized && q.next()
                    ? QStringLiteral("summary and triggers there, %1 MB").arg(q.value(0).toLongLong() / 1e6, 0, 'f', 2)
                    : QStringLiteral("summary and triggers there");
            }
        }
        dropTarget();
        restore.note = QStringLiteral("one run, %1 rows, %2; floor: the generator's bulk load").arg(rows).arg(summary);
        if (!ok)
            restore.note += QStringLiteral(" FAILED: ") + error;
        table.add(restore);
        QFile::remove(file);
        QVERIFY2(ok, qPrintable(error));
    }
};

CLINOVA_TEST_MAIN(BenchCore)
#include "bench_core.moc"

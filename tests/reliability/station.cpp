// A station in a child process for the reliability tests: one store through the suite's own
// functions on the database that the environment names (CLINOVA_STATION_DRIVER, _HOST, _PORT,
// _USER, _PASSWORD, _DATABASE; for SQLite the database is the file).
//
//   station <operation> <killAt> [arguments]
//
// Every statement of the transaction layer (and of the restore) passes the statement hook,
// which writes "<n> <B|C|S> <0|1>" to standard output before the statement runs (the count, a
// begin, a commit or another statement, and whether a transaction is open); at statement
// number killAt (> 0) the station kills itself with SIGKILL before the statement runs.
// With CLINOVA_STATION_WAIT=1 it prints "ready" once set up and starts when it reads a line, so
// that several stations start at one moment. At the end it prints "done <result>" and every
// message box it was shown as "box <caption>|<text>" (exit 0; 1 when the store failed).
//
// Operations:
//   invoice <account> <pet>        the dispense page's store of three lines (two goods, one
//                                  scheduled medicine) into the pet's pending invoice, then
//                                  its completion (Utility::processInvoice, preview processed)
//   complete <account> <pet> <n>   the completion of invoice n (Utility::processInvoice)
//   edit <account> <pet>           the dispense page's Edit of the pet's pending invoice (its
//                                  lines back into the editor, the stock returned, the rows
//                                  deleted)
//   pull <account> <pet> <quote>   the dispense page's pull of a quote (its lines as new lines)
//   receipt <account> <a> <b>      a receipt paying invoices a and b: the payment page's store
//                                  (ReceiptStore: the Receipt row, its posting and the links of
//                                  both rows, in one transaction), then its document
//                                  (Utility::processReceipt); CLINOVA_STATION_KILL_IN_PREVIEW=1
//                                  kills the station while the document is shown
//   stock <tag>                    a stock receipt of two lines (a goods item and the scheduled
//                                  medicine), notes <tag>
//   void <invoice>                 the void of a completed invoice (Utility::voidInvoice, as
//                                  "admin", with a reason)
//   merge <from> <to>              the client merge of the tools panel
//   restore <file>                 a restore of the backup file (BackupRestore)
//   backup <file>                  the tools panel's backup into that file (Utility::backUp,
//                                  the plain form), its closing message among the boxes
//   upgrade                        the upgrade of the database (DbSchema::upgrade, as
//                                  `dbsetup --upgrade` runs it); prints what it added as
//                                  "added <line>"
//   loop <account> <pet> <seconds> a busy station for that long: stores an invoice of the
//                                  three lines, completes it, pays every third with a receipt
//                                  and voids every fifth other one; prints "tally ..." (what
//                                  succeeded, what failed, the transactions begun and
//                                  committed, the reconnections and cluster conflicts)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTreeWidget>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

#include "backuprestore.h"
#include "clock.h"
#include "dbreconnect.h"
#include "dbschema.h"
#include "dialogseam.h"
#include "dispense.h"
#include "dispensestore.h"
#include "docprint.h"
#include "money.h"
#include "receiptstore.h"
#include "recordmerge.h"
#include "stationlines.h"
#include "stockreceipt.h"
#include "testsupport.h"
#include "utility.h"

namespace {

int killAt = 0;
int statements = 0;
bool open = false;
bool closing = false;

void hook(const QString& statement)
{
    if (closing) {
        open = false;
        closing = false;
    }
    char kind = 'S';
    if (statement == QLatin1String("BEGIN"))
        kind = 'B';
    else if (statement == QLatin1String("COMMIT"))
        kind = 'C';
    ++statements;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%d %c %d\n", statements, kind, open ? 1 : 0);
    if (::write(STDOUT_FILENO, line, size_t(length)) != length)
        ::_exit(5);
    if (statements == killAt)
        ::kill(::getpid(), SIGKILL);
    if (kind == 'B')
        open = true;
    else if (kind == 'C')
        closing = true;
}

QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// The sum the ledger holds open on invoice rows (Amount less Rounding).
double openAmount(const QList<int>& invoices)
{
    double total = 0;
    for (int n : invoices) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT Amount-Rounding FROM Journal WHERE Description='I' AND MyNumber=?"));
        q.addBindValue(n);
        if (q.exec() && q.next())
            total += q.value(0).toDouble();
    }
    return Money::nearestCents(total);
}

// The payment page's store: the Receipt row, its posting and the links of both rows, in one
// transaction (ReceiptStore), then the document (Utility::processReceipt, preview processed, or
// the station killed during the preview with CLINOVA_STATION_KILL_IN_PREVIEW=1).
bool receipt(int account, const QList<int>& invoices)
{
    const double amount = openAmount(invoices);
    ReceiptStore::Request request;
    request.account = account;
    request.today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    request.cash = amount;
    request.tendered = amount;
    request.cashier = utils->login;
    for (int n : invoices) {
        ReceiptStore::OpenRow row;
        row.code = QStringLiteral("I");
        row.number = n;
        row.amount = amount / invoices.size();
        request.links << row;
    }
    const ReceiptStore::Result stored = ReceiptStore::store(request);
    if (!stored.committed()) {
        utils->showTxError(stored.tx);
        return false;
    }
    return utils->processReceipt(stored.number, true, amount, 0) == 1;
}

} // namespace

int main(int argc, char** argv)
{
    TestSupport::isolate();
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString operation = QString::fromLocal8Bit(argv[1]);
    killAt = QByteArray(argv[2]).toInt();
    QList<QByteArray> args;
    for (int i = 3; i < argc; ++i)
        args << QByteArray(argv[i]);
    auto number = [&](int i) { return args.value(i).toInt(); };

    Db::ConnectionSettings c;
    c.driver = env("CLINOVA_STATION_DRIVER");
    c.host = env("CLINOVA_STATION_HOST");
    c.port = env("CLINOVA_STATION_PORT").isEmpty() ? -1 : env("CLINOVA_STATION_PORT").toInt();
    c.user = env("CLINOVA_STATION_USER");
    c.password = env("CLINOVA_STATION_PASSWORD");
    c.database = env("CLINOVA_STATION_DATABASE");
    settings = TestSupport::freshSettings();
    Db::writeSettings(settings, c);
    settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    QString error;
    if (!Db::open(c, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 3;
    }
    utils = new Utility(QStringLiteral("/Reception"));
    if (!utils->initClass(false))
        return 4;
    utils->setLocale(QStringLiteral("C"));
    utils->login = QStringLiteral("admin");
    Clock::set(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    const bool killInPreview = qgetenv("CLINOVA_STATION_KILL_IN_PREVIEW") == "1";
    DialogSeam::setResponder([killInPreview](DialogSeam::Record& r) -> QVariant {
        if (qobject_cast<DocPrint*>(r.object)) {
            if (killInPreview)
                ::kill(::getpid(), SIGKILL);
            return 1; // the preview: processed
        }
        if (r.kind == QLatin1String("getText"))
            return QStringLiteral("Stored twice by mistake");
        if (r.kind == QLatin1String("save"))
            return QString::fromLocal8Bit(qgetenv("CLINOVA_STATION_BACKUP"));
        if (r.text == QLatin1String("Do you want to create a MySQL optimized backup"))
            return 1; // the plain form
        if (r.text.startsWith(QLatin1String("Confirm")) || r.text.contains(QLatin1String("Are you sure you wish to edit")))
            return 0;
        return QVariant();
    });

    // As a reception station starts: a payment left without its posting is removed.
    ReceiptStore::clearUnposted();

    if (qgetenv("CLINOVA_STATION_WAIT") == "1") {
        std::printf("ready\n");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
    }
    Db::setStatementHook(hook);

    QString result = QStringLiteral("failed");
    if (operation == QLatin1String("invoice")) {
        const int account = number(0), pet = number(1);
        const DispenseStore::Result stored = DispenseStore::store(StationLines::request(account, pet), StationLines::lines());
        utils->showTxError(stored.tx);
        utils->setDetails(account, pet);
        if (stored.committed() && utils->processInvoice(stored.number, false) == 1)
            result = QString::number(stored.number);
    } else if (operation == QLatin1String("complete")) {
        utils->setDetails(number(0), number(1));
        result = QString::number(utils->processInvoice(number(2), false));
    } else if (operation == QLatin1String("edit")) {
        utils->setDetails(number(0), number(1));
        Dispense page;
        page.checkPermissions();
        page.editInvoice();
        result = page.list->topLevelItemCount() > 0 ? QStringLiteral("taken %1").arg(page.list->topLevelItemCount())
                                                    : QStringLiteral("nothing");
    } else if (operation == QLatin1String("pull")) {
        utils->setDetails(number(0), number(1));
        Dispense page;
        page.checkPermissions();
        page.pullQuote(number(2));
        result = QStringLiteral("pulled %1").arg(page.list->topLevelItemCount());
    } else if (operation == QLatin1String("receipt")) {
        if (receipt(number(0), {number(1), number(2)}))
            result = QStringLiteral("paid");
    } else if (operation == QLatin1String("stock")) {
        StockReceipt r = StationLines::stockReceipt(QString::fromLocal8Bit(args.value(0)));
        int stored = 0;
        const TxResult tx = r.store(&stored);
        utils->showTxError(tx);
        if (tx.committed()) {
            StockReceipt::floorOnOrder(r.tables());
            result = QString::number(stored);
        }
    } else if (operation == QLatin1String("void")) {
        utils->voidRight();
        utils->voidInvoice(number(0));
        result = QStringLiteral("voided");
    } else if (operation == QLatin1String("merge")) {
        const int from = number(0), to = number(1);
        if (utils->transact([from, to](DbWork& work) { return RecordMerge::mergeClients(work, from, to); }).committed())
            result = QStringLiteral("merged");
    } else if (operation == QLatin1String("restore")) {
        BackupRestore restore(QSqlDatabase::database(), c.driver);
        if (restore.run(QString::fromLocal8Bit(args.value(0))) == BackupRestore::Restored)
            result = QStringLiteral("restored %1").arg(restore.rowsWritten());
    } else if (operation == QLatin1String("backup")) {
        qputenv("CLINOVA_STATION_BACKUP", args.value(0));
        utils->backUp();
        result = QFile::exists(QString::fromLocal8Bit(args.value(0))) ? QStringLiteral("written") : QStringLiteral("none");
    } else if (operation == QLatin1String("upgrade")) {
        QSqlDatabase db = QSqlDatabase::database();
        const DbSchema::UpgradeResult upgraded = DbSchema::upgrade(db, c.driver);
        for (const QString& line : upgraded.done)
            std::printf("added %s\n", qPrintable(line));
        if (upgraded.ok)
            result = QStringLiteral("upgraded %1").arg(upgraded.done.size());
        else
            std::fprintf(stderr, "%s\n", qPrintable(upgraded.error));
    } else if (operation == QLatin1String("loop")) {
        const int account = number(0), pet = number(1);
        // Its own operator's scratch table, as at a real station (named by the log-in key).
        utils->loginKey = QStringLiteral("station%1").arg(pet);
        int stores = 0, completions = 0, receipts = 0, voids = 0, failed = 0, begins = 0, commits = 0;
        Db::setStatementHook([&](const QString& statement) {
            if (statement == QLatin1String("BEGIN"))
                ++begins;
            else if (statement == QLatin1String("COMMIT"))
                ++commits;
        });
        QElapsedTimer clock;
        clock.start();
        for (int n = 0; clock.elapsed() < number(2) * 1000LL; ++n) {
            const DispenseStore::Result stored = DispenseStore::store(StationLines::request(account, pet), StationLines::lines());
            if (!stored.committed()) {
                utils->showTxError(stored.tx);
                ++failed;
                continue;
            }
            ++stores;
            utils->setDetails(account, pet);
            if (utils->processInvoice(stored.number, false) != 1) {
                ++failed;
                continue;
            }
            ++completions;
            if (n % 3 == 0) {
                if (receipt(account, {stored.number}))
                    ++receipts;
                else
                    ++failed;
            } else if (n % 5 == 1) {
                utils->voidRight();
                utils->voidInvoice(stored.number);
                QSqlQuery q;
                q.prepare(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=? AND Description='VI'"));
                q.addBindValue(stored.number);
                if (q.exec() && q.next() && q.value(0).toInt() == 1)
                    ++voids;
                else
                    ++failed;
            }
        }
        const Db::RetryCounts retries = Db::retryCounts();
        std::printf("tally stores=%d completions=%d receipts=%d voids=%d failed=%d begins=%d commits=%d reconnects=%d "
                    "conflicts=%d\n",
                    stores, completions, receipts, voids, failed, begins, commits, retries.reconnects, retries.clusterConflicts);
        result = QString::number(stores);
    } else {
        return 2;
    }
    Db::setStatementHook(nullptr);
    std::printf("done %s\n", qPrintable(result));
    bool shown = false;
    for (const DialogSeam::Record& r : DialogSeam::history()) {
        if (r.kind != QLatin1String("message"))
            continue;
        if (r.text.startsWith(QLatin1String("Confirm")) || r.text.contains(QLatin1String("Are you sure you wish to edit")))
            continue;
        std::printf("box %s|%s\n", qPrintable(r.caption), qPrintable(DialogSeam::plainText(r.text).simplified()));
        shown = true;
    }
    std::fflush(stdout);
    return result == QLatin1String("failed") || (shown && operation != QLatin1String("complete") && operation != QLatin1String("edit"))
        ? 1
        : 0;
}

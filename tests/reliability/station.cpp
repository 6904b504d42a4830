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
// Its clock stands at 10:00 on 2026-12-01, or on the day CLINOVA_STATION_DAY names.
// With CLINOVA_STATION_WAIT=1 it prints "ready" once set up and starts when it reads a line, so
// that several stations start at one moment. At the end it prints "done <result>" and every
// message box it was shown as "box <caption>|<text>" (exit 0; 1 when the store failed), and before
// "done" on SQLite the longest hold of the file's write lock and the longest checkpoint
// ("sqlite held=<ms> checkpoint=<ms>").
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
//                                  and voids every fifth other one; prints "progress ..." after
//                                  each round and "tally ..." at the end (what succeeded, what
//                                  failed, the transactions begun and committed, the
//                                  reconnections and cluster conflicts, the longest single
//                                  step in ms), and each message box as it is shown
//   cashup                         the daily cash-up's processing run (documents not shown)
//   monthend                       the month end of the current month (documents not shown)
//
// A read the station needs and cannot make is printed as "fault <text>" (the test fails on it).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

#include "backuprestore.h"
#include "clientstore.h"
#include "clock.h"
#include "datedialog.h"
#include "dbreconnect.h"
#include "dbschema.h"
#include "dialogseam.h"
#include "dispense.h"
#include "dispensestore.h"
#include "docprint.h"
#include "money.h"
#include "receiptstore.h"
#include "recordmerge.h"
#include "reportrun.h"
#include "sqlitebusy.h"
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

// A read the station needs and could not make: said on standard output ("fault <text>"), so
// that the test fails on it instead of going on with a made-up value.
void fault(const QString& text)
{
    std::printf("fault %s\n", qPrintable(text.simplified()));
    std::fflush(stdout);
}

// The payment page's store: the account's open rows as the page lists them, those of the
// invoices paid selected, their sum tendered in cash and the links by the page's own rule
// (ReceiptStore::covered); then the Receipt row, its posting and the links in one transaction
// (ReceiptStore), then the document (Utility::processReceipt, preview processed, or the station
// killed during the preview with CLINOVA_STATION_KILL_IN_PREVIEW=1). An invoice that is not open
// or a failed read is a fault, never a receipt of 0.00.
bool receipt(int account, const QList<int>& invoices)
{
    QList<ReceiptStore::OpenRow> open;
    StoreError error;
    if (!ReceiptStore::openRows(account, &open, &error)) {
        fault(QStringLiteral("the open rows of account %1 could not be read: %2 | %3")
                  .arg(account)
                  .arg(error.error.text(), error.statement));
        return false;
    }
    qint64 cents = 0;
    QList<int> found;
    for (ReceiptStore::OpenRow& row : open) {
        row.selected = row.code == QLatin1String("I") && invoices.contains(row.number);
        if (row.selected) {
            cents += Money::cents(row.amount);
            found << row.number;
        }
    }
    for (int n : invoices) {
        if (found.contains(n))
            continue;
        // Not open under the account: merged away meanwhile (the page still shows the client;
        // the store refuses it), or else a fault.
        ClientStore::Record client;
        bool exists = true;
        if (!ClientStore::read(account, &client, &exists, &error)) {
            fault(QStringLiteral("the client %1 could not be read: %2 | %3")
                      .arg(account)
                      .arg(error.error.text(), error.statement));
            return false;
        }
        if (exists) {
            fault(QStringLiteral("invoice %1 of account %2 is not open").arg(n).arg(account));
            return false;
        }
    }
    const double amount = cents / 100.0;
    ReceiptStore::Request request;
    request.account = account;
    request.today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    request.cash = amount;
    request.tendered = amount;
    request.cashier = utils->login;
    request.links = ReceiptStore::covered(open, amount);
    if (request.links.size() != found.size()) {
        fault(QStringLiteral("a payment of %1 covers %2 of %3 invoices")
                  .arg(amount, 0, 'f', 2)
                  .arg(request.links.size())
                  .arg(found.size()));
        return false;
    }
    const ReceiptStore::Result stored = ReceiptStore::store(request);
    if (!stored.committed()) {
        utils->showTxError(stored.tx);
        return false;
    }
    return utils->processReceipt(stored.number, true, amount, 0) == 1;
}

// The message boxes shown since the last call, as "box <caption>|<text>" lines.
void printBoxes()
{
    static int printed = 0;
    const QList<DialogSeam::Record> history = DialogSeam::history();
    for (int i = printed; i < history.size(); ++i) {
        const DialogSeam::Record& r = history.at(i);
        if (r.kind != QLatin1String("message"))
            continue;
        if (r.text.startsWith(QLatin1String("Confirm"))
            || r.text.contains(QLatin1String("Are you sure you wish to edit"))
            || r.text == QLatin1String("Please select the mode for cash up"))
            continue;
        std::printf("box %s|%s\n", qPrintable(r.caption), qPrintable(DialogSeam::plainText(r.text).simplified()));
    }
    printed = int(history.size());
    std::fflush(stdout);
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
    // The station's day: 2026-12-01, or the one CLINOVA_STATION_DAY names ("yyyy-MM-dd").
    const QDate day = QDate::fromString(env("CLINOVA_STATION_DAY"), QStringLiteral("yyyy-MM-dd"));
    Clock::set(QDateTime(day.isValid() ? day : QDate(2026, 12, 1), QTime(10, 0)));
    const bool killInPreview = qgetenv("CLINOVA_STATION_KILL_IN_PREVIEW") == "1";
    DialogSeam::setResponder([killInPreview](DialogSeam::Record& r) -> QVariant {
        if (qobject_cast<DocPrint*>(r.object)) {
            if (killInPreview)
                ::kill(::getpid(), SIGKILL);
            return 1; // the preview: processed
        }
        if (qobject_cast<DateDialog*>(r.object))
            return 1; // the month end's month: the one it offers (today's)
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
        qint64 longest = 0; // the longest single step (a store, a completion, a receipt or a void), in ms
        Db::setStatementHook([&](const QString& statement) {
            if (statement == QLatin1String("BEGIN"))
                ++begins;
            else if (statement == QLatin1String("COMMIT"))
                ++commits;
        });
        QElapsedTimer step;
        auto timed = [&]() { longest = qMax(longest, step.elapsed()); };
        // After every round of the loop: what the station did so far, so that a station killed
        // in the middle of its run has told what it stored before.
        auto progress = [&]() {
            printBoxes();
            const Db::RetryCounts retries = Db::retryCounts();
            const SqliteBusy::Stats sqlite = SqliteBusy::stats();
            std::printf(
                "progress stores=%d completions=%d receipts=%d voids=%d failed=%d begins=%d commits=%d reconnects=%d "
                "conflicts=%d longest=%lld held=%lld checkpoint=%lld\n",
                stores, completions, receipts, voids, failed, begins, commits, retries.reconnects,
                retries.clusterConflicts, longest, sqlite.longestHoldMs, sqlite.longestCheckpointMs);
            std::fflush(stdout);
        };
        QElapsedTimer clock;
        clock.start();
        for (int n = 0; clock.elapsed() < number(2) * 1000LL; ++n) {
            step.start();
            const DispenseStore::Result stored = DispenseStore::store(StationLines::request(account, pet), StationLines::lines());
            timed();
            if (!stored.committed()) {
                utils->showTxError(stored.tx);
                ++failed;
                progress();
                continue;
            }
            ++stores;
            step.start();
            utils->setDetails(account, pet);
            const bool completed = utils->processInvoice(stored.number, false) == 1;
            timed();
            if (!completed) {
                ++failed;
                progress();
                continue;
            }
            ++completions;
            if (n % 3 == 0) {
                step.start();
                const bool paid = receipt(account, {stored.number});
                timed();
                if (paid)
                    ++receipts;
                else
                    ++failed;
            } else if (n % 5 == 1) {
                step.start();
                utils->voidRight();
                utils->voidInvoice(stored.number);
                timed();
                QSqlQuery q;
                if (!Db::select(q, QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=? AND Description='VI'"),
                                {stored.number})
                    || !q.next()) {
                    fault(QStringLiteral("the void of invoice %1 could not be read: %2")
                              .arg(stored.number)
                              .arg(q.lastError().text()));
                    ++failed;
                } else if (q.value(0).toInt() == 1) {
                    ++voids;
                } else {
                    ++failed;
                }
            }
            progress();
        }
        progress();
        const Db::RetryCounts retries = Db::retryCounts();
        const SqliteBusy::Stats sqlite = SqliteBusy::stats();
        std::printf("tally stores=%d completions=%d receipts=%d voids=%d failed=%d begins=%d commits=%d reconnects=%d "
                    "conflicts=%d longest=%lld held=%lld checkpoint=%lld\n",
                    stores, completions, receipts, voids, failed, begins, commits, retries.reconnects,
                    retries.clusterConflicts, longest, sqlite.longestHoldMs, sqlite.longestCheckpointMs);
        result = QString::number(stores);
    } else if (operation == QLatin1String("cashup")) {
        // The daily cash-up's processing run: its documents read and handed over (not shown), the
        // day's rows marked, the queues cleaned.
        DialogSeam::queue(0);
        ReportRun::setDocumentHook([](const QString&) { return true; });
        utils->cashUp(false);
        result = QStringLiteral("cashed up");
    } else if (operation == QLatin1String("monthend")) {
        // The month end of the current month: every document read and handed over (not shown).
        ReportRun::setDocumentHook([](const QString&) { return true; });
        utils->monthEnd(false);
        result = QStringLiteral("month end");
    } else {
        return 2;
    }
    Db::setStatementHook(nullptr);
    const SqliteBusy::Stats sqlite = SqliteBusy::stats();
    std::printf("sqlite held=%lld checkpoint=%lld\n", sqlite.longestHoldMs, sqlite.longestCheckpointMs);
    std::printf("done %s\n", qPrintable(result));
    bool shown = false;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message") && !r.text.startsWith(QLatin1String("Confirm"))
            && !r.text.contains(QLatin1String("Are you sure you wish to edit"))
            && r.text != QLatin1String("Please select the mode for cash up"))
            shown = true;
    printBoxes();
    return result == QLatin1String("failed") || (shown && operation != QLatin1String("complete") && operation != QLatin1String("edit"))
        ? 1
        : 0;
}

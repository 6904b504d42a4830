// The screens and period runs of the suite benchmark, on the cached ten-year practice of each
// engine, through the suite's own functions, each beside its bare-SQL floor:
//   - the client page by account number (Client::fillInDetails) and the client search by a
//     surname prefix (the search statement of the client search; the library has no search
//     function of its own yet, so the row times that statement, bound, and its index-only form
//     is the floor);
//   - the largest account's history on the Invoice page (Invoice::doHistoryPeriod, this year and
//     forever) with its balance (Utility::getBalBF);
//   - a queue refresh of the consultation window (Consult::refreshQueue);
//   - the stock level of the most-traced item from its trace (Utility::getStockLevelFromTrace);
//   - the busiest day's daily cash-up (Utility::cashUp, preview run) and the busiest month's
//     month end (Utility::monthEnd), each timed up to the hand-off of its documents to the
//     engine (ReportRun's document hook) beside the run's own statements (CashUpQueries,
//     MonthEndQueries) without documents;
//   - the debtors age analysis (Utility::buildDebtors) beside one grouped pass over the ledger
//     and the client list;
// and on the SQLite file, the consultation station's start to its shown first window
// (StationStartup with the consult choices) beside opening the file and reading the practice.
// Prints one table and writes it as CSV (see benchsupport.h). Heavy runs (cash-up, month end,
// debtors, station start) are timed CLINOVA_BENCH_HEAVY_RUNS times (default 5).
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QMap>
#include <QSettings>
#include <QSqlQuery>
#include <QTreeWidget>

#include <cstdio>

#include "benchsupport.h"
#include "cashupqueries.h"
#include "client.h"
#include "clientdocfixture.h"
#include "clock.h"
#include "consult.h"
#include "consultstartup.h"
#include "datedialog.h"
#include "daterange.h"
#include "dialogseam.h"
#include "invoice.h"
#include "accounthistory.h"
#include "monthendqueries.h"
#include "money.h"
#include "reportrun.h"
#include "settingsfile.h"
#include "stationstartup.h"
#include "utility.h"

namespace {

// Gives the repeat count for the heavy runs. The Qt call returns 0 when the variable is unset or
// not a number, so unset, text, zero and negative values all end up as 5, while "3" gives 3.
int heavyRuns()
{
    const int n = qEnvironmentVariableIntValue("CLINOVA_BENCH_HEAVY_RUNS");
    return n > 0 ? n : 5;
}

// The reception search by surname, bound: the client columns of every client whose surname begins
// with the text, in surname order.
const char* const searchSql = "SELECT Title,Initials,Surname,PostalAddr,PhysAddr,TelHome,TelWork,Notes,AccountNumber,BadDebt,"
                              "Discount,MedDiscount,ServDiscount,Cell,HandOver FROM Owner WHERE %1 ORDER BY Surname";

// The surname match as the reception search writes it: case-blind, on PostgreSQL in the form its
// surname index serves.
QString surnameMatch()
{
    // Both forms hold exactly one placeholder, so callers bind the same prefix on any engine. The
    // driver is asked on each call and not remembered, because the same process goes through
    // several engines; the default connection must be open by then.
    return QSqlDatabase::database().driverName() == QLatin1String("QPSQL") ? QStringLiteral("LOWER(Surname) LIKE LOWER(?)")
                                                                            : QStringLiteral("Surname LIKE ?");
}

// The floor of the cash-up: runs the statements for the given selection and drops the rows when
// the lists go out of scope. The lists are local, so each timed pass begins with empty ones.
void cashUpReads(const CashUpSource::Selection& s)
{
    ReportRun run(utils);
    CashUpQueries q(run, s);
    QList<CashUpSource::Account> a;
    QList<CashUpSource::Invoice> i;
    QList<CashUpSource::Receipt> r;
    QList<CashUpSource::Sale> l;
    q.accounts(&a);
    q.invoices(&i);
    q.receipts(&r);
    // Sales are read with one call per category, all handed the same list.
    for (const QString& c : CashUpQueries::saleCategories())
        q.sales(c, &l);
}

// The month end's reader that keeps every statement it ran with its values (for the plans).
class RecordingReader : public ReportReader
{
public:
    // Keeps only a reference, so the wrapped reader must outlive this object.
    explicit RecordingReader(ReportReader& reader)
        : m_reader(reader)
    {
    }
    void busy() override { m_reader.busy(); }
    // Notes the statement before passing it on, so one that fails is in the list too. The caller
    // gets the wrapped reader's own result unchanged.
    Read select(QSqlQuery& query, const QString& sql, const QVariantList& values) override
    {
        statements << qMakePair(sql, values);
        return m_reader.select(query, sql, values);
    }
    // In the order they were run, repeats included; the values stand in bind order, so they can be
    // bound again one by one.
    QList<QPair<QString, QVariantList>> statements;

private:
    ReportReader& m_reader;
};

// The floor of the month end: runs its five groups of statements and drops the rows. With no
// reader given they go through a ReportRun of its own; a given reader, such as RecordingReader,
// sees every select instead.
void monthEndReads(const QDate& month, ReportReader* reader = nullptr)
{
    ReportRun run(utils);
    MonthEndQueries q(reader ? *reader : run, MonthEndSource::Selection{month, false});
    QList<MonthEndSource::DayRows> days;
    MonthEndSource::Income income;
    QList<MonthEndSource::TaxInvoice> tax;
    MonthEndSource::Receipts receipts;
    QList<MonthEndSource::Debtor> debtors;
    // Income takes a first and a last day, both derived from whatever day of the month was passed:
    // 15 February 2024 gives 1 February, then 1 March less one day, so 29 February.
    const QDate first(month.year(), month.month(), 1);
    q.dayRows(&days);
    q.income(first, first.addMonths(1).addDays(-1), true, &income);
    q.taxInvoices(&tax);
    q.receipts(&receipts);
    q.debtors(&debtors);
}

} // namespace

// Qt Test calls operations() once per engine row, then stationStart(), and cleanupTestCase() last,
// all on one object. That is why the table is a member: it gathers the results of every engine
// before it is printed once.
class BenchScreens : public QObject
{
    Q_OBJECT

    Bench::Table table;

private slots:
    void operations_data()
    {
        // Each row carries the "dialect" value that operations() fetches.
        Bench::addEngineRows();
    }
    void operations()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        const QString engine = Bench::engineName(d);
        // Declared before everything that queries the practice and alive to the end of the method,
        // since all the sections below work on the connection it sets up.
        Bench::Session session;
        BENCH_SESSION_START(session, d);
        const int runs = Bench::runs();
        bool ok = false;
        // The note is made after the measurement (it tells what the runs saw).
        auto add = [&](Bench::Result result, const std::function<QString()>& note = {}) {
            if (note)
                result.note = note();
            table.add(result);
            return ok;
        };

        // The client page by account number; the search by surname prefix.
        const int account = ClientDocFixture::value(QStringLiteral("SELECT MAX(AccountNumber) FROM Owner")).toInt() / 2;
        {
            // Built once outside the measurement, so the runs time the filling of the page and not
            // the making of the window.
            Client client(nullptr, nullptr);
            QVERIFY(add(Bench::measure(QStringLiteral("client by account number (Client::fillInDetails)"), engine, runs,
                                       [&] {
                                           client.fillInDetails(account);
                                           return !client.surname_tf->text().isEmpty();
                                       },
                                       [&] {
                                           return Bench::readAll(QStringLiteral("SELECT Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                                                                                "TelWork,Notes,BadDebt,Language,Discount,MedDiscount,ServDiscount,"
                                                                                "Cell,VatNo,Interest,Statement,Popia,HandOver FROM Owner WHERE "
                                                                                "AccountNumber=?"),
                                                                 {account});
                                       },
                                       {}, &ok),
                        [&] { return QStringLiteral("account %1").arg(account); }));
        }
        // The wildcard is part of the bound value, not of the statement, so the same SQL text
        // serves any prefix.
        const QString prefix = QStringLiteral("Bot%");
        const int found = ClientDocFixture::value(QStringLiteral("SELECT COUNT(*) FROM Owner WHERE Surname LIKE ?"), {prefix}).toInt();
        // The timed statement fetches fifteen columns in surname order; the floor uses the same
        // match but fetches the account number alone, unsorted. The difference is the cost of the
        // wider rows and the sort.
        QVERIFY(add(Bench::measure(QStringLiteral("client search by surname prefix (statement)"), engine, runs,
                                   [&] { return Bench::readAll(QString::fromLatin1(searchSql).arg(surnameMatch()), {prefix}); },
                                   [&] {
                                       return Bench::readAll(QStringLiteral("SELECT AccountNumber FROM Owner WHERE ") + surnameMatch(), {prefix});
                                   },
                                   {}, &ok),
                    [&] { return QStringLiteral("\"Bot\", %1 clients; no library search function yet").arg(found); }));

        // The largest account's history and balance on the Invoice page.
        const int largest = ClientDocFixture::value(QStringLiteral("SELECT AccountNumber FROM Journal GROUP BY AccountNumber ORDER BY COUNT(*) DESC")).toInt();
        {
            Invoice page;
            for (AccountHistory::Period period : {AccountHistory::ThisYear, AccountHistory::Forever}) {
                // doHistoryPeriod() is given only the account, so the period is chosen here, ahead
                // of the timing. The enum value is used as the list index, so the order of
                // AccountHistory::Period and of the combo box entries must stay the same.
                page.HistoryComboBox->setCurrentIndex(int(period));
                int shown = 0;
                // The "forever" history is repeated only heavyRuns() times, as it goes through
                // every entry of the account; "this year" uses the ordinary count.
                Bench::Result history = Bench::measure(QStringLiteral("largest account's history, %1 (Invoice page)")
                                               .arg(period == AccountHistory::ThisYear ? QStringLiteral("this year") : QStringLiteral("forever")),
                                           engine, period == AccountHistory::Forever ? heavyRuns() : runs,
                                           [&] {
                                               // One run is the history plus the balance, matching
                                               // the two statements of the floor. The rows of the
                                               // four lists are added up for the note. The run
                                               // returns true even for zero rows, because an
                                               // account may have no entries this year.
                                               page.doHistoryPeriod(largest);
                                               utils->getBalBF(largest, true);
                                               shown = page.InvoiceListView->topLevelItemCount() + page.ReceiptListView->topLevelItemCount()
                                                   + page.QuoteListView->topLevelItemCount() + page.ReturnListView->topLevelItemCount();
                                               return true;
                                           },
                                           [&] {
                                               QVariantList values;
                                               // The statement function also fills the values, so
                                               // it must be called before readAll() is given them.
                                               // Doing so in each run puts the building of the SQL
                                               // into the floor's time as well.
                                               const QString sql = AccountHistory::statement(largest, period, Clock::today(), &values);
                                               return Bench::readAll(sql, values) && Bench::readAll(Money::balanceStatement(true), {largest});
                                           },
                                           {}, &ok);
                // Set directly and not through add()'s note function: the measurement is already
                // finished here, so shown holds the count of its last run.
                history.note = QStringLiteral("account %1, %2 rows listed").arg(largest).arg(shown);
                QVERIFY(add(history));
            }
        }

        // A queue refresh of the consultation window.
        {
            // utils is shared by all the sections, so its group is kept here and put back at the
            // end of the block. The new group must be in place before the Consult window is
            // constructed.
            const QString group = utils->appGroup;
            utils->appGroup = QStringLiteral("Consult/");
            Consult window;
            // An untimed first refresh fills the list, so the entries can be counted below and the
            // timed runs all refresh a window that is already filled.
            window.refreshQueue();
            QList<int> accounts;
            QVariantList accountValues;
            {
                // The inner block ends the query before the timing starts, so no open result is
                // left on the connection. DISTINCT gives each account once, even with several
                // patients in the queue, and both lists grow together so that their lengths agree.
                QSqlQuery shown;
                QVERIFY(shown.exec(QStringLiteral("SELECT DISTINCT AccountNumber FROM ConsultQ WHERE Status!='C'")));
                while (shown.next()) {
                    accounts << shown.value(0).toInt();
                    accountValues << shown.value(0);
                }
            }
            QStringList counts;
            // Joins one count per queue into a single statement, "SELECT (SELECT count(*)
            // ...),(SELECT count(*) ...)", so the floor needs one round trip for all of them.
            // Table names cannot be bound, which is why they are put into the text.
            for (const QString& kind : Consult::queueKinds())
                counts << QStringLiteral("(SELECT count(*) FROM %1 WHERE Status!='C')").arg(Consult::queueTable(kind));
            const QString countSql = QStringLiteral("SELECT ") + counts.join(QLatin1Char(','));
            const QString listSql = QStringLiteral("SELECT UPPER(Vet),QNumber,Surname,PetName,Complaint,AccountNumber,PetNumber,MyDate,"
                                                   "Danger,Status FROM ConsultQ WHERE Status!='C' ORDER BY QNumber");
            // The statement is made for a given number of accounts and is later run with
            // accountValues, so the two counts must match. With an empty queue there is nothing to
            // ask for: the text stays empty and the floor leaves that step out.
            const QString balances = accounts.isEmpty() ? QString() : Money::balancesStatement(true, int(accounts.size()));
            const int listed = window.queue_list->topLevelItemCount();
            QVERIFY(add(Bench::measure(QStringLiteral("queue refresh (Consult::refreshQueue)"), engine, runs,
                                       [&] {
                                           window.refreshQueue();
                                           return true;
                                       },
                                       [&] {
                                           return Bench::readAll(countSql) && Bench::readAll(listSql)
                                               && (balances.isEmpty() || Bench::readAll(balances, accountValues));
                                       },
                                       {}, &ok),
                        [&] { return QStringLiteral("%1 entries listed, %2 accounts").arg(listed).arg(accounts.size()); }));
            // Restored after the window's last use, so the following sections run under the group
            // they expect.
            utils->appGroup = group;
        }

        // The stock level of the most-traced item.
        {
            QSqlQuery q;
            // Most traced means the most trace lines, whatever the quantities on them.
            QVERIFY(q.exec(QStringLiteral("SELECT Category,Code,COUNT(*) FROM StockTraceItem GROUP BY Category,Code ORDER BY COUNT(*) DESC")));
            // An empty trace table stops the row here, as there would be no item to measure.
            QVERIFY(q.next());
            const QString category = q.value(0).toString();
            const QString code = q.value(1).toString();
            const int traced = q.value(2).toInt();
            // Only the first row was needed. Finishing releases the remaining result before the
            // timing, and has to come after the three values are read.
            q.finish();
            const int sold = ClientDocFixture::value(QStringLiteral("SELECT COUNT(*) FROM InvoiceItem WHERE Category=? AND Code=?"), {category, code}).toInt();
            // The level counts as found only if the call sets levelOk, which starts as false in
            // every run so that an earlier success cannot carry over.
            QVERIFY(add(Bench::measure(QStringLiteral("stock level from the trace"), engine, runs,
                                       [&] {
                                           bool levelOk = false;
                                           utils->getStockLevelFromTrace(code, category, &levelOk);
                                           return levelOk;
                                       },
                                       [&] {
                                           // Three sums stand for the floor: the trace lines, the
                                           // invoice lines whose Journal entry is 'I' or 'RF', and
                                           // the lines of invoices with status 'P'. The && stops
                                           // at the first that fails. Mind the bind order: the
                                           // first two take code then category, the third category
                                           // then code.
                                           return Bench::readAll(QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE Code=? AND Category=?"),
                                                                 {code, category})
                                               && Bench::readAll(QStringLiteral("SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem JOIN Invoice ON "
                                                                                "Invoice.MyNumber=InvoiceItem.InvoiceNumber JOIN Journal ON "
                                                                                "Journal.MyNumber=Invoice.MyNumber WHERE Journal.Description IN ('I','RF') "
                                                                                "AND InvoiceItem.Code=? AND InvoiceItem.Category=?"),
                                                                 {code, category})
                                               && Bench::readAll(QStringLiteral("SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem,Invoice WHERE "
                                                                                "InvoiceItem.Category=? AND InvoiceItem.Code=? AND "
                                                                                "Invoice.MyNumber=InvoiceItem.InvoiceNumber AND Invoice.Status='P'"),
                                                                 {category, code});
                                       },
                                       {}, &ok),
                        [&] { return QStringLiteral("%1 %2: %3 trace lines, %4 invoice lines").arg(category, code).arg(traced).arg(sold); }));
        }

        // The busiest day's cash-up and the busiest month's month end, up to the engine.
        settings->setValue(QStringLiteral("/Global/HMRC"), true);
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
        QDate answer;
        // Answers dialogs in place of a user, so the runs can repeat unattended. A DateDialog gets
        // the date first and is then accepted with 1. The date is captured by reference, so
        // setting answer later, as the month end does, changes the reply without a new responder.
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (auto* dialog = qobject_cast<DateDialog*>(r.object)) {
                dialog->findChild<QDateEdit*>()->setDate(answer);
                return 1;
            }
            return 1; // the cash-up's question: the preview run
        });
        int documents = 0;
        // Counts each document handed over without looking at it. The counter is a local captured
        // by reference, so the hook is taken out again after the month end.
        ReportRun::setDocumentHook([&](const QString&) {
            ++documents;
            return true;
        });
        const QDate busiest = PracticeGen::busiestDay();
        const QDate month(busiest.year(), busiest.month(), 1);
        // cashUp() is called without a day, so the clock is put on the evening of the busiest day.
        // The floor's selection names the same day, which keeps both sides on the same data.
        Clock::set(QDateTime(busiest, QTime(18, 0)));
        const CashUpSource::Selection daily{CashUpSource::Selection::Daily, busiest, false};
        QVERIFY(add(Bench::measure(QStringLiteral("busiest day's cash-up (Utility::cashUp, preview)"), engine, heavyRuns(),
                                   [&] {
                                       // Set to zero in every run, so a positive count proves that
                                       // this run produced documents and the note shows the count
                                       // of a single run, not the sum.
                                       documents = 0;
                                       utils->cashUp(false);
                                       return documents > 0;
                                   },
                                   [&] {
                                       cashUpReads(daily);
                                       return true;
                                   },
                                   {}, &ok),
                    [&] { return QStringLiteral("%1, %2 documents to the engine; floor: the run's statements").arg(busiest.toString(Qt::ISODate)).arg(documents); }));
        // The clock moves from the busiest day to the end of the practice for the month end, while
        // the date dialog is now answered with the first day of the busiest month.
        Clock::set(QDateTime(PracticeGen::lastDay(), QTime(18, 0)));
        answer = month;
        // -1 means not measured, as on the other engines. The note below prints the figure from 0
        // upwards, so a true zero still appears.
        qlonglong readNext = -1;
        if (d == TestDb::MySQL) {
            // MariaDB: the rows the month end's statements read (the handler's index reads of
            // the session: next entries of a range or an index scan, first entries of each
            // lookup, rows of a table scan) and each statement's plan.
            auto handler = [] {
                QMap<QString, qlonglong> counts;
                QSqlQuery q;
                if (q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Handler_read%'")))
                    while (q.next())
                        counts.insert(q.value(0).toString(), q.value(1).toLongLong());
                return counts;
            };
            ReportRun run(utils);
            // Wraps run, which is declared first and so is destroyed after it. The selects still
            // go through the real reader, so what is counted is what the month end reads.
            RecordingReader recorder(run);
            // Nothing but the month end's reads may stand between the two readings, or its counts
            // would be mixed with other work on the session. The pass is also separate from the
            // timed runs, so recording does not slow them.
            const QMap<QString, qlonglong> before = handler();
            monthEndReads(month, &recorder);
            const QMap<QString, qlonglong> after = handler();
            auto delta = [&](const char* name) {
                return after.value(QLatin1String(name)) - before.value(QLatin1String(name));
            };
            std::printf(
                "  month end reads on MariaDB: Handler_read_next %lld, Handler_read_key %lld, Handler_read_rnd_next %lld\n",
                delta("Handler_read_next"), delta("Handler_read_key"), delta("Handler_read_rnd_next"));
            for (const auto& statement : recorder.statements) {
                QSqlQuery explain;
                // The recorded text is explained with its own values bound again in the same
                // order, so the plan is made for the real values and not for guesses.
                explain.prepare(QStringLiteral("EXPLAIN ") + statement.first);
                for (const QVariant& v : statement.second)
                    explain.addBindValue(v);
                // A statement that cannot be explained is left out; the plans are extra
                // information and do not fail the benchmark.
                if (!explain.exec())
                    continue;
                std::printf("  EXPLAIN %s\n", qPrintable(statement.first.left(110)));
                // EXPLAIN returns one row per table of the statement, so a join prints several
                // lines under its heading.
                while (explain.next())
                    std::printf("    %s %s key %s rows %s %s\n",
                                qPrintable(explain.value(QStringLiteral("table")).toString()),
                                qPrintable(explain.value(QStringLiteral("type")).toString()),
                                qPrintable(explain.value(QStringLiteral("key")).toString()),
                                qPrintable(explain.value(QStringLiteral("rows")).toString()),
                                qPrintable(explain.value(QStringLiteral("Extra")).toString()));
            }
            // printf() buffers, so the lines are pushed out here to keep their place among the
            // test's other output.
            std::fflush(stdout);
            // Taken before the block ends, because the two readings exist only inside it and the
            // note is made later.
            readNext = delta("Handler_read_next");
        }
        // monthEnd() asks for its month through the date dialog, which the responder answers; the
        // floor is given the same month directly.
        QVERIFY(add(Bench::measure(QStringLiteral("month end of the busiest month (Utility::monthEnd)"), engine, heavyRuns(),
                                   [&] {
                                       documents = 0;
                                       utils->monthEnd(false);
                                       return documents > 0;
                                   },
                                   [&] {
                                       monthEndReads(month);
                                       return true;
                                   },
                                   {}, &ok),
                    [&] {
                        return QStringLiteral("%1, %2 documents; floor: the run's statements")
                                   .arg(month.toString(QStringLiteral("yyyy-MM")))
                                   .arg(documents)
                            + (readNext >= 0 ? QStringLiteral("; Handler_read_next %1").arg(readNext) : QString());
                    }));
        // The counting ends here, before the reads and the debtors analysis below.
        ReportRun::setDocumentHook(nullptr);
        {
            // Where the month end's statements spend their time.
            ReportRun run(utils);
            MonthEndQueries q(run, MonthEndSource::Selection{month, false});
            QList<MonthEndSource::DayRows> days;
            MonthEndSource::Income income;
            QList<MonthEndSource::TaxInvoice> tax;
            MonthEndSource::Receipts receipts;
            QList<MonthEndSource::Debtor> debtors;
            // month is already the first of its month, so this is its last day: 1 April becomes 1
            // May, then 30 April.
            const QDate last = month.addMonths(1).addDays(-1);
            // Each timing is an argument of one printf(), and C++ leaves the order in which
            // arguments are evaluated open. The reads may therefore run in another order than they
            // are printed, though each figure still stands beside its own label. They are single
            // runs, so expect more spread than in the table.
            std::printf("  month end reads (one run each): days %.0f, income %.0f, tax %.0f, receipts %.0f, debtors %.0f ms\n",
                        Bench::once(QString(), engine, [&] { q.dayRows(&days); return true; }).median,
                        Bench::once(QString(), engine, [&] { q.income(month, last, true, &income); return true; }).median,
                        Bench::once(QString(), engine, [&] { q.taxInvoices(&tax); return true; }).median,
                        Bench::once(QString(), engine, [&] { q.receipts(&receipts); return true; }).median,
                        Bench::once(QString(), engine, [&] { q.debtors(&debtors); return true; }).median);
            std::fflush(stdout);
        }

        // The debtors age analysis.
        int length = 0;
        QVERIFY(add(Bench::measure(QStringLiteral("debtors age analysis (Utility::buildDebtors)"), engine, heavyRuns(),
                                   [&] {
                                       // The size is kept for the note and also serves as the
                                       // check: an empty document fails the run. The note divides
                                       // by whole numbers, so 2047 shows as 1 kB.
                                       length = int(utils->buildDebtors(2).size());
                                       return length > 0;
                                   },
                                   [&] {
                                       // One statement sums the ledger per account and the other
                                       // lists the clients by surname; neither joins the two nor
                                       // splits the sums by age, so that work shows as the
                                       // distance from the floor.
                                       return Bench::readAll(QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding) FROM Journal GROUP BY AccountNumber"))
                                           && Bench::readAll(QStringLiteral("SELECT AccountNumber,Surname,Title,Initials,TelHome,TelWork,Cell FROM Owner "
                                                                            "ORDER BY Surname"));
                                   },
                                   {}, &ok),
                    [&] { return QStringLiteral("%1 kB document; floor: one grouped pass and the client list").arg(length / 1024); }));
        // The clock is shared by the whole process and keeps its setting after this method, so the
        // next engine and stationStart() begin from the morning of the practice's last day.
        Clock::set(QDateTime(PracticeGen::lastDay(), QTime(10, 0)));
    }

    // The consultation station from its start to the shown window, on the SQLite practice.
    void stationStart()
    {
        // Ends the test as skipped, not failed, when the chosen engines leave SQLite out.
        if (!Bench::engines().contains(TestDb::SQLite))
            QSKIP("SQLite is not among the engines");
        Db::ConnectionSettings connection;
        {
            // The session is needed only for its connection settings, which are copied out before
            // it ends. The block closes it ahead of the runs, because the station start opens the
            // practice itself.
            Bench::Session session;
            QString why;
            QVERIFY2(session.start(TestDb::SQLite, &why), qPrintable(why));
            connection = session.connection();
        }
        // Writes a new settings store that points at the practice. It is synced and deleted at
        // once, so the values are stored before the station start reads them through an object of
        // its own.
        auto writeSettings = [&] {
            QSettings* store = TestSupport::freshSettings();
            Db::writeSettings(store, connection);
            store->setValue(QStringLiteral("/Consult/GUIStyle"), QStringLiteral("Fusion"));
            store->sync();
            delete store;
        };
        // Undoes a station start so that the next run begins from nothing. The order matters:
        // windows go first, while utils and settings still exist for them, then utils, then the
        // connection that they worked on.
        auto tearDown = [] {
            // topLevelWidgets() returns a list of its own, so deleting a window does not disturb
            // the loop.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<Consult*>(w))
                    delete w;
            // utils owns settings, so deleting both would free settings twice. Only when a start
            // got no further than the settings, with utils still null, are they deleted directly.
            // Both pointers are then cleared, so nothing later uses the freed objects.
            if (utils) {
                delete utils; // deletes `settings` too
                utils = nullptr;
            } else {
                delete settings;
            }
            settings = nullptr;
            SettingsFile::setShared(nullptr);
            Bench::closeConnection(QLatin1String(QSqlDatabase::defaultConnection));
            DialogSeam::reset();
        };
        QString title;
        bool ok = false;
        Bench::Result result = Bench::measure(
            QStringLiteral("consult station start to its window"), Bench::engineName(TestDb::SQLite), heavyRuns(),
            [&] {
                // Set in every run, because tearDown() resets the seam at the end of the one
                // before.
                DialogSeam::setScripted(true);
                StationStartup startup(ConsultStartup::options());
                if (startup.start() != 0)
                    return false;
                // Showing a window queues events; handling them here makes the run include the
                // window's first appearance.
                QCoreApplication::processEvents();
                // Title and visibility are read now, as the window is deleted two steps further
                // on.
                title = startup.window() ? startup.window()->windowTitle() : QString();
                const bool shown = startup.window() && startup.window()->isVisible();
                delete startup.window();
                tearDown();
                return shown;
            },
            [&] {
                QString why;
                // Opened under its own name, so the default connection is left to the station
                // start.
                if (!Db::open(connection, &why, QStringLiteral("floor")))
                    return false;
                bool read = false;
                {
                    // The query and its database handle must be gone before the connection is
                    // closed, hence the inner block; Qt warns about a connection still in use
                    // otherwise. A practice table without a row counts as a failed read.
                    QSqlQuery q(QSqlDatabase::database(QStringLiteral("floor")));
                    read = q.exec(QStringLiteral("SELECT * FROM SysInfo")) && q.next();
                }
                Bench::closeConnection(QStringLiteral("floor"));
                return read;
            },
            [&] {
                // The preparation step, left empty in the other measurements: tearDown() has
                // deleted the settings objects, so a start needs the store written anew.
                writeSettings();
                return true;
            },
            &ok);
        // The title is known only after the runs. The row is added before the check below, so a
        // failed start still shows in the table.
        result.note = QStringLiteral("\"%1\"; floor: the file opened, the practice read").arg(title);
        table.add(result);
        QVERIFY(ok);
    }

    void cleanupTestCase()
    {
        // Qt Test calls this once after the last test, also when some failed, so the report holds
        // whatever was measured until then.
        table.report(QStringLiteral("bench_screens"));
    }
};

// The moc file is included after this line because the Q_OBJECT class is declared in this source
// file and not in a header; without it the class's meta-object code would be missing at link time.
CLINOVA_TEST_MAIN(BenchScreens)
#include "bench_screens.moc"

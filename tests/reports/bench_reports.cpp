// Benchmark of the period reports on generated data (CTest label "bench"; runs only with
// CLINOVA_BENCH=1, otherwise it reports itself skipped).
//
// A seeded generator fills a fresh database of each dialect with CLINOVA_BENCH_DAYS days
// (default 365) of a practice of CLINOVA_BENCH_CLIENTS clients (default 10000), about 55 invoices a
// day times CLINOVA_BENCH_SCALE (default 1; 5 gives the daily volume of ten years of 2M ledger
// rows): invoices with
// their lines, receipts of every kind, interest, quotes and voided rows, a busy cash account,
// price lists and queues. Then each run is timed through its Utility call with scripted dialog
// answers (the documents parsed by the engine up to its preview), beside the bare time of the
// statements it issues (the same reads without documents). Medians of CLINOVA_BENCH_RUNS runs
// (default 5).
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "cashupqueries.h"
#include "cashuprun.h"
#include "clientdocfixture.h"
#include "datedialog.h"
#include "clock.h"
#include "daterange.h"
#include "monthendqueries.h"
#include "reportrun.h"

namespace {
// Falls back for an unset variable, for text that toInt rejects and for zero or a negative number,
// so callers can rely on a value of at least 1. "abc" and "0" both give the default.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

// Multi-row inserts of generated values (numbers and fixed words only).
class Batch
{
public:
    // A larger size means fewer statements but longer SQL text. At the default, 1000 added rows go
    // out as 400, 400 and, on the final flush, 200.
    Batch(QString head, int size = 400)
        : m_head(std::move(head))
        , m_size(size)
    {
    }
    // Sends the last partly filled batch, which is enough for the owners and items batches because
    // they go out of scope inside the transaction. The batches that live to the end of generate()
    // need an explicit flush before the commit.
    ~Batch() { flush(); }
    void add(const QString& row)
    {
        m_rows << row;
        if (m_rows.size() >= m_size)
            flush();
    }
    // Joins the collected value tuples behind the INSERT head into one statement on the default
    // connection. An empty batch returns early, since a head without values would be invalid SQL;
    // that also makes a second flush harmless.
    void flush()
    {
        if (m_rows.isEmpty())
            return;
        QSqlQuery q;
        // A failed insert ends the whole program, because timings over partly filled tables would
        // mean nothing.
        if (!q.exec(m_head + m_rows.join(QLatin1Char(','))))
            qFatal("generator: %s", qPrintable(q.lastError().text()));
        m_rows.clear();
    }

private:
    QString m_head;
    int m_size;
    QStringList m_rows;
};

// Fixed notation with two decimals and a point, whatever the locale, so the result can go into SQL
// as a numeric literal: 5 becomes 5.00.
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

// Adds the quotes but escapes nothing, so the text must not contain a quote itself. It is used
// here for date text only.
QString quoted(const QString& s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// What generate() tells bench(): the periods worth timing and the size of the data. The busiest
// day and month are measured in journal rows, not in invoices or amounts.
struct Generated {
    QDate busiestDay;
    // Any date within the month stands for it: generate() stores the 15th, or the last generated
    // day when there is no earlier month. Users take only its year and month or set the clock to
    // it.
    QDate busiestMonth;
    int journalRows = 0;
    int lines = 0;
};

// Each word serves both as the name of an item table and as the category of an invoice line. The
// first letters all differ, so a code such as V34 belongs to one table only. The 8 in
// random.bounded(8) must follow the length of this list.
const char* const categories[] = {"Goods", "Hospital", "Injection", "Lab", "Medication", "Proc", "Vaccination", "Consult"};

// Fills the current database with the days up to and including last. All inserts share one
// transaction, and the planner statistics are refreshed after the commit so that the timed queries
// are planned for the filled tables.
Generated generate(int days, int clients, int scale, const QDate& last)
{
    // The fixed seed gives each dialect the same rows for the same arguments, which keeps their
    // timings comparable. Adding, removing or reordering a draw changes all data generated after
    // it.
    QRandomGenerator random(20240304);
    Generated g;
    QSqlDatabase::database().transaction();
    {
        Batch owners(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,"
                                    "TelHome,TelWork,Cell,Notes) VALUES "));
        // Starts at 2: account 1 is not inserted here, though about a fifth of the invoices below
        // are booked on it.
        for (int a = 2; a <= clients; ++a)
            owners.add(QStringLiteral("(%1,'Mr','A','Client %1','','','','','','','','')").arg(a));
        for (const char* table : categories) {
            Batch items(QStringLiteral("INSERT INTO %1 (Code,Active,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,"
                                       "Cost,Quantity,ToQuantity,ReOrder,Supplier,Remarks) VALUES ")
                            .arg(QLatin1String(table)));
            // The remainders spread the special cases over the 300 items of a table. Item 34 is
            // inactive (34 % 17 is 0), costs 35.00 and has quantity 34, ToQuantity 5 and ReOrder
            // 1; item 31 gets ReOrder -1.
            for (int c = 1; c <= 300; ++c)
                items.add(QStringLiteral("('%1%2','%3','Item %2','','each','',%4,%5,%6,%7,'','')")
                              .arg(QLatin1String(table).left(1))
                              .arg(c)
                              .arg(c % 17 ? QStringLiteral("Y") : QStringLiteral("N"))
                              .arg(money(1 + c % 50))
                              .arg(c % 40)
                              .arg(c % 23 ? 5 : 0)
                              .arg(c % 31 ? 1 : -1));
        }
    }
    Batch invoices(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) VALUES "));
    Batch lines(QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,UnitOfMeasure,"
                               "UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) VALUES "));
    Batch journal(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Status) VALUES "));
    Batch receipts(QStringLiteral("INSERT INTO Receipt (MyNumber,AccountNumber,MyDate,CashAmount,CardAmount,ChequeAmount,"
                                  "DiscountAmount,EFTAmount,BadDebtAmount,PayRef) VALUES "));
    Batch interest(QStringLiteral("INSERT INTO Interest (AccountNumber,MyDate,D30,D60,D90,D120) VALUES "));
    int invoiceNumber = 0, receiptNumber = 0, otherNumber = 0;
    int busiest = 0;
    // Journal rows per month, keyed as yyyy-MM so that comparing keys as text also orders them by
    // time.
    QHash<QString, int> perMonth;
    // Both ends count: 365 days up to 2025-06-30 start at 2024-07-01.
    const QDate first = last.addDays(1 - days);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const QString d = quoted(DateRange::text(day));
        // True for the last three days, here 28 to 30 June. Their journal rows get an empty
        // status, those of older days get P.
        const bool recent = day > last.addDays(-3); // older days were cashed up
        const QString status = recent ? QString() : QStringLiteral("P");
        // An ordinary day has 20 to 79 invoices, a Monday 40 more and a December day 30 more, so a
        // Monday in December reaches 90 to 149, all times scale.
        const int count = scale * (20 + int(random.bounded(60)) + (day.dayOfWeek() == 1 ? 40 : 0) + (day.month() == 12 ? 30 : 0));
        int rows = 0;
        for (int i = 0; i < count; ++i) {
            // One invoice in five goes to account 1, the others evenly to accounts 2 up to
            // clients.
            const int account = random.bounded(5) == 0 ? 1 : 2 + int(random.bounded(clients - 1));
            const int number = ++invoiceNumber;
            const int lineCount = 1 + int(random.bounded(4));
            double total = 0;
            for (int l = 0; l < lineCount; ++l) {
                const char* category = categories[random.bounded(8)];
                const int code = 1 + int(random.bounded(300));
                // Between 5.00 and 204.99 in whole cents. The price counts once towards the
                // invoice total; the line's quantity of 1 to 3 is not multiplied in.
                const double price = 5 + random.bounded(20000) / 100.0;
                total += price;
                // The code is built like those of the item tables, first letter plus a number from
                // 1 to 300, so each line refers to an item that exists.
                lines.add(QStringLiteral("(%1,1,%2,'JV',%3,'%4','%5%6','each','',%7,0,'Item %6','','%8','N','','')")
                              .arg(number)
                              .arg(d)
                              .arg(1 + int(random.bounded(3)))
                              .arg(QLatin1String(category))
                              .arg(QLatin1String(category).left(1))
                              .arg(code)
                              .arg(money(price))
                              .arg(random.bounded(4) ? QStringLiteral("Y") : QStringLiteral("N")));
                ++g.lines;
            }
            // About one invoice in fifty is a return: its journal row is RF with a negative amount
            // instead of I, and it gets no receipt.
            const bool isReturn = random.bounded(50) == 0;
            const double amount = isReturn ? -total : total;
            invoices.add(QStringLiteral("(%1,%2,1,'C',%3,0.1400,0.0000,'Sue')").arg(number).arg(account).arg(d));
            journal.add(QStringLiteral("(%1,'%2',%3,%4,%5,0.00,'%6')")
                            .arg(account)
                            .arg(isReturn ? QStringLiteral("RF") : QStringLiteral("I"))
                            .arg(d)
                            .arg(money(amount))
                            .arg(number)
                            .arg(status));
            ++rows;
            // Eight in ten of the other invoices are paid in full on the same day; the rest stay
            // open and leave the accounts with balances.
            if (!isReturn && random.bounded(10) < 8) {
                const int r = ++receiptNumber;
                const int kind = int(random.bounded(6));
                // The slots follow the column order of the receipt insert: cash, card, cheque,
                // discount, EFT, bad debt.
                double paid[6] = {};
                // Three out of four draws of kind 5 are turned into cash, which keeps bad debts
                // rare: about one receipt in 24.
                paid[kind == 5 && random.bounded(4) ? 0 : kind] = total;
                // One receipt in ten moves 5.00 into the discount slot. The six amounts still add
                // up to the total: a card payment of 80.00 becomes 75.00 card and 5.00 discount,
                // and the journal row below still books -80.00.
                if (random.bounded(10) == 0) {
                    paid[3] += 5;
                    paid[kind == 3 ? 0 : kind] -= 5;
                }
                receipts.add(QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%9,'')")
                                 .arg(r)
                                 .arg(account)
                                 .arg(d)
                                 .arg(money(paid[0]), money(paid[1]), money(paid[2]), money(paid[3]), money(paid[4]),
                                      money(paid[5])));
                journal.add(QStringLiteral("(%1,'R',%2,%3,%4,0.00,'%5')").arg(account).arg(d).arg(money(-total)).arg(r).arg(status));
                ++rows;
            }
        }
        // Quotes, voided invoices, new accounts, interest.
        for (int i = 0; i < 3; ++i) {
            // One row each of Q, VI and CR a day. Their numbers start at 1000001, clear of the
            // invoice and receipt numbers as long as those stay below a million.
            journal.add(QStringLiteral("(%1,'%2',%3,12.00,%4,0.00,'%5')")
                            .arg(2 + int(random.bounded(clients - 1)))
                            .arg(i == 0 ? QStringLiteral("Q") : i == 1 ? QStringLiteral("VI") : QStringLiteral("CR"))
                            .arg(d)
                            .arg(1000000 + ++otherNumber)
                            .arg(status));
            ++rows;
        }
        // Interest falls on the last day of each month, for clients / 50 draws: 200 with 10000
        // clients. These rows count in the day's total, so month ends are strong candidates for
        // the busiest day.
        if (day.day() == day.daysInMonth()) {
            for (int i = 0; i < clients / 50; ++i) {
                const int account = 2 + int(random.bounded(clients - 1));
                // The two amounts add up to the 2.00 of the matching IA journal row.
                interest.add(QStringLiteral("(%1,%2,1.50,0.50,0,0)").arg(account).arg(d));
                journal.add(QStringLiteral("(%1,'IA',%2,2.00,%3,0.00,'%4')").arg(account).arg(d).arg(1000000 + ++otherNumber).arg(status));
                ++rows;
            }
        }
        g.journalRows += rows;
        perMonth[day.toString(QStringLiteral("yyyy-MM"))] += rows;
        // Strictly greater, so the earliest of several equally busy days is kept.
        if (rows > busiest) {
            busiest = rows;
            g.busiestDay = day;
        }
    }
    // The batches are destroyed only when the function returns, after the commit. Without these
    // flushes their last rows would be inserted outside the transaction and after the statistics
    // were taken.
    invoices.flush();
    lines.flush();
    journal.flush();
    receipts.flush();
    interest.flush();
    QSqlDatabase::database().commit();
    if (!g.busiestDay.isValid())
        g.busiestDay = last;
    int most = 0;
    // The month of last is left out, so the chosen month is over when the clock stands at last and
    // can serve as the past month.
    for (auto it = perMonth.cbegin(); it != perMonth.cend(); ++it)
        if (it.value() > most && it.key() < last.toString(QStringLiteral("yyyy-MM"))) {
            most = it.value();
            g.busiestMonth = QDate::fromString(it.key() + QStringLiteral("-15"), QStringLiteral("yyyy-MM-dd"));
        }
    // Reached when all generated days lie in the month of last, that is with 30 days or fewer.
    if (!g.busiestMonth.isValid())
        g.busiestMonth = last;
    // Fresh statistics for the planners.
    QSqlQuery analyse;
    if (Db::isMySql(Db::currentDriver()))
        analyse.exec(QStringLiteral("ANALYZE TABLE Journal, Invoice, InvoiceItem, Receipt, Owner, Interest"));
    else
        analyse.exec(QStringLiteral("ANALYZE"));
    return g;
}

// Sorts its own copy. With an even count it takes the upper of the two middle values: of 4 values
// the third.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Runs before ahead of each round but outside the measured time. A body that uses up its input,
// such as a queued dialog answer or unprocessed rows, has to get it back there, or later rounds
// would measure something else.
double timed(int runs, const std::function<void()>& before, const std::function<void()>& body)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        body();
        ms << t.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

// The reads of a cash-up without documents: the statements of the run.
QList<CashUpSource::RowKey> cashUpReads(const CashUpSource::Selection& s)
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
    q.receipts(&r);
    for (const QString& c : CashUpQueries::saleCategories())
        q.sales(c, &l);
    return q.openRowsRead();
}

// What the month end reads.
struct MonthEndReads {
    QList<MonthEndSource::DayRows> days;
    MonthEndSource::Income income;
    QList<MonthEndSource::TaxInvoice> tax;
    MonthEndSource::Receipts receipts;
    QList<MonthEndSource::Debtor> debtors;
    MonthEndSource::Stock stock;
};

// Builds a fresh run and query object per call, so their setup is part of the measured time. Stock
// is read only when the chosen month is the current one.
void monthEndReads(const QDate& chosen, bool current)
{
    ReportRun run(utils);
    MonthEndQueries q(run, MonthEndSource::Selection{chosen, false});
    MonthEndReads r;
    const QDate first(chosen.year(), chosen.month(), 1);
    q.dayRows(&r.days);
    // The last day comes from stepping a month ahead and a day back, which suits any month length:
    // 2025-02-01 goes to 2025-03-01 and then to 2025-02-28.
    q.income(first, first.addMonths(1).addDays(-1), true, &r.income);
    q.taxInvoices(&r.tax);
    q.receipts(&r.receipts);
    q.debtors(&r.debtors);
    if (current)
        q.stock(&r.stock);
}

// Times one dialect from an empty database to the printed table. The rows depend on each other's
// order, because the clock, answerDate and the status of the journal rows carry over from one to
// the next.
void bench(TestDb::Dialect dialect, int days, int clients, int scale, int runs)
{
    TestDb db;
    QString why;
    // A database that cannot be opened is reported and left out; main() then goes on with the next
    // dialect.
    if (db.open(dialect, &why) != TestDb::Ok) {
        std::printf("%s: not available (%s)\n", qPrintable(TestDb::dialectName(dialect)), qPrintable(why));
        return;
    }
    if (!ClientDocFixture::start(db, &why)) {
        std::printf("%s: %s\n", qPrintable(TestDb::dialectName(dialect)), qPrintable(why));
        return;
    }
    settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    settings->setValue(QStringLiteral("/Global/HMRC"), true);
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
    // A fixed date rather than today, so that together with the fixed seed the data is the same
    // whenever the benchmark runs.
    const QDate last(2025, 6, 30);
    QElapsedTimer gen;
    gen.start();
    const Generated g = generate(days, clients, scale, last);
    // CLINOVA_BENCH_WIDE=1: the ledger's account index widened to cover the balance sums (the
    // debtors' scan and an account's balance read the index alone).
    const bool wide = qgetenv("CLINOVA_BENCH_WIDE") == "1";
    if (wide) {
        QSqlQuery index;
        // A failure is only printed and the benchmark goes on. The statistics are taken again
        // because generate() took them before this index existed.
        if (!index.exec(QStringLiteral("CREATE INDEX ix_bench_wide ON Journal (AccountNumber, MyDate, Description, Amount, Rounding, Status)")))
            std::printf("wide index: %s\n", qPrintable(index.lastError().text()));
        if (Db::isMySql(Db::currentDriver()))
            index.exec(QStringLiteral("ANALYZE TABLE Journal"));
        else
            index.exec(QStringLiteral("ANALYZE"));
    }
    // The generation time is read here, so it covers the inserts, the statistics and, if asked
    // for, the wide index.
    std::printf("%s%s: %d days, %d clients, %d journal rows, %d invoice lines, generated in %.1f s; busiest day %s, month %s\n",
                qPrintable(TestDb::dialectName(dialect)), wide ? " (wide account index)" : "", days, clients, g.journalRows,
                g.lines, gen.elapsed() / 1000.0,
                qPrintable(DateRange::text(g.busiestDay)), qPrintable(g.busiestMonth.toString(QStringLiteral("yyyy-MM"))));

    // Captured by reference: the responder reads it when a dialog opens, so it must be set before
    // the row that needs it.
    QDate answerDate;
    // Answers the dialogs without a user. The window titles are compared literally, spelling
    // included; a title that matches neither text gets answerDate as it stands.
    DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
        if (auto* d = qobject_cast<DateDialog*>(r.object)) {
            // The period performance's end prompt keeps the last day it offers.
            if (d->windowTitle() != QLatin1String("Perfomance End"))
                d->findChild<QDateEdit*>()->setDate(d->windowTitle() == QLatin1String("Perfomance Start")
                                                        ? QDate(answerDate.year(), answerDate.month(), 1)
                                                        : answerDate);
            return 1;
        }
        return 0; // previews closed; the mode question is queued per run
    });
    // Each run timed up to the engine's hand-off, then with the engine's parsing and preview
    // layout too, beside the bare time of its statements.
    auto row = [&](const char* what, const std::function<void()>& before, const std::function<void()>& call,
                   const std::function<void()>& statements, const std::function<void()>& beforeStatements = nullptr) {
        ReportRun::setDocumentHook([](const QString&) { return true; });
        const double handOff = timed(runs, before, call);
        ReportRun::setDocumentHook(nullptr);
        const double engine = timed(runs, before, call);
        const double bare = timed(runs, beforeStatements, statements);
        std::printf("  %-34s %9.1f ms %9.1f ms %9.1f ms\n", what, handOff, engine, bare);
    };
    // The columns are 12 wide to line up with the rows, where 9 characters of number are followed
    // by " ms".
    std::printf("  %-34s %12s %12s %12s\n", "median of each run", "to hand-off", "with engine", "statements");

    // The daily cash-up of the busiest day (today set to it).
    Clock::set(QDateTime(g.busiestDay, QTime(18, 0)));
    const CashUpSource::Selection daily{CashUpSource::Selection::Daily, g.busiestDay, false};
    // Empties the status of the day's journal rows, so that a day generated or marked as processed
    // can be cashed up again. The range includes its start and excludes its end, and the values
    // must be bound in that order.
    const auto reopen = [&] {
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE Journal SET Status='' WHERE MyDate>=? AND MyDate<?"));
        for (const QVariant& v : DateRange::day(g.busiestDay).values())
            q.addBindValue(v);
        q.exec();
    };
    reopen();
    // One answer is queued per call, 1 for the preview. The rows are not reopened between rounds,
    // unlike in the processing run below.
    row("daily cash-up, preview run", [] { DialogSeam::queue(1); }, [] { utils->cashUp(false); },
        [&] { cashUpReads(daily); });
    // Processing marks the rows it has read, so each round has to reopen the day first; otherwise
    // only the first would find the full day. The answer 0 chooses processing.
    row(
        "daily cash-up, processing run", [&] { reopen(); DialogSeam::queue(0); }, [] { utils->cashUp(false); },
        [&] {
            // The bare side writes too: it marks exactly the rows just read, in one transaction,
            // and then cleans the queues, so it stays comparable with the full run.
            const QList<CashUpSource::RowKey> read = cashUpReads(daily);
            Db::transact([&](DbWork& w) { return CashUpQueries::markRows(w, daily.day, read); });
            CashUpQueries::cleanQueues(Db::currentDriver());
        },
        reopen);
    answerDate = g.busiestDay;
    // Moves today to the end of the data, for this run and for the past month below.
    Clock::set(QDateTime(last, QTime(18, 0)));
    const CashUpSource::Selection byDate{CashUpSource::Selection::ByDate, g.busiestDay, false};
    row("cash-up by date", nullptr, [] { utils->cashDate(false); }, [&] { cashUpReads(byDate); });

    answerDate = g.busiestMonth;
    row("month end, past month", nullptr, [] { utils->monthEnd(false); }, [&] { monthEndReads(g.busiestMonth, false); });
    // With today inside the chosen month the same call becomes a month end of the current month,
    // and the bare side reads the stock as well.
    Clock::set(QDateTime(g.busiestMonth, QTime(18, 0)));
    row("month end, current month", nullptr, [] { utils->monthEnd(false); }, [&] { monthEndReads(g.busiestMonth, true); });
    // The responder answers the start prompt with the first of the month. The bare side consists
    // of the income read alone.
    row("period performance of the month", nullptr, [] { utils->periodPerformance(); }, [&] {
        ReportRun run(utils);
        MonthEndQueries q(run, MonthEndSource::Selection{g.busiestMonth, true});
        MonthEndSource::Income in;
        const QDate first(g.busiestMonth.year(), g.busiestMonth.month(), 1);
        q.income(first, first.addMonths(1).addDays(-1), false, &in);
    });
    // Where the statements' time goes: each read of the month end and the cash-up alone.
    {
        // One run and its query objects serve all the rounds here, so these figures leave out the
        // setup that the rows above include.
        ReportRun run(utils);
        MonthEndQueries q(run, MonthEndSource::Selection{g.busiestMonth, false});
        const QDate first(g.busiestMonth.year(), g.busiestMonth.month(), 1);
        MonthEndReads m;
        // The order in which the arguments are evaluated is not fixed. That does no harm, as each
        // timing stands alone and fills its own variable.
        std::printf("    month end reads: days %.1f, income %.1f, tax %.1f, receipts %.1f, debtors %.1f, stock %.1f ms\n",
                    timed(runs, nullptr, [&] { q.dayRows(&m.days); }),
                    timed(runs, nullptr, [&] { q.income(first, first.addMonths(1).addDays(-1), true, &m.income); }),
                    timed(runs, nullptr, [&] { q.taxInvoices(&m.tax); }), timed(runs, nullptr, [&] { q.receipts(&m.receipts); }),
                    timed(runs, nullptr, [&] { q.debtors(&m.debtors); }), timed(runs, nullptr, [&] { q.stock(&m.stock); }));
        CashUpQueries c(run, byDate);
        QList<CashUpSource::Account> a;
        QList<CashUpSource::Invoice> i;
        QList<CashUpSource::Receipt> rr;
        QList<CashUpSource::Sale> l;
        std::printf("    cash-up by date reads: accounts %.1f, invoices %.1f, receipts %.1f, sales %.1f ms\n",
                    timed(runs, nullptr, [&] { c.accounts(&a); }), timed(runs, nullptr, [&] { c.invoices(&i); }),
                    timed(runs, nullptr, [&] { c.receipts(&rr); }), timed(runs, nullptr, [&] {
                        for (const QString& category : CashUpQueries::saleCategories())
                            c.sales(category, &l);
                    }));
    }
    // Since dialogs are answered automatically, a warning would otherwise go unseen, and a run cut
    // short by one could pass for a fast one.
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message") && r.icon == QMessageBox::Warning)
            std::printf("  warning shown: %s %s\n", qPrintable(r.caption), qPrintable(r.text.left(200)));
    ClientDocFixture::release();
    Clock::reset();
}
} // namespace

int main(int argc, char** argv)
{
    TestSupport::isolate();
    QApplication app(argc, argv);
    // Only the exact value 1 starts the benchmark. 77 is the customary exit code for a skipped
    // test; CTest honours it when the test's SKIP_RETURN_CODE is set to it.
    if (qgetenv("CLINOVA_BENCH") != "1") {
        std::printf("bench_reports: set CLINOVA_BENCH=1 to run\n");
        return 77;
    }
    const int days = envInt("CLINOVA_BENCH_DAYS", 365);
    const int clients = envInt("CLINOVA_BENCH_CLIENTS", 10000);
    const int scale = envInt("CLINOVA_BENCH_SCALE", 1);
    const int runs = envInt("CLINOVA_BENCH_RUNS", 5);
    // One dialect after the other, each with its own database. The exit code is 0 even if one was
    // not available, and no timing is held against a limit.
    for (TestDb::Dialect d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
        bench(d, days, clients, scale, runs);
    std::fflush(stdout);
    return 0;
}

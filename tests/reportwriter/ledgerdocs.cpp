/*
 * Sets up a small generated practice in a test database and turns what the program derives from
 * its ledger and stock into a map of named texts. start() has to succeed first: it writes the
 * data, adds special cases, and sets the global utils and settings and the clock that the later
 * calls rely on; stop() takes these down again. documents() then runs the program's own builders,
 * catching the documents of period reports through a hook and writing sheets, balances and stock
 * levels as plain lines. Date, locale and colours are fixed and unordered results are sorted, so
 * that equal data gives equal text. Query errors are written into the texts rather than ending the
 * run.
 */
#include "ledgerdocs.h"

#include <QSqlError>
#include <QSqlQuery>

#include "accountdocuments.h"
#include "accounthistory.h"
#include "cashupqueries.h"
#include "cashuprun.h"
#include "clock.h"
#include "dialogseam.h"
#include "interestrun.h"
#include "money.h"
#include "monthendqueries.h"
#include "monthendrun.h"
#include "practicegen.h"
#include "receiptstore.h"
#include "label.h"
#include "reportbuilder.h"
#include "reportrun.h"
#include "reportsheet.h"
#include "statementrun.h"
#include "stockdocuments.h"
#include "testsupport.h"
#include "utility.h"

namespace {

// Scale and seed are fixed so that each start() asks for the same practice. A change to either
// changes the texts of documents().
PracticeGen::Options options()
{
    PracticeGen::Options o;
    o.scale = 0.001;
    o.seed = 26;
    return o;
}

// Runs on the default connection, so it works only after makeDefault() in start(). On failure why
// gets the database's message and, on the next line, the statement; on success it is left alone.
bool exec(const QString& sql, QString* why)
{
    QSqlQuery q;
    if (q.exec(sql))
        return true;
    *why = q.lastError().text() + QLatin1Char('\n') + sql;
    return false;
}

// The statement's host of a run that asks nothing: three months with the invoice lines.
class Host : public StatementRun::Host
{
public:
    // Filled by stopped() during the build and picked up by documents() afterwards, which adds it
    // to the account's text.
    QStringList failures;
    void interest() override { }
    bool stopped(const QSqlQuery& failed) override
    {
        failures << failed.lastError().text();
        return true;
    }
    // Stands in for the user's choice. Both results are set on each call, so the statement does
    // not depend on what the caller had in them.
    bool choose(int, int* months, bool* detail) override
    {
        *months = 3;
        *detail = true;
        return true;
    }
    bool skipHandedOver(int, int) override { return false; }
    // The tag is left open, as in the header texts handed to AccountDocuments in documents():
    // there is no closing bracket here.
    QString header(const QString& type, const QDate& today) override
    {
        return QStringLiteral("<orlenda type=\"%1\" date=\"%2\"\n").arg(type, today.toString(Qt::ISODate));
    }
    void cleared() override { }
};

// Set by hand instead of read from settings or system, so that neither can change the documents.
AccountDocuments::Style style()
{
    AccountDocuments::Style s;
    s.locale = QLocale::c();
    s.blueBg = QStringLiteral("#ebedff");
    s.darkBlueBg = QStringLiteral("#e0deff");
    return s;
}

// Takes the errors gathered so far and empties the list. The clearing matters because several
// documents share one list: without it, an error in the first would be repeated in each later one.
// No errors give an empty text, so a good document stays as it is.
QString failedText(QStringList* failures)
{
    const QString text =
        failures->isEmpty() ? QString() : QStringLiteral("failed: ") + failures->join(QLatin1Char('\n'));
    failures->clear();
    return text;
}

// A report sheet as text: the named columns, then each row's colour state and cells.
QString sheetText(bool ran, const ReportSheet& sheet)
{
    // The first line tells whether the builder finished. The rows follow in either case, so what a
    // stopped report had already written can be seen.
    QStringList out{ran ? QStringLiteral("ran") : QStringLiteral("stopped")};
    QStringList head;
    // Only columns that were set appear in the heading, while a row prints all its cells; the two
    // need not line up.
    for (int c = 0; c < ReportSheet::columnCount; ++c)
        if (sheet.column(c).set)
            head << QStringLiteral("%1:%2:%3")
                        .arg(sheet.column(c).header)
                        .arg(sheet.column(c).width)
                        .arg(int(sheet.column(c).alignment));
    out << head.join(QStringLiteral(" | "));
    // The cells are appended with + and not passed to arg(), so a percent sign in a description
    // can't be taken for a place marker.
    for (const ReportSheet::Row& row : sheet.rows())
        out << QStringLiteral("[%1] ").arg(row.state) + row.cells.join(QStringLiteral(" | "));
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString money(double value)
{
    // Independent of any locale set on utils, so amounts look alike in all the texts.
    return Money::sqlAmount(value);
}

// The documents handed over by the period reports of one run, each after a line with its number.
QString handed(const std::function<void()>& body)
{
    QStringList documents;
    // The hook is global and refers to the local list, so it may stay installed only while this
    // function runs.
    ReportRun::setDocumentHook([&documents](const QString& xml) {
        documents << xml;
        return true; // no further than here
    });
    body();
    // Removed before the list goes out of scope; a report started later would otherwise write into
    // a dead object.
    ReportRun::setDocumentHook(nullptr);
    QString text;
    for (int i = 0; i < documents.size(); ++i)
        text += QStringLiteral("==== document %1\n").arg(i + 1) + documents.at(i) + QLatin1Char('\n');
    return text;
}

// Sorted by number, since without ORDER BY each engine could return the accounts in its own order
// and change the text.
QList<int> accounts()
{
    QList<int> list;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT AccountNumber FROM Owner ORDER BY AccountNumber"));
    while (q.next())
        list << q.value(0).toInt();
    return list;
}

// The texts about what clients owe: the debtor lists, the month ends and the debt report. They are
// kept apart because documents() can be asked for these alone.
void debtDocuments(QMap<QString, QString>* docs)
{
    QStringList failures;
    const auto failed = [&failures](const QSqlQuery& q) {
        failures << q.lastError().text();
        return true;
    };
    // One document for each filter value, debtors_0 to debtors_2, each followed by its own errors.
    for (int filter = 0; filter <= 2; ++filter) {
        const QString xml = AccountDocuments::debtors(QStringLiteral("<orlenda type=\"Debtors\"\n"), filter,
                                                      LedgerDocs::today(), Db::currentDriver(), style(), failed);
        docs->insert(QStringLiteral("debtors_%1").arg(filter), xml + failedText(&failures));
    }
    // Month end of the last month (its debtors from the summary) and of the busiest month.
    for (const QDate& month : {LedgerDocs::today(), PracticeGen::busiestMonth().addDays(13)}) {
        // The key holds only year and month, so the day within the month does not show. If
        // busiestMonth() is 1 March 2025, the date used is 14 March and the key is
        // monthend_2025-03.
        docs->insert(QStringLiteral("monthend_%1").arg(month.toString(QStringLiteral("yyyy-MM"))), handed([month] {
                         // The run is declared before the source that is built on it, so it is
                         // destroyed after it. The same order is kept in the other runs below.
                         ReportRun run(utils);
                         const MonthEndSource::Selection selection{month, false};
                         MonthEndQueries source(run, selection);
                         MonthEndRun::documents(run, source, selection);
                     }));
    }
    docs->insert(QStringLiteral("monthend_roving"), handed([] {
                     ReportRun run(utils);
                     // The same month with the second flag on: these are the roving clinic's
                     // figures, for which start() sets Status='R' on some ledger rows.
                     const MonthEndSource::Selection selection{PracticeGen::busiestMonth(), true};
                     MonthEndQueries source(run, selection);
                     MonthEndRun::documents(run, source, selection);
                 }));
    ReportBuilder builder(utils);
    ReportSheet sheet;
    const bool ran = builder.ownerDebt(sheet, LedgerDocs::today());
    docs->insert(QStringLiteral("report_clientdebtcredit"), sheetText(ran, sheet));
}

} // namespace

// The one date used as today. start() sets the clock to it as well, so code that is given the date
// and code that reads the clock agree.
QDate LedgerDocs::today()
{
    return PracticeGen::lastDay();
}

QList<int> LedgerDocs::sampleAccounts()
{
    // These include start()'s special cases: account 2 is handed over (2 mod 5 is 2), account 3 is
    // a bad debtor (3 mod 7 is 3), and accounts 3 and 5 each have a ledger row without a date.
    // Changing the list can drop those cases from the account documents.
    return {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
}

// The order of the steps matters. The generator writes through the connection it is given, but the
// statements after it use the default one, so makeDefault() must come between them. The first step
// that fails ends the setup with its reason in why, and nothing is undone here; that is left to
// stop() and the owner of the database.
bool LedgerDocs::start(TestDb& db, QString* why)
{
    PracticeGen::Generator generator(options());
    if (!generator.write(db.database(), db.driver(), why))
        return false;
    // Must be set before makeDefault(), which is given these settings.
    settings = TestSupport::freshSettings();
    if (!db.makeDefault(settings)) {
        *why = QStringLiteral("no default connection");
        return false;
    }
    // What the generator does not make: rows of a roving clinic, ledger rows without a date, an
    // the accounts flagged as bad debtors and those handed over.
    if (!exec(QStringLiteral(
                  "UPDATE Journal SET Status='R' WHERE MyNumber IN (SELECT MyNumber FROM Invoice WHERE MyDate=%1 "
                  "AND MOD(MyNumber,3)=0)")
                  .arg(QStringLiteral("'2025-03-14'")),
              why)
        || !exec(QStringLiteral("UPDATE Journal SET Status='R' WHERE MyDate='2025-06-30' AND MOD(MyNumber,4)=1"), why)
        || !exec(
            QStringLiteral(
                "INSERT INTO Journal (AccountNumber,Description,Amount,Rounding,MyNumber,Status,Satellite,CrossRef) "
                "VALUES (3,'I',12.34,0.04,900001,'','N',0)"),
            why)
        || !exec(
            QStringLiteral(
                "INSERT INTO Journal (AccountNumber,Description,Amount,Rounding,MyNumber,Status,Satellite,CrossRef) "
                "VALUES (5,'R',-20.00,0,900002,'','N',0)"),
            why)
        || !exec(QStringLiteral("UPDATE Owner SET BadDebt='Y' WHERE MOD(AccountNumber,7)=3"), why)
        || !exec(QStringLiteral("UPDATE Owner SET HandOver='Y' WHERE MOD(AccountNumber,5)=2"), why))
        return false;
    // Created after the last change to the rows, so whatever it reads while starting up is already
    // the final data.
    utils = new Utility(QStringLiteral("/Admin"));
    if (!utils->initClass(false)) {
        *why = QStringLiteral("initClass failed");
        return false;
    }
    // Keeps decimal signs and date forms from following the machine the test runs on.
    utils->setLocale(QStringLiteral("C"));
    // Five in the afternoon of the practice's last day; until stop() resets it, the real date has
    // no influence on code that asks Clock.
    Clock::set(QDateTime(today(), QTime(17, 0)));
    DialogSeam::reset();
    return true;
}

// Also works when start() failed before utils was made, as long as the pointer is null: the label
// is then skipped, and deleting null does nothing. The pointers are cleared so that start() can be
// called again.
void LedgerDocs::stop()
{
    ReportRun::setDocumentHook(nullptr);
    if (utils) {
        // The label is reached through utils, so it has to go first. Its pointer is cleared so
        // that nothing run while utils is destroyed can see the freed label.
        delete utils->lastLabel;
        utils->lastLabel = nullptr;
    }
    delete utils;
    utils = nullptr;
    // Only the pointer is dropped; nothing is deleted here.
    settings = nullptr;
    Clock::reset();
}

// Needs a successful start(). The result is a QMap, so a caller goes through it by name and not in
// the order of the inserts; a name used twice would replace the earlier text. With debtOnly the
// result is exactly what debtDocuments() adds.
QMap<QString, QString> LedgerDocs::documents(bool debtOnly)
{
    QMap<QString, QString> docs;
    debtDocuments(&docs);
    if (debtOnly)
        return docs;

    // Shared by all the sections below; each failedText() call empties it for the next.
    QStringList failures;
    const auto failed = [&failures](const QSqlQuery& q) {
        failures << q.lastError().text();
        return true;
    };

    // Every account's balance, with and without interest, one by one and all at once; the
    // payment page's open rows and the interest a run would charge.
    {
        const QList<int> all = accounts();
        // Balances from the pass over all accounts, to stand beside those that getBalBF() works
        // out singly. An account missing from a hash reads as 0 through value(), so it shows up as
        // a difference only when its single balance is not 0.
        QHash<int, double> with, without;
        Money::balances(all, true, &with);
        Money::balances(all, false, &without);
        QString text;
        for (int account : all) {
            QList<ReceiptStore::OpenRow> open;
            ReceiptStore::openRows(account, &open);
            QStringList rows;
            for (const ReceiptStore::OpenRow& r : open)
                rows << QStringLiteral("%1/%2/%3").arg(r.code).arg(r.number).arg(money(r.amount));
            rows.sort(); // the list is in the table's order, which is the engine's
            // The charge is worked out as of the fixed today, not the machine's date, so the
            // amount repeats from run to run.
            const InterestRun::Result interest = InterestRun::charge(account, today(), 2.5);
            // The columns are account, single balance with and without interest, the same two from
            // the common pass, the interest outcome and charge, and the open rows. A correct line
            // has its second and fourth figures equal, and its third and fifth. Values given to
            // one arg() call are put in together, so they can't be mistaken for each other's
            // markers.
            text += QStringLiteral("%1 %2 %3 %4 %5 interest %6 %7 open %8\n")
                        .arg(account)
                        .arg(money(utils->getBalBF(account, true)), money(utils->getBalBF(account, false)),
                             money(with.value(account)), money(without.value(account)))
                        .arg(int(interest.outcome))
                        .arg(money(interest.charge.total()), rows.join(QLatin1Char(' ')));
        }
        docs.insert(QStringLiteral("balances"), text);
    }

    // The documents of the sample accounts.
    StatementRun::Options o;
    o.locale = QLocale::c();
    o.redBg = QStringLiteral("#f8edef");
    o.blueBg = QStringLiteral("#ebedff");
    o.darkBlueBg = QStringLiteral("#e0deff");
    o.footer1 = QStringLiteral("Pay within 30 days");
    for (int account : sampleAccounts()) {
        // A new host for each account, so its list holds only the errors of this statement. It is
        // declared before the StatementRun that uses it and outlives it.
        Host host;
        QString text = StatementRun(account, false, true, o, host).build();
        // Joins the statement's errors to those that the journal, audit and history parts add to
        // the same list; all of them end up under this account.
        failures << host.failures;
        text += QStringLiteral("==== journal\n")
            + AccountDocuments::journalTrail(QStringLiteral("<orlenda type=\"journal\"\n"), account, style(), failed);
        text += QStringLiteral("==== audit\n")
            + AccountDocuments::auditTrail(QStringLiteral("<orlenda type=\"audit\"\n"), account, style(), failed);
        text += QStringLiteral("==== history\n");
        // Walks the periods by their numeric values, so it covers them all only while they are
        // consecutive, with Today first and Forever last.
        for (int period = AccountHistory::Today; period <= AccountHistory::Forever; ++period) {
            QList<AccountHistory::Row> rows;
            QSqlQuery q;
            // An error is noted, and whatever rows were loaded are still written.
            if (!AccountHistory::load(account, AccountHistory::Period(period), today(), &rows, &q))
                failures << q.lastError().text();
            for (const AccountHistory::Row& r : rows) {
                const AccountHistory::Placement p = AccountHistory::place(r.code);
                // The period leads each line, as the same ledger row can come back under several
                // periods. The last figure is the amount with the sign of its placement: 50.00
                // with a sign of -1 is shown as -50.00.
                text += QStringLiteral("%1 %2 %3 %4 %5 %6 list %7 voided %8 shown %9\n")
                            .arg(period)
                            .arg(r.number)
                            .arg(r.date, money(r.amount), r.code)
                            .arg(r.crossRef)
                            .arg(int(p.list))
                            .arg(p.voided)
                            .arg(money(p.sign * r.amount));
            }
        }
        docs.insert(QStringLiteral("account_%1").arg(account), text + failedText(&failures));
    }

    // The daily cash-up's preview of the practice's last day and the cash-up of the busiest day.
    docs.insert(QStringLiteral("cashup_daily"), handed([] {
                    ReportRun run(utils);
                    const CashUpSource::Selection selection{CashUpSource::Selection::Daily, today(), false};
                    CashUpQueries source(run, selection);
                    run.busy();
                    CashUpRun::documents(run, source, selection, false);
                }));
    docs.insert(QStringLiteral("cashup_daily_roving"), handed([] {
                    ReportRun run(utils);
                    // Differs from the daily selection above only in the last flag, so the two
                    // documents show what that flag changes.
                    const CashUpSource::Selection selection{CashUpSource::Selection::Daily, today(), true};
                    CashUpQueries source(run, selection);
                    run.busy();
                    CashUpRun::documents(run, source, selection, false);
                }));
    docs.insert(
        QStringLiteral("cashup_date"), handed([] {
            ReportRun run(utils);
            const CashUpSource::Selection selection{CashUpSource::Selection::ByDate, PracticeGen::busiestDay(), false};
            CashUpQueries source(run, selection);
            run.busy();
            CashUpRun::documents(run, source, selection, false);
        }));
    docs.insert(QStringLiteral("performance"), handed([] {
                    ReportRun run(utils);
                    MonthEndQueries source(run, MonthEndSource::Selection{PracticeGen::busiestMonth(), true});
                    // Three whole months: if the busiest month starts on 1 March 2025, the period
                    // is 1 January to 31 March. Adding a month and taking off a day finds the last
                    // day whatever the month's length.
                    MonthEndRun::performance(run, source, PracticeGen::busiestMonth().addMonths(-2),
                                             PracticeGen::busiestMonth().addMonths(1).addDays(-1));
                }));

    // The report writer's reports that read the ledger or the stock.
    const QDate from = PracticeGen::busiestMonth(), to = from.addMonths(1).addDays(-1);
    // Runs one report into a new builder and sheet, so nothing is carried from one to the next,
    // and files it under "report_" and its name. The period's end is its last day itself, unlike
    // the bound of a < query.
    const auto report = [&docs](const QString& name, const std::function<bool(ReportBuilder&, ReportSheet&)>& body) {
        ReportBuilder builder(utils);
        ReportSheet sheet;
        const bool ran = body(builder, sheet);
        docs.insert(QStringLiteral("report_") + name, sheetText(ran, sheet));
    };
    report(QStringLiteral("baddebtors"), [](ReportBuilder& b, ReportSheet& s) { return b.badDebtors(s); });
    for (const QString& category : ReportBuilder::stockCategories()) {
        report(QStringLiteral("stocklevels_") + category,
               [category](ReportBuilder& b, ReportSheet& s) { return b.stockLevels(s, category, true); });
        // The levels of all items at once, compared below with getStockLevelFromTrace() for each
        // item alone. Items the common pass leaves out are not looked up singly.
        QHash<QString, double> levels;
        ReportBuilder builder(utils);
        QString text = builder.stockLevelsFromTrace(category, &levels) ? QString() : QStringLiteral("failed\n");
        // A QHash gives its keys in no fixed order, which may differ between two runs of the
        // program, hence the sort.
        QStringList codes = levels.keys();
        codes.sort();
        for (const QString& code : codes) {
            bool ok = false;
            const double one = utils->getStockLevelFromTrace(code, category, &ok);
            // An item with 4 in stock by both ways and a successful lookup ends in "4.000 4.000
            // 1"; a failed lookup ends in 0.
            text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(code, QString::number(levels.value(code), 'f', 3), QString::number(one, 'f', 3))
                        .arg(ok);
        }
        docs.insert(QStringLiteral("stocklevel_") + category, text);
    }
    report(QStringLiteral("stockvalues"), [](ReportBuilder& b, ReportSheet& s) { return b.stockValues(s); });
    report(QStringLiteral("druglevels"), [](ReportBuilder& b, ReportSheet& s) { return b.drugs(s, 1); });
    report(QStringLiteral("clientpurchases"),
           [&](ReportBuilder& b, ReportSheet& s) { return b.productSales(s, from, to); });
    report(QStringLiteral("expenditure"),
           [&](ReportBuilder& b, ReportSheet& s) { return b.ownerExpenditure(s, from); });
    report(QStringLiteral("fullexpenditure"),
           [&](ReportBuilder& b, ReportSheet& s) { return b.fullOwnerExpenditure(s, from); });
    report(QStringLiteral("dailyactivity"),
           [&](ReportBuilder& b, ReportSheet& s) { return b.dailyActivity(s, from, to); });
    report(QStringLiteral("pending"), [](ReportBuilder& b, ReportSheet& s) { return b.pendingInvoices(s); });
    report(QStringLiteral("commission"), [&](ReportBuilder& b, ReportSheet& s) { return b.commission(s, from, to); });
    report(QStringLiteral("personnel"),
           [&](ReportBuilder& b, ReportSheet& s) { return b.personnelPerformance(s, from, to); });
    for (const QString& category : ReportBuilder::performanceCategories())
        report(QStringLiteral("performance_") + category, [category](ReportBuilder& b, ReportSheet& s) {
            // Uses today's month, while the period reports above use the busiest one.
            return b.dispenseTotals(s, category, true, today(), false);
        });

    // The stock documents: the scheduled-drug register of every scheduled medicine, the
    // movements of a few items of each stock table.
    {
        StockDocuments::Practice p;
        p.lines = {QStringLiteral("Hillside Vets")};
        p.blueBg = QStringLiteral("#ebedff");
        p.redBg = QStringLiteral("#f8edef");
        p.darkBlueBg = QStringLiteral("#e0deff");
        p.locale = QLocale::c();
        // Hands names back as stored, so the documents show the text the database holds.
        p.name = [](const QString& stored) { return stored; };
        // The callback keeps a reference to failures, which is declared further out and so
        // outlives this object.
        StockDocuments stock(p, [&failures](const QSqlQuery& q) {
            failures << q.lastError().text();
            return true;
        });
        QString text;
        for (int schedule = 1; schedule <= 7; ++schedule) {
            QList<StockDocuments::Medicine> medicines;
            stock.medicines(schedule, &medicines);
            for (const StockDocuments::Medicine& m : medicines) {
                bool ok = false;
                // Both parts start at the practice's first day, so the register covers its whole
                // past. They are appended in turn, which puts an item's receipts directly before
                // what was dispensed of it.
                text += stock.drugReceived(m.description, m.uom, m.supplier, schedule, PracticeGen::firstDay(), &ok);
                text += stock.drugDispensed(m.description, m.uom, m.supplier, schedule, PracticeGen::firstDay(), &ok);
            }
        }
        docs.insert(QStringLiteral("drugregister"), text + failedText(&failures));
        QString movements;
        for (const QString& category : ReportBuilder::stockCategories()) {
            QSqlQuery q;
            // The category is also the name of its stock table. A table name can't be bound as a
            // value, so it is put into the text. The order by code makes the picks below the same
            // on each run.
            q.exec(QStringLiteral("SELECT Code FROM %1 ORDER BY Code").arg(category));
            QStringList codes;
            while (q.next())
                codes << q.value(0).toString();
            // Takes every seventh code, starting with the first: of 20 codes these are numbers 0,
            // 7 and 14. A table with any items gives at least one, an empty one none.
            for (int i = 0; i < codes.size(); i += 7) {
                bool ok = false;
                movements += stock.itemTrace(codes.at(i), category, &ok);
                // Written right under the item's movements, so the level can be checked against
                // them.
                movements +=
                    QStringLiteral("level %1\n").arg(QString::number(stock.level(codes.at(i), category, &ok), 'f', 3));
            }
        }
        docs.insert(QStringLiteral("stockmovements"), movements + failedText(&failures));
    }
    // The price lists with the stock level of every item (the analysed form).
    for (const QString& category : ReportBuilder::stockCategories()) {
        bool ok = false;
        // Held in its own variable so that ok is set before the next line reads it; within one
        // expression that order would not be certain.
        const QString xml = utils->priceListDocument(category, -1, true, &ok);
        docs.insert(QStringLiteral("pricelist_") + category, xml + (ok ? QString() : QStringLiteral("failed\n")));
    }
    return docs;
}

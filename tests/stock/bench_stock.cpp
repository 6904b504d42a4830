// Speed of stock control on generated data (not the suite's ten-year data): 250k StockTraceItem
// rows, 300k invoice lines over ten years, 2,000 Goods items; one medicine dispensed 2,000 times
// since the start date and one item with 5,000 invoice lines. Prints the median of each
// operation and of its bare statements. Run with: ctest -C Bench -L bench -V
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <QSet>
#include <algorithm>

#include "stockfixture.h"
#include "stockreceipt.h"

using namespace StockFixture;

namespace {
// Fills an empty stock database with generated rows and times stock operations against it, once on
// SQLite and once on MariaDB. The data goes in through batched inserts inside one transaction, and
// the database's statistics are then refreshed. Most parts time a call on the stock code and also
// a set of plain statements, the floor, so the two medians can be compared. Random numbers come
// from fixed seeds, so the rows are the same from run to run. The receipt part writes to the
// tables and therefore comes last.
const int goodsItems = 2000;
const int medicines = 300;
const int traces = 25000;      // ten lines each: 250k StockTraceItem rows
// With 300,000 random lines this makes five lines an invoice on average. The two special items add
// another 9,000 lines on top.
const int invoices = 60000;
const int invoiceLines = 300000;
// Dates are spread over 3652 days from here, which is ten years with two leap days, so the last
// one is 20 December 2026.
const QDate first(2016, 12, 20);
const QDate registerStart(2026, 1, 1);

// Rows of one table written in multi-row statements. The values are the generator's own numbers
// and texts (no apostrophes, nothing typed), written as literals: binding thousands of values a
// statement is far slower than the statements themselves.
class Rows
{
public:
    Rows(const QString& table, const QStringList& columns)
        : m_table(table)
        , m_columns(columns)
    {
    }
    // Writes the last, partly filled batch. The generator puts its Rows objects in blocks of their
    // own so that this happens before the transaction is committed; a Rows still alive at the
    // commit would write its remainder too late.
    ~Rows() { flush(); }
    void add(const QVariantList& row)
    {
        QStringList values;
        for (const QVariant& v : row) {
            // Only an int is written bare. Everything else is turned into text and quoted with its
            // apostrophes doubled, so the row {3, "12.50"} becomes (3,'12.50') and the database
            // converts the text to the column's type.
            if (v.typeId() == QMetaType::Int)
                values << QString::number(v.toInt());
            else
                values << QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        }
        m_rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
        // A full batch goes out at 500 rows, which bounds the length of a statement. The 2,000
        // Goods rows make four statements and leave nothing for the destructor.
        if (m_rows.size() == 500)
            flush();
    }
    void flush()
    {
        // The destructor calls this even when the last add() has just emptied the batch, and an
        // INSERT without any rows would be a syntax error.
        if (m_rows.isEmpty())
            return;
        QSqlQuery q;
        // The row text is appended after arg() has filled in the table and columns, so a percent
        // sign in a value could not be taken for a place marker. A failed insert ends the program,
        // since timings on partial data would mean nothing.
        if (!q.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(QLatin1Char(','))) + m_rows.join(QLatin1Char(','))))
            qFatal("%s", qPrintable(q.lastError().text()));
        m_rows.clear();
    }

private:
    QString m_table;
    QStringList m_columns;
    QStringList m_rows;
};

QString goodsCode(int i)
{
    // Pads the number with zeros to five digits: 7 gives G00007.
    return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'));
}

QString medCode(int i)
{
    return QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0'));
}

void generate()
{
    // One transaction spans all the tables, so the many insert statements do not each pay for a
    // commit.
    DbTransaction transaction;
    // A fixed seed gives the same sequence each time. Adding, removing or reordering a draw below
    // changes all the data after it, and figures taken before and after are then no longer from
    // the same rows.
    QRandomGenerator random(20261220);
    {
        Rows goods(QStringLiteral("Goods"), {"Code", "Active", "Description", "Description_A", "UnitOfMeasure", "UnitOfMeasure_A", "Remarks",
                                             "Supplier", "Price", "Cost", "MarkUp", "Quantity", "ReOrder", "OnOrder", "ToQuantity"});
        for (int i = 0; i < goodsItems; ++i)
            goods.add({goodsCode(i), "Y", QStringLiteral("Goods item %1").arg(i), "", "each", "", "", "Supplier A", "12.50", "5.000",
                       "2.500000", QString::number(random.bounded(200)), i % 10 == 0 ? "-1" : "5", "0", "50"});
    }
    {
        Rows meds(QStringLiteral("Medication"), {"Code", "Active", "Description", "Description_A", "UnitOfMeasure", "UnitOfMeasure_A",
                                                 "Remarks", "Supplier", "Price", "Schedule", "Quantity"});
        // Medicine 0 has its own description, by which the register part looks it up. Its schedule
        // is 0 % 7 = 0, the value the register's floor statements filter on.
        for (int i = 0; i < medicines; ++i)
            meds.add({medCode(i), "Y", i == 0 ? QStringLiteral("Bench morphine") : QStringLiteral("Medicine %1").arg(i), "", "ml", "", "",
                      "Supplier A", "3.00", i % 7, "100"});
    }
    {
        Rows traceRows(QStringLiteral("StockTrace"), {"MyNumber", "MyDate", "SP", "Notes", "Supplier", "InvoiceNumber", "InvoiceTotal",
                                                      "Adjustment"});
        // Fifty traces fill a batch of lines but it takes 500 to fill a batch of headers, so lines
        // can reach the database before their header. A foreign key checked at each insert would
        // refuse that order.
        Rows lines(QStringLiteral("StockTraceItem"), {"TraceNumber", "Category", "Code", "Description", "Quantity", "Schedule", "Batch",
                                                      "Expiry", "UnitOfMeasure", "Cost", "Price", "MarkUp"});
        for (int t = 1; t <= traces; ++t) {
            // Whole-number division spreads the traces evenly and keeps the dates rising with the
            // number: trace 1 falls on day 0, trace 12500 on day 1826 and trace 25000 on day 3652.
            const QString date = first.addDays(t * 3652 / traces).toString(QStringLiteral("yyyy-MM-dd"));
            traceRows.add({t, date, "sue", "", "Supplier A", QStringLiteral("INV-%1").arg(t), "100.00", t % 20 == 0 ? "Y" : "N"});
            for (int l = 0; l < 10; ++l) {
                // About one line in five is a medicine, so on average a Goods item gets 100 trace
                // lines and a medicine about 167.
                const bool med = random.bounded(5) == 0;
                const int i = med ? int(random.bounded(medicines)) : int(random.bounded(goodsItems));
                lines.add({t, med ? "Medication" : "Goods", med ? medCode(i) : goodsCode(i),
                           med ? (i == 0 ? QStringLiteral("Bench morphine") : QStringLiteral("Medicine %1").arg(i)) : QStringLiteral("Goods item %1").arg(i),
                           QString::number(1 + random.bounded(20)), med ? i % 7 : 0, "B1", "12/30", "each", "5.000", "12.50", "2.500000"});
            }
        }
    }
    {
        Rows patients(QStringLiteral("Patient"), {"PetNumber", "AccountNumber", "Name", "IDno", "Breed", "Species", "Sex", "Colour", "BirthDay",
                                                  "Weight"});
        for (int p = 1; p <= 5000; ++p)
            patients.add({100000 + p, p, QStringLiteral("Pet %1").arg(p), "", "Mixed", "Canine", "M", "Brown", "2015-01-01", "20.00"});
    }
    // Kept outside the next block because the invoice lines need it later: invoice n has its date
    // at index n - 1.
    QList<QString> invoiceDates;
    {
        Rows invoiceRows(QStringLiteral("Invoice"), {"MyNumber", "MyDate", "PetNumber", "AccountNumber", "Status", "Cashier"});
        Rows journal(QStringLiteral("Journal"), {"AccountNumber", "Description", "MyDate", "Amount", "MyNumber"});
        for (int n = 1; n <= invoices; ++n) {
            const QString date = first.addDays(qint64(n) * 3652 / invoices).toString(QStringLiteral("yyyy-MM-dd"));
            invoiceDates << date;
            // Kinds 0 and 1 are invoices of status P without an invoice entry in the journal. Of
            // the rest, 2 to 4 are entered as Q, 5 as VI and 6 to 99 as I, so about 94 in 100
            // count as ordinary invoices.
            const int kind = int(random.bounded(100));
            const char* status = kind < 2 ? "P" : "C";
            // Pet and account use the same remainder, so they agree with the Patient rows: invoice
            // 5000 gives pet 100001 and account 1.
            invoiceRows.add({n, date, 100001 + n % 5000, 1 + n % 5000, status, ""});
            if (kind >= 2)
                journal.add({1 + n % 5000, kind < 5 ? "Q" : (kind < 6 ? "VI" : "I"), date, "50.00", n});
            // Written for every kind, so a join on the number alone would find two journal rows
            // for most invoices. The queries therefore have to select on Description as well.
            journal.add({1 + n % 5000, "R", date, "-50.00", n}); // a receipt of the same number
        }
    }
    {
        // Lines are stored as invoices are made: in the order of their invoice (and date).
        QList<QPair<int, QVariantList>> lines;
        for (int l = 0; l < invoiceLines; ++l) {
            const int n = 1 + int(random.bounded(invoices));
            // Three lines in ten are medicines, six are Goods, and one has a Goods code under the
            // category Consult, which a query selecting on the code alone would wrongly pick up.
            const int kind = int(random.bounded(10));
            const bool med = kind < 3;
            // The draw for medicines starts at 1, which leaves out medicine 0. Its invoice lines
            // come only from the loop of 4,000 below, so their number is known exactly.
            const int i = med ? 1 + int(random.bounded(medicines - 1)) : int(random.bounded(goodsItems));
            lines.append({n, {invoiceDates.at(n - 1), n, 100001 + n % 5000, "JvW", "1.00", med ? "Medication" : (kind < 9 ? "Goods" : "Consult"),
                              med ? medCode(i) : goodsCode(i), med ? QStringLiteral("Medicine %1").arg(i) : QStringLiteral("Goods item %1").arg(i), "",
                              "each", "", "12.50", "", ""}});
        }
        // The register's medicine: 2,000 lines before the start date and 2,000 since.
        for (int l = 0; l < 4000; ++l) {
            // The first 2,000 lines fall on invoices 1 to 54000, the other 2,000 on 54001 to
            // 60000, the last tenth of the ten years.
            const int n = l < 2000 ? 1 + int(random.bounded(invoices * 9 / 10)) : invoices * 9 / 10 + 1 + int(random.bounded(invoices / 10));
            lines.append({n, {invoiceDates.at(n - 1), n, 100001 + n % 5000, "JvW", "2.00", "Medication", medCode(0), "Bench morphine", "", "ml", "",
                              "3.00", "B1", "12/30"}});
        }
        // The movement document's item: 5,000 invoice lines.
        for (int l = 0; l < 5000; ++l) {
            // These come on top of the lines that the random loop happened to give the same item.
            const int n = 1 + int(random.bounded(invoices));
            lines.append({n, {invoiceDates.at(n - 1), n, 100001 + n % 5000, "JvW", "1.00", "Goods", goodsCode(7), "Goods item 7", "", "each", "",
                              "12.50", "", ""}});
        }
        // Sorts by invoice number alone. Being stable, it keeps the lines of one invoice in the
        // order they were generated, so the stored order does not depend on the library's sort.
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Rows items(QStringLiteral("InvoiceItem"), {"MyDate", "InvoiceNumber", "PetNumber", "Vet", "Quantity", "Category", "Code", "Description",
                                                   "Description_A", "UnitOfMeasure", "UnitOfMeasure_A", "Price", "Batch", "Expiry"});
        for (const auto& line : lines)
            items.add(line.second);
    }
    if (!transaction.commit())
        qFatal("%s", qPrintable(transaction.errorText()));
}

// The plan the database chooses for a statement (printed beside the figures).
void explain(const QString& sql, const QVariantList& values)
{
    const bool sqlite = Db::isSqlite(Db::driverOf(QSqlDatabase::database()));
    QSqlQuery q;
    // The values are bound as in the real statement, because the text still holds its question
    // marks.
    q.prepare((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    // A plan that cannot be had is reported and the benchmark goes on, unlike a failure of the
    // measured statement in bare().
    if (!q.exec()) {
        qInfo("  plan: %s", qPrintable(q.lastError().text()));
        return;
    }
    while (q.next()) {
        QStringList fields;
        // The two databases describe a plan in different columns, so whatever columns come back
        // are joined without naming them.
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        qInfo("  plan: %s", qPrintable(fields.join(QLatin1String(" | "))));
    }
}

// CLINOVA_BENCH_ONLY names the parts to run ("level,list,register,movement,receipt"); all
// when it is not set.
bool part(const char* name)
{
    const QString only = qEnvironmentVariable("CLINOVA_BENCH_ONLY");
    // Names are compared exactly and not trimmed: "level,list" runs both parts, while "level,
    // list" runs only the first.
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QLatin1String(name));
}

double median(QList<double> values)
{
    // Sorts its own copy of the list. With an even count the upper of the two middle values is
    // taken, so 400 runs give the value at index 200; an empty list gives 0.
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

template <typename F>
double timeMs(int runs, F f)
{
    QList<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        // The run number is passed on so that an operation which stores something can use
        // different values each time. All runs count, the first cold one too, but the median keeps
        // a single slow run out of the figure.
        f(r);
        times << timer.nsecsElapsed() / 1e6;
    }
    return median(times);
}

// Runs the statement with its values and reads every row (the floor of an operation).
void bare(const QString& sql, const QVariantList& values)
{
    // The set lasts as long as the process, so a statement's text is explained at its first use
    // and not on each of its hundreds of runs. That lookup happens inside the first timed run.
    static QSet<QString> explained;
    if (qEnvironmentVariableIsSet("CLINOVA_BENCH_PLANS") && !explained.contains(sql)) {
        explained.insert(sql);
        qInfo("%s", qPrintable(sql));
        explain(sql, values);
    }
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    // A floor statement that fails would look very fast, so it ends the program instead of giving
    // a figure.
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    while (q.next())
        q.value(0);
}
} // namespace

class BenchStock : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { StockFixture::release(); }

    void stock_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("SQLite") << int(TestDb::SQLite);
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
    }
    // The order matters: data first, then the statistics, then the parts that read, and the
    // receipts last, so the rows they add are not in the earlier measurements.
    void stock()
    {
        QFETCH(int, dialect);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        QElapsedTimer made;
        made.start();
        generate();
        // After a bulk load the planner has no up-to-date statistics and could choose poor plans.
        // SQLite takes a bare ANALYZE for the whole database, whereas MariaDB has to be given the
        // table names.
        if (dialect == TestDb::SQLite)
            QVERIFY(run(QStringLiteral("ANALYZE")));
        else
            QVERIFY(run(QStringLiteral("ANALYZE TABLE StockTraceItem, InvoiceItem, Invoice, Journal, Goods, Medication")));
        // The clock started before generate() and is read after ANALYZE, so the time printed
        // covers both.
        qInfo("%s: data made in %.1f s (%d StockTraceItem, %d InvoiceItem rows)", QTest::currentDataTag(), made.elapsed() / 1000.0,
              count(QStringLiteral("StockTraceItem")), count(QStringLiteral("InvoiceItem")));
        // The server reports bytes; shifting by 20 bits gives MiB, so 134217728 prints as 128. The
        // size matters to the figures because it decides how much of the data can stay in memory.
        if (dialect == TestDb::MySQL)
            qInfo("InnoDB buffer pool: %lld MiB", value(QStringLiteral("SELECT @@innodb_buffer_pool_size")).toLongLong() >> 20);
        bool ok = false;

        // The stock level of one item from the records.
        QRandomGenerator random(7);
        if (part("level")) {
            const double level = timeMs(400, [&](int) { utils->getStockLevelFromTrace(goodsCode(int(random.bounded(goodsItems))), "Goods", &ok); });
            // The generator simply goes on from the runs above, so the floor is measured on other
            // random items than the operation. The code is drawn once a run so that all three
            // statements concern the same item.
            const double levelFloor = timeMs(400, [&](int) {
                const QString code = goodsCode(int(random.bounded(goodsItems)));
                bare(QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE Code=? AND Category=?"), {code, "Goods"});
                bare(QStringLiteral("SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem JOIN Invoice ON Invoice.MyNumber = InvoiceItem.InvoiceNumber "
                                    "JOIN Journal ON Journal.MyNumber = Invoice.MyNumber WHERE Journal.Description IN ('I', 'RF') "
                                    "AND InvoiceItem.Code = ? AND InvoiceItem.Category = ?"),
                     {code, "Goods"});
                bare(QStringLiteral("SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem,Invoice WHERE InvoiceItem.Category=? AND InvoiceItem.Code=? "
                                    "AND Invoice.MyNumber=InvoiceItem.InvoiceNumber AND Invoice.Status='P'"),
                     {"Goods", code});
            });
            // Item 7 is the one given 5,000 extra invoice lines, so this shows how the time grows
            // with the lines of an item.
            const double busy = timeMs(20, [&](int) { utils->getStockLevelFromTrace(goodsCode(7), "Goods", &ok); });
            qInfo("getStockLevelFromTrace: median %.3f ms (floor %.3f ms); the 5,000-line item %.3f ms", level, levelFloor, busy);
        }

        // The Goods price list with the records compared.
        if (part("list")) {
            const double list = timeMs(3, [&](int) { utils->priceListDocument("Goods", -1, true, &ok); });
            QVERIFY(ok);
            qInfo("priceListDocument(Goods, analyse): median %.0f ms for %d items", list, goodsItems);
        }

        // The register pair of the medicine dispensed 2,000 times since the start date.
        if (part("register")) {
            const double pair = timeMs(5, [&](int) {
                utils->drugReceivedDocument("Bench morphine", "ml", "Supplier A", 0, registerStart, &ok);
                utils->drugDispensedDocument("Bench morphine", "ml", "Supplier A", 0, registerStart, &ok);
            });
            QVERIFY(ok);
            const QString counted = QStringLiteral("(EXISTS (SELECT 1 FROM Journal j WHERE j.MyNumber=%1.InvoiceNumber AND j.Description='I') "
                                                   "OR NOT EXISTS (SELECT 1 FROM Journal j WHERE j.MyNumber=%1.InvoiceNumber "
                                                   "AND j.Description IN ('Q','RF','VI','VF')))");
            const QString since = registerStart.toString(QStringLiteral("yyyy-MM-dd"));
            const double pairFloor = timeMs(5, [&](int) {
                bare(QStringLiteral("SELECT MAX(MyNumber) FROM StockTrace WHERE MyDate < ?"), {since});
                bare(QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE TraceNumber<=? AND Schedule=? AND Description=?"),
                     {traces * 9 / 10, 0, "Bench morphine"});
                // One sum covers the lines before the start date, the other those from it on. Each
                // text has its own %1 filled before they are joined; after joining, a single arg()
                // would put the operator in place of the table name too.
                for (const char* op : {"<", ">="})
                    bare(QStringLiteral("SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem WHERE InvoiceItem.Category='Medication' "
                                        "AND InvoiceItem.Description=? AND InvoiceItem.MyDate %1 ? AND ").arg(QLatin1String(op))
                             + counted.arg(QStringLiteral("InvoiceItem")),
                         {"Bench morphine", since});
                bare(QStringLiteral("SELECT sti.Quantity, sti.TraceNumber, sti.Batch, sti.Expiry, st.MyDate, st.SP, st.Adjustment "
                                    "FROM StockTraceItem sti LEFT JOIN StockTrace st ON st.MyNumber=sti.TraceNumber "
                                    "WHERE sti.Schedule=? AND sti.Category='Medication' AND sti.Description=? AND sti.TraceNumber>? "
                                    "ORDER BY sti.TraceNumber, sti.id"),
                     {0, "Bench morphine", traces * 9 / 10});
                bare(QStringLiteral("SELECT ii.MyDate, ii.InvoiceNumber, ii.PetNumber, ii.Quantity, ii.Vet, ii.Batch, ii.Expiry, "
                                    "inv.AccountNumber, p.Name, p.Sex, p.Breed, p.Weight, p.Species "
                                    "FROM InvoiceItem ii LEFT JOIN Invoice inv ON inv.MyNumber=ii.InvoiceNumber "
                                    "LEFT JOIN Patient p ON p.PetNumber=ii.PetNumber "
                                    "WHERE ii.Category='Medication' AND ii.Description=? AND ii.MyDate >= ? AND ")
                         + counted.arg(QStringLiteral("ii")) + QStringLiteral(" ORDER BY ii.MyDate, ii.MyNumber"),
                     {"Bench morphine", since});
            });
            qInfo("drug register statements (floor): median %.0f ms", pairFloor);
            // An extra, untimed run, made to count the item elements so that the printed figure
            // shows how many lines it stands for.
            const QString dispensed = utils->drugDispensedDocument("Bench morphine", "ml", "Supplier A", 0, registerStart, &ok);
            qInfo("drug register pair: median %.0f ms (%lld dispensed lines listed)", pair, (long long)dispensed.count(QLatin1String("<item")));
        }

        // The movement document of the item with 5,000 invoice lines.
        if (part("movement")) {
            const double movement = timeMs(10, [&](int) { utils->stockItemTraceDocument(goodsCode(7), "Goods", &ok); });
            QVERIFY(ok);
            // Builds the document again and then parses it, so this figure is the whole time
            // including the rendering, not an addition to the first one.
            const double movementShown = timeMs(3, [&](int) {
                QString xml = utils->stockItemTraceDocument(goodsCode(7), "Goods", &ok);
                utils->docPrint->parseXml(xml, false);
            });
            const double movementFloor = timeMs(10, [&](int) {
                bare(QStringLiteral("SELECT st.MyDate, st.SP, st.InvoiceNumber, st.Adjustment, sti.Quantity FROM StockTrace st, StockTraceItem sti "
                                    "WHERE sti.TraceNumber=st.MyNumber AND sti.Category=? AND sti.Code=? ORDER BY sti.id"),
                     {"Goods", goodsCode(7)});
                bare(QStringLiteral("SELECT ii.MyDate, j.Description, ii.Quantity, ii.InvoiceNumber, ii.Vet FROM InvoiceItem ii, Journal j "
                                    "WHERE ii.Category=? AND ii.Code=? AND ii.InvoiceNumber=j.MyNumber AND j.Description IN ('I','RF') ORDER BY ii.MyNumber"),
                     {"Goods", goodsCode(7)});
                bare(QStringLiteral("SELECT ii.MyDate, ii.Quantity, ii.InvoiceNumber, ii.Vet, inv.Status FROM InvoiceItem ii, Invoice inv "
                                    "WHERE ii.Category=? AND ii.Code=? AND ii.InvoiceNumber=inv.MyNumber AND inv.Status='P' ORDER BY ii.MyNumber"),
                     {"Goods", goodsCode(7)});
            });
            qInfo("stockItemTraceDocument (5,000 lines): median %.1f ms (floor %.1f ms); with the engine's rendering %.0f ms", movement,
                  movementFloor, movementShown);
        }

        // A ten-line receipt.
        if (!part("receipt"))
            return;
        int stored = 0;
        const double receipt = timeMs(50, [&](int r) {
            StockReceipt receipt;
            receipt.supplier = QStringLiteral("Supplier A");
            receipt.invoiceNumber = QStringLiteral("B-%1").arg(r);
            receipt.login = QStringLiteral("sue");
            // Agrees with the ten lines below: 10 x 1 x 12.50 = 125.
            receipt.invoiceTotal = 125;
            receipt.date = QDate(2026, 12, 20);
            for (int l = 0; l < 10; ++l) {
                StockReceiptLine line;
                line.category = QStringLiteral("Goods");
                // Steps of 37 give ten different items in a receipt: run 0 takes items 0, 37, 74
                // and so on up to 333, and run 1 the same moved on by 10.
                line.code = goodsCode((r * 10 + l * 37) % goodsItems);
                line.description = QStringLiteral("Goods item");
                line.quantity = 1;
                line.cost = 12.5;
                receipt.lines << line;
            }
            // Adds 1 for each receipt committed, so the check for 50 after the timing shows that
            // no run was fast merely because it stored nothing.
            stored += receipt.store().committed();
        });
        QCOMPARE(stored, 50);
        // The floor: the same statements, each prepared once, in one transaction, and the floor
        // of OnOrder after it.
        const double receiptFloor = timeMs(50, [&](int r) {
            DbTransaction transaction;
            QSqlQuery trace;
            trace.prepare(QStringLiteral("INSERT INTO StockTrace (MyDate, SP, Notes, Supplier, InvoiceNumber, Adjustment, InvoiceTotal) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (const QVariant& v : QVariantList{"2026-12-20", "sue", "", "Supplier A", QStringLiteral("F-%1").arg(r), "N", "125.00"})
                trace.addBindValue(v);
            trace.exec();
            // The id is read for the cost of the statement alone; the lines below are written with
            // the fixed trace number 1.
            bare(Db::lastIdStatement(Db::driverOf(QSqlDatabase::database()), QStringLiteral("stocktrace_seq")), {});
            QSqlQuery update;
            // The quantities are bound as text, so the casts make the sums decimal ones.
            update.prepare(QStringLiteral("UPDATE Goods SET Quantity=Quantity+CAST(? AS DECIMAL(10,2)), OnOrder=OnOrder-CAST(? AS DECIMAL(10,2)) "
                                          "WHERE Code=?"));
            QSqlQuery line;
            line.prepare(QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Category, Quantity, UnitOfMeasure, Description, Cost, Schedule, "
                                        "Batch, Expiry, Price, MarkUp, Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int l = 0; l < 10; ++l) {
                // The same formula as in the receipts above, so both figures come from updates to
                // the same items.
                const QString code = goodsCode((r * 10 + l * 37) % goodsItems);
                update.addBindValue("1.00");
                update.addBindValue("1.00");
                update.addBindValue(code);
                update.exec();
                // After exec() the next addBindValue() starts again at the first place, so the
                // prepared statement is reused for each line. The order must follow the column
                // list, which has Code last.
                for (const QVariant& v : QVariantList{1, "Goods", "1.00", "", "Goods item", "12.500", 0, "", "", "0.00", "0.000000", code})
                    line.addBindValue(v);
                line.exec();
            }
            transaction.commit();
            QSqlQuery floor;
            // Runs after the commit, as a statement of its own, and its time counts in the run. An
            // item with OnOrder 0 went to -1 in the update above and is put back to 0 here.
            floor.exec(QStringLiteral("UPDATE Goods SET OnOrder=0 WHERE OnOrder<0"));
        });
        qInfo("StockReceipt::store (10 lines): median %.2f ms (floor %.2f ms)", receipt, receiptFloor);
    }
};

CLINOVA_TEST_MAIN(BenchStock)
#include "bench_stock.moc"

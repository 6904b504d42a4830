// Speed of the account history page and the voids, as medians on generated data (fixed seed),
// on SQLite (WAL), MariaDB and PostgreSQL:
//   - an ordinary account's history for each period, the four lists filled and its balance read
//     (Invoice::doHistoryPeriod and Utility::getBalBF), and the same two statements run bare
//     (literal text) as the floor;
//   - the cash account's "Today";
//   - a void of a 10-line invoice and of a receipt that paid three rows (Utility::voidInvoice,
//     Utility::voidReceipt, the reason and the confirmation answered through the seam), and their
//     statements run bare in one transaction as the floor.
// The ledger has the ten-year proportions: 20 rows per ordinary account, about half as many
// invoice lines as ledger rows, ten years of dates; the cash account a twentieth of the rows.
// Usage: bench_history [accounts] [cash rows] [dialects] (defaults 5000 and 5000: 100,000 ledger
// rows of ordinary accounts, a twentieth of ten years, and the cash account's share of them;
// dialects as "SQLite,MariaDB,PostgreSQL").
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "accounthistory.h"
#include "benchrows.h"
#include "clock.h"
#include "historyfixture.h"
#include "invoice.h"
#include "money.h"

namespace {
using BenchRows::exec;
using BenchRows::median;


const QDate firstDay(2015, 1, 1);
const int days = 3652; // ten years, to 2024-12-31
const QDate today(2024, 12, 18); // a Wednesday

// Multi-row inserts of one table, flushed every 500 rows.
class Rows {
public:
    explicit Rows(const QString& head)
        : m_head(head)
    {
    }
    bool add(const QString& row)
    {
        m_rows << row;
        return m_rows.size() < 500 || flush();
    }
    bool flush()
    {
        const bool ok = m_rows.isEmpty() || exec(m_head + m_rows.join(QLatin1Char(',')));
        m_rows.clear();
        return ok;
    }

private:
    QString m_head;
    QStringList m_rows;
};

struct Data {
    int accounts = 0;
    int journal = 0;
    int lines = 0;
    QList<int> voidInvoices; // 10-line invoices for the page's voids, then as many for the floor
    QList<int> voidReceipts; // receipts that paid three rows each, the same way
};

// The ledger, the invoices and their lines, 1,800 Goods items, and the documents to void.
bool generate(int accounts, int cashRows, QRandomGenerator& random, Data* data)
{
    DbTransaction tx;
    Rows goods(QStringLiteral("INSERT INTO Goods (Code,Active,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,"
                              "Price,Quantity,ReOrder,ToQuantity,Tax1,Tax2,Supplier,Remarks) VALUES "));
    for (int i = 0; i < 1800; ++i) {
        if (!goods.add(QStringLiteral("('B%1','Y','Item %1','','each','',10.00,100000,5,20,'Y','N','','')").arg(i, 4, 10, QLatin1Char('0'))))
            return false;
    }
    Rows journal(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Status,CrossRef) VALUES "));
    Rows invoices(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) VALUES "));
    Rows lines(QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,"
                              "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) VALUES "));
    int invoiceNumber = 0, receiptNumber = 0, otherNumber = 0;
    auto date = [&](int day) { return firstDay.addDays(day).toString(Qt::ISODate); };
    auto invoiceWithLines = [&](int account, const QString& when, int count, int* number) {
        *number = ++invoiceNumber;
        if (!invoices.add(QStringLiteral("(%1,'%2',%3,%4,'C',0.14,0,'bench')").arg(*number).arg(when).arg(account * 10).arg(account)))
            return false;
        QList<int> codes;
        while (codes.size() < count) {
            const int c = random.bounded(1800);
            if (!codes.contains(c))
                codes << c;
        }
        for (int c : codes) {
            ++data->lines;
            if (!lines.add(QStringLiteral("('%1',%2,%3,'JV',%4,'Goods','B%5','each','',10.00,0,'ITEM','','Y','N','','')")
                               .arg(when)
                               .arg(*number)
                               .arg(account * 10)
                               .arg(1 + c % 3)
                               .arg(c, 4, 10, QLatin1Char('0'))))
                return false;
        }
        return true;
    };
    auto ledger = [&](int account, const char* code, const QString& when, double amount, int number, int crossRef,
                      const char* status) {
        ++data->journal;
        return journal.add(QStringLiteral("(%1,'%2','%3',%4,%5,'%6',%7)")
                               .arg(account)
                               .arg(QLatin1String(code), when, Money::sqlAmount(amount))
                               .arg(number)
                               .arg(QLatin1String(status))
                               .arg(crossRef));
    };

    // Ordinary accounts (2 to accounts+1): 20 rows each over ten years, mostly invoices paid by
    // the receipt that follows; a few quotes, returns, interest rows, voided and open invoices.
    for (int account = 2; account <= accounts + 1; ++account) {
        if (!ledger(account, "CR", date(0), 0, ++otherNumber + 5000000, 0, "P"))
            return false;
        int day = random.bounded(days / 20);
        for (int k = 1; k < 20; ++k, day += random.bounded(days / 10)) {
            const QString when = date(qMin(day, days - 1));
            const int kind = random.bounded(100);
            const char* status = day < days - 30 ? "P" : "";
            if (kind < 55) {
                int number = 0;
                if (!invoiceWithLines(account, when, 1, &number))
                    return false;
                const bool open = random.bounded(20) == 0 || day >= days - 30;
                const bool voided = !open && random.bounded(30) == 0;
                if (!ledger(account, voided ? "VI" : "I", when, 30, number, open ? 0 : receiptNumber + 1, status))
                    return false;
            } else if (kind < 85) {
                if (!ledger(account, random.bounded(40) == 0 ? "VR" : "R", when, -30, ++receiptNumber, 0, status))
                    return false;
            } else if (kind < 92) {
                int number = 0;
                if (!invoiceWithLines(account, when, 1, &number) || !ledger(account, "Q", when, 45, number, 0, status))
                    return false;
            } else if (kind < 97) {
                if (!ledger(account, "RF", when, -12.5, ++otherNumber + 5000000, 0, status))
                    return false;
            } else if (!ledger(account, "IA", when, 1.5, ++otherNumber + 5000000, receiptNumber, status)) {
                return false;
            }
        }
    }
    // The cash account: rows evenly over ten years, a sale and its receipt.
    for (int k = 0; k < cashRows; k += 2) {
        const QString when = date(qMin(days - 1, k * days / cashRows));
        int number = 0;
        const char* status = k * days / cashRows < days - 1 ? "P" : "";
        if (!invoiceWithLines(1, when, 1, &number) || !ledger(1, "I", when, 20, number, receiptNumber + 1, status)
            || !ledger(1, "R", when, -20, ++receiptNumber, 0, status))
            return false;
    }
    // To void: 10-line invoices and receipts that paid three rows, of accounts spread over all.
    for (int i = 0; i < 400; ++i) {
        const int account = 2 + (i * 7919) % accounts;
        const QString when = date(days - 5);
        int number = 0;
        if (!invoiceWithLines(account, when, 10, &number) || !ledger(account, "I", when, 100, number, 0, ""))
            return false;
        data->voidInvoices << number;
        const int receipt = ++receiptNumber;
        for (int r = 0; r < 3; ++r) {
            if (!ledger(account, r == 2 ? "IA" : "I", when, 10, ++otherNumber + 5000000, receipt, ""))
                return false;
        }
        if (!ledger(account, "R", when, -30, receipt, 0, ""))
            return false;
        data->voidReceipts << receipt;
    }
    data->accounts = accounts;
    if (!goods.flush() || !journal.flush() || !invoices.flush() || !lines.flush() || !tx.commit())
        return false;
    if (Db::isPostgres(Db::currentDriver()))
        return exec(QStringLiteral("ANALYZE"));
    if (Db::isMySql(Db::currentDriver()))
        return exec(QStringLiteral("ANALYZE TABLE Journal, InvoiceItem, Invoice, Goods"));
    return exec(QStringLiteral("ANALYZE"));
}

// The history statement of an account with its values written in.
QString literalHistory(int account, AccountHistory::Period period)
{
    QVariantList values;
    QString sql = AccountHistory::statement(account, period, today, &values);
    for (const QVariant& v : values) {
        const QString literal = v.typeId() == QMetaType::Int ? v.toString() : QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, literal);
    }
    return sql;
}

// The history and balance statements of an account, run bare.
bool bareHistory(int account, AccountHistory::Period period)
{
    QSqlQuery q;
    if (!exec(q, literalHistory(account, period)))
        return false;
    while (q.next()) { }
    QString balance = Money::balanceStatement(true);
    balance.replace(balance.indexOf(QLatin1Char('?')), 1, QString::number(account));
    return exec(q, balance) && q.next();
}

// A transaction of literal statements.
bool bareTransaction(const std::function<bool(QSqlQuery&)>& body)
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlError error;
    if (!Db::beginWrite(db, &error))
        return false;
    QSqlQuery q;
    const bool ok = body(q);
    q.finish();
    if (ok)
        return db.commit();
    db.rollback();
    return false;
}

bool bareInvoiceVoid(int number)
{
    return bareTransaction([&](QSqlQuery& q) {
        if (!exec(q, QStringLiteral("UPDATE Journal SET Description='VI' WHERE MyNumber=%1 AND Description='I'").arg(number))
            || !exec(q, QStringLiteral("SELECT Category,Code,Quantity FROM InvoiceItem WHERE InvoiceNumber=%1").arg(number)))
            return false;
        QList<QPair<QString, QString>> changes;
        while (q.next())
            changes << qMakePair(q.value(1).toString(), q.value(2).toString());
        std::sort(changes.begin(), changes.end());
        for (const auto& change : changes) {
            if (!exec(q, QStringLiteral("UPDATE Goods SET Quantity=Quantity+%1 WHERE Code='%2'").arg(change.second, change.first)))
                return false;
        }
        return true;
    });
}

bool bareReceiptVoid(int number, int account)
{
    return bareTransaction([&](QSqlQuery& q) {
        return exec(q, QStringLiteral("UPDATE Journal SET Description='VR' WHERE MyNumber=%1 AND Description='R'").arg(number))
            && exec(q, QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE AccountNumber=%1 AND CrossRef=%2 "
                                      "AND (Description='I' OR Description='IA')")
                           .arg(account)
                           .arg(number));
    });
}

// The query plan of the history statement, one line.
QString plan(int account, AccountHistory::Period period)
{
    const QString explain = Db::isSqlite(Db::currentDriver()) ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ");
    QSqlQuery q;
    if (!q.exec(explain + literalHistory(account, period)))
        return q.lastError().text();
    QStringList lines;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            if (!q.value(c).isNull())
                cells << q.value(c).toString().trimmed();
        lines << cells.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral(" | "));
}
} // namespace

int main(int argc, char** argv)
{
    TestSupport::isolate();
    QApplication app(argc, argv);
    const int accounts = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    const int cashRows = argc > 2 ? QByteArray(argv[2]).toInt() : accounts;
    const QStringList only = argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(',')) : QStringList();
    printf("history bench: %d accounts, %d cash account rows; medians in ms\n", accounts, cashRows);
    for (TestDb::Dialect dialect : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        const QString name = TestDb::dialectName(dialect);
        if (!only.isEmpty() && !only.contains(name))
            continue;
        TestDb db;
        QString why;
        if (db.open(dialect, &why) != TestDb::Ok || !ClientDocFixture::start(db, &why)) {
            printf("%-10s skipped: %s\n", qPrintable(name), qPrintable(why));
            ClientDocFixture::release();
            continue;
        }
        QRandomGenerator random(20241218);
        QElapsedTimer made;
        made.start();
        Data data;
        if (!generate(accounts, cashRows, random, &data)) {
            printf("%-10s: generating failed\n", qPrintable(name));
            ClientDocFixture::release();
            continue;
        }
        printf("%-10s generated in %.1f s: %d ledger rows, %d invoice lines\n", qPrintable(name), made.elapsed() / 1000.0,
            data.journal, data.lines);
        Clock::set(QDateTime(today, QTime(10, 0)));
        utils->login = QStringLiteral("admin");
        DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("getText"))
                return QStringLiteral("bench");
            return QVariant(0); // "Ok" of the receipt confirmation
        });
        {
            Invoice page;
            QElapsedTimer t;
            const int runs = 300;
            const char* periods[] = {"Today", "This Week", "This Month", "This Year", "Forever"};
            for (int period = 0; period < 5; ++period) {
                page.HistoryComboBox->setCurrentIndex(period);
                QList<double> pageTimes, bareTimes;
                int shown = 0;
                for (int i = 0; i < runs; ++i) {
                    const int account = 2 + (i * 7919 + period) % accounts;
                    t.start();
                    page.doHistoryPeriod(account);
                    utils->getBalBF(account, true);
                    pageTimes << t.nsecsElapsed() / 1e6;
                    shown += page.InvoiceListView->topLevelItemCount() + page.ReceiptListView->topLevelItemCount()
                        + page.QuoteListView->topLevelItemCount() + page.ReturnListView->topLevelItemCount();
                    t.start();
                    if (!bareHistory(account, AccountHistory::Period(period)))
                        return 1;
                    bareTimes << t.nsecsElapsed() / 1e6;
                }
                printf("  account, %-10s page %.3f  bare %.3f  (%.1f rows)\n", periods[period], median(pageTimes), median(bareTimes),
                    double(shown) / runs);
            }
            page.HistoryComboBox->setCurrentIndex(AccountHistory::Today);
            QList<double> cashTimes, cashLists, cashBare;
            for (int i = 0; i < 50; ++i) {
                t.start();
                page.doHistoryPeriod(1);
                cashLists << t.nsecsElapsed() / 1e6;
                utils->getBalBF(1, true);
                cashTimes << t.nsecsElapsed() / 1e6;
                t.start();
                if (!bareHistory(1, AccountHistory::Today))
                    return 1;
                cashBare << t.nsecsElapsed() / 1e6;
            }
            printf("  cash account Today   page %.3f (lists alone %.3f)  bare %.3f  (%d rows)\n", median(cashTimes),
                median(cashLists), median(cashBare),
                page.InvoiceListView->topLevelItemCount() + page.ReceiptListView->topLevelItemCount());

            // Voids, taking turns between the page's operation and the bare floor.
            QList<double> invoiceVoid, invoiceBare, receiptVoid, receiptBare;
            const int voids = data.voidInvoices.size() / 2;
            for (int i = 0; i < voids; ++i) {
                const int number = data.voidInvoices.at(2 * i + (i % 2));
                const int bareNumber = data.voidInvoices.at(2 * i + 1 - (i % 2));
                t.start();
                utils->voidRight();
                utils->voidInvoice(number);
                invoiceVoid << t.nsecsElapsed() / 1e6;
                t.start();
                if (!bareInvoiceVoid(bareNumber))
                    return 1;
                invoiceBare << t.nsecsElapsed() / 1e6;
                const int receipt = data.voidReceipts.at(2 * i + (i % 2));
                const int bareReceipt = data.voidReceipts.at(2 * i + 1 - (i % 2));
                const int account = 2 + ((2 * i + 1 - (i % 2)) * 7919) % accounts;
                t.start();
                utils->voidRight();
                utils->voidReceipt(receipt);
                receiptVoid << t.nsecsElapsed() / 1e6;
                t.start();
                if (!bareReceiptVoid(bareReceipt, account))
                    return 1;
                receiptBare << t.nsecsElapsed() / 1e6;
            }
            // The documents voided, and the rows their receipts paid that are still linked (the
            // receipts to void were numbered last, in one run).
            QVariantList voidNumbers{data.voidInvoices.first(), data.voidInvoices.last()};
            const int voided = ClientDocFixture::count(QStringLiteral("Journal"),
                QStringLiteral("Description='VI' AND MyNumber>=? AND MyNumber<=?"), voidNumbers);
            const int reopened = ClientDocFixture::count(QStringLiteral("Journal"), QStringLiteral("CrossRef>=?"),
                {data.voidReceipts.first()});
            printf("  void 10-line invoice  %.3f  bare %.3f   void receipt (3 rows)  %.3f  bare %.3f  (%d voided, %d left "
                   "linked)\n",
                median(invoiceVoid), median(invoiceBare), median(receiptVoid), median(receiptBare), voided, reopened);
            if (DialogSeam::history().size() != 2 * voids) // reason, confirmation ... and nothing else
                printf("  unexpected messages: %lld\n", qlonglong(DialogSeam::history().size()));
            printf("  plan, account This Month: %s\n", qPrintable(plan(2, AccountHistory::ThisMonth)));
            printf("  plan, cash Today: %s\n", qPrintable(plan(1, AccountHistory::Today)));
            fflush(stdout);
        }
        ClientDocFixture::release();
    }
    return 0;
}

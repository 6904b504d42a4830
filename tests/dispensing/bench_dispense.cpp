// Speed of the dispense page's database work, as medians on generated data (fixed seed), on
// SQLite (WAL), MariaDB and PostgreSQL:
//   - a save-only store of 10 Goods lines for a patient without a pending invoice, through the
//     page (Dispense::saveInvoice), through the store alone (DispenseStore::store), and the same
//     statements run bare (literal text, no binding) as the floor;
//   - the pending search, Dispense::checkPending, and reading an invoice's lines (Edit and pull,
//     the engine's build and completion sum).
// Usage: bench_dispense [invoices] (default 25000: a tenth of ten years; 4 lines each).
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "benchrows.h"
#include "dispensefixture.h"

namespace {
using BenchRows::exec;
using BenchRows::median;
using BenchRows::time;



// Invoices (a tenth pending), their lines, 1,800 Goods items; multi-row inserts in one
// transaction.
bool generate(int invoices, QRandomGenerator& random)
{
    DbTransaction tx;
    QStringList rows;
    // Both the Goods and the invoice rows collect in this one list, so each table must be flushed
    // before the next one's rows are added. An empty list succeeds without a statement, since an
    // INSERT with nothing after VALUES is an error.
    auto flush = [&](const QString& head) {
        const bool ok = rows.isEmpty() || exec(head + rows.join(QLatin1Char(',')));
        rows.clear();
        return ok;
    };
    const QString goods = QStringLiteral("INSERT INTO Goods (Code,Active,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,"
                                         "Price,Quantity,ReOrder,ToQuantity,Tax1,Tax2,Supplier,Remarks) VALUES ");
    // Codes run from B0000 to B1799, padded to four digits; the invoice lines below and tenLines
    // build theirs the same way, so each of their codes finds its item. Prices fall between 1.00
    // and 500.99.
    for (int i = 0; i < 1800; ++i) {
        rows << QStringLiteral("('B%1','Y','Item %1','','each','',%2,100000,5,20,'Y','N','','')")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(1 + random.bounded(50000) / 100.0, 0, 'f', 2);
        if (rows.size() == 500 && !flush(goods))
            return false;
    }
    // 1,800 rows make three full batches of 500, and this writes the last 300.
    if (!flush(goods))
        return false;
    const QString invoice
        = QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) VALUES ");
    const QString item = QStringLiteral(
        "INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,"
        "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) VALUES ");
    QStringList items;
    for (int n = 1; n <= invoices; ++n) {
        // With 25000 invoices the pets run from 1000 to 13499, about two invoices for each. The
        // search timings in main draw from the same range, so both must change together.
        const int pet = 1000 + random.bounded(invoices / 2);
        // Spreads the invoices evenly over 3650 days in integer arithmetic: of 25000, number 1
        // falls on 2015-01-01, number 7 a day later and number 25000 on 2024-12-29.
        const QString date = QDate(2015, 1, 1).addDays(n * 3650 / invoices).toString(Qt::ISODate);
        rows << QStringLiteral("(%1,'%2',%3,%4,'%5',0.14,0,'bench')")
                    .arg(n)
                    .arg(date)
                    .arg(pet)
                    .arg(pet / 2)
                    .arg(n % 10 == 0 ? QStringLiteral("P") : QStringLiteral("C"));
        // Lines have a list of their own because they grow four times as fast as the invoices: 500
        // are reached after 125 invoices, so lines are inserted before the invoice rows they refer
        // to.
        for (int l = 0; l < 4; ++l)
            items << QStringLiteral("('%1',%2,%3,'JV',1,'Goods','B%4','each','',%5,0,'ITEM','','Y','N','','')")
                         .arg(date)
                         .arg(n)
                         .arg(pet)
                         .arg(random.bounded(1800), 4, 10, QLatin1Char('0'))
                         .arg(random.bounded(50000) / 100.0, 0, 'f', 2);
        if (rows.size() == 500 && !flush(invoice))
            return false;
        if (items.size() >= 500) {
            if (!exec(item + items.join(QLatin1Char(','))))
                return false;
            items.clear();
        }
    }
    // Writes what is left of both lists when the count is not a multiple of the batch size.
    if (!flush(invoice) || (!items.isEmpty() && !exec(item + items.join(QLatin1Char(',')))))
        return false;
    // Rows inserted with their own MyNumber don't advance a PostgreSQL sequence. After setval to
    // 25000 the next invoice stored without a number gets 25001 and can't repeat a generated one.
    if (!tx.commit())
        return false;
    // The sequences past the generated numbers (PostgreSQL).
    if (Db::isPostgres(Db::currentDriver()))
        return exec(QStringLiteral("SELECT setval('invoice_mynumber_seq', %1)").arg(invoices));
    return true;
}

// Ten distinct Goods lines.
QList<QStringList> tenLines(QRandomGenerator& random)
{
    QList<QStringList> lines;
    QList<int> codes;
    // Draws again on a repeated code, so the stock updates of one invoice touch ten different
    // Goods rows.
    while (codes.size() < 10) {
        const int c = random.bounded(1800);
        if (!codes.contains(c))
            codes << c;
    }
    // The order is code, description, quantity, price, which fill, bareStore and main read by
    // position. Code 7 gives B0007, "Item 7", "2" (1 + 7 % 3) and "17.00" (10 + 7 % 90).
    for (int c : codes)
        lines << QStringList{QStringLiteral("B%1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("Item %1").arg(c),
            QString::number(1 + c % 3), QStringLiteral("%1.00").arg(10 + c % 90)};
    return lines;
}

// Adds to what the page's list already holds, so the list must be empty before each call; main
// checks that after every save.
void fill(Dispense& page, const QList<QStringList>& lines)
{
    for (const QStringList& l : lines)
        DispenseFixture::line(page, QStringLiteral("Goods"), l.at(0), l.at(1), l.at(2), l.at(3));
}

// The store's statements run bare: literal values, no binding, one transaction.
bool bareStore(int pet, const QList<QStringList>& lines)
{
    // The default connection, which the QSqlQuery below also uses, so its statements belong to the
    // transaction begun here.
    QSqlDatabase db = QSqlDatabase::database();
    const QString driver = Db::driverOf(db);
    QSqlError error;
    if (!Db::beginWrite(db, &error))
        return false;
    QSqlQuery q;
    // MAX returns one row even when nothing matches, with NULL in it, so next() succeeds for a
    // patient without a pending invoice. The value is not used; the query is here for its cost.
    bool ok = q.exec(QStringLiteral("SELECT MAX(MyNumber) FROM Invoice WHERE PetNumber=%1 AND Status='P'").arg(pet)) && q.next();
    // The database numbers the invoice, and the number is read back on the same connection for the
    // lines to refer to.
    ok = ok
        && q.exec(QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                                 "VALUES ('2024-06-12',%1,42,'P','0.14','0','bench')")
                      .arg(pet))
        && q.exec(Db::lastIdStatement(driver, QStringLiteral("invoice_mynumber_seq"))) && q.next();
    const int number = ok ? q.value(0).toInt() : 0;
    // Once ok is false the remaining statements are skipped, so the number 0 set after a failure
    // never reaches a line. The last arg call fills %3 to %6 together, and %6 appears twice: "Item
    // 7" is stored as "ITEM 7" and "ITEM 7 (A)".
    for (const QStringList& l : lines) {
        ok = ok
            && q.exec(QStringLiteral(
                "INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,"
                "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                "VALUES ('2024-06-12',%1,%2,'JV','%3','Goods','%4','each','elk','%5','0','%6','%6 (A)','Y','N','','')")
                          .arg(number)
                          .arg(pet)
                          .arg(l.at(2), l.at(0), l.at(3), l.at(1).toUpper()));
    }
    QList<QStringList> sorted = lines;
    // Stock is updated in code order, so two such transactions can't lock the same Goods rows in
    // opposite orders and block each other. The padded codes sort as text just as they do as
    // numbers.
    std::sort(sorted.begin(), sorted.end(), [](const QStringList& a, const QStringList& b) { return a.at(0) < b.at(0); });
    // The quantity is joined to a minus sign and added as text, which the database converts:
    // 100000 plus '-2' leaves 99998.
    for (const QStringList& l : sorted)
        ok = ok
            && q.exec(
                QStringLiteral("UPDATE Goods SET Quantity=Quantity+'-%1' WHERE Code='%2' AND Active='Y'").arg(l.at(2), l.at(0)));
    // Lets go of the statement and any open result before the transaction ends, on success and
    // failure alike.
    q.finish();
    if (ok)
        return db.commit();
    db.rollback();
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    TestSupport::isolate();
    QApplication app(argc, argv);
    const int invoices = argc > 1 ? QByteArray(argv[1]).toInt() : 25000;
    printf("dispense bench: %d invoices, %d lines, 1800 Goods; medians in ms\n", invoices, invoices * 4);
    for (TestDb::Dialect dialect : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        // Opened anew for each database. One that can't be opened or filled is skipped and the
        // next one tried, while a failed store later on ends the whole run with 1.
        TestDb db;
        QString why;
        if (db.open(dialect, &why) != TestDb::Ok || !ClientDocFixture::start(db, &why)) {
            printf("%-10s skipped: %s\n", qPrintable(TestDb::dialectName(dialect)), qPrintable(why));
            ClientDocFixture::release();
            continue;
        }
        // Seeded again for each database, so all of them get the same rows and the same ten-line
        // stores.
        QRandomGenerator random(20240612);
        QElapsedTimer made;
        made.start();
        if (!DispenseFixture::owner(42, QStringLiteral("Smith")) || !generate(invoices, random)) {
            printf("%-10s: generating failed\n", qPrintable(TestDb::dialectName(dialect)));
            ClientDocFixture::release();
            continue;
        }
        const double generated = made.elapsed() / 1000.0;
        utils->login = QStringLiteral("bench");
        {
            // The page lives in this inner block so that it is destroyed before the fixture is
            // released and the database object goes.
            Dispense page;
            const int runs = 200;
            // Far above the generated pets at the default size. Each store takes the next number,
            // so none finds a pending invoice left by another.
            int pet = 500000;

            // The store through the page, the store alone and the bare floor, taking turns in
            // which comes first, each for a patient of its own without a pending invoice.
            QList<double> pageTimes, storeTimes, bareTimes;
            QElapsedTimer t;
            for (int i = 0; i < runs; ++i) {
                const QList<QStringList> lines = tenLines(random);
                // Converted before any timer starts, so the store's time covers only the call
                // itself. Vet, unit and date are the same as the literals in bareStore.
                QList<DispenseStore::Line> storeLines;
                for (const QStringList& l : lines) {
                    DispenseStore::Line s;
                    s.vet = QStringLiteral("JV");
                    s.quantity = l.at(2).toDouble();
                    s.description = l.at(1);
                    s.price = l.at(3).toDouble();
                    s.category = QStringLiteral("Goods");
                    s.code = l.at(0);
                    s.unit = QStringLiteral("each");
                    s.date = QStringLiteral("2024-06-12");
                    s.descriptionAlt = l.at(1) + QStringLiteral(" (A)");
                    s.unitAlt = QStringLiteral("elk");
                    s.tax1 = QStringLiteral("Y");
                    s.tax2 = QStringLiteral("N");
                    storeLines << s;
                }
                // All three ways store the same lines. Run 0 goes page, store, bare; run 1 store,
                // bare, page; run 2 bare, page, store, so none always gains from a warm cache.
                for (int turn = 0; turn < 3; ++turn) {
                    switch ((i + turn) % 3) {
                    case 0: {
                        utils->setDetails(42, ++pet);
                        fill(page, lines);
                        QCoreApplication::processEvents(); // laid out, as on screen before Save is pressed
                        t.start();
                        page.saveInvoice();
                        pageTimes << t.nsecsElapsed() / 1e6;
                        // An emptied list is taken as the sign that the save went through; lines
                        // left behind would also be saved again with the next run's.
                        if (page.list->topLevelItemCount() != 0) {
                            printf("page store failed\n");
                            return 1;
                        }
                        break;
                    }
                    case 1: {
                        DispenseStore::Request request;
                        request.account = 42;
                        request.pet = ++pet;
                        request.tax1 = 0.14;
                        request.cashier = QStringLiteral("bench");
                        request.today = QStringLiteral("2024-06-12");
                        t.start();
                        const bool stored = DispenseStore::store(request, storeLines).committed();
                        storeTimes << t.nsecsElapsed() / 1e6;
                        if (!stored) {
                            printf("store failed\n");
                            return 1;
                        }
                        break;
                    }
                    default: {
                        t.start();
                        const bool bare = bareStore(++pet, lines);
                        bareTimes << t.nsecsElapsed() / 1e6;
                        if (!bare) {
                            printf("bare store failed\n");
                            return 1;
                        }
                    }
                    }
                }
            }

            // The step of 7919 scatters the calls over the generated pets instead of walking
            // neighbouring rows: with 25000 invoices, i = 1 asks for pet 8919 and i = 2 for 4338.
            const double search
                = time(1000, [&](int i) { DispenseStore::pendingInvoice(42, 1000 + (i * 7919) % (invoices / 2)); });
            // The patient is set through the shared utils object before each call, as checkPending
            // takes no argument.
            const double pending = time(1000, [&](int i) {
                utils->patientNumber = 1000 + (i * 7919) % (invoices / 2);
                page.checkPending();
            });
            const double read = time(1000, [&](int i) {
                QSqlQuery q;
                q.prepare(QStringLiteral(
                    "SELECT Quantity,Category,Code,Discount,Vet,Description FROM InvoiceItem WHERE InvoiceNumber=? "
                    "ORDER BY MyNumber"));
                // The added 1 keeps the number within 1 to invoices, the range generate filled.
                q.addBindValue(1 + (i * 7919) % invoices);
                q.exec();
                // Steps through the rows so that fetching them is timed too, not just running the
                // query.
                while (q.next()) { }
            });
            const double sum = time(1000, [&](int i) {
                QSqlQuery q;
                q.prepare(QStringLiteral("SELECT SUM(Price) FROM InvoiceItem WHERE InvoiceNumber=?"));
                q.addBindValue(1 + (i * 7919) % invoices);
                q.exec();
                q.next();
            });
            printf("%-10s generated in %.1f s\n", qPrintable(TestDb::dialectName(dialect)), generated);
            printf("  10-line save  page %.2f  store %.2f  bare %.2f  (page/bare %.2f)\n", median(pageTimes), median(storeTimes),
                median(bareTimes), median(pageTimes) / median(bareTimes));
            printf("  pending search %.3f  checkPending %.3f  lines of an invoice %.3f  sum of an invoice %.3f\n", search,
                pending, read, sum);
            // Shows each database's figures as soon as they are ready, even when the output goes
            // to a file or pipe.
            fflush(stdout);
        }
        ClientDocFixture::release();
    }
    return 0;
}

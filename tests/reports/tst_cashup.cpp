// The daily cash-up and the cash-up by date through Utility::cashUp and Utility::cashDate: the
// mode question, the six documents and their heads, the ledger update and the queue clean-up of a
// processing run, the tax-authority files, the failure paths, the roving question; on SQLite,
// MariaDB and PostgreSQL.
#include <QApplication>
#include <QDateEdit>
#include <QSqlQuery>

#include "cashuprun.h"
#include "formsdata.h"
#include "invariants.h"
#include "receiptstore.h"
#include "reportharness.h"

using namespace ClientDocFixture;
using namespace ReportData;

namespace {
// The clock given to most of the tests, late on a working day. The expected texts "Mon Mar 4 2024"
// and the file names of March 2024 follow from it.
const QDateTime monday(QDate(2024, 3, 4), QTime(17, 45));

// Journal's status per key ("MyNumber Description"), to see what a run changed.
QMap<QString, QString> statuses()
{
    // Number and kind together form the key, because an invoice and a receipt may share a number.
    // Both texts are trimmed so that a character column padded with blanks compares equal. A row
    // without a number would appear under 0.
    QMap<QString, QString> map;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT MyNumber, Description, Status FROM Journal"));
    while (q.next())
        map.insert(QString::number(q.value(0).toInt()) + QLatin1Char(' ') + q.value(1).toString().trimmed(),
                   q.value(2).toString().trimmed());
    return map;
}

int rows(const QString& table, const QString& where = QString())
{
    return count(table, where);
}

// Arms a trigger that refuses every update of Journal (the ledger update).
bool refuseJournalUpdates(int dialect)
{
    // Reads and inserts on Journal go on working with the trigger in place, so a run can build its
    // documents and fails only where it marks the rows.
    if (dialect == TestDb::SQLite)
        return run(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON Journal BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    if (dialect == TestDb::MySQL)
        return run(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON Journal FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    // PostgreSQL attaches a trigger to a function, so the function is created first, and the &&
    // skips the trigger when that failed.
    return run(QStringLiteral("CREATE FUNCTION refuse_update() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                              "LANGUAGE plpgsql"))
        && run(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON Journal FOR EACH ROW EXECUTE FUNCTION refuse_update()"));
}
} // namespace

// Each test opens a database, starts the harness with a fixed clock, stores its rows, queues the
// answers for the dialogs and then calls cashUp or cashDate. The documents, messages and date
// dialogs collected in h are compared afterwards. A "_data" slot supplies the rows for the slot of
// the same name.
class TestCashUp : public QObject
{
    Q_OBJECT

    ReportHarness h;

    // Gives the documents' types in the order they were shown, so one comparison checks both which
    // documents came and their sequence.
    QStringList types() const
    {
        QStringList list;
        for (const QString& xml : h.documents)
            list << ReportHarness::attribute(xml, QStringLiteral("head"), 0, QStringLiteral("type"));
        return list;
    }

private slots:
    // Runs before every data row, not just once per test, so no answers, documents or hooks of one
    // dialect reach the next.
    void init() { h.reset(); }
    void cleanup()
    {
        // The test framework calls this after a failed test as well, so the harness is stopped on
        // that path too. The check on the cursor thereby covers every test in the class.
        h.stop();
        QCOMPARE(QApplication::overrideCursor(), nullptr); // no wait cursor left
    }

    // ---- the mode question ----

    void cancel_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QVariant>("answer");
        // Counts through the enum from SQLite to PostgreSQL, two rows per dialect. A string answer
        // names the button to press; an empty QVariant stands for closing the question without a
        // button, and both must end in the same way.
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QStringLiteral(" cancel"))) << d
                                                                                                        << QVariant(QStringLiteral("&Cancel"));
            QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QStringLiteral(" escape"))) << d << QVariant();
        }
    }
    void cancel()
    {
        QFETCH(int, dialect);
        QFETCH(QVariant, answer);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, monday));
        QVERIFY(FormsData::day());
        // Lays out what a run could touch: a closed queue entry that a clean-up would delete, and
        // the tax files switched on with their folder present. The empty folder at the end then
        // shows that nothing was written, not that writing was impossible.
        QVERIFY(queueEntry(QStringLiteral("ConsultQ"), QStringLiteral("C")));
        settings->setValue(QStringLiteral("/Global/HMRC"), true);
        QVERIFY(QDir().mkpath(ReportHarness::documentsFolder()));
        const auto before = statuses();
        Db::setStatementHook(nullptr);
        h.answers << answer;
        utils->cashUp(false);
        const auto shown = ReportHarness::messages();
        // Exactly two messages, the question and the notice of the cancellation. A further one
        // would mean the run had gone on.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).caption, QStringLiteral("Clinova - Cash Up"));
        QCOMPARE(shown.at(0).text, QStringLiteral("Please select the mode for cash up"));
        // The order matters to the other tests, which answer by index: 0 is Print/Process and 1 is
        // Preview.
        QCOMPARE(shown.at(0).buttons, QStringList({"&Print/Process", "Pre&view", "&Cancel"}));
        QCOMPARE(shown.at(1).caption, QStringLiteral("Clinova - Cash Up"));
        QCOMPARE(shown.at(1).text, QStringLiteral("Operation cancelled"));
        QCOMPARE(shown.at(1).buttons, QStringList({"OK"}));
        QVERIFY(h.documents.isEmpty());
        QCOMPARE(statuses(), before);
        QCOMPARE(rows(QStringLiteral("ConsultQ")), 1);
        QVERIFY(QDir(ReportHarness::documentsFolder()).isEmpty());
    }

    // ---- processing and preview runs ----

    void processing_data() { addDialectRows(); }
    // Runs a preview, a processing run and a second processing run on the same data. The preview's
    // documents serve as the expected text for the later runs, so the order of the three is part
    // of the test.
    void processing()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, monday));
        QVERIFY(FormsData::day());
        // An open row of yesterday, queue entries: TheatreQ only closed ones, ConsultQ one waiting.
        QVERIFY(journal(2, QStringLiteral("I"), QStringLiteral("2024-03-01"), QStringLiteral("5.00"), 501));
        for (const char* status : {"C", "C"})
            QVERIFY(queueEntry(QStringLiteral("TheatreQ"), QLatin1String(status)));
        // Of the three entries in ConsultQ the middle one is open. The clean-up has to remove the
        // ones on both sides of it and leave it there.
        QVERIFY(queueEntry(QStringLiteral("ConsultQ"), QStringLiteral("C")));
        QVERIFY(queueEntry(QStringLiteral("ConsultQ"), QStringLiteral("O")));
        QVERIFY(queueEntry(QStringLiteral("ConsultQ"), QStringLiteral("C")));
        const auto before = statuses();

        // A preview run changes nothing.
        h.answers << QStringLiteral("Pre&view");
        utils->cashUp(false);
        QCOMPARE(types(), QStringList({"cashup1", "cashup2", "cashup3", "cashup4", "cashup5", "cashup6"}));
        QCOMPARE(h.shownTypes, QStringList({"Cashup1", "Cashup2", "Cashup3", "Cashup4", "Cashup5", "Cashup6"}));
        for (const QString& xml : h.documents)
            QCOMPARE(ReportHarness::attribute(xml, QStringLiteral("head"), 0, QStringLiteral("auto")), QStringLiteral("no"));
        // After the preview the ledger and both queues are as they were, which also makes them
        // valid starting values for the processing run.
        QCOMPARE(statuses(), before);
        QCOMPARE(rows(QStringLiteral("TheatreQ")), 2);
        QCOMPARE(rows(QStringLiteral("ConsultQ")), 3);
        const QStringList previewDocs = h.documents;

        // The processing run shows the same documents, then marks and cleans.
        h.documents.clear();
        h.answers << QStringLiteral("&Print/Process");
        utils->cashUp(false);
        QCOMPARE(h.documents.size(), 6);
        // The auto attribute of the head is the one difference allowed between the two modes.
        // Replacing it in the preview's text and comparing the whole document would show any other
        // difference, down to a blank.
        for (int i = 0; i < 6; ++i) {
            QString expected = previewDocs.at(i);
            expected.replace(QStringLiteral("auto=\"no\""), QStringLiteral("auto=\"nocancel\""));
            QCOMPARE(h.documents.at(i), expected);
        }
        QVERIFY(ReportHarness::messages().size() == 2); // the two mode questions, no error
        const auto after = statuses();
        // Marked: the open rows of the day that the documents were built from. Rows of other
        // days, quotes and voided rows are in no document and keep their status.
        const QStringList unread{"501 I", "112 I", "113 I", "209 R", "210 R", "109 Q", "110 VI"};
        // The expected status is worked out for each row from its status before the run. R and Y
        // stay, the listed keys stay, and the rest must be P. A row that was P already passes as
        // well, since P is then both the old and the expected value.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const bool kept = it.value() == QLatin1String("R") || it.value() == QLatin1String("Y") || unread.contains(it.key());
            QCOMPARE(after.value(it.key()), kept ? it.value() : QStringLiteral("P"));
        }
        QCOMPARE(after.value(QStringLiteral("501 I")), QString()); // yesterday's row stays open
        // The invariant gives a list of complaints. Joining it into one text and comparing with an
        // empty string makes a failure print the complaints themselves.
        QCOMPARE(Invariants::cashUpMarks(before, h.documents).join(QLatin1Char('\n')), QString());
        QCOMPARE(rows(QStringLiteral("TheatreQ")), 0);
        QCOMPARE(rows(QStringLiteral("ConsultQ")), 1);
        // Adding an entry to each queue shows the numbering. TheatreQ was emptied and starts at 1.
        // ConsultQ had three entries and kept one, so its new entry gets 4 and no number is handed
        // out twice.
        QVERIFY(queueEntry(QStringLiteral("TheatreQ"), QStringLiteral("O")));
        QVERIFY(queueEntry(QStringLiteral("ConsultQ"), QStringLiteral("O")));
        QCOMPARE(value(QStringLiteral("SELECT MAX(QNumber) FROM TheatreQ")).toInt(), 1);  // the emptied queue restarts
        QCOMPARE(value(QStringLiteral("SELECT MAX(QNumber) FROM ConsultQ")).toInt(), 4);  // the other numbers on

        // A second processing run the same day: only the roving rows are open in documents 1-4,
        // and they are left out; the day's sales show again.
        h.documents.clear();
        // A new open invoice gives the second run one row to show. The goods, code and description
        // match a sale already in the data, so in document 6 it raises that item's quantity from
        // 3.50 to 4.50 and adds no item.
        QVERIFY(sale(601, 4, QStringLiteral("2024-03-04"), QStringLiteral("22.80"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Dog food")));
        h.answers << 0;
        utils->cashUp(false);
        QCOMPARE(h.documents.size(), 6);
        // The documents put each item on a line of its own, so counting "  <item" counts the
        // items. Document 2 holds the new invoice alone, and document 3 is empty because the
        // receipts were marked by the run before.
        QCOMPARE(h.documents.at(1).count(QStringLiteral("  <item")), 1);
        QCOMPARE(ReportHarness::attribute(h.documents.at(1), QStringLiteral("item"), 0, QStringLiteral("number")),
                 QStringLiteral("601"));
        QCOMPARE(h.documents.at(2).count(QStringLiteral("  <item")), 0);
        // The expected sales are the preview's text with two replacements, which shows that sales
        // already marked P still appear with their full quantities.
        QString sold = previewDocs.at(5);
        sold.replace(QStringLiteral("auto=\"no\""), QStringLiteral("auto=\"nocancel\""));
        sold.replace(QStringLiteral("qty=\"3.50\""), QStringLiteral("qty=\"4.50\""));
        QCOMPARE(h.documents.at(5), sold);
    }

    // Rows posted by another station while the run's documents are on screen: a receipt while
    // the first document shows, an invoice while the fourth does (between the documents and
    // the ledger update). They are in none of this run's documents and stay open; the next
    // run shows them and marks them.
    void postedDuringRun_data() { addDialectRows(); }
    // Checks that a run marks the rows it has read and no others, even when rows of the same day
    // and status arrive while it is under way.
    void postedDuringRun()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, monday));
        QVERIFY(FormsData::day());
        QSqlDatabase station2 = db.database(); // a connection of its own
        QString failed;
        // Inserts through the second connection. Errors are gathered in a string and checked after
        // the run, because a QVERIFY in here would leave the lambda and not the test.
        auto post = [&](const QString& code, int number, const QString& amount) {
            QSqlQuery q(station2);
            q.prepare(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,Satellite,MyNumber) "
                                     "VALUES (11,?,'2024-03-04',?,0,'N',?)"));
            q.addBindValue(code);
            q.addBindValue(amount);
            q.addBindValue(number);
            if (!q.exec())
                failed += q.lastError().text();
        };
        // The Receipt row of 903 is stored before the run and its Journal row during it. Its 30.00
        // cash and 5.00 discount make up the -35.00 posted later, and they are why the next run
        // shows it both among the receipts and among the discounts.
        QSqlQuery receiptRow(station2);
        QVERIFY(receiptRow.exec(QStringLiteral("INSERT INTO Receipt (MyNumber,AccountNumber,MyDate,CashAmount,CardAmount,ChequeAmount,"
                                               "DiscountAmount,EFTAmount,BadDebtAmount,PayRef) "
                                               "VALUES (903,11,'2024-03-04',30.00,0,0,5.00,0,0,'')")));
        // An open row of the day without a number is read and marked like the others (MariaDB's
        // key keeps every row numbered).
        const bool unnumbered = dialect != TestDb::MySQL;
        QVERIFY(!unnumbered
                || receiptRow.exec(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,Satellite) "
                                                  "VALUES (10,'I','2024-03-04',5.00,0,'N')")));
        // This hook takes over from the harness, so it has to collect the documents itself. The
        // receipt arrives before the receipts document is shown, which would catch a run that read
        // the ledger afresh for each document. The invoice arrives after the invoices were shown,
        // which would catch an update that went by day and status alone.
        ReportRun::setDocumentHook([&](const QString& xml) {
            h.documents << xml;
            if (h.documents.size() == 1)
                post(QStringLiteral("R"), 903, QStringLiteral("-35.00"));
            if (h.documents.size() == 4)
                post(QStringLiteral("I"), 901, QStringLiteral("77.00"));
            return false;
        });
        const auto before = Invariants::ledgerStatuses();
        h.answers << QStringLiteral("&Print/Process");
        utils->cashUp(false);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(h.documents.size(), 6);
        // The first four documents are the ones that name accounts or numbers; the fifth holds
        // totals by kind and the sixth the goods sold.
        for (const QString& xml : h.documents.mid(0, 4)) {
            QVERIFY(!xml.contains(QLatin1String("number=\"901\"")) && !xml.contains(QLatin1String("number=\"903\"")));
            QVERIFY(!xml.contains(QLatin1String("acc=\"11\"")));
        }
        const auto after = Invariants::ledgerStatuses();
        // The two late rows are still open, while receipt 201, which was there from the start, is
        // marked. Without that last check a run that marked nothing would pass the first two.
        QCOMPARE(after.value(QStringLiteral("901 I")), QString());
        QCOMPARE(after.value(QStringLiteral("903 R")), QString());
        QCOMPARE(after.value(QStringLiteral("201 R")), QStringLiteral("P"));
        if (unnumbered)
            QCOMPARE(value(QStringLiteral("SELECT Status FROM Journal WHERE MyNumber IS NULL")).toString().trimmed(),
                     QStringLiteral("P"));
        QCOMPARE(Invariants::cashUpMarks(before, h.documents).join(QLatin1Char('\n')), QString());

        // The next run: both rows in its documents, then marked.
        h.documents.clear();
        // With everything else marked, the late rows stand alone: one account in document 1 for
        // both of them, and one invoice in document 2.
        h.answers << QStringLiteral("&Print/Process");
        utils->cashUp(false);
        QCOMPARE(h.documents.size(), 6);
        QCOMPARE(h.documents.at(0).count(QStringLiteral("  <item")), 1);
        QCOMPARE(ReportHarness::attribute(h.documents.at(0), QStringLiteral("item"), 0, QStringLiteral("acc")), QStringLiteral("11"));
        QCOMPARE(h.documents.at(1).count(QStringLiteral("  <item")), 1);
        QCOMPARE(ReportHarness::attribute(h.documents.at(1), QStringLiteral("item"), 0, QStringLiteral("number")), QStringLiteral("901"));
        QVERIFY(h.documents.at(2).contains(QLatin1String("number=\"903\"")));
        QVERIFY(h.documents.at(3).contains(QLatin1String("number=\"903\"")));
        // The statuses read after the first run are the starting point here, so the marks of the
        // second run are judged on their own.
        QCOMPARE(Invariants::cashUpMarks(after, h.documents).join(QLatin1Char('\n')), QString());
        const auto last = Invariants::ledgerStatuses();
        QCOMPARE(last.value(QStringLiteral("901 I")), QStringLiteral("P"));
        QCOMPARE(last.value(QStringLiteral("903 R")), QStringLiteral("P"));
    }

    // A payment stored at a reception desk whose receipt preview is still open when the
    // processing run starts; while the run's receipts document is on screen, that desk (its own
    // connection) closes the preview without printing. The run held the day's receipts before
    // it read them, so the withdrawal is refused and the payment stays: what the run counted is
    // on the books and taken into the cash-up, and the next run shows it no more.
    void receiptWithdrawnDuringRun_data() { addDialectRows(); }
    // Lets a second connection try to take back a payment between the moment the run counted it
    // and the moment it is marked. Success there would leave a printed receipt total with no
    // receipt behind it.
    void receiptWithdrawnDuringRun()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, monday));
        QVERIFY(FormsData::day());
        // Stored through ReceiptStore rather than by the fixture's insert, so the payment is in
        // the same state as one taken at a desk. The amount 77.77 is easy to find in the document.
        ReceiptStore::Request payment;
        payment.account = 11;
        payment.today = QStringLiteral("2024-03-04");
        payment.cash = 77.77;
        payment.tendered = 77.77;
        payment.cashier = QStringLiteral("Sue");
        const ReceiptStore::Result paid = ReceiptStore::store(payment);
        QVERIFY2(paid.committed(), qPrintable(paid.tx.message));
        const QString number = QStringLiteral("number=\"%1\"").arg(paid.number);

        // A clone under its own name is a separate connection with its own transactions, which is
        // what makes it act as another desk.
        QSqlDatabase desk = QSqlDatabase::cloneDatabase(db.database(), QStringLiteral("reception_desk"));
        QVERIFY(desk.open());
        // The setting belongs to the connection. It lets this one wait up to five seconds for a
        // lock to clear instead of failing at once with a busy error.
        if (dialect == TestDb::SQLite)
            QSqlQuery(desk).exec(QStringLiteral("PRAGMA busy_timeout=5000"));
        bool kept = false;
        TxResult withdrawn;
        ReportRun::setDocumentHook([&](const QString& xml) {
            h.documents << xml;
            // The third document is the one with the receipts. By then the run has read the
            // payment, and the ledger update is still to come.
            if (h.documents.size() == 3)
                withdrawn = ReceiptStore::withdraw(paid.number, &kept, desk);
            return false;
        });
        const auto before = Invariants::ledgerStatuses();
        h.answers << QStringLiteral("&Print/Process");
        utils->cashUp(false);
        QCOMPARE(h.documents.size(), 6);
        QVERIFY(h.documents.at(2).contains(number));
        QVERIFY(h.documents.at(2).contains(QLatin1String("amount=\"77.77\"")));
        // The withdrawal must report the payment as kept and its transaction as aborted. The next
        // checks confirm this from the tables: the Receipt row is there and its Journal row is
        // marked P.
        QVERIFY(kept);
        QCOMPARE(withdrawn.outcome, TxResult::Aborted);
        QCOMPARE(rows(QStringLiteral("Receipt"), QStringLiteral("MyNumber=%1").arg(paid.number)), 1);
        QCOMPARE(Invariants::ledgerStatuses().value(QStringLiteral("%1 R").arg(paid.number)), QStringLiteral("P"));
        QCOMPARE(Invariants::cashUpMarks(before, h.documents).join(QLatin1Char('\n')), QString());

        // A second run must leave the payment out, or it would be counted in two cash-ups.
        h.documents.clear();
        h.answers << QStringLiteral("&Print/Process");
        utils->cashUp(false);
        QCOMPARE(h.documents.size(), 6);
        QVERIFY(!h.documents.at(2).contains(number));
        // The handle is closed and emptied before the connection is removed, because Qt warns
        // about a connection still in use while a QSqlDatabase object refers to it.
        desk.close();
        desk = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reception_desk"));
    }

    // ---- heads and the Parts' examples ----

    void heads_data() { addDialectRows(); }
    // Checks the daily documents down to the order of the attributes and the blanks before the
    // closing signs, using a few rows whose figures can be worked out by hand.
    void heads()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, monday));
        QVERIFY(practice());
        QVERIFY(owner(2, QStringLiteral("Smith")));
        // The price includes the tax: 114.00 at a rate of 0.14 is 100.00 plus 14.00, which is the
        // tax1 expected in document 2.
        QVERIFY(sale(101, 2, QStringLiteral("2024-03-04"), QStringLiteral("114.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        // Of the amounts after the date, the first is cash and the fourth is the discount.
        QVERIFY(receipt(201, 2, QStringLiteral("2024-03-04"), 90, 0, 0, 10));
        QVERIFY(sale(102, 2, QStringLiteral("2024-03-04"), QStringLiteral("5.00"), QStringLiteral("Hospital"), QStringLiteral("H1"),
                     QStringLiteral("Ward")));
        QVERIFY(sale(103, 2, QStringLiteral("2024-03-04"), QStringLiteral("5.00"), QStringLiteral("Lab"), QStringLiteral("L1"),
                     QStringLiteral("Test")));
        // This item and L2 below are sold like the others but stopped in stock, G2 by the quantity
        // of 0.00 and L2 by the -1.00. They match the two conditions for Dropped in
        // RowForms::CashUp::sales.
        QVERIFY(sale(104, 2, QStringLiteral("2024-03-04"), QStringLiteral("5.00"), QStringLiteral("Goods"), QStringLiteral("G2"),
                     QStringLiteral("Gone"))
                && stockItem(QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("0.00"), QStringLiteral("1.00")));
        QVERIFY(sale(105, 2, QStringLiteral("2024-03-04"), QStringLiteral("5.00"), QStringLiteral("Lab"), QStringLiteral("L2"),
                     QStringLiteral("Old"))
                && stockItem(QStringLiteral("Lab"), QStringLiteral("L2"), QStringLiteral("3.00"), QStringLiteral("-1.00")));
        h.answers << 1;
        // The argument true includes the roving rows, which the heads must state.
        utils->cashUp(true);
        QCOMPARE(h.documents.size(), 6);

        // The names are compared as ordered lists. Document 1 has no tax names, and document 6
        // ends with auto before printer where the others have printer before auto.
        const QStringList common{"type", "logo", "clogo", "date", "summary", "aline1", "aline2", "aline3", "aline4",
                                 "aline5", "aline6", "aline7"};
        QCOMPARE(ReportHarness::attributeNames(h.documents.at(0), QStringLiteral("head")),
                 common + QStringList({"roving", "printer", "auto"}));
        for (int i = 1; i < 5; ++i)
            QCOMPARE(ReportHarness::attributeNames(h.documents.at(i), QStringLiteral("head")),
                     common + QStringList({"tax1name", "tax2name", "roving", "printer", "auto"}));
        QCOMPARE(ReportHarness::attributeNames(h.documents.at(5), QStringLiteral("head")),
                 common + QStringList({"tax1name", "tax2name", "roving", "auto", "printer"}));
        for (const QString& xml : h.documents) {
            // In the daily documents each element closes with two blanks before "/>", and the
            // single-blank form must not occur. The documents by date do use it, so the two
            // layouts are to be kept apart.
            QVERIFY(xml.startsWith(QLatin1String("<orlenda>\n  <head\n    type=\"cashup")));
            QVERIFY(xml.endsWith(QLatin1String("  />\n</orlenda>\n")));
            QVERIFY(!xml.contains(QLatin1String("\n />\n")));
            QCOMPARE(ReportHarness::attribute(xml, QStringLiteral("head"), 0, QStringLiteral("date")), QStringLiteral("Mon Mar 4 2024"));
            QCOMPARE(ReportHarness::attribute(xml, QStringLiteral("head"), 0, QStringLiteral("summary")), QStringLiteral("Mon Mar 4 2024"));
            // The attribute is returned as it stands in the text, so markup shows up in its
            // escaped form. The same goes for "&apos;" in the labels below.
            QCOMPARE(ReportHarness::attribute(xml, QStringLiteral("head"), 0, QStringLiteral("logo")),
                     QStringLiteral("&lt;img src=PrintLogo&gt;"));
            QCOMPARE(ReportHarness::attribute(xml, QStringLiteral("head"), 0, QStringLiteral("roving")),
                     QStringLiteral("Includes Roving Clinics"));
            QCOMPARE(ReportHarness::attribute(xml, QStringLiteral("head"), 0, QStringLiteral("printer")), QStringLiteral("Mail"));
        }
        // 114.00 at 0.14: tax1 14.00.
        QCOMPARE(ReportHarness::attribute(h.documents.at(1), QStringLiteral("item"), 0, QStringLiteral("tax1")), QStringLiteral("14.00"));
        // 90.00 cash + 10.00 discount: one "Cash" item of 90.00; document 5 counts the discount apart.
        QCOMPARE(h.documents.at(2).count(QStringLiteral("  <item")), 1);
        QCOMPARE(ReportHarness::attribute(h.documents.at(2), QStringLiteral("item"), 0, QStringLiteral("type")), QStringLiteral("Cash"));
        QCOMPARE(ReportHarness::attribute(h.documents.at(2), QStringLiteral("item"), 0, QStringLiteral("amount")), QStringLiteral("90.00"));
        QCOMPARE(ReportHarness::attribute(h.documents.at(2), QStringLiteral("tail"), 0, QStringLiteral("received")), QStringLiteral("90.00"));
        // In the daily run the item is called "Discounted" and both it and the tail are negative.
        // The cash-up by date calls it "Discount" and gives a positive tail.
        QCOMPARE(ReportHarness::attribute(h.documents.at(3), QStringLiteral("item"), 0, QStringLiteral("type")), QStringLiteral("Discounted"));
        QCOMPARE(ReportHarness::attribute(h.documents.at(3), QStringLiteral("tail"), 0, QStringLiteral("received")), QStringLiteral("-10.00"));
        const QString totals = h.documents.at(4);
        // Seven kinds are listed even when their amount is 0.00, so the position of a kind is
        // fixed and other tests may address it by index.
        QCOMPARE(totals.count(QStringLiteral("  <item")), 7);
        const QStringList labels{"Cash", "Cheque", "Credit Card", "EFT", "Write Off&apos;s", "*Discount", "*Rounding"};
        const QStringList amounts{"90.00", "0.00", "0.00", "0.00", "0.00", "-10.00", "0.00"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("item"), i, QStringLiteral("type")), labels.at(i));
            QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("item"), i, QStringLiteral("amount")), amounts.at(i));
        }
        // The tail comes to 90.00, although a discount of -10.00 is listed: the lines with a star
        // are shown for information and not added in.
        QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("tail"), 0, QStringLiteral("amount")), QStringLiteral("90.00"));
        // Document 6: Goods, Hospital, Lab coloured blue, dark, blue; the two stopped items left out.
        const QString sold = h.documents.at(5);
        // Five sales less the two stopped items leave three. The colour alternates from row to row
        // starting with blue, so the left-out items must not use up a turn.
        QCOMPARE(sold.count(QStringLiteral("  <item")), 3);
        const QStringList colours{utils->blueBg, utils->darkBlueBg, utils->blueBg};
        const QStringList categories{"Goods", "Hospital", "Lab"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ReportHarness::attribute(sold, QStringLiteral("item"), i, QStringLiteral("bgcolor")), colours.at(i));
            QCOMPARE(ReportHarness::attribute(sold, QStringLiteral("item"), i, QStringLiteral("category")), categories.at(i));
            QCOMPARE(ReportHarness::attribute(sold, QStringLiteral("item"), i, QStringLiteral("qty")), QStringLiteral("1.00"));
        }
        QCOMPARE(ReportHarness::attributeNames(sold, QStringLiteral("item")),
                 QStringList({"bgcolor", "category", "description", "qty", "uom", "code"}));
        // This wording belongs to the daily run; the cash-up by date has "Totals for given date"
        // in the same place.
        QCOMPARE(ReportHarness::attribute(sold, QStringLiteral("tail"), 0, QStringLiteral("description")),
                 QStringLiteral("Totals truncated at last cashup"));
    }

    // ---- the tax-authority files ----

    // A client name that a spreadsheet would evaluate reaches the files as text.
    void filesNeutraliseFormulas()
    {
        // The quoting and the formula guard do not depend on the dialect, so SQLite alone is used.
        // The name begins with "=", the sign by which a spreadsheet knows a formula.
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(h.start(db, monday));
        QVERIFY(practice());
        QVERIFY(owner(2, QStringLiteral("=HYPERLINK(1)")));
        QVERIFY(sale(101, 2, QStringLiteral("2024-03-04"), QStringLiteral("1234.50"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Kennel")));
        QVERIFY(receipt(201, 2, QStringLiteral("2024-03-04"), 50, 0, 0, 0));
        const QString folder = ReportHarness::documentsFolder();
        QVERIFY(QDir().mkpath(folder));
        settings->setValue(QStringLiteral("/Global/HMRC"), true);
        h.answers << 1;
        utils->cashUp(false);
        // An apostrophe goes in front of the name inside the quotes, so the cell is read as text.
        // The file is named after the last day of the month, though the run is on the 4th. The VAT
        // is the tax held in the price: 1234.50 x 0.14 / 1.14 = 151.605, written as 151.61.
        QCOMPARE(ReportHarness::fileBytes(folder + QStringLiteral("/hmrc_invoice_2024_03_31.csv")),
                 QByteArray("invoice, account, client, amount,VAT\n101,2,\"'=HYPERLINK(1)\",1234.50,151.61\n"));
        QCOMPARE(ReportHarness::fileBytes(folder + QStringLiteral("/hmrc_receipt_2024_03_31.csv")),
                 QByteArray("receipt, account, client, method, amount\n201,2,\"'=HYPERLINK(1)\",\"Cash\",50.00\n"));
    }

    void files_data() { addDialectRows(); }
    // Takes one database through four stages: export off, export on, the cash-up by date, and no
    // folder. Each stage starts from the files the one before has left.
    void files()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, monday));
        QVERIFY(practice());
        // The name has a comma, quotes and markup signs. In the files they appear as entities, so
        // no bare quote can end the quoted field early.
        QVERIFY(owner(2, QStringLiteral("Smith, Jones & \"Partners\" <Ltd>")));
        QVERIFY(sale(101, 2, QStringLiteral("2024-03-04"), QStringLiteral("1234.50"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Kennel")));
        // A receipt with two kinds gives two lines in the file, 50.00 for "Cash" and 5.00 for
        // "Discount". The discount is positive here, while the daily document shows it negative.
        QVERIFY(receipt(201, 2, QStringLiteral("2024-03-04"), 50, 0, 0, 5));
        const QString folder = ReportHarness::documentsFolder();
        const QString invoiceFile = folder + QStringLiteral("/hmrc_invoice_2024_03_31.csv");
        const QString receiptFile = folder + QStringLiteral("/hmrc_receipt_2024_03_31.csv");
        utils->setLocale(QStringLiteral("en_US")); // a grouping locale: the files still write 1234.50

        // "/Global/HMRC" false: nothing is touched.
        QVERIFY(QDir().mkpath(folder));
        // A file with known content shows more than a missing one would: it must be neither
        // rewritten nor removed while the setting is off.
        QFile old(invoiceFile);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
        old.close();
        h.answers << 1;
        utils->cashUp(false);
        QCOMPARE(ReportHarness::fileBytes(invoiceFile), QByteArray("old\n"));
        QVERIFY(!QFile::exists(receiptFile));
        QCOMPARE(h.documents.size(), 6);
        // The document uses the grouping of the locale, 1,234.50, where the file expected below
        // has 1234.50. A grouping comma would split the amount into two fields.
        QCOMPARE(ReportHarness::attribute(h.documents.at(1), QStringLiteral("item"), 0, QStringLiteral("amount")),
                 QStringLiteral("1,234.50"));

        // On: both files rewritten by a preview run, byte for byte.
        settings->setValue(QStringLiteral("/Global/HMRC"), true);
        h.answers << 1;
        utils->cashUp(false);
        const QString name = QStringLiteral("Smith, Jones &amp; &quot;Partners&quot; &lt;Ltd&gt;");
        QCOMPARE(ReportHarness::fileBytes(invoiceFile),
                 (QStringLiteral("invoice, account, client, amount,VAT\n101,2,\"") + name + QStringLiteral("\",1234.50,151.61\n")).toUtf8());
        QCOMPARE(ReportHarness::fileBytes(receiptFile),
                 (QStringLiteral("receipt, account, client, method, amount\n201,2,\"") + name + QStringLiteral("\",\"Cash\",50.00\n201,2,\"")
                  + name + QStringLiteral("\",\"Discount\",5.00\n"))
                     .toUtf8());
        // Neither the group nor others may read the file, which holds clients' names and payments.
        QCOMPARE(QFile(receiptFile).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        // Two runs so far with one mode question each, so neither the skipped nor the successful
        // export added a message.
        QVERIFY(ReportHarness::messages().size() == 2);

        // The cash-up by date of a later day of the month writes that day's rows only.
        h.onDate = [](DateDialog* d) { d->findChild<QDateEdit*>()->setDate(QDate(2024, 3, 12)); };
        // With the receipt file removed first, its return shows that this run created it. The
        // invoice file is left in place to show that it is overwritten: the 12th falls in the same
        // month and gives the same name, and a day without rows leaves the heading line alone.
        QFile::remove(receiptFile);
        utils->cashDate(false);
        QCOMPARE(h.dates, QStringList({"Cash Date"}));
        QCOMPARE(ReportHarness::fileBytes(invoiceFile), QByteArray("invoice, account, client, amount,VAT\n"));
        QCOMPARE(ReportHarness::fileBytes(receiptFile), QByteArray("receipt, account, client, method, amount\n"));

        // Without the Documents folder: the error names the full path, the documents still show.
        QVERIFY(QDir(folder).removeRecursively());
        h.documents.clear();
        // The messages of the earlier stages are dropped so that the indexes below count from this
        // run's mode question.
        DialogSeam::clearHistory();
        h.answers << 1;
        // One call covers one message, and a message announced here that does not come fails the
        // test. Two calls therefore demand one failure for each file.
        QTest::ignoreMessage(QtDebugMsg, "UK TAX EXPORT Failed");
        QTest::ignoreMessage(QtDebugMsg, "UK TAX EXPORT Failed");
        utils->cashUp(false);
        QCOMPARE(h.documents.size(), 6);
        const auto shown = ReportHarness::messages();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(1).caption, QStringLiteral("File Create Error"));
        QCOMPARE(shown.at(1).text, invoiceFile);
        QCOMPARE(shown.at(2).caption, QStringLiteral("File Create Error"));
        QCOMPARE(shown.at(2).text, receiptFile);
        // The run reports the missing folder and does not create it.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // ---- failures ----

    void failures_data()
    {
        // Each row breaks one thing and states how far the run still gets. A loss of owners,
        // invoices or receipts stops it at the document that needs them and leaves the ledger
        // unmarked. When the sales read fails, five documents are out and the ledger is marked,
        // but the queues are not cleaned. A missing price list costs one category, and a refused
        // ledger update still lets the clean-up run.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<int>("shown");       // documents shown
        QTest::addColumn<bool>("marked");     // the ledger update ran
        QTest::addColumn<bool>("cleaned");    // the queue clean-up ran
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            const QString n = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(n + QStringLiteral(" owners"))) << d << "DROP TABLE Owner" << 0 << false << false;
            QTest::newRow(qPrintable(n + QStringLiteral(" invoices"))) << d << "DROP TABLE Invoice" << 1 << false << false;
            QTest::newRow(qPrintable(n + QStringLiteral(" receipts"))) << d << "DROP TABLE Receipt" << 2 << false << false;
            // A column only the sales read uses (SQLite keeps the columns of an index).
            QTest::newRow(qPrintable(n + QStringLiteral(" sales"))) << d << "ALTER TABLE InvoiceItem DROP COLUMN UnitOfMeasure" << 5 << true
                                                                     << false;
            QTest::newRow(qPrintable(n + QStringLiteral(" price list"))) << d << "DROP TABLE Hospital" << 6 << true << true;
            QTest::newRow(qPrintable(n + QStringLiteral(" ledger update"))) << d << "trigger" << 6 << false << true;
        }
    }
    // One body serves the six ways of breaking a run. The table or trigger is changed after the
    // data is stored, since the fixture's own statements would otherwise fail.
    void failures()
    {
        QFETCH(int, dialect);
        QFETCH(QString, breakIt);
        QFETCH(int, shown);
        QFETCH(bool, marked);
        QFETCH(bool, cleaned);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, monday));
        QVERIFY(FormsData::day());
        // A closed entry, which the clean-up would delete. Whether it is still there at the end
        // tells if the clean-up ran.
        QVERIFY(queueEntry(QStringLiteral("MiscQ"), QStringLiteral("C")));
        if (breakIt == QLatin1String("trigger"))
            QVERIFY(refuseJournalUpdates(dialect));
        else
            QVERIFY(run(breakIt));
        h.answers << 0;
        utils->cashUp(false);
        QCOMPARE(h.documents.size(), shown);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        const auto messages = ReportHarness::messages();
        // One failure gives one warning. A run that went on and reported later steps as well would
        // exceed the count.
        QCOMPARE(messages.size(), 2); // the mode question and one error
        QVERIFY(messages.at(1).icon == QMessageBox::Warning);
        // The count of P rows is turned into a yes or no and compared with the expected flag: more
        // than two means that the ledger update took effect.
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Status='P'")) > 2, marked);
        QCOMPARE(count(QStringLiteral("MiscQ")), cleaned ? 0 : 1);
        // The category whose table is gone is missing from the sales, while Lab, which comes after
        // it, is still there, so the failure did not cut the list short.
        if (breakIt == QLatin1String("DROP TABLE Hospital")) {
            QVERIFY(!h.documents.last().contains(QLatin1String("category=\"Hospital\"")));
            QVERIFY(h.documents.last().contains(QLatin1String("category=\"Lab\"")));
        }
    }

    // ---- the cash-up by date ----

    void byDate_data() { addDialectRows(); }
    // The clock stands at 9 March and the chosen day is the 4th, so a date taken from the wrong
    // one of the two shows up in the heads.
    void byDate()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, QDateTime(QDate(2024, 3, 9), QTime(8, 0))));
        QVERIFY(practice());
        QVERIFY(owner(2, QStringLiteral("Smith")));
        QVERIFY(owner(3, QStringLiteral("Jones")));
        // 100 cash + 10 discount at Amount -110; bad debt 20 + cash 100; a taken ("P") row counts.
        QVERIFY(receipt(201, 2, QStringLiteral("2024-03-04"), 100, 0, 0, 10, 0, 0, QStringLiteral("P")));
        // The last amount is the bad debt. This receipt and the one above differ in status, P
        // against open, and both must be in the figures.
        QVERIFY(receipt(202, 3, QStringLiteral("2024-03-04"), 100, 0, 0, 0, 0, 20));
        QVERIFY(sale(101, 2, QStringLiteral("2024-03-04"), QStringLiteral("115.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food"), QStringLiteral("1.00"), QStringLiteral("0.00"), QStringLiteral("P")));
        // At 0.15 the price of 115.00 holds exactly 15.00 of tax (115.00 x 0.15 / 1.15), so the
        // tax figures need no rounding.
        QVERIFY(run(QStringLiteral("UPDATE Invoice SET Tax1='0.1500' WHERE MyNumber=101")));
        QVERIFY(sale(102, 3, QStringLiteral("2024-03-04"), QStringLiteral("115.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        QVERIFY(run(QStringLiteral("UPDATE Invoice SET Tax1='0.1500' WHERE MyNumber=102")));
        QVERIFY(queueEntry(QStringLiteral("RxQ"), QStringLiteral("C")));
        const auto before = statuses();
        // The lambda stands in for the user: it finds the date field in the dialog and sets the
        // day before the dialog is accepted.
        h.onDate = [](DateDialog* d) { d->findChild<QDateEdit*>()->setDate(QDate(2024, 3, 4)); };
        utils->cashDate(false);
        QCOMPARE(h.dates, QStringList({"Cash Date"}));
        QCOMPARE(types(), QStringList({"cashup1", "cashup2", "cashup3", "cashup4", "cashup5", "cashup6"}));
        QVERIFY(ReportHarness::messages().isEmpty()); // no mode question
        QCOMPARE(statuses(), before);                  // writes nothing
        QCOMPARE(count(QStringLiteral("RxQ")), 1);

        // References into h.documents are enough here because no further run follows in this test;
        // another run would append to the list or clear it.
        const QString& accounts = h.documents.at(0);
        QVERIFY(accounts.startsWith(QLatin1String("<orlenda>\n  <head\n    type=\"cashup1\"\n")));
        QVERIFY(accounts.contains(QLatin1String("    printer=\"Mail\"\n />\n  <item\n")));
        // Document 1 has auto before printer here, the reverse of the daily run's document 1.
        QCOMPARE(ReportHarness::attributeNames(accounts, QStringLiteral("head")),
                 QStringList({"type", "logo", "clogo", "date", "summary", "aline1", "aline2", "aline3", "aline4", "aline5",
                              "aline6", "aline7", "roving", "auto", "printer"}));
        // The date is the day of the run and the summary the day reported on. Document 6 differs:
        // its date is the chosen day.
        QCOMPARE(ReportHarness::attribute(accounts, QStringLiteral("head"), 0, QStringLiteral("date")), QStringLiteral("Sat Mar 9 2024"));
        QCOMPARE(ReportHarness::attribute(accounts, QStringLiteral("head"), 0, QStringLiteral("summary")), QStringLiteral("Mon Mar 4 2024"));
        QCOMPARE(ReportHarness::attribute(accounts, QStringLiteral("head"), 0, QStringLiteral("roving")), QString());
        QVERIFY(accounts.endsWith(QLatin1String("  />\n</orlenda>\n"))); // the tail closes with two blanks
        // Invoice 101 (taken) counts: 115.00 at 0.15 holds 15.00; the tail's total adds the taxes.
        QCOMPARE(ReportHarness::attribute(h.documents.at(1), QStringLiteral("item"), 0, QStringLiteral("tax1")), QStringLiteral("15.00"));
        // The two invoices of 115.00 make 230.00, and the total is that plus 15.00 of tax for
        // each, 260.00.
        QCOMPARE(ReportHarness::attribute(h.documents.at(1), QStringLiteral("tail"), 0, QStringLiteral("invoiced")), QStringLiteral("230.00"));
        QCOMPARE(ReportHarness::attribute(h.documents.at(1), QStringLiteral("tail"), 0, QStringLiteral("total")), QStringLiteral("260.00"));
        // 100 cash + 10 discount: one "Cash" item of 100.00.
        const QString& receipts = h.documents.at(2);
        QCOMPARE(ReportHarness::attribute(receipts, QStringLiteral("item"), 0, QStringLiteral("type")), QStringLiteral("Cash"));
        QCOMPARE(ReportHarness::attribute(receipts, QStringLiteral("item"), 0, QStringLiteral("amount")), QStringLiteral("100.00"));
        // Two receipts give two items. The discount of the first and the bad debt of the second
        // add no item here; they belong to the next document.
        QCOMPARE(receipts.count(QStringLiteral("  <item")), 2);
        QCOMPARE(ReportHarness::attribute(receipts, QStringLiteral("tail"), 0, QStringLiteral("received")), QStringLiteral("200.00"));
        // Discount -10.00, write-off -20.00; the tail positive.
        const QString& discounts = h.documents.at(3);
        // The items are negative, -10.00 and -20.00, while the tail turns the sum round to 30.00.
        QCOMPARE(ReportHarness::attribute(discounts, QStringLiteral("item"), 0, QStringLiteral("type")), QStringLiteral("Discount"));
        QCOMPARE(ReportHarness::attribute(discounts, QStringLiteral("item"), 0, QStringLiteral("amount")), QStringLiteral("-10.00"));
        QCOMPARE(ReportHarness::attribute(discounts, QStringLiteral("item"), 1, QStringLiteral("type")), QStringLiteral("W/O"));
        QCOMPARE(ReportHarness::attribute(discounts, QStringLiteral("tail"), 0, QStringLiteral("received")), QStringLiteral("30.00"));
        // Totals: "Write Off's" -20.00, "*Discount" 10.00, the tail 200 - 20.
        const QString& totals = h.documents.at(4);
        // The write-off keeps its minus sign and the discount is positive, where the daily run
        // lists it as -10.00. The tail takes in the write-off and leaves out the discount: 200.00
        // - 20.00 = 180.00.
        QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("item"), 4, QStringLiteral("amount")), QStringLiteral("-20.00"));
        QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("item"), 5, QStringLiteral("amount")), QStringLiteral("10.00"));
        QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("tail"), 0, QStringLiteral("amount")), QStringLiteral("180.00"));
        const QString& sold = h.documents.at(5);
        QCOMPARE(ReportHarness::attribute(sold, QStringLiteral("head"), 0, QStringLiteral("date")), QStringLiteral("Mon Mar 4 2024"));
        // Both invoices sold one G1 with the same description, so they are grouped into one item
        // of 2.00.
        QCOMPARE(ReportHarness::attribute(sold, QStringLiteral("item"), 0, QStringLiteral("qty")), QStringLiteral("2.00"));
        // An item closes with one blank before "/>" here, against two in the daily run.
        QVERIFY(sold.contains(QLatin1String("    code=\"G1\"\n />\n")));
        QCOMPARE(ReportHarness::attribute(sold, QStringLiteral("tail"), 0, QStringLiteral("description")),
                 QStringLiteral("Totals for given date"));
    }

    // One receipt of the day in the cash-up by date: 100 cash with 10 discount (Amount -110)
    // counts 100.00 received; a bad debt of 20 beside 100 cash writes off 20.00.
    void byDateReceipt_data()
    {
        // The amount banked is the amount received plus the negative write-off: 100.00 - 20.00 =
        // 80.00 in the second row. A discount changes neither figure, so the first row stays at
        // 100.00.
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("badDebt");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("writeOff");
        QTest::addColumn<QString>("banked");
        QTest::newRow("discount") << 10.0 << 0.0 << "100.00" << "0.00" << "100.00";
        QTest::newRow("bad debt") << 0.0 << 20.0 << "100.00" << "-20.00" << "80.00";
    }
    void byDateReceipt()
    {
        QFETCH(double, discount);
        QFETCH(double, badDebt);
        QFETCH(QString, received);
        QFETCH(QString, writeOff);
        QFETCH(QString, banked);
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(h.start(db, monday));
        QVERIFY(practice() && owner(2, QStringLiteral("Smith")));
        // Discount and bad debt are the fourth and sixth amounts, with EFT between them. The data
        // rows set one of the two at a time.
        QVERIFY(receipt(201, 2, QStringLiteral("2024-03-04"), 100, 0, 0, discount, 0, badDebt));
        // No handler picks a date here, so the run has to find the receipt under the day the
        // dialog starts with, which is the clock's day.
        utils->cashDate(false);
        QCOMPARE(h.documents.size(), 6);
        const QString& receipts = h.documents.at(2);
        // One item in both cases: a discount or a bad debt does not become a receipt line beside
        // the cash.
        QCOMPARE(receipts.count(QStringLiteral("  <item")), 1);
        QCOMPARE(ReportHarness::attribute(receipts, QStringLiteral("item"), 0, QStringLiteral("type")), QStringLiteral("Cash"));
        QCOMPARE(ReportHarness::attribute(receipts, QStringLiteral("item"), 0, QStringLiteral("amount")), QStringLiteral("100.00"));
        QCOMPARE(ReportHarness::attribute(receipts, QStringLiteral("tail"), 0, QStringLiteral("received")), received);
        const QString& totals = h.documents.at(4);
        QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("item"), 4, QStringLiteral("type")), QStringLiteral("Write Off&apos;s"));
        QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("item"), 4, QStringLiteral("amount")), writeOff);
        QCOMPARE(ReportHarness::attribute(totals, QStringLiteral("tail"), 0, QStringLiteral("amount")), banked);
    }

    // ---- printed ----

    void printed()
    {
        // Follows a document all the way to a PDF and reads the text back, which the comparisons
        // of the XML do not cover.
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(h.start(db, monday));
        QVERIFY(FormsData::day());
        QTemporaryDir out;
        // The number selects which of the six documents goes to the file, counting from 1.
        h.printPreview = 1;
        h.printFile = out.filePath(QStringLiteral("cashup1.pdf"));
        h.answers << 0;
        utils->cashUp(false);
        const QString text = ReportHarness::pdfText(h.printFile);
        QVERIFY2(text.contains(QLatin1String("Takings per client")), qPrintable(text));
        // The names are expected with plain quotes, ampersand and angle brackets. Entities left in
        // the text, or "<b>" taken as markup, would fail here.
        QVERIFY(text.contains(QLatin1String("Smith & Sons, \"Ltd\"")));
        QVERIFY(text.contains(QLatin1String("O'Brien <b>")));
        QVERIFY(text.contains(QLatin1String("Riverside Vets")));
        QVERIFY(text.contains(QLatin1String("263.90")));

        // The cash-up by date: its fifth document printed.
        h.shownTypes.clear();
        h.printPreview = 5;
        h.printFile = out.filePath(QStringLiteral("cashup5.pdf"));
        // The first run was a processing run, so the day's rows are marked by now. The cash-up by
        // date still has figures to print because it does not leave out rows with status P.
        utils->cashDate(false);
        const QString totals = ReportHarness::pdfText(h.printFile);
        QVERIFY2(totals.contains(QLatin1String("Totals by payment kind")), qPrintable(totals));
        QVERIFY(totals.contains(QLatin1String("Write Off's")));
        QVERIFY(totals.contains(QLatin1String("Credit Card")));
    }

    // ---- the roving question ----

    void roving_data()
    {
        // The question comes up only when the marker file exists and the setting is exactly "Y":
        // "y", "Yes" and a missing setting do not count. Without the question, or when it is
        // closed without an answer, the roving rows are left out.
        QTest::addColumn<bool>("marker");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("roving");
        QTest::newRow("yes") << true << "Y" << QVariant(QStringLiteral("&Yes")) << true << true;
        QTest::newRow("no") << true << "Y" << QVariant(QStringLiteral("&No")) << true << false;
        QTest::newRow("default") << true << "Y" << QVariant() << true << false;
        QTest::newRow("no marker") << false << "Y" << QVariant() << false << false;
        QTest::newRow("lower case") << true << "y" << QVariant() << false << false;
        QTest::newRow("longer word") << true << "Yes" << QVariant() << false << false;
        QTest::newRow("missing") << true << "" << QVariant() << false << false;
    }
    void roving()
    {
        QFETCH(bool, marker);
        QFETCH(QString, setting);
        QFETCH(QVariant, answer);
        QFETCH(bool, asked);
        QFETCH(bool, roving);
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(h.start(db, monday));
        QTemporaryDir media;
        const QString file = media.filePath(QStringLiteral("rover"));
        // Opening the file for writing is enough to create it. It stays empty, so its presence
        // alone is what counts.
        if (marker) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // An empty string in the data means that the setting is not written at all, which is the
        // "missing" case.
        if (!setting.isEmpty())
            settings->setValue(QStringLiteral("/Global/Roving"), setting);
        // The three callers of the question share one rule. The title is the one thing that
        // changes, and it must come back as the caption.
        for (const QString& title : {QStringLiteral("Cash Up"), QStringLiteral("Cash Date"), QStringLiteral("Month End")}) {
            DialogSeam::clearHistory();
            // The list is replaced, not added to, because an answer goes unused when no question
            // is asked and would otherwise wait for the next title.
            h.answers = {answer};
            QCOMPARE(utils->askRoving(title, nullptr, file), roving);
            const auto shown = ReportHarness::messages();
            QCOMPARE(shown.size(), asked ? 1 : 0);
            if (asked) {
                QCOMPARE(shown.at(0).caption, title);
                QCOMPARE(shown.at(0).text, QStringLiteral("Include Roving Clinic information in reports ?"));
                QCOMPARE(shown.at(0).buttons, QStringList({"&Yes", "&No"}));
                QVERIFY(shown.at(0).icon == QMessageBox::Information);
            }
        }
        // The default marker path is the roving clinic's medium.
        DialogSeam::clearHistory();
        QCOMPARE(utils->askRoving(QStringLiteral("Cash Up")), QFileInfo::exists(QStringLiteral("/media/ROVING/rover")) && asked);
    }
};

// The class with Q_OBJECT is declared in this source and not in a header, so the generated moc
// code has to be included below it, once the class is complete.
CLINOVA_TEST_MAIN(TestCashUp)
#include "tst_cashup.moc"

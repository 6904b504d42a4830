// The client documents' store on its own, without widgets, on each dialect over the installer's
// schema: an invoice's completion (its ledger row with the rounding, its processing date, the
// vaccination reminder of an invoice and none of a quote or return), refused when its lines are
// no longer those shown, done once when run twice, nothing for a missing invoice; the rows the
// documents read and the labels.
#include "enginesupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include "clientdocuments.h"
#include "clock.h"

namespace {
// Values are bound by position, so their order must follow the question marks in the statement. A
// failure is logged with the statement and the driver's message, because callers such as fixture()
// see only false.
bool run(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Gives the first column of the first row. A failed statement and an empty result both give an
// invalid QVariant, without a log line; toInt() reads that as 0 and text() as an empty string.
QVariant value(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

// Trimmed because a fixed-width character column can come back padded with blanks on some
// databases, while the expected values carry none.
QString text(const QVariant& v)
{
    return v.toString().trimmed();
}

// Client 7 with Rex (70); invoice 30 pending with a consultation of 100.03 and a vaccination of
// 50 (code "RAB", a reminder after 365 days); a label on it.
bool fixture()
{
    // The && chain stops at the first insert that fails, so the last logged statement is the one
    // to look at. Owner comes before patient and invoice before its lines, so a row is stored
    // after those it refers to. The tests rely on these numbers: the two lines make 150.03, and
    // the invoice is dated 1 March.
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,TelHome,"
                              "TelWork,Cell,Notes,VatNo,Language,Statement,HandOver,Interest,Popia) "
                              "VALUES (7,'Mr','B','Botha','PO Box 1','2 Hill St','b@example.com','','','','','','','N','E','N',"
                              "'N','Y')"))
        && run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                              "VALUES (70,7,'Rex','','Labrador','Canine','Male','Yellow','A')"))
        && run(QStringLiteral("INSERT INTO Vaccination (Code, Description, Description_A, UnitOfMeasure, UnitOfMeasure_A, "
                              "Supplier, Remarks, DaysToReminder) VALUES ('RAB', 'Rabies', '', '', '', '', '', 365)"))
        && run(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                              "VALUES (30,7,70,'P','2024-03-01','0.1400','0.0000','Sue')"))
        && run(QStringLiteral("INSERT INTO InvoiceItem (MyNumber,InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                              "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                              "VALUES (301,30,70,'2024-03-01','jvw',1,'Consult','C1','each','each',100.03,0,'Consultation','',"
                              "'Y','N','',''),"
                              "(302,30,70,'2024-03-01','jvw',1,'Vaccination','RAB','each','each',50,0,'Rabies','','Y','N','','')"))
        && run(QStringLiteral("INSERT INTO Labels (MyDate, Description, InvoiceNumber) VALUES ('2024-03-01', 'Twice daily', 30)"));
}

// The fixture's two lines as line number and amount in whole cents: 100.03 becomes 10003 and 50
// becomes 5000. A changed price in fixture() has to be changed here too, or the completions are
// refused.
QList<ClientDocuments::ShownLine> shown()
{
    return {{301, 10003}, {302, 5000}};
}

// The station's rounding: takes the amount it was given and gives a rounding of 3 cents.
double given = 0;
// The amount is read through the pointer but left as it is, so the ledger is expected to keep the
// full 150.03 with the 3 cents beside it. The copy in given lets a test check what the callback
// was handed.
double roundFive(double* amount)
{
    given = *amount;
    return 0.03;
}
} // namespace

// Qt Test runs a slot once for each row of its _data function, with init() before and cleanup()
// after. Each test opens its own TestDb and calls fixture() itself, so no test depends on rows
// left by another.
class TestClientDocuments : public QObject
{
    Q_OBJECT
private slots:
    // Today is fixed at 20 March 2024, which differs from the fixture's invoice date of 1 March,
    // so a processing date can be told from the date the invoice already had.
    void init() { Clock::set(QDateTime(QDate(2024, 3, 20), QTime(10, 0))); }
    void cleanup() { Clock::reset(); }

    void complete_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("code");
        // Counts through the enum as integers, so the dialects must stay contiguous from SQLite to
        // PostgreSQL. Each gets three rows, one for each document code.
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            const QByteArray name = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
            QTest::newRow(name + " invoice") << d << QStringLiteral("I");
            QTest::newRow(name + " quote") << d << QStringLiteral("Q");
            QTest::newRow(name + " return") << d << QStringLiteral("RF");
        }
    }
    void complete()
    {
        QFETCH(int, dialect);
        QFETCH(QString, code);
        TestDb db;
        TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr);
        QVERIFY(fixture());
        // The flag follows the code: true for "I", false for "Q" and "RF". The count of VacHistory
        // rows further down is expected to follow it, 1 or 0.
        const bool invoice = code == QLatin1String("I");
        const ClientDocuments::Completion c
            = ClientDocuments::complete(30, code, shown(), true, invoice, Clock::today(), roundFive);
        QVERIFY2(c.tx.committed(), qPrintable(c.tx.error.text()));
        QVERIFY(c.open);
        QVERIFY(!c.missing && !c.linesChanged);
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=30"))), QStringLiteral("C"));
        // Only the first ten characters are compared, since a driver may return a date with a time
        // after it.
        QCOMPARE(text(value(QStringLiteral("SELECT MyDate FROM Invoice WHERE MyNumber=30"))).left(10), QStringLiteral("2024-03-20"));
        QSqlQuery row;
        QVERIFY(row.exec(QStringLiteral("SELECT AccountNumber,Description,Amount,Rounding,Satellite,MyDate FROM Journal "
                                        "WHERE MyNumber=30")));
        // One next() that succeeds and a second that fails prove that there is exactly one ledger
        // row for the invoice.
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 7);
        QCOMPARE(text(row.value(1)), code);
        // Money is compared in rounded cents, because 150.03 has no exact double and multiplying
        // by 100 may land just beside 15003.
        QCOMPARE(qRound64(row.value(2).toDouble() * 100), 15003);
        QCOMPARE(qRound64(row.value(3).toDouble() * 100), 3);
        QCOMPARE(qRound64(given * 100), 15003); // the lines' total in cents
        QCOMPARE(text(row.value(4)), QStringLiteral("Y"));
        QVERIFY(!row.next());
        // Releases the result before the second completion writes, as a read left open can hold a
        // lock on some databases.
        row.finish();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM VacHistory WHERE PetNumber=70")).toInt(), invoice ? 1 : 0);
        // The 365 days count from the processing date: 20 March 2024 gives 20 March 2025. Counted
        // from the invoice's first date, the reminder would fall on 1 March 2025.
        if (invoice)
            QCOMPARE(text(value(QStringLiteral("SELECT DateDue FROM VacHistory WHERE PetNumber=70"))).left(10),
                     QStringLiteral("2025-03-20"));

        // A second completion finds it completed: nothing more is stored.
        const ClientDocuments::Completion again
            = ClientDocuments::complete(30, code, shown(), true, invoice, Clock::today(), roundFive);
        // A repeated completion is no error: the transaction still commits, and only open being
        // false tells the caller that there was nothing left to complete.
        QVERIFY(again.tx.committed());
        QVERIFY(!again.open);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=30")).toInt(), 1);
    }

    // Lines changed since the document was shown, or no such invoice: nothing is stored.
    void refused_data() { addDialectRows(); }
    void refused()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr);
        QVERIFY(fixture());
        // The line numbers match and only the second amount differs, 49.99 against the stored
        // 50.00, so a single cent is enough to refuse the completion.
        const ClientDocuments::Completion changed = ClientDocuments::complete(
            30, QStringLiteral("I"), {{301, 10003}, {302, 4999}}, false, true, Clock::today(), roundFive);
        QVERIFY(changed.linesChanged);
        QVERIFY(!changed.tx.committed());
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=30"))), QStringLiteral("P"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Journal")).toInt(), 0);

        // Invoice 31 does not exist and the list of shown lines is empty, so the outcome has to be
        // reported through missing.
        const ClientDocuments::Completion missing
            = ClientDocuments::complete(31, QStringLiteral("I"), {}, false, true, Clock::today(), roundFive);
        QVERIFY(missing.missing);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Journal")).toInt(), 0);
    }

    // The invoice's and the receipt's documents by their one call: what they showed (the XML,
    // the lines billed, the invoice's own client and patient, whether it was found), and the
    // lines shown are what the completion bills.
    void documents_data() { addDialectRows(); }
    void documents()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr);
        QVERIFY(fixture());
        ClientDocuments::Practice practice;
        practice.lines = QStringList{QStringLiteral("Riverside Vets")};
        practice.recFooter = QStringLiteral("Come again");

        ClientDocuments::InvoiceDocument doc =
            ClientDocuments::invoice(30, false, ClientDocuments::InvoiceMode, practice);
        QVERIFY(doc.problems.isEmpty());
        QVERIFY(doc.found);
        QCOMPARE(doc.account, 7);
        QCOMPARE(doc.patient, 70);
        QVERIFY(!doc.altLang);
        QCOMPARE(doc.lines, shown());
        // The fixture stores no ledger rows or receipts for the client, so both amounts are
        // expected to be the invoice's own 150.03.
        QCOMPARE(qRound64(doc.due * 100), 15003);
        QCOMPARE(qRound64(doc.outstanding * 100), 15003);
        // The fragments include the closing quote, so a longer value cannot match by its
        // beginning. QVERIFY2 prints the fragment that was not found.
        for (const char* part : {"type=\"Invoice\"", "acc=\"7\"", "client=\"Mr B Botha\"", "patient=\"Rex\"",
                                 "preview=\"print\"", "aline1=\"Riverside Vets\"", "total=\"150.03\""})
            QVERIFY2(doc.xml.contains(QLatin1String(part)), part);
        QVERIFY(doc.xml.endsWith(QLatin1String("</orlenda>")));

        // In quote and return mode; the client's language read with the invoice.
        QVERIFY(run(QStringLiteral("UPDATE Owner SET Language='Y' WHERE AccountNumber=7")));
        doc = ClientDocuments::invoice(30, true, ClientDocuments::QuoteMode, practice);
        QVERIFY(doc.altLang);
        QVERIFY(doc.xml.contains(QLatin1String("type=\"Quote\"")));
        QVERIFY(doc.xml.contains(QLatin1String("altlang=\"Y\"")));
        doc = ClientDocuments::invoice(30, true, ClientDocuments::ReturnMode, practice);
        QVERIFY(doc.xml.contains(QLatin1String("type=\"Return\"")));
        // The stored quantity is 1; the minus sign belongs to the return document, and the row
        // keeps its value for the billing further down.
        QVERIFY(doc.xml.contains(QLatin1String("quantity=\"-1.00\"")));

        // What it showed is what is billed; a line stored after the document was built is not.
        doc = ClientDocuments::invoice(30, false, ClientDocuments::InvoiceMode, practice);
        QVERIFY(run(QStringLiteral(
            "INSERT INTO InvoiceItem (MyNumber,InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
            "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
            "VALUES (303,30,70,'2024-03-20','jvw',1,'Goods','G1','','',9,0,'Lead','','N','N','','')")));
        // Two lines were shown and three are stored, so the completion is refused. The invoice
        // stays pending, which lets the rebuilt document with three lines be completed next.
        QVERIFY(ClientDocuments::complete(30, QStringLiteral("I"), doc.lines, false, true, Clock::today(), roundFive)
                    .linesChanged);
        doc = ClientDocuments::invoice(30, false, ClientDocuments::InvoiceMode, practice);
        QCOMPARE(doc.lines.size(), 3);
        QVERIFY(ClientDocuments::complete(30, QStringLiteral("I"), doc.lines, false, true, Clock::today(), roundFive)
                    .tx.committed());
        // 100.03 + 50.00 + 9.00 makes 159.03, or 15903 cents, so the added line is billed once it
        // has been shown.
        QCOMPARE(qRound64(value(QStringLiteral("SELECT Amount FROM Journal WHERE MyNumber=30")).toDouble() * 100),
                 15903);

        // No such invoice: not found and nothing to show; a failed read: its statement handed back.
        doc = ClientDocuments::invoice(99, false, ClientDocuments::InvoiceMode, practice);
        QVERIFY(!doc.found && doc.xml.isEmpty() && doc.problems.isEmpty());

        // A new receipt shows the balance after it (159.00 less 150.00); a reprint its own tender,
        // change and balance.
        QVERIFY(run(QStringLiteral(
            "INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,CashAmount,CardAmount,Tendered,ChangeDue,"
            "Balance,PayRef,Cashier) VALUES (5,'2024-03-20',7,100,50,160,10,9.00,'','Sue')")));
        // The figures agree with each other: 160 tendered less 10 change is 150, the stored 100 in
        // cash and 50 by card. The balance before it, 159.00, is the billed 159.03 less the 3
        // cents of rounding.
        ClientDocuments::ReceiptRequest request;
        request.number = 5;
        request.isNew = true;
        request.tendered = 160;
        request.change = 10;
        request.selection.account = 7;
        request.selection.patient = 70;
        ClientDocuments::ReceiptDocument receipt = ClientDocuments::receipt(request, practice);
        QVERIFY(receipt.problems.isEmpty());
        QVERIFY(receipt.found);
        QCOMPARE(receipt.account, 7);
        for (const char* part :
             {"type=\"receipt\"", "Payment - Thank you", "C/Card Payment - Thank you", "tender=\"160.00\"",
              "outstanding=\"9.00\"", "firstprint=\"true\"", "recfoot=\"Come again\""})
            QVERIFY2(receipt.xml.contains(QLatin1String(part)), part);
        request.isNew = false;
        // Zeroed so that the 160 and 10 expected below can only come from the stored receipt, not
        // from the request.
        request.tendered = request.change = 0;
        receipt = ClientDocuments::receipt(request, practice);
        QCOMPARE(receipt.tendered, 160.0);
        QCOMPARE(receipt.change, 10.0);
        QVERIFY(receipt.xml.contains(QLatin1String("firstprint=\"false\"")));
        request.number = 6;
        receipt = ClientDocuments::receipt(request, practice);
        QVERIFY(!receipt.found && receipt.xml.isEmpty() && receipt.problems.isEmpty());

        // Renaming the table makes the read of the lines fail while the invoice row can still be
        // read: found stays true, the XML is empty and the one problem names the statement. It
        // comes last because the table is not renamed back.
        QVERIFY(QSqlQuery().exec(QStringLiteral("ALTER TABLE InvoiceItem RENAME TO InvoiceItemAway")));
        doc = ClientDocuments::invoice(30, false, ClientDocuments::InvoiceMode, practice);
        QVERIFY(doc.found);
        QVERIFY(doc.xml.isEmpty());
        QCOMPARE(doc.problems.size(), 1);
        QVERIFY2(doc.problems.first().error.statement.contains(QLatin1String("InvoiceItem")),
                 qPrintable(doc.problems.first().error.statement));
    }

    // The rows the documents read and the labels.
    void reads_data() { addDialectRows(); }
    void reads()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr);
        QVERIFY(fixture());
        QSqlQuery head;
        bool found = false;
        // The return value tells whether the read worked and found whether there was a row, so a
        // missing invoice gives true with found false. The query already stands on its row, and
        // the values are read by column position.
        QVERIFY(ClientDocuments::invoiceRow(head, 30, &found));
        QVERIFY(found);
        QCOMPARE(head.value(3).toInt(), 7);
        QCOMPARE(text(head.value(5)), QStringLiteral("Sue"));
        QSqlQuery none;
        QVERIFY(ClientDocuments::invoiceRow(none, 99, &found));
        QVERIFY(!found);

        QSqlQuery owner;
        // Unlike invoiceRow(), this leaves the query before its first row, so the caller must call
        // next(). Columns are again read by position, so reordering a statement's columns breaks
        // its readers.
        QVERIFY(ClientDocuments::headRead(owner, ClientDocuments::ownerStatement(), 7));
        QVERIFY(owner.next());
        QCOMPARE(text(owner.value(2)), QStringLiteral("Botha"));
        QSqlQuery patient;
        QVERIFY(ClientDocuments::headRead(patient, ClientDocuments::patientStatement(), 70));
        QVERIFY(patient.next());
        QCOMPARE(text(patient.value(3)), QStringLiteral("Labrador"));

        QSqlQuery labels;
        QList<QPair<QString, QDate>> list;
        QVERIFY(ClientDocuments::labels(labels, 30, &list));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().first, QStringLiteral("Twice daily"));
        QCOMPARE(list.first().second, QDate(2024, 3, 1));
        QVERIFY(ClientDocuments::recordLabel(QDate(2024, 3, 20), QStringLiteral("Once a day"), 30).committed());
        // Emptied first, so the count of 2 means the two stored labels whether labels() appends to
        // the list or replaces it.
        list.clear();
        QVERIFY(ClientDocuments::labels(labels, 30, &list));
        QCOMPARE(list.size(), 2);
        QString name;
        QVERIFY(ClientDocuments::labelPatient(70, &name));
        QCOMPARE(name, QStringLiteral("Rex"));
        // An unknown patient gives false here, whereas invoiceRow() reports a missing row through
        // a separate flag.
        QVERIFY(!ClientDocuments::labelPatient(71, &name));
    }
};

// The macro supplies the program's entry point. The moc output is included after it because a
// class with Q_OBJECT declared in a .cpp file needs its generated code in the same translation
// unit.
CLINOVA_ENGINE_TEST_MAIN(TestClientDocuments)
#include "tst_clientdocuments.moc"

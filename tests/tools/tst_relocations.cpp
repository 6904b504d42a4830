// The patient transfer and the merges of clients and patients on each dialect: the two-click
// flows with their texts, titles and status-bar text, what a confirmed merge moves (every listed
// table, the balance to the cent, the "Merchandise" patient), what it leaves (attachments, the
// queue copies of names, the invoices' client in a patient merge), and a statement failing
// mid-way (a table renamed away; on MariaDB also a row locked by another station) changing
// nothing.
#include <QMainWindow>
#include <QSqlDatabase>
#include <QStatusBar>

#include "../clinical/clinicalfixture.h"
#include "recordmerge.h"

using namespace ClinicalFixture;

namespace {
// A client with two pets (one "Merchandise") or a patient, with a row in every table that
// carries its numbers.
struct Party {
    // Zero means "not created": makeParty() tests these numbers for 0 before it goes on, so a
    // half-built party is never filled with rows.
    int account = 0;
    int pet = 0;
    int merchandise = 0;
};

// Needs a party whose client and pet already exist. The first failing insert ends the work with
// false and leaves the earlier rows in place. Callers must space their firstNumber values: one
// call uses firstNumber to firstNumber + 2 and firstNumber + 50, so 100 and 200 do not collide.
bool addRows(const Party& p, int firstNumber)
{
    const QSqlDatabase db = QSqlDatabase::database();
    // One entry in each of five queues, so a merge has to renumber every queue and not just the
    // first.
    for (const char* queue : {"ConsultQ", "HospitalQ", "MiscQ", "TheatreQ", "RxQ"})
        if (!addEntry(db, QString::fromLatin1(queue), QStringLiteral("JvW"), QStringLiteral("W"), p.account, p.pet))
            return false;
    // Three invoices with one item each, and journal amounts of 12.34, 13.34 and 14.34, together
    // 40.02. Later checks rely on the count of three per pet.
    for (int i = 0; i < 3; ++i) {
        const int number = firstNumber + i;
        if (!run(QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, PetNumber, AccountNumber, Status) "
                                "VALUES (?, '2024-03-01', ?, ?, 'C')"),
                {number, p.pet, p.account})
            || !run(QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, PetNumber, Vet, Quantity, "
                                   "Category, Code, UnitOfMeasure, UnitOfMeasure_A, Price, Discount, Description, "
                                   "Description_A, Tax1, Tax2, Batch, Expiry) VALUES ('2024-03-01', ?, ?, 'JvW', 1, "
                                   "'Consult', 'C1', 'ea', '', 12.34, 0, 'Consultation', '', 'N', 'N', '', '')"),
                {number, p.pet})
            || !addJournal(p.account, number, 12.34 + i))
            return false;
    }
    // The chain stops at the first insert that fails. The receipt takes 10.01 off the journal and
    // the "IA" row adds 1.50, so the journal rows of a party come to 40.02 - 10.01 + 1.50 = 31.51,
    // or 30.01 without the "IA" row. The diary day is 10 + firstNumber / 100, giving the 11th for
    // 100 and the 12th for 200, so the two parties never share a diary time.
    return run(QStringLiteral("INSERT INTO Receipt (MyNumber, MyDate, AccountNumber, CashAmount, PayRef) "
                              "VALUES (?, '2024-03-02', ?, 10.01, '')"),
               {firstNumber, p.account})
        && addJournal(p.account, firstNumber, -10.01, QStringLiteral("R"))
        && run(QStringLiteral("INSERT INTO Images (AccountNumber, PetNumber, ImageType, DateDone, Remarks, Image) "
                              "VALUES (?, ?, 'P', '2024-03-01', '', '')"),
               {p.account, p.pet})
        && run(QStringLiteral("INSERT INTO Diary (Entry, AccountNumber, PetNumber, Vet, Complaint) VALUES (?, ?, ?, "
                              "'JvW', 'Check')"),
               {QStringLiteral("2024-03-%1 10:00:00").arg(10 + firstNumber / 100), p.account, p.pet})
        && run(QStringLiteral("INSERT INTO Interest (AccountNumber, MyDate, D30) VALUES (?, '2024-02-29', 1.50)"),
               {p.account})
        && addJournal(p.account, firstNumber + 50, 1.50, QStringLiteral("IA"))
        && run(QStringLiteral("INSERT INTO Attachments (MyDate, AccountNumber, PetNumber, Brief, Vet, Attachment) "
                              "VALUES ('2024-03-01', ?, ?, 'X-ray', 'JvW', 'scan.png')"),
               {p.account, p.pet})
        && run(QStringLiteral("INSERT INTO VacHistory (PetNumber, Code, DateDone, DateDue, Status) "
                              "VALUES (?, 'V1', '2024-01-01', '2025-01-01', 'N')"),
               {p.pet})
        && run(QStringLiteral("INSERT INTO Documents (Title, Category, PetNumber, Vet, Contents) "
                              "VALUES ('Sheet', 'Patient', ?, 'JvW', '')"),
               {p.pet})
        && run(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, 20.5, '2024-03-01')"),
               {p.pet});
}

// Creates the client first, because both pets need its number; a 0 from any step makes the result
// false. The rows of addRows() hang on the named pet, so the "Merchandise" patient has nothing but
// its own record and its client.
bool makeParty(Party* p, const QString& surname, const QString& petName, int firstNumber)
{
    p->account = addClient(surname);
    p->pet = p->account ? addPet(p->account, petName) : 0;
    p->merchandise = p->account ? addPet(p->account, QStringLiteral("Merchandise")) : 0;
    // The pseudo-patient's name is stored plain, as the new-client page writes it.
    return p->pet && p->merchandise
        && run(QStringLiteral("UPDATE Patient SET Name='Merchandise' WHERE PetNumber=?"), {p->merchandise})
        && addRows(*p, firstNumber);
}

// Row counts per table of the list for a number of its column.
QList<int> counts(const QStringList& tables, const QString& column, int number)
{
    // The result keeps the order of the table list, so two results for the same list can be
    // compared or added position by position. The column name is pasted into the SQL and must be a
    // plain column name; the number is bound.
    QList<int> list;
    for (const QString& table : tables)
        list << count(table, column + QStringLiteral("=?"), {number});
    return list;
}

// Both lists must come from the same table list, since b is read at every index of a. With three
// rows for one party and three for the other, the entry is 6.
QList<int> sum(const QList<int>& a, const QList<int>& b)
{
    QList<int> s;
    for (int i = 0; i < a.size(); ++i)
        s << a.at(i) + b.at(i);
    return s;
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

// The boxes recorded since the last clearHistory(), oldest first; the tests rely on that order
// when they index the list.
QList<DialogSeam::Record> shown()
{
    return messages();
}
} // namespace

// Each test opens its own TestDb, calls start() to build the window and both parties, and then
// drives Utility through click(). The operations keep their first selection in a pending member of
// utils, where -1 means nothing is pending, so the order of clicks within a test matters.
class TestRelocations : public QObject
{
    Q_OBJECT

    QMainWindow* window = nullptr;
    // In the tests a is the old side, the one that is moved or merged away, and b is the target.
    // start() refills both for each test.
    Party a, b;

    // Must run after CLIENTDOC_START, because it uses utils and the database. The window exists to
    // give utils a real status bar, whose text status() then reads back.
    bool start()
    {
        window = new QMainWindow;
        utils->statusBar = window->statusBar();
        return makeParty(&a, QStringLiteral("Old"), QStringLiteral("Rex"), 100)
            && makeParty(&b, QStringLiteral("New"), QStringLiteral("Tom"), 200);
    }
    // An empty string means the message was cleared, which is how the tests see that no operation
    // is announced as pending.
    QString status() const { return window->statusBar()->currentMessage(); }
    // Every box shown since the last clear as "caption|text|buttons".
    QStringList boxes() const
    {
        // One string per box lets a single comparison check caption, text, buttons and the number
        // of boxes, for example "Transfer Patient|Operation cancelled|Ok".
        QStringList list;
        for (const DialogSeam::Record& r : shown())
            list << r.caption + QLatin1Char('|') + r.text + QLatin1Char('|') + r.buttons.join(QLatin1Char(','));
        return list;
    }
    using Operation = void (Utility::*)();
    // One click of the operation with the boxes' answers queued (the history cleared first),
    // after publishing a selection.
    void click(Operation operation, const QVariantList& answers)
    {
        // Clearing first means that boxes() and shown() afterwards describe this click alone, not
        // the ones before it.
        DialogSeam::clearHistory();
        // The answers must be in place before the call, since the boxes ask for them while the
        // operation runs. An empty list stands for Escape when a box with a choice comes up.
        DialogSeam::queue(answers);
        (utils->*operation)();
    }
    // The shorter overload leaves the selection as the previous click set it, which the tests use
    // to click twice on the same record. Here -1 stands for no client or no patient.
    void click(Operation operation, int account, int pet, const QVariantList& answers)
    {
        utils->setDetails(account, pet);
        click(operation, answers);
    }

private slots:
    // Qt Test runs this after every test function, also after a failed or skipped one, so it has
    // to cope with a test that ended before start().
    void cleanup()
    {
        // The status bar is a child of the window and dies with it, so utils must let go of the
        // pointer before the window is deleted.
        if (utils)
            utils->statusBar = nullptr;
        delete window;
        // Without this reset a following test that ends before start() would delete the same
        // window a second time.
        window = nullptr;
        release();
    }

    // Walks through each way out of the two clicks: nothing selected, cancelled at the first box,
    // no target, refused confirmation, Escape and success. pendingTransferPet is checked after the
    // steps because it decides whether the next click counts as the first or the second.
    void transferFlow()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(start());
        const QString title = QStringLiteral("Transfer Patient");
        // Nothing selected yet (0 until the first selection, and the cash sale's 0, name no patient).
        for (int pet : {0, -1}) {
            click(&Utility::transferPatient, -1, pet, {});
            QCOMPARE(boxes(), QStringList{title + "|You must first select the patient you are going to transfer|Ok"});
            QCOMPARE(utils->pendingTransferPet, -1);
        }
        click(&Utility::transferPatient, a.account, a.pet, {QStringLiteral("Cancel")});
        QCOMPARE(boxes(), QStringList({title + "|Now select the new client for the patient\nthen click Transfer Patient "
                                               "again|Ok,Cancel",
                                       title + "|Operation cancelled|Ok"}));
        QCOMPARE(utils->pendingTransferPet, -1);
        // Escape in the first box is "Cancel" too.
        click(&Utility::transferPatient, {});
        // The selection is still a's pet from the click before, so the first box does appear and
        // Escape is what leaves nothing pending.
        QCOMPARE(utils->pendingTransferPet, -1);

        click(&Utility::transferPatient, {QStringLiteral("Ok")});
        QCOMPARE(utils->pendingTransferPet, a.pet);
        QCOMPARE(status(), QStringLiteral("Transfer Patient: pending"));
        // No client: refused, the status bar cleared, still pending.
        click(&Utility::transferPatient, -1, -1, {});
        // The pending pet is kept apart from the current selection, so selecting nothing does not
        // lose it and the user may try another client.
        QCOMPARE(boxes(), QStringList{title + "|You have not selected a valid new client. Try again.|Ok"});
        QCOMPARE(status(), QString());
        QCOMPARE(utils->pendingTransferPet, a.pet);
        // A client: the confirmation; "&No" (and Escape) cancel.
        click(&Utility::transferPatient, b.account, b.pet, {QStringLiteral("&No")});
        // Built once and compared again after "&Yes", because the number of the pet stays the same
        // throughout. The target client is not named in it.
        const QString confirm = title + "|<font color=\"red\">Confirm that you will transfer patient number "
            + QString::number(a.pet) + "\nto these new clients ?</font>|&Yes,&No";
        QCOMPARE(boxes(), QStringList({confirm, title + "|Operation cancelled|Ok"}));
        QCOMPARE(utils->pendingTransferPet, -1);
        QCOMPARE(value("SELECT AccountNumber FROM Patient WHERE PetNumber=?", {a.pet}).toInt(), a.account);
        // The "&No" above ended the transfer, so it has to be started again before Escape can be
        // tried on the confirmation.
        click(&Utility::transferPatient, a.account, a.pet, {QStringLiteral("Ok")});
        click(&Utility::transferPatient, b.account, b.pet, {});
        QCOMPARE(value("SELECT AccountNumber FROM Patient WHERE PetNumber=?", {a.pet}).toInt(), a.account);
        QCOMPARE(utils->pendingTransferPet, -1);

        // "&Yes" moves the patient alone; its invoices keep their client.
        click(&Utility::transferPatient, a.account, a.pet, {QStringLiteral("Ok")});
        // The second click needs just a client; a patient number of -1 must not stop it.
        click(&Utility::transferPatient, b.account, -1, {QStringLiteral("&Yes")});
        QCOMPARE(boxes(), QStringList{confirm});
        QCOMPARE(value("SELECT AccountNumber FROM Patient WHERE PetNumber=?", {a.pet}).toInt(), b.account);
        // The three invoices from addRows() still carry a's account although the pet now belongs
        // to b.
        QCOMPARE(count("Invoice", "AccountNumber=? AND PetNumber=?", {a.account, a.pet}), 3);
        QCOMPARE(utils->pendingTransferPet, -1);
        QCOMPARE(status(), QString());
        // To the patient's own client: runs, changes nothing.
        click(&Utility::transferPatient, b.account, a.pet, {QStringLiteral("Ok")});
        // The selection is unchanged since the first click, so the target is b, which already owns
        // the pet. A transfer accepts this, whereas a client merge refuses the same client.
        click(&Utility::transferPatient, {QStringLiteral("&Yes")});
        QCOMPARE(value("SELECT AccountNumber FROM Patient WHERE PetNumber=?", {a.pet}).toInt(), b.account);
    }

    // Differs from the transfer in its refusal, which offers "Ok" and "Cancel": "Ok" keeps the
    // merge and its status text, "Cancel" ends it.
    void mergeClientsFlow()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(start());
        const QString title = QStringLiteral("Merge Clients");
        click(&Utility::mergeClients, -1, -1, {});
        QCOMPARE(boxes(), QStringList{title + "|You must first select the old client you are going to merge from|Ok"});
        QCOMPARE(utils->pendingMergeAccount, -1);
        click(&Utility::mergeClients, a.account, a.pet, {QStringLiteral("Cancel")});
        QCOMPARE(boxes(), QStringList({title + "|Now select the new client\nthen click Merge Clients again|Ok,Cancel",
                                       title + "|Operation cancelled|Ok"}));
        QCOMPARE(utils->pendingMergeAccount, -1);

        click(&Utility::mergeClients, {QStringLiteral("Ok")});
        QCOMPARE(status(), QStringLiteral("Merge Clients: pending"));
        // The same client again, or none: "Ok" keeps the merge pending with its status text.
        const QString refusal = title + "|You have not selected a valid new client. Try again.|Ok,Cancel";
        for (int account : {a.account, -1}) {
            // Each round starts from the pending merge that the round before left behind, so this
            // also shows that repeated refusals do not wear it out.
            click(&Utility::mergeClients, account, -1, {QStringLiteral("Ok")});
            QCOMPARE(boxes(), QStringList{refusal});
            QCOMPARE(utils->pendingMergeAccount, a.account);
            QCOMPARE(status(), QStringLiteral("Merge Clients: pending"));
        }
        // A later click with a valid target reaches the confirmation.
        click(&Utility::mergeClients, b.account, b.pet, {QStringLiteral("&No")});
        QCOMPARE(boxes(), QStringList({title + "|<font color=\"red\">Confirm that you will merge Account number "
                                           + QString::number(a.account) + "\nto these new clients ?</font>|&Yes,&No",
                                       title + "|Operation cancelled|Ok"}));
        QCOMPARE(utils->pendingMergeAccount, -1);
        QCOMPARE(status(), QString());
        // The old client's row would be gone after a merge, so finding it proves that "&No"
        // stopped everything.
        QCOMPARE(count("Owner", "AccountNumber=?", {a.account}), 1);
        // "Cancel" in the refusal (Escape too) ends it.
        click(&Utility::mergeClients, a.account, -1, {QStringLiteral("Ok")});
        // Same selection as the click before, so the target equals the old client and the refusal
        // appears; with no answer queued it counts as "Cancel".
        click(&Utility::mergeClients, {});
        QCOMPARE(boxes(), QStringList({refusal, title + "|Operation cancelled|Ok"}));
        QCOMPARE(utils->pendingMergeAccount, -1);
        QCOMPARE(status(), QString());
    }

    // The names are altered before the flow because the confirmation shows them as rich text,
    // where unescaped markup or a "%2" in a name would spoil the message.
    void mergePatientsFlow()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(start());
        // Names as typed, markup and placeholders included.
        QVERIFY(run("UPDATE Patient SET Name=? WHERE PetNumber=?", {QStringLiteral("<b>Rex</b> & Co"), a.pet}));
        // Stored in the form marked() gives, while the confirmation is expected to show the name
        // itself.
        QVERIFY(run("UPDATE Patient SET Name=? WHERE PetNumber=?", {marked(QStringLiteral("Tom %2 <i>")), b.pet}));
        const QString title = QStringLiteral("Merge Patients");
        for (int pet : {-1, 0}) {
            // The account is a real-looking 1 here, so the refusal can come just from the patient
            // number.
            click(&Utility::mergePatients, 1, pet, {});
            QCOMPARE(boxes(), QStringList{title + "|You must first select the old patient you are going to merge from|Ok"});
            QCOMPARE(utils->pendingMergePet, -1);
        }
        click(&Utility::mergePatients, a.account, a.pet, {QStringLiteral("Cancel")});
        QCOMPARE(boxes(), QStringList({title + "|Now select the new patient\nthen click Merge Patients again|Ok,Cancel",
                                       title + "|Operation cancelled|Ok"}));
        click(&Utility::mergePatients, {QStringLiteral("Ok")});
        QCOMPARE(status(), QStringLiteral("Merge Patients: pending"));
        // The same patient again: the single-button refusal, status cleared, still pending.
        click(&Utility::mergePatients, {});
        // Unlike the client merge, this refusal has one button and clears the status bar, yet the
        // merge stays pending.
        QCOMPARE(boxes(), QStringList{title + "|You have not selected a valid new patient.\nTry again.|Ok"});
        QCOMPARE(status(), QString());
        QCOMPARE(utils->pendingMergePet, a.pet);
        click(&Utility::mergePatients, b.account, b.pet, {QStringLiteral("&No")});
        // The name itself contains "%2", so that text is passed in as the second argument. The
        // arg() overload with several strings replaces all markers in one pass, so the inserted
        // "%2" is not taken for a marker again; chained arg() calls would replace it with the next
        // value.
        const QString text = QStringLiteral("<center><font color=\"red\">Please confirm that you will merge<br><b>"
                                            "&lt;b&gt;Rex&lt;/b&gt; &amp; Co</b> (Pat. # %1)<br>into<br><b>Tom %2 "
                                            "&lt;i&gt;</b> (Pat. # %3)</font></center>")
                                 .arg(QString::number(a.pet), QStringLiteral("%2"), QString::number(b.pet));
        QCOMPARE(boxes(), QStringList({title + QLatin1Char('|') + text + "|&Yes,&No", title + "|Operation cancelled|Ok"}));
        QCOMPARE(utils->pendingMergePet, -1);
        QCOMPARE(count("Patient", "PetNumber=?", {a.pet}), 1);
    }

    // Supplies the "dialect" value that mergeClients() fetches, so the test runs once per row.
    void mergeClients_data() { addDialectRows(); }
    void mergeClients()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(start());
        // The list comes from RecordMerge itself, so a table added there is checked here too. It
        // needs a row from addRows() as well, or the check merely compares zeros.
        const QStringList& tables = RecordMerge::clientTables();
        // Taken before the merge, as the old client's rows cannot be told apart afterwards. A
        // table with three rows per party must later show 6 for b and 0 for a.
        const QList<int> expected = sum(counts(tables, "AccountNumber", a.account), counts(tables, "AccountNumber", b.account));
        // Each balance is rounded to cents before adding, so the comparison after the merge is
        // exact.
        const qint64 balance = cents(utils->getBalBF(a.account, true)) + cents(utils->getBalBF(b.account, true));
        const qint64 balanceNoInterest = cents(utils->getBalBF(a.account, false)) + cents(utils->getBalBF(b.account, false));
        // With a zero balance the checks below could pass even if no amount had moved.
        QVERIFY(balance != 0);
        click(&Utility::mergeClients, a.account, a.pet, {QStringLiteral("Ok")});
        click(&Utility::mergeClients, b.account, b.pet, {QStringLiteral("&Yes")});
        QCOMPARE(shown().size(), 1); // the confirmation only
        QCOMPARE(counts(tables, "AccountNumber", b.account), expected);
        QCOMPARE(counts(tables, "AccountNumber", a.account), QList<int>(tables.size(), 0));
        QCOMPARE(count("Owner", "AccountNumber=?", {a.account}), 0);
        QCOMPARE(count("Owner", "AccountNumber=?", {b.account}), 1);
        QCOMPARE(cents(utils->getBalBF(b.account, true)), balance);
        QCOMPARE(cents(utils->getBalBF(b.account, false)), balanceNoInterest);
        for (int pet : {a.pet, a.merchandise})
            QCOMPARE(value("SELECT AccountNumber FROM Patient WHERE PetNumber=?", {pet}).toInt(), b.account);
        // The two "Merchandise" patients are not joined into one: b ends up with its own and the
        // one that came from a.
        QCOMPARE(count("Patient", "AccountNumber=? AND Name='Merchandise'", {b.account}), 2);
        // Attachments keep their numbers (their folders); queue copies of names stay.
        QCOMPARE(count("Attachments", "AccountNumber=?", {a.account}), 1);
        // One row from each party; addEntry() gives both the same names, so the count of 2 shows
        // that neither copy was rewritten.
        QCOMPARE(count("ConsultQ", "Surname='Venter' AND PetName='Rex'"), 2);
        QCOMPARE(utils->pendingMergeAccount, -1);
        QCOMPARE(status(), QString());
    }

    void mergePatients_data() { addDialectRows(); }
    // The two pets belong to different clients, so this also covers a merge across clients, where
    // the patient number changes but the account on existing rows does not.
    void mergePatients()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(start());
        const QStringList& tables = RecordMerge::patientTables();
        const QList<int> expected = sum(counts(tables, "PetNumber", a.pet), counts(tables, "PetNumber", b.pet));
        click(&Utility::mergePatients, a.account, a.pet, {QStringLiteral("Ok")});
        click(&Utility::mergePatients, b.account, b.pet, {QStringLiteral("&Yes")});
        QCOMPARE(shown().size(), 1);
        QCOMPARE(counts(tables, "PetNumber", b.pet), expected);
        QCOMPARE(counts(tables, "PetNumber", a.pet), QList<int>(tables.size(), 0));
        QCOMPARE(count("Patient", "PetNumber=?", {a.pet}), 0);
        // Across clients the invoices keep their client; attachments keep their numbers.
        QCOMPARE(count("Invoice", "PetNumber=? AND AccountNumber=?", {b.pet, a.account}), 3);
        QCOMPARE(count("Attachments", "PetNumber=?", {a.pet}), 1);
        // Merging a patient away must not touch its client or that client's other patient.
        QCOMPARE(count("Owner", "AccountNumber=?", {a.account}), 1);
        QCOMPARE(count("Patient", "PetNumber=?", {a.merchandise}), 1);
        QCOMPARE(utils->pendingMergePet, -1);
    }

    // A statement failing mid-way: the error shown, nothing changed, the old row still there,
    // the merge no longer pending.
    void failedMerge_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("clients");
        QTest::addColumn<QString>("table");
        for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(name + " clients, Interest gone")) << d << true << "Interest";
            QTest::newRow(qPrintable(name + " clients, Receipt gone")) << d << true << "Receipt";
            QTest::newRow(qPrintable(name + " patients, WeightHistory gone")) << d << false << "WeightHistory";
            QTest::newRow(qPrintable(name + " patients, InvoiceItem gone")) << d << false << "InvoiceItem";
        }
    }
    void failedMerge()
    {
        QFETCH(int, dialect);
        QFETCH(bool, clients);
        QFETCH(QString, table);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(start());
        const QString column = clients ? QStringLiteral("AccountNumber") : QStringLiteral("PetNumber");
        QStringList tables = clients ? RecordMerge::clientTables() : RecordMerge::patientTables();
        // The renamed table cannot be counted while it is gone, so it is left out here and checked
        // at the end, once it is back.
        tables.removeAll(table);
        const int from = clients ? a.account : a.pet;
        const int to = clients ? b.account : b.pet;
        const QList<int> before = sum(counts(tables, column, from), counts(tables, column, to));
        // The sum of both sides stays the same even if rows had moved, so the old side's own
        // counts are needed to show that none did.
        const QList<int> fromBefore = counts(tables, column, from);
        // Both markers take the same name, for example "ALTER TABLE Receipt RENAME TO
        // Receipt_gone". The data is kept, so the table can be put back and counted.
        QVERIFY(run(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table)));
        const Operation merge = clients ? &Utility::mergeClients : &Utility::mergePatients;
        click(merge, a.account, a.pet, {QStringLiteral("Ok")});
        click(merge, b.account, b.pet, {QStringLiteral("&Yes")});
        const QList<DialogSeam::Record> list = shown();
        QCOMPARE(list.size(), 2); // the confirmation, then the error
        QVERIFY(list.at(1).icon == QMessageBox::Warning);
        // The error must name the statement that failed, such as "UPDATE Receipt"; this also shows
        // that the merge stopped at the intended table and not for some other reason.
        QVERIFY2(list.at(1).text.contains(QStringLiteral("UPDATE ") + table), qPrintable(list.at(1).text));
        QCOMPARE(counts(tables, column, from), fromBefore);
        // Together with the line before it this proves the target side unchanged too: same sum,
        // same old side.
        QCOMPARE(sum(counts(tables, column, from), counts(tables, column, to)), before);
        QCOMPARE(count(clients ? "Owner" : "Patient", column + "=?", {from}), 1);
        QCOMPARE(clients ? utils->pendingMergeAccount : utils->pendingMergePet, -1);
        QCOMPARE(status(), QString());
        QVERIFY(run(QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table)));
        // addRows() writes three InvoiceItem rows per pet, hence 1 + 2, and one row in each of the
        // other tables used as cases.
        QCOMPARE(count(table, column + "=?", {from}), 1 + (table == "InvoiceItem" ? 2 : 0));
    }

    // On MariaDB another station holding a row of the old client: the lock wait times out, the
    // merge is tried again and then given up, and nothing is changed.
    void lockedRow()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::MySQL);
        QVERIFY(start());
        // A second connection is needed because a session does not block on its own row locks.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("other_station"));
        QVERIFY(other.open());
        {
            // The block ends the life of this query before the connection is removed below; Qt
            // warns and leaves queries unusable if a connection is removed while still in use.
            QSqlQuery lock(other);
            QVERIFY(lock.exec("BEGIN"));
            // The open transaction keeps this row locked until the ROLLBACK, so the merge's own
            // update of Receipt for this client has to wait.
            QVERIFY(lock.exec(QStringLiteral("UPDATE Receipt SET Cashier='other' WHERE AccountNumber=%1").arg(a.account)));
            // Shortens the wait from InnoDB's default of 50 seconds to one, for this session
            // alone, so the attempts fail quickly.
            QVERIFY(run("SET SESSION innodb_lock_wait_timeout=1"));
            const QStringList& tables = RecordMerge::clientTables();
            const QList<int> before = counts(tables, "AccountNumber", a.account);
            click(&Utility::mergeClients, a.account, a.pet, {QStringLiteral("Ok")});
            click(&Utility::mergeClients, b.account, b.pet, {QStringLiteral("&Yes")});
            const QList<DialogSeam::Record> list = shown();
            QCOMPARE(list.size(), 2);
            QVERIFY2(list.at(1).text.contains(QStringLiteral("Lock wait timeout")), qPrintable(list.at(1).text));
            // Counted while the other station still holds its lock; plain InnoDB reads are not
            // held up by it. Equal counts show that updates made before the timeout were undone.
            QCOMPARE(counts(tables, "AccountNumber", a.account), before);
            QCOMPARE(count("Owner", "AccountNumber=?", {a.account}), 1);
            QCOMPARE(utils->pendingMergeAccount, -1);
            QVERIFY(lock.exec("ROLLBACK"));
        }
        other.close();
        // The handle itself also counts as a use of the connection, so it is emptied before
        // removeDatabase().
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_station"));
    }
};

// The moc include that follows is required because a class with Q_OBJECT is defined in a source
// file and not in a header.
CLINOVA_TEST_MAIN(TestRelocations)
#include "tst_relocations.moc"

// The vaccination page on each dialect: a pet's entries listed, shown by their own row (two of
// one day stay apart), inserted, updated and deleted; fields checked before a write.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "clientsfixture.h"
#include "vaccination.h"

using namespace ClientsFixture;

namespace {
// Fills a database with one client, three pets and a known vaccination history, then works a
// Vaccination page through its list and fields and reads VacHistory back. history() hands out the
// row ids in insertion order, and the tests name an entry by its place in that order, as dates are
// not unique. Choosing a list row makes the page fill its fields, so each test selects first,
// edits next and calls the slot last. The pet below is the one with the history; 421 has a single
// entry of its own and 999 has none.
const int pet = 420;

// One VacHistory entry as plain literals. A null lastSent stands for a reminder that was never
// sent and becomes a NULL in the table.
struct Row {
    const char* code;
    const char* done;
    const char* due;
    int sent;
    const char* status;
    const char* lastSent;
};

// The client (42) with its pets, the price list and the pet's history; the ids in the order
// inserted.
bool history(QList<int>* ids)
{
    // The account number is given and not generated, so the pets and utils->setDetails() can use
    // 42 directly.
    if (!run(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,TelHome,"
                            "TelWork,Cell,Notes,VatNo,Language,Discount) VALUES (42,'Mr','A','Smith','','','','','','','','',"
                            "'','N','0')")))
        return false;
    // All three belong to the same client, so a list that went by client instead of pet would show
    // the entry of 421 as well.
    for (int number : {pet, 421, 999})
        if (!run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                                "VALUES (?,42,'Rex','','','Canine','Male','','A')"),
                 {number}))
            return false;
    // The apostrophe in the last name has to survive the look-up by name and the save in writes().
    // Code 99, used in the history below, is left out here on purpose: that entry has no vaccine
    // to match.
    const QPair<const char*, const char*> vaccines[] = {{"5", "Rabies"}, {"7", "DHPP"}, {"9", "O'Neil's Mix"}};
    for (const auto& v : vaccines)
        if (!run(QStringLiteral("INSERT INTO Vaccination (Code, Description, Description_A, UnitOfMeasure, UnitOfMeasure_A, "
                                "Supplier, Remarks) VALUES (?, ?, '', '', '', '', '')"),
                 {QString::fromLatin1(v.first), QString::fromLatin1(v.second)}))
            return false;
    // Not in date order, so a sorted list is told apart from an unsorted one. The last two share
    // both dates and differ in code, count and status, which makes the row id the one sure way to
    // address them.
    const Row rows[] = {
        {"5", "2024-01-10", "2025-01-10", 1, "U", "2024-06-01"},
        {"99", "2023-01-10", "2024-01-10", 3, "O", nullptr},
        {"7", "2023-06-01", "2024-06-01", 0, "X", nullptr},
        {"5", "2022-05-05", "2023-05-05", 2, "U", nullptr},
        {"7", "2022-05-05", "2023-05-05", 0, "I", nullptr},
    };
    // Empty optional values are bound as an invalid QVariant, which the driver stores as NULL and
    // not as an empty text.
    for (const Row& r : rows) {
        if (!run(QStringLiteral("INSERT INTO VacHistory (PetNumber, Code, DateDone, DateDue, NoSent, Status, Info, LastSent) "
                                "VALUES (?, ?, ?, ?, ?, ?, 'O', ?)"),
                 {pet, QString::fromLatin1(r.code), QString::fromLatin1(r.done), QString::fromLatin1(r.due), r.sent,
                  QString::fromLatin1(r.status), r.lastSent ? QVariant(QString::fromLatin1(r.lastSent)) : QVariant()}))
            return false;
        // Read after each insert, so that ids.at(i) belongs to rows[i].
        ids->append(value(QStringLiteral("SELECT MAX(id) FROM VacHistory")).toInt());
    }
    // Another pet's entry is never listed.
    return run(QStringLiteral("INSERT INTO VacHistory (PetNumber, Code, DateDone, NoSent, Status) VALUES (421, '5', '2024-02-02', 0, 'U')"));
}

// Searches by entry id, because the text of a row is its date and two rows carry 2022-05-05.
// Returns null when the entry is not listed.
QTreeWidgetItem* rowOf(Vaccination& page, int id)
{
    for (int i = 0; i < page.dates_list->topLevelItemCount(); ++i)
        if (Vaccination::entryId(page.dates_list->topLevelItem(i)) == id)
            return page.dates_list->topLevelItem(i);
    return nullptr;
}

// Collects the first column from top to bottom, so the sort order is checked along with the
// content.
QStringList listed(Vaccination& page)
{
    QStringList dates;
    for (int i = 0; i < page.dates_list->topLevelItemCount(); ++i)
        dates << page.dates_list->topLevelItem(i)->text(0);
    return dates;
}
} // namespace

class TestVaccinationPage : public QObject
{
    Q_OBJECT

    QList<int> ids;

    // Goes through the current item, as a click would, and the page then fills its fields from
    // that entry. A missing row fails the test here instead of passing a null item on.
    void select(Vaccination& page, int id)
    {
        QTreeWidgetItem* item = rowOf(page, id);
        QVERIFY(item);
        page.dates_list->setCurrentItem(item);
    }

private slots:
    void cleanup()
    {
        release();
        // history() appends, so without this the next data row would find ids of the previous
        // database at the front.
        ids.clear();
    }

    void showing_data() { addDialectRows(); }
    void showing()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(history(&ids));
        utils->setDetails(42, pet);
        Vaccination page(nullptr, nullptr);
        // Three vaccines from the price list and "SPECULATIVE" at the end, item 3.
        QCOMPARE(page.vaccine_combo->count(), 4);
        QCOMPARE(page.vaccine_combo->itemText(3), QStringLiteral("SPECULATIVE"));
        page.fillInDetails(pet);
        // Newest first, whatever the order of insertion, and without the 2024-02-02 of pet 421.
        QCOMPARE(listed(page), (QStringList{"2024-01-10", "2023-06-01", "2023-01-10", "2022-05-05", "2022-05-05"}));
        // Loading selects one row by itself; it must be an entry of this pet.
        QCOMPARE(page.dates_list->selectedItems().size(), 1);
        const int shown = Vaccination::entryId(page.dates_list->selectedItems().first());
        QVERIFY(ids.contains(shown));

        struct Expect {
            int index;
            QString vaccine, done, due, sent, last, status;
        };
        // The index counts insertions, not list rows: entry 1 is the third in the list. Code 99
        // shows as "SPECULATIVE" for want of a vaccine, and the statuses "X" and "I" both read
        // "Ignored".
        const Expect expected[] = {
            {0, "Rabies", "2024-01-10", "2025-01-10", "1", "2024-06-01", "Up to Date"},
            {1, "SPECULATIVE", "2023-01-10", "2024-01-10", "3", "", "Overdue"},
            {2, "DHPP", "2023-06-01", "2024-06-01", "0", "", "Ignored"},
            {3, "Rabies", "2022-05-05", "2023-05-05", "2", "", "Up to Date"},
            {4, "DHPP", "2022-05-05", "2023-05-05", "0", "", "Ignored"},
        };
        for (const Expect& e : expected) {
            select(page, ids.at(e.index));
            QCOMPARE(page.vaccine_combo->currentText(), e.vaccine);
            QCOMPARE(page.done_tf->text(), e.done);
            QCOMPARE(page.due_tf->text(), e.due);
            QCOMPARE(page.nosent_tf->text(), e.sent);
            QCOMPARE(page.lastsent_tf->text(), e.last);
            QCOMPARE(page.vacstatus_combo->currentText(), e.status);
        }
        QCOMPARE(messages().size(), 0);

        // clearAll empties the list and the fields, keeps the status.
        page.clearAll();
        QCOMPARE(page.dates_list->topLevelItemCount(), 0);
        QVERIFY(page.done_tf->text().isEmpty() && page.nosent_tf->text().isEmpty());
        // "Ignored" comes from the last entry selected in the loop above.
        QCOMPARE(page.vacstatus_combo->currentText(), QStringLiteral("Ignored"));
        // A pet without entries lists nothing and leaves the fields as they were.
        page.done_tf->setText(QStringLiteral("2020-01-01"));
        page.fillInDetails(999);
        QCOMPARE(page.dates_list->topLevelItemCount(), 0);
        QCOMPARE(page.done_tf->text(), QStringLiteral("2020-01-01"));
    }

    // Update and delete act on the chosen row alone, even beside another of the same day.
    void writes_data() { addDialectRows(); }
    // Changes one of the two entries of 2022-05-05, deletes the other and then inserts a new one.
    // The signal count rises by one with each write, so it also shows that none of them wrote
    // twice.
    void writes()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(history(&ids));
        utils->setDetails(42, pet);
        Vaccination page(nullptr, nullptr);
        page.fillInDetails(pet);
        QSignalSpy changed(&page, &Vaccination::updateDB);

        // The DHPP entry of the shared day. Its neighbour of the same day is read back below to
        // show that the update went by id and not by date.
        select(page, ids.at(4));
        page.vaccine_combo->setCurrentIndex(page.vaccine_combo->findText(QStringLiteral("O'Neil's Mix")));
        // Item 0 is stored as "O"; item 1, used for the insert below, as "U".
        page.vacstatus_combo->setCurrentIndex(0);
        page.nosent_tf->setText(QStringLiteral("4"));
        page.lastsent_tf->clear();
        page.due_tf->setText(QStringLiteral("2023-06-06"));
        page.changeEntry();
        QCOMPARE(changed.size(), 1);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT Code, DateDue, NoSent, Status, Info, LastSent FROM VacHistory WHERE id=%1").arg(ids.at(4))));
        QVERIFY(q.next());
        QCOMPARE(text(q.value(0)), QStringLiteral("9"));
        QCOMPARE(dateOf(q.value(1)), QStringLiteral("2023-06-06"));
        QCOMPARE(q.value(2).toInt(), 4);
        QCOMPARE(text(q.value(3)), QStringLiteral("O"));
        // Info has no field in this test and keeps the "O" from history(); an update must not
        // clear it.
        QCOMPARE(text(q.value(4)), QStringLiteral("O"));
        // The emptied field has to arrive as NULL, since an empty text is no date.
        QVERIFY(q.value(5).isNull());
        // The other entry of that day is untouched.
        QVERIFY(q.exec(QStringLiteral("SELECT Code, NoSent, Status FROM VacHistory WHERE id=%1").arg(ids.at(3))));
        QVERIFY(q.next());
        QCOMPARE(text(q.value(0)), QStringLiteral("5"));
        QCOMPARE(q.value(1).toInt(), 2);
        QCOMPARE(text(q.value(2)), QStringLiteral("U"));

        select(page, ids.at(3));
        page.deleteEntry();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(count(QStringLiteral("VacHistory"), QStringLiteral("id=?"), {ids.at(3)}), 0);
        QCOMPARE(count(QStringLiteral("VacHistory"), QStringLiteral("id=?"), {ids.at(4)}), 1);
        // Six entries at the start, five of this pet and one of pet 421, less the deleted one.
        QCOMPARE(count(QStringLiteral("VacHistory")), 5);

        // Insert: a new row without Info; empty dates NULL, empty reminders 0.
        page.vaccine_combo->setEditText(QStringLiteral("Something typed"));
        page.done_tf->setText(QStringLiteral("2024-03-05"));
        page.due_tf->clear();
        page.lastsent_tf->clear();
        page.nosent_tf->clear();
        page.vacstatus_combo->setCurrentIndex(1);
        page.insertEntry();
        QCOMPARE(changed.size(), 3);
        // The new row has the highest id, so it is found without knowing its number.
        QVERIFY(q.exec(QStringLiteral("SELECT PetNumber, Code, DateDone, DateDue, NoSent, Status, Info, LastSent FROM VacHistory "
                                      "WHERE id=(SELECT MAX(id) FROM VacHistory)")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), pet);
        QCOMPARE(text(q.value(1)), QStringLiteral("0"));
        QCOMPARE(dateOf(q.value(2)), QStringLiteral("2024-03-05"));
        QVERIFY(q.value(3).isNull());
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(text(q.value(5)), QStringLiteral("U"));
        QVERIFY(q.value(6).isNull());
        QVERIFY(q.value(7).isNull());
        QCOMPARE(messages().size(), 0);
    }

    // A field holding no date or whole number is refused with a message; nothing written.
    void refused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Has the shape of a date but no such month or day. The 2024-02-30 below is closer to a
        // real one: the month exists, the day does not.
        QTest::newRow("done") << "done" << "2024-13-45";
        QTest::newRow("due") << "due" << "soon";
        QTest::newRow("last sent") << "last" << "2024-02-30";
        QTest::newRow("reminders") << "sent" << "two";
        // A whole number, but a count of reminders cannot be below zero.
        QTest::newRow("negative reminders") << "sent" << "-1";
    }
    void refused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(history(&ids));
        utils->setDetails(42, pet);
        Vaccination page(nullptr, nullptr);
        page.fillInDetails(pet);
        // An entry is selected, so changeEntry() has a row to work on and can be stopped by the
        // field alone.
        select(page, ids.at(0));
        // Picks the field by its short name; anything other than the first three names means the
        // reminder count.
        QLineEdit* edit = field == "done" ? page.done_tf : field == "due" ? page.due_tf : field == "last" ? page.lastsent_tf : page.nosent_tf;
        edit->setText(typed);
        QSignalSpy changed(&page, &Vaccination::updateDB);
        page.insertEntry();
        page.changeEntry();
        QCOMPARE(changed.size(), 0);
        // Insert and update each report the bad field once, so both check before they write.
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - Vaccination"));
        QVERIFY2(messages().first().text.contains(typed), qPrintable(messages().first().text));
        QCOMPARE(count(QStringLiteral("VacHistory")), 6);
        // The selected entry must still hold its original value, as the row count alone would not
        // reveal an update.
        QCOMPARE(text(value(QStringLiteral("SELECT Info FROM VacHistory WHERE id=?"), {ids.at(0)})), QStringLiteral("O"));
    }

    // No current row: Update and Delete write nothing; a refused write emits nothing.
    void noRowNoWrite()
    {
        // Pet 999 has no entries, so the list is empty and there is no current row. Update and
        // delete then do nothing at all, without a message, unlike a write that the database
        // refuses.
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(history(&ids));
        utils->setDetails(42, 999);
        Vaccination page(nullptr, nullptr);
        page.fillInDetails(999);
        QSignalSpy changed(&page, &Vaccination::updateDB);
        page.changeEntry();
        page.deleteEntry();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(messages().size(), 0);
        QCOMPARE(count(QStringLiteral("VacHistory")), 6);

        // Put in place after history() has filled the table, so it stops just the insert under
        // test.
        QVERIFY(refuseInserts(TestDb::SQLite, QStringLiteral("VacHistory")));
        page.done_tf->setText(QStringLiteral("2024-03-05"));
        page.insertEntry();
        // The fields are acceptable this time and the failure comes from the database: no signal,
        // and its error text appears in the message.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().first().text.contains(QLatin1String("refused by test")));
    }
};

CLINOVA_TEST_MAIN(TestVaccinationPage)
#include "tst_vaccinationpage.moc"

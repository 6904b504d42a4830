// The client page on each dialect: a new client with its pseudo-patient and opening journal row
// in one transaction, the checks and questions before it, the duplicate home number, the
// update, and texts, flags and discounts read back as they were typed.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

#include "client.h"
#include "clientsfixture.h"
#include "clock.h"
#include "ovedit.h"

using namespace ClientsFixture;

namespace {
// A complete new client as an operator types it.
void typeClient(Client& page)
{
    // These values pass every check under the default settings. The apostrophe in the surname
    // would end a quoted SQL text that was not escaped. Notes, VAT number, discounts, check boxes
    // and the statement list are left alone, so a test that sets none of them sees the page's
    // starting values.
    page.surname_tf->setText(QStringLiteral("O'Brien"));
    page.initials_tf->setText(QStringLiteral("J"));
    page.title_tf->setText(QStringLiteral("Mr"));
    page.idno_tf->setText(QStringLiteral("7001015009087"));
    page.email_tf->setText(QStringLiteral("A.B@X.Org"));
    page.physical_tf->setPlainText(QStringLiteral("12 Main Road\nRondebosch"));
    page.postal_tf->setPlainText(QStringLiteral("PO Box 1\nRondebosch"));
    // duplicateHomeNumber() gives this same number to an owner already on file, so a change here
    // has to be made there too.
    page.telh_tf->setText(QStringLiteral("021 555 1234"));
    page.telw_tf->setText(QStringLiteral("021 555 9876"));
    page.cell_tf->setText(QStringLiteral("+27 82-555-0000"));
}

// The captions include the ampersand. Answers given to DialogSeam use the same spelling, "&Yes"
// and not "Yes".
const QStringList yesYes = {QStringLiteral("&Yes"), QStringLiteral("&No")};
} // namespace

// Each test starts a fresh database, types into a page of its own and calls newClient() or
// updateClient() directly. It then looks at three things: the messages shown, the signals sent and
// the rows stored. Answers have to be queued before the call, because the questions come up while
// it runs. Tests whose outcome depends on SQL run on each dialect; those about the page's own
// checks run on SQLite alone.
class TestClientPage : public QObject
{
    Q_OBJECT

    // Stores the typed page through "F7 New", answering every question with "&Yes".
    int addClient(Client& page)
    {
        // The new account number is the first argument of newUpdateDB. The result is -1 unless the
        // signal came exactly once, so callers only test for a number above 0 or above a known
        // account.
        QSignalSpy added(&page, &Client::newUpdateDB);
        DialogSeam::setResponder([](DialogSeam::Record&) { return QVariant(QStringLiteral("&Yes")); });
        page.newClient();
        // Taken off again at once, so that questions asked after this call are not answered by it.
        DialogSeam::setResponder(nullptr);
        return added.size() == 1 ? added.first().first().toInt() : -1;
    }

private slots:
    void cleanup()
    {
        // The locale is reset here and not at the end of commaLocale(), because a failed QCOMPARE
        // or QVERIFY returns from the test at once and would skip it.
        plainLocale();
        release();
        Clock::reset();
    }

    // A new client, tried as a new user would: three rows, one signal.
    void newClient_data() { addDialectRows(); }
    // The account number from the signal leads to the three rows: it selects the owner, the
    // patient and the journal entry. The table count and the failing second next() calls show that
    // nothing was stored twice.
    void newClient()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        Client page(nullptr, nullptr);
        typeClient(page);
        const int owners = count(QStringLiteral("Owner"));
        QSignalSpy added(&page, &Client::newUpdateDB);
        QSignalSpy changed(&page, &Client::updateDB);
        // One answer is enough: the typed client is complete and its home number is not on file,
        // so no other question may come up.
        DialogSeam::queue(QStringLiteral("&Yes"));
        page.newClient();

        // Only the confirmation was asked, with its caption, text and buttons.
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("New Client"));
        QCOMPARE(messages().first().text, QStringLiteral("Confirm that you wish to add a new client Mr J O'Brien"));
        QCOMPARE(messages().first().buttons, yesYes);
        QCOMPARE(added.size(), 1);
        // updateDB is kept for changes to an existing client; adding one sends newUpdateDB alone.
        QCOMPARE(changed.size(), 0);
        const int account = added.first().first().toInt();
        // toInt() gives 0 for an argument that is not a number, which this check catches as well.
        QVERIFY(account > 1);
        QCOMPARE(count(QStringLiteral("Owner")), owners + 1);

        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT Surname, Created, Satellite, Interest, Popia, HandOver, Statement, BadDebt, "
                                      "Language, Discount FROM Owner WHERE AccountNumber=%1")
                           .arg(account)));
        QVERIFY(q.next());
        QCOMPARE(text(q.value(0)), QStringLiteral("O'Brien"));
        QCOMPARE(dateOf(q.value(1)), Clock::today().toString(Qt::ISODate));
        // From here on the values come from the page's starting state. Interest and Popia are "Y"
        // because both boxes start checked, HandOver is "N" because its box does not, and "E"
        // stands for "End of Month", the first item of the statement list.
        QCOMPARE(text(q.value(2)), QStringLiteral("N"));
        QCOMPARE(text(q.value(3)), QStringLiteral("Y"));
        QCOMPARE(text(q.value(4)), QStringLiteral("Y"));
        QCOMPARE(text(q.value(5)), QStringLiteral("N"));
        QCOMPARE(text(q.value(6)), QStringLiteral("E"));
        // A flag that is off is stored as a blank, which may be read back as a blank or as an
        // empty text depending on the dialect; trimming makes both equal.
        QCOMPARE(text(q.value(7)).trimmed(), QString());
        QCOMPARE(text(q.value(8)).trimmed(), QString());
        QCOMPARE(q.value(9).toDouble(), 0.0);

        QVERIFY(q.exec(QStringLiteral("SELECT PetNumber, Name, IDno, Breed, Species, Sex, Colour, Danger, Status, BirthDay, "
                                      "Weight FROM Patient WHERE AccountNumber=%1")
                           .arg(account)));
        QVERIFY(q.next());
        // Kept for the journal check below, which has to point to this patient.
        const int pet = q.value(0).toInt();
        QCOMPARE(text(q.value(1)), QStringLiteral("Merchandise"));
        QCOMPARE(text(q.value(2)), QString());
        // Columns 3 to 6 are Breed, Species, Sex and Colour. Each holds exactly one blank,
        // compared without trimming, while IDno before them is empty.
        for (int column = 3; column <= 6; ++column)
            QCOMPARE(text(q.value(column)), QStringLiteral(" "));
        QCOMPARE(text(q.value(7)), QStringLiteral("N"));
        QCOMPARE(text(q.value(8)), QStringLiteral("A"));
        QCOMPARE(dateOf(q.value(9)), Clock::today().toString(Qt::ISODate));
        QCOMPARE(q.value(10).toDouble(), 0.0);
        // The pseudo-patient is the only patient of a new account.
        QVERIFY(!q.next());

        QVERIFY(q.exec(QStringLiteral("SELECT Description, MyDate, MyNumber, Status FROM Journal WHERE AccountNumber=%1")
                           .arg(account)));
        QVERIFY(q.next());
        QCOMPARE(text(q.value(0)).trimmed(), QStringLiteral("CR"));
        // The database's date alone, no time of day (SQLite keeps the text as written).
        QCOMPARE(text(q.value(1)).size() == 10 || q.value(1).typeId() == QMetaType::QDate, true);
        // Compared with the database's own date, where Created and BirthDay above are compared
        // with Clock::today(). The two can differ around midnight or when the server runs in
        // another time zone.
        QCOMPARE(dateOf(q.value(1)), databaseToday(TestDb::Dialect(dialect)));
        // The journal row carries the number of the pseudo-patient, so the patient has to be
        // stored before it.
        QCOMPARE(q.value(2).toInt(), pet);
        QCOMPARE(text(q.value(3)), QStringLiteral("P"));
        QVERIFY(!q.next());
    }

    // A statement that fails on the way leaves no row and emits nothing; the error shows once.
    void newClientRollsBack_data()
    {
        // Six rows: each dialect with a refusal at the patient and one at the journal. Both rows
        // need the account number of the new owner, so at either point there is already an insert
        // that has to be undone.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("table");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s pseudo-patient", d.first) << int(d.second) << QStringLiteral("Patient");
            QTest::addRow("%s journal", d.first) << int(d.second) << QStringLiteral("Journal");
        }
    }
    void newClientRollsBack()
    {
        QFETCH(int, dialect);
        QFETCH(QString, table);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        Client page(nullptr, nullptr);
        typeClient(page);
        const int owners = count(QStringLiteral("Owner"));
        const int patients = count(QStringLiteral("Patient"));
        const int journal = count(QStringLiteral("Journal"));
        // From here on each insert into the chosen table fails with the text looked for below. The
        // counts are taken before the page tries to store, so they are the state that has to come
        // back.
        QVERIFY(refuseInserts(TestDb::Dialect(dialect), table));
        QSignalSpy added(&page, &Client::newUpdateDB);
        DialogSeam::queue(QStringLiteral("&Yes"));
        page.newClient();
        // No signal, so no listener is told of an account that does not exist.
        QCOMPARE(added.size(), 0);
        QCOMPARE(messages().size(), 2); // the confirmation, then the error
        QCOMPARE(messages().last().icon, QMessageBox::Warning);
        // Only a part of the message is compared, as each database driver adds words of its own to
        // the error.
        QVERIFY2(messages().last().text.contains(QLatin1String("refused by test")), qPrintable(messages().last().text));
        // All three tables are counted whichever one refused: an owner left without a patient, or
        // a patient without its journal row, would show here.
        QCOMPARE(count(QStringLiteral("Owner")), owners);
        QCOMPARE(count(QStringLiteral("Patient")), patients);
        QCOMPARE(count(QStringLiteral("Journal")), journal);
    }

    // The required fields by the two settings: the message, and the fields marked.
    void requiredFields_data()
    {
        // The settings are QVariant and not bool to have three states: an invalid one means the
        // key is not written at all. The first row shows that ID and e-mail are both required
        // then.
        QTest::addColumn<QVariant>("forceId");
        QTest::addColumn<QVariant>("forceEmail");
        QTest::addColumn<QString>("list");
        QTest::newRow("defaults") << QVariant() << QVariant() << "Surname, Initials, Title, ID, Email, Physical, and Postal";
        QTest::newRow("ID only") << QVariant(true) << QVariant(false) << "Surname, Initials, Title, ID, Physical, and Postal";
        QTest::newRow("Email only") << QVariant(false) << QVariant(true) << "Surname, Initials, Title, Email, Physical, and Postal";
        QTest::newRow("neither") << QVariant(false) << QVariant(false) << "Surname, Initials, Title, Physical, and Postal";
    }
    void requiredFields()
    {
        QFETCH(QVariant, forceId);
        QFETCH(QVariant, forceEmail);
        QFETCH(QString, list);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        if (forceId.isValid())
            settings->setValue(QStringLiteral("/Global/ForceID"), forceId);
        if (forceEmail.isValid())
            settings->setValue(QStringLiteral("/Global/ForceEmail"), forceEmail);
        // The page is built after the settings are written, so the test holds whether they are
        // read in the constructor or in newClient().
        Client page(nullptr, nullptr);
        // With title and initials filled in, the informal-entry question does not come up, and the
        // list of fields is the only message.
        page.title_tf->setText(QStringLiteral("Mrs"));
        page.initials_tf->setText(QStringLiteral("A"));
        const int owners = count(QStringLiteral("Owner"));
        page.newClient();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - New Client"));
        QCOMPARE(messages().first().icon, QMessageBox::Warning);
        QCOMPARE(messages().first().text, QStringLiteral("You need to fill in at least the following fields..\n") + list);
        // Surname and the two addresses are required under all four settings. The mark is checked
        // twice, by the page's own test and by the colour the operator sees.
        for (QWidget* field : std::initializer_list<QWidget*>{page.surname_tf, page.physical_tf, page.postal_tf}) {
            QVERIFY2(Client::isMarked(field), qPrintable(field->objectName()));
            QCOMPARE(field->palette().color(QPalette::Base), QColor(255, 200, 200));
        }
        // A setting that was not written counts as required. In the "ID only" row forceEmail is
        // valid and false, so the e-mail is not marked, while forceId is true and the ID is.
        QCOMPARE(Client::isMarked(page.email_tf), !forceEmail.isValid() || forceEmail.toBool());
        QCOMPARE(Client::isMarked(page.idno_tf), !forceId.isValid() || forceId.toBool());
        // The home number is optional: left empty, it gets no mark.
        QVERIFY(!Client::isMarked(page.telh_tf));
        QCOMPARE(count(QStringLiteral("Owner")), owners);

        // Filled in, the marks go at the next try.
        typeClient(page);
        DialogSeam::clearHistory();
        // The second try passes the checks and reaches the confirmation, where "&No" ends it. The
        // marks are gone all the same, so they go with the checks and do not wait for the client
        // to be stored.
        DialogSeam::queue(QStringLiteral("&No"));
        page.newClient();
        for (QWidget* field : std::initializer_list<QWidget*>{page.surname_tf, page.physical_tf, page.postal_tf,
                                                              page.email_tf, page.idno_tf})
            QVERIFY2(!Client::isMarked(field), qPrintable(field->objectName()));
        QCOMPARE(messages().last().text, QStringLiteral("Operation cancelled"));
    }

    // Without title or initials the informal-entry question comes first.
    void informalEntry_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("yes") << "&Yes";
        QTest::newRow("no") << "&No";
    }
    void informalEntry()
    {
        QFETCH(QString, answer);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Client page(nullptr, nullptr);
        typeClient(page);
        page.title_tf->clear();
        page.initials_tf->clear();
        QSignalSpy added(&page, &Client::newUpdateDB);
        // The first answer is for the informal-entry question, the second for the confirmation.
        // After a "&No" to the first, the confirmation is not reached and the second goes unused.
        DialogSeam::queue(QVariantList{answer, QStringLiteral("&Yes")});
        page.newClient();
        const DialogSeam::Record question = messages().first();
        QCOMPARE(question.caption, QStringLiteral("New Client"));
        QCOMPARE(question.text, QStringLiteral("Is this an Informal or Company entry ?"));
        QCOMPARE(question.buttons, yesYes);
        if (answer == QLatin1String("&No")) {
            QCOMPARE(messages().size(), 2);
            QCOMPARE(messages().last().caption, QStringLiteral("Clinova - New Client"));
            // This list does not name the ID, unlike the one requiredFields() expects under the
            // default settings.
            QCOMPARE(messages().last().text, QStringLiteral("You need to fill in at least the following fields..\n"
                                                            "Surname, Initials, Title, Email, Physical, and Postal"));
            QCOMPARE(added.size(), 0);
            // These fields are filled in, so the refusal leaves them unmarked.
            for (QWidget* field : std::initializer_list<QWidget*>{page.surname_tf, page.email_tf, page.idno_tf})
                QVERIFY(!Client::isMarked(field));
            return;
        }
        QCOMPARE(added.size(), 1);
        // Answered with "&Yes", the client is stored although title and initials are empty, and
        // the title reads back as an empty text.
        QCOMPARE(text(value(QStringLiteral("SELECT Title FROM Owner WHERE AccountNumber=?"), {added.first().first()})),
                 QString());
    }

    // The e-mail test while typing and before storing.
    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        // The rows fence in the ending after the last dot: two letters ("za") and three ("Org")
        // pass, one is too short and eight are too many. A trailing blank is not trimmed away but
        // makes the address invalid.
        QTest::newRow("mixed case") << "A.B@X.Org" << true;
        QTest::newRow("plus and percent") << "a+b%c@mail.example.co.za" << true;
        QTest::newRow("one letter ending") << "a@b.c" << false;
        QTest::newRow("eight letter ending") << "a@b.abcdefgh" << false;
        QTest::newRow("trailing blank") << "a@b.com " << false;
        QTest::newRow("no dot") << "a@bcom" << false;
        QTest::newRow("two at signs") << "a@b@c.com" << false;
    }
    void email()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Client page(nullptr, nullptr);
        // The same rule is tried in three places: on its own here, through the mark while typing,
        // and in newClient() before anything is stored.
        QCOMPARE(Client::isEmailAddress(address), valid);
        typeClient(page);
        page.email_tf->setText(address);
        QCOMPARE(Client::isMarked(page.email_tf), !valid);
        page.email_tf->clear();
        QVERIFY(!Client::isMarked(page.email_tf)); // an empty address is not tested
        // Typed again because the e-mail is required under the default settings; left empty,
        // newClient() would stop at the list of fields and not at the address test.
        page.email_tf->setText(address);
        QSignalSpy added(&page, &Client::newUpdateDB);
        DialogSeam::queue(QStringLiteral("&Yes"));
        page.newClient();
        QCOMPARE(added.size(), valid ? 1 : 0);
        if (!valid) {
            // A single message means the address is tested before the confirmation is asked, so
            // the queued "&Yes" is not used.
            QCOMPARE(messages().size(), 1);
            QCOMPARE(messages().first().caption, QStringLiteral("Clinova - New Client"));
            QCOMPARE(messages().first().text, QStringLiteral("The Email address you entered is invalid, please try again"));
            QVERIFY(Client::isMarked(page.email_tf));
        }
    }

    // A home number on file: the first holder is named (as typed, in rich text); "&No" stops.
    void duplicateHomeNumber_data() { addDialectRows(); }
    void duplicateHomeNumber()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(run(QStringLiteral("INSERT INTO Owner (Surname, Initials, Title, TelHome, Email, IDno, TelWork, Cell, "
                                   "Notes, VatNo) VALUES (?, ?, ?, ?, '', '', '', '', '', '')"),
                    {QStringLiteral("<Smith & Sons>"), QStringLiteral("A&B"), QStringLiteral("Dr"),
                     QStringLiteral("021 555 1234")}));
        // The number is read back because the database hands it out.
        const int holder = value(QStringLiteral("SELECT AccountNumber FROM Owner WHERE TelHome='021 555 1234'")).toInt();
        Client page(nullptr, nullptr);
        typeClient(page);
        const int owners = count(QStringLiteral("Owner"));
        QSignalSpy added(&page, &Client::newUpdateDB);
        DialogSeam::queue(QStringLiteral("&No"));
        page.newClient();
        // The warning and the cancellation only: after "&No" to the warning the confirmation is
        // not asked.
        QCOMPARE(messages().size(), 2);
        const DialogSeam::Record warning = messages().first();
        QCOMPARE(warning.caption, QStringLiteral("New Client"));
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QCOMPARE(warning.buttons, yesYes);
        // The message is rich text, so the ampersands and angle brackets in the holder's names
        // have to be escaped. Unescaped, the surname would be taken for a tag and vanish from the
        // warning.
        QCOMPARE(warning.text, QStringLiteral("<font color=\"red\">Warning, Dr A&amp;B &lt;Smith &amp; Sons&gt; Account No. %1\n"
                                              "has the same phone number <b>021 555 1234</b>. Are you sure you want\n"
                                              "to add this new client with duplicate information ?</font>")
                                   .arg(holder));
        QCOMPARE(messages().last().caption, QStringLiteral("New Client"));
        QCOMPARE(messages().last().text, QStringLiteral("Operation cancelled"));
        QCOMPARE(count(QStringLiteral("Owner")), owners);
        QCOMPARE(added.size(), 0);

        // The look-up the test makes, on its own.
        Client::HomeNumberHolder found;
        bool there = false;
        // The result tells whether the look-up ran, the last argument whether a holder was found.
        // Blanks around the number do not count.
        QVERIFY(Client::findHomeNumber(QStringLiteral(" 021 555 1234 "), &found, &there));
        QVERIFY(there);
        QCOMPARE(found.account, holder);
        QCOMPARE(found.surname, QStringLiteral("<Smith & Sons>"));
        // The beginning of a number is no match: the look-up succeeds, but finds nobody.
        QVERIFY(Client::findHomeNumber(QStringLiteral("021 555"), &found, &there));
        QVERIFY(!there);

        // Answered "&Yes" twice, the client is added all the same.
        QCOMPARE(addClient(page) > holder, true);
        QCOMPARE(count(QStringLiteral("Owner")), owners + 1);
    }

    // Texts read back exactly as typed; flags and discounts as stored.
    void readBack_data() { addDialectRows(); }
    void readBack()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        Client page(nullptr, nullptr);
        typeClient(page);
        // These texts hold what breaks most easily on the way to the database and back: umlauts,
        // both kinds of quotes, line breaks and backslashes. MariaDB by default reads a backslash
        // in a quoted text as an escape, so the typed "\n" in the notes could turn into a line
        // break, and the backslash at their end could swallow the closing quote.
        const QString surname = QStringLiteral("Müller-O'Brien \\ Söhne\nJr");
        const QString physical = QStringLiteral("Flat 3, \"Die Höhe\"\nC:\\Road 5\n\nKapstadt");
        const QString notes = QStringLiteral("Bites \\n's & <b>not</b> bold\nSecond line\\");
        page.surname_tf->setText(surname);
        page.initials_tf->setText(QStringLiteral("J\\K\nL"));
        page.physical_tf->setPlainText(physical);
        page.notes_tf->setPlainText(notes);
        page.vatno_tf->setText(QStringLiteral("VAT'4"));
        // Three cases for the discounts: a fraction, an empty field, which reads back as 0, and
        // 100, which is still accepted. discountRefused() tries a value that is too high.
        page.discountG_tf->setText(QStringLiteral("12.5"));
        page.discountM_tf->clear();
        page.discountS_tf->setText(QStringLiteral("100"));
        // Bad, interest and handed are turned from their starting state, alt and popia keep
        // theirs. A flag that was not read from the page, or was stored in a neighbour's column,
        // would show.
        page.bad_tb->setChecked(true);
        page.alt_tb->setChecked(false);
        page.interest_tb->setChecked(false);
        page.popia_tb->setChecked(true);
        page.handed_tb->setChecked(true);
        page.comboBox1->setCurrentIndex(1);
        const int account = addClient(page);
        QVERIFY(account > 0);

        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT Surname, PhysAddr, Notes, BadDebt, Language, Interest, Popia, HandOver, "
                                      "Statement, Discount, MedDiscount, ServDiscount, Initials FROM Owner "
                                      "WHERE AccountNumber=%1")
                           .arg(account)));
        QVERIFY(q.next());
        QCOMPARE(text(q.value(0)), surname);
        QCOMPARE(text(q.value(1)), physical);
        QCOMPARE(text(q.value(2)), notes);
        QCOMPARE(Utility::storedBytes(text(q.value(0))), surname.toUtf8());
        // In the order of columns 3 to 7: BadDebt, Language, Interest, Popia, HandOver. Language
        // comes from alt_tb. A box that is on gives "Y"; alt and interest are off and give a
        // blank.
        const QStringList flags = {QStringLiteral("Y"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Y"),
                                   QStringLiteral("Y")};
        for (int i = 0; i < flags.size(); ++i) // MariaDB's CHAR drops the trailing blank
            QCOMPARE(text(q.value(3 + i)).leftJustified(1, QLatin1Char(' ')), flags.at(i));
        // "M" is the second item of the list, "Mid Month", chosen by index 1 above.
        QCOMPARE(text(q.value(8)), QStringLiteral("M"));
        QCOMPARE(q.value(9).toDouble(), 12.5);
        QCOMPARE(q.value(10).toDouble(), 0.0);
        QCOMPARE(q.value(11).toDouble(), 100.0);
        QCOMPARE(text(q.value(12)), QStringLiteral("J\\K\nL"));

        // Emptied first, so that what the page shows afterwards can only have come from the
        // database.
        page.clearAll();
        // updateClient() takes no account number; it works on the client made current here.
        utils->setDetails(account, -1);
        page.fillInDetails(account);
        QCOMPARE(page.surname_tf->text(), surname);
        QCOMPARE(page.initials_tf->text(), QStringLiteral("J\\K\nL"));
        QCOMPARE(page.physical_tf->toPlainText(), physical);
        QCOMPARE(page.notes_tf->toPlainText(), notes);
        QCOMPARE(page.vatno_tf->text(), QStringLiteral("VAT'4"));
        QCOMPARE(page.email_tf->text(), QStringLiteral("A.B@X.Org"));
        QCOMPARE(page.cell_tf->text(), QStringLiteral("+27 82-555-0000"));
        // Discounts are shown with two decimals: 12.5 comes back as "12.50", and the field left
        // empty as "0.00".
        QCOMPARE(page.discountG_tf->text(), QStringLiteral("12.50"));
        QCOMPARE(page.discountM_tf->text(), QStringLiteral("0.00"));
        QVERIFY(page.bad_tb->isChecked());
        QVERIFY(!page.alt_tb->isChecked());
        QVERIFY(!page.interest_tb->isChecked());
        QVERIFY(page.popia_tb->isChecked());
        QVERIFY(page.handed_tb->isChecked());
        QCOMPARE(page.comboBox1->currentIndex(), 1);

        // An update writes every field without a question; Handed off is "N".
        page.handed_tb->setChecked(false);
        page.comboBox1->setCurrentIndex(0);
        page.surname_tf->setText(QStringLiteral("Smit"));
        page.telh_tf->setText(QStringLiteral("021 555 1234")); // its own number: no duplicate test on update
        QSignalSpy changed(&page, &Client::updateDB);
        DialogSeam::clearHistory();
        page.updateClient();
        // Neither a confirmation nor a warning about the home number, although that number is on
        // file: its holder is this very client.
        QCOMPARE(messages().size(), 0);
        QCOMPARE(changed.size(), 1);
        QVERIFY(q.exec(QStringLiteral("SELECT Surname, HandOver, Statement, Created FROM Owner WHERE AccountNumber=%1").arg(account)));
        QVERIFY(q.next());
        QCOMPARE(text(q.value(0)), QStringLiteral("Smit"));
        QCOMPARE(text(q.value(1)), QStringLiteral("N"));
        QCOMPARE(text(q.value(2)), QStringLiteral("E"));
        QCOMPARE(dateOf(q.value(3)), Clock::today().toString(Qt::ISODate));
    }

    // A discount typed in a decimal-comma locale is stored as a plain decimal and shown again
    // in that locale.
    void commaLocale_data() { addDialectRows(); }
    void commaLocale()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        // Set before the page is built, so that its fields start in this locale; cleanup() puts
        // the plain one back.
        utils->setLocale(QStringLiteral("de_DE"));
        Client page(nullptr, nullptr);
        typeClient(page);
        page.discountG_tf->setText(QStringLiteral("12,5"));
        page.discountM_tf->setText(QStringLiteral("7"));
        const int account = addClient(page);
        QVERIFY(account > 0);
        // The comma is the decimal sign in German, while SQL takes a point. Stored as typed,
        // "12,5" would be two values or an error.
        QCOMPARE(value(QStringLiteral("SELECT Discount FROM Owner WHERE AccountNumber=?"), {account}).toDouble(), 12.5);
        QCOMPARE(value(QStringLiteral("SELECT MedDiscount FROM Owner WHERE AccountNumber=?"), {account}).toDouble(), 7.0);
        page.clearAll();
        page.fillInDetails(account);
        QCOMPARE(page.discountG_tf->text(), QStringLiteral("12,50"));
        // Stored again unchanged.
        utils->setDetails(account, -1);
        // The update reads the field that fillInDetails() has just filled, so showing and reading
        // have to use the same locale: 12.5 is shown as "12,50" and has to come back as 12.5, not
        // as 1250.
        page.updateClient();
        QCOMPARE(value(QStringLiteral("SELECT Discount FROM Owner WHERE AccountNumber=?"), {account}).toDouble(), 12.5);
    }

    // A discount the column cannot hold is refused before anything is written.
    void discountRefused()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Client page(nullptr, nullptr);
        typeClient(page);
        // A proper number, but above the range; 100 is accepted in readBack().
        page.discountS_tf->setText(QStringLiteral("250"));
        const int owners = count(QStringLiteral("Owner"));
        QSignalSpy added(&page, &Client::newUpdateDB);
        page.newClient();
        // No answer was queued, as none is needed: the refusal comes before the confirmation and
        // quotes the text as it was typed.
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - New Client"));
        QVERIFY(messages().first().text.contains(QLatin1String("\"250\"")));
        QCOMPARE(count(QStringLiteral("Owner")), owners);
        QCOMPARE(added.size(), 0);
    }

    // Four states of one page in turn: as built, filled from a row with unusual values, asked for
    // an account that does not exist, and cleared.
    void clearAllAndShown()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Client page(nullptr, nullptr);
        QVERIFY(page.interest_tb->isChecked());
        QVERIFY(page.popia_tb->isChecked());
        for (QCheckBox* box : {page.bad_tb, page.alt_tb, page.handed_tb})
            QVERIFY(!box->isChecked());
        for (QLineEdit* d : {page.discountG_tf, page.discountM_tf, page.discountS_tf})
            QCOMPARE(d->text(), QStringLiteral("0.00"));
        QCOMPARE(page.comboBox1->currentText(), QStringLiteral("End of Month"));

        // Stored values other than the page writes: "X" statement, handed anything but "N".
        QVERIFY(run(QStringLiteral("INSERT INTO Owner (Surname, Statement, HandOver, BadDebt, Interest, Popia) "
                                   "VALUES ('Odd', 'X', 'y', '-', ' ', '')")));
        const int account = value(QStringLiteral("SELECT AccountNumber FROM Owner WHERE Surname='Odd'")).toInt();
        page.fillInDetails(account);
        // Any statement value but "E" would do here: "X" is shown as "Mid Month". An update of
        // such a client would therefore store "M" in its place.
        QCOMPARE(page.comboBox1->currentText(), QStringLiteral("Mid Month"));
        QVERIFY(page.handed_tb->isChecked());
        // BadDebt with "-" counts as set, while the blank in Interest and the empty text in Popia
        // count as not set.
        QVERIFY(page.bad_tb->isChecked());
        QVERIFY(!page.interest_tb->isChecked());
        QVERIFY(!page.popia_tb->isChecked());

        // An account without a row leaves the page as it was.
        page.fillInDetails(999999);
        // fillInDetails() does not empty the page when it finds no row, so the former client's
        // data stay visible until clearAll() is called.
        QCOMPARE(page.surname_tf->text(), QStringLiteral("Odd"));
        page.clearAll();
        QCOMPARE(page.surname_tf->text(), QString());
        // Clearing brings back the starting values and does not simply switch every box off:
        // interest is checked again, handed is not.
        QVERIFY(page.interest_tb->isChecked());
        QVERIFY(!page.handed_tb->isChecked());
    }

    // An update needs the current client; it asks nothing and tests no home number.
    void updateWithoutClient()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Client page(nullptr, nullptr);
        typeClient(page);
        // The page is filled in completely, so the missing client is the only reason left to
        // refuse.
        utils->setDetails(-1, -1);
        QSignalSpy changed(&page, &Client::updateDB);
        page.updateClient();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - Update Client"));
        QCOMPARE(messages().first().text, QStringLiteral("You must select a client before you can execute an update"));
        QCOMPARE(changed.size(), 0);

        // With a client but no surname: incomplete, the surname not marked.
        utils->setDetails(1, -1);
        page.surname_tf->clear();
        DialogSeam::clearHistory();
        page.updateClient();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - Update Client"));
        // Only the opening of the message is compared; the list of fields after it is left to
        // requiredFields().
        QVERIFY(messages().first().text.startsWith(QLatin1String("You need to fill in at least the following fields..")));
        // This differs from newClient(), which marks an empty surname as well as naming it.
        QVERIFY(!Client::isMarked(page.surname_tf));
        // The spy has watched both tries, so neither of them reported a change.
        QCOMPARE(changed.size(), 0);
    }
};

// The moc output included below needs the complete class, so the include has to stay at the end of
// the file.
CLINOVA_TEST_MAIN(TestClientPage)
#include "tst_clientpage.moc"

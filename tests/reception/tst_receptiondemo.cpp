// The demonstration practice as a new user meets it at the front desk: "admin" logs on with the
// installer's code and finds every button of the tools panel and every dispensing category open,
// "Bot" finds Botha and Rex, a consultation, a medication and the rabies vaccination are
// dispensed and processed (the vaccination page then names the vaccine and its next dose is due
// a year later), and the invoice is paid on F9.
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "clock.h"
#include "dispense.h"
#include "dispensefixture.h"
#include "dispensegui.h"
#include "money.h"
#include "patient.h"
#include "patientgui.h"
#include "receipt.h"
#include "receiptgui.h"
#include "receptionfixture.h"
#include "tools.h"
#include "vaccination.h"

using namespace ReceptionFixture;

class TestReceptionDemo : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { release(); }
    void frontDesk_data() { addDialectRows(); }
    void frontDesk();
    void newPetIsTheOneShown_data() { addDialectRows(); }
    void newPetIsTheOneShown();
};

// A new pet for Botha from the patient page while the client's "Merchandise" row is selected
// (as after the search): once stored, the new pet is the selected and shown row, so "F6 Update"
// changes it and never writes the new pet's species, sex and colour onto Merchandise.
void TestReceptionDemo::newPetIsTheOneShown()
{
    QFETCH(int, dialect);
    TestDb db;
    TESTDB_OPEN(db, TestDb::Dialect(dialect));
    QString why;
    QVERIFY2(ReceptionFixture::start(db, &why, QStringLiteral("246810")), qPrintable(why));
    Clock::reset();
    utils->login.clear();
    Reception::firstTick = true;
    Reception window;
    receptionWindow = &window;
    answers() << QStringLiteral("246810");
    window.timeout();
    window.show();

    window.surname_combo->setEditText(QStringLiteral("Bot"));
    window.searchField(ClientSearch::Surname);
    QCOMPARE(window.selectedPatientName(), QStringLiteral("Merchandise"));
    const int account = utils->getAccountNumber();
    const auto merchandiseRow = [account] {
        QStringList texts;
        for (const char* column : {"Species", "Sex", "Colour", "BirthDay"})
            texts << value(QStringLiteral("SELECT %1 FROM Patient WHERE AccountNumber=? AND Name='Merchandise'")
                               .arg(QLatin1String(column)),
                           {account})
                         .toString();
        return texts;
    };
    const QStringList before = merchandiseRow();

    Patient& page = *window.patientPage;
    window.stack->setCurrentWidget(&page);
    page.clear_pb->click(); // "F5 Clear", then the new pet typed in
    page.name_tf->setFocus();
    QTest::keyClicks(page.name_tf, QStringLiteral("Bruno"));
    QTest::keyClicks(page.colour_tf, QStringLiteral("Brindle"));
    QTest::keyClicks(page.bday_tf, QStringLiteral("2023-02-01"));
    page.species_combo->setCurrentIndex(page.species_combo->findText(QStringLiteral("Canine")));
    page.sex_combo->setCurrentIndex(page.sex_combo->findText(QStringLiteral("Male")));
    answers() << QStringLiteral("&Yes");
    page.new_pb->click();
    const int bruno = value(QStringLiteral("SELECT PetNumber FROM Patient WHERE Name='Bruno'"), {}).toInt();
    QVERIFY(bruno > 0);
    QCOMPARE(window.selectedPatientName(), QStringLiteral("Bruno"));
    QCOMPARE(window.selectedPetNumber(), bruno);
    QCOMPARE(page.petno_lab->text().toInt(), bruno);
    QCOMPARE(utils->getPatientNumber(), bruno);

    // Update right after: the colour changes on Bruno, Merchandise keeps what it had.
    page.colour_tf->clear();
    QTest::keyClicks(page.colour_tf, QStringLiteral("Fawn"));
    page.change_pb->click();
    QCOMPARE(value(QStringLiteral("SELECT Colour FROM Patient WHERE PetNumber=?"), {bruno}).toString(),
             QStringLiteral("Fawn"));
    const QStringList after = merchandiseRow();
    QCOMPARE(after, before);
    QCOMPARE(window.selectedPatientName(), QStringLiteral("Bruno"));
    receptionWindow = nullptr;
}

void TestReceptionDemo::frontDesk()
{
    QFETCH(int, dialect);
    TestDb db;
    TESTDB_OPEN(db, TestDb::Dialect(dialect));
    QString why;
    QVERIFY2(ReceptionFixture::start(db, &why, QStringLiteral("246810")), qPrintable(why));
    Clock::reset(); // the demonstration's rows are dated the day of the install
    utils->login.clear();

    Reception::firstTick = true;
    Reception window;
    receptionWindow = &window;
    answers() << QStringLiteral("246810");
    window.timeout();
    QCOMPARE(window.windowTitle(), QStringLiteral("Reception - admin"));
    QStringList categories;
    for (int i = 0; i < window.dispensePage->category_combo->count(); ++i)
        categories << window.dispensePage->category_combo->itemText(i);
    QCOMPARE(categories, (QStringList{"Goods", "Hospital", "Consult", "Diagnosis", "Injection", "Lab", "Medication", "Proc",
                                      "AutoProc", "Vaccination", "Remarks", "Notes"}));
    QVERIFY(window.dispensePage->price_tf->isEnabled() && window.dispensePage->discount_tf->isEnabled());
    // Every button of the tools panel is open to the administrator (history, cash-up,
    // statements, stock, merges...); only "Email" stays hidden, as for everyone.
    QStringList closed;
    int open = 0;
    for (QPushButton* button : window.toolsPage->findChildren<QPushButton*>()) {
        if (button->isHidden())
            continue;
        if (button->isEnabled())
            ++open;
        else
            closed << button->text();
    }
    QVERIFY2(closed.isEmpty(), qPrintable(closed.join(QStringLiteral(", "))));
    QVERIFY(open >= 41);

    window.surname_combo->setEditText(QStringLiteral("Bot"));
    window.searchField(ClientSearch::Surname);
    QVERIFY(window.clientLoaded);
    QCOMPARE(window.surname_combo->currentText(), QStringLiteral("Botha"));
    QStringList pets = column(window.patient_list, 1);
    QVERIFY(pets.contains(QStringLiteral("Rex")));
    for (int i = 0; i < window.patient_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = window.patient_list->topLevelItem(i);
        if (row->text(1) == QLatin1String("Rex")) {
            window.patient_list->setCurrentItem(row);
            row->setSelected(true);
        }
    }
    QCOMPARE(window.selectedPatientName(), QStringLiteral("Rex"));
    const int account = utils->getAccountNumber();
    QVERIFY(account > 1);

    Dispense& page = *window.dispensePage;
    DispenseFixture::dispense(page, QStringLiteral("Consult"), QStringLiteral("C001"), QStringLiteral("1"));
    DispenseFixture::dispense(page, QStringLiteral("Medication"), QStringLiteral("M001"), QStringLiteral("10"));
    DispenseFixture::dispense(page, QStringLiteral("Vaccination"), QStringLiteral("101"), QStringLiteral("1"));
    QCOMPARE(page.list->topLevelItemCount(), 3);
    QVERIFY(page.isBusy());
    page.process_pb->click();
    QVERIFY2(previews() >= 1, qPrintable(DispenseFixture::messages().join(QLatin1Char('\n'))));
    QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND AccountNumber=?"), {account}), 1);
    // Processed at reception: on to the payment page with the invoice listed.
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.receiptPage));
    QCOMPARE(window.receiptPage->PayListView->topLevelItemCount(), 1);
    const QString due = window.receiptPage->CurBalEdit->text();
    QVERIFY(utils->strNum(due) > 450 + 65 + 180 - 0.01);
    // The rabies vaccination: its next dose is due a year later, and the vaccination page names it.
    const int rex = value(QStringLiteral("SELECT PetNumber FROM Patient WHERE Name='Rex'"), {}).toInt();
    QCOMPARE(value(QStringLiteral("SELECT Code FROM VacHistory WHERE PetNumber=? AND Info='O'"), {rex}).toString().trimmed(),
             QStringLiteral("101"));
    QCOMPARE(value(QStringLiteral("SELECT DateDue FROM VacHistory WHERE PetNumber=? AND Info='O'"), {rex}).toDate(),
             Clock::today().addDays(365));
    window.vaccinationPage->fillInDetails(rex);
    QVERIFY(window.vaccinationPage->dates_list->topLevelItemCount() >= 1);
    window.vaccinationPage->dateSelected(window.vaccinationPage->dates_list->topLevelItem(0));
    QCOMPARE(window.vaccinationPage->vaccine_combo->currentText(), QStringLiteral("Rabies vaccination"));

    window.F9Action->trigger(); // already on the page: the amount due becomes the cash
    QCOMPARE(window.receiptPage->CashAmountEdit->text(), due);
    window.receiptPage->ProcessButton->click();
    QCOMPARE(count(QStringLiteral("Receipt"), QStringLiteral("AccountNumber=?"), {account}), 1);
    QCOMPARE(Money::sqlAmount(utils->getBalBF(account, true)), QStringLiteral("0.00"));
    QVERIFY(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE Description='I' AND AccountNumber=?"), {account}).toInt() > 0);
    QVERIFY(!window.clientLoaded); // settled: ready for the next client
    receptionWindow = nullptr;
}

CLINOVA_TEST_MAIN(TestReceptionDemo)
#include "tst_receptiondemo.moc"

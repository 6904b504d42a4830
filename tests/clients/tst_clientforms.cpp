// The client and patient forms as built (names, captions, lists, tab chains, keys), and the
// keys of the three pages side by side in one tab stack.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include "client.h"
#include "clientgui.h"
#include "clientsfixture.h"
#include "ovedit.h"
#include "patient.h"
#include "patientgui.h"
#include "vaccination.h"

using namespace ClientsFixture;

namespace {
// The order in which the named widgets come in the form's focus chain.
QStringList chainOrder(QWidget* form, const QStringList& names)
{
    // The focus chain is a ring through all the widgets of the window, so the walk ends when it is
    // back at the form. Widgets not asked for are passed over, and a name that is missing from the
    // form leaves the result shorter than the list, which fails the comparison.
    QStringList order;
    QWidget* w = form;
    do {
        // The step comes before the test because w starts on the form itself; testing first would
        // end the loop at once.
        w = w->nextInFocusChain();
        if (names.contains(w->objectName()) && !order.contains(w->objectName()))
            order << w->objectName();
    } while (w != form);
    return order;
}

// A key of the window; a button's key clicks it a moment later (as a click by hand shows).
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window, key, modifiers);
    // The wait keeps the event loop running. Without it the checks after a press would run before
    // the button's delayed click had reached its slot.
    QTest::qWait(250);
}

// The item texts in index order, blank ones included, so one comparison covers number, order and
// wording.
QStringList items(const QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}
} // namespace

// The first two tests build bare forms and need no database. The third puts the real pages into a
// shown, active window, because shortcuts depend on which window and which tab are in front.
class TestClientForms : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, failed ones included, and so also after the two
    // form tests, which start no database.
    void cleanup() { release(); }

    void clientForm()
    {
        ClientGui form;
        QCOMPARE(form.objectName(), QStringLiteral("ClientGui"));
        // A name given to the constructor replaces the default one.
        QCOMPARE(ClientGui(nullptr, "named").objectName(), QStringLiteral("named"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
        // Lower limits, not exact sizes, as fonts and style can make the form larger.
        QVERIFY(form.width() >= 776 && form.height() >= 269);
        QCOMPARE(form.textLabel1->buddy(), form.surname_tf);
        QCOMPARE(form.textLabel1->text(), QStringLiteral("Sur&name"));
        QCOMPARE(form.textLabel8->text(), QStringLiteral("Street\nAddress"));
        QCOMPARE(form.textLabel4->text(), QStringLiteral("<font size=\"-1\">Discount<br>Goods</font>"));
        QCOMPARE(form.change_pb->text(), QStringLiteral("F6 Update"));
        QCOMPARE(form.change_pb->shortcut(), QKeySequence(Qt::Key_F6));
        QCOMPARE(form.new_pb->shortcut(), QKeySequence(Qt::Key_F7));
        QVERIFY(form.new_pb->font().bold());
        QCOMPARE(form.handed_tb->toolTip(), QStringLiteral("When Handed over statements are no longer produced automatically"));
        QCOMPARE(form.bad_tb->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        for (OvEdit* edit : {form.physical_tf, form.postal_tf, form.notes_tf}) {
            QVERIFY(!edit->acceptRichText());
            QCOMPARE(edit->lineWrapMode(), QTextEdit::NoWrap);
            QVERIFY(edit->minimumHeight() >= 72 && edit->minimumWidth() >= 124);
            QVERIFY(edit->autoCase);
        }
        // The expected order is also the list of names to look for. The walk starts at the form,
        // so surname_tf has to be the first of these reached.
        const QStringList chain = {"surname_tf", "initials_tf", "title_tf", "idno_tf", "email_tf", "discountG_tf",
                                   "discountM_tf", "discountS_tf", "alt_tb", "bad_tb", "physical_tf", "postal_tf",
                                   "telh_tf", "telw_tf", "cell_tf", "notes_tf", "change_pb", "new_pb"};
        QCOMPARE(chainOrder(&form, chain), chain);
        // A second change of language: still two items, the goods discount emptied.
        form.discountG_tf->setText(QStringLiteral("5"));
        form.languageChange();
        form.languageChange();
        // Two calls in a row show that the list is refilled; adding to it would repeat the two
        // items.
        QCOMPARE(items(form.comboBox1), (QStringList{"End of Month", "Mid Month"}));
        QVERIFY(form.discountG_tf->text().isEmpty());
    }

    void patientForm()
    {
        PatientGui form;
        // Built without a name, the form is called PrefsGui and not PatientGui. A look-up by
        // object name has to use that.
        QCOMPARE(form.objectName(), QStringLiteral("PrefsGui"));
        QCOMPARE(PatientGui(nullptr, "named").objectName(), QStringLiteral("named"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
        QVERIFY(form.width() >= 687 && form.height() >= 173);
        QCOMPARE(form.PrefsGuiLayout->objectName(), QStringLiteral("PrefsGuiLayout"));
        QCOMPARE(items(form.sex_combo), (QStringList{"Male", "Neutered", "Female", "Spayed", "?", ""}));
        QCOMPARE(form.species_combo->count(), 15);
        QCOMPARE(form.species_combo->itemText(12), QStringLiteral("Crustation"));
        // Index 14 is the last of the 15 items and is blank, like the last of the sexes.
        QCOMPARE(form.species_combo->itemText(14), QString());
        QCOMPARE(items(form.status_combo), (QStringList{"Alive", "Deceased", "Ignored"}));
        QVERIFY(form.breed_combo->isEditable());
        QVERIFY(!form.sex_combo->isEditable() && !form.species_combo->isEditable());
        QCOMPARE(form.textLabel1->buddy(), form.name_tf);
        QCOMPARE(form.textLabel2->buddy(), form.colour_tf);
        QCOMPARE(form.weight_lab->buddy(), form.weightEdit);
        QCOMPARE(form.clear_pb->shortcut(), QKeySequence(Qt::Key_F5));
        // The clear button and the pet number sit directly on the form, the name inside frame3.
        // The focus chain runs through frames too, so chainOrder() meets all of them in one walk.
        QCOMPARE(form.clear_pb->parentWidget(), &form);
        QCOMPARE(form.petno_lab->parentWidget(), &form);
        QCOMPARE(form.name_tf->parentWidget(), form.frame3);
        QCOMPARE(form.vicious_tb->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        const QStringList chain = {"name_tf", "colour_tf", "sex_combo", "bday_tf", "breed_combo", "species_combo",
                                   "idno_tf", "weightEdit", "vicious_tb", "status_combo", "new_pb", "change_pb",
                                   "idno_pb", "clear_pb"};
        // Here new_pb comes before change_pb, the other way round from the client form.
        QCOMPARE(chainOrder(&form, chain), chain);
        // A change of language refills the fixed lists on their first items and keeps the breeds.
        form.breed_combo->addItem(QStringLiteral("Beagle"));
        // Index 3 is "Spayed". The refill puts the choice back to index 0, "Male", so a change of
        // language loses what was chosen.
        form.sex_combo->setCurrentIndex(3);
        form.petno_lab->setText(QStringLiteral("12"));
        form.languageChange();
        QCOMPARE(form.sex_combo->count(), 6);
        QCOMPARE(form.sex_combo->currentIndex(), 0);
        QCOMPARE(items(form.breed_combo), QStringList{"Beagle"});
        QVERIFY(form.petno_lab->text().isEmpty());
    }

    // The pages' keys in one tab stack: Alt+N and F5 to F7 act on the tab shown.
    void keysOnTheirTab()
    {
        // Declared before the tab widget and so destroyed after it: the pages are gone before the
        // database is.
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        // /bin/true succeeds without printing, so the Ctrl+S step below gets an empty reading and
        // needs no device.
        settings->setValue(utils->appGroup + QStringLiteral("IDScanner"), QStringLiteral("/bin/true"));
        // No client is current; the refusals of F6 and F7 below rest on this.
        utils->setDetails(-1, -1);
        QTabWidget tabs;
        // The tab widget owns the three pages and deletes them with itself.
        auto* vaccination = new Vaccination(&tabs, nullptr);
        auto* patient = new Patient(&tabs, nullptr);
        auto* client = new Client(&tabs, nullptr);
        tabs.addTab(vaccination, QStringLiteral("&Vaccination"));
        tabs.addTab(patient, QStringLiteral("&Patient"));
        tabs.addTab(client, QStringLiteral("&Client"));
        tabs.show();
        QApplication::setActiveWindow(&tabs);
        QVERIFY(QTest::qWaitForWindowActive(&tabs));
        // Watching starts before the first key, so that a key meant for another tab but answered
        // by the vaccination page would be counted.
        QSignalSpy vaccinationWrites(vaccination, &Vaccination::updateDB);

        tabs.setCurrentWidget(client);
        // The client and the patient page both use Alt+N. Only the page shown may answer; with
        // both answering, the key would be ambiguous.
        QTest::keyClick(&tabs, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), client->surname_tf);
        press(&tabs, Qt::Key_F6);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().last().text, QStringLiteral("You must select a client before you can execute an update"));
        press(&tabs, Qt::Key_F7);
        // The history was not cleared after F6, so 3 is its one message plus two from F7, and the
        // question is at index 1.
        QCOMPARE(messages().size(), 3); // the informal-entry question and its field list
        QCOMPARE(messages().at(1).caption, QStringLiteral("New Client"));

        tabs.setCurrentWidget(patient);
        QTest::keyClick(&tabs, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), patient->name_tf);
        // The caption of the Client tab carries Alt+C as well, yet on the patient page the key has
        // to reach the colour field.
        QTest::keyClick(&tabs, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), patient->colour_tf);
        QTest::keyClick(&tabs, Qt::Key_W, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), patient->weightEdit);
        DialogSeam::clearHistory();
        press(&tabs, Qt::Key_F6);
        press(&tabs, Qt::Key_F7);
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().at(0).text, QStringLiteral("You can not change a Patient without first selecting a client"));
        QCOMPARE(messages().at(1).text, QStringLiteral("You can not add a Patient without first selecting a client"));
        patient->name_tf->setText(QStringLiteral("Rex"));
        press(&tabs, Qt::Key_F5);
        QVERIFY(patient->name_tf->text().isEmpty());
        patient->idno_tf->setText(QStringLiteral("x"));
        press(&tabs, Qt::Key_S, Qt::ControlModifier); // the reader ran and printed nothing
        QVERIFY(patient->idno_tf->text().isEmpty());
        QCOMPARE(vaccinationWrites.size(), 0);

        tabs.setCurrentWidget(vaccination);
        DialogSeam::clearHistory();
        // Compared as a difference, so entries already in the table do not matter.
        const int entries = count(QStringLiteral("VacHistory"));
        press(&tabs, Qt::Key_F7);
        // F7 writes at once and asks nothing, although no client is current.
        QCOMPARE(vaccinationWrites.size(), 1);
        QCOMPARE(count(QStringLiteral("VacHistory")), entries + 1);
        press(&tabs, Qt::Key_F5); // no row chosen: nothing
        press(&tabs, Qt::Key_F6);
        QCOMPARE(vaccinationWrites.size(), 1);
        QCOMPARE(messages().size(), 0);
        patient->name_tf->setText(QStringLiteral("kept"));
        QCOMPARE(patient->name_tf->text(), QStringLiteral("kept"));
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc output is included below; without it
// the program would not link.
CLINOVA_TEST_MAIN(TestClientForms)
#include "tst_clientforms.moc"

// The tools panel as a real widget: its six groups and 42 buttons, colours, accelerator, focus
// proxy and title font; the rights of class "Utility" on each dialect (containment in the table's
// order, exact operator names, two log-ons in a row); the log-off box, scripted and real; the
// database-change signal after every relocation and purge; each button reaching its operation;
// F12 in a small host window, with and without the "Medical" right.
#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "../clinical/clinicalfixture.h"
#include "docprint.h"
#include "tools.h"

using namespace ClinicalFixture;

namespace {
// Parallel to groupLabels: layout() compares the box at position g with entry g of both lists, so
// a group that is moved, added or removed has to change in both.
const QStringList groupTitles{"Relocate", "Forms", "History", "Trails", "Mail/Misc", "Admin"};
// Button texts per group, top to bottom, 5 + 8 + 7 + 6 + 9 + 7 = 42 in all. They double as lookup
// keys for button(), so each text must be unique across the groups and match the widget to the
// letter: the button reads "BarCode Labels" while the right that enables it reads "Barcode
// Labels".
const QList<QStringList> groupLabels{
    {"Transfer Patient", "Merge Client", "Merge Patients", "Purge Client", "Purge Patient"},
    {"Hospital", "Order Forms", "Specimen", "Label", "Anaesthetic", "Euthanasia", "Post Care", "Other"},
    {"Complete", "Vaccination", "F12 Medical", "Weight", "Document", "Attachments", "Search Invoice #"},
    {"Statement", "Journal", "Audit", "Rec. Stock", "Drug Report", "Period Performance"},
    {"Statements", "Reminders", "SMS Reminders", "News Letter", "Bulk SMS", "Email", "Price Lists", "BarCode Labels",
     "Client SMS"},
    {"Backup", "Cash Up", "Month End", "Cash Date", "Debtors", "Input Stock", "Log Off"},
};
// These stay enabled without any right. expectedEnabled() adds them to every expectation, so the
// test rows name only the buttons that a right brings.
const QStringList freeButtons{"Other", "Weight", "Log Off"};
// The "Utility" descriptions the administration program grants.
const QStringList vocabulary{
    "Transfer Patient", "Merge Client", "Purge Client", "Purge Patient", "Backup", "Full History", "Vaccination",
    "Hospital", "Anaesthetic", "Euthanasia", "Medical", "Statement", "Audit", "Journal", "Order Forms", "Input Stock",
    "Stock Trace", "Drug Report", "Period Performance", "Month End", "Cash Up", "Cash Date", "Debtors", "Statements",
    "Reminders", "News Letter", "Merge Patients", "Email Msg", "Price Lists", "Barcode Labels", "Specimen", "Label",
    "Document", "Attachments", "Search Invoice", "Bulk SMS", "Client SMS", "Bulk Email"};

// Flattens the groups into panel order. enabledLabels() and expectedEnabled() both walk this list,
// which is why their results can be compared directly as lists.
QStringList allLabels()
{
    QStringList all;
    for (const QStringList& group : groupLabels)
        all << group;
    return all;
}

// Finds a button by its full, case-sensitive text anywhere below the panel and gives nullptr when
// there is none. The callers dereference the result at once, so they must pass a text that exists
// in groupLabels.
QPushButton* button(const Tools& tools, const QString& label)
{
    for (QPushButton* b : tools.findChildren<QPushButton*>())
        if (b->text() == label)
            return b;
    return nullptr;
}

// Reads the enabled state only, not visibility: the hidden "Email" button is still listed when its
// right is granted.
QStringList enabledLabels(const Tools& tools)
{
    QStringList list;
    for (const QString& label : allLabels())
        if (button(tools, label)->isEnabled())
            list << label;
    return list;
}

// The buttons a set of granted labels leaves enabled, with the free ones, in panel order.
QStringList expectedEnabled(QStringList granted)
{
    // Works on the by-value copy. Order and duplicates in the input do not matter, because the
    // loop only asks whether a label is contained: {"Month End", "Document"} becomes Other,
    // Weight, Document, Month End, Log Off.
    granted << freeButtons;
    QStringList list;
    for (const QString& label : allLabels())
        if (granted.contains(label))
            list << label;
    return list;
}

// Adds one permission row for an operator. Names and classes go in exactly as given, so a test can
// also write rows that must not count, such as class "utility" or operator "Admin " with a
// trailing blank.
bool grant(const QString& who, const QString& right, const QString& kind = QStringLiteral("Utility"))
{
    return run(QStringLiteral("INSERT INTO Permissions (Operator, Class, Description) VALUES (?, ?, ?)"), {who, kind, right});
}

// Every dialog of the seam as one line: messages by caption, file dialogs by caption, other
// dialogs by class and title (a preview by its document type). Dialogs are rejected, questions
// take their escape button.
QStringList& journal()
{
    // A function-local static shared by the responder and the tests. It outlives a single test, so
    // recordDialogs() has to empty it before lines are counted or searched.
    static QStringList lines;
    return lines;
}

// Call this after the setup and just before the action under test: lines recorded earlier are
// dropped here, and what follows is attributed to that action.
void recordDialogs()
{
    journal().clear();
    DialogSeam::reset();
    // The lambda captures nothing and writes through journal(), so it stays valid after
    // recordDialogs() returns. The invalid QVariant it hands back means no answer was chosen,
    // which ends the dialog the same way as the "Escape" row of logOffBox().
    DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
        QString line = r.kind + QLatin1Char(':');
        // The preview is tested before the general widget case so that it is named by its document
        // type instead of its window title, giving for example "dialog:DocPrint MedHistory". A
        // record whose object is null or no widget falls through both casts to its caption.
        if (auto* preview = qobject_cast<DocPrint*>(r.object))
            line += QStringLiteral("DocPrint ") + preview->currentDocumentType();
        else if (auto* w = qobject_cast<QWidget*>(r.object))
            line += QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
        else
            line += r.caption;
        journal() << line;
        return QVariant();
    });
}

// Counts whole lines that are equal to this text, so other previews such as "dialog:DocPrint
// History" are not included.
int medicalHistories()
{
    return int(journal().count(QStringLiteral("dialog:DocPrint MedHistory")));
}

// A station window as the hosts build it: the panel as the page "&Utility" after "Docu&ments",
// F12 taken by the window's key handler, an action, a shortcut, or not at all.
class Host : public QMainWindow
{
public:
    enum F12 { KeyHandler, Action, Shortcut, None };
    // The declaration order matters, since members are initialised from top to bottom: field needs
    // documents, and tools needs tabs as its parent. The page documents starts without a parent
    // and gets one when the constructor adds it to the tabs.
    QTabWidget* tabs = new QTabWidget(this);
    QWidget* documents = new QWidget;
    QLineEdit* field = new QLineEdit(documents);
    Tools* tools = new Tools(tabs, nullptr);
    F12 f12;

    // Adds the pages in a fixed order, so "Docu&ments" is the current page until a test switches.
    // The kind decides who owns F12 in the window; KeyHandler needs no setup here because
    // keyPressEvent() checks f12 itself.
    explicit Host(F12 kind = KeyHandler)
        : f12(kind)
    {
        auto* column = new QVBoxLayout(documents);
        column->addWidget(field);
        column->addStretch(1);
        tabs->addTab(documents, QStringLiteral("Docu&ments"));
        tabs->addTab(tools, QStringLiteral("&Utility"));
        setCentralWidget(tabs);
        resize(900, 420);
        // An action's shortcut works only once the action is added to a widget, hence addAction().
        // Its default context is the whole window, so it is live on both pages, next to the F12
        // accelerator of the "F12 Medical" button. Qt triggers neither of two equal, enabled
        // shortcuts that are live together but reports them as ambiguous, so the utility page is
        // the critical one for this host and for the QShortcut host.
        if (kind == Action) {
            auto* action = new QAction(QStringLiteral("F12"), this);
            action->setShortcut(QKeySequence(Qt::Key_F12));
            addAction(action);
            connect(action, &QAction::triggered, tools, &Tools::medHistory);
        } else if (kind == Shortcut) {
            new QShortcut(QKeySequence(Qt::Key_F12), this, tools, &Tools::medHistory);
        }
    }

protected:
    // Sees F12 only when no shortcut has taken it and the focused child has passed it on, as a
    // line edit does with a function key. Returning without the base call leaves the event
    // accepted. F12 with a modifier goes to the base class and opens nothing here.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (f12 == KeyHandler && event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
            tools->medHistory();
            return;
        }
        QMainWindow::keyPressEvent(event);
    }
};
} // namespace

// Each test sets up its own database and runs CLIENTDOC_START before it builds a panel, because
// the panel works with the shared settings and utils objects. Login, settings and selected patient
// are set on those objects, not passed to the panel.
class TestToolsPanel : public QObject
{
    Q_OBJECT

    // A client with a patient, selected; the installed document templates.
    bool selectPatient()
    {
        // Points the install directory at the source tree, so that the forms and histories find
        // their templates without an installed program.
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        const int account = addClient(QStringLiteral("Venter"));
        // Zero stands for failure in both steps: without an account no pet is added, and without a
        // pet nothing is selected and the caller's QVERIFY fails. The pet's name returns in the
        // expected title "Document manager for Rex".
        const int pet = account ? addPet(account, QStringLiteral("Rex")) : 0;
        if (!pet)
            return false;
        utils->setDetails(account, pet);
        return true;
    }

private slots:
    // Qt Test runs this after every test function and data row, also after a failed one, so a test
    // that switched to real dialogs cannot leave the next one waiting for a user.
    void cleanup()
    {
        DialogSeam::setScripted(true);
        release();
    }

    // Checks the panel as constructed, before any rights are applied. That is why all buttons,
    // "Email" included, are expected to be shown and enabled here, while rights() expects "Email"
    // to be hidden.
    void layout()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Tools tools(nullptr, "tools");
        QCOMPARE(tools.objectName(), QStringLiteral("tools"));
        auto* row = qobject_cast<QHBoxLayout*>(tools.layout());
        QVERIFY(row);
        QCOMPARE(row->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(row->count(), 6);
        for (int g = 0; g < row->count(); ++g) {
            auto* box = qobject_cast<QGroupBox*>(row->itemAt(g)->widget());
            QVERIFY(box);
            QCOMPARE(box->title(), groupTitles.at(g));
            QCOMPARE(row->stretch(g), 0);
            auto* column = qobject_cast<QVBoxLayout*>(box->layout());
            QVERIFY(column);
            QCOMPARE(column->contentsMargins(), QMargins(3, 3, 3, 3));
            QCOMPARE(column->spacing(), 2);
            QStringList labels;
            // Stops one short of the end because the last layout item is the stretch, which has no
            // widget. "Relocate", for example, has 5 buttons and 6 items.
            for (int i = 0; i < column->count() - 1; ++i) {
                auto* b = qobject_cast<QPushButton*>(column->itemAt(i)->widget());
                QVERIFY(b && b->parent() == box);
                labels << b->text();
            }
            QVERIFY(column->itemAt(column->count() - 1)->spacerItem()); // the buttons stand together at the top
            QCOMPARE(labels, groupLabels.at(g));
        }
        QCOMPARE(tools.findChildren<QPushButton*>().size(), 42);
        // Right after construction every button shows and is enabled.
        for (const QString& label : allLabels()) {
            QVERIFY2(!button(tools, label)->isHidden(), qPrintable(label));
            QVERIFY2(button(tools, label)->isEnabled(), qPrintable(label));
        }
        // Coloured while enabled, greyed as any other button while disabled.
        const auto text = [&](const char* label, QPalette::ColorGroup group) {
            // Asks for the colour group explicitly. Without one, QPalette answers for its current
            // group, and the disabled colour could not be checked on an enabled button.
            return button(tools, label)->palette().color(group, QPalette::ButtonText);
        };
        for (const char* red : {"Purge Client", "Purge Patient", "Log Off"}) {
            QCOMPARE(text(red, QPalette::Active), utils->redPalette.color(QPalette::Active, QPalette::ButtonText));
            QCOMPARE(text(red, QPalette::Inactive), utils->redPalette.color(QPalette::Inactive, QPalette::ButtonText));
            QCOMPARE(text(red, QPalette::Disabled), text("Complete", QPalette::Disabled));
        }
        QCOMPARE(text("Input Stock", QPalette::Active), utils->greenPalette.color(QPalette::Active, QPalette::ButtonText));
        QCOMPARE(text("Input Stock", QPalette::Disabled), text("Complete", QPalette::Disabled));
        QVERIFY(button(tools, "Complete")->palette().color(QPalette::ButtonText)
                != utils->redPalette.color(QPalette::ButtonText));
        QCOMPARE(button(tools, "F12 Medical")->shortcut(), QKeySequence(Qt::Key_F12));
        // Focus given to the panel lands on "Complete". f12InHost() relies on this when it calls
        // setFocus() on the panel and then looks for the focused button.
        QCOMPARE(tools.focusProxy(), button(tools, "Complete"));
        const QFont font = tools.font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSize(), 10);
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(!font.italic());
        QCOMPARE(button(tools, "Backup")->font(), font);

        // Signals and slots in the class's order.
        const QMetaObject* meta = tools.metaObject();
        QStringList signalNames, slotNames;
        // Starting at methodOffset() leaves out what QWidget and QObject declare. Whatever is not
        // a signal lands in slotNames, so an invokable method would show up there too, and a slot
        // with a default argument would appear once more in its shorter form. A new slot must be
        // entered in the list below at its place in the class.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            (m.methodType() == QMetaMethod::Signal ? signalNames : slotNames) << QString::fromLatin1(m.methodSignature());
        }
        QCOMPARE(signalNames, QStringList({"updateDB()", "logOff()", "doInvSearch()"}));
        const QStringList order{"medHistory()", "transferPatient()", "mergeClients()", "mergePatients()",
                                "inputStock()", "stockTrace()", "drugTrace()", "logoff()", "printHospitalSheet()",
                                "printOrderForms()", "printSpecimenForm()", "printLabel()", "printAnaestheticSheet()",
                                "printEuthanasiaSheet()", "printPostCareSheet()", "printCustomSheet()", "history()",
                                "vaccHistory()", "docHistory()", "invSearch()", "statement()", "auditTrail()",
                                "journalTrail()", "mailStatements()", "mailReminders()", "smsReminders()",
                                "mailNewsLetter()", "emailLetter()", "priceLists()", "barCodes()", "debtors()",
                                "backup()", "cashUp()", "cashDate()", "monthEnd()", "periodPerformance()",
                                "purgeClient()", "purgePatient()", "bulkEmail()", "bulkSMS()", "clientSMS()",
                                "weightHistory()", "attachments()"};
        QCOMPARE(slotNames, order);
    }

    void titleFont()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        // The settings must be written before the panel is built, since nothing afterwards tells
        // it to read them again.
        settings->setValue(utils->appGroup + "TitleFont", "Courier");
        settings->setValue(utils->appGroup + "TitleFontSize", 12);
        // A stored weight of 50 must come out as QFont::Normal. The check compares with the enum,
        // not with 50, because the stored scale need not be the one QFont uses.
        settings->setValue(utils->appGroup + "TitleFontWeight", 50);
        Tools tools;
        QCOMPARE(tools.font().family(), QStringLiteral("Courier"));
        QCOMPARE(tools.font().pointSize(), 12);
        QCOMPARE(tools.font().weight(), QFont::Normal);
    }

    // "rows" holds the granted descriptions, "enabled" the buttons they bring without the free
    // ones. A description counts for the first table entry it contains, with case respected:
    // "Audit Journal" brings only Audit, "Statements" does not bring Statement, and "backup"
    // brings nothing. One right may also open two buttons, as "Hospital" does with Post Care.
    void rights_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("enabled");
        struct Case {
            const char* name;
            QStringList rows;
            QStringList enabled;
        };
        // The 38 descriptions of the vocabulary cover all 42 buttons: 37 open a button of their
        // own, "Bulk Email" opens none, "Hospital" and "Reminders" each open a second one, and
        // three are free, so 37 + 2 + 3 = 42.
        QStringList everything = allLabels();
        const QList<Case> cases{
            {"no rows", {}, {}},
            {"Hospital", {"Hospital"}, {"Hospital", "Post Care"}},
            {"Reminders", {"Reminders"}, {"Reminders", "SMS Reminders"}},
            {"Full History, Stock Trace", {"Full History", "Stock Trace"}, {"Complete", "Rec. Stock"}},
            {"Statements", {"Statements"}, {"Statements"}},
            {"Barcode Labels", {"Barcode Labels"}, {"BarCode Labels"}},
            {"Label", {"Label"}, {"Label"}},
            {"lower case", {"backup", "medical"}, {}},
            {"two in one text", {"Audit Journal"}, {"Audit"}},
            {"Email Msg", {"Email Msg"}, {"Email"}},
            {"Bulk Email", {"Bulk Email"}, {}},
            {"Medical, Search Invoice", {"Medical", "Search Invoice"}, {"F12 Medical", "Search Invoice #"}},
            {"Backup, Cash Up, Merge Patients",
             {"Backup", "Cash Up", "Merge Patients"},
             {"Backup", "Cash Up", "Merge Patients"}},
            {"every description", vocabulary, everything},
        };
        // Crosses 3 dialects with 14 cases. The dialect goes into the row name because Qt Test
        // reports a failure by that name.
        for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
            for (const Case& c : cases)
                QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + c.name))
                    << d << c.rows << c.enabled;
    }
    void rights()
    {
        QFETCH(int, dialect);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, enabled);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        utils->login = QStringLiteral("Admin");
        for (const QString& right : rows)
            QVERIFY(grant("Admin", right));
        // Rows that never count: other operators (names differing in case or by a blank,
        // which MariaDB compares as equal), other classes.
        for (const char* other : {"admin", "ADMIN", "Admin ", "Adm"})
            QVERIFY(grant(other, "Backup") && grant(other, "Medical"));
        // Another class must not count, nor the right class in other case. In the "no rows" case
        // these rows are the only ones for "Admin", so a loose comparison would show up as Backup
        // or F12 Medical enabled.
        QVERIFY(grant("Admin", "Backup", "Dispense") && grant("Admin", "Medical", "utility"));
        Tools tools;
        tools.checkPermissions();
        QCOMPARE(enabledLabels(tools), expectedEnabled(enabled));
        // "Email" stays hidden whatever the rights.
        QVERIFY(button(tools, "Email")->isHidden());
        QVERIFY(!button(tools, "Backup")->isHidden());
    }

    void clearedAndSecondLogOn_data() { addDialectRows(); }
    // Follows a log-on, a change of operator and a lost table on one and the same panel. The two
    // operators share no right, so any button left over from anna would be seen in ben's list.
    void clearedAndSecondLogOn()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        for (const char* right : {"Backup", "Medical", "Merge Client", "Cash Date"})
            QVERIFY(grant("anna", right));
        QVERIFY(grant("ben", "Month End") && grant("ben", "Document"));
        Tools tools;
        tools.clearPermissions();
        QCOMPARE(enabledLabels(tools), expectedEnabled({}));
        QVERIFY(button(tools, "Email")->isHidden());
        utils->login = QStringLiteral("anna");
        tools.checkPermissions();
        QCOMPARE(enabledLabels(tools), expectedEnabled({"Backup", "F12 Medical", "Merge Client", "Cash Date"}));
        tools.clearPermissions();
        utils->login = QStringLiteral("ben");
        tools.checkPermissions();
        QCOMPARE(enabledLabels(tools), expectedEnabled({"Month End", "Document"}));
        // A failed statement reads no rows: the free buttons only.
        QVERIFY(run("DROP TABLE Permissions"));
        // There is no clearPermissions() before this call, so ben's two buttons must be disabled
        // by checkPermissions() itself and not by the caller.
        tools.checkPermissions();
        QCOMPARE(enabledLabels(tools), expectedEnabled({}));
    }

    void logOffBox_data()
    {
        // An invalid answer means that nothing is queued and the box is left by its escape button.
        // Valid answers are the button texts with their ampersand.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("emitted");
        QTest::newRow("Escape") << QVariant() << 0;
        QTest::newRow("No") << QVariant(QStringLiteral("&No")) << 0;
        QTest::newRow("Yes") << QVariant(QStringLiteral("&Yes")) << 1;
    }
    void logOffBox()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, emitted);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Tools tools;
        // The spy has to exist before the click, because the box is answered and the signal sent
        // while mouseClick() is still running.
        QSignalSpy logOff(&tools, &Tools::logOff);
        if (answer.isValid())
            DialogSeam::queue(answer);
        QTest::mouseClick(button(tools, "Log Off"), Qt::LeftButton);
        QCOMPARE(logOff.count(), emitted);
        const QList<DialogSeam::Record> shown = messages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).caption, QStringLiteral("Clinova Log Off"));
        QCOMPARE(shown.at(0).text, QStringLiteral("Are you sure you wish to log off ?"));
        QCOMPARE(shown.at(0).buttons, QStringList({"&Yes", "&No"}));
        QVERIFY(shown.at(0).icon == QMessageBox::Information);
    }

    // The real box: Enter answers "&No", Escape keeps the operator on, "&Yes" logs off.
    void logOffRealBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("emitted");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
        QTest::newRow("Yes clicked") << 0 << 1;
    }
    void logOffRealBox()
    {
        QFETCH(int, key);
        QFETCH(int, emitted);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Tools tools;
        tools.show();
        QSignalSpy logOff(&tools, &Tools::logOff);
        DialogSeam::setScripted(false);
        bool answered = false;
        // logoff() blocks in the event loop of the modal box, so the answer has to be scheduled
        // beforehand; the zero timer fires inside that loop. Capturing by reference is fine
        // because the lambda runs while logoff() is still on this function's stack.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Records that a real box came up and belongs to the panel. It stays false if no
            // message box was found, so the row "Enter" or "Escape" cannot pass merely because no
            // signal was sent.
            answered = box->parentWidget() == &tools;
            // Key 0 marks the row that clicks "&Yes"; the other rows send their key to the box and
            // so test its default and escape buttons.
            if (key)
                QTest::keyClick(box, Qt::Key(key));
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QLatin1String("&Yes"))
                        b->click();
        });
        tools.logoff();
        // Switched back before the checks, since a failing QVERIFY returns from the function at
        // once.
        DialogSeam::setScripted(true);
        QVERIFY(answered);
        QCOMPARE(logOff.count(), emitted);
    }

    // updateDB() follows every relocation and purge call: nothing selected, cancelled, refused.
    void updateAfterEveryCall_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Transfer Patient, nothing selected") << "Transfer Patient" << false << "Transfer Patient";
        QTest::newRow("Transfer Patient, cancelled") << "Transfer Patient" << true << "Transfer Patient";
        QTest::newRow("Merge Client, nothing selected") << "Merge Client" << false << "Merge Clients";
        QTest::newRow("Merge Client, cancelled") << "Merge Client" << true << "Merge Clients";
        QTest::newRow("Merge Patients, nothing selected") << "Merge Patients" << false << "Merge Patients";
        QTest::newRow("Merge Patients, cancelled") << "Merge Patients" << true << "Merge Patients";
        QTest::newRow("Purge Client, nothing selected") << "Purge Client" << false << "Clinova - Purge Client";
        QTest::newRow("Purge Client, declined") << "Purge Client" << true << "Purge Client";
        QTest::newRow("Purge Patient, nothing selected") << "Purge Patient" << false << "Clinova - Purge Patient";
        QTest::newRow("Purge Patient, declined") << "Purge Patient" << true << "Purge Patient";
    }
    void updateAfterEveryCall()
    {
        QFETCH(QString, label);
        QFETCH(bool, selected);
        QFETCH(QString, caption);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        // The unselected rows set the details to -1 explicitly, so that they do not depend on a
        // selection left in the shared utils object.
        if (selected)
            QVERIFY(selectPatient());
        else
            utils->setDetails(-1, -1);
        Tools tools;
        QSignalSpy update(&tools, &Tools::updateDB);
        QTest::mouseClick(button(tools, label), Qt::LeftButton);
        QCOMPARE(update.count(), 1);
        const QList<DialogSeam::Record> shown = messages();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.at(0).caption, caption);
        // With a patient selected the last message must report the cancellation. With nothing
        // selected the last text is compared with the first, so the opening message must also be
        // the closing one; a single message satisfies this.
        QCOMPARE(shown.last().text, selected ? QStringLiteral("Operation cancelled") : shown.at(0).text);
        // A cancelled or refused call must leave no pending transfer or merge behind; -1 stands
        // for none in all three fields.
        QCOMPARE(utils->pendingTransferPet, -1);
        QCOMPARE(utils->pendingMergeAccount, -1);
        QCOMPARE(utils->pendingMergePet, -1);
    }

    // Each button reaches its operation: the dialog or document it shows (every button but
    // "Search Invoice #", which only signals the host).
    void buttonsReachTheirOperations_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shows");
        // The right column holds complete journal lines, compared to the letter, spelling
        // included. There are 41 rows for the 42 buttons; searchInvoice() tests the remaining one.
        const QList<QPair<const char*, const char*>> rows{
            {"Transfer Patient", "message:Transfer Patient"},
            {"Merge Client", "message:Merge Clients"},
            {"Merge Patients", "message:Merge Patients"},
            {"Purge Client", "message:Purge Client"},
            {"Purge Patient", "message:Purge Patient"},
            {"Hospital", "dialog:DocPrint Hosptial"},
            {"Order Forms", "message:Order Management"},
            {"Specimen", "dialog:Specimen Specimen Submission"},
            {"Label", "dialog:Label Label Printing"},
            {"Anaesthetic", "dialog:DocPrint Anaesthetic"},
            {"Euthanasia", "dialog:DocPrint Euthanasia"},
            {"Post Care", "dialog:PostOp Clinova - Post Operative Instructions"},
            {"Other", "message:Print Custom Sheet"},
            {"Complete", "dialog:DocPrint History"},
            {"Vaccination", "dialog:DocPrint VacHistory"},
            {"F12 Medical", "dialog:DocPrint MedHistory"},
            {"Weight", "dialog:DocPrint WeightHistory"},
            {"Document", "dialog:DocumentManager Document manager for Rex Patient # %1"},
            {"Attachments", "message:Clinova Error"},
            {"Statement", "message:Statement"},
            {"Journal", "dialog:DocPrint Journal"},
            {"Audit", "dialog:DocPrint Audit"},
            {"Rec. Stock", "dialog:StockReport Received Stock Events"},
            {"Drug Report", "getInt:Clinova Drug Trace"},
            {"Period Performance", "dialog:DocPrint Monthend2"},
            {"Statements", "message:Mail Statements"},
            {"Reminders", "message:Mail Reminders"},
            {"SMS Reminders", "message:SMS Reminders"},
            {"News Letter", "dialog:DocPrint News"},
            {"Bulk SMS", "message:Bulk SMS"},
            {"Email", "message:Email Message"},
            {"Price Lists", "getItem:Clinova"},
            {"BarCode Labels", "dialog:BarCodeGui Clinova Label Printer"},
            {"Client SMS", "dialog:SmsEditor Clinova"},
            {"Backup", "save:Choose a destination backup"},
            {"Cash Up", "message:Clinova - Cash Up"},
            {"Month End", "dialog:DocPrint Monthend1"},
            {"Cash Date", "dialog:DocPrint Cashup1"},
            {"Debtors", "getItem:Clinova Reports"},
            {"Input Stock", "dialog:StartStock Receive Stock"},
            {"Log Off", "message:Clinova Log Off"},
        };
        for (const auto& row : rows)
            QTest::newRow(row.first) << row.first << row.second;
    }
    // No rights are applied here, so the click reaches a button that is enabled from construction;
    // a disabled one would swallow it. The expected line may stand anywhere in the journal,
    // because some operations show more than one dialog.
    void buttonsReachTheirOperations()
    {
        QFETCH(QString, label);
        QFETCH(QString, shows);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(selectPatient());
        Tools tools;
        recordDialogs();
        QTest::mouseClick(button(tools, label), Qt::LeftButton);
        // Only the "Document" row carries %1, filled with the number of the selected patient. The
        // other rows skip arg(), which prints a warning when a text has no place marker.
        const QString expected = shows.contains(QLatin1String("%1")) ? shows.arg(utils->getPatientNumber()) : shows;
        QVERIFY2(journal().contains(expected), qPrintable(journal().join(QLatin1String(", "))));
    }

    // No button leads to this slot, so it is called directly.
    void bulkEmailSlot()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Tools tools;
        recordDialogs();
        // Must stand before the call. Besides silencing the line it is a check of its own: Qt Test
        // fails the test if the announced message never comes.
        QTest::ignoreMessage(QtDebugMsg, "Tools: Bulk Email");
        tools.bulkEmail();
        QVERIFY(!journal().isEmpty());
    }

    void searchInvoice()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Tools tools;
        QSignalSpy search(&tools, &Tools::doInvSearch);
        QTest::mouseClick(button(tools, "Search Invoice #"), Qt::LeftButton);
        QCOMPARE(search.count(), 1);
        QVERIFY(DialogSeam::history().isEmpty());
    }

    // F12 in a host window: with the "Medical" right one press gives exactly one medical history
    // on either page; without it none, also when medHistory() is called directly.
    void f12InHost_data()
    {
        // "perPress" is the number of medical histories one F12 press must open. It is kept apart
        // from "medical" because the two differ in the last row, where the right exists but the
        // key has no effect.
        QTest::addColumn<int>("hostKey");
        QTest::addColumn<bool>("medical");
        QTest::addColumn<bool>("utilityPage");
        QTest::addColumn<int>("perPress");
        const QList<QPair<const char*, int>> hosts{
            {"key handler", Host::KeyHandler}, {"action", Host::Action}, {"shortcut", Host::Shortcut}};
        for (const auto& host : hosts) {
            const QString name = QString::fromLatin1(host.first);
            QTest::newRow(qPrintable(name + ", right, documents page")) << host.second << true << false << 1;
            QTest::newRow(qPrintable(name + ", right, utility page")) << host.second << true << true << 1;
            QTest::newRow(qPrintable(name + ", no right, documents page")) << host.second << false << false << 0;
            QTest::newRow(qPrintable(name + ", no right, utility page")) << host.second << false << true << 0;
        }
        // A window without an F12 of its own: the button's accelerator alone, live on its page.
        QTest::newRow("accelerator, utility page") << int(Host::None) << true << true << 1;
        // The button sits on a page that is not showing, and Qt does not activate the shortcut of
        // an invisible widget, so the right alone gives nothing here.
        QTest::newRow("accelerator, documents page") << int(Host::None) << true << false << 0;
    }
    void f12InHost()
    {
        QFETCH(int, hostKey);
        QFETCH(bool, medical);
        QFETCH(bool, utilityPage);
        QFETCH(int, perPress);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(selectPatient());
        utils->login = QStringLiteral("vet");
        // The operator without "Medical" still gets another right, so the zero in those rows comes
        // from the missing right and not from an empty permission list.
        QVERIFY(grant("vet", medical ? "Medical" : "Full History"));
        Host host{Host::F12(hostKey)};
        host.tools->clearPermissions();
        host.tools->checkPermissions();
        host.show();
        host.activateWindow();
        // Must come before the focus is set: focusWidget() is null while no window of the
        // application is active, and window shortcuts need the active window.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        host.tabs->setCurrentWidget(utilityPage ? static_cast<QWidget*>(host.tools) : host.documents);
        if (utilityPage)
            host.tools->setFocus();
        else
            host.field->setFocus();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus, utilityPage ? static_cast<QWidget*>(button(*host.tools, "Complete")) : host.field);
        recordDialogs();
        for (int press = 1; press <= 2; ++press) {
            QTest::keyClick(focus, Qt::Key_F12);
            // Polls because a press that goes through the button's accelerator opens its document
            // only after the click animation. Where nothing is expected there is nothing to wait
            // for, and the fixed pause below catches a late opening.
            if (perPress)
                QTRY_COMPARE(medicalHistories(), press);
            QTest::qWait(300); // a second run would come within the button's click animation
            // The exact count after the pause catches a double run, such as the host and the
            // button both reacting to one press: the second press must give 2, not 4.
            QCOMPARE(medicalHistories(), press * perPress);
        }
        host.tools->medHistory();
        // Adds the direct call to the two presses: 2 * 1 + 1 = 3 with the right, and 2 * 0 + 1 = 1
        // for the accelerator on the documents page. Without the right it stays 0, so medHistory()
        // must check the right itself instead of relying on the disabled button.
        QCOMPARE(medicalHistories(), medical ? 2 * perPress + 1 : 0);
    }

    // With CLINOVA_SHOT_DIR set: the panel in a host after a log-on with a few rights, as a PNG.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("CLINOVA_SHOT_DIR");
        if (folder.isEmpty())
            QSKIP("CLINOVA_SHOT_DIR not set");
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        utils->login = QStringLiteral("Reception");
        for (const char* right : {"Full History", "Vaccination", "Medical", "Document", "Attachments", "Label",
                                  "Backup", "Cash Up", "Cash Date", "Search Invoice", "Merge Client"})
            QVERIFY(grant("Reception", right));
        Host host;
        host.setWindowTitle(QStringLiteral("Reception - Reception"));
        host.tools->clearPermissions();
        host.tools->checkPermissions();
        host.tabs->setCurrentWidget(host.tools);
        host.statusBar()->showMessage(QStringLiteral("Merge Clients: pending"));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::qWait(200);
        QVERIFY(host.grab().save(folder + QStringLiteral("/toolspanel.png")));
        // Optional pause in milliseconds that keeps the window on screen after the picture is
        // saved. A value that is not a number reads as 0.
        if (qEnvironmentVariableIsSet("CLINOVA_SHOT_WAIT"))
            QTest::qWait(qEnvironmentVariableIntValue("CLINOVA_SHOT_WAIT"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header; without it the class's meta-object code would be missing at link time.
CLINOVA_TEST_MAIN(TestToolsPanel)
#include "tst_toolspanel.moc"

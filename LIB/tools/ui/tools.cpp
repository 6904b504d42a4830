/*
 * Builds a page of grouped push buttons from one table, ties each button to a slot, and enables
 * the buttons according to the operator's rights. The constructor fills two lists that the
 * permission methods share: the buttons, and the table from right to buttons. It calls neither
 * permission method, so the buttons start enabled until the host calls clearPermissions(). A click
 * goes through a slot to the shared utils object in most cases; log-off and invoice search only
 * emit a signal, and relocations and purges emit one after the call. The constructor already reads
 * palettes from utils, so utils must be set before a panel is made.
 */
#include "tools.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "barcodegui.h"
#include "clock.h"
#include "dialogseam.h"
#include "ovlistdialog.h"
#include "operatorlogon.h"
#include "utility.h"

namespace {
// True when the panel's window has an F12 of its own: an action or shortcut outside the panel.
bool windowTakesF12(QWidget* panel)
{
    // A panel without a parent is its own window. No host F12 can compete there, so the button
    // keeps the key.
    QWidget* window = panel->window();
    if (window == panel)
        return false;
    const QKeySequence key(Qt::Key_F12);
    // findChildren() searches the whole tree below the window. The window's own actions are added
    // because an action can be attached to it while some other object owns it; an action found
    // twice does no harm.
    QList<QAction*> actions = window->findChildren<QAction*>();
    actions << window->actions();
    for (const QAction* action : std::as_const(actions))
        if (action->shortcuts().contains(key))
            return true;
    // The accelerator of a button is neither a QAction nor a QShortcut, so "F12 Medical" does not
    // find itself here. Otherwise it would drop its key at every second show.
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->keys().contains(key))
            return true;
    return false;
}

// Two shortcuts for one key in one window are ambiguous, and Qt then runs neither. So each time
// the panel shows, the button keeps its accelerator F12 only when the window has no F12 action or
// shortcut; otherwise the window's F12 alone calls medHistory().
class F12Watch : public QObject
{
public:
    // The panel is the parent, so the watch is deleted with it and nobody has to keep the pointer.
    // The button must live as long as the panel; here it is one of the panel's descendants.
    F12Watch(QWidget* panel, QPushButton* button)
        : QObject(panel), panel(panel), button(button)
    {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The test is made at each show and not once in the constructor, because the host may add
        // its F12 action after the panel is built. An empty sequence removes the accelerator, and
        // a later show sets it again if the window's F12 has gone.
        if (watched == panel && event->type() == QEvent::Show)
            button->setShortcut(windowTakesF12(panel) ? QKeySequence() : QKeySequence(Qt::Key_F12));
        // The event is only observed: returning true would keep it from the panel.
        return false;
    }

private:
    QWidget* panel;
    QPushButton* button;
};
} // namespace

Tools::Tools(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Set on the panel, so the group boxes and buttons created in it inherit the font.
    setFont(OvListDialog::titleFont());

    // One button of the table. The pointer to member says which field of the panel receives the
    // created button, so a single loop can fill all the named fields.
    struct Entry {
        QPushButton* Tools::*button;
        const char* label;
        const char* objectName;
    };
    // One titled box with its buttons from top to bottom. Titles and labels stay untranslated
    // here: QT_TR_NOOP only marks them for the translation tools, and tr() looks them up when the
    // widgets are made.
    struct Group {
        const char* title;
        QList<Entry> entries;
    };
    // The order here is the order on screen and in the buttons list. The button fields have no
    // initial value, so each one needs its row: without it, wire() and the rights table below
    // would read an indeterminate pointer.
    const QList<Group> groups{
        {QT_TR_NOOP("Relocate"),
         {{&Tools::transferPatientButton, QT_TR_NOOP("Transfer Patient"), "transferPatientButton"},
          {&Tools::mergeClientButton, QT_TR_NOOP("Merge Client"), "mergeClientButton"},
          {&Tools::mergePatientsButton, QT_TR_NOOP("Merge Patients"), "mergePatientsButton"},
          {&Tools::purgeClientButton, QT_TR_NOOP("Purge Client"), "purgeClientButton"},
          {&Tools::purgePatientButton, QT_TR_NOOP("Purge Patient"), "purgePatientButton"}}},
        {QT_TR_NOOP("Forms"),
         {{&Tools::hospitalButton, QT_TR_NOOP("Hospital"), "hospitalButton"},
          {&Tools::orderFormsButton, QT_TR_NOOP("Order Forms"), "orderFormsButton"},
          {&Tools::specimenButton, QT_TR_NOOP("Specimen"), "specimenButton"},
          {&Tools::labelButton, QT_TR_NOOP("Label"), "labelButton"},
          {&Tools::anaestheticButton, QT_TR_NOOP("Anaesthetic"), "anaestheticButton"},
          {&Tools::euthanasiaButton, QT_TR_NOOP("Euthanasia"), "euthanasiaButton"},
          {&Tools::postCareButton, QT_TR_NOOP("Post Care"), "postCareButton"},
          {&Tools::otherButton, QT_TR_NOOP("Other"), "otherButton"}}},
        {QT_TR_NOOP("History"),
         {{&Tools::completeButton, QT_TR_NOOP("Complete"), "completeButton"},
          {&Tools::vaccinationButton, QT_TR_NOOP("Vaccination"), "vaccinationButton"},
          {&Tools::medicalButton, QT_TR_NOOP("F12 Medical"), "medicalButton"},
          {&Tools::weightButton, QT_TR_NOOP("Weight"), "weightButton"},
          {&Tools::documentButton, QT_TR_NOOP("Document"), "documentButton"},
          {&Tools::attachmentsButton, QT_TR_NOOP("Attachments"), "attachmentsButton"},
          {&Tools::searchInvoiceButton, QT_TR_NOOP("Search Invoice #"), "searchInvoiceButton"}}},
        {QT_TR_NOOP("Trails"),
         {{&Tools::statementButton, QT_TR_NOOP("Statement"), "statementButton"},
          {&Tools::journalButton, QT_TR_NOOP("Journal"), "journalButton"},
          {&Tools::auditButton, QT_TR_NOOP("Audit"), "auditButton"},
          {&Tools::recStockButton, QT_TR_NOOP("Rec. Stock"), "recStockButton"},
          {&Tools::drugReportButton, QT_TR_NOOP("Drug Report"), "drugReportButton"},
          {&Tools::periodPerformanceButton, QT_TR_NOOP("Period Performance"), "periodPerformanceButton"}}},
        {QT_TR_NOOP("Mail/Misc"),
         {{&Tools::statementsButton, QT_TR_NOOP("Statements"), "statementsButton"},
          {&Tools::remindersButton, QT_TR_NOOP("Reminders"), "remindersButton"},
          {&Tools::smsRemindersButton, QT_TR_NOOP("SMS Reminders"), "smsRemindersButton"},
          {&Tools::newsLetterButton, QT_TR_NOOP("News Letter"), "newsLetterButton"},
          {&Tools::bulkSmsButton, QT_TR_NOOP("Bulk SMS"), "bulkSmsButton"},
          {&Tools::emailButton, QT_TR_NOOP("Email"), "emailButton"},
          {&Tools::priceListsButton, QT_TR_NOOP("Price Lists"), "priceListsButton"},
          {&Tools::barCodeLabelsButton, QT_TR_NOOP("BarCode Labels"), "barCodeLabelsButton"},
          {&Tools::clientSmsButton, QT_TR_NOOP("Client SMS"), "clientSmsButton"}}},
        {QT_TR_NOOP("Admin"),
         {{&Tools::backupButton, QT_TR_NOOP("Backup"), "backupButton"},
          {&Tools::cashUpButton, QT_TR_NOOP("Cash Up"), "cashUpButton"},
          {&Tools::monthEndButton, QT_TR_NOOP("Month End"), "monthEndButton"},
          {&Tools::cashDateButton, QT_TR_NOOP("Cash Date"), "cashDateButton"},
          {&Tools::debtorsButton, QT_TR_NOOP("Debtors"), "debtorsButton"},
          {&Tools::inputStockButton, QT_TR_NOOP("Input Stock"), "inputStockButton"},
          {&Tools::logOffButton, QT_TR_NOOP("Log Off"), "logOffButton"}}},
    };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A negative spacing means the style's default distance between the boxes.
    row->setSpacing(-1);
    for (const Group& group : groups) {
        auto* box = new QGroupBox(tr(group.title), this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(3, 3, 3, 3);
        column->setSpacing(2);
        for (const Entry& entry : group.entries) {
            auto* button = new QPushButton(box);
            button->setObjectName(QString::fromLatin1(entry.objectName));
            button->setText(tr(entry.label));
            column->addWidget(button);
            // Stores the button in the field named by the table row; the wiring and the rights
            // table below depend on it.
            this->*entry.button = button;
            buttons << button;
        }
        column->addStretch(1); // the buttons keep their spacing; the rest of the height stays below
        row->addWidget(box, 0);
    }
    // The coloured buttons keep the toolkit's greyed text while disabled: without the right a red
    // "Purge Client" must not look ready to press.
    const auto coloured = [](const QPalette& colour) {
        // Works on a copy, so the shared palettes in utils stay as they are. Just the disabled
        // group is replaced; an enabled button shows the full colour.
        QPalette palette = colour;
        const QPalette plain = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Button})
            palette.setColor(QPalette::Disabled, role, plain.color(QPalette::Disabled, role));
        return palette;
    };
    for (QPushButton* button : {purgeClientButton, purgePatientButton, logOffButton})
        button->setPalette(coloured(utils->redPalette));
    inputStockButton->setPalette(coloured(utils->greenPalette));
    // Must come after setText(), which replaces the button's shortcut with the one marked in the
    // text, or with none. Code that changes this label later has to set F12 again.
    medicalButton->setShortcut(QKeySequence(QStringLiteral("F12")));
    new F12Watch(this, medicalButton);

    // Each button to its operation, in this order.
    wire(transferPatientButton, &Tools::transferPatient);
    wire(mergeClientButton, &Tools::mergeClients);
    wire(mergePatientsButton, &Tools::mergePatients);
    wire(hospitalButton, &Tools::printHospitalSheet);
    wire(orderFormsButton, &Tools::printOrderForms);
    wire(specimenButton, &Tools::printSpecimenForm);
    wire(labelButton, &Tools::printLabel);
    wire(anaestheticButton, &Tools::printAnaestheticSheet);
    wire(euthanasiaButton, &Tools::printEuthanasiaSheet);
    wire(postCareButton, &Tools::printPostCareSheet);
    wire(otherButton, &Tools::printCustomSheet);
    wire(completeButton, &Tools::history);
    wire(vaccinationButton, &Tools::vaccHistory);
    wire(medicalButton, &Tools::medHistory);
    wire(weightButton, &Tools::weightHistory);
    wire(documentButton, &Tools::docHistory);
    wire(attachmentsButton, &Tools::attachments);
    wire(searchInvoiceButton, &Tools::invSearch);
    wire(statementButton, &Tools::statement);
    wire(auditButton, &Tools::auditTrail);
    wire(journalButton, &Tools::journalTrail);
    wire(statementsButton, &Tools::mailStatements);
    wire(remindersButton, &Tools::mailReminders);
    wire(smsRemindersButton, &Tools::smsReminders);
    wire(newsLetterButton, &Tools::mailNewsLetter);
    wire(emailButton, &Tools::emailLetter);
    wire(bulkSmsButton, &Tools::bulkSMS);
    wire(clientSmsButton, &Tools::clientSMS);
    wire(priceListsButton, &Tools::priceLists);
    wire(barCodeLabelsButton, &Tools::barCodes);
    wire(backupButton, &Tools::backup);
    wire(cashUpButton, &Tools::cashUp);
    wire(cashDateButton, &Tools::cashDate);
    wire(debtorsButton, &Tools::debtors);
    wire(monthEndButton, &Tools::monthEnd);
    wire(periodPerformanceButton, &Tools::periodPerformance);
    wire(purgeClientButton, &Tools::purgeClient);
    wire(purgePatientButton, &Tools::purgePatient);
    wire(inputStockButton, &Tools::inputStock);
    // Three names meet here: the button reads "Rec. Stock", the slot is stockTrace() and the right
    // is "Stock Trace".
    wire(recStockButton, &Tools::stockTrace);
    wire(drugReportButton, &Tools::drugTrace);
    wire(logOffButton, &Tools::logoff);

    // Focus given to the panel as a whole goes on to "Complete".
    setFocusProxy(completeButton);

    // The rights of class "Utility": a row's description enables the buttons of the first test
    // whose text it contains (case-sensitive), so "Statements" is tested before "Statement" and
    // "Barcode Labels" before "Label".
    rights = {
        {QStringLiteral("Transfer Patient"), {transferPatientButton}},
        {QStringLiteral("Merge Client"), {mergeClientButton}},
        {QStringLiteral("Purge Client"), {purgeClientButton}},
        {QStringLiteral("Purge Patient"), {purgePatientButton}},
        {QStringLiteral("Backup"), {backupButton}},
        {QStringLiteral("Full History"), {completeButton}},
        {QStringLiteral("Vaccination"), {vaccinationButton}},
        {QStringLiteral("Hospital"), {hospitalButton, postCareButton}},
        {QStringLiteral("Medical"), {medicalButton}},
        {QStringLiteral("Statements"), {statementsButton}},
        {QStringLiteral("Audit"), {auditButton}},
        {QStringLiteral("Journal"), {journalButton}},
        {QStringLiteral("Order Forms"), {orderFormsButton}},
        {QStringLiteral("Input Stock"), {inputStockButton}},
        {QStringLiteral("Stock Trace"), {recStockButton}},
        {QStringLiteral("Drug Report"), {drugReportButton}},
        {QStringLiteral("Month End"), {monthEndButton}},
        {QStringLiteral("Period Performance"), {periodPerformanceButton}},
        {QStringLiteral("Cash Up"), {cashUpButton}},
        {QStringLiteral("Cash Date"), {cashDateButton}},
        {QStringLiteral("Debtors"), {debtorsButton}},
        {QStringLiteral("Statement"), {statementButton}},
        {QStringLiteral("Reminders"), {remindersButton, smsRemindersButton}},
        {QStringLiteral("News Letter"), {newsLetterButton}},
        {QStringLiteral("Merge Patients"), {mergePatientsButton}},
        {QStringLiteral("Email Msg"), {emailButton}},
        {QStringLiteral("Price Lists"), {priceListsButton}},
        {QStringLiteral("Barcode Labels"), {barCodeLabelsButton}},
        {QStringLiteral("Specimen"), {specimenButton}},
        {QStringLiteral("Label"), {labelButton}},
        {QStringLiteral("Document"), {documentButton}},
        {QStringLiteral("Attachments"), {attachmentsButton}},
        {QStringLiteral("Search Invoice"), {searchInvoiceButton}},
        {QStringLiteral("Bulk SMS"), {bulkSmsButton}},
        {QStringLiteral("Client SMS"), {clientSmsButton}},
        {QStringLiteral("Anaesthetic"), {anaestheticButton}},
        {QStringLiteral("Euthanasia"), {euthanasiaButton}},
    };
}

Tools::~Tools() = default;

// The slots take no argument, so the checked state that clicked() carries is dropped. Wiring a
// button twice would run its operation twice for one click.
void Tools::wire(QPushButton* button, void (Tools::*slot)())
{
    connect(button, &QPushButton::clicked, this, slot);
}

void Tools::clearPermissions()
{
    // The three buttons left out have no entry in the rights table, so once disabled here they
    // would not be enabled again by checkPermissions(). A new button without a right needs the
    // same exception.
    for (QPushButton* button : std::as_const(buttons))
        if (button != otherButton && button != weightButton && button != logOffButton)
            button->setEnabled(false);
    emailButton->hide();
}

void Tools::checkPermissions()
{
    // The loops below only enable buttons. Without this reset, the rights of the previous operator
    // would remain for the next one.
    clearPermissions();
    // Only the operator's own rows count: the name is compared exactly here as well, since
    // MariaDB compares text without regard to case (and trailing blanks), so "Admin" would
    // otherwise read the rows of "admin". A failed statement yields no rows.
    const QString login = utils->getLogin();
    const QString utility = QStringLiteral("Utility");
    for (const QString& description : OperatorLogOn::rights(login, utility)) {
        for (const Right& right : std::as_const(rights)) {
            // The row's text must contain the table's text, not the reverse, so a longer
            // description still matches. For example, a row "SMS Reminders" contains "Reminders"
            // and enables both the mail and the SMS reminder buttons.
            if (!description.contains(right.description))
                continue;
            for (QPushButton* button : right.buttons)
                button->setEnabled(true);
            // One row grants one table entry at most, while several rows add up. Without the
            // break, a row "Statements" would go on to match "Statement" and enable that button
            // too. A row that matches no entry grants nothing.
            break;
        }
    }
}

// The button's enabled state serves as the stored right, so a caller needs no lookup of its own. A
// hidden tab page does not change that state, but a disabled parent widget makes isEnabled() false
// as well.
void Tools::medHistory()
{
    // Also the host's F12: without the "Medical" right it does nothing.
    if (!medicalButton->isEnabled())
        return;
    utils->processMedHistory();
}

// Takes two clicks: the first remembers the selected patient, the second moves it to the account
// selected by then. The pending number is kept in Utility, not here, so it survives the host's
// reload between the clicks.
void Tools::transferPatient()
{
    utils->transferPatient();
    // Emitted after the call has returned, so that the reload reads the changed data. The call
    // gives no result, so a first click or a cancelled transfer emits it too.
    emit updateDB();
}

// The first click takes the old account and the second the new one: with 12 selected first and 40
// second, 12 is merged into 40 after confirmation. Choosing 12 again brings a warning, where "Ok"
// keeps the merge pending and "Cancel" ends it.
void Tools::mergeClients()
{
    utils->mergeClients();
    emit updateDB();
}

// Works in two clicks as well, old patient first. A patient number below 1 counts as no selection,
// and choosing the same patient twice is refused with a warning before anything is merged.
void Tools::mergePatients()
{
    utils->mergePatients();
    emit updateDB();
}

void Tools::inputStock()
{
    utils->inputStock();
}

void Tools::stockTrace()
{
    utils->stockTraceAudit();
}

void Tools::drugTrace()
{
    utils->drugTraceAudit();
}

// Differs from the signal logOff() only in the case of one letter. The dialog returns the index of
// the chosen button, so only 0, "&Yes", emits the signal. The panel leaves its own buttons as they
// are; clearing them is up to the host.
void Tools::logoff()
{
    // "&No" is the default; these texts are not translated.
    if (DialogSeam::message(QMessageBox::Information, this, QStringLiteral("Clinova Log Off"),
                            QStringLiteral("Are you sure you wish to log off ?"),
                            {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1, -1)
        == 0)
        emit logOff();
}

void Tools::printHospitalSheet()
{
    utils->printHospitalSheet();
}

void Tools::printOrderForms()
{
    utils->printOrderForms();
}

void Tools::printSpecimenForm()
{
    utils->printSpecimenForm();
}

// The date is asked for at each click and not kept from the time the panel was built.
void Tools::printLabel()
{
    utils->printLabel(QString(), Clock::today(), 0, false);
}

void Tools::printAnaestheticSheet()
{
    utils->printAnaestheticSheet();
}

void Tools::printEuthanasiaSheet()
{
    utils->printEuthanasiaSheet();
}

// Shares the right "Hospital" with printHospitalSheet(): one row enables both buttons.
void Tools::printPostCareSheet()
{
    utils->printPostCareSheet();
}

void Tools::printCustomSheet()
{
    utils->printCustomSheet();
}

void Tools::history()
{
    utils->processFullHistory();
}

void Tools::vaccHistory()
{
    utils->processVaccHistory();
}

void Tools::docHistory()
{
    utils->docHistory();
}

// The panel does no search itself. With no receiver connected to the signal, the click has no
// effect.
void Tools::invSearch()
{
    emit doInvSearch();
}

// Behind statementButton in "Trails"; mailStatements() belongs to statementsButton in "Mail/Misc".
// The two buttons differ by one letter and have separate rights.
void Tools::statement()
{
    utils->accountStatement();
}

void Tools::auditTrail()
{
    utils->processAuditTrail();
}

void Tools::journalTrail()
{
    utils->processJournalTrail();
}

void Tools::mailStatements()
{
    utils->mailStatements();
}

void Tools::mailReminders()
{
    utils->mailReminders();
}

void Tools::smsReminders()
{
    utils->smsReminders();
}

void Tools::mailNewsLetter()
{
    utils->mailNewsLetter();
}

void Tools::emailLetter()
{
    utils->emailMessage();
}

void Tools::priceLists()
{
    utils->priceLists();
}

// Opens its dialog directly rather than through utils, with the panel passed along.
void Tools::barCodes()
{
    BarCodeGui::run(this);
}

void Tools::debtors()
{
    utils->debtors();
}

// Returns no result: backUp() itself tells the user about success, cancellation or failure.
void Tools::backup()
{
    utils->backUp();
}

// The question is asked first and its answer passed on unchanged. cashDate() and monthEnd() follow
// the same pattern, each with its own title.
void Tools::cashUp()
{
    utils->cashUp(utils->askRoving(QStringLiteral("Cash Up"), this));
}

void Tools::cashDate()
{
    utils->cashDate(utils->askRoving(QStringLiteral("Cash Date"), this));
}

void Tools::monthEnd()
{
    utils->monthEnd(utils->askRoving(QStringLiteral("Month End"), this));
}

void Tools::periodPerformance()
{
    utils->periodPerformance();
}

// The signal follows the call unconditionally, since purgeClient() does not report whether
// anything was removed.
void Tools::purgeClient()
{
    utils->purgeClient();
    emit updateDB();
}

void Tools::purgePatient()
{
    utils->purgePatient();
    emit updateDB();
}

void Tools::bulkEmail()
{
    qDebug("Tools: Bulk Email");
    utils->bulkEmail();
}

void Tools::bulkSMS()
{
    // Written before the operation starts, so the line records the attempt and not its outcome.
    qDebug("Tools: Bulk SMS");
    utils->bulkSMS();
}

void Tools::clientSMS()
{
    qDebug("Tools: Client SMS");
    utils->clientSMS();
}

// "Weight" needs no right, so this can also run after clearPermissions().
void Tools::weightHistory()
{
    utils->processWeightHistory();
}

void Tools::attachments()
{
    utils->attachments();
}

/*
 * Runs the reception window: a client frame with a patient list above a stack of pages, where the
 * window passes the current account and pet between them. The constructor creates the pages first
 * and then connects their signals, so a page asks for a reload, search or clearing without knowing
 * the others. The current selection is shared through utils and the clientLoaded flag, which
 * clearing resets together. A one-second timer drives the clock, the first log-on and the diary
 * refresh. Finishing a dispense carries the account on to the receipt, vaccination and invoice
 * pages.
 */
#include "reception.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "beeper.h"
#include "client.h"
#include "complaint.h"
#include "dialogseam.h"
#include "diary.h"
#include "dispense.h"
#include "image.h"
#include "invoice.h"
#include "limitvalidator.h"
#include "ovedit.h"
#include "ovlistdialog.h"
#include "ovlistitem.h"
#include "patient.h"
#include "receipt.h"
#include "pageshortcuts.h"
#include "receptionpictures.h"
#include "setting.h"
#include "stationframe.h"
#include "stationpages.h"
#include "tools.h"
#include "utility.h"
#include "vaccination.h"

Reception* receptionWindow = nullptr;
// Static, so the log-on prompted by the first tick happens once per program run, not once per
// window.
bool Reception::firstTick = true;
int Reception::diaryCountdown = 3;

// Each entry holds a caption, the settings key of the column and a width. The position is the
// column index that other code relies on: selectedPetNumber() reads column 0,
// selectedPatientName() reads column 1 and the initial sort uses 1, so a new column belongs at the
// end. QT_TR_NOOP only marks the caption for translation.
QList<Reception::Column> Reception::columns()
{
    return {{QT_TR_NOOP("Pat. #"), "/Reception/PetWidth", 48},
            {QT_TR_NOOP("Patient"), "/Reception/PetNameWidth", 100},
            {QT_TR_NOOP("ID Number"), "/Reception/PetIDWidth", 60},
            {QT_TR_NOOP("Species"), "/Reception/SpeciesWidth", 60},
            {QT_TR_NOOP("Breed"), "/Reception/BreedWidth", 160},
            {QT_TR_NOOP("Sex"), "/Reception/SexWidth", 55},
            {QT_TR_NOOP("Colour"), "/Reception/ColourWidth", 110},
            {QT_TR_NOOP("Birth Date"), "/Reception/BirthWidth", 80},
            {QT_TR_NOOP("Vaccinations"), "/Reception/VaccWidth", 80},
            {QT_TR_NOOP("Status"), "/Reception/StatusWidth", 55},
            {QT_TR_NOOP(" V"), "/Reception/VicWidth", 30},
            {QT_TR_NOOP("Weight"), "/Reception/WeightWidth", 55}};
}

QString Reception::webAddress()
{
    return QStringLiteral("www.clinova.example");
}

QString Reception::version()
{
    return QStringLiteral("4.20");
}

Reception::Reception(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : ReceptionGui(parent, name, fl)
{
    accountList.clear();
    setWindowTitle(QStringLiteral("Clinova - Reception"));
    if (utils) {
        clear_pb->setPalette(utils->redPalette);
        utils->statusBar = statusBar(); // the library's progress texts go to this window
    }
    const QFont titleFont = OvListDialog::titleFont();

    // The second argument applies while the setting has no stored value: 365 here, and a ticked
    // box below.
    ageThreshold = Setting::value(QStringLiteral("/Global/ClientAgeThreshold"), 365).toInt();
    checkBox2->setChecked(Setting::value(QStringLiteral("/Reception/agedOn"), true).toBool());

    icon_pb->setIcon(QIcon(ReceptionPictures::window()));
    icon_pb->setIconSize(QSize(29, 32));
    icon_pb->setText(QString());

    for (QWidget* label : QList<QWidget*>{textLabel2, textLabel3, textLabel4, textLabel5, textLabel6, textLabel7, textLabel8,
                                          textLabel9, textLabel1_2, textLabel10})
        label->setFont(titleFont);
    patient_list->header()->setFont(titleFont);

    // Taken before any field is coloured, since paint() later uses normalColour to undo the
    // highlight.
    normalColour = telh_tf->palette().color(QPalette::Base);
    highlightColour = QColor(255, 200, 200);

    accNo_tf->setValidator(new QIntValidator(accNo_tf));
    title_tf->setValidator(new LimitValidator(title_tf, "titleValidator", 4, true));
    initials_tf->setValidator(new LimitValidator(initials_tf, "initialsValidator", 30, true));
    surname_combo->setValidator(new LimitValidator(surname_combo, "surnameValidator", 128, true));
    // Pressing Enter on a typed surname must not add it to the list of choices.
    surname_combo->setInsertPolicy(QComboBox::NoInsert);
    notes_tf->setReadOnly(true);
    const QRegularExpression phone(QStringLiteral("[0-9 +-]+"));
    for (QLineEdit* field : {telh_tf, telw_tf, cell_tf})
        field->setValidator(new QRegularExpressionValidator(phone, field));
    // A click on "&Find" leaves the keyboard focus in the field searched by.
    search_pb->setFocusPolicy(Qt::TabFocus);

    StationFrame::setUpList(patient_list, columns(), "Reception", 1); // sorted by the pet's name

    stack->setFont(titleFont);
    setWindowIcon(QIcon(ReceptionPictures::window()));

    dispensePage = StationFrame::addDispensePage(stack, tr("F2 &Dispense"));
    if (utils)
        utils->poleDisplay(webAddress(), QStringLiteral("Clinova ") + version());
    receiptPage = new Receipt(stack);
    stack->addTab(receiptPage, tr("F9 &Receipt"));
    StationPages::add(stack, vaccinationPage, patientPage, clientPage, complaintPage, invoicePage, toolsPage, imagePage,
                      diaryPage);

    frame.readSplitter(splitter1);

    // Connections, in the Part's order.
    connect(invoicePage, &Invoice::pullQuoteNo, this, &Reception::pullQuote);
    // The page is the context object, so the connection ends with it and the lambda cannot run on
    // a destroyed page.
    connect(invoicePage, &Invoice::voidedDocument, receiptPage, [this] { receiptPage->refresh(); });
    connect(complaintPage, &Complaint::queueDone, this, &Reception::queueDone);
    connect(complaintPage, QOverload<>::of(&Complaint::queueChanged), this, &Reception::queueChanged);
    connect(complaintPage, &Complaint::doSearch, this, &Reception::searchFromQueue);
    connect(diaryPage, &Diary::doSearch, this, &Reception::searchFromDiary);
    connect(toolsPage, &Tools::doInvSearch, this, &Reception::searchForInvoice);
    connect(clientPage, &Client::updateDB, this, &Reception::reloadAll);
    connect(clientPage, &Client::newUpdateDB, this, &Reception::loadNewClient);
    // After "F7 New" the new patient is the one selected and shown, after "F6 Update" the one
    // changed: the page names it, so an update never lands on the row selected before.
    connect(patientPage, &Patient::updateDB, this, [this] {
        const int pet = patientPage->shownPet();
        if (pet > 0)
            reloadSelecting(pet);
        else
            reloadAll();
    });
    connect(vaccinationPage, &Vaccination::updateDB, this, &Reception::reloadAll);
    connect(toolsPage, &Tools::updateDB, this, &Reception::reloadAll);
    connect(toolsPage, &Tools::logOff, this, &Reception::logOff);
    connect(dispensePage, &Dispense::processed, this, &Reception::updateReceipt);
    connect(dispensePage, &Dispense::saved, this, &Reception::clearAll);
    connect(dispensePage, &Dispense::guiLock, this, &Reception::lockGui);
    connect(clear_pb, &QPushButton::clicked, this, [this] { clearAll(); });
    connect(search_pb, &QPushButton::clicked, this, [this] { patientSearch(); });
    // activated is sent when the user picks an entry, highlighted while the user moves through the
    // open list, so details can follow the cursor before a choice is made. Neither comes from
    // setting the index in code.
    connect(surname_combo, QOverload<int>::of(&QComboBox::activated), this, [this] { patientDetailsFromSurname(); });
    connect(surname_combo, QOverload<int>::of(&QComboBox::highlighted), this, [this](int index) { patientDetails(index); });
    for (QLineEdit* field : {accNo_tf, telh_tf, telw_tf, initials_tf, title_tf})
        connect(field, &QLineEdit::returnPressed, this, [this] { patientSearch(); });
    for (OvEdit* field : {physical_tf, postal_tf})
        connect(field, &OvEdit::returnPressed, this, [this] { patientSearch(); });
    // The signal is also sent when a selection is removed. The list of selected rows is then
    // empty, and the details on screen are left as they are.
    connect(patient_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = patient_list->selectedItems();
        if (!selected.isEmpty())
            patientSelected(selected.first());
    });
    // The index is -1 when no tab is left; widget() then returns null, which tabChanged()
    // tolerates.
    connect(stack, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(stack->widget(index)); });
    connect(icon_pb, &QPushButton::clicked, this, [this] { showHelp(); });
    connect(patient_list->header(), &QHeaderView::sectionResized, this, &Reception::doSizeChanges);
    connect(checkBox1, &QCheckBox::clicked, this, [this] { changeDeceasedView(); });

    timer = StationFrame::startTick(this);
    connect(timer, &QTimer::timeout, this, &Reception::timeout);

    // No client yet: -1 stands for "none" for both the account and the pet, the same pair
    // clearAll() publishes.
    clientLoaded = false;
    if (utils)
        utils->setDetails(-1, -1);

    StationFrame::showClock(time_lcd, date_lcd);

    surname_combo->setToolTip(tr("Hint: Use Alt+S to get keyboard focus\nPressing F4 or Space will drop down a\nlist of "
                                 "available selections"));
    patient_list->setToolTip(tr("Hint: Use Alt+K to get keyboard focus\nthen navigate using the cursor keys"));
    telh_tf->setToolTip(tr("Hint: You can search by phone number\nthe % character is a wild card, try 793%4818"));
    telw_tf->setToolTip(tr("Hint: You can search by phone number\nthe % character is a wild card, try 792%0"));
    search_pb->setToolTip(tr("Pressing this button or Alt+F\nwill search for an owner using the\nfield that currently has "
                             "focus.\nHint: Pressing enter in that field usually\nhas the same effect"));
    icon_pb->setToolTip(tr("Hint: This icon changes to show the state\nof an animal. Don't get bitten\ncheck for the "
                           "aggressive icon\nPress here for the online users guide"));
    accNo_tf->setToolTip(tr("You can search by account number using\nthis field. Hint: pressing Enter is as good\nas "
                            "pressing find"));
    clear_pb->setToolTip(tr("Hint: Pressing Alt+L will activate this\nand clear all the data on the screen"));
    bad_lab->setToolTip(tr("Warning: If this icon appears, the owner\nhas a bad debt history !"));
    owe_lab->setToolTip(tr("Warning: If this icon appears, the owner\nhas an outstanding balance"));
    bad_lab->setPixmap(ReceptionPictures::blank());
    owe_lab->setPixmap(ReceptionPictures::blank());

    frame.readGeometry();
    frame.fitFirstShow(stack, patient_list, splitter1);

    // A key that a page shares with a tab caption or the client frame ("&colour" and "&Client")
    // belongs to the page while it is shown.
    new PageShortcuts(stack, this);
}

Reception::~Reception()
{
    if (utils) {
        utils->poleDisplay(tr("Till Closed"), QStringLiteral("Clinova ") + version());
        // The status bar dies with this window, so the shared pointer must not outlive it. The
        // comparison leaves the pointer alone if something else has since put its own bar there.
        if (utils->statusBar == statusBar())
            utils->statusBar = nullptr;
    }
    writeGeometry();
    Setting::write(QStringLiteral("/Reception/agedOn"), checkBox2->isChecked());
    frame.writeSplitter(splitter1);
    accountList.clear();
    // Cleared only when it names this window, so that destroying one window does not unset the
    // pointer to another.
    if (receptionWindow == this)
        receptionWindow = nullptr;
}

// Uses the current row, not the selected ones, and gives an empty text when there is no current
// row.
QString Reception::selectedPatientName() const
{
    const QTreeWidgetItem* row = patient_list->currentItem();
    return row ? row->text(1) : QString();
}

// Returns -1 without a current row. A first column that is not a number gives 0, because toInt()
// fails that way, so callers should treat only values above 0 as a pet.
int Reception::selectedPetNumber() const
{
    const QTreeWidgetItem* row = patient_list->currentItem();
    return row ? row->text(0).toInt() : -1;
}

int Reception::currentAccountNumber() const
{
    // The account field doubles as a search field, so its number counts only once a client is
    // loaded. Otherwise the number last published in utils is used: with 1042 typed but nothing
    // loaded, the result is not 1042 unless utils holds it.
    if (clientLoaded)
        return accNo_tf->text().toInt();
    return utils ? utils->getAccountNumber() : -1;
}

// Sends account and pet together so other code never sees a new account with the old pet. With
// client 1042 loaded and no current row it publishes 1042 and -1.
void Reception::publishSelection()
{
    utils->setDetails(currentAccountNumber(), selectedPetNumber());
}

void Reception::closeEvent(QCloseEvent* event)
{
    const int answer = DialogSeam::message(QMessageBox::Information, this, QStringLiteral("Reception"),
                                           tr("Are you sure you wish to quit ?"), {tr("&Yes"), tr("&No")}, 1, 1);
    // The answer is the index in the button list, so 0 is "Yes". Any other result keeps the window
    // open.
    if (answer == 0)
        event->accept();
    else
        event->ignore();
}

// ---- keys ----

void Reception::F1()
{
    surname_combo->setFocus();
    // Selecting the whole text lets the next typed letter replace the old surname.
    if (QLineEdit* edit = surname_combo->lineEdit())
        edit->selectAll();
}

void Reception::F2()
{
    // The tab is changed first because the change makes tabChanged() focus the page; the page's
    // own F2() then runs last and has the final say on the focus.
    stack->setCurrentWidget(dispensePage);
    dispensePage->F2();
}

void Reception::F3()
{
    stack->setCurrentWidget(dispensePage);
    dispensePage->F3();
}

void Reception::F9()
{
    // Must be read before the tab is switched, as afterwards it would be true every time. The
    // first F9 therefore shows the page with false, and a second F9 on the shown page passes true
    // for copyBalance.
    const bool already = stack->currentWidget() == receiptPage;
    stack->setCurrentWidget(receiptPage);
    receiptPage->activate(already);
}

void Reception::F10()
{
    stack->setCurrentWidget(complaintPage);
}

void Reception::F11()
{
    stack->setCurrentWidget(diaryPage);
}

void Reception::F12()
{
    // Unlike the other keys here, this one does not select a tab itself.
    toolsPage->medHistory();
}

// ---- locking, clearing, log-on, the tick ----

void Reception::lockGui(bool lock)
{
    // Covers the fields that choose a client and the pages listed here. The dispense, receipt,
    // invoice, image and diary pages are not in the list and stay usable, as does the Clear
    // button.
    const bool enable = !lock;
    for (QWidget* w : QList<QWidget*>{patient_list, complaintPage, vaccinationPage, patientPage, clientPage, toolsPage,
                                      accNo_tf, title_tf, initials_tf, telh_tf, telw_tf, cell_tf})
        w->setEnabled(enable);
    // Disabling the combo box must not trigger the searches tied to its signals. The former
    // blocking state is put back rather than simply switched off, so a caller that had already
    // blocked the signals keeps them blocked.
    const bool blocked = surname_combo->blockSignals(true);
    surname_combo->setEnabled(enable);
    surname_combo->blockSignals(blocked);
    for (QWidget* w : QList<QWidget*>{physical_tf, postal_tf, search_pb, checkBox1, checkBox2})
        w->setEnabled(enable);
}

// The first entry is the line edit inside the combo box, which is null if the box is not editable;
// paint() skips null fields.
QList<QWidget*> Reception::frameFields() const
{
    return {surname_combo->lineEdit(), initials_tf, title_tf, physical_tf, postal_tf, telh_tf, telw_tf, notes_tf, accNo_tf,
            cell_tf};
}

void Reception::paint(QWidget* field, const QColor& colour)
{
    if (!field)
        return;
    // Works on a copy of the palette and changes only the background role, so the field's text and
    // selection colours survive.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

Reception::WaitCursor::WaitCursor()
{
    // Override cursors form a stack, so each object must push one and pop one. Tying the pop to
    // the destructor restores the cursor on every way out of a scope, and nested objects keep the
    // wait cursor until the outermost one ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Reception::WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void Reception::markOwing(int account)
{
    // Only a balance above zero counts as owing: 150 colours the title field, shows the warning
    // picture and beeps, while 0 or a credit of -20 resets both quietly. The reset matters when
    // the client before this one was owing.
    const bool owing = utils->getBalBF(account, true) > 0;
    paint(title_tf, owing ? highlightColour : normalColour);
    owe_lab->setPixmap(owing ? ReceptionPictures::warning() : ReceptionPictures::blank());
    if (owing)
        Beeper::beep();
    owe_lab->adjustSize();
}

// The dispense page is not among these; clearAll() handles it separately, after the account has
// been reset.
void Reception::clearPages()
{
    receiptPage->clearAll();
    patientPage->clearAll();
    vaccinationPage->clearAll();
    clientPage->clearAll();
    invoicePage->clearAll();
}

void Reception::clearSearchFields()
{
    // With null, the field holding the keyboard focus is the one kept.
    clearSearchFields(nullptr);
}

void Reception::clearSearchFields(QWidget* keep)
{
    patient_list->clear();
    // Decides for each field whether its text stays, so the user can correct a search that found
    // nothing. A given field is the only one kept; otherwise the focus is compared, also inside
    // the field, since a composite widget may give the focus to a child. Without any focus, all
    // fields are cleared.
    auto keeps = [keep](QWidget* field) {
        if (keep)
            return field == keep;
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == field || field->isAncestorOf(focus));
    };
    if (!keeps(surname_combo)) {
        surname_combo->clear();
        surname_combo->clearEditText();
    }
    for (QLineEdit* field : {accNo_tf, initials_tf, title_tf, telh_tf, telw_tf})
        if (!keeps(field))
            field->clear();
    for (OvEdit* field : {postal_tf, physical_tf})
        if (!keeps(field))
            field->clear();
    if (!keeps(cell_tf))
        cell_tf->clear();
    // Shown last, because keeps() asks for the focus at the moment of clearing and an open box
    // would have taken it.
    DialogSeam::warning(this, tr("Error"), tr("Could not find any match for search"));
}

void Reception::clearAll()
{
    // Asked before anything is touched, so that any answer but "Yes" leaves the client, the pages
    // and the dispensed items exactly as they were. Callers such as logOff() and queueDone() can
    // therefore return with the screen still filled.
    if (dispensePage->isBusy()) {
        const int answer = DialogSeam::message(
            QMessageBox::Warning, this, tr("Dispense"),
            tr("There are items in the Dispense tab. Using clear they will be lost forever !\nMost likely you still need "
               "to press Process, If not, are you sure you want to clear everything ?\n\n"),
            {tr("Yes"), tr("No")}, 0, 1);
        if (answer != 0)
            return;
    }
    icon_pb->setIcon(QIcon(ReceptionPictures::window()));
    bad_lab->setPixmap(ReceptionPictures::blank());
    owe_lab->setPixmap(ReceptionPictures::blank());
    // Undoes the colouring of the previous client, including the one markOwing() puts on the title
    // field.
    for (QWidget* field : frameFields())
        paint(field, normalColour);

    surname_combo->clear();
    surname_combo->clearEditText();
    accountList.clear();
    for (QLineEdit* field : {initials_tf, title_tf, telh_tf, telw_tf})
        field->clear();
    postal_tf->clear();
    physical_tf->clear();
    cell_tf->clear();
    accNo_tf->clear();
    notes_tf->clear();
    patient_list->clear();

    clearPages();

    // Both resets are needed: with only the flag lowered, currentAccountNumber() would fall back
    // on the account still held in utils.
    clientLoaded = false;
    utils->setDetails(-1, -1);
    dispensePage->clearAll(true);
    stack->setCurrentWidget(dispensePage);
    // Comes after the tab change, which moves the focus to the page through tabChanged(). In the
    // other order the receptionist could not type the next surname at once.
    surname_combo->setFocus();
    utils->poleDisplay(tr("Next Customer"), tr("Please"));
    searchMode = 0;
}

void Reception::logOff()
{
    qDebug("Validate user\n");
    // A log-on that does not succeed ends here, leaving the title and the data on screen
    // unchanged.
    if (!StationPages::logOn(stack, toolsPage, dispensePage))
        return;
    setWindowTitle(QStringLiteral("Reception - %1").arg(utils->getLogin()));
    clearAll();
}

void Reception::timeout()
{
    // Shown on every tick: a tick seldom falls on second 0 once a slow slot or a box has shifted
    // the ticks, and showing the time only then left the clock minutes behind (and the date a
    // day behind after the hour past midnight).
    StationFrame::showClock(time_lcd, date_lcd);
    if (firstTick) {
        // Lowered before the log-on starts, so a tick that arrives while the log-on waits for
        // input does not start a second one.
        firstTick = false;
        logOff();
    }
    // The diary is refreshed on every third tick: the counter goes from 3 to 2, to 1, and at 0 it
    // refreshes and returns to 3.
    if (--diaryCountdown <= 0) {
        diaryCountdown = 3;
        diaryPage->updateDiaryDisplay();
    }
    // Starting a running timer restarts its interval, so the next second is counted from the end
    // of this work. A slow diary refresh delays the following tick instead of having ticks pile up
    // behind it.
    timer->start(1000);
}

void Reception::queueDone()
{
    // The name has to be read now, since clearAll() empties the patient list it comes from.
    statusBar()->showMessage(tr("Queued %1").arg(selectedPatientName()));
    // With the setting on, "Yes" keeps the client on screen so another of its patients can be
    // queued. Any other answer, or the setting off, goes on to clear the window, which may still
    // ask about items left in the dispense page.
    if (Setting::value(QStringLiteral("/Global/MultiQueue"), true).toBool()) {
        const int answer = DialogSeam::message(QMessageBox::Information, Utility::mainWidget(), tr("Queue Patient"),
                                               tr("Queue another patient ?"), {tr("&Yes"), tr("&No")}, 1, 1);
        if (answer == 0)
            return;
    }
    clearAll();
}

void Reception::queueChanged()
{
    Beeper::beep();
    statusBar()->showMessage(tr("Queue state has changed"), 5000);
}

void Reception::tabChanged(QWidget* page)
{
    if (page)
        page->setFocus();
}

void Reception::showHelp()
{
    utils->showHelp();
}

void Reception::writeGeometry()
{
    frame.writeGeometry();
}

// The signal's section and sizes are not needed, because the widths of all columns are written
// each time together with the window's geometry.
void Reception::doSizeChanges(int, int, int)
{
    writeGeometry();
    StationFrame::writeColumnWidths(patient_list, columns());
}

void Reception::phoneHome()
{
    utils->playDtmf(telh_tf->text());
}

void Reception::pullQuote(int number)
{
    dispensePage->pullQuote(number);
    stack->setCurrentWidget(dispensePage);
}

void Reception::changeDeceasedView()
{
    // Without a loaded client there are no patients to list again, so the box just keeps its new
    // state.
    if (!clientLoaded)
        return;
    searchMode = 0;
    patient_list->clear();
    loadPatients();
}

void Reception::updateReceipt()
{
    statusBar()->showMessage(tr("Checking for outstanding Invoices, please wait ..."));
    // The work below holds up the event loop, so pending events are handled first; otherwise the
    // message might not be painted until it was already out of date.
    QCoreApplication::processEvents();
    // The account comes from utils rather than from the field in the frame, and the same value is
    // used for every page below, so they all show one client.
    const int account = utils->getAccountNumber();
    markOwing(account);
    receiptPage->loadInvoices(account);
    vaccinationPage->fillInDetails(selectedPetNumber());
    invoicePage->fillInDetails(account);
    // Switches only from the dispense page, so a user who has moved to another tab meanwhile is
    // not pulled away. The invoices are already loaded when the receipt page appears.
    if (stack->currentWidget() == dispensePage)
        stack->setCurrentWidget(receiptPage);
    statusBar()->clearMessage();
}

#include "consult.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "client.h"
#include "complaint.h"
#include "consultpictures.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "diary.h"
#include "dispense.h"
#include "image.h"
#include "invoice.h"
#include "money.h"
#include "ovedit.h"
#include "ovlistdialog.h"
#include "ovlistitem.h"
#include "pageshortcuts.h"
#include "patient.h"
#include "queuekind.h"
#include "queuestore.h"
#include "stationframe.h"
#include "stationpages.h"
#include "tools.h"
#include "utility.h"
#include "vaccination.h"

namespace {
// The chooser's position of a queue kind, -1 for a text that is no kind.
int kindPosition(const QString& kind)
{
    return Consult::queueKinds().indexOf(kind);
}

bool isProcessed(const QString& status)
{
    return status.startsWith(QLatin1Char('C')) || status.startsWith(QLatin1Char('A'))
        || status.startsWith(QLatin1Char('I'));
}

// One entry read by the refresh.
struct Entry {
    QString texts[9];
    QString status;
    int number = 0;
    int account = 0;
};
} // namespace

Consult::Consult(QWidget* parent, const char* name, Qt::WindowFlags f)
    : ConsultGui(parent, name, f)
{
    heldQueue.clear();
    setWindowTitle(tr("Clinova - Consult"));
    if (utils)
        dequeue_pb->setPalette(utils->redPalette);
    heldNumber = -1;

    const QFont titleFont = OvListDialog::titleFont();
    queue_list->header()->setFont(titleFont);
    for (QWidget* w : QList<QWidget*>{textLabel5, show_proc_tb, hospital_tb, theatre_tb})
        w->setFont(titleFont);

    StationFrame::setUpList(queue_list, columns(), "Consult"); // columns 7 and 8 (date, danger) hidden

    setWindowIcon(QIcon(ConsultPictures::window(64)));
    icon_pb->setIcon(QIcon(ConsultPictures::window()));
    icon_pb->setIconSize(QSize(28, 28));
    icon_pb->setText(QString());
    lastNumber = -1;
    rowCount = 0;

    // The tab stack, in tab order.
    stack->setFont(titleFont);
    dispensePage = StationFrame::addDispensePage(stack, tr("F2 &Dispense"));
    dispensePage->setEnabled(false); // until a queue entry is claimed
    StationPages::add(stack, vaccinationPage, patientPage, clientPage, complaintPage, invoicePage, toolsPage, imagePage,
                      diaryPage);

    frame.readSplitter(splitter1);

    if (utils)
        utils->setDetails(-1, -1);

    // Connections.
    connect(invoicePage, &Invoice::pullQuoteNo, this, &Consult::pullQuote);
    connect(diaryPage, &Diary::doSearch, this, &Consult::searchFromQueue);
    connect(queue_combo, QOverload<int>::of(&QComboBox::activated), this, &Consult::queueChanged);
    connect(show_proc_tb, &QCheckBox::clicked, this, [this](bool on) {
        if (!dispenseCleared(true)) {
            show_proc_tb->setChecked(!on); // the view stays as it is
            return;
        }
        viewChanged();
    });
    connect(queue_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (restoringCurrent)
            return; // the window put the current row back on the held entry
        // A row that became selected (clearing the selection selects nothing).
        const QList<QTreeWidgetItem*> selected = queue_list->selectedItems();
        if (!selected.isEmpty())
            patientSelected(selected.first());
    });
    connect(dequeue_pb, &QPushButton::clicked, this, [this] { closeQueueEntry(); });
    connect(dispensePage, &Dispense::processed, this, &Consult::closeQueueEntry);
    connect(dispensePage, &Dispense::saved, this, &Consult::closeQueueEntry);
    connect(dispensePage, &Dispense::guiLock, this, &Consult::lockGui);
    connect(hospital_tb, &QCheckBox::toggled, this, &Consult::hospitalToggle);
    connect(theatre_tb, &QCheckBox::toggled, this, &Consult::theatreToggle);
    connect(stack, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(stack->widget(index)); });
    connect(icon_pb, &QPushButton::clicked, this, [this] { showHelp(); });
    connect(toolsPage, &Tools::updateDB, this, &Consult::toolsChangedDatabase);
    connect(toolsPage, &Tools::logOff, this, &Consult::logOff);
    connect(queue_list->header(), &QHeaderView::sectionResized, this, &Consult::doSizeChanges);

    tickTimer = StationFrame::startTick(this);
    connect(tickTimer, &QTimer::timeout, this, &Consult::checkQueuesTimeout);
    StationFrame::showClock(time_lcd, date_lcd);

    queue_combo->setToolTip(QStringLiteral("Hint: Use Alt+Q to get keyboard focus\nPressing F4 or Space will drop down a\n "
                                           "list of avialable queues"));
    icon_pb->setToolTip(tr("Hint: This icon changes to show the state\nof an animal. Don't get bitten\ncheck for the "
                           "aggressive icon\nPress here for the online users guide"));
    show_proc_tb->setToolTip(QStringLiteral("Checking this radio buttonwill enable\nselection of processed patients"));
    queue_list->setToolTip(QStringLiteral("Hint: Use Alt+K to get keyboard focus\nthen navigate using the cursor keys"));
    dequeue_pb->setToolTip(QStringLiteral("This will mark an entry as processed\nwithout invoicing etc."));
    hospital_tb->setToolTip(QStringLiteral("Hint: Use Alt+H to toggle selection.\nWhen selected a patient is automatically\n"
                                           "transfered to the hospital queue when\nprocessed."));
    theatre_tb->setToolTip(QStringLiteral("Hint: Use Alt+T to toggle selection.\nWhen selected a patient is automatically\n"
                                          "transfered to the theatre queue when\nprocessed."));

    frame.readGeometry();
    frame.fitFirstShow(stack, queue_list, splitter1);

    // A key that a page shares with a tab caption or a box of the queue area ("&colour" and
    // "&Client", "F3 &Type" and "Move to &Theatre") belongs to the page while it is shown.
    new PageShortcuts(stack, this);
}

Consult::~Consult()
{
    frame.writeGeometry();
    if (heldNumber != -1 && !heldShownOnly) {
        // Back to waiting, whatever the pet owes; an entry closed meanwhile stays closed.
        QueueStore::release(kindPosition(heldQueue), heldNumber, false);
        heldNumber = -1;
    }
    frame.writeSplitter(splitter1);
}

QStringList Consult::queueKinds()
{
    return {QStringLiteral("Consult"), QStringLiteral("Hospital"), QStringLiteral("Theatre"), QStringLiteral("Rx"),
            QStringLiteral("Misc")};
}

QString Consult::queueTable(const QString& kind)
{
    return queueKinds().contains(kind) ? kind + QLatin1Char('Q') : QString();
}

QString Consult::currentKind() const
{
    return queueKinds().value(queue_combo->currentIndex());
}

QList<Consult::Column> Consult::columns()
{
    return {{QT_TR_NOOP("Vet"), "/Consult/VetWidth", 30},
            {QT_TR_NOOP("QNumber"), "/Consult/NumberWidth", 60},
            {QT_TR_NOOP("Surname"), "/Consult/SurnameWidth", 130},
            {QT_TR_NOOP("Patient"), "/Consult/PetNameWidth", 100},
            {QT_TR_NOOP("Complaint"), "/Consult/ComplaintWidth", 330},
            {QT_TR_NOOP("Acc. #"), "/Consult/AccountWidth", 60},
            {QT_TR_NOOP("Pat. #"), "/Consult/PatientNoWidth", 60},
            {"", "", 0},
            {"", "", 0}};
}

// ---- the tick, log-on, keys and the small slots ----

void Consult::checkQueuesTimeout()
{
    // Shown on every tick: a tick seldom falls on second 0, and a busy refresh shifts them, so
    // showing the time only then left the clock minutes behind (and the date a day, after
    // midnight's hour).
    StationFrame::showClock(time_lcd, date_lcd);
    if (firstTick) {
        firstTick = false;
        logOff();
    }
    if (--tickCountdown == 0) {
        tickCountdown = 3;
        refreshQueue(); // re-arms the timer
        diaryPage->updateDiaryDisplay();
    } else {
        tickTimer->start(1000);
    }
}

void Consult::logOff()
{
    if (!StationPages::logOn(stack, toolsPage, dispensePage))
        return;
    setWindowTitle(tr("Consult - %1").arg(utils->getLogin()));
    dispensePage->clearAll(false);
}

void Consult::F1()
{
    queue_list->setFocus();
}

void Consult::F2()
{
    stack->setCurrentWidget(dispensePage);
    dispensePage->F2();
}

void Consult::F3()
{
    stack->setCurrentWidget(dispensePage);
    dispensePage->F3();
}

void Consult::F10()
{
    stack->setCurrentWidget(complaintPage);
}

void Consult::F11()
{
    stack->setCurrentWidget(diaryPage);
}

void Consult::F12()
{
    toolsPage->medHistory(); // nothing without the "Medical" right
}

void Consult::pullQuote(int quote)
{
    if (!dispensePage->isEnabled()) {
        // Lines in a page that serves no claimed entry could be neither stored nor cleared, and
        // would keep the queue controls locked.
        DialogSeam::warning(this, tr("Pull Quote"), tr("Select the patient's entry in the queue before pulling a quote"));
        return;
    }
    dispensePage->pullQuote(quote);
    stack->setCurrentWidget(dispensePage);
}

void Consult::closeEvent(QCloseEvent* event)
{
    const int answer = DialogSeam::message(QMessageBox::Information, this, tr("Consult"),
                                           tr("Are you sure you wish to quit ?"), {tr("&Yes"), tr("&No")}, 1, 1);
    if (answer == 0)
        event->accept();
    else
        event->ignore();
}

void Consult::lockGui(bool lock)
{
    qDebug("Lock Gui ? %s", lock ? "N" : "Y");
    for (QWidget* w : QList<QWidget*>{queue_list, dequeue_pb, queue_combo, show_proc_tb})
        w->setEnabled(!lock);
}

void Consult::hospitalToggle(bool on)
{
    if (on && theatre_tb->isChecked())
        theatre_tb->setChecked(false);
}

void Consult::theatreToggle(bool on)
{
    if (on && hospital_tb->isChecked())
        hospital_tb->setChecked(false);
}

void Consult::searchFromQueue(int account, int pet, QString vet)
{
    if (!dispenseCleared(false))
        return; // the notes stay with the client they were written for
    utils->setDetails(account, pet);
    dispensePage->clearAll(false);
    fillPages();
    complaintPage->setSymtomsText(diaryPage->complaintText());
    complaintPage->setDr(vet);
}

void Consult::tabChanged(QWidget* page)
{
    if (page)
        page->setFocus();
}

void Consult::showHelp()
{
    utils->showHelp();
}

void Consult::toolsChangedDatabase()
{
    // Also after a relocation or purge that was cancelled: the unsaved lines go only on "Yes".
    if (dispensePage->isBusy()
        && DialogSeam::message(QMessageBox::Warning, this, QStringLiteral("Dispense"),
                               QStringLiteral("There are items in the Dispense tab. Using clear they will be lost forever !\n"
                                              "Most likely you still need to press Process, If not, are you sure you "
                                              "want to clear everything ?\n\n"),
                               {QStringLiteral("Yes"), QStringLiteral("No")}, 0, 1)
               != 0)
        return; // the entry stays held with its lines
    viewChanged();
}

void Consult::viewChanged()
{
    if (!dispenseCleared(true))
        return;
    dispensePage->setEnabled(false);
    queueChanged(0);
}

void Consult::doSizeChanges(int, int, int)
{
    frame.writeGeometry();
    StationFrame::writeColumnWidths(queue_list, columns());
}

// ---- pages ----

void Consult::clearPages()
{
    clientPage->clearAll();
    vaccinationPage->clearAll();
    patientPage->clearAll();
    invoicePage->clearAll();
}

void Consult::fillPages()
{
    clientPage->fillInDetails(utils->getAccountNumber());
    vaccinationPage->fillInDetails(utils->getPatientNumber());
    patientPage->fillInDetails(utils->getPatientNumber());
    invoicePage->fillInDetails(utils->getAccountNumber());
}

void Consult::loadEntry(QTreeWidgetItem* item)
{
    utils->setDetails(item->text(5).toInt(), item->text(6).toInt());
    dispensePage->setEnabled(true);
    dispensePage->clearAll(false);
    fillPages();
    imagePage->update();
    if (item->text(8).startsWith(QLatin1Char('Y'))) {
        icon_pb->setIcon(QIcon(ConsultPictures::dangerous()));
        QApplication::beep();
    } else {
        icon_pb->setIcon(QIcon(ConsultPictures::ordinary()));
    }
}

// ---- the queue protocol ----

bool Consult::pendingInvoice(int pet, bool* ok)
{
    bool pending = false;
    const QueueStore::Outcome tested = QueueStore::pendingInvoice(pet, &pending);
    if (ok)
        *ok = tested.ok;
    if (!tested) {
        if (ok) // a caller that asks is told; the release goes on without it
            utils->showDBError(tested.error, tested.statement);
        return false;
    }
    return pending;
}

void Consult::releaseHeld()
{
    if (heldNumber == -1)
        return;
    const int kind = kindPosition(heldQueue);
    if (!heldShownOnly && kind >= 0) {
        const bool pending = pendingInvoice(heldPet);
        // Not examined: the entry is another station's to take either way.
        QueueStore::release(kind, heldNumber, pending);
    }
    heldNumber = -1;
    heldShownOnly = false;
}

int Consult::claimEntry(const QString& kind, int number)
{
    const QueueStore::Outcome claimed = QueueStore::claim(kindPosition(kind), number);
    if (!claimed) {
        utils->showDBError(claimed.error, claimed.statement);
        return -1;
    }
    return claimed.rows;
}

bool Consult::dispenseCleared(bool all)
{
    if (!dispensePage->hasUnsavedLines())
        return true;
    dispensePage->clearAll(all); // asks
    return !dispensePage->hasUnsavedLines();
}

QTreeWidgetItem* Consult::heldRow() const
{
    if (heldNumber == -1 || heldQueue != currentKind())
        return nullptr;
    for (int i = 0; i < queue_list->topLevelItemCount(); ++i)
        if (queue_list->topLevelItem(i)->text(1).toInt() == heldNumber)
            return queue_list->topLevelItem(i);
    return nullptr;
}

void Consult::showHeldRow(QTreeWidgetItem* row)
{
    restoringCurrent = true;
    if (row)
        queue_list->setCurrentItem(row);
    else
        queue_list->clearSelection();
    restoringCurrent = false;
}

void Consult::patientSelected(QTreeWidgetItem* item)
{
    if (item && item->isSelected() && item != heldRow() && !dispenseCleared(false)) {
        // The notes refused to be cleared stay with the entry they were written for.
        showHeldRow(heldRow());
        return;
    }
    releaseHeld();
    if (!item || !item->isSelected())
        return;

    const QString kind = currentKind();
    heldNumber = item->text(1).toInt();
    heldQueue = kind;
    heldPet = item->text(6).toInt();
    heldShownOnly = false;
    if (claimEntry(kind, heldNumber) != 0) {
        // Claimed, or the claim failed (reported): the entry is loaded as if claimed.
        loadEntry(item);
        return;
    }

    if (show_proc_tb->isChecked()) {
        QString status;
        bool found = false;
        const QueueStore::Outcome read = QueueStore::status(kindPosition(kind), heldNumber, &status, &found);
        if (!read)
            utils->showDBError(read.error, read.statement);
        else if (found && isProcessed(status)) {
            heldShownOnly = true; // shown as it is, without a question and without a change
            loadEntry(item);
            return;
        }
    }

    const QString question = tr("Queue # %1 - %2 - %3 busy, process anyway ?").arg(item->text(1), item->text(2), item->text(3));
    const int answer = DialogSeam::question(this, tr("Consult"), DialogSeam::plainText(question), {tr("&Yes"), tr("&No")},
                                            1, 1, QMessageBox::Warning);
    if (answer == 0) {
        const QueueStore::Outcome taken = QueueStore::take(kindPosition(kind), heldNumber);
        if (!taken)
            utils->showDBError(taken.error, taken.statement);
        loadEntry(item);
        return;
    }

    heldNumber = -1;
    heldQueue.clear();
    queue_list->clearSelection();
    lastNumber = -1;
    rowCount = 0;
    clearPages();
    utils->setDetails(-1, -1);
    dispensePage->clearAll(true);
    dispensePage->setEnabled(false);
}

void Consult::queueChanged(int)
{
    if (!dispenseCleared(true)) {
        queue_combo->setCurrentIndex(shownQueue); // the queue shown stays
        return;
    }
    shownQueue = queue_combo->currentIndex();
    releaseHeld();
    icon_pb->setIcon(QIcon(ConsultPictures::window()));
    lastNumber = -1;
    rowCount = 0;
    queue_list->clear();
    clearPages();
    utils->setDetails(-1, -1);
    dispensePage->clearAll(true); // the page keeps its enabled state
    hospital_tb->setChecked(queue_combo->currentIndex() == 1);
    refreshQueue();
}

void Consult::closeQueueEntry()
{
    // Only the entry this station holds can be closed, and only while its row is current.
    QTreeWidgetItem* row = queue_list->currentItem();
    if (!row || heldNumber == -1 || heldQueue != currentKind() || row->text(1).toInt() != heldNumber) {
        DialogSeam::warning(this, QStringLiteral("Clinova"), tr("You have not selected any entries in the queue to close"));
        return;
    }
    if (!dispenseCleared(false))
        return; // the entry stays held with the notes
    bool ok = false;
    const bool pending = pendingInvoice(heldPet, &ok);
    if (!ok)
        return; // shown; the entry stays held
    const int kind = kindPosition(heldQueue);
    const int number = heldNumber;

    if (hospital_tb->isChecked() || theatre_tb->isChecked()) {
        // The same row in the other queue, waiting or pending: both statements or neither.
        const int target = theatre_tb->isChecked() ? QueueKind::Theatre : QueueKind::Hospital;
        const TxResult moved = QueueStore::move(kind, number, target, pending);
        utils->showTxError(moved);
        if (moved.outcome == TxResult::Failed)
            return; // shown; the entry stays where it was, held by this station
    } else {
        const QueueStore::Outcome closed = QueueStore::close(kind, number, pending);
        if (!closed) {
            utils->showDBError(closed.error, closed.statement);
            return; // the entry stays held
        }
        utils->setDetails(-1, -1);
    }

    if (queue_combo->currentIndex() != 1)
        hospital_tb->setChecked(false);
    heldNumber = -1;
    heldShownOnly = false;
    queueChanged(0);
}

QHash<int, double> Consult::balances(const QList<int>& accounts, bool* ok)
{
    QHash<int, double> result;
    StoreError error;
    const bool read = Money::balances(accounts, true, &result, &error);
    if (ok)
        *ok = read;
    if (!read)
        utils->showDBError(error.error, error.statement);
    return result;
}

void Consult::refreshQueue()
{
    tickTimer->stop();
    refreshRows();
    tickTimer->start(1000);
}

void Consult::refreshRows()
{
    const bool withClosed = show_proc_tb->isChecked();

    // The indicator: a queue with counted rows shows its letter in red.
    QList<qint64> counts;
    const QueueStore::Outcome counted = QueueStore::counts(withClosed, &counts);
    if (!counted && utils->showDBError(counted.error, counted.statement))
        return;
    const char* const letters[] = {"C ", "H ", "T ", "R ", "M"};
    QString indicator;
    for (int i = 0; i < 5; ++i) {
        const QString letter = QLatin1String(letters[i]);
        indicator += counts.value(i) > 0
            ? QStringLiteral("<font color=\"#ff0000\">") + letter + QStringLiteral("</font>")
            : letter;
    }
    queueLabel->setText(indicator);

    const QString kind = currentKind();
    QList<QueueStore::Row> rows;
    const QueueStore::Outcome listed = QueueStore::entries(kindPosition(kind), withClosed, &rows);
    if (!listed && utils->showDBError(listed.error, listed.statement))
        return;

    QList<Entry> entries;
    QList<int> owing; // the accounts whose balance decides a row's colour
    for (const QueueStore::Row& r : rows) {
        Entry e;
        for (int i = 0; i < 9; ++i)
            e.texts[i] = r.text(i); // a date reads "yyyy-MM-dd"
        e.status = r.text(QueueStore::Status);
        e.number = r.values[QueueStore::Number].toInt();
        e.account = r.values[QueueStore::Account].toInt();
        const bool heldHere = e.number == heldNumber && kind == heldQueue;
        if (e.status.startsWith(QLatin1Char('B')) && !heldHere)
            continue; // held by another station
        entries << e;
        if (!e.status.startsWith(QLatin1Char('C')) && !e.status.startsWith(QLatin1Char('B'))
            && !e.status.startsWith(QLatin1Char('P')) && !owing.contains(e.account))
            owing << e.account;
    }
    const QHash<int, double> balance = balances(owing);

    // Rows are rewritten in place, so the selection mark keeps its position; only the held
    // entry's row is made current again, without the selection handling: the entry is not
    // released and claimed again, and its pages (the dispensing page's editor line among them)
    // keep what was typed.
    int placed = 0;
    QTreeWidgetItem* last = nullptr;
    for (const Entry& e : entries) {
        auto* row = dynamic_cast<OvListItem*>(queue_list->topLevelItem(placed));
        if (!row)
            row = new OvListItem(queue_list, last);
        ++placed;
        int state = 0;
        if (e.status.startsWith(QLatin1Char('C')) || e.status.startsWith(QLatin1Char('B')))
            state = 1;
        else if (e.status.startsWith(QLatin1Char('P')))
            state = 3;
        else if (balance.value(e.account, 0) > 0)
            state = 2; // the client owes money
        row->setAltVisual(state);
        for (int i = 0; i < 9; ++i)
            row->setText(i, e.texts[i]);
        last = row;
        lastNumber = e.number;
        if (e.number == heldNumber && kind == heldQueue && queue_list->currentItem() != row)
            showHeldRow(row); // the entry stays held, its pages as they are
    }
    rowCount = placed;
    while (queue_list->topLevelItemCount() > placed)
        delete queue_list->takeTopLevelItem(placed);
}

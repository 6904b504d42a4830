#include "consult.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "client.h"
#include "clock.h"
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
#include "stationpages.h"
#include "tools.h"
#include "utility.h"
#include "vaccination.h"

namespace {
QSettings* store()
{
    return Utility::store();
}

int readNumber(const QString& key, int defaultValue)
{
    QSettings* s = store();
    return s ? s->value(key, defaultValue).toInt() : defaultValue;
}

void writeNumber(const QString& key, int value)
{
    if (QSettings* s = store())
        s->setValue(key, value);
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

    QPalette listPalette = queue_list->palette();
    listPalette.setColor(QPalette::Base, QColor(Qt::lightGray));
    queue_list->setPalette(listPalette);
    queue_list->setSelectionMode(QAbstractItemView::SingleSelection);
    queue_list->setAllColumnsShowFocus(true);
    queue_list->setSortingEnabled(false);
    queue_list->setRootIsDecorated(false);
    queue_list->header()->setStretchLastSection(false);
    const QList<Column> list = columns();
    queue_list->setColumnCount(list.size());
    QStringList titles;
    for (const Column& c : list)
        titles << (*c.title ? tr(c.title) : QString());
    queue_list->setHeaderLabels(titles);
    for (int i = 0; i < list.size(); ++i) {
        const Column& c = list.at(i);
        queue_list->setColumnWidth(i, *c.key ? readNumber(QLatin1String(c.key), c.width) : c.width);
        if (!*c.key)
            queue_list->setColumnHidden(i, true); // the entry's date and danger flag
    }
    OvListItem::prepareView(queue_list);

    setWindowIcon(QIcon(ConsultPictures::window(64)));
    icon_pb->setIcon(QIcon(ConsultPictures::window()));
    icon_pb->setIconSize(QSize(28, 28));
    icon_pb->setText(QString());
    lastNumber = -1;
    rowCount = 0;

    // The tab stack, in tab order.
    stack->setFont(titleFont);
    if (QWidget* placeholder = stack->widget(0)) {
        stack->removeTab(0);
        delete placeholder;
    }
    dispensePage = new Dispense(stack);
    stack->addTab(dispensePage, tr("F2 &Dispense"));
    dispensePage->setEnabled(false); // until a queue entry is claimed
    StationPages::add(stack, vaccinationPage, patientPage, clientPage, complaintPage, invoicePage, toolsPage, imagePage,
                      diaryPage);

    // Saved pane sizes, up to the first that is not a size.
    QList<int> sizes;
    for (int pane = 0;; ++pane) {
        const int size = readNumber(QStringLiteral("/Consult/split%1").arg(pane), 0);
        if (size < 1)
            break;
        sizes << size;
    }
    if (!sizes.isEmpty())
        splitter1->setSizes(sizes);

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

    tickTimer = new QTimer(this);
    tickTimer->setSingleShot(true);
    connect(tickTimer, &QTimer::timeout, this, &Consult::checkQueuesTimeout);
    tickTimer->start(1000);

    const QDateTime now = Clock::now();
    time_lcd->display(now.toString(QStringLiteral("hh:mm")));
    date_lcd->display(now.date().toString(QStringLiteral("yyyy-MM-dd")));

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

    move(readNumber(QStringLiteral("/Consult/left"), 2), readNumber(QStringLiteral("/Consult/top"), 26));
    resize(readNumber(QStringLiteral("/Consult/width"), 796), readNumber(QStringLiteral("/Consult/height"), 574));

    // A key that a page shares with a tab caption or a box of the queue area ("&colour" and
    // "&Client", "F3 &Type" and "Move to &Theatre") belongs to the page while it is shown.
    new PageShortcuts(stack, this);
}

Consult::~Consult()
{
    writeGeometry();
    if (heldNumber != -1 && !heldShownOnly) {
        // Back to waiting, whatever the pet owes; an entry closed meanwhile stays closed.
        QSqlQuery release;
        release.prepare(QStringLiteral("UPDATE %1 SET Status='O' WHERE QNumber=? AND Status!='C'").arg(queueTable(heldQueue)));
        release.addBindValue(heldNumber);
        release.exec();
        heldNumber = -1;
    }
    const QList<int> sizes = splitter1->sizes();
    for (int pane = 0; pane < sizes.size(); ++pane)
        writeNumber(QStringLiteral("/Consult/split%1").arg(pane), sizes.at(pane));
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
    const QDateTime now = Clock::now();
    time_lcd->display(now.toString(QStringLiteral("hh:mm")));
    const QDate d = now.date();
    date_lcd->display(QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day()));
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

void Consult::writeGeometry()
{
    writeNumber(QStringLiteral("/Consult/left"), x());
    writeNumber(QStringLiteral("/Consult/top"), y());
    writeNumber(QStringLiteral("/Consult/width"), width());
    writeNumber(QStringLiteral("/Consult/height"), height());
}

void Consult::doSizeChanges(int, int, int)
{
    writeGeometry();
    const QList<Column> list = columns();
    for (int i = 0; i < list.size(); ++i)
        if (*list.at(i).key)
            writeNumber(QLatin1String(list.at(i).key), queue_list->columnWidth(i));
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
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT max(MyNumber) FROM Invoice WHERE Status='P' AND PetNumber IN (?,-1)"));
    query.addBindValue(pet);
    const bool ran = query.exec();
    if (ok)
        *ok = ran;
    if (!ran) {
        if (ok) // a caller that asks is told; the release goes on without it
            utils->showDBError(query);
        return false;
    }
    return query.next() && query.value(0).toLongLong() != 0;
}

void Consult::releaseHeld()
{
    if (heldNumber == -1)
        return;
    const QString table = queueTable(heldQueue);
    if (!heldShownOnly && !table.isEmpty()) {
        const bool pending = pendingInvoice(heldPet);
        QSqlQuery release;
        release.prepare(QStringLiteral("UPDATE %1 SET Status=? WHERE QNumber=? AND Status!='C'").arg(table));
        release.addBindValue(pending ? QStringLiteral("P") : QStringLiteral("O"));
        release.addBindValue(heldNumber);
        release.exec(); // not examined: the entry is another station's to take either way
    }
    heldNumber = -1;
    heldShownOnly = false;
}

int Consult::claimEntry(const QString& kind, int number)
{
    QSqlQuery claim;
    claim.prepare(QStringLiteral("UPDATE %1 SET Status='B' WHERE QNumber=? AND (Status='O' OR Status='P')").arg(queueTable(kind)));
    claim.addBindValue(number);
    if (!claim.exec()) {
        utils->showDBError(claim);
        return -1;
    }
    return claim.numRowsAffected();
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
    const QString table = queueTable(kind);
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
        QSqlQuery status;
        status.prepare(QStringLiteral("SELECT Status FROM %1 WHERE QNumber=?").arg(table));
        status.addBindValue(heldNumber);
        if (!status.exec())
            utils->showDBError(status);
        else if (status.next() && isProcessed(Utility::storedText(status.value(0)))) {
            heldShownOnly = true; // shown as it is, without a question and without a change
            loadEntry(item);
            return;
        }
    }

    const QString question = tr("Queue # %1 - %2 - %3 busy, process anyway ?").arg(item->text(1), item->text(2), item->text(3));
    const int answer = DialogSeam::question(this, tr("Consult"), DialogSeam::plainText(question), {tr("&Yes"), tr("&No")},
                                            1, 1, QMessageBox::Warning);
    if (answer == 0) {
        QSqlQuery take;
        take.prepare(QStringLiteral("UPDATE %1 SET Status='B' WHERE QNumber=?").arg(table));
        take.addBindValue(heldNumber);
        if (!take.exec())
            utils->showDBError(take);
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
    const QString table = queueTable(heldQueue);
    const int number = heldNumber;

    if (hospital_tb->isChecked() || theatre_tb->isChecked()) {
        // The same row in the other queue, waiting or pending: both statements or neither.
        const QString target = theatre_tb->isChecked() ? QStringLiteral("TheatreQ") : QStringLiteral("HospitalQ");
        const QString insert = QStringLiteral(
            "INSERT INTO %1 (Vet,Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,Status,MyDate) "
            "SELECT UPPER(Vet),Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,'%3',MyDate FROM %2 WHERE QNumber=?")
            .arg(target, table, pending ? QStringLiteral("P") : QStringLiteral("O"));
        const TxResult moved = utils->transact([&](DbWork& w) {
            int inserted = 0;
            if (!w.exec(insert, {number}, &inserted))
                return false;
            if (inserted == 0)
                return w.abort(); // the entry is gone: nothing to move
            return w.exec(QStringLiteral("DELETE FROM %1 WHERE QNumber=?").arg(table), {number});
        });
        if (moved.outcome == TxResult::Failed)
            return; // shown; the entry stays where it was, held by this station
    } else {
        QSqlQuery close;
        close.prepare(QStringLiteral("UPDATE %1 SET Status=? WHERE QNumber=?").arg(table));
        close.addBindValue(pending ? QStringLiteral("P") : QStringLiteral("C"));
        close.addBindValue(number);
        if (!close.exec()) {
            utils->showDBError(close);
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
    if (ok)
        *ok = true;
    const int chunk = 500; // bound values per statement, well inside every dialect's limit
    for (int from = 0; from < accounts.size(); from += chunk) {
        const QList<int> part = accounts.mid(from, chunk);
        QSqlQuery query;
        query.setForwardOnly(true);
        query.prepare(Money::balancesStatement(true, part.size()));
        for (int account : part)
            query.addBindValue(account);
        if (!query.exec()) {
            if (ok)
                *ok = false;
            utils->showDBError(query);
            return result;
        }
        while (query.next()) {
            if (!query.value(1).isNull())
                result.insert(query.value(0).toInt(), Money::nearestCents(query.value(1).toDouble()));
        }
    }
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
    const QString open = show_proc_tb->isChecked() ? QString() : QStringLiteral(" WHERE Status!='C'");

    // The indicator: a queue with counted rows shows its letter in red.
    QStringList counts;
    for (const QString& kind : queueKinds())
        counts << QStringLiteral("(SELECT count(*) FROM %1%2)").arg(queueTable(kind), open);
    QSqlQuery count;
    count.setForwardOnly(true);
    if (!count.exec(QStringLiteral("SELECT ") + counts.join(QLatin1Char(','))) && utils->showDBError(count))
        return;
    const bool counted = count.isActive() && count.next();
    const char* const letters[] = {"C ", "H ", "T ", "R ", "M"};
    QString indicator;
    for (int i = 0; i < 5; ++i) {
        const QString letter = QLatin1String(letters[i]);
        indicator += counted && count.value(i).toLongLong() > 0
            ? QStringLiteral("<font color=\"#ff0000\">") + letter + QStringLiteral("</font>")
            : letter;
    }
    queueLabel->setText(indicator);

    const QString kind = currentKind();
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT UPPER(Vet),QNumber,Surname,PetName,Complaint,AccountNumber,PetNumber,MyDate,Danger,"
                                   "Status FROM %1 %2 ORDER BY QNumber")
                        .arg(queueTable(kind), open))
        && utils->showDBError(query))
        return;

    QList<Entry> entries;
    QList<int> owing; // the accounts whose balance decides a row's colour
    while (query.isActive() && query.next()) {
        Entry e;
        for (int i = 0; i < 9; ++i)
            e.texts[i] = Utility::storedText(query.value(i)); // a date reads "yyyy-MM-dd"
        e.status = Utility::storedText(query.value(9));
        e.number = query.value(1).toInt();
        e.account = query.value(5).toInt();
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

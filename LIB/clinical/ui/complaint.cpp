/*
 * Builds a form beside a list of queue entries and keeps the list in step with the database. A
 * one-second timer, the queue and Proc controls and each finished operation that writes all end in
 * checkQueues, which reads everything first and then rewrites the rows. Operations go the other
 * way: they take the selected entry, check the input, write through QueueStore and read the list
 * again. The members listKind and selectedNumber tie a row to its entry, and rewriting keeps the
 * code's own list changes from being taken for the user's selection.
 */
#include "complaint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "clientfields.h"
#include "clock.h"
#include "decimalvalidator.h"
#include "dialogseam.h"
#include "limitvalidator.h"
#include "money.h"
#include "ovlistdialog.h"
#include "ovlistitem.h"
#include "queuekind.h"
#include "queuestore.h"
#include "typednumber.h"
#include "utility.h"

// With two pages open both timers lower this one count, so only the page whose tick brings it to 0
// reads its queue and the other waits.
int Complaint::refreshCountdown = 3;

namespace {
// The list's columns: header, width key (after the program group), default width.
struct Column {
    const char* header;
    const char* key;
    int width;
};
// The order must follow the first five values of a queue row, because value i is put into column
// i. Column 1, the number, is also read back to identify an entry.
const Column columns[] = { { QT_TRANSLATE_NOOP("Complaint", "Vet"), "ComplaintVetWidth", 30 },
    { QT_TRANSLATE_NOOP("Complaint", "Number"), "ComplaintNumberWidth", 60 },
    { QT_TRANSLATE_NOOP("Complaint", "Surname"), "ComplaintSurnameWidth", 130 },
    { QT_TRANSLATE_NOOP("Complaint", "Pet Name"), "ComplaintPetNameWidth", 100 },
    { QT_TRANSLATE_NOOP("Complaint", "Complaint"), "ComplaintComplaintWidth", 390 } };
constexpr int columnCount = 5;
// Texts 5 to 8 are set on the item beyond the last header column, so they stay with the row
// without being displayed.
constexpr int rowTexts = 9; // the five shown texts and account, pet, date, danger

// One row of the refresh statement, with the colour state it will show.
struct QueueRow {
    QString texts[rowTexts];
    // 0 is the plain state, 1 a B entry or a settled closed one, 2 a closed one with at least 1.00
    // owing, 3 a P entry.
    int state = 0;
};

// Cents of a balance, so that 0.99 and 1.00 are told apart exactly.
long long cents(double amount)
{
    // Rounding is needed because the product may fall just short: 0.29 * 100.0 is 28.999..., which
    // a plain cast would turn into 28 instead of 29.
    return std::llround(amount * 100.0);
}

// The balances (with interest) of accounts, as Utility::getBalBF gives them one by one (Money's
// grouped read, the one the consult queue uses). A failed statement is shown once and its
// accounts count as settled.
QHash<int, double> balancesOf(const QList<int>& accounts)
{
    QHash<int, double> balances;
    StoreError error;
    if (!Money::balances(accounts, true, &balances, &error))
        utils->showDBError(error.error, error.statement);
    return balances;
}

QString entryText(const QVariant& value, int column)
{
    if (column == 7)
        return ClientFields::dateText(value);
    return Utility::storedText(value);
}
} // namespace

QString Complaint::Entry::table() const
{
    return QueueKind::table(kind);
}

Complaint::Complaint(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    build();
    // -1 means that no row was added or deleted by the last read, 0 that at least one was.
    listChanged = -1;
    fillVets();

    refreshTimer = new QTimer(this);
    // Single shot, and started again only after the tick's work is done, so a slow read or an open
    // error box cannot let ticks pile up.
    refreshTimer->setSingleShot(true);
    connect(refreshTimer, &QTimer::timeout, this, &Complaint::checkQueuesTimeout);
    // Nothing is read here: with the count at 3 the list of a lone page first fills on the third
    // tick, about three seconds on.
    refreshTimer->start(1000);
}

Complaint::~Complaint() = default;

void Complaint::build()
{
    const QFont titleFont = OvListDialog::titleFont();

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(5, 5, 5, 5);
    page->setSpacing(5);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Raised);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(2);
    page->addWidget(panel, 1);

    auto label = [&](const QString& text, int column) {
        auto* l = new QLabel(text, panel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(titleFont);
        grid->addWidget(l, 0, column);
        return l;
    };

    symptomsLabel = label(tr("S&ymtoms"), 0);
    symptomsField = new QLineEdit(panel);
    symptomsField->setValidator(new LimitValidator(symptomsField, "symptomsValidator", 250, false));
    grid->addWidget(symptomsField, 0, 1);
    symptomsLabel->setBuddy(symptomsField);

    weightLabel = label(tr("&Weight"), 2);
    weightField = new QLineEdit(panel);
    weightField->setValidator(new DecimalValidator(9999, 0, 2, weightField, "weightValidator"));
    grid->addWidget(weightField, 0, 3);
    weightLabel->setBuddy(weightField);

    const QString unit = ClientFields::setting(QStringLiteral("/Global/Weight"), QStringLiteral("Kg")).toString();
    queueLabel = label(tr("%1.  Queue").arg(unit), 4);
    queueCombo = new QComboBox(panel);
    queueCombo->setEditable(false);
    // Items are added in the order of the kinds, so a position in the combo is the queue kind and
    // can be used without a lookup.
    for (int kind = 0; kind < QueueKind::count; ++kind)
        queueCombo->addItem(tr(QueueKind::word(kind).toLatin1().constData()));
    queueCombo->setFont(titleFont);
    grid->addWidget(queueCombo, 0, 5);
    queueLabel->setBuddy(queueCombo);

    procBox = new QCheckBox(tr("Proc"), panel);
    procBox->setChecked(false);
    procBox->setFont(titleFont);
    grid->addWidget(procBox, 0, 6);

    vetLabel = label(tr("Vet"), 7);
    vetCombo = new QComboBox(panel);
    vetCombo->setEditable(true);
    vetCombo->setInsertPolicy(QComboBox::NoInsert);
    vetCombo->setFont(titleFont);
    grid->addWidget(vetCombo, 0, 8);
    vetLabel->setBuddy(vetCombo);

    queueList = new QTreeWidget(panel);
    queueList->setRootIsDecorated(false);
    queueList->setColumnCount(columnCount);
    QStringList headers;
    for (const Column& c : columns)
        headers << tr(c.header);
    queueList->setHeaderLabels(headers);
    QPalette listPalette = queueList->palette();
    listPalette.setColor(QPalette::Base, QColor(Qt::lightGray));
    queueList->setPalette(listPalette);
    grid->addWidget(queueList, 1, 0, 1, 9);

    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(5);
    page->addLayout(buttons, 0);
    auto button = [&](const QString& text, const QPalette& palette) {
        auto* b = new QPushButton(text, this);
        b->setPalette(palette);
        b->setFont(titleFont);
        b->setAutoDefault(false);
        return b;
    };
    removeButton = button(tr("F5 Remove"), utils->redPalette);
    removeButton->setShortcut(QKeySequence(Qt::Key_F5));
    updateButton = button(tr("F6 Update"), utils->yellowPalette);
    updateButton->setShortcut(QKeySequence(Qt::Key_F6));
    searchButton = button(tr("Search"), utils->bluePalette);
    queueButton = button(tr("F7 Queue"), utils->greenPalette);
    queueButton->setShortcut(QKeySequence(Qt::Key_F7));
    auto* ctrlQ = new QShortcut(QKeySequence(tr("Ctrl+Q")), queueButton);
    // The button's own shortcut is F7, so the second key needs its own object; the animated click
    // ends in the same clicked signal and so in queue().
    connect(ctrlQ, &QShortcut::activated, queueButton, [this] { queueButton->animateClick(); });
    buttons->addWidget(removeButton);
    buttons->addWidget(updateButton);
    buttons->addWidget(searchButton);
    buttons->addStretch(10);
    buttons->addWidget(queueButton);

    queueButton->setToolTip(tr("Hint: Use Ctrl+Q to activate Queuing"));
    symptomsField->setToolTip(
        QStringLiteral("Hint: Use Alt+Y to gain focus\nEnter a brief description of the complaint here"));
    queueCombo->setToolTip(
        QStringLiteral("Hint: Focus follows the Symtoms field\nuse TAB after entering the complaint to get "
                       "focus\nSpace or F4 will drop down a\nlist of available selections"));
    vetCombo->setToolTip(
        QStringLiteral("Hint: Focus follows the Queue combo\nEnter the initals of the requested vet here"));

    // Columns with their saved widths; one selected row, the bar over all columns. The list is
    // sorted by the first column when rows are added and when a header is clicked, never while
    // a refresh rewrites the texts of its rows (a refresh that adds no row keeps number order).
    QHeaderView* header = queueList->header();
    // A stretched last section would change with the window, and doSizeChanges would save that
    // size as the user's width.
    header->setStretchLastSection(false);
    const QString group = utils->appGroup;
    // The saved widths are applied before sectionResized is connected, so restoring them does not
    // write them back.
    for (int i = 0; i < columnCount; ++i)
        header->resizeSection(
            i, ClientFields::setting(group + QLatin1String(columns[i].key), columns[i].width).toInt());
    queueList->setSelectionMode(QAbstractItemView::SingleSelection);
    queueList->setSelectionBehavior(QAbstractItemView::SelectRows);
    queueList->setAllColumnsShowFocus(true);
    // With sorting on, each setText in the sort column could move its row while checkQueues walks
    // down the list. The call also switches off clickable headers and the indicator, so both are
    // turned on after it.
    queueList->setSortingEnabled(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::AscendingOrder);

    connect(removeButton, &QPushButton::clicked, this, &Complaint::remove);
    connect(updateButton, &QPushButton::clicked, this, &Complaint::change);
    connect(searchButton, &QPushButton::clicked, this, &Complaint::search);
    connect(queueButton, &QPushButton::clicked, this, &Complaint::queue);
    connect(queueList, &QTreeWidget::itemDoubleClicked, this, [this] { search(); });
    // activated comes from the user's choice only, not from setCurrentIndex, so code that sets the
    // queue itself must call queueChanged(false) afterwards.
    connect(queueCombo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&Complaint::queueChanged));
    connect(procBox, &QCheckBox::toggled, this, QOverload<bool>::of(&Complaint::queueChanged));
    connect(header, &QHeaderView::sectionResized, this, &Complaint::doSizeChanges);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &Complaint::sortList);
    connect(queueList, &QTreeWidget::itemSelectionChanged, this, &Complaint::selectionMoved);

    setTabOrder(symptomsField, weightField);
    setTabOrder(weightField, queueCombo);
    setTabOrder(queueCombo, vetCombo);
    setTabOrder(vetCombo, queueButton);
    setTabOrder(queueButton, procBox);
    setTabOrder(procBox, queueList);
    setTabOrder(queueList, removeButton);
    setTabOrder(removeButton, updateButton);
    setTabOrder(updateButton, searchButton);
    setFocusProxy(symptomsField);
}

void Complaint::fillVets()
{
    QStringList initials;
    const QueueStore::Outcome read = QueueStore::vetInitials(&initials);
    if (!read) {
        utils->showDBError(read.error, read.statement);
        return;
    }
    vetCombo->addItems(initials);
}

void Complaint::clearAll()
{
    symptomsField->clear();
    queueCombo->setCurrentIndex(QueueKind::Consult);
    queueChanged(false);
}

void Complaint::setSymtomsText(QString text)
{
    symptomsField->setText(text);
}

void Complaint::setDr(QString initials)
{
    // Unknown initials give -1 and leave the present vet in place; the match is exact, so "ab"
    // does not find "AB".
    const int index = vetCombo->findText(initials, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        vetCombo->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------------------------
// Watching the queue

void Complaint::checkQueuesTimeout()
{
    // The count runs 3, 2, 1, 0 and the read falls on 0. The test is <= 0 because
    // setRefreshCountdown may put in 0 or less, which makes the next tick read.
    if (--refreshCountdown <= 0) {
        refreshCountdown = 3;
        checkQueues();
    }
    refreshTimer->start(1000);
}

void Complaint::checkQueues()
{
    const int kind = QueueKind::isValid(queueCombo->currentIndex()) ? queueCombo->currentIndex() : 0;
    QList<QueueStore::Row> entries;
    const QueueStore::Outcome listed = QueueStore::entries(kind, true, &entries);
    if (!listed) {
        utils->showDBError(listed.error, listed.statement); // the list keeps its rows
        return;
    }

    // The whole result is read first; then the balances of the closed entries, before the list
    // changes (a failed balance shows a box, and counts as settled).
    struct Result {
        QueueRow row;
        QChar status;
        int account = 0;
    };
    QList<Result> results;
    for (const QueueStore::Row& entry : entries) {
        Result r;
        const QString status = entry.text(QueueStore::Status).trimmed();
        // An empty status becomes the null character, which matches none of the letters below and
        // ends as state 0.
        r.status = status.isEmpty() ? QChar() : status.at(0);
        r.account = entry.values[QueueStore::Account].toInt();
        for (int i = 0; i < rowTexts; ++i)
            r.row.texts[i] = entryText(entry.values[i], i);
        results << r;
    }

    const bool proc = procBox->isChecked();
    QList<int> closed;
    for (const Result& r : results)
        if (r.status == QLatin1Char('C') && !closed.contains(r.account))
            closed << r.account;
    const QHash<int, double> balances = balancesOf(closed);
    QList<QueueRow> rows;
    for (Result& r : results) {
        // Stays 0 for entries that are not closed, so a B entry gets state 1 below without a
        // balance being looked up.
        double balance = 0;
        if (r.status == QLatin1Char('C')) {
            balance = balances.value(r.account);
            // A closed entry leaves the list once its account owes less than 1.00: 0.99 gives 99
            // cents and is skipped, 1.00 gives 100 and stays with state 2. A credit is skipped
            // too. Ticking Proc keeps such entries in the list.
            if (cents(balance) < 100 && !proc)
                continue;
        }
        if (r.status == QLatin1Char('C') || r.status == QLatin1Char('B'))
            r.row.state = cents(balance) < 100 ? 1 : 2;
        else if (r.status == QLatin1Char('P'))
            r.row.state = 3;
        else
            r.row.state = 0;
        rows << r.row;
    }

    // Rows are rewritten in place from the top; rows are added or deleted only at the end.
    rewriting = true;
    if (kind != listKind)
        selectedNumber = -1; // numbers belong to their table
    listKind = kind;
    listChanged = -1;
    bool added = false;
    int cursor = 0;
    for (const QueueRow& row : rows) {
        // topLevelItem gives null past the end, and from there on new rows are made. The cast
        // holds because rows of this list are created only here, as OvListItem.
        auto* item = static_cast<OvListItem*>(queueList->topLevelItem(cursor));
        if (!item) {
            item = new OvListItem(queueList);
            listChanged = 0;
            added = true;
        }
        item->setAltVisual(row.state);
        for (int i = 0; i < rowTexts; ++i) {
            if (item->text(i) != row.texts[i])
                item->setText(i, row.texts[i]);
        }
        ++cursor;
    }
    // Five old rows and three results leave the cursor at 3, so index 3 is taken out twice.
    // takeTopLevelItem hands over ownership, hence the delete.
    while (queueList->topLevelItemCount() > cursor) {
        delete queueList->takeTopLevelItem(cursor);
        listChanged = 0;
    }
    if (added)
        sortList(queueList->header()->sortIndicatorSection(), queueList->header()->sortIndicatorOrder());

    // The selection stays on its entry, or goes when the entry is gone.
    QTreeWidgetItem* keep = nullptr;
    // Entries move between items as the texts are rewritten, so the entry is found again by its
    // number. If 12 was in the third row and one above it is gone, 12 now sits in the second and
    // the selection moves there.
    for (int i = 0; selectedNumber >= 0 && i < queueList->topLevelItemCount() && !keep; ++i) {
        QTreeWidgetItem* item = queueList->topLevelItem(i);
        if (item->text(1).toInt() == selectedNumber)
            keep = item;
    }
    if (keep) {
        if (queueList->currentItem() != keep || !keep->isSelected())
            queueList->setCurrentItem(keep);
    } else {
        selectedNumber = -1;
        queueList->clearSelection();
        queueList->setCurrentItem(nullptr);
    }
    rewriting = false;

    // Sent when rows were added or deleted, as in a refill; changed texts alone do not send it.
    if (listChanged != -1)
        emit queueChanged();
}

void Complaint::queueChanged(int)
{
    queueChanged(false);
}

void Complaint::queueChanged(bool)
{
    listChanged = -1;
    // The guard keeps selectedNumber through the clear, so checkQueues can select the same entry
    // again in the new rows.
    rewriting = true;
    queueList->clear();
    rewriting = false;
    checkQueues();
}

void Complaint::sortList(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount)
        return;
    // checkQueues calls this with the guard already set and still needs it afterwards, so the old
    // value is put back, not false.
    const bool wasRewriting = rewriting;
    rewriting = true;
    queueList->sortItems(column, order);
    rewriting = wasRewriting;
}

void Complaint::selectionMoved()
{
    if (rewriting)
        return;
    const QList<QTreeWidgetItem*> items = queueList->selectedItems();
    bool numbered = false;
    // toInt gives 0 for text that is no number, so its flag decides: such a row counts as no
    // selection, not as entry 0.
    const int number = items.isEmpty() ? -1 : items.first()->text(1).toInt(&numbered);
    selectedNumber = numbered ? number : -1;
}

Complaint::Entry Complaint::selectedEntry() const
{
    Entry entry;
    const QList<QTreeWidgetItem*> items = queueList->selectedItems();
    if (items.isEmpty())
        return entry;
    bool numbered = false;
    const int number = items.first()->text(1).toInt(&numbered);
    if (!numbered)
        return entry;
    // listKind is set along with the rows, so it fits them even when the combo already stands on
    // another queue.
    entry.kind = listKind;
    entry.number = number;
    return entry;
}

void Complaint::doSizeChanges(int, int, int)
{
    QSettings* store = Utility::store();
    if (!store)
        return;
    const QHeaderView* header = queueList->header();
    for (int i = 0; i < columnCount; ++i)
        store->setValue(utils->appGroup + QLatin1String(columns[i].key), header->sectionSize(i));
}

// ---------------------------------------------------------------------------------------------
// Queue, update, remove, search

bool Complaint::readWeight(const QString& caption, QString* stored)
{
    // Emptied first, so an empty field gives true with an empty weight, and only a weight that is
    // refused stops the caller.
    stored->clear();
    if (weightField->text().trimmed().isEmpty())
        return true;
    QString message;
    if (TypedNumber::weight(weightField->text(), stored, &message))
        return true;
    DialogSeam::warning(this, caption, message);
    return false;
}

void Complaint::queue()
{
    // Account and patient are taken once near the start and used to the end, so the entry belongs
    // to one client throughout.
    const int account = utils->getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(this, tr("Complaint"), tr("No client selected"));
        return;
    }
    const int pet = utils->getPatientNumber();

    QString petName;
    QString danger;
    const QueueStore::Outcome facts = QueueStore::patientFacts(pet, &petName, &danger);
    if (!facts) {
        utils->showDBError(facts.error, facts.statement);
        return;
    }
    petName = utils->rot13(petName).trimmed();
    danger = danger.trimmed();
    if (petName == QLatin1String("Merchandise") || petName == QLatin1String("MERCHANDISE")) {
        DialogSeam::warning(this, tr("Queue Patient"), tr("You may not queue Merchandise"));
        return;
    }
    QString weight;
    // A weight that is refused ends the call here, before anything is written and with the fields
    // as typed.
    if (!readWeight(tr("Queue Patient"), &weight))
        return;

    QString surname;
    const QueueStore::Outcome owner = QueueStore::ownerSurname(account, &surname);
    if (!owner) {
        utils->showDBError(owner.error, owner.statement);
        return;
    }
    surname = utils->rot13(surname).trimmed();

    QueueStore::NewEntry entry;
    entry.kind = QueueKind::isValid(queueCombo->currentIndex()) ? queueCombo->currentIndex() : 0;
    entry.vet = ClientFields::stored(vetCombo);
    entry.surname = Utility::notNull(surname);
    entry.account = account;
    entry.petName = Utility::notNull(petName);
    entry.pet = pet;
    entry.danger = Utility::notNull(danger);
    entry.complaint = ClientFields::stored(symptomsField);
    entry.weight = weight;
    entry.today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const TxResult stored = QueueStore::add(entry);
    utils->showTxError(stored);
    if (!stored)
        return; // shown; the fields keep what was typed

    symptomsField->clear();
    weightField->clear();
    // setCurrentIndex sends no activated signal, so the list is read by the call that follows. The
    // page then shows the Consult queue, even if the entry went to another; the vet stays chosen.
    queueCombo->setCurrentIndex(QueueKind::Consult);
    queueChanged(false);
    emit queueDone();
}

bool Complaint::takeSelected(const QString& caption, Entry* entry)
{
    *entry = selectedEntry();
    if (entry->isValid())
        return true;
    DialogSeam::warning(this, caption, tr("No Queue entry selected"));
    return false;
}

void Complaint::change()
{
    Entry entry;
    if (!takeSelected(tr("Change"), &entry))
        return;
    QString weight;
    if (!readWeight(tr("Change"), &weight))
        return;
    const int current = utils->getPatientNumber();
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const QString vet = ClientFields::stored(vetCombo);
    const QString complaint = ClientFields::stored(symptomsField);
    const TxResult stored = QueueStore::change(entry.kind, entry.number, vet, complaint, weight, today, current);
    utils->showTxError(stored);
    if (!stored)
        return;
    weightField->clear();
    symptomsField->clear();
    queueChanged(false);
}

void Complaint::remove()
{
    Entry entry;
    if (!takeSelected(tr("Delete"), &entry))
        return;
    const QStringList yesNo { tr("&Yes"), tr("&No") };
    // A hospital entry is not deleted but set to C, after which the rule for closed entries in
    // checkQueues decides whether it is still listed.
    if (entry.kind == QueueKind::Hospital) {
        if (DialogSeam::question(this, tr("Theatre Queued Patient"),
                tr("Are you sure you wish to discharge the selected Patient ?"), yesNo, 1, 1, QMessageBox::Information)
            != 0)
            return;
        finishRemove(QueueStore::setStatus(entry.kind, entry.number, QStringLiteral("C")));
        return;
    }
    const QString caption = tr("Remove Queued Item");
    if (DialogSeam::question(this, caption, tr("Are you sure you wish to remove the selected item from the queue ?"),
            yesNo, 1, 1, QMessageBox::Information)
        != 0)
        return;

    QString letter;
    // The status is read now, after the question, because the row may be some seconds old and the
    // entry may have changed since.
    const QueueStore::Outcome status = QueueStore::status(entry.kind, entry.number, &letter);
    if (!status) {
        utils->showDBError(status.error, status.statement);
        return;
    }
    letter = letter.trimmed();
    // Status O goes at once; any other letter needs the admin login or an override and then a
    // second question.
    if (letter == QLatin1String("O")) {
        finishRemove(QueueStore::remove(entry.kind, entry.number));
        return;
    }
    if (utils->getLogin() != QLatin1String("admin") && !utils->adminOverride()) {
        DialogSeam::information(this, caption, tr("operation aborted"));
        return;
    }
    const int answer = DialogSeam::question(this, caption,
        tr("The item is shown as BUSY IN CONSULTATION.\nAre you sure you wish to do this ?"),
        { tr("&Yes"), tr("&No"), tr("&Unlock") }, 1, 1);
    // 0 deletes the entry, 2 keeps it and sets P, which the list shows as state 3. For No nothing
    // is written and the list is not read again.
    if (answer == 0)
        finishRemove(QueueStore::remove(entry.kind, entry.number));
    else if (answer == 2)
        finishRemove(QueueStore::setStatus(entry.kind, entry.number, QStringLiteral("P")));
}

void Complaint::finishRemove(const QueueStore::Outcome& done)
{
    // Goes on after a failure, so the list shows what is really stored. The weight field is not
    // touched.
    if (!done)
        utils->showDBError(done.error, done.statement);
    symptomsField->clear();
    queueChanged(false);
}

void Complaint::search()
{
    Entry entry;
    if (!takeSelected(tr("Change"), &entry))
        return;
    int account = 0;
    int pet = 0;
    bool found = false;
    const QueueStore::Outcome read = QueueStore::patientOf(entry.kind, entry.number, &account, &pet, &found);
    if (!read) {
        utils->showDBError(read.error, read.statement);
        return;
    }
    // When the entry is no longer there, found stays false and no signal goes out.
    if (found)
        emit doSearch(account, pet);
}

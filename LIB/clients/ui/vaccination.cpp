/*
 * Shows one pet's vaccinations as a list of dates with the details of the selected one beside it,
 * and passes inserts, updates and deletes to VaccinationStore. Selecting a row leads through
 * dateSelected() to a read that fills the fields; the buttons go the other way, from the fields
 * through readEntry() to the store and then to written(). The pet is given to fillInDetails(), but
 * the reads and writes of single entries take it from utils, so both must name the same patient.
 * The page does not reload itself after a write: it emits updateDB() and leaves that to the host.
 */
#include "vaccination.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "clientfields.h"
#include "datevalidator.h"
#include "dialogseam.h"
#include "ovlistdialog.h"
#include "ovlistitem.h"
#include "utility.h"

namespace {
const QString pageCaption = QStringLiteral("Clinova - Vaccination");

QLabel* captionLabel(const QString& text, QWidget* buddy, const QFont& font, Qt::Alignment alignment)
{
    // The label shares the buddy's parent, so the buddy must already have been created inside the
    // frame.
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}
} // namespace

Vaccination::Vaccination(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    const QFont titleFont = OvListDialog::titleFont();

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(5, 5, 5, 5);
    page->setSpacing(5);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Raised);
    page->addWidget(frame, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(5);
    page->addLayout(buttons);

    done_tf = new QLineEdit(frame);
    due_tf = new QLineEdit(frame);
    nosent_tf = new QLineEdit(frame);
    lastsent_tf = new QLineEdit(frame);
    vacstatus_combo = new QComboBox(frame);
    dates_list = new QTreeWidget(frame);
    del_pb = new QPushButton(tr("F5 Delete"), this);
    insert_pb = new QPushButton(tr("F7 Insert"), this);
    update_pb = new QPushButton(tr("F6 Update"), this);
    vaccine_combo = new QComboBox(frame);
    vaccine_combo->setEditable(true);
    // Text typed into the box is not added to its list, which keeps "SPECULATIVE" the last item.
    vaccine_combo->setInsertPolicy(QComboBox::NoInsert);
    // A Qt validator can leave unfinished text standing in a field, so readEntry() still has the
    // store check the entry. The reminder count has no validator at all and relies on that check.
    for (QLineEdit* date : {done_tf, due_tf, lastsent_tf})
        date->setValidator(new DateValidator(date, "dateValidator"));
    // The item order is the order of VaccinationStore::Status: dateSelected() and readEntry()
    // convert between index and status by a plain cast.
    vacstatus_combo->addItems({tr("Overdue"), tr("Up to Date"), tr("Ignored")});

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    grid->addWidget(dates_list, 0, 0, 4, 1);
    grid->addWidget(captionLabel(tr("Last Vaccination"), done_tf, titleFont, right), 0, 1);
    grid->addWidget(done_tf, 0, 2);
    grid->addWidget(captionLabel(tr("Status"), vacstatus_combo, titleFont, right), 0, 3);
    grid->addWidget(vacstatus_combo, 0, 4);
    grid->addWidget(captionLabel(tr("Next Vaccination"), due_tf, titleFont, right), 1, 1);
    grid->addWidget(due_tf, 1, 2);
    grid->addWidget(captionLabel(tr("Reminders Sent"), nosent_tf, titleFont, right), 2, 1);
    grid->addWidget(nosent_tf, 2, 2);
    grid->addWidget(captionLabel(tr("Vaccine"), vaccine_combo, titleFont, Qt::AlignLeft | Qt::AlignBottom), 2, 3);
    grid->addWidget(captionLabel(tr("Last Reminder"), lastsent_tf, titleFont, right), 3, 1);
    grid->addWidget(lastsent_tf, 3, 2);
    grid->addWidget(vaccine_combo, 3, 3, 1, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{vacstatus_combo, vaccine_combo, del_pb, update_pb, insert_pb})
        w->setFont(titleFont);

    dates_list->setSelectionMode(QAbstractItemView::SingleSelection);
    dates_list->setRootIsDecorated(false);
    dates_list->setHeaderLabels({tr("Date")});
    dates_list->setColumnWidth(0, 100);
    dates_list->setSortingEnabled(true);
    dates_list->sortByColumn(0, Qt::DescendingOrder);

    buttons->addWidget(del_pb);
    buttons->addWidget(update_pb);
    buttons->addStretch(1);
    buttons->addWidget(insert_pb);
    del_pb->setPalette(utils->redPalette);
    update_pb->setPalette(utils->yellowPalette);
    insert_pb->setPalette(utils->greenPalette);
    del_pb->setShortcut(QKeySequence(Qt::Key_F5));
    update_pb->setShortcut(QKeySequence(Qt::Key_F6));
    insert_pb->setShortcut(QKeySequence(Qt::Key_F7));

    // Selection by the user and by fillInDetails() both arrive here. An emptied selection is
    // skipped, so the fields then keep what they last showed.
    connect(dates_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = dates_list->selectedItems();
        if (!selected.isEmpty())
            dateSelected(selected.first());
    });
    connect(del_pb, &QPushButton::clicked, this, &Vaccination::deleteEntry);
    connect(insert_pb, &QPushButton::clicked, this, &Vaccination::insertEntry);
    connect(update_pb, &QPushButton::clicked, this, &Vaccination::changeEntry);
    // Has to come last, since it fills or empties the combo box, the list and the four fields
    // created above.
    clearAll();
}

Vaccination::~Vaccination() = default;

// A null item gives 0, and so does a row without an id, because an unset value converts to 0.
// Callers treat anything up to 0 as no entry.
int Vaccination::entryId(const QTreeWidgetItem* item)
{
    return item ? item->data(0, IdRole).toInt() : 0;
}

// Prefers the selected row and falls back to the list's current item, which can exist without
// being selected. With neither, entryId() gets null and the result is 0.
int Vaccination::currentId() const
{
    const QList<QTreeWidgetItem*> selected = dates_list->selectedItems();
    return entryId(selected.isEmpty() ? dates_list->currentItem() : selected.first());
}

// Reads the vaccine descriptions anew before it empties the list and the fields; when that read
// fails, the error is shown and dates and fields stay as they were.
void Vaccination::clearAll()
{
    vaccine_combo->clear();
    QStringList descriptions;
    StoreError failure;
    if (!VaccinationStore::vaccines(&descriptions, &failure)) {
        utils->showDBError(failure.error, failure.statement);
        return;
    }
    vaccine_combo->addItems(descriptions);
    // Must remain the last item: dateSelected() picks it as count() - 1 for an entry whose vaccine
    // is not known.
    vaccine_combo->addItem(QStringLiteral("SPECULATIVE"));
    dates_list->clear();
    for (QLineEdit* field : {done_tf, due_tf, lastsent_tf, nosent_tf})
        field->clear();
}

// Rows are added in the order the store returns them, while the sorted list places them by date,
// so the row selected at the end need not be the top one. A pet without entries leaves the list
// empty and the fields untouched.
void Vaccination::fillInDetails(int pet)
{
    dates_list->clear();
    QList<VaccinationStore::Dated> dated;
    StoreError failure;
    if (!VaccinationStore::entries(pet, &dated, &failure)) {
        utils->showDBError(failure.error, failure.statement);
        return;
    }
    OvListItem* last = nullptr;
    for (const VaccinationStore::Dated& d : dated) {
        last = new OvListItem(dates_list);
        last->setText(0, d.date);
        // The id travels with the item, so sorting cannot separate a row from its VacHistory
        // entry.
        last->setData(0, IdRole, d.id);
    }
    if (last) {
        // Making the row current also selects it, which fires itemSelectionChanged and so loads
        // the details through dateSelected().
        dates_list->setCurrentItem(last);
        last->setSelected(true);
    }
}

// Fills the fields from a fresh read of the entry, not from the list row. A row without an id, a
// failed read and an entry not found all return before any field is changed.
void Vaccination::dateSelected(QTreeWidgetItem* item)
{
    const int id = entryId(item);
    if (id <= 0)
        return;
    VaccinationStore::Entry e;
    bool found = false;
    StoreError failure;
    if (!VaccinationStore::read(id, utils->getPatientNumber(), &e, &found, &failure)) {
        utils->showDBError(failure.error, failure.statement);
        return;
    }
    if (!found)
        return;
    if (e.vaccineKnown) {
        const int index = vaccine_combo->findText(e.vaccine, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            vaccine_combo->setCurrentIndex(index);
    } else {
        // The last item is "SPECULATIVE", put there by clearAll().
        vaccine_combo->setCurrentIndex(vaccine_combo->count() - 1);
    }
    done_tf->setText(e.done);
    due_tf->setText(e.due);
    lastsent_tf->setText(e.lastSent);
    nosent_tf->setText(e.noSent);
    vacstatus_combo->setCurrentIndex(int(e.status));
}

// Copies the fields as typed and lets VaccinationStore::check() judge them, so the rules and the
// message text come from the store. On false the entry is filled but refused, and the callers drop
// it.
bool Vaccination::readEntry(VaccinationStore::Entry* e)
{
    e->done = done_tf->text();
    e->due = due_tf->text();
    e->lastSent = lastsent_tf->text();
    e->noSent = nosent_tf->text();
    e->vaccine = ClientFields::typed(vaccine_combo);
    const int index = vacstatus_combo->currentIndex();
    // With no current item the index is -1 and the entry counts as Ignored; 0 to 2 are cast
    // directly.
    e->status = index >= 0 && index < 3 ? VaccinationStore::Status(index) : VaccinationStore::Ignored;
    QString message;
    if (VaccinationStore::check(*e, &message))
        return true;
    DialogSeam::warning(this, pageCaption, message);
    return false;
}

// Stores the fields as a new entry, whatever row is selected: after showing an old vaccination, F7
// adds a second one and leaves the old one alone.
void Vaccination::insertEntry()
{
    VaccinationStore::Entry e;
    if (!readEntry(&e))
        return;
    written(VaccinationStore::insert(utils->getAccountNumber(), utils->getPatientNumber(), e));
}

// The id is tested before the fields are read, so without a chosen entry no warning about their
// contents appears.
void Vaccination::changeEntry()
{
    const int id = currentId();
    if (id <= 0)
        return; // no entry chosen: nothing to change
    VaccinationStore::Entry e;
    if (!readEntry(&e))
        return;
    written(VaccinationStore::update(id, utils->getPatientNumber(), e));
}

// Needs the id and the pet but not the fields, so unfinished input does not hinder a delete. No
// question is asked here before the entry goes.
void Vaccination::deleteEntry()
{
    const int id = currentId();
    if (id <= 0)
        return; // no entry chosen: nothing to delete
    written(VaccinationStore::remove(id, utils->getPatientNumber()));
}

void Vaccination::written(const TxResult& result)
{
    if (result) {
        emit updateDB();
        return;
    }
    // A refusal by the store's rules carries a message meant for the user and is shown as a
    // warning; any other failure goes to the general transaction error display.
    if (VaccinationStore::isRefusal(result))
        DialogSeam::warning(this, pageCaption, result.message);
    else
        utils->showTxError(result);
}

/*
 * Shows one pet's VacHistory rows as a list of dates with the details of the selected one, and
 * writes changes back with its own SQL. Selecting a row leads to dateSelected(), which turns
 * stored codes into combo items; readEntry() does the reverse and checks the input before write()
 * runs the statement in a transaction. Vaccine and status are thus translated in two places that
 * must agree, including code 0 for "SPECULATIVE". fillInDetails() is told its pet, while the other
 * statements take the patient number from utils, so both must name the same patient. After a write
 * the host is told through updateDB() and has to reload the page.
 */
#include "vaccination.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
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
    // The label is placed in the buddy's parent, so the field has to exist there before its
    // caption is made.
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
    // Typed text stays out of the item list, so the last item remains "SPECULATIVE".
    vaccine_combo->setInsertPolicy(QComboBox::NoInsert);
    // A Qt validator can leave unfinished text in a field, which is why readEntry() parses the
    // three dates again. The reminder count has no validator; its range is tested there too.
    for (QLineEdit* date : {done_tf, due_tf, lastsent_tf})
        date->setValidator(new DateValidator(date, "dateValidator"));
    // The positions carry the meaning: dateSelected() sets 0, 1 or 2 from the stored letter and
    // readEntry() looks the letter up by index. A new order here would need the same change in
    // both.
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

    // Reacts to clicks as well as to the selection made by fillInDetails(). When the selection
    // becomes empty nothing is called, and the fields keep their last contents.
    connect(dates_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = dates_list->selectedItems();
        if (!selected.isEmpty())
            dateSelected(selected.first());
    });
    connect(del_pb, &QPushButton::clicked, this, &Vaccination::deleteEntry);
    connect(insert_pb, &QPushButton::clicked, this, &Vaccination::insertEntry);
    connect(update_pb, &QPushButton::clicked, this, &Vaccination::changeEntry);
    // Runs after all widgets exist because it touches the combo box, the list and the fields; it
    // also queries the database, so the connection must be open before the page is built.
    clearAll();
}

Vaccination::~Vaccination() = default;

// Returns 0 for a null item and for a row that carries no id, which the callers read as no entry.
int Vaccination::entryId(const QTreeWidgetItem* item)
{
    return item ? item->data(0, IdRole).toInt() : 0;
}

// Takes the selected row first, then the current item, which Qt keeps separately from the
// selection. If there is neither, the null pointer becomes 0 in entryId().
int Vaccination::currentId() const
{
    const QList<QTreeWidgetItem*> selected = dates_list->selectedItems();
    return entryId(selected.isEmpty() ? dates_list->currentItem() : selected.first());
}

// Reloads the vaccine names, then empties the list and the fields. A failed query is shown and
// ends the call early, with the dates and fields still in place.
void Vaccination::clearAll()
{
    vaccine_combo->clear();
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT Description FROM Vaccination"))) {
        utils->showDBError(query);
        return;
    }
    while (query.next())
        vaccine_combo->addItem(Utility::storedText(query.value(0)));
    // Stands for code 0 and has to stay last, since dateSelected() reaches it by count() - 1.
    vaccine_combo->addItem(QStringLiteral("SPECULATIVE"));
    dates_list->clear();
    for (QLineEdit* field : {done_tf, due_tf, lastsent_tf, nosent_tf})
        field->clear();
}

// Lists the pet's rows and selects the one read last. The query sets no order, so which row that
// is depends on the database, not on the sorted display. For a pet without rows the list stays
// empty and the fields are not touched.
void Vaccination::fillInDetails(int pet)
{
    dates_list->clear();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT id, DateDone FROM VacHistory WHERE PetNumber=?"));
    query.addBindValue(pet);
    if (!query.exec()) {
        utils->showDBError(query);
        return;
    }
    OvListItem* last = nullptr;
    while (query.next()) {
        last = new OvListItem(dates_list);
        last->setText(0, ClientFields::dateText(query.value(1)));
        // Two rows can show the same date; the id stored with each tells them apart when one is
        // read, changed or deleted.
        last->setData(0, IdRole, query.value(0).toInt());
    }
    if (last) {
        // This selects the row as well, so itemSelectionChanged fires and dateSelected() fills the
        // fields.
        dates_list->setCurrentItem(last);
        last->setSelected(true);
    }
}

// Reads the row afresh by id and patient, then converts each column to what its field shows. If
// the id belongs to another patient than the one in utils, no row comes back and the fields stay
// as they are.
void Vaccination::dateSelected(QTreeWidgetItem* item)
{
    const int id = entryId(item);
    if (id <= 0)
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT Code, DateDone, DateDue, LastSent, NoSent, Status FROM VacHistory "
                                 "WHERE id=? AND PetNumber=?"));
    query.addBindValue(id);
    query.addBindValue(utils->getPatientNumber());
    if (!query.exec()) {
        utils->showDBError(query);
        return;
    }
    while (query.next()) {
        // The code as a whole number (0 when it is none) names the price-list row.
        const int code = Utility::storedText(query.value(0)).trimmed().toInt();
        QSqlQuery vaccine;
        vaccine.prepare(QStringLiteral("SELECT Description FROM Vaccination WHERE Code=?"));
        // The number is turned back into text, so a stored " 12 " is looked up as "12", and a code
        // that is not a number as "0".
        vaccine.addBindValue(QString::number(code));
        if (!vaccine.exec()) {
            utils->showDBError(vaccine);
            return;
        }
        if (vaccine.next()) {
            const int index = vaccine_combo->findText(Utility::storedText(vaccine.value(0)),
                                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                vaccine_combo->setCurrentIndex(index);
        } else {
            // No vaccine row has this code, as with the 0 that readEntry() stores for an unlisted
            // description, so the last item, "SPECULATIVE", is chosen.
            vaccine_combo->setCurrentIndex(vaccine_combo->count() - 1);
        }
        done_tf->setText(ClientFields::dateText(query.value(1)));
        due_tf->setText(ClientFields::dateText(query.value(2)));
        lastsent_tf->setText(ClientFields::dateText(query.value(3)));
        // An unset count shows as an empty field and a stored 0 as "0". An update does not keep
        // the difference, because readEntry() turns the empty field into 0.
        nosent_tf->setText(query.value(4).isNull() ? QString() : QString::number(query.value(4).toInt()));
        const QString status = Utility::storedText(query.value(5));
        // Only the first letter counts: "O" gives item 0, "U" item 1, and everything else, an
        // empty status included, item 2, "Ignored".
        vacstatus_combo->setCurrentIndex(status.startsWith(QLatin1Char('O')) ? 0 : status.startsWith(QLatin1Char('U')) ? 1 : 2);
    }
}

// Turns the fields into column values, stopping at the first one that fails. Bad input brings a
// warning and a failed vaccine look-up the database error; on false the entry may be half filled,
// and the callers discard it.
bool Vaccination::readEntry(Entry* entry)
{
    // Ties each date field to its place in the entry and to the caption used in the warning. The
    // captions are only marked for translation here; tr() translates them when a warning is built.
    const struct {
        QLineEdit* field;
        QVariant* value;
        const char* name;
    } dates[] = {{done_tf, &entry->done, QT_TR_NOOP("Last Vaccination")},
                 {due_tf, &entry->due, QT_TR_NOOP("Next Vaccination")},
                 {lastsent_tf, &entry->lastSent, QT_TR_NOOP("Last Reminder")}};
    for (const auto& d : dates) {
        const QString text = d.field->text().trimmed();
        if (text.isEmpty()) {
            *d.value = QVariant(); // NULL
            continue;
        }
        // Rejects text in the wrong form as well as days that do not exist: "2023-02-30" ends in
        // the warning.
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            DialogSeam::warning(this, pageCaption,
                                tr("\"%1\" is not a date.\nEnter the %2 as yyyy-MM-dd.").arg(text, tr(d.name)));
            return false;
        }
        *d.value = date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString sent = nosent_tf->text().trimmed();
    bool whole = true;
    // An empty field counts as 0 and leaves the flag true. "3.5" clears the flag, while "40000"
    // converts and then fails the range test below.
    entry->noSent = sent.isEmpty() ? 0 : sent.toInt(&whole);
    if (!whole || entry->noSent < 0 || entry->noSent > 32767) {
        DialogSeam::warning(this, pageCaption,
                            tr("\"%1\" is not a number of reminders.\nEnter a whole number from 0 to 32767.").arg(sent));
        return false;
    }

    // The vaccine's code: the price-list row of that description, else 0 ("SPECULATIVE").
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT Code FROM Vaccination WHERE Description=?"));
    // The description is matched against the table, not against the combo's items, so text typed
    // by hand also finds its code. Text that matches no row is no error: it gets code 0.
    query.addBindValue(ClientFields::stored(vaccine_combo));
    if (!query.exec()) {
        utils->showDBError(query);
        return false;
    }
    // Passing through a number gives the code the same plain form that dateSelected() looks up: "
    // 12 " becomes "12".
    entry->code = QString::number(query.next() ? Utility::storedText(query.value(0)).trimmed().toInt() : 0);
    // The letters of "Overdue", "Up to Date" and "Ignored", by item (a translation keeps them).
    static const char* const letters[] = {"O", "U", "I"};
    const int index = vacstatus_combo->currentIndex();
    // Without a current item the index is -1, and the entry is written as "I".
    entry->status = QLatin1String(letters[index >= 0 && index < 3 ? index : 2]);
    return true;
}

// The values are bound by position and must follow the column list. Info is not among the columns;
// it is changeEntry() that sets it. The selected row plays no part, so the fields of a shown entry
// can be stored again as a new one.
void Vaccination::insertEntry()
{
    Entry e;
    if (!readEntry(&e))
        return;
    write(QStringLiteral("INSERT INTO VacHistory (PetNumber, Code, DateDone, DateDue, LastSent, NoSent, Status) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
          {utils->getPatientNumber(), e.code, e.done, e.due, e.lastSent, e.noSent, e.status});
}

// Sets Info to 'O' along with the fields, so an update also opens the entry for reminders, even
// one that was closed before. The six field values come first, then the id and the patient for the
// WHERE clause.
void Vaccination::changeEntry()
{
    const int id = currentId();
    if (id <= 0)
        return; // no entry chosen: nothing to change
    Entry e;
    if (!readEntry(&e))
        return;
    write(QStringLiteral("UPDATE VacHistory SET Code=?, DateDone=?, DateDue=?, LastSent=?, NoSent=?, Status=?, Info='O' "
                         "WHERE id=? AND PetNumber=?"),
          {e.code, e.done, e.due, e.lastSent, e.noSent, e.status, id, utils->getPatientNumber()});
}

// Removes the chosen row without asking first and without reading the fields. The patient number
// in the condition keeps an id of another pet from matching.
void Vaccination::deleteEntry()
{
    const int id = currentId();
    if (id <= 0)
        return; // no entry chosen: nothing to delete
    write(QStringLiteral("DELETE FROM VacHistory WHERE id=? AND PetNumber=?"), {id, utils->getPatientNumber()});
}

// The common end of insert, update and delete: one statement in one transaction. updateDB() is
// emitted after transact() has reported success, so a host that reloads on the signal finds the
// change stored.
void Vaccination::write(const QString& statement, const QVariantList& values)
{
    if (utils->transact([&](DbWork& w) { return w.exec(statement, values); }))
        emit updateDB();
}

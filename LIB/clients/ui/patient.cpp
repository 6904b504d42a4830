/*
 * Runs the patient page: it moves a patient between the form's widgets and PatientStore, and
 * handles the breed look-up and the ID scanner. Data comes in through showRecord() or showRow()
 * and goes out through record(), which reads the widgets afresh for a check or a store. The number
 * in petno_lab is the page's link to a stored row: changePatient() writes to that number, and
 * without one the page has no patient to change. The button slots do the checks and emit
 * updateDB() after a successful store, while storeNewPatient() and storePatient() write without
 * questions or signals.
 */
#include "patient.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <functional>

#include "clientfields.h"
#include "datevalidator.h"
#include "decimalvalidator.h"
#include "dialogseam.h"
#include "limitvalidator.h"
#include "typednumber.h"
#include "utility.h"

// Milliseconds, given to the wait for the start and again to the wait for the end, so a scan can
// hold the page for up to about 60 seconds.
int Patient::scannerLimit = 30000;

namespace {
const QString requiredFields = QStringLiteral("You need to fill in at least the following fields..\nName, Colour, and Birth Day");

// Runs an action for the Enter and Return keys pressed in the watched widgets, and takes the key.
class EnterKeyFilter : public QObject
{
public:
    EnterKeyFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , run(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                run();
                // Returning true stops the event here, so a key taken in the line edit does not
                // travel on to the combo, which has the same filter.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run;
};

// Matching is exact and respects letter case. findText() gives -1 for a text outside the list, and
// the guard keeps that from removing the current choice.
void selectItem(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
}
} // namespace

Patient::Patient(QWidget* parent, const char* name)
    : PatientGui(parent, name)
{
    clear_pb->setPalette(utils->redPalette);
    new_pb->setPalette(utils->greenPalette);
    change_pb->setPalette(utils->yellowPalette);
    // Read once, when the page is built, and handed to the store with each insert and update.
    satellite = ClientFields::setting(QStringLiteral("/Global/DBSatellite"), QString()).toString() == QLatin1String("Y");
    weightEditLabel->setText(ClientFields::setting(QStringLiteral("/Global/Weight"), QStringLiteral("Kg")).toString());

    weightEdit->setValidator(new DecimalValidator(9999, 0, 2, weightEdit, "weightValidator"));
    name_tf->setValidator(new LimitValidator(name_tf, "nameValidator", 30, true));
    idno_tf->setValidator(new LimitValidator(idno_tf, "idnoValidator", 32, true));
    colour_tf->setValidator(new LimitValidator(colour_tf, "colourValidator", 25, true));
    breed_combo->setValidator(new LimitValidator(breed_combo, "breedValidator", 30, true));
    bday_tf->setValidator(new DateValidator(bday_tf, "bdayValidator"));
    idno_pb->setShortcut(QKeySequence(tr("Ctrl+S")));
    // Without NoInsert, a typed text could be added to the list when Enter is pressed.
    breed_combo->setInsertPolicy(QComboBox::NoInsert);
    sex_combo->setInsertPolicy(QComboBox::NoInsert);

    clearAll();

    // The look-up runs when a breed is picked from the list or Enter is pressed in the field
    // (the key reaches the combo or its line edit, and runs the look-up once).
    connect(breed_combo, &QComboBox::textActivated, this, &Patient::breedSelected);
    auto* enter = new EnterKeyFilter(this, [this] { breedSelected(breed_combo->currentText()); });
    breed_combo->installEventFilter(enter);
    // lineEdit() is null for a combo that is not editable, so breed_combo has to stay editable in
    // the form.
    breed_combo->lineEdit()->installEventFilter(enter);
    connect(new_pb, &QPushButton::clicked, this, &Patient::newPatient);
    connect(clear_pb, &QPushButton::clicked, this, &Patient::clearAll);
    connect(change_pb, &QPushButton::clicked, this, &Patient::changePatient);
    connect(idno_pb, &QPushButton::clicked, this, &Patient::readIDScanner);

    idno_pb->setToolTip(tr("Hint: Use Ctrl+S to activate ID Scan"));
    name_tf->setToolTip(QStringLiteral("Hint: Use Alt+N to get focus\nEnter the name of the patient here\n"
                                       "Hint: You can search for a patient by name or number from this field\n"
                                       "by activating Find (Alt+F)"));
    colour_tf->setToolTip(QStringLiteral("Enter the colour of the patient here\n"
                                         "Hint: You can search by patient after filling this in\nby activating Find (Alt+F)"));
    bday_tf->setToolTip(QStringLiteral("Hint: focus follows the Name field\n"
                                       "You can enter days, weeks, months, or years simply by\n"
                                       "following a number with d, w, m, or y. You can also do\nthings like 3.5w"));
    species_combo->setToolTip(QStringLiteral("Hint: focus follows the Birth day field\n"
                                             "Pressing F4 or Space will drop down a\nlist of available selections"));
    breed_combo->setToolTip(QStringLiteral("Hint: focus follows the Colour field\n"
                                           "This is a searchable field, simple enter\nthe first few letters of the breed.\n"
                                           "Pressing F4 or Space will drop down a\nlist of available selections\n\n"
                                           "Hint: You can search by patient after filling this in\nby activating Find (Alt+F)\n"
                                           "You can also combine the Color in the search."));
    new_pb->setToolTip(QStringLiteral("After entering data in the fields\npressing this will create a new patient"));
    clear_pb->setToolTip(QStringLiteral("Pressing this will clear all fields\nusefull prior to creating a new patient"));
    change_pb->setToolTip(QStringLiteral("After changing data in the fields\npressing this will modify the patient"));

    // With no program set there is nothing to run. readIDScanner() reads the setting again, so it
    // tests for an empty one itself.
    if (ClientFields::setting(utils->appGroup + QStringLiteral("IDScanner"), QString()).toString().isEmpty())
        idno_pb->setEnabled(false);
}

Patient::~Patient() = default;

void Patient::clearAll()
{
    for (QLineEdit* field : {name_tf, bday_tf, colour_tf, idno_tf, weightEdit})
        field->clear();
    // Emptying the number cuts the link to the stored row: shownPet() then gives -1 and
    // changePatient() stops with its message.
    petno_lab->clear();
    breed_combo->clear();
    breed_combo->clearEditText();
    vicious_tb->setChecked(false);
}

// There are three outcomes: a failed read shows the database error, a number without a row leaves
// the page as it was, and a row that is found replaces what is shown.
void Patient::fillInDetails(int pet)
{
    PatientStore::Record shown;
    bool found = false;
    StoreError failure;
    if (!PatientStore::read(pet, &shown, &found, &failure)) {
        utils->showDBError(failure.error, failure.statement);
        return;
    }
    if (found)
        showRecord(shown);
}

void Patient::showRecord(const PatientStore::Record& r)
{
    petno_lab->setText(QString::number(r.pet));
    name_tf->setText(r.name);
    idno_tf->setText(r.idno);
    if (r.purged) {
        // A purged patient shows no details of its own: nothing of the previous pet may stay
        // in the fields, or "F6 Update" would write it into this one.
        breed_combo->clear();
        breed_combo->clearEditText();
        // The last entry stands for a purged patient. With an empty list this is index -1, which
        // Qt takes as no choice.
        species_combo->setCurrentIndex(species_combo->count() - 1);
        sex_combo->setCurrentIndex(sex_combo->count() - 1);
        for (QLineEdit* field : {colour_tf, bday_tf, weightEdit})
            field->clear();
        status_combo->setCurrentIndex(0);
        vicious_tb->setChecked(false);
        return;
    }
    selectItem(species_combo, r.species);
    // The list shrinks to the patient's own breed, so the stored text appears even if no earlier
    // look-up had offered it.
    breed_combo->clear();
    breed_combo->addItem(r.breed);
    breed_combo->setCurrentIndex(0);
    selectItem(sex_combo, r.sex);
    colour_tf->setText(r.colour);
    bday_tf->setText(r.birthday);
    // The enum value is used as the list index, and record() turns the index back into the enum.
    // The order of the entries in status_combo must therefore follow PatientStore::Status.
    status_combo->setCurrentIndex(int(r.status));
    vicious_tb->setChecked(r.dangerous);
    weightEdit->setText(r.weight);
}

// Takes the fields as they stand, without checking them; PatientStore::check() and the store calls
// judge the result. An empty or non-numeric petno_lab gives pet -1, which is the case for a new
// patient.
PatientStore::Record Patient::record() const
{
    PatientStore::Record r;
    bool numbered = false;
    const int pet = petno_lab->text().trimmed().toInt(&numbered);
    r.pet = numbered ? pet : -1;
    r.name = ClientFields::typed(name_tf);
    r.idno = ClientFields::typed(idno_tf);
    r.breed = ClientFields::typed(breed_combo);
    r.species = ClientFields::typed(species_combo);
    r.sex = ClientFields::typed(sex_combo);
    r.colour = ClientFields::typed(colour_tf);
    r.birthday = ClientFields::typed(bday_tf);
    const int status = status_combo->currentIndex();
    // Indexes 0 to 2 map straight to the enum. Anything else, such as the -1 of a combo without a
    // choice, becomes Alive, so the cast never sees a value outside that range.
    r.status = status >= 0 && status < 3 ? PatientStore::Status(status) : PatientStore::Alive;
    r.dangerous = vicious_tb->isChecked();
    r.weight = weightEdit->text();
    return r;
}

// Fills the page from the texts of a list row, without reading the store. Status and danger arrive
// as words here, so their first letters decide.
void Patient::showRow(const ListRow& row)
{
    petno_lab->setText(row.number);
    name_tf->setText(row.name);
    idno_tf->setText(row.idno);
    selectItem(species_combo, row.species);
    breed_combo->clear();
    breed_combo->addItem(row.breed);
    selectItem(sex_combo, row.sex);
    // A single space in the row stands for no colour. Shown as an empty field, it makes
    // haveRequiredFields() ask for a colour before a store.
    colour_tf->setText(row.colour == QLatin1String(" ") ? QString() : row.colour);
    bday_tf->setText(row.birthday);
    // The first letter picks the status index: "I" gives 2, "D" gives 1, and any other text, an
    // empty one included, gives 0. The test respects letter case, so "d" gives 0.
    status_combo->setCurrentIndex(row.status.startsWith(QLatin1Char('I'))   ? 2
                                  : row.status.startsWith(QLatin1Char('D')) ? 1
                                                                            : 0);
    vicious_tb->setChecked(row.danger.startsWith(QLatin1Char('Y')));
    weightEdit->setText(row.weight);
}

namespace {
QWidget* searchWidget(const PatientGui* page, Patient::SearchField field)
{
    switch (field) {
    case Patient::NameField:
        return page->name_tf;
    case Patient::IdField:
        return page->idno_tf;
    case Patient::BreedField:
        return page->breed_combo;
    case Patient::ColourField:
        return page->colour_tf;
    }
    // Reached for a value outside the enum. Both callers cope with null: searchText() gives an
    // empty string and hasSearchFocus() gives false.
    return nullptr;
}
} // namespace

QString Patient::searchText(SearchField field) const
{
    return ClientFields::typed(searchWidget(this, field));
}

bool Patient::hasSearchFocus(SearchField field) const
{
    const QWidget* widget = searchWidget(this, field);
    const QWidget* focus = QApplication::focusWidget();
    // Focus in a child counts too, such as the line edit inside the breed combo.
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

void Patient::showName(const QString& name)
{
    name_tf->setText(name);
}

// Gives the number in petno_lab, or -1 when the label is empty or holds no whole number.
int Patient::shownPet() const
{
    bool numbered = false;
    const int pet = petno_lab->text().trimmed().toInt(&numbered);
    return numbered ? pet : -1;
}

// A refusal comes from the store's own rules and carries a message for the user, so it appears as
// a warning under the caption. Other failures go to the common transaction error display.
void Patient::showFailure(const TxResult& result, const QString& caption)
{
    if (PatientStore::isRefusal(result))
        DialogSeam::warning(this, caption, result.message);
    else
        utils->showTxError(result);
}

bool Patient::haveRequiredFields(const QString& caption)
{
    if (!name_tf->text().isEmpty() && !bday_tf->text().isEmpty() && !colour_tf->text().isEmpty())
        return true;
    DialogSeam::warning(this, caption, requiredFields);
    return false;
}

bool Patient::checkWeight(const QString& caption)
{
    QString message;
    // The whole record goes through the store's check, not just the weight, and the message shown
    // is the one the store supplies.
    if (PatientStore::check(record(), &message))
        return true;
    DialogSeam::warning(this, caption, message);
    return false;
}

// The order matters: client, required fields, store rules, then the question. The user is thus
// asked to confirm only what has passed the page's checks, and nothing is written before the
// answer.
void Patient::newPatient()
{
    const QString caption = QStringLiteral("Clinova - New Patient");
    const int account = utils->getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(this, caption, QStringLiteral("You can not add a Patient without first selecting a client"));
        return;
    }
    if (!haveRequiredFields(caption))
        return;
    if (!checkWeight(caption))
        return;
    // The result is the index of the chosen button, so 0 is "&Yes" and any other value cancels.
    if (DialogSeam::question(this, QStringLiteral("New Patient"),
                             tr("Confirm that you wish to add a new pet called %1").arg(name_tf->text()),
                             {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1, 1, QMessageBox::Information)
        != 0) {
        DialogSeam::information(this, QStringLiteral("New Patient"), QStringLiteral("Operation cancelled"));
        return;
    }
    const int pet = storeNewPatient(account);
    // storeNewPatient() has already shown the failure when it gives -1, so no second message is
    // needed.
    if (pet <= 0)
        return;
    // The page now shows the stored patient: what the fields hold is its row.
    petno_lab->setText(QString::number(pet));
    // Emitted after the number is on the page, so a directly connected slot that calls shownPet()
    // gets the new patient.
    emit updateDB();
}

// Writes the current fields as a patient of the account and returns the new number, or -1 after
// showing why the insert failed.
int Patient::storeNewPatient(int account)
{
    int pet = -1;
    const TxResult stored = PatientStore::insert(account, record(), satellite, &pet);
    if (!stored)
        showFailure(stored, QStringLiteral("Clinova - New Patient"));
    return stored ? pet : -1;
}

// Needs a selected client, a numeric patient number and the required fields, and stores without a
// confirming question. A refusal or failure of the update is shown by storePatient(), in which
// case updateDB() is not emitted.
void Patient::changePatient()
{
    const QString caption = QStringLiteral("Clinova - Change Patient");
    const QString number = petno_lab->text();
    if (utils->getAccountNumber() == -1) {
        DialogSeam::warning(this, caption, QStringLiteral("You can not change a Patient without first selecting a client"));
        return;
    }
    bool numbered = false;
    const int pet = number.trimmed().toInt(&numbered);
    if (number.isEmpty() || !numbered) {
        DialogSeam::warning(this, caption,
                            QStringLiteral("You did not select an existing Patient\n\nPerhaps you meantto add a new patient."));
        return;
    }
    if (!haveRequiredFields(caption))
        return;
    if (storePatient(pet))
        emit updateDB();
}

bool Patient::storePatient(int pet)
{
    const TxResult stored = PatientStore::update(pet, record(), satellite);
    if (!stored)
        showFailure(stored, QStringLiteral("Clinova - Change Patient"));
    return bool(stored);
}

// The argument is ignored and the text is read from the combo, so a pick from the list and the
// Enter key take the same path. A known breed leaves the field alone; otherwise the list becomes
// the matches found for the typed text.
void Patient::breedSelected(const QString&)
{
    bool known = false;
    QStringList matches;
    StoreError failure;
    if (!PatientStore::lookUpBreed(ClientFields::typed(breed_combo), &known, &matches, &failure)) {
        utils->showDBError(failure.error, failure.statement);
        return;
    }
    if (known)
        return;
    breed_combo->clear();
    breed_combo->addItems(matches);
    // With three matches, for example, the first is shown and the other two wait in the list. With
    // none, the typed text is removed, so an unknown breed does not stay in the field.
    if (breed_combo->count() > 0)
        breed_combo->setCurrentIndex(0);
    else
        breed_combo->clearEditText();
}

void Patient::readIDScanner()
{
    // The whole setting is the program: no shell, no arguments.
    const QString program = ClientFields::setting(utils->appGroup + QStringLiteral("IDScanner"), QString()).toString();
    if (program.isEmpty())
        return;
    QProcess reader;
    reader.setProgram(program);
    reader.setArguments(QStringList());
    // Error output stays apart, so a warning printed by the program cannot end up in the ID field.
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.start(QIODevice::ReadOnly);
    // A program that cannot be started ends the scan without a message, and the ID field keeps its
    // text.
    if (!reader.waitForStarted(scannerLimit))
        return;
    if (!reader.waitForFinished(scannerLimit)) {
        reader.kill();
        // A short wait lets the killed program end before the local QProcess is destroyed.
        reader.waitForFinished(1000);
        return;
    }
    // Output counts only after a normal exit with code 0; a crash or another code leaves the ID
    // field unchanged.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return;
    // A chip number is short; more than a page of output is not one.
    const QByteArray output = reader.readAllStandardOutput().left(4096);
    // Trimming drops the line end that programs usually print: "12345" plus a newline becomes
    // "12345". A successful run without output empties the field.
    idno_tf->setText(QString::fromLocal8Bit(output).trimmed());
    idno_tf->setFocus();
}

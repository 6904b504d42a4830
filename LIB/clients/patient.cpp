/*
 * Fills the page from a Patient row and writes the fields back as a new or a changed row. A
 * button's slot makes its checks and then calls a store method, which reads the fields afresh and
 * writes the tables in one transaction; updateDB() follows a stored result and nothing else. The
 * label petno_lab carries the pet's number from fillInDetails to changePatient, so it must be
 * emptied whenever the page stops showing a pet. Names pass through rot13 on their way to and from
 * Patient but stand plain in the queue tables. The breed look-up and the chip reader change
 * fields, not tables.
 */
#include "patient.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <functional>

#include "clientfields.h"
#include "clock.h"
#include "datevalidator.h"
#include "decimalvalidator.h"
#include "dialogseam.h"
#include "limitvalidator.h"
#include "typednumber.h"
#include "utility.h"

// The limit is applied to the wait for the start and again to the wait for the end, so with 30000
// a reader that hangs can hold the page for about a minute.
int Patient::scannerLimit = 30000;

namespace {
// The queue tables whose entries carry the pet's name and danger flag (not RxQ).
const char* const queueTables[] = {"ConsultQ", "HospitalQ", "MiscQ", "TheatreQ"};

const QString requiredFields = QStringLiteral("You need to fill in at least the following fields..\nName, Colour, and Birth Day");

// Runs an action for the Enter and Return keys pressed in the watched widgets, and takes the key.
class EnterKeyFilter : public QObject
{
public:
    // The parent owns the filter, so the action may use the parent's members as long as the filter
    // is installed on that parent's widgets.
    EnterKeyFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , run(std::move(action))
    {
    }

protected:
    // Key_Return is the main key and Key_Enter the one on the number pad. Returning true ends the
    // event here, so the watched widget does not handle the key as well; other events pass
    // through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                run();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run;
};

// The whole text must match, in the same case. Without a match the selection is left alone, since
// an index of -1 would deselect the current item.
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
    satellite = ClientFields::setting(QStringLiteral("/Global/DBSatellite"), QString()).toString() == QLatin1String("Y");
    weightEditLabel->setText(ClientFields::setting(QStringLiteral("/Global/Weight"), QStringLiteral("Kg")).toString());

    // Validators act on what is typed; text set by the program passes them by. The weight is
    // therefore tested again by readWeight before it is stored.
    weightEdit->setValidator(new DecimalValidator(9999, 0, 2, weightEdit, "weightValidator"));
    name_tf->setValidator(new LimitValidator(name_tf, "nameValidator", 30, true));
    idno_tf->setValidator(new LimitValidator(idno_tf, "idnoValidator", 32, true));
    colour_tf->setValidator(new LimitValidator(colour_tf, "colourValidator", 25, true));
    breed_combo->setValidator(new LimitValidator(breed_combo, "breedValidator", 30, true));
    bday_tf->setValidator(new DateValidator(bday_tf, "bdayValidator"));
    idno_pb->setShortcut(QKeySequence(tr("Ctrl+S")));
    // Without NoInsert, Enter in an editable combo would add the typed text to its list as if it
    // were a known item.
    breed_combo->setInsertPolicy(QComboBox::NoInsert);
    sex_combo->setInsertPolicy(QComboBox::NoInsert);

    // The page starts without a pet number, so "F6 Update" is refused until a patient has been
    // shown.
    clearAll();

    // The look-up runs when a breed is picked from the list or Enter is pressed in the field
    // (the key reaches the combo or its line edit, and runs the look-up once).
    connect(breed_combo, &QComboBox::textActivated, this, &Patient::breedSelected);
    // The key is taken by the filter, so the combo does not act on it and the look-up has to be
    // called from here, with the text in the field.
    auto* enter = new EnterKeyFilter(this, [this] { breedSelected(breed_combo->currentText()); });
    breed_combo->installEventFilter(enter);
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

    // Without a configured program the button is disabled, and its Ctrl+S shortcut with it.
    if (ClientFields::setting(utils->appGroup + QStringLiteral("IDScanner"), QString()).toString().isEmpty())
        idno_pb->setEnabled(false);
}

Patient::~Patient() = default;

// Emptying petno_lab is what cuts the link to the pet shown before: changePatient then finds no
// number and refuses. The species, sex and status lists keep their selection.
void Patient::clearAll()
{
    for (QLineEdit* field : {name_tf, bday_tf, colour_tf, idno_tf, weightEdit})
        field->clear();
    petno_lab->clear();
    breed_combo->clear();
    breed_combo->clearEditText();
    vicious_tb->setChecked(false);
}

void Patient::fillInDetails(int pet)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT PetNumber, Name, IDno, Species, Breed, Sex, Colour, BirthDay, Status, Danger, "
                                 "Weight FROM Patient WHERE PetNumber=?"));
    query.addBindValue(pet);
    if (!query.exec()) {
        utils->showDBError(query);
        return;
    }
    if (!query.next())
        return;
    // The number is the column's place in the SELECT above, so a column inserted there shifts the
    // indexes used below.
    auto text = [&](int column) { return Utility::storedText(query.value(column)); };
    petno_lab->setText(QString::number(query.value(0).toInt()));
    // rot13 is its own inverse: "Rex" is stored as "Erk", and the same call turns it back. The
    // store methods must keep applying it, or the name would show scrambled here.
    name_tf->setText(utils->rot13(text(1)));
    idno_tf->setText(text(2));
    const QString status = text(8);
    // The number, name and chip number are already set at this point and stay visible for a purged
    // patient; the other fields are reset below.
    if (status.startsWith(QLatin1Char('X'))) {
        // A purged patient shows no details of its own: nothing of the previous pet may stay
        // in the fields, or "F6 Update" would write it into this one.
        breed_combo->clear();
        breed_combo->clearEditText();
        // The last item of the list is chosen by position, so an item appended to the species or
        // sex list changes what a purged patient shows.
        species_combo->setCurrentIndex(species_combo->count() - 1);
        sex_combo->setCurrentIndex(sex_combo->count() - 1);
        for (QLineEdit* field : {colour_tf, bday_tf, weightEdit})
            field->clear();
        status_combo->setCurrentIndex(0);
        vicious_tb->setChecked(false);
        return;
    }
    selectItem(species_combo, text(3));
    // The list is cut down to the stored breed, which shows it even when the breeds table lacks
    // it. breedSelected fills the list again with matches.
    breed_combo->clear();
    breed_combo->addItem(text(4));
    breed_combo->setCurrentIndex(0);
    selectItem(sex_combo, text(5));
    const QString colour = text(6);
    // A single blank in the column stands for no colour. Shown as it is, it would count as filled
    // in when haveRequiredFields tests the field.
    colour_tf->setText(colour == QLatin1String(" ") ? QString() : colour);
    bday_tf->setText(ClientFields::dateText(query.value(7)));
    // These positions are the reverse of statusLetter: 0 is "A", 1 is "Y", 2 is "I". The two
    // methods must change together, or an update would store a status other than the one shown.
    if (status.startsWith(QLatin1Char('I'))) {
        status_combo->setCurrentIndex(2);
        qDebug("Patient is ignored");
    } else if (status.startsWith(QLatin1Char('Y'))) {
        status_combo->setCurrentIndex(1);
    } else {
        status_combo->setCurrentIndex(0);
    }
    vicious_tb->setChecked(text(9).startsWith(QLatin1Char('Y')));
    // A NULL weight converts to 0 and is formatted in the same way as a stored 0.
    weightEdit->setText(utils->numStr(query.value(10).toDouble(), 2));
}

// Both slots call this, but the store methods do not; code that calls a store method directly has
// to make this test itself.
bool Patient::haveRequiredFields(const QString& caption)
{
    if (!name_tf->text().isEmpty() && !bday_tf->text().isEmpty() && !colour_tf->text().isEmpty())
        return true;
    DialogSeam::warning(this, caption, requiredFields);
    return false;
}

// The new-patient slot calls this before its question, so a weight that would be refused is
// reported before the user is asked to confirm. The store methods call it again to get the text
// they write.
bool Patient::readWeight(const QString& caption, QString* weight)
{
    QString message;
    if (TypedNumber::weight(weightEdit->text(), weight, &message))
        return true;
    DialogSeam::warning(this, caption, message);
    return false;
}

QString Patient::statusLetter() const
{
    static const char* const letters[] = {"A", "Y", "I"};
    const int index = status_combo->currentIndex();
    // With nothing selected the index is -1, which falls back to "A" like any other index outside
    // the list.
    return QLatin1String(index >= 0 && index < 3 ? letters[index] : letters[0]);
}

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
    QString weight;
    // The text obtained here is not passed on; storeNewPatient reads the field again.
    if (!readWeight(caption, &weight))
        return;
    // The answer is the index of the button, so 0 is "Yes" and anything else cancels.
    if (DialogSeam::question(this, QStringLiteral("New Patient"),
                             tr("Confirm that you wish to add a new pet called %1").arg(name_tf->text()),
                             {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1, 1, QMessageBox::Information)
        != 0) {
        DialogSeam::information(this, QStringLiteral("New Patient"), QStringLiteral("Operation cancelled"));
        return;
    }
    if (storeNewPatient(account) > 0)
        emit updateDB();
}

int Patient::storeNewPatient(int account)
{
    QString weight;
    if (!readWeight(QStringLiteral("Clinova - New Patient"), &weight))
        return -1;
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // Tells an empty field from a typed 0. Both put 0 into Patient, but a typed 0 also gets a
    // WeightHistory row, while an empty field gets none.
    const bool weighed = !weightEdit->text().trimmed().isEmpty();
    int pet = -1;
    const TxResult stored = utils->transact([&](DbWork& w) {
        // Reset at the start of the work, so that a run that fails halfway cannot leave the number
        // of an earlier run behind.
        pet = -1;
        // A new patient gets the status "A" whatever the status list shows; statusLetter serves
        // the update alone.
        if (!w.exec(QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, "
                                   "BirthDay, Danger, Status, Weight, Satellite) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?, ?)"),
                    {account, utils->rot13(ClientFields::stored(name_tf)), ClientFields::stored(idno_tf),
                     ClientFields::stored(breed_combo), ClientFields::stored(species_combo),
                     ClientFields::stored(sex_combo), ClientFields::stored(colour_tf), ClientFields::stored(bday_tf),
                     vicious_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"), weight,
                     satellite ? QStringLiteral("Y") : QStringLiteral("N")}))
            return false;
        // The number exists once the insert has run, and the history row below needs it. A
        // negative result fails the work, since the weight could not be tied to the pet.
        const qint64 newPet = w.lastId(QStringLiteral("patient_petnumber_seq"));
        if (newPet < 0)
            return false;
        if (weighed
            && !w.exec(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, ?, ?)"),
                       {int(newPet), weight, today}))
            return false;
        pet = int(newPet);
        return true;
    });
    // The transaction's result decides, not the number: pet is already set when the work returns,
    // before the outcome of the transaction is known.
    return stored ? pet : -1;
}

void Patient::changePatient()
{
    const QString caption = QStringLiteral("Clinova - Change Patient");
    const QString number = petno_lab->text();
    if (utils->getAccountNumber() == -1) {
        DialogSeam::warning(this, caption, QStringLiteral("You can not change a Patient without first selecting a client"));
        return;
    }
    bool numbered = false;
    // The pet to change is the one named by the label. After clearAll the label is empty and is
    // refused below, as is text that is not a whole number.
    const int pet = number.trimmed().toInt(&numbered);
    if (number.isEmpty() || !numbered) {
        DialogSeam::warning(this, caption,
                            QStringLiteral("You did not select an existing Patient\n\nPerhaps you meantto add a new patient."));
        return;
    }
    if (!haveRequiredFields(caption))
        return;
    // The weight is not tested in this slot; storePatient does so before it opens the transaction,
    // and a refusal comes back as false.
    if (storePatient(pet))
        emit updateDB();
}

bool Patient::storePatient(int pet)
{
    QString weight;
    if (!readWeight(QStringLiteral("Clinova - Change Patient"), &weight))
        return false;
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // An empty weight field sets Weight to 0 in Patient but leaves today's history row as it is.
    const bool weighed = !weightEdit->text().trimmed().isEmpty();
    // Kept plain because it is needed in two forms: through rot13 for Patient and unchanged for
    // the queue tables.
    const QString name = ClientFields::stored(name_tf);
    const QString danger = vicious_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    return bool(utils->transact([&](DbWork& w) {
        if (!w.exec(QStringLiteral("UPDATE Patient SET Name=?, IDno=?, Breed=?, Species=?, Sex=?, Colour=?, BirthDay=?, "
                                   "Danger=?, Status=?, Weight=?, Satellite=? WHERE PetNumber=?"),
                    {utils->rot13(name), ClientFields::stored(idno_tf), ClientFields::stored(breed_combo),
                     ClientFields::stored(species_combo), ClientFields::stored(sex_combo),
                     ClientFields::stored(colour_tf), ClientFields::stored(bday_tf), danger, statusLetter(), weight,
                     satellite ? QStringLiteral("Y") : QStringLiteral("N"), pet}))
            return false;
        // One weight per pet and day: the day's earlier weighing gives way to this one.
        if (weighed) {
            // A pet weighed at 12.50 in the morning and 12.80 later keeps one row for the day,
            // 12.80. Both statements belong to the same transaction, so the old weighing is not
            // given up unless the new one is stored. A new patient has no earlier row and needs no
            // delete.
            if (!w.exec(QStringLiteral("DELETE FROM WeightHistory WHERE PetNumber=? AND DateDone=?"), {pet, today}))
                return false;
            if (!w.exec(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, ?, ?)"),
                        {pet, weight, today}))
                return false;
        }
        // The queue entries show the plain name and the danger flag; their own state stays.
        for (const char* table : queueTables) {
            // A table name cannot be bound as a value, so it is put into the statement; it comes
            // from the fixed list at the top. A further queue table with PetName and Danger
            // columns has to be added to that list to follow a change of name.
            if (!w.exec(QStringLiteral("UPDATE %1 SET PetName=?, Danger=? WHERE PetNumber=?").arg(QLatin1String(table)),
                        {name, danger, pet}))
                return false;
        }
        return true;
    }));
}

// The argument is not used; the text is taken from the combo, so a pick from the list and the
// Enter key lead to the same look-up. A first query tests for a known breed, and a second one
// searches for the text inside the descriptions.
void Patient::breedSelected(const QString&)
{
    const QString text = ClientFields::stored(breed_combo);
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT Description FROM breeds WHERE Description LIKE ?"));
    query.addBindValue(text);
    if (!query.exec()) {
        utils->showDBError(query);
        return;
    }
    if (query.next())
        return; // a known breed
    query.prepare(QStringLiteral("SELECT Description FROM breeds WHERE Description LIKE ?"));
    // The wildcards on both sides find the text anywhere in a description: "Coll" becomes "%Coll%"
    // and finds "Border Collie".
    query.addBindValue(QLatin1Char('%') + text + QLatin1Char('%'));
    if (!query.exec()) {
        utils->showDBError(query);
        return;
    }
    // Cleared after the query has succeeded, so a database error leaves the typed text and the
    // list in place.
    breed_combo->clear();
    while (query.next())
        breed_combo->addItem(Utility::storedText(query.value(0)));
    // The first match goes into the field and the rest wait in the list. With no match the typed
    // text is removed, so an unknown breed does not stay in the field after a look-up.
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
    // Keeps the program's error output apart, so that its messages cannot end up in the chip
    // number.
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.start(QIODevice::ReadOnly);
    // This wait and the next one block the page, which does not respond until the reader has
    // started and ended or a limit has passed.
    if (!reader.waitForStarted(scannerLimit))
        return;
    if (!reader.waitForFinished(scannerLimit)) {
        reader.kill();
        // Gives the killed process a moment to end before the QProcess object is destroyed at the
        // return.
        reader.waitForFinished(1000);
        return;
    }
    // A crash or an exit code other than 0 leaves the chip number field as it was, even if the
    // program had already printed something.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return;
    // A chip number is short; more than a page of output is not one.
    const QByteArray output = reader.readAllStandardOutput().left(4096);
    // Trimming removes the line end that a program usually prints after its result.
    idno_tf->setText(QString::fromLocal8Bit(output).trimmed());
    idno_tf->setFocus();
}

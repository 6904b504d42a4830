/*
 * Connects the client form to the Owner table: it loads one client into the fields, checks what
 * was typed, and inserts or updates the row. Both buttons follow one path: checkFields tests the
 * required fields, readRow turns the fields into a Row of storable texts, and a transaction writes
 * it. Adding a client also asks for confirmation and creates the merchandise Patient and first
 * Journal row in the same transaction. The fields are the shared state, so each store reads them
 * afresh instead of taking a Row from the caller. The signals go out only after the write
 * succeeded.
 */
#include "client.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSqlQuery>

#include "clientfields.h"
#include "clock.h"
#include "decimalvalidator.h"
#include "dialogseam.h"
#include "limitvalidator.h"
#include "ovedit.h"
#include "typednumber.h"
#include "utility.h"

namespace {
// fillInDetails reads these by position, from 0 for Surname to 20 for HandOver. A column put in
// the middle shifts the index of those after it, so add new ones at the end or renumber the reads.
const char* const ownerColumns =
    "Surname, Initials, Title, PhysAddr, PostalAddr, Email, IDno, TelHome, TelWork, Notes, BadDebt, Language, "
    "Discount, MedDiscount, ServDiscount, Cell, VatNo, Interest, Statement, Popia, HandOver";

// A flag box is ticked when the stored value begins with a printable character other than a
// blank.
bool flagSet(const QString& stored)
{
    // The empty test comes first because at(0) needs at least one character.
    return !stored.isEmpty() && stored.at(0).isPrint() && stored.at(0) != QLatin1Char(' ');
}

// The unticked value is a blank and not "N", because flagSet would read a stored "N" back as
// ticked.
QString flagText(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("Y") : QStringLiteral(" ");
}

// ID and Email are named in the list only when the matching argument is true.
QString fieldList(bool id, bool email)
{
    if (id && email)
        return QStringLiteral("You need to fill in at least the following fields..\nSurname, Initials, Title, ID, Email, Physical, and Postal");
    if (id)
        return QStringLiteral("You need to fill in at least the following fields..\nSurname, Initials, Title, ID, Physical, and Postal");
    if (email)
        return QStringLiteral("You need to fill in at least the following fields..\nSurname, Initials, Title, Email, Physical, and Postal");
    return QStringLiteral("You need to fill in at least the following fields..\nSurname, Initials, Title, Physical, and Postal");
}
} // namespace

Client::Client(QWidget* parent, const char* name)
    : ClientGui(parent, name)
{
    change_pb->setPalette(utils->yellowPalette);
    new_pb->setPalette(utils->greenPalette);
    // Read once for the life of the page, so a changed setting reaches only pages made later.
    // Without the key the result is false.
    satellite = ClientFields::setting(QStringLiteral("/Global/DBSatellite"), QString()).toString() == QLatin1String("Y");
    clearAll();

    connect(new_pb, &QPushButton::clicked, this, &Client::newClient);
    connect(change_pb, &QPushButton::clicked, this, &Client::updateClient);
    connect(email_tf, &QLineEdit::textChanged, this, &Client::validateEmail);

    surname_tf->setValidator(new LimitValidator(surname_tf, "surnameValidator", 128, true));
    initials_tf->setValidator(new LimitValidator(initials_tf, "initialsValidator", 30, true));
    title_tf->setValidator(new LimitValidator(title_tf, "titleValidator", 4, true));
    // Admits digits, blanks, plus and minus, so "+27 82-555" can be typed but a letter or a
    // bracket cannot.
    const QRegularExpression telephone(QStringLiteral("[0-9 +-]+"));
    // The field is the validator's parent, so Qt deletes the two together.
    for (QLineEdit* tel : {telh_tf, telw_tf, cell_tf})
        tel->setValidator(new QRegularExpressionValidator(telephone, tel));
    for (QLineEdit* discount : {discountG_tf, discountM_tf, discountS_tf})
        discount->setValidator(new DecimalValidator(100, 0, 2, discount, "discountValidator"));
}

Client::~Client() = default;

// Puts the form in its state for a new client: discounts at "0.00" so that they hold a number,
// interest and Popia ticked, the other boxes clear, and the first statement choice, which readRow
// stores as "E".
void Client::clearAll()
{
    for (QLineEdit* field : {surname_tf, initials_tf, title_tf, idno_tf, email_tf, vatno_tf, telh_tf, telw_tf, cell_tf})
        field->clear();
    for (OvEdit* field : {physical_tf, postal_tf, notes_tf})
        field->clear();
    for (QLineEdit* discount : {discountG_tf, discountM_tf, discountS_tf})
        discount->setText(QStringLiteral("0.00"));
    bad_tb->setChecked(false);
    alt_tb->setChecked(false);
    interest_tb->setChecked(true);
    popia_tb->setChecked(true);
    handed_tb->setChecked(false);
    comboBox1->setCurrentIndex(0);
}

// Loads one Owner row into the fields. When the query fails or the account has no row, the fields
// keep what they held before; call clearAll first if old values must not remain.
void Client::fillInDetails(int account)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT %1 FROM Owner WHERE AccountNumber=?").arg(QLatin1String(ownerColumns)));
    query.addBindValue(account);
    if (!query.exec()) {
        utils->showDBError(query);
        return;
    }
    if (!query.next())
        return;
    auto text = [&](int column) { return Utility::storedText(query.value(column)); };
    // readRow passes the surname through rot13 on the way in, and the same call restores it here.
    // Change both places together, and findHomeNumber with them.
    surname_tf->setText(utils->rot13(text(0)));
    initials_tf->setText(text(1));
    title_tf->setText(text(2));
    physical_tf->setPlainText(text(3));
    postal_tf->setPlainText(text(4));
    // A changed text fires textChanged, so validateEmail runs and a malformed stored address is
    // marked as soon as it is loaded.
    email_tf->setText(text(5));
    idno_tf->setText(text(6));
    telh_tf->setText(text(7));
    telw_tf->setText(text(8));
    notes_tf->setPlainText(text(9));
    bad_tb->setChecked(flagSet(text(10)));
    alt_tb->setChecked(flagSet(text(11)));
    // In the notation the discount fields read, so a stored discount reads back as itself.
    discountG_tf->setText(utils->numStr(query.value(12).toDouble(), 2));
    discountM_tf->setText(utils->numStr(query.value(13).toDouble(), 2));
    discountS_tf->setText(utils->numStr(query.value(14).toDouble(), 2));
    cell_tf->setText(text(15));
    vatno_tf->setText(text(16));
    interest_tb->setChecked(flagSet(text(17)));
    // Mirrors readRow: index 0 is stored as "E" and the other choice as "M". Anything that does
    // not begin with "E", an empty value included, selects index 1.
    comboBox1->setCurrentIndex(text(18).startsWith(QLatin1Char('E')) ? 0 : 1);
    popia_tb->setChecked(flagSet(text(19)));
    // HandOver is stored as "Y" or "N", so flagSet cannot be used: it would tick the box for both.
    handed_tb->setChecked(!text(20).startsWith(QLatin1Char('N')));
}

// The whole text must match, not just a part of it. The case option lets the capital ranges accept
// small letters too, and the part after the last dot must be two to seven letters, so an ending of
// one or eight letters is refused. The expression is static, so it is built on the first call
// only.
bool Client::isEmailAddress(const QString& text)
{
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,7}\\b")),
        QRegularExpression::CaseInsensitiveOption);
    return address.match(text).hasMatch();
}

// The background colour is the only record of a mark, so the test compares it with markColour;
// there is no separate flag to keep in step.
bool Client::isMarked(const QWidget* field)
{
    return field->palette().color(QPalette::Base) == markColour();
}

// The unmarked colour is borrowed from telh_tf, which keeps to the current style without a stored
// copy. That holds only as long as telh_tf itself is never marked.
void Client::mark(QWidget* field, bool on)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, on ? markColour() : telh_tf->palette().color(QPalette::Base));
    field->setPalette(p);
}

// An empty address is not marked while typing; whether one is required is decided in checkFields.
void Client::validateEmail(const QString& text)
{
    mark(email_tf, !text.isEmpty() && !isEmailAddress(text));
}

// Decides whether the form may be stored, and shows one warning when it may not. Email and ID
// count as required unless the settings say otherwise. With isNew the marks of an earlier attempt
// are taken off first, so that only what is still missing stands out.
bool Client::checkFields(bool isNew, const QString& caption)
{
    const bool forceEmail = ClientFields::setting(QStringLiteral("/Global/ForceEmail"), true).toBool();
    const bool forceId = ClientFields::setting(QStringLiteral("/Global/ForceID"), true).toBool();
    if (isNew) {
        for (QWidget* field : std::initializer_list<QWidget*>{surname_tf, physical_tf, postal_tf, email_tf})
            mark(field, false);
    }

    // A company or informal entry may lack a title or initials. Answer 0 is the first button,
    // "Yes", and lets the checks go on; any other answer ends them with a warning.
    if (title_tf->text().isEmpty() || initials_tf->text().isEmpty()) {
        const int answer = DialogSeam::question(this, isNew ? QStringLiteral("New Client") : caption,
                                                tr("Is this an Informal or Company entry ?"),
                                                {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1, 1,
                                                QMessageBox::Information);
        if (answer != 0) {
            DialogSeam::warning(this, caption, fieldList(false, forceEmail));
            return false;
        }
    }

    bool incomplete = false;
    // The loop runs through all three fields instead of stopping at the first gap, so a new
    // client's form shows each missing one at once. On an update the gap still blocks the store,
    // but these fields are not coloured.
    for (QWidget* field : std::initializer_list<QWidget*>{surname_tf, physical_tf, postal_tf}) {
        if (!ClientFields::typed(field).isEmpty())
            continue;
        incomplete = true;
        if (isNew)
            mark(field, true);
    }
    if (forceEmail && email_tf->text().isEmpty()) {
        incomplete = true;
        mark(email_tf, true);
    }
    // The ID mark is not among those cleared at the start, so it is taken off here once the field
    // is filled in or no longer required.
    if (forceId && idno_tf->text().isEmpty()) {
        incomplete = true;
        mark(idno_tf, true);
    } else {
        mark(idno_tf, false);
    }
    if (incomplete) {
        DialogSeam::warning(this, caption, fieldList(forceId, forceEmail));
        return false;
    }

    // An optional address may stay empty, but one that is given must be well formed. An update is
    // therefore refused as long as the loaded address is malformed, even if the user changed
    // something else.
    if (!email_tf->text().isEmpty() && !isEmailAddress(email_tf->text())) {
        mark(email_tf, true);
        DialogSeam::warning(this, caption, QStringLiteral("The Email address you entered is invalid, please try again"));
        return false;
    }
    return true;
}

// Fills the row with the texts that the INSERT and UPDATE bind. On false a discount was refused
// and its message shown; the row is then only partly filled and must not be stored.
bool Client::readRow(Row* row, const QString& caption)
{
    // Stored trimmed, as the page always stored its texts; the driver takes the rest as typed.
    row->surname = utils->rot13(ClientFields::stored(surname_tf));
    row->initials = ClientFields::stored(initials_tf);
    row->title = ClientFields::stored(title_tf);
    row->physical = ClientFields::stored(physical_tf);
    row->postal = ClientFields::stored(postal_tf);
    row->email = ClientFields::stored(email_tf);
    row->idno = ClientFields::stored(idno_tf);
    row->telHome = ClientFields::stored(telh_tf);
    row->telWork = ClientFields::stored(telw_tf);
    row->cell = ClientFields::stored(cell_tf);
    row->notes = ClientFields::stored(notes_tf);
    row->vatNo = ClientFields::stored(vatno_tf);
    row->badDebt = flagText(bad_tb);
    row->language = flagText(alt_tb);
    row->interest = flagText(interest_tb);
    row->popia = flagText(popia_tb);
    // Unlike the flags above, this one needs a real "N", since fillInDetails tests for that
    // letter.
    row->handOver = handed_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    row->statement = comboBox1->currentIndex() == 0 ? QStringLiteral("E") : QStringLiteral("M");
    row->satellite = satellite ? QStringLiteral("Y") : QStringLiteral("N");
    const QPair<QLineEdit*, QString*> discounts[] = {
        {discountG_tf, &row->discount}, {discountM_tf, &row->medDiscount}, {discountS_tf, &row->servDiscount}};
    for (const auto& d : discounts) {
        QString message;
        // Stops at the first discount refused, so the user sees one message at a time.
        if (!TypedNumber::discount(d.first->text(), d.second, &message)) {
            DialogSeam::warning(this, caption, message);
            return false;
        }
    }
    return true;
}

// The return value tells whether the look-up ran, and found tells whether a client has the number;
// no match gives true with found false. The holder is filled only on a match. The comparison is on
// the text, so "012 345" does not find "012345". If several clients share the number, one of them
// is reported.
bool Client::findHomeNumber(const QString& number, HomeNumberHolder* holder, bool* found)
{
    *found = false;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT Title, Initials, Surname, AccountNumber FROM Owner WHERE TelHome=? LIMIT 1"));
    query.addBindValue(number.trimmed());
    if (!query.exec()) {
        utils->showDBError(query);
        return false;
    }
    if (!query.next())
        return true;
    *found = true;
    holder->title = Utility::storedText(query.value(0));
    holder->initials = Utility::storedText(query.value(1));
    holder->surname = utils->rot13(Utility::storedText(query.value(2)));
    holder->account = query.value(3).toInt();
    return true;
}

// Runs the checks and questions for a new client in order, and any refusal ends it before anything
// is written.
void Client::newClient()
{
    const QString caption = QStringLiteral("Clinova - New Client");
    if (!checkFields(true, caption))
        return;
    Row row;
    // This row is not stored; reading it here catches a bad discount before the user is asked to
    // confirm. storeNewClient reads the fields again.
    if (!readRow(&row, caption))
        return;

    if (!telh_tf->text().isEmpty()) {
        HomeNumberHolder holder;
        bool found = false;
        // A failed look-up was shown; the test is passed as if nothing were found.
        if (findHomeNumber(telh_tf->text(), &holder, &found) && found) {
            // Rich text: the values show as typed, whatever characters they hold.
            const QString warning =
                tr("<font color=\"red\">Warning, %1 %2 %3 Account No. %4\nhas the same phone number <b>%5</b>. "
                   "Are you sure you want\nto add this new client with duplicate information ?</font>")
                    .arg(holder.title.toHtmlEscaped(), holder.initials.toHtmlEscaped(), holder.surname.toHtmlEscaped(),
                         QString::number(holder.account), telh_tf->text().toHtmlEscaped());
            if (DialogSeam::question(this, QStringLiteral("New Client"), warning,
                                     {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1, 1, QMessageBox::Warning)
                != 0) {
                DialogSeam::information(this, QStringLiteral("New Client"), QStringLiteral("Operation cancelled"));
                return;
            }
        }
    }

    // Passing the three texts in one arg call fills the markers in a single pass, so a "%2" typed
    // in a name is not replaced by the next text.
    const QString confirm = tr("Confirm that you wish to add a new client %1 %2 %3")
                                .arg(title_tf->text(), initials_tf->text(), surname_tf->text());
    if (DialogSeam::question(this, QStringLiteral("New Client"), confirm, {QStringLiteral("&Yes"), QStringLiteral("&No")},
                             1, 1, QMessageBox::Information)
        != 0) {
        DialogSeam::information(this, QStringLiteral("New Client"), QStringLiteral("Operation cancelled"));
        return;
    }

    const int account = storeNewClient();
    if (account > 0)
        emit newUpdateDB(account);
}

// Writes the client, its pseudo-patient and the opening Journal row as one transaction and returns
// the new account number, or -1 when the fields or the database refuse.
int Client::storeNewClient()
{
    Row row;
    if (!readRow(&row, QStringLiteral("Clinova - New Client")))
        return -1;
    // One date from the station's clock: the client's Created and the pseudo-patient's birthday.
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    int account = -1;
    const TxResult stored = utils->transact([&](DbWork& w) {
        // Reset inside the lambda, so that no run of it can leave behind a number from an earlier
        // one.
        account = -1;
        if (!w.exec(QStringLiteral("INSERT INTO Owner (Surname, Initials, Title, PhysAddr, PostalAddr, Email, IDno, "
                                   "TelHome, TelWork, Cell, Notes, BadDebt, Language, Discount, MedDiscount, "
                                   "ServDiscount, Satellite, Created, VatNo, Interest, Statement, Popia, HandOver) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {row.surname, row.initials, row.title, row.physical, row.postal, row.email, row.idno, row.telHome,
                     row.telWork, row.cell, row.notes, row.badDebt, row.language, row.discount, row.medDiscount,
                     row.servDiscount, row.satellite, today, row.vatNo, row.interest, row.statement, row.popia,
                     row.handOver}))
            return false;
        // Taken before the next INSERT, because MySQL's last id would then be the patient's. Both
        // rows below need this number.
        const qint64 newAccount = w.lastId(QStringLiteral("owner_accountnumber_seq"));
        if (newAccount < 0) {
            qDebug("Damm error..");
            return false;
        }
        // The pseudo-patient that carries the client's merchandise sales.
        if (!w.exec(QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, "
                                   "BirthDay, Danger, Status) VALUES (?, 'Merchandise', '', ' ', ' ', ' ', ' ', ?, 'N', 'A')"),
                    {int(newAccount), today}))
            return false;
        const qint64 pet = w.lastId(QStringLiteral("patient_petnumber_seq"));
        if (pet < 0)
            return false;
        // The account's opening row, dated by the database's own date (no time of day).
        const QString dbToday = w.isPostgres() ? QStringLiteral("CURRENT_DATE") : QStringLiteral("CURDATE()");
        // The date is put into the text because a bound value cannot carry an SQL expression.
        // MyNumber receives the pseudo-patient's number, which is why the patient has to be
        // inserted first.
        if (!w.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, MyNumber, Status) "
                                   "VALUES (?, 'CR', %1, ?, 'P')")
                        .arg(dbToday),
                    {int(newAccount), int(pet)}))
            return false;
        account = int(newAccount);
        return true;
    });
    // The lambda may have set account and the transaction may still fail, so the transaction's
    // result decides.
    return stored ? account : -1;
}

// An account number of -1 means that no client is selected. Unlike newClient, this path neither
// looks for a shared home number nor asks for confirmation.
void Client::updateClient()
{
    const QString caption = QStringLiteral("Clinova - Update Client");
    const int account = utils->getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(this, caption, QStringLiteral("You must select a client before you can execute an update"));
        return;
    }
    if (!checkFields(false, caption))
        return;
    if (storeClient(account))
        emit updateDB();
}

// Overwrites the whole client row with the fields, so the form must hold this account's values
// when it is called. Created is left alone, while Satellite takes this station's setting.
bool Client::storeClient(int account)
{
    Row row;
    if (!readRow(&row, QStringLiteral("Clinova - Update Client")))
        return false;
    // Values are bound by position and the column order differs from the INSERT's: VatNo follows
    // Notes here, for example. Keep both lists in step, with the account last for the WHERE.
    return bool(utils->transact([&](DbWork& w) {
        return w.exec(QStringLiteral("UPDATE Owner SET Surname=?, Initials=?, Title=?, PhysAddr=?, PostalAddr=?, "
                                     "Email=?, IDno=?, TelHome=?, TelWork=?, Cell=?, Notes=?, VatNo=?, BadDebt=?, "
                                     "Language=?, Popia=?, HandOver=?, Discount=?, MedDiscount=?, ServDiscount=?, "
                                     "Satellite=?, Interest=?, Statement=? WHERE AccountNumber=?"),
                      {row.surname, row.initials, row.title, row.physical, row.postal, row.email, row.idno,
                       row.telHome, row.telWork, row.cell, row.notes, row.vatNo, row.badDebt, row.language, row.popia,
                       row.handOver, row.discount, row.medDiscount, row.servDiscount, row.satellite, row.interest,
                       row.statement, account});
    }));
}

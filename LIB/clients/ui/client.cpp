/*
 * Moves a client's data between the page's widgets and a ClientStore::Record and decides whether
 * it may be stored. For a new client the slot checks the fields, then the store's rules, then
 * looks for another client with the same home number, asks for confirmation and calls the store
 * method; an update goes from the field checks straight to storing. The store methods build their
 * record from the widgets at the moment of writing, so nothing may alter the fields between check
 * and store. The signals follow a successful write. Whether a field is marked is kept in its
 * background colour alone.
 */
#include "client.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>

#include "clientfields.h"
#include "decimalvalidator.h"
#include "dialogseam.h"
#include "limitvalidator.h"
#include "ovedit.h"
#include "utility.h"

namespace {
// The two flags are independent, which gives four texts; a change to the common part has to be
// made in each.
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
    satellite = ClientFields::setting(QStringLiteral("/Global/DBSatellite"), QString()).toString() == QLatin1String("Y");
    clearAll();

    connect(new_pb, &QPushButton::clicked, this, &Client::newClient);
    connect(change_pb, &QPushButton::clicked, this, &Client::updateClient);
    // textChanged also fires for text set by the program, so showing a client whose stored address
    // is malformed marks the field at once, and clearing the field takes the mark away.
    connect(email_tf, &QLineEdit::textChanged, this, &Client::validateEmail);

    surname_tf->setValidator(new LimitValidator(surname_tf, "surnameValidator", 128, true));
    initials_tf->setValidator(new LimitValidator(initials_tf, "initialsValidator", 30, true));
    title_tf->setValidator(new LimitValidator(title_tf, "titleValidator", 4, true));
    // Digits, blanks, plus and minus; the minus stands last in the brackets and so is a plain
    // character, not a range.
    const QRegularExpression telephone(QStringLiteral("[0-9 +-]+"));
    for (QLineEdit* tel : {telh_tf, telw_tf, cell_tf})
        tel->setValidator(new QRegularExpressionValidator(telephone, tel));
    // Limits typing to 0 to 100 with two decimals. Values set by showRecord pass the validator by.
    for (QLineEdit* discount : {discountG_tf, discountM_tf, discountS_tf})
        discount->setValidator(new DecimalValidator(100, 0, 2, discount, "discountValidator"));
}

Client::~Client() = default;

// These are the starting values of a new client: discounts of "0.00", with interest and popia
// switched on and the other boxes off. What is left untouched here would be carried from the
// client shown before into the next new one.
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

// Three outcomes: a failed read is shown and the fields stay, an unknown account also leaves the
// fields alone, and a found record replaces their contents.
void Client::fillInDetails(int account)
{
    ClientStore::Record shown;
    bool found = false;
    StoreError failure;
    if (!ClientStore::read(account, &shown, &found, &failure)) {
        utils->showDBError(failure.error, failure.statement);
        return;
    }
    if (found)
        showRecord(shown);
}

// The counterpart of showRecord. A field added to one must be added to the other: if it were read
// here but not shown there, an update would write the value left over from the previous client.
ClientStore::Record Client::record() const
{
    ClientStore::Record r;
    r.surname = ClientFields::typed(surname_tf);
    r.initials = ClientFields::typed(initials_tf);
    r.title = ClientFields::typed(title_tf);
    r.physical = ClientFields::typed(physical_tf);
    r.postal = ClientFields::typed(postal_tf);
    r.email = ClientFields::typed(email_tf);
    r.idno = ClientFields::typed(idno_tf);
    r.telHome = ClientFields::typed(telh_tf);
    r.telWork = ClientFields::typed(telw_tf);
    r.cell = ClientFields::typed(cell_tf);
    r.notes = ClientFields::typed(notes_tf);
    r.vatNo = ClientFields::typed(vatno_tf);
    r.badDebt = bad_tb->isChecked();
    r.altLanguage = alt_tb->isChecked();
    r.interest = interest_tb->isChecked();
    r.popia = popia_tb->isChecked();
    r.handedOver = handed_tb->isChecked();
    // Position 0 means no; any other position counts as mid-month. showRecord selects position 1
    // for it.
    r.midMonth = comboBox1->currentIndex() != 0;
    // The discounts are handed over as typed, without conversion on the page, so a decimal comma
    // is still in the text when the store gets it.
    r.discount = discountG_tf->text();
    r.medDiscount = discountM_tf->text();
    r.servDiscount = discountS_tf->text();
    return r;
}

void Client::showRecord(const ClientStore::Record& r)
{
    surname_tf->setText(r.surname);
    initials_tf->setText(r.initials);
    title_tf->setText(r.title);
    physical_tf->setPlainText(r.physical);
    postal_tf->setPlainText(r.postal);
    email_tf->setText(r.email);
    idno_tf->setText(r.idno);
    telh_tf->setText(r.telHome);
    telw_tf->setText(r.telWork);
    notes_tf->setPlainText(r.notes);
    bad_tb->setChecked(r.badDebt);
    alt_tb->setChecked(r.altLanguage);
    discountG_tf->setText(r.discount);
    discountM_tf->setText(r.medDiscount);
    discountS_tf->setText(r.servDiscount);
    cell_tf->setText(r.cell);
    vatno_tf->setText(r.vatNo);
    interest_tb->setChecked(r.interest);
    comboBox1->setCurrentIndex(r.midMonth ? 1 : 0);
    popia_tb->setChecked(r.popia);
    handed_tb->setChecked(r.handedOver);
}

bool Client::isEmailAddress(const QString& text)
{
    // Anchoring makes the whole text match, so an address inside a longer text is refused. The
    // capitals in the pattern cover small letters through the case option. The part after the last
    // dot takes 2 to 7 letters: "za" passes, "technology" with ten does not. The expression is
    // static and thus built once.
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,7}\\b")),
        QRegularExpression::CaseInsensitiveOption);
    return address.match(text).hasMatch();
}

// Reads the state back from the palette, so it holds as long as mark is what sets this colour.
bool Client::isMarked(const QWidget* field)
{
    return field->palette().color(QPalette::Base) == markColour();
}

void Client::mark(QWidget* field, bool on)
{
    QPalette p = field->palette();
    // The normal colour is borrowed from the home telephone field, which must itself stay
    // unmarked; otherwise taking a mark away would paint the field in the mark colour.
    p.setColor(QPalette::Base, on ? markColour() : telh_tf->palette().color(QPalette::Base));
    field->setPalette(p);
}

void Client::validateEmail(const QString& text)
{
    // An empty field is not marked while typing; whether an address is required is decided in
    // checkFields.
    mark(email_tf, !text.isEmpty() && !isEmailAddress(text));
}

// Runs from the informal-entry question through the required fields to the form of the address,
// with at most one warning for a failed check. The surname and the two addresses are marked for a
// new client alone; email and ID are marked in both cases.
bool Client::checkFields(bool isNew, const QString& caption)
{
    // Both requirements hold when the setting is absent, as the default is true.
    const bool forceEmail = ClientFields::setting(QStringLiteral("/Global/ForceEmail"), true).toBool();
    const bool forceId = ClientFields::setting(QStringLiteral("/Global/ForceID"), true).toBool();
    if (isNew) {
        // Takes away the marks of an earlier attempt, so that what is marked afterwards belongs to
        // this one. The ID field is missing here because it is set or reset further down in either
        // case.
        for (QWidget* field : std::initializer_list<QWidget*>{surname_tf, physical_tf, postal_tf, email_tf})
            mark(field, false);
    }

    // Title and initials may stay empty if the user confirms an informal or company entry. An
    // answer other than 0, the first button, ends the check.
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
    // The loop does not stop at the first empty field, so the user sees all the gaps at once.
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

    // The form is tested even when no address is required: an empty field passes, a malformed one
    // does not.
    if (!email_tf->text().isEmpty() && !isEmailAddress(email_tf->text())) {
        mark(email_tf, true);
        DialogSeam::warning(this, caption, QStringLiteral("The Email address you entered is invalid, please try again"));
        return false;
    }
    return true;
}

// Applies the store's own rules before any question is put, so the user is not asked to confirm a
// client that would then be refused. *r is filled in both cases.
bool Client::readRecord(ClientStore::Record* r, const QString& caption)
{
    *r = record();
    QString message;
    if (ClientStore::check(*r, &message))
        return true;
    DialogSeam::warning(this, caption, message);
    return false;
}

// A refusal is about the data and is shown as a warning with its own text; other failures go to
// the common display for transaction errors.
void Client::showFailure(const TxResult& result, const QString& caption)
{
    if (ClientStore::isRefusal(result))
        DialogSeam::warning(this, caption, result.message);
    else
        utils->showTxError(result);
}

// The return value tells whether the look-up worked, *found whether it met a client. Both are
// needed: true with *found false means that the number is free.
bool Client::findHomeNumber(const QString& number, HomeNumberHolder* holder, bool* found)
{
    StoreError failure;
    if (ClientStore::findHomeNumber(number, holder, found, &failure))
        return true;
    utils->showDBError(failure.error, failure.statement);
    return false;
}

void Client::newClient()
{
    const QString caption = QStringLiteral("Clinova - New Client");
    if (!checkFields(true, caption))
        return;
    // Used for the check alone; storeNewClient builds its own record from the fields.
    ClientStore::Record checked;
    if (!readRecord(&checked, caption))
        return;

    // An empty number is not looked up, so clients without a telephone are not reported as
    // duplicates of one another.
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
            // A shared number is a warning, not a bar: with "Yes" (0) the client can still be
            // added, after the confirmation below.
            if (DialogSeam::question(this, QStringLiteral("New Client"), warning,
                                     {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1, 1, QMessageBox::Warning)
                != 0) {
                DialogSeam::information(this, QStringLiteral("New Client"), QStringLiteral("Operation cancelled"));
                return;
            }
        }
    }

    // One arg call fills the three places in a single pass, so a "%2" typed into the title is
    // shown as typed.
    const QString confirm = tr("Confirm that you wish to add a new client %1 %2 %3")
                                .arg(title_tf->text(), initials_tf->text(), surname_tf->text());
    if (DialogSeam::question(this, QStringLiteral("New Client"), confirm, {QStringLiteral("&Yes"), QStringLiteral("&No")},
                             1, 1, QMessageBox::Information)
        != 0) {
        DialogSeam::information(this, QStringLiteral("New Client"), QStringLiteral("Operation cancelled"));
        return;
    }

    // -1 means that the write failed and the reason has been shown; no signal is sent then.
    const int account = storeNewClient();
    if (account > 0)
        emit newUpdateDB(account);
}

// Makes no field checks and asks nothing; newClient does that beforehand. A failure is shown here,
// so the caller need not report it again.
int Client::storeNewClient()
{
    const QString caption = QStringLiteral("Clinova - New Client");
    int account = -1;
    const TxResult stored = ClientStore::insert(record(), satellite, &account);
    if (!stored)
        showFailure(stored, caption);
    return stored ? account : -1;
}

void Client::updateClient()
{
    const QString caption = QStringLiteral("Clinova - Update Client");
    // The client to change is the one selected in the program, not one remembered by this page.
    const int account = utils->getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(this, caption, QStringLiteral("You must select a client before you can execute an update"));
        return;
    }
    // The store's rules are not tried separately here; a refusal comes back from the update and is
    // shown by storeClient.
    if (!checkFields(false, caption))
        return;
    if (storeClient(account))
        emit updateDB();
}

// Leaves the signal to the caller, so it can be used without telling the host of the change.
bool Client::storeClient(int account)
{
    const TxResult stored = ClientStore::update(account, record(), satellite);
    if (!stored)
        showFailure(stored, QStringLiteral("Clinova - Update Client"));
    return bool(stored);
}

// The "&Permissions" page: operators and their rights. A code is set here but never shown: the
// code field stays empty when an operator is selected, the confirmation masks what was typed,
// and only the code's hash is stored (OperatorStore).
#include "admin.h"

#include <QSqlQuery>

#include "codehash.h"
#include "dialogseam.h"
#include "operatorstore.h"
#include "ovlistitem.h"
#include "permissionvocabulary.h"
#include "utility.h"

// Null, not merely empty, when no row is current: reloadData tests for null to tell that there is
// no selection to bring back.
QString Admin::selectedUser() const
{
    const QListWidgetItem* current = users_list->currentItem();
    return current ? current->text() : QString();
}

// True tells the caller to stop, and covers two cases: the code is taken, or the check itself
// failed. The user has been told of either here, so callers return without a message of their own.
// newUser passes a null except, updateUserId the stored code of the selected operator.
bool Admin::codeRefused(const QString& code, const QString& except, const QString& caption)
{
    bool ok = false;
    QSqlQuery failed;
    const bool inUse = OperatorStore::codeInUse(code, except, &ok, &failed);
    if (!ok) {
        utils->showDBError(failed);
        return true;
    }
    if (inUse)
        DialogSeam::warning(this, caption, tr("That code is already in use. Choose another code."));
    return inUse;
}

// Rebuilds the list of operators from the store, then brings back the selection and its details. A
// failed read returns before the list is cleared, so the old names stay. The selected name is read
// first, since clearing drops the current row.
void Admin::reloadData()
{
    const QString remembered = selectedUser();
    users_list->setFocus();
    QStringList names;
    QSqlQuery failed;
    if (!OperatorStore::names(&names, &failed)) {
        utils->showDBError(failed);
        return;
    }
    // Listeners must not react to the clearing and refilling; userSelected is called once by hand
    // at the end instead. The former state is put back afterwards, in case the signals were
    // blocked already.
    const bool blocked = users_list->blockSignals(true);
    users_list->clear();
    // Stays -1 when nothing was selected or the name has gone, as after deleteUser; then no row is
    // selected here and userSelected is not called.
    int position = -1;
    for (const QString& name : std::as_const(names)) {
        users_list->addItem(name);
        if (!remembered.isNull() && name == remembered)
            position = users_list->count() - 1;
    }
    if (position >= 0)
        users_list->setCurrentRow(position);
    users_list->blockSignals(blocked);
    if (position >= 0)
        userSelected(remembered);
}

void Admin::userSelected(const QString& name)
{
    OperatorStore::Details details;
    bool found = false;
    QSqlQuery failed;
    if (!OperatorStore::details(name, &details, &found, &failed)) {
        utils->showDBError(failed);
        return;
    }
    if (found) {
        // Kept for updateUserId and deleteUser, which pass it to the store; it must belong to the
        // operator selected in the list.
        selectedOperatorCode = details.storedCode;
        userCode_tf->clear();
        initials_tf->setText(details.initials);
        checkBox6->setChecked(details.diary);
        lineEdit45->setText(details.commission);
    }

    QList<QPair<QString, QString>> rights;
    if (!OperatorStore::rights(name, &rights, &failed)) {
        utils->showDBError(failed);
        return;
    }
    perms_list->clear();
    // Each row gets the one before it, so that the list keeps the order in which the rights were
    // read.
    QTreeWidgetItem* last = nullptr;
    for (const auto& right : std::as_const(rights)) {
        auto* row = new OvListItem(perms_list, last);
        row->setText(0, right.first);
        row->setText(1, right.second);
        last = row;
    }
}

// The second argument tells whether the first tax has a name, read from the page's field at each
// call. The old entries go first because addItems appends.
void Admin::classChanged(int index)
{
    desc_combo->clear();
    desc_combo->addItems(PermissionVocabulary::descriptions(index, !Tax1Name->text().isEmpty()));
}

// Asks for name, initials and code in turn; a cancel, an empty answer or a refused value ends it
// at once, and nothing is stored before OperatorStore::create.
void Admin::newUser()
{
    const QString caption = QStringLiteral("New User");
    const QString cancelled = tr("Operation cancelled");
    bool ok = false;
    const QString name = DialogSeam::getText(this, caption, tr("Enter the new users name"), QLineEdit::Normal, QString(), &ok).trimmed();
    if (!ok || name.isEmpty()) {
        DialogSeam::information(this, caption, cancelled);
        return;
    }
    const QString initials
        = DialogSeam::getText(this, caption, tr("Enter the users initials"), QLineEdit::Normal, QString(), &ok).trimmed().toUpper();
    if (!ok || initials.isEmpty()) {
        DialogSeam::information(this, caption, cancelled);
        return;
    }
    // Initials of their own, before the code is asked: the sales are counted by them.
    bool read = false;
    QSqlQuery failed;
    // Only the first three characters are checked and later stored: "drsm" becomes "DRSM" and then
    // "DRS". Both places must cut alike, or initials could be stored that were not checked.
    const QString holder = OperatorStore::initialsHolder(initials.left(3), QString(), &read, &failed);
    if (!read) {
        utils->showDBError(failed);
        return;
    }
    if (!holder.isNull()) {
        DialogSeam::warning(this, caption, OperatorStore::initialsInUseText(initials.left(3), holder));
        return;
    }
    // Not trimmed, unlike the name and the initials: spaces around a code are kept as typed.
    const QString code = DialogSeam::getText(this, caption, tr("Enter the user code"), QLineEdit::Password, QString(), &ok);
    if (!ok || CodeHash::isBlank(code)) {
        DialogSeam::information(this, caption, cancelled);
        return;
    }
    if (codeRefused(code, QString(), caption))
        return;

    OperatorStore::Operator op;
    op.name = name;
    op.initials = initials.left(3);
    op.code = code;
    op.diary = checkBox6->isChecked();
    op.commission = utils->strNum(lineEdit45->text());
    const TxResult result = OperatorStore::create(op, PermissionVocabulary::fullGrant(!Tax1Name->text().isEmpty()));
    if (!result) {
        utils->showTxError(result);
        return;
    }
    classChanged(0);
    reloadData();
}

void Admin::updateUserId()
{
    const QString caption = tr("Update User");
    const QString name = selectedUser();
    if (users_list->currentRow() < 0) {
        DialogSeam::warning(this, caption, tr("You must have a user selected to perform an update"));
        return;
    }
    const QString code = userCode_tf->text();
    // An empty field is let through, as userSelected leaves it so and the user may be changing
    // only the other fields; a code that was typed but is blank is refused.
    if (!code.isEmpty() && CodeHash::isBlank(code)) {
        DialogSeam::warning(this, caption, tr("A user code may not be blank."));
        return;
    }
    {
        bool read = false;
        QSqlQuery failed;
        // The stored code marks the operator being changed, so that keeping their own initials is
        // not taken for a clash.
        const QString holder = OperatorStore::initialsHolder(initials_tf->text(), selectedOperatorCode, &read, &failed);
        if (!read) {
            utils->showDBError(failed);
            return;
        }
        if (!holder.isNull()) {
            DialogSeam::warning(this, caption, OperatorStore::initialsInUseText(initials_tf->text(), holder));
            initials_tf->setFocus();
            initials_tf->selectAll();
            return;
        }
    }
    // The code shows as one star for each character typed, "abcd" as ****. All four texts go in
    // with one arg call, so a "%2" inside a name is not taken for a marker.
    if (!confirmed(caption,
            tr("Confirm that you will update user '%1'\nto have a new user Code %2,Initials %3, and Commission %4")
                .arg(name, QString(code.size(), QLatin1Char('*')), initials_tf->text(), lineEdit45->text())))
        return;
    if (!code.isEmpty() && codeRefused(code, selectedOperatorCode, caption))
        return;

    OperatorStore::Operator op;
    op.name = name;
    op.initials = initials_tf->text().trimmed();
    op.code = code;
    op.diary = checkBox6->isChecked();
    op.commission = utils->strNum(lineEdit45->text());
    const TxResult result = OperatorStore::update(selectedOperatorCode, op);
    if (!result) {
        utils->showTxError(result);
        return;
    }
    reloadData();
}

void Admin::deleteUser()
{
    const QString caption = tr("Delete User");
    if (users_list->currentRow() < 0) {
        DialogSeam::warning(this, caption, tr("You must have a user selected to perform a delete"));
        return;
    }
    const QString name = selectedUser();
    // AdminStartup::logOn admits only this operator, so without it nobody could log on to this
    // program again.
    if (name == QLatin1String("admin")) {
        DialogSeam::warning(this, caption, tr("You may not delete the administrator"));
        return;
    }
    if (!confirmed(caption, tr("Confirm that you will remove user '%1' from the system").arg(name)))
        return;
    const TxResult result = OperatorStore::remove(name, selectedOperatorCode);
    if (!result) {
        utils->showTxError(result);
        return;
    }
    reloadData();
}

void Admin::newPermission()
{
    const QString caption = tr("Add Permission");
    if (users_list->currentRow() < 0) {
        DialogSeam::warning(this, tr("New Permission"), tr("You must have a user selected to allocate a permission"));
        return;
    }
    const QString name = selectedUser();
    // The class goes to the store as the word for its index, not as the text shown; the
    // description is the shown text itself.
    const QString cls = PermissionVocabulary::classWord(class_combo->currentIndex());
    const QString description = desc_combo->currentText();
    bool read = false;
    QSqlQuery failed;
    const bool held = OperatorStore::hasRight(name, cls, description, &read, &failed);
    if (!read) {
        utils->showDBError(failed);
        return;
    }
    if (held) {
        DialogSeam::information(this, caption, tr("User %3 already has permission '%1 : %2'").arg(cls, description, name));
        return;
    }
    if (!confirmed(caption, tr("Confirm that you will add  '%1 : %2' to user '%3'").arg(cls, description, name)))
        return;
    if (!OperatorStore::grant(name, cls, description, &failed)) {
        utils->showDBError(failed);
        return;
    }
    reloadData();
}

void Admin::deletePermission()
{
    const QString caption = tr("Delete Permission");
    QTreeWidgetItem* row = perms_list->currentItem();
    if (!row) {
        DialogSeam::warning(this, caption, tr("To delete a permission it must be selected in the list"));
        return;
    }
    const QString name = selectedUser();
    if (!confirmed(caption, tr("Confirm that you will remove '%1 : %2' from user '%3'").arg(row->text(0), row->text(1), name)))
        return;
    QSqlQuery failed;
    // The row's texts must be used before reloadData, which through userSelected clears the list
    // and deletes the row.
    if (!OperatorStore::revoke(name, row->text(0), row->text(1), &failed)) {
        utils->showDBError(failed);
        return;
    }
    reloadData();
}

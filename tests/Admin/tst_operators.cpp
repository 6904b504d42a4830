// The operators page on each dialect: a new operator with the full grant in vocabulary order,
// codes stored as hashes and never shown, a code in use refused, a changed code that logs on
// with the same rights, the administrator kept, and rights matched by the exact name.
#include <QtTest>

#include "adminfixture.h"
#include "codehash.h"
#include "operatorstore.h"
#include "permissionvocabulary.h"

using namespace AdminFixture;

namespace {
// Held in plain text because codeInUseRefused types it again to provoke the clash; the database
// receives only its hash.
const QString adminCode = QStringLiteral("admin-code-1");

// An operator row with initials of its own ("X1", "X2" ... unless given): every operator has
// initials no other has.
bool addOperator(const QString& name, const QString& code, QString initials = QString())
{
    // The counter runs on through all tests of the process. The remainder keeps the initials
    // within three characters: the 99th operator gets X99, the 100th X0 and the 101st X1 again,
    // which does no harm unless both are in the same practice.
    static int next = 0;
    // Only a null string means "not given"; an empty string passed on purpose is stored as it is.
    if (initials.isNull())
        initials = QStringLiteral("X%1").arg(++next % 100);
    // The hash goes into the id column. The single right Utility:Backup gives the tests a known
    // starting list, and it is written only if the operator row was.
    return run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,Commission,id) VALUES (?,?,'Y',0,?)"),
               {name, initials, CodeHash::hash(code)})
        && run(QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES (?,'Utility','Backup')"), {name});
}

// An exact match keeps "admin" and "Admin" apart. A failed check leaves only this helper, and the
// calling test runs on. Selecting the user who is already current changes nothing, so tests that
// need the fields loaded afresh go to another user first.
void selectUser(Admin& w, const QString& name)
{
    const QList<QListWidgetItem*> found = w.users_list->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    w.users_list->setCurrentItem(found.first());
}

// No dialog or field ever shows the code.
void neverShown(Admin& w, const QString& code)
{
    // Looks at both the text and the returned value of the dialogs still in the history, so
    // clearHistory() narrows what is covered.
    for (const DialogSeam::Record& r : DialogSeam::history())
        QVERIFY2(!r.text.contains(code) && !r.value.contains(code), qPrintable(r.text));
    QVERIFY(w.userCode_tf->text().isEmpty() || w.userCode_tf->echoMode() == QLineEdit::Password);
}

// Reads all rights and compares the names here instead of in a WHERE clause, because a database
// whose collation ignores case would mix the rights of "admin" and "Admin". The order by keynum is
// what lets callers compare the sequence and not just the set.
QStringList rightsOf(const QString& name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT Class, Description, Operator FROM Permissions ORDER BY keynum"));
    q.exec();
    QStringList rights;
    while (q.next())
        if (Utility::storedText(q.value(2)) == name)
            rights << Utility::storedText(q.value(0)) + QLatin1Char(':') + Utility::storedText(q.value(1));
    return rights;
}
} // namespace

// Each test seeds operators with addOperator() before window(), so the list is filled when the
// page opens. It then selects a user, sets the fields, puts the dialog replies into script() and
// calls the page's method. Results are checked on three sides: the dialogs shown, the stored rows,
// and the rights read through rightsOf(). As messages() includes confirmations, an exact list of
// one refusal also proves that no confirmation was asked.
class TestOperators : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addDialectRows(); }

    void newOperatorGrant_data()
    {
        QTest::addColumn<QString>("taxName");
        QTest::addColumn<int>("rows");
        // A named first tax adds three rights to the grant: 84 + 3 = 87.
        QTest::newRow("first tax named") << "VAT" << 87;
        QTest::newRow("no first tax") << "" << 84;
    }
    void newOperatorGrant()
    {
        ADMIN_START(db);
        QFETCH(QString, taxName);
        QFETCH(int, rows);
        QVERIFY(addOperator(QStringLiteral("admin"), adminCode));
        // Set before the window is built, which reads the tax name when it opens.
        QVERIFY(run(QStringLiteral("UPDATE SysInfo SET Tax1Name=?"), {taxName}));
        auto w = window();
        QCOMPARE(w->Tax1Name->text(), taxName);
        // Box off and commission field empty are the input behind the stored Diary "N" and
        // Commission 0 checked below.
        w->checkBox6->setChecked(false);
        w->lineEdit45->clear();
        const QString code = QStringLiteral("s3cret-Kode");
        // The replies are used in this order: name, initials, code. The apostrophe in the name
        // would break a statement pasted together from text.
        script().texts = {QStringLiteral("Mary O'Brien"), QStringLiteral("mob"), code};
        w->newUser();
        QCOMPARE(messages(), QStringList());
        const QStringList rights = rightsOf(QStringLiteral("Mary O'Brien"));
        QCOMPARE(rights.size(), rows);
        QStringList expected;
        for (const auto& right : PermissionVocabulary::fullGrant(!taxName.isEmpty()))
            expected << right.first + QLatin1Char(':') + right.second;
        // Compares the whole sequence, so a right in the wrong place fails as surely as a missing
        // one.
        QCOMPARE(rights, expected);
        QCOMPARE(rights.first(), taxName.isEmpty() ? QStringLiteral("Dispense:Goods") : QStringLiteral("Dispense:Tax Controls"));
        QCOMPARE(rights.last(), QStringLiteral("Stock:Cost Price View"));

        // "mob" was typed, but a new operator's initials are stored in capitals. "Update" differs:
        // changedCodeLogsOn expects "sb" to stay as typed.
        const QString stored = Utility::storedText(value(QStringLiteral("SELECT id FROM Operators WHERE Initials='MOB'")));
        QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
        // The stored text cannot be compared with the code directly; only verify() can tell that
        // the two belong together.
        QVERIFY(CodeHash::verify(code, stored));
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Diary FROM Operators WHERE Initials='MOB'"))), QStringLiteral("N"));
        QCOMPARE(value(QStringLiteral("SELECT Commission FROM Operators WHERE Initials='MOB'")).toDouble(), 0.0);
        QCOMPARE(w->desc_combo->itemText(0), taxName.isEmpty() ? QStringLiteral("Goods") : QStringLiteral("Tax Controls"));

        selectUser(*w, QStringLiteral("Mary O'Brien"));
        QVERIFY(w->userCode_tf->text().isEmpty());
        QCOMPARE(w->initials_tf->text(), QStringLiteral("MOB"));
        QCOMPARE(w->perms_list->topLevelItemCount(), rows);
        // Called once for the code and once for its stored hash, as neither may appear.
        neverShown(*w, code);
        neverShown(*w, stored);
    }

    void codeInUseRefused()
    {
        ADMIN_START(db);
        QVERIFY(addOperator(QStringLiteral("admin"), adminCode));
        QVERIFY(addOperator(QStringLiteral("Sue"), QStringLiteral("sue-code")));
        auto w = window();
        // Name and initials are both free, so the code alone can be the reason for the refusal.
        script().texts = {QStringLiteral("Tom"), QStringLiteral("T"), adminCode};
        w->newUser();
        QCOMPARE(messages(), QStringList{QStringLiteral("New User|That code is already in use. Choose another code.")});
        QCOMPARE(count(QStringLiteral("Operators")), 2);
        // A refused operator must leave no rights behind either.
        QCOMPARE(rightsOf(QStringLiteral("Tom")).size(), 0);

        DialogSeam::clearHistory();
        selectUser(*w, QStringLiteral("Sue"));
        w->userCode_tf->setText(adminCode);
        script().answers = {QStringLiteral("&Yes")};
        w->updateUserId();
        // The last message is taken because the confirmation may stand before it in the history.
        QCOMPARE(messages().last(), QStringLiteral("Update User|That code is already in use. Choose another code."));
        QSqlQuery q;
        // Sue's old code must still verify, which shows that the refused update did not touch her
        // hash.
        QVERIFY(q.exec(QStringLiteral("SELECT id, Operator FROM Operators")));
        while (q.next())
            if (Utility::storedText(q.value(1)) == QLatin1String("Sue"))
                QVERIFY(CodeHash::verify(QStringLiteral("sue-code"), Utility::storedText(q.value(0))));
        neverShown(*w, adminCode);
    }

    // Initials that another operator has (whatever their case) are refused by "New User" before
    // the code is asked, and by "Update"; the store refuses them too.
    void initialsInUseRefused()
    {
        ADMIN_START(db);
        QVERIFY(addOperator(QStringLiteral("admin"), adminCode));
        QVERIFY(addOperator(QStringLiteral("John Smith"), QStringLiteral("john-code"), QStringLiteral("JS")));
        QVERIFY(addOperator(QStringLiteral("Sue"), QStringLiteral("sue-code"), QStringLiteral("SB")));
        auto w = window();
        // " js " is typed below but the message says JS: the initials are trimmed and put in
        // capitals before they are compared and shown.
        const QString refused = QStringLiteral("The initials JS are already used by John Smith.\nEvery operator needs initials of "
                                               "their own: the sales and the commission are counted by them. Choose other initials.");
        script().texts = {QStringLiteral("Jane Small"), QStringLiteral(" js "), QStringLiteral("jane-code")};
        w->newUser();
        QCOMPARE(messages(), QStringList{QStringLiteral("New User|") + refused});
        // Three texts were scripted and two were used, name and initials, so one is left over.
        QCOMPARE(script().texts.size(), 1); // the code was never asked
        QCOMPARE(count(QStringLiteral("Operators")), 3);
        QCOMPARE(rightsOf(QStringLiteral("Jane Small")).size(), 0);

        // Other initials are taken.
        DialogSeam::clearHistory();
        // JSM begins with the taken JS and is accepted, so initials clash only as a whole.
        script().texts = {QStringLiteral("Jane Small"), QStringLiteral("JSM"), QStringLiteral("jane-code")};
        w->newUser();
        QCOMPARE(messages(), QStringList());
        QCOMPARE(count(QStringLiteral("Operators")), 4);

        // Update: Sue may not take JS (in any case); keeping her own initials is fine.
        DialogSeam::clearHistory();
        selectUser(*w, QStringLiteral("Sue"));
        // Here the message repeats "Js" as typed, though it clashes with the stored JS.
        w->initials_tf->setText(QStringLiteral("Js"));
        script().answers = {QStringLiteral("&Yes")};
        w->updateUserId();
        QCOMPARE(messages(), QStringList{QStringLiteral("Update User|The initials Js are already used by John Smith.\nEvery "
                                                        "operator needs initials of their own: the sales and the commission are "
                                                        "counted by them. Choose other initials.")});
        QCOMPARE(count(QStringLiteral("Operators"), QStringLiteral("Initials='SB'")), 1);
        DialogSeam::clearHistory();
        // The detour through the administrator makes Sue the newly selected user again, so her
        // stored SB replaces the refused "Js" in the field.
        selectUser(*w, QStringLiteral("admin"));
        selectUser(*w, QStringLiteral("Sue"));
        w->lineEdit45->setText(QStringLiteral("5"));
        script().answers = {QStringLiteral("&Yes")};
        w->updateUserId();
        QCOMPARE(messages().size(), 1); // the confirmation alone
        QCOMPARE(value(QStringLiteral("SELECT Commission FROM Operators WHERE Initials='SB'")).toDouble(), 5.0);

        // The store itself refuses them (a second station that asked before the first stored).
        OperatorStore::Operator op;
        // Bypasses the page and its own check. The lower-case "jsm" meets the stored JSM of Jane
        // Small, so the store has to ignore case as well.
        op.name = QStringLiteral("Jo Soap");
        op.initials = QStringLiteral("jsm");
        op.code = QStringLiteral("jo-code");
        // The store reports through its result, false with a caption and message, and the count
        // below shows that nothing was written.
        const TxResult result = OperatorStore::create(op, {});
        QVERIFY(!result);
        QCOMPARE(result.caption, QStringLiteral("New User"));
        QVERIFY(result.message.startsWith(QStringLiteral("The initials jsm are already used by Jane Small.")));
        QCOMPARE(count(QStringLiteral("Operators")), 4);
    }

    void changedCodeLogsOn()
    {
        ADMIN_START(db);
        QVERIFY(addOperator(QStringLiteral("admin"), adminCode));
        QVERIFY(addOperator(QStringLiteral("Sue"), QStringLiteral("sue-code")));
        auto w = window();
        selectUser(*w, QStringLiteral("Sue"));
        // Taken before the change, to be compared with the rights after logging on with the new
        // code.
        const QStringList before = rightsOf(QStringLiteral("Sue"));
        w->userCode_tf->setText(QStringLiteral("new-sue"));
        w->initials_tf->setText(QStringLiteral("sb"));
        // An empty commission explains why the expected confirmation ends right after the word
        // "Commission".
        w->lineEdit45->clear();
        script().answers = {QStringLiteral("&Yes")};
        w->updateUserId();
        // The first message is the confirmation. It shows the initials as typed but only stars for
        // the code.
        QCOMPARE(messages().first(),
            QStringLiteral("Update User|Confirm that you will update user 'Sue'\nto have a new user Code *******,Initials sb, and Commission "));
        QVERIFY(w->userCode_tf->text().isEmpty());
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Initials FROM Operators WHERE Initials='sb'"))), QStringLiteral("sb"));

        // Any dialog is now answered with the new code, which is how validateLoginId() receives
        // it.
        DialogSeam::setResponder([](DialogSeam::Record&) -> QVariant { return QStringLiteral("new-sue"); });
        // 0 means logged on; the old code further down gives 1.
        QCOMPARE(utils->validateLoginId(), 0);
        QCOMPARE(utils->getLogin(), QStringLiteral("Sue"));
        QCOMPARE(rightsOf(QStringLiteral("Sue")), before);
        DialogSeam::setResponder([](DialogSeam::Record&) -> QVariant { return QStringLiteral("sue-code"); });
        QCOMPARE(utils->validateLoginId(), 1);

        // "Update" with the code field empty keeps the code.
        useScript();
        // Going by way of the administrator loads Sue's stored values again and leaves the code
        // field empty, as this step needs.
        selectUser(*w, QStringLiteral("admin"));
        selectUser(*w, QStringLiteral("Sue"));
        w->lineEdit45->setText(QStringLiteral("12.5"));
        script().answers = {QStringLiteral("&Yes")};
        w->updateUserId();
        // The responder takes over from the script again; useScript() had to come first so that
        // the update could get its "Yes".
        DialogSeam::setResponder([](DialogSeam::Record&) -> QVariant { return QStringLiteral("new-sue"); });
        QCOMPARE(utils->validateLoginId(), 0);
        QCOMPARE(utils->getLogin(), QStringLiteral("Sue"));
        QCOMPARE(value(QStringLiteral("SELECT Commission FROM Operators WHERE Initials='sb'")).toDouble(), 12.5);
    }

    void deletions()
    {
        ADMIN_START(db);
        QVERIFY(addOperator(QStringLiteral("admin"), adminCode));
        // Differs from the administrator only in case, so any comparison that ignores case would
        // confuse the two.
        QVERIFY(addOperator(QStringLiteral("Admin"), QStringLiteral("other-code")));
        auto w = window();
        selectUser(*w, QStringLiteral("admin"));
        script().answers = {QStringLiteral("&Yes")};
        w->deleteUser();
        // The refusal is the only message: the page turns the request down before asking, and the
        // scripted "Yes" is not needed.
        QCOMPARE(messages(), QStringList{QStringLiteral("Delete User|You may not delete the administrator")});
        QCOMPARE(count(QStringLiteral("Operators")), 2);

        // "Admin" is not the administrator; its rights go, those of "admin" stay.
        selectUser(*w, QStringLiteral("Admin"));
        script().answers = {QStringLiteral("&Yes")};
        w->deleteUser();
        QCOMPARE(count(QStringLiteral("Operators")), 1);
        // Would fail if the rights were deleted by a name comparison that ignores case, since both
        // operators hold Utility:Backup.
        QCOMPARE(rightsOf(QStringLiteral("admin")), QStringList{QStringLiteral("Utility:Backup")});
        QCOMPARE(rightsOf(QStringLiteral("Admin")), QStringList());
        QCOMPARE(w->users_list->count(), 1);
    }

    void singleRights()
    {
        ADMIN_START(db);
        QVERIFY(addOperator(QStringLiteral("admin"), adminCode));
        QVERIFY(addOperator(QStringLiteral("Admin"), QStringLiteral("other-code")));
        auto w = window();
        selectUser(*w, QStringLiteral("Admin"));
        w->class_combo->setCurrentIndex(1);
        // Called directly so that the descriptions belong to class 1 whether or not setting the
        // index alone triggers it. Index 1 is Utility, with 38 descriptions.
        w->classChanged(1);
        QCOMPARE(w->desc_combo->count(), 38);
        w->desc_combo->setCurrentIndex(w->desc_combo->findText(QStringLiteral("Backup")));
        script().answers = {QStringLiteral("&Yes")};
        w->newPermission();
        // The duplicate is found before any confirmation, so this is the only message.
        QCOMPARE(messages(), QStringList{QStringLiteral("Add Permission|User Admin already has permission 'Utility : Backup'")});
        w->desc_combo->setCurrentIndex(w->desc_combo->findText(QStringLiteral("Month End")));
        script().answers = {QStringLiteral("&Yes")};
        w->newPermission();
        // The new right comes after Backup because rights are read in the order of their keys.
        QCOMPARE(rightsOf(QStringLiteral("Admin")), (QStringList{"Utility:Backup", "Utility:Month End"}));
        QCOMPARE(w->perms_list->topLevelItemCount(), 2);
        QCOMPARE(w->perms_list->topLevelItem(1)->text(1), QStringLiteral("Month End"));

        // Row 0 is Backup, the right that "admin" holds too; the two checks below show that only
        // the copy of "Admin" goes.
        w->perms_list->setCurrentItem(w->perms_list->topLevelItem(0));
        script().answers = {QStringLiteral("&Yes")};
        w->deletePermission();
        QCOMPARE(rightsOf(QStringLiteral("Admin")), QStringList{QStringLiteral("Utility:Month End")});
        QCOMPARE(rightsOf(QStringLiteral("admin")), QStringList{QStringLiteral("Utility:Backup")});
    }
};

CLINOVA_TEST_MAIN(TestOperators)
#include "tst_operators.moc"

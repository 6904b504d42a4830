// The suppliers page on each dialect: a supplier with two-line addresses added, renamed and
// deleted; of two rows with one name "Delete" removes exactly one.
#include <QtTest>

#include "adminfixture.h"

using namespace AdminFixture;

namespace {
// Makes the first row with exactly this company name current and reports whether the page loaded
// it. The comparison is case-sensitive, so asking for "Vetco" passes over "VETCO", and a name not
// in the list gives false.
bool select(Admin& w, const QString& company)
{
    for (int i = 0; i < w.supply_list->topLevelItemCount(); ++i)
        if (w.supply_list->topLevelItem(i)->text(0) == company) {
            w.supply_list->setCurrentItem(w.supply_list->topLevelItem(i));
            return w.company_tf->text() == company;
        }
    return false;
}
} // namespace

// Drives the suppliers page by filling its fields, queuing the answer to the confirmation and
// calling the page's own add, update and delete methods. The outcome is then checked in the Supply
// table and in the list. Update and delete work on the supplier selected in the list, so select()
// comes before them, and each answer must be queued before the call that asks the question.
class TestSuppliers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addDialectRows(); }

    void addRenameDelete()
    {
        ADMIN_START(db);
        auto w = window();
        // The values carry what SQL quoting or text conversion could damage: a line break in both
        // addresses, a backslash here, an apostrophe in the company and an accent in the contact.
        const QString postal = QStringLiteral("P.O. Box 12\nZelmarton");
        const QString collection = QStringLiteral("3 Quay Road\nHarbour \\ Dock");
        w->company_tf->setText(QStringLiteral("O'Hara Labs"));
        w->contact_tf->setText(QStringLiteral("Siobhán"));
        w->email_tf->setText(QStringLiteral("lab@ohara.example"));
        w->phone_tf->setText(QStringLiteral("021 555"));
        w->fax_tf->setText(QStringLiteral("021 556"));
        w->cell_tf->setText(QStringLiteral("082 557"));
        w->postal_tf->setPlainText(postal);
        w->collection_tf->setPlainText(collection);
        w->lab_tb->setChecked(true);
        script().answers = {QStringLiteral("&Yes")};
        w->newSupplier();
        QCOMPARE(messages().first(),
            QStringLiteral("Add Supplier|Confirm that you will add O'Hara Labs\nto the list of suppliers with the details shown."));
        // Binding the name lets the apostrophe reach the database as data, and the Lab condition
        // shows that the checked button was stored as Y.
        QCOMPARE(count(QStringLiteral("Supply"), QStringLiteral("Company=? AND Lab='Y'"), {QStringLiteral("O'Hara Labs")}), 1);
        // No WHERE is needed while the table holds a single supplier. storedText turns the
        // database value back into text before it is compared with what was typed.
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT PhysicalAddr FROM Supply"))), collection);

        // Clearing empties the company field but leaves the lab button as it was. The selection
        // that follows must then fill the page from the stored row.
        w->clearSupply();
        QVERIFY(w->company_tf->text().isEmpty() && w->lab_tb->isChecked());
        QVERIFY(select(*w, QStringLiteral("O'Hara Labs")));
        QCOMPARE(w->postal_tf->toPlainText(), postal);
        QCOMPARE(w->fax_tf->text(), QStringLiteral("021 556"));
        QCOMPARE(w->contact_tf->text(), QStringLiteral("Siobhán"));
        QVERIFY(w->lab_tb->isChecked());

        // The new name is typed over the selected supplier. A count of 1 afterwards shows that the
        // row was renamed and no second one added, and the postal address must survive the rename.
        w->company_tf->setText(QStringLiteral("O'Hara Laboratories"));
        script().answers = {QStringLiteral("&Yes")};
        w->updateSupplier();
        QCOMPARE(count(QStringLiteral("Supply")), 1);
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Company FROM Supply"))), QStringLiteral("O'Hara Laboratories"));
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT PostalAddr FROM Supply"))), postal);

        // Finding the new name here also shows that the list was reloaded after the update.
        QVERIFY(select(*w, QStringLiteral("O'Hara Laboratories")));
        // The refusal comes first, while there is still a row to lose: the count stays at 1 after
        // "&No" and falls to 0 only after "&Yes".
        script().answers = {QStringLiteral("&No")};
        w->deleteSupplier();
        QCOMPARE(messages().last(), QStringLiteral("Delete Supplier|Operation cancelled"));
        QCOMPARE(count(QStringLiteral("Supply")), 1);
        script().answers = {QStringLiteral("&Yes")};
        w->deleteSupplier();
        QCOMPARE(count(QStringLiteral("Supply")), 0);
        QCOMPARE(w->supply_list->topLevelItemCount(), 0);
    }

    void deleteRemovesOne()
    {
        ADMIN_START(db);
        const QString insert = QStringLiteral(
            "INSERT INTO Supply (Company,Contact,Email,Tel,Fax,Cell,PostalAddr,PhysicalAddr,Lab) VALUES (?,?,'','','','','','','N')");
        // Two rows share a name and differ only in their contact, while the third differs from
        // them only in case. A database that ignores case when comparing text would treat all
        // three as one name.
        QVERIFY(run(insert, {QStringLiteral("Vetco"), QStringLiteral("one")}));
        QVERIFY(run(insert, {QStringLiteral("Vetco"), QStringLiteral("two")}));
        QVERIFY(run(insert, {QStringLiteral("VETCO"), QStringLiteral("capitals")}));
        auto w = window();
        QCOMPARE(w->supply_list->topLevelItemCount(), 3);
        QVERIFY(select(*w, QStringLiteral("Vetco")));
        script().answers = {QStringLiteral("&Yes")};
        w->deleteSupplier();
        // One of the three rows goes, leaving 2. The capitals row must be among them, so the
        // deleted one was a "Vetco"; which of the two it was is left open.
        QCOMPARE(count(QStringLiteral("Supply")), 2);
        QCOMPARE(count(QStringLiteral("Supply"), QStringLiteral("Contact='capitals'")), 1);
        QCOMPARE(w->supply_list->topLevelItemCount(), 2);

        // "Update" rewrites every row of that exact name.
        QVERIFY(run(insert, {QStringLiteral("Vetco"), QStringLiteral("three")}));
        // The new row was inserted by SQL behind the page's back, so the list has to be reloaded
        // before selecting.
        w->refreshSuppliers();
        QVERIFY(select(*w, QStringLiteral("Vetco")));
        w->contact_tf->setText(QStringLiteral("same"));
        script().answers = {QStringLiteral("&Yes")};
        w->updateSupplier();
        // One "Vetco" left from the delete plus the new one makes 2 rows with the contact "same",
        // and the capitals row keeps its own.
        QCOMPARE(count(QStringLiteral("Supply"), QStringLiteral("Contact='same'")), 2);
        QCOMPARE(count(QStringLiteral("Supply"), QStringLiteral("Contact='capitals'")), 1);
    }
};

CLINOVA_TEST_MAIN(TestSuppliers)
#include "tst_suppliers.moc"

// The automatic-procedure page on each dialect: lines with their current prices and total in the
// order they were added, a missing item, a line found by its quantity in a decimal-comma locale,
// and procedure writes.
#include <QtTest>

#include "adminfixture.h"

using namespace AdminFixture;

// Each test seeds its data with procedure(), opens the window, calls the page's methods directly
// and compares the list through rows(). Dialogs are answered from script(): the answers or texts
// must be set before the call that asks for them. Rows inserted by SQL while the window is open
// appear only after autoProcSelected() has loaded the procedure again.
class TestAutoProc : public QObject {
    Q_OBJECT

    // Procedure "Spay" with Goods A x 2 at 10.00 and an uncharged Consult B x 1 at 30.00.
    static bool procedure()
    {
        const QString line = QStringLiteral("INSERT INTO AutoProcContents (Quantity,Category,Code,Charge,ProcId) VALUES (?,?,?,?,?)");
        if (!item(QStringLiteral("Goods"), QStringLiteral("A"), QStringLiteral("Suture Kit"), "5", "10.00")
            || !item(QStringLiteral("Consult"), QStringLiteral("B"), QStringLiteral("Consultation"), "0", "30.00")
            || !run(QStringLiteral("INSERT INTO AutoProc (Description) VALUES ('Spay')")))
            return false;
        // The database assigns the procedure's key, so it is read back by description before the
        // two lines can refer to it.
        const int key = value(QStringLiteral("SELECT Code FROM AutoProc WHERE Description='Spay'")).toInt();
        return run(line, {2, "Goods", "A", "Y", key}) && run(line, {1, "Consult", "B", "N", key});
    }

    // Flattens the list to one string a line, its seven columns joined by bars: category,
    // quantity, description, code, price, line total and charge flag, as in "Goods|2.00|Suture
    // Kit|A|10.00|20.00|Y".
    static QStringList rows(Admin& w)
    {
        QStringList list;
        for (int i = 0; i < w.auto_list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << w.auto_list->topLevelItem(i)->text(c);
            list << cells.join(QLatin1Char('|'));
        }
        return list;
    }

private slots:
    void initTestCase_data() { addDialectRows(); }

    void linesAndTotal()
    {
        ADMIN_START(db);
        QVERIFY(procedure());
        auto w = window();
        QCOMPARE(w->proc_list->count(), 1);
        // Nothing was selected by the test, so the window itself has to open with the first
        // procedure loaded.
        QCOMPARE(w->proc_tf->text(), QStringLiteral("Spay"));
        // 2 x 10.00 gives 20.00; the uncharged consultation still shows its price of 30.00 but a
        // line total of 0.00, so the page total stays at 20.00.
        QCOMPARE(rows(*w), (QStringList{"Goods|2.00|Suture Kit|A|10.00|20.00|Y", "Consult|1.00|Consultation|B|30.00|0.00|N"}));
        QCOMPARE(w->autoTotal_tf->text(), QStringLiteral("20.00"));

        // A stored word that is not a category table is a missing item and builds no statement.
        const int key = value(QStringLiteral("SELECT Code FROM AutoProc")).toInt();
        // Charge is left out of this insert, and the line is still expected to show Y.
        QVERIFY(run(QStringLiteral("INSERT INTO AutoProcContents (Quantity,Category,Code,ProcId) VALUES (1,'Goods WHERE 1=1;--','A',?)"), {key}));
        w->autoProcSelected(0);
        QCOMPARE(w->auto_list->topLevelItemCount(), 3);
        QCOMPARE(rows(*w).last(), QStringLiteral("Goods WHERE 1=1;--|1.00||A|0.00|0.00|Y"));
        // The missing item counts as 0.00, so the total does not move.
        QCOMPARE(w->autoTotal_tf->text(), QStringLiteral("20.00"));
        QVERIFY(messages().isEmpty());
    }

    void compositionWrites()
    {
        ADMIN_START(db);
        // The locale is set before the window is built, so the very first load already shows
        // decimal commas.
        utils->setLocale(QStringLiteral("de_DE"));
        QVERIFY(procedure());
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("C"), QStringLiteral("Bandage"), "5", "2.50"));
        auto w = window();
        QCOMPARE(rows(*w).first(), QStringLiteral("Goods|2,00|Suture Kit|A|10,00|20,00|Y"));

        // A new line: always charged.
        w->autoCategorySelected(QStringLiteral("Goods"));
        // The category comes first, as it decides which descriptions are on offer; findText()
        // gives -1 for a missing text, which would leave nothing selected.
        w->auto_desc_combo->setCurrentIndex(w->auto_desc_combo->findText(QStringLiteral("Bandage")));
        // Must be read as one and a half: 1.5 x 2.50 = 3.75, and with the 20.00 already there the
        // total is 23.75. Read with a decimal point, the comma would not give this.
        w->auto_qty_tf->setText(QStringLiteral("1,5"));
        // Unticked on purpose: the new line must come out with Y all the same.
        w->checkBox8->setChecked(false);
        script().answers = {QStringLiteral("&Yes")};
        w->newAutoProcContents();
        QCOMPARE(rows(*w).last(), QStringLiteral("Goods|1,50|Bandage|C|2,50|3,75|Y"));
        QCOMPARE(w->autoTotal_tf->text(), QStringLiteral("23,75"));

        // Update finds the line by its quantity (shown in the locale) and makes it uncharged.
        w->auto_list->setCurrentItem(w->auto_list->topLevelItem(0));
        QCOMPARE(w->auto_qty_tf->text(), QStringLiteral("2,00"));
        QCOMPARE(w->auto_desc_combo->currentText(), QStringLiteral("Suture Kit"));
        // The field now holds 3 while the stored line still has 2, so the update must look for the
        // old quantity and not for the one typed. The line total falls to 0,00 because the charge
        // is taken off, not to 30,00.
        w->auto_qty_tf->setText(QStringLiteral("3"));
        w->checkBox8->setChecked(false);
        script().answers = {QStringLiteral("&Yes")};
        w->updateAutoProcContents();
        QCOMPARE(rows(*w).first(), QStringLiteral("Goods|3,00|Suture Kit|A|10,00|0,00|N"));
        // Read from the database, since the list alone would not show that a plain number was
        // stored.
        QCOMPARE(value(QStringLiteral("SELECT Quantity FROM AutoProcContents WHERE Code='A'")).toDouble(), 3.0);

        // Delete removes every line of the procedure with that category and code.
        QVERIFY(run(QStringLiteral("INSERT INTO AutoProcContents (Quantity,Category,Code,ProcId) SELECT 7,'Goods','A',Code FROM AutoProc")));
        // Loads the second Goods A line, quantity 7, which was added behind the window. Only the
        // line with quantity 3 is selected, yet both must go.
        w->autoProcSelected(0);
        w->auto_list->setCurrentItem(w->auto_list->topLevelItem(0));
        script().answers = {QStringLiteral("&Yes")};
        w->deleteAutoProcContents();
        QCOMPARE(count(QStringLiteral("AutoProcContents"), QStringLiteral("Code='A'")), 0);
        QCOMPARE(rows(*w), (QStringList{"Consult|1,00|Consultation|B|30,00|0,00|N", "Goods|1,50|Bandage|C|2,50|3,75|Y"}));
    }

    void procedureWrites()
    {
        ADMIN_START(db);
        QVERIFY(procedure());
        auto w = window();
        script().texts = {QStringLiteral("Castration")};
        w->newAutoProc();
        QCOMPARE(w->proc_list->count(), 2);
        QCOMPARE(w->proc_list->currentItem()->text(), QStringLiteral("Spay")); // the last name alphabetically
        QCOMPARE(w->proc_tf->text(), QStringLiteral("Spay"));

        // Castration sorts before Spay, so the new procedure is row 0.
        w->proc_list->setCurrentRow(0);
        QCOMPARE(w->proc_tf->text(), QStringLiteral("Castration"));
        w->proc_tf->setText(QStringLiteral("Neuter"));
        script().answers = {QStringLiteral("&Yes")};
        w->updateAutoProc();
        QCOMPARE(count(QStringLiteral("AutoProc"), QStringLiteral("Description='Neuter'")), 1);

        // The procedure goes with its lines.
        const int key = value(QStringLiteral("SELECT Code FROM AutoProc WHERE Description='Spay'")).toInt();
        // The row is worked out rather than assumed, because the rename may have moved the
        // entries; with two procedures left, Spay is in row 0 or else in row 1.
        w->proc_list->setCurrentRow(w->proc_list->findItems(QStringLiteral("Spay"), Qt::MatchExactly).first() == w->proc_list->item(0) ? 0 : 1);
        QCOMPARE(w->proc_tf->text(), QStringLiteral("Spay"));
        script().answers = {QStringLiteral("&Yes")};
        w->deleteAutoProc();
        QCOMPARE(count(QStringLiteral("AutoProc")), 1);
        // The key was read before the delete, as afterwards no procedure row is left to look it up
        // from.
        QCOMPARE(count(QStringLiteral("AutoProcContents"), QStringLiteral("ProcId=?"), {key}), 0);
        // An invalid QVariant stands for a cancelled prompt, in contrast to a text that was typed.
        script().texts = {QVariant()};
        w->newAutoProc();
        QCOMPARE(messages().last(), QStringLiteral("New Auto Procedure|Operation cancelled"));
    }
};

CLINOVA_TEST_MAIN(TestAutoProc)
#include "tst_autoproc.moc"

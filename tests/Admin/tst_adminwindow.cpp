// The administration window as built (pages, texts, combo entries, the sales-price colours) and
// the remarks editor, on real widgets (offscreen) over a SQLite practice.
#include <QAction>
#include <QSignalSpy>
#include <QSqlTableModel>
#include <QtTest>

#include "adminfixture.h"
#include "noteed.h"

using namespace AdminFixture;

// The window tests open a practice with ADMIN_START, then build the window with window() and read
// its public widgets directly. The order matters: breedsTable inserts its row between the two
// calls, so the new window already lists it. noteEditorDialog needs neither and builds NoteEd
// without a parent, with DialogSeam recording the help box. Qt Test runs the slots once for each
// dialect row, and salesPriceColour once more for each of its own: 1 x 3 = 3 runs.
class TestAdminWindow : public QObject {
    Q_OBJECT

private slots:
    // The column is declared as int, so the enum value must be streamed as int too; Qt Test
    // rejects data whose type differs from its column.
    void initTestCase_data() { QTest::addColumn<int>("dialect"); QTest::newRow("SQLite") << int(TestDb::SQLite); }

    void pagesInOrder()
    {
        ADMIN_START(db);
        auto w = window();
        QCOMPARE(w->objectName(), QStringLiteral("admin"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Admin"));
        QCOMPARE(w->tabWidget->count(), 7);
        const QStringList titles{"&SysInfo", "&Dispense", "&Permissions", "&Reports", "&Breeds", "&Suppliers", "&AutoProc"};
        // Titles and pages are compared by the same index, so a new page has to go into both lists
        // at the same place, and the two counts of 7 change with it.
        const QList<QWidget*> pages{w->Widget8, w->Widget9, w->tab, w->tab_2, w->tab_3, w->tab_4, w->tab_5};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(w->tabWidget->tabText(i), titles.at(i));
            QCOMPARE(w->tabWidget->widget(i), pages.at(i));
        }
        QVERIFY(w->width() >= 832 && w->height() >= 594);
        // Qt derives a button's shortcut from an ampersand in its text, so an empty shortcut also
        // shows that the label has no mnemonic.
        QVERIFY(w->buttonOk->shortcut().isEmpty());
        QVERIFY(w->pushButton29->text().isEmpty() && !w->pushButton29->icon().isNull());
        QVERIFY(w->pushButton30->text().isEmpty() && !w->pushButton30->icon().isNull());
        QCOMPARE(w->userCode_tf->echoMode(), QLineEdit::Password);
        QCOMPARE(w->userCode_tf->maxLength(), 16);
        QCOMPARE(w->initials_tf->maxLength(), 3);
        QVERIFY(!w->DateEdit2->isEnabled());
        // A fixed day can be expected here only while the window's date does not follow the real
        // clock.
        QCOMPARE(w->DateEdit1->date(), QDate(2024, 6, 12));
        QVERIFY(w->supply_list->isColumnHidden(4) && w->supply_list->isColumnHidden(5));
        QCOMPARE(w->report_list->columnCount(), 11);
        // The demo-less practice names a first tax: its box is enabled and ticked, the second not.
        QCOMPARE(w->Tax1_checkBox->text(), utils->tax1Name);
        QCOMPARE(w->Tax1_checkBox->isEnabled(), !utils->tax1Name.isEmpty());
        // Weaker than the check on the first box: a disabled second box passes whatever the name,
        // and only an enabled box without a tax name fails.
        QVERIFY(!w->Tax2_checkBox->isEnabled() || !utils->tax2Name.isEmpty());
    }

    // The texts are set twice over because a refill that appended to the combos instead of
    // replacing their entries would show in the counts.
    void languageChangeTwice()
    {
        ADMIN_START(db);
        auto w = window();
        w->type_combo->setCurrentIndex(5);
        w->languageChange();
        w->languageChange();
        QCOMPARE(w->type_combo->count(), 24);
        QCOMPARE(w->type_combo->currentText(), QStringLiteral("Goods Performance"));
        QCOMPARE(w->type_combo->itemText(23), QStringLiteral("Drug Levels"));
        QCOMPARE(w->category_combo->count(), 9);
        QCOMPARE(w->category_combo->currentText(), QStringLiteral("Goods"));
        QCOMPARE(w->auto_combo->count(), 9);
        QCOMPARE(w->class_combo->count(), 7);
        QCOMPARE(w->class_combo->currentText(), QStringLiteral("Dispense"));
        QCOMPARE(w->schedule_combo->count(), 8);
        QCOMPARE(w->schedule_combo->currentText(), QStringLiteral("S0"));
        QCOMPARE(w->auto_qty_tf->text(), QStringLiteral("1"));
        QCOMPARE(w->autoTotal_tf->text(), QStringLiteral("0.00"));
        QCOMPARE(w->getCurrentCategory(), QStringLiteral("Goods"));
        // Index 8 is the last of the nine entries, so this also reaches the end of the category
        // list.
        w->category_combo->setCurrentIndex(8);
        QCOMPARE(w->getCurrentCategory(), QStringLiteral("Vaccination"));
    }

    // The sales price is compared as text: 15.00 agrees with cost 10.000 at markup 1.5, 15 does not.
    void salesPriceColour_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("blue");
        QTest::newRow("same text") << "15.00" << true;
        QTest::newRow("same number") << "15" << false;
        QTest::newRow("other") << "16.00" << false;
    }
    void salesPriceColour()
    {
        ADMIN_START(db);
        QFETCH(QString, typed);
        QFETCH(bool, blue);
        auto w = window();
        // Both taxes are off before cost and markup are typed, so the expected price is plain
        // 10.000 x 1.5 = 15.00.
        w->Tax1_checkBox->setChecked(false);
        w->Tax2_checkBox->setChecked(false);
        w->cost_tf->setText(QStringLiteral("10.000"));
        w->markup_tf->setText(QStringLiteral("1.5"));
        // Checked before the price is overtyped: the window has to work out 15.00 by itself once
        // cost and markup are set.
        QCOMPARE(w->sell_tf->text(), QStringLiteral("15.00"));
        w->sell_tf->setText(typed);
        // The colour is refreshed explicitly, so the result does not depend on whether setText()
        // signals a change when the text stays 15.00.
        w->setPalettes();
        QCOMPARE(w->sell_tf->palette().color(QPalette::Base), blue ? QColor(Qt::blue) : QColor(Qt::red));
    }

    void breedsTable()
    {
        ADMIN_START(db);
        QVERIFY(run(QStringLiteral("INSERT INTO breeds (Description, Description_A) VALUES ('Beagle','Brak')")));
        auto w = window();
        QCOMPARE(w->breeds->rowCount(), 1);
        QCOMPARE(w->breeds->headerData(w->breeds->fieldIndex("Description"), Qt::Horizontal).toString(), QStringLiteral("Description"));
        QCOMPARE(w->breeds->headerData(w->breeds->fieldIndex("Description_A"), Qt::Horizontal).toString(), QStringLiteral("Alt Lang"));
        QVERIFY(w->table->isColumnHidden(w->breeds->fieldIndex("id")));
        // A new breed typed into the table is stored by the table itself.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The table has to be on the visible page before its in-place editor is opened and typed
        // into.
        w->tabWidget->setCurrentWidget(w->tab_3);
        w->table->actions().first()->trigger(); // "Insert": a new row, its description in edit
        // Item views create their editors as children of the viewport, so the line edit can be
        // found only after "Insert" has opened it.
        auto* editor = w->table->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Collie"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits on Return through a queued call, so the row may arrive only after
        // the event loop has run.
        QTRY_COMPARE(count(QStringLiteral("breeds")), 2);
        // Qt compares a null and an empty QString as equal, so this says only that the alternate
        // name holds no text.
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Description_A FROM breeds WHERE Description='Collie'"))), QString());
        // "Delete" removes the current row.
        const QModelIndexList collie = w->breeds->match(w->breeds->index(0, w->breeds->fieldIndex("Description")), Qt::DisplayRole,
            QStringLiteral("Collie"));
        // match() stops at its first hit by default, so 1 means found, not unique.
        QCOMPARE(collie.size(), 1);
        w->table->setCurrentIndex(collie.first());
        // The actions are picked by position, 0 to insert and 1 to delete; an action added in
        // front of them would shift both.
        w->table->actions().at(1)->trigger();
        QCOMPARE(count(QStringLiteral("breeds")), 1);
        QCOMPARE(count(QStringLiteral("breeds"), QStringLiteral("Description='Beagle'")), 1);
    }

    void noteEditorDialog()
    {
        NoteEd editor(nullptr, nullptr, false, Qt::WindowFlags());
        QCOMPARE(editor.windowTitle(), QStringLiteral("Note Editor"));
        QCOMPARE(editor.objectName(), QStringLiteral("NoteEd"));
        QVERIFY(editor.width() >= 511 && editor.height() >= 282);
        QVERIFY(editor.isSizeGripEnabled());
        QVERIFY(editor.buttonOk->isDefault());
        QVERIFY(editor.buttonOk->shortcut().isEmpty() && editor.buttonCancel->shortcut().isEmpty());
        // The length pins the help text: any edit that makes it longer or shorter needs a new
        // number here.
        QCOMPARE(NoteEd::helpText().size(), 915);

        // Line break, question marks, quotes, apostrophe and backslash must all come back from the
        // editor unchanged.
        const QString remarks = QStringLiteral("THE HEART RATE WAS ??HEART RATE?? \nDISPENSED ??QUANTITY (ML)??5?? ML\n"
                                               "Say \"twice\" don't \\ skip");
        editor.setText(remarks);
        QCOMPARE(editor.getText(), remarks);

        // F1 shows the help.
        DialogSeam::setScripted(true);
        // The later check for exactly one dialog relies on the history being empty from here on.
        DialogSeam::reset();
        QCOMPARE(editor.buttonHelp->shortcut(), QKeySequence(Qt::Key_F1));
        editor.show();
        editor.activateWindow();
        // Qt delivers a shortcut only to the active window, so F1 must wait for the activation.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.textEdit1->setFocus();
        QTest::keyClick(editor.textEdit1, Qt::Key_F1);
        QTRY_COMPARE(DialogSeam::history().size(), 1); // a shortcut clicks its button a moment later
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Help"));
        QCOMPARE(DialogSeam::last().text, NoteEd::helpText());
        QCOMPARE(editor.getText(), remarks);

        // The spy records only what is emitted after it is made, so it has to exist before the
        // click.
        QSignalSpy accepted(&editor, &QDialog::accepted);
        editor.buttonOk->click();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(editor.result(), 1);
    }
};

CLINOVA_TEST_MAIN(TestAdminWindow)
#include "tst_adminwindow.moc"

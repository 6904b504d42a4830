// The post-operative instructions dialog: its form (names, captions, lists, layout), the
// getters with their text dates, and exec's result through the real buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "clock.h"
#include "postop.h"
#include "testsupport.h"
#include "ui_postop.h"

// Each test builds its own PostOp and works on its widgets through dialog.ui, then reads the
// entries back through the getters. The default dates depend on the clock, so the expected dates
// hold for the day set in init().
class TestPostOp : public QObject
{
    Q_OBJECT

private slots:
    // The expected date texts hold English day and month names, so the default locale is fixed and
    // the language of the machine cannot change them.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Runs before each test and each data row. The clock must be set before a dialog is built, as
    // the default dates are taken from it.
    void init() { Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    void form()
    {
        // Built without a name the dialog is called "Form1"; the next check shows that a given
        // name replaces it.
        PostOp dialog(nullptr, nullptr, false, Qt::WindowFlags());
        QCOMPARE(dialog.objectName(), QStringLiteral("Form1"));
        QCOMPARE(PostOp(nullptr, "postop").objectName(), QStringLiteral("postop"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Clinova - Post Operative Instructions"));
        QVERIFY(!dialog.isModal());
        // These are lower limits, as fonts and style may make the layout larger.
        QVERIFY(dialog.width() >= 552 && dialog.height() >= 261);
        const Ui::PostOp& ui = *dialog.ui;
        QVERIFY(ui.comboBox1->isEditable() && ui.comboBox2->isEditable());
        QStringList procedures, exercises;
        for (int i = 0; i < ui.comboBox1->count(); ++i)
            procedures << ui.comboBox1->itemText(i);
        for (int i = 0; i < ui.comboBox2->count(); ++i)
            exercises << ui.comboBox2->itemText(i);
        // The order matters as well as the texts: the first item of each list is the default that
        // untouched() expects, and typedTexts() picks an exercise by its index.
        QCOMPARE(procedures, (QStringList{"Soft Tissue Surgery", "a Routine Spay", "a Routine Castration", "Orthopaedic Surgery",
                                          "Diagnostic Procedures"}));
        QCOMPARE(exercises, (QStringList{"Normal regular exercise", "Short controlled lead walks daily for 10 days",
                                         "Moderate controlled exercise", "No exercise - strict cage rest"}));
        // The expected place of each widget in the grid. A null text means that the position and
        // span alone are checked, which suits the input fields and the frame with the buttons.
        const struct {
            QWidget* widget;
            const char* text;
            int row, column, columnSpan;
        } cells[] = {
            {ui.textLabel1, "Procedure type", 0, 0, 1},   {ui.comboBox1, nullptr, 0, 1, 4},
            {ui.textLabel6, "Exercise", 1, 0, 1},         {ui.comboBox2, nullptr, 1, 1, 4},
            {ui.textLabel2, "Dietary requirements", 2, 0, 1}, {ui.lineEdit1, nullptr, 2, 1, 4},
            {ui.checkBox1, "Check up date", 3, 0, 1},     {ui.dateEdit1, nullptr, 3, 1, 1},
            {ui.checkBox2, "Stitch removal", 3, 3, 1},    {ui.dateEdit2, nullptr, 3, 4, 1},
            {ui.checkBox3, "Bandage change", 4, 0, 1},    {ui.dateEdit3, nullptr, 4, 1, 1},
            {ui.textLabel3, "Other", 4, 2, 1},            {ui.lineEdit2, nullptr, 4, 3, 2},
            {ui.textLabel4, "Medication", 5, 0, 1},       {ui.lineEdit3, nullptr, 5, 1, 4},
            {ui.textLabel5, "Instructions", 6, 0, 1},     {ui.lineEdit4, nullptr, 6, 1, 4},
            {ui.frame3, nullptr, 7, 0, 5},
        };
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        QVERIFY(grid);
        QCOMPARE(grid->objectName(), QStringLiteral("Form1Layout"));
        QCOMPARE(grid->spacing(), 6);
        QCOMPARE(grid->contentsMargins(), QMargins(4, 4, 4, 4));
        for (const auto& cell : cells) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(cell.widget), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(row, cell.row);
            QCOMPARE(column, cell.column);
            QCOMPARE(columnSpan, cell.columnSpan);
            if (!cell.text)
                continue;
            // Captions are either labels, right-aligned and bold, or check boxes, bold and
            // initially clear. The boxes have two states because each one simply switches its date
            // on or off.
            if (auto* label = qobject_cast<QLabel*>(cell.widget)) {
                QCOMPARE(label->text(), QLatin1String(cell.text));
                QCOMPARE(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
                QVERIFY(label->font().bold());
            } else if (auto* box = qobject_cast<QCheckBox*>(cell.widget)) {
                QCOMPARE(box->text(), QLatin1String(cell.text));
                QVERIFY(box->font().bold() && !box->isChecked() && !box->isTristate());
            }
        }
        QCOMPARE(ui.pushButton1->text(), QStringLiteral("OK"));
        QCOMPARE(ui.pushButton2->text(), QStringLiteral("Cancel"));
        QVERIFY(ui.pushButton1->font().bold() && ui.pushButton2->font().bold());
    }

    // Nothing changed: the first items, empty texts, no dates (every box unchecked).
    void untouched()
    {
        PostOp dialog;
        QCOMPARE(dialog.getProcedure(), QStringLiteral("Soft Tissue Surgery"));
        QCOMPARE(dialog.getExercise(), QStringLiteral("Normal regular exercise"));
        // The three date getters are empty although the date fields already hold the defaults
        // checked below: a date counts once its box is ticked.
        for (const QString& text : {dialog.getDiet(), dialog.getOther(), dialog.getMedication(), dialog.getInstructions(),
                                    dialog.getCheckUp(), dialog.getStitch(), dialog.getBandage()})
            QVERIFY(text.isEmpty());
        // Counted from 5 March 2024, check-up and bandage change default to two days later, the
        // 7th, and stitch removal to ten days later, the 15th.
        QCOMPARE(dialog.ui->dateEdit1->date(), QDate(2024, 3, 7));
        QCOMPARE(dialog.ui->dateEdit2->date(), QDate(2024, 3, 15));
        QCOMPARE(dialog.ui->dateEdit3->date(), QDate(2024, 3, 7));
    }

    void dates_data()
    {
        // The number is that of the check box, from 1 to 3, and the expected texts follow the same
        // order. Each row ticks one box, so the two empty texts show that a box does not affect
        // the other dates.
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("expected"); // check-up, stitch, bandage
        QTest::newRow("stitch removal alone") << 2 << QStringList{"", "Fri Mar 15 2024", ""};
        QTest::newRow("check-up alone") << 1 << QStringList{"Thu Mar 7 2024", "", ""};
        QTest::newRow("bandage alone") << 3 << QStringList{"", "", "Thu Mar 7 2024"};
    }
    void dates()
    {
        QFETCH(int, box);
        QFETCH(QStringList, expected);
        PostOp dialog;
        QCheckBox* boxes[] = {dialog.ui->checkBox1, dialog.ui->checkBox2, dialog.ui->checkBox3};
        // The box numbers start at 1 and the array at 0, so box 2 is boxes[1], the stitch removal.
        boxes[box - 1]->setChecked(true);
        QCOMPARE((QStringList{dialog.getCheckUp(), dialog.getStitch(), dialog.getBandage()}), expected);
    }

    // A date changed while its box is clear gives nothing; the vet's date once it is ticked.
    void changedDates()
    {
        PostOp dialog;
        // The new date differs from the default of the 15th, so the last check also shows that
        // ticking the box keeps the changed date and does not put the default back.
        dialog.ui->dateEdit2->setDate(QDate(2024, 3, 20));
        QCOMPARE(dialog.getStitch(), QString());
        dialog.ui->checkBox2->setChecked(true);
        QCOMPARE(dialog.getStitch(), QStringLiteral("Wed Mar 20 2024"));
    }

    void typedTexts()
    {
        PostOp dialog;
        // This changes the text of the editable box without adding an item or moving the current
        // index, so the getter has to read the text and not the selected item.
        dialog.ui->comboBox1->setEditText(QStringLiteral("Dental scale & polish"));
        dialog.ui->comboBox2->setCurrentIndex(3);
        // The spaces around the text must come back unchanged, as the getter does not trim.
        dialog.ui->lineEdit1->setText(QStringLiteral("  Bland food  "));
        dialog.ui->lineEdit2->setText(QStringLiteral("Cone collar"));
        dialog.ui->lineEdit3->setText(QStringLiteral("Meloxicam \"1 ml\""));
        dialog.ui->lineEdit4->setText(QStringLiteral("Keep indoors"));
        QCOMPARE(dialog.getProcedure(), QStringLiteral("Dental scale & polish"));
        QCOMPARE(dialog.getExercise(), QStringLiteral("No exercise - strict cage rest"));
        QCOMPARE(dialog.getDiet(), QStringLiteral("  Bland food  "));
        QCOMPARE(dialog.getOther(), QStringLiteral("Cone collar"));
        QCOMPARE(dialog.getMedication(), QStringLiteral("Meloxicam \"1 ml\""));
        QCOMPARE(dialog.getInstructions(), QStringLiteral("Keep indoors"));
        // A new language refills both lists: back to their first items.
        dialog.languageChange();
        // Refilling replaces the typed procedure as well as the chosen exercise, so a change of
        // language while the dialog is in use loses both.
        QCOMPARE(dialog.getProcedure(), QStringLiteral("Soft Tissue Surgery"));
        QCOMPARE(dialog.getExercise(), QStringLiteral("Normal regular exercise"));
    }

    void execResult_data()
    {
        // The results are those of QDialog: 1 for accepted and 0 for rejected. Closing the window
        // counts as a rejection, so it cannot be told from Cancel.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "ok" << 1;
        QTest::newRow("Cancel") << "cancel" << 0;
        QTest::newRow("window closed") << "close" << 0;
    }
    void execResult()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        PostOp dialog;
        dialog.ui->lineEdit1->setText(QStringLiteral("kept"));
        // exec() does not return until the dialog is finished, so the action is queued beforehand
        // and runs as soon as the dialog's event loop starts.
        QTimer::singleShot(0, &dialog, [&] {
            if (action == QLatin1String("ok"))
                dialog.ui->pushButton1->click();
            else if (action == QLatin1String("cancel"))
                dialog.ui->pushButton2->click();
            else
                dialog.close();
        });
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(dialog.getDiet(), QStringLiteral("kept")); // the entries stay for the next showing
    }
};

CLINOVA_TEST_MAIN(TestPostOp)
#include "tst_postop.moc"

/*
 * Builds the form, fills its two lists, sets three suggested dates and turns the widgets into text
 * for the caller. The constructor must run in its order, since languageChange and init write to
 * widgets that setupUi makes. The three date getters share checkedDate and dateText, while the
 * others return a widget's text unchanged.
 */
#include "postop.h"

#include <QLocale>

#include "clock.h"
#include "ui_postop.h"

PostOp::PostOp(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::PostOp)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    ui->setupUi(this);
    languageChange();
    // Measured after the texts are in place, so longer translations can widen the dialog beyond
    // 552 by 261.
    resize(QSize(552, 261).expandedTo(minimumSizeHint()));
    connect(ui->pushButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pushButton2, &QPushButton::clicked, this, &QDialog::reject);
    init();
}

PostOp::~PostOp()
{
    delete ui;
}

void PostOp::languageChange()
{
    ui->retranslateUi(this);
    // Both lists are filled again, so a new language starts at their first items.
    ui->comboBox1->clear();
    ui->comboBox1->addItems(QStringList{tr("Soft Tissue Surgery"), tr("a Routine Spay"), tr("a Routine Castration"),
                                        tr("Orthopaedic Surgery"), tr("Diagnostic Procedures")});
    ui->comboBox2->clear();
    ui->comboBox2->addItems(QStringList{tr("Normal regular exercise"), tr("Short controlled lead walks daily for 10 days"),
                                        tr("Moderate controlled exercise"), tr("No exercise - strict cage rest")});
}

void PostOp::init()
{
    // Read once, so the three dates count from the same day. On 15 March they become 17, 25 and 17
    // March.
    const QDate today = Clock::today();
    ui->dateEdit1->setDate(today.addDays(2));
    ui->dateEdit2->setDate(today.addDays(10));
    ui->dateEdit3->setDate(today.addDays(2));
}

QString PostOp::dateText(const QDate& date)
{
    return QLocale().toString(date, QStringLiteral("ddd MMM d yyyy"));
}

QString PostOp::checkedDate(const QCheckBox* box, const QDateEdit* edit) const
{
    // An unticked box gives an empty text whatever date stands beside it, so the caller can tell
    // that no appointment is wanted.
    return box->isChecked() ? dateText(edit->date()) : QString();
}

QString PostOp::getProcedure()
{
    return ui->comboBox1->currentText();
}

QString PostOp::getExercise()
{
    return ui->comboBox2->currentText();
}

QString PostOp::getDiet()
{
    return ui->lineEdit1->text();
}

QString PostOp::getCheckUp()
{
    return checkedDate(ui->checkBox1, ui->dateEdit1);
}

QString PostOp::getStitch()
{
    return checkedDate(ui->checkBox2, ui->dateEdit2);
}

QString PostOp::getBandage()
{
    return checkedDate(ui->checkBox3, ui->dateEdit3);
}

QString PostOp::getOther()
{
    return ui->lineEdit2->text();
}

QString PostOp::getMedication()
{
    return ui->lineEdit3->text();
}

QString PostOp::getInstructions()
{
    return ui->lineEdit4->text();
}

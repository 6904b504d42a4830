/*
 * Builds the dialog from its designer form and copies the form's widget pointers into public
 * members, so callers reach the text and the labels without the generated class.
 */
#include "smseditor.h"
#include "ui_smseditor.h"

SmsEditor::SmsEditor(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::SmsEditor)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("SmsEditor"));
    setModal(modal);
    ui->setupUi(this);
    textLabel1 = ui->textLabel1;
    textEdit1 = ui->textEdit1;
    textLabel2 = ui->textLabel2;
    buttonOk = ui->buttonOk;
    buttonCancel = ui->buttonCancel;
    // Uses buttonOk and buttonCancel, so it must come after both are set.
    languageChange();
    resize(QSize(416, 275).expandedTo(minimumSizeHint()));
}

SmsEditor::~SmsEditor()
{
    delete ui;
}

void SmsEditor::languageChange()
{
    ui->retranslateUi(this);
    // The buttons keep their "&" texts without keyboard accelerators.
    buttonOk->setShortcut(QKeySequence());
    buttonCancel->setShortcut(QKeySequence());
}

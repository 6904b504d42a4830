/*
 * Builds the client form from its generated Ui class and copies the widget pointers into public
 * members, so that a derived page can use them without the generated header. The order in the
 * constructor counts: setupUi() creates the widgets, the copies follow, and languageChange() comes
 * after both because it works through the copied pointers.
 */
#include "clientgui.h"
#include "ui_clientgui.h"

#include "ovedit.h"

namespace {
void redText(QWidget* widget)
{
    // The palette is copied, changed and set back, so the widget's other colours stay as they
    // were.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    p.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    widget->setPalette(p);
}
} // namespace

ClientGui::ClientGui(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QWidget(parent, fl)
    , ui(new Ui::ClientGui)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    ui->setupUi(this); // names the form "ClientGui" when it has no name
    frame3 = ui->frame3;
    textLabel1 = ui->textLabel1;
    surname_tf = ui->surname_tf;
    textLabel2 = ui->textLabel2;
    initials_tf = ui->initials_tf;
    textLabel7 = ui->textLabel7;
    title_tf = ui->title_tf;
    textLabel3 = ui->textLabel3;
    idno_tf = ui->idno_tf;
    textLabel14 = ui->textLabel14;
    email_tf = ui->email_tf;
    textLabel1_2 = ui->textLabel1_2;
    vatno_tf = ui->vatno_tf;
    textLabel4 = ui->textLabel4;
    discountG_tf = ui->discountG_tf;
    textLabel5 = ui->textLabel5;
    discountM_tf = ui->discountM_tf;
    textLabel6 = ui->textLabel6;
    discountS_tf = ui->discountS_tf;
    alt_tb = ui->alt_tb;
    bad_tb = ui->bad_tb;
    handed_tb = ui->handed_tb;
    popia_tb = ui->popia_tb;
    interest_tb = ui->interest_tb;
    textLabel8 = ui->textLabel8;
    physical_tf = ui->physical_tf;
    textLabel9 = ui->textLabel9;
    postal_tf = ui->postal_tf;
    textLabel10 = ui->textLabel10;
    telh_tf = ui->telh_tf;
    textLabel11 = ui->textLabel11;
    telw_tf = ui->telw_tf;
    textLabel12 = ui->textLabel12;
    cell_tf = ui->cell_tf;
    textLabel1_3 = ui->textLabel1_3;
    comboBox1 = ui->comboBox1;
    textLabel13 = ui->textLabel13;
    notes_tf = ui->notes_tf;
    change_pb = ui->change_pb;
    new_pb = ui->new_pb;

    redText(bad_tb);
    redText(handed_tb);
    languageChange();
    resize(QSize(776, 269).expandedTo(minimumSizeHint()));
}

ClientGui::~ClientGui()
{
    // This frees the Ui structure alone; the widgets are children of the form and go with the
    // QWidget base.
    delete ui;
}

void ClientGui::languageChange()
{
    ui->retranslateUi(this);
    // The list is emptied first, or a repeated call would add the two entries again.
    comboBox1->clear();
    comboBox1->addItem(tr("End of Month"));
    comboBox1->addItem(tr("Mid Month"));
    discountG_tf->clear();
}

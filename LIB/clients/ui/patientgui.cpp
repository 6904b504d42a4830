/*
 * Builds the patient form from its Designer description and publishes each widget as a plain
 * member, so that a page or window can fill the fields directly. The constructor runs in a fixed
 * order: setupUi() creates the widgets, the members are pointed at them, and then languageChange()
 * fills the three fixed lists through those members. languageChange() can run again later, but it
 * puts the lists back to their first items and empties the patient number, so a shown patient has
 * to be filled in again afterwards.
 */
#include "patientgui.h"
#include "ui_patientgui.h"

PatientGui::PatientGui(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QWidget(parent, fl)
    , ui(new Ui::PatientGui)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    ui->setupUi(this); // names the form "PrefsGui" when it has no name
    // From here to layout3 the members are second pointers to what setupUi() created; before that
    // call they would have nothing to point to.
    frame3 = ui->frame3;
    textLabel1 = ui->textLabel1;
    name_tf = ui->name_tf;
    textLabel2 = ui->textLabel2;
    colour_tf = ui->colour_tf;
    textLabel4 = ui->textLabel4;
    bday_tf = ui->bday_tf;
    textLabel5 = ui->textLabel5;
    sex_combo = ui->sex_combo;
    textLabel3 = ui->textLabel3;
    textLabel6 = ui->textLabel6;
    species_combo = ui->species_combo;
    breed_combo = ui->breed_combo;
    status_combo = ui->status_combo;
    weight_lab = ui->weight_lab;
    idno_tf = ui->idno_tf;
    idno_pb = ui->idno_pb;
    weightEdit = ui->weightEdit;
    weightEditLabel = ui->weightEditLabel;
    vicious_tb = ui->vicious_tb;
    textLabel8 = ui->textLabel8;
    clear_pb = ui->clear_pb;
    change_pb = ui->change_pb;
    petno_lab = ui->petno_lab;
    new_pb = ui->new_pb;
    PrefsGuiLayout = ui->PrefsGuiLayout;
    frame3Layout = ui->frame3Layout;
    layout2 = ui->layout2;
    layout3 = ui->layout3;

    // Both text roles are set, so the caption turns red whichever of the two the style draws it
    // with.
    QPalette red = vicious_tb->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    red.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    vicious_tb->setPalette(red);
    languageChange();
    // The larger of the two sizes wins in each direction: a minimum hint of 700 x 150 would give
    // 700 x 173.
    resize(QSize(687, 173).expandedTo(minimumSizeHint()));
}

PatientGui::~PatientGui()
{
    // Frees the struct of pointers; the widgets themselves are children of the form and go with
    // it.
    delete ui;
}

void PatientGui::languageChange()
{
    ui->retranslateUi(this);
    static const char* const sexes[] = {QT_TR_NOOP("Male"), QT_TR_NOOP("Neutered"), QT_TR_NOOP("Female"),
                                        QT_TR_NOOP("Spayed"), QT_TR_NOOP("?")};
    static const char* const species[] = {
        QT_TR_NOOP("Canine"), QT_TR_NOOP("Feline"), QT_TR_NOOP("Lagomorph"), QT_TR_NOOP("Bovine"),
        QT_TR_NOOP("Equine"), QT_TR_NOOP("Primate"), QT_TR_NOOP("Caprine"), QT_TR_NOOP("Porcine"),
        QT_TR_NOOP("Ovine"), QT_TR_NOOP("Aviary"), QT_TR_NOOP("Reptile"), QT_TR_NOOP("Rodent"),
        QT_TR_NOOP("Crustation"), QT_TR_NOOP("Laboratory")};
    // The order is fixed: status_combo is read by index, 0 alive, 1 deceased, 2 ignored.
    static const char* const statuses[] = {QT_TR_NOOP("Alive"), QT_TR_NOOP("Deceased"), QT_TR_NOOP("Ignored")};
    // Each list is emptied and filled again, so it shows its first item; the two empty items
    // close the lists of sex and species.
    sex_combo->clear();
    // The arrays hold the untranslated words and tr() runs at each call, so a second call picks up
    // the new language.
    for (const char* text : sexes)
        sex_combo->addItem(tr(text));
    sex_combo->addItem(QString());
    species_combo->clear();
    for (const char* text : species)
        species_combo->addItem(tr(text));
    species_combo->addItem(QString());
    status_combo->clear();
    for (const char* text : statuses)
        status_combo->addItem(tr(text));
    petno_lab->clear();
}

/*
 * Builds the reception window from its Designer form and ties seven function keys to virtual
 * slots. The constructor sets up the form, copies its pointers into members, connects the keys and
 * then fills in the translated texts. The key slots here only log a warning, so a subclass gives a
 * key its effect by overriding the slot.
 */
#include "receptiongui.h"
#include "ui_receptiongui.h"

ReceptionGui::ReceptionGui(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QMainWindow(parent, fl)
    , ui(new Ui::ReceptionGui)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    ui->setupUi(this); // names the form "ReceptionGui" when it has no name
    // Borrowed pointers into the object tree that setupUi() has just built; before that call the
    // ui struct holds nothing usable.
    splitter1 = ui->splitter1;
    frame3 = ui->frame3;
    clear_pb = ui->clear_pb;
    icon_pb = ui->icon_pb;
    textLabel1 = ui->textLabel1;
    date_lcd = ui->date_lcd;
    time_lcd = ui->time_lcd;
    frame4 = ui->frame4;
    textLabel2 = ui->textLabel2;
    bad_lab = ui->bad_lab;
    accNo_tf = ui->accNo_tf;
    textLabel8 = ui->textLabel8;
    telh_tf = ui->telh_tf;
    textLabel3 = ui->textLabel3;
    owe_lab = ui->owe_lab;
    title_tf = ui->title_tf;
    textLabel9 = ui->textLabel9;
    telw_tf = ui->telw_tf;
    textLabel4 = ui->textLabel4;
    initials_tf = ui->initials_tf;
    textLabel1_2 = ui->textLabel1_2;
    cell_tf = ui->cell_tf;
    textLabel5 = ui->textLabel5;
    surname_combo = ui->surname_combo;
    search_pb = ui->search_pb;
    textLabel11 = ui->textLabel11;
    checkBox2 = ui->checkBox2;
    checkBox1 = ui->checkBox1;
    textLabel6 = ui->textLabel6;
    physical_tf = ui->physical_tf;
    textLabel7 = ui->textLabel7;
    postal_tf = ui->postal_tf;
    textLabel10 = ui->textLabel10;
    notes_tf = ui->notes_tf;
    patient_list = ui->patient_list;
    frame6 = ui->frame6;
    stack = ui->stack;
    F1Action = ui->F1Action;
    F2Action = ui->F2Action;
    F3Action = ui->F3Action;
    F9Action = ui->F9Action;
    F10Action = ui->F10Action;
    F11Action = ui->F11Action;
    F12Action = ui->F12Action;

    // The function keys work wherever the focus is in the window.
    const struct {
        QAction* action;
        void (ReceptionGui::*slot)();
    } keys[] = {{F1Action, &ReceptionGui::F1},   {F2Action, &ReceptionGui::F2},   {F3Action, &ReceptionGui::F3},
                {F9Action, &ReceptionGui::F9},   {F10Action, &ReceptionGui::F10}, {F11Action, &ReceptionGui::F11},
                {F12Action, &ReceptionGui::F12}};
    for (const auto& key : keys) {
        key.action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only once its action belongs to a widget, hence the window itself.
        addAction(key.action);
        // Copied by value because keys is a local array, gone by the time a key is pressed. The
        // call through the member pointer is still virtual, so a subclass's override runs.
        const auto slot = key.slot;
        connect(key.action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    }

    // During construction this runs ReceptionGui's own version, even if a subclass overrides it.
    languageChange();
}

ReceptionGui::~ReceptionGui()
{
    // Frees only the struct of pointers; the widgets are children of the window and go with the
    // base class's destructor.
    delete ui;
}

void ReceptionGui::languageChange()
{
    ui->retranslateUi(this);
}

void ReceptionGui::F1()
{
    qWarning("ReceptionGui::F1(): Not implemented yet");
}

void ReceptionGui::F2()
{
    qWarning("ReceptionGui::F2(): Not implemented yet");
}

void ReceptionGui::F3()
{
    qWarning("ReceptionGui::F3(): Not implemented yet");
}

void ReceptionGui::F9()
{
    qWarning("ReceptionGui::F9(): Not implemented yet");
}

void ReceptionGui::F10()
{
    qWarning("ReceptionGui::F10(): Not implemented yet");
}

void ReceptionGui::F11()
{
    qWarning("ReceptionGui::F11(): Not implemented yet");
}

void ReceptionGui::F12()
{
    qWarning("ReceptionGui::F12(): Not implemented yet");
}

/*
 * Builds the consultation window from its generated form and copies the form's pointers into
 * members, so code outside can reach a widget without the ui object. Each function-key action
 * calls a virtual slot through the window. The slots here only log a warning, leaving the real
 * work to an override.
 */
#include "consultgui.h"
#include "ui_consultgui.h"

ConsultGui::ConsultGui(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QMainWindow(parent, fl)
    , ui(new Ui::ConsultGui)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    ui->setupUi(this); // names the form "ConsultGui" when it has no name
    // These pointers are borrowed and exist only once setupUi() has run; the window's object tree
    // destroys what they point to.
    splitter1 = ui->splitter1;
    frame67 = ui->frame67;
    frame3 = ui->frame3;
    queueLabel = ui->queueLabel;
    dequeue_pb = ui->dequeue_pb;
    icon_pb = ui->icon_pb;
    textLabel1 = ui->textLabel1;
    date_lcd = ui->date_lcd;
    time_lcd = ui->time_lcd;
    frame4 = ui->frame4;
    textLabel5 = ui->textLabel5;
    queue_combo = ui->queue_combo;
    show_proc_tb = ui->show_proc_tb;
    hospital_tb = ui->hospital_tb;
    theatre_tb = ui->theatre_tb;
    textLabel11 = ui->textLabel11;
    queue_list = ui->queue_list;
    frame6 = ui->frame6;
    stack = ui->stack;
    F1Action = ui->F1Action;
    F2Action = ui->F2Action;
    F3Action = ui->F3Action;
    F10Action = ui->F10Action;
    F11Action = ui->F11Action;
    F12Action = ui->F12Action;

    // The function keys work wherever the focus is in the window.
    const struct {
        QAction* action;
        void (ConsultGui::*slot)();
    } keys[] = {{F1Action, &ConsultGui::F1},   {F2Action, &ConsultGui::F2},   {F3Action, &ConsultGui::F3},
                {F10Action, &ConsultGui::F10}, {F11Action, &ConsultGui::F11}, {F12Action, &ConsultGui::F12}};
    for (const auto& key : keys) {
        key.action->setShortcutContext(Qt::WindowShortcut);
        addAction(key.action);
        const auto slot = key.slot;
        // Calling through the member pointer still dispatches virtually, so a derived class's F1()
        // runs. The slot is captured by value because keys ends with the constructor.
        connect(key.action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    }

    // During construction this runs ConsultGui's own version, even where a derived class overrides
    // it.
    languageChange();
    // Each dimension takes the larger value: a minimum hint of 600 by 200 gives 600 by 284.
    resize(QSize(540, 284).expandedTo(minimumSizeHint()));
}

ConsultGui::~ConsultGui()
{
    delete ui;
}

void ConsultGui::languageChange()
{
    ui->retranslateUi(this);
}

void ConsultGui::F1()
{
    qWarning("ConsultGui::F1(): Not implemented yet");
}

void ConsultGui::F2()
{
    qWarning("ConsultGui::F2(): Not implemented yet");
}

void ConsultGui::F3()
{
    qWarning("ConsultGui::F3(): Not implemented yet");
}

void ConsultGui::F10()
{
    qWarning("ConsultGui::F10(): Not implemented yet");
}

void ConsultGui::F11()
{
    qWarning("ConsultGui::F11(): Not implemented yet");
}

void ConsultGui::F12()
{
    qWarning("ConsultGui::F12(): Not implemented yet");
}

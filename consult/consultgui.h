// The consultation window's form: the queue area (indicator, "De-Queue", the patient-state
// picture, title, date and time; the queue chooser and its three check boxes; the queue list)
// over the tab stack of the pages, in a vertical splitter. Consult adds the behaviour.
#ifndef CONSULTGUI_H
#define CONSULTGUI_H

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLCDNumber;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
namespace Ui {
class ConsultGui;
}

class ConsultGui : public QMainWindow
{
    Q_OBJECT

public:
    explicit ConsultGui(QWidget* parent = nullptr, const char* name = nullptr,
                        Qt::WindowFlags fl = Qt::WindowFlags());
    ~ConsultGui() override;

    Ui::ConsultGui* ui;
    // The form's widgets by their object names.
    QSplitter* splitter1;
    QFrame* frame67;
    QFrame* frame3;
    QLabel* queueLabel;
    QPushButton* dequeue_pb;
    QPushButton* icon_pb;
    QLabel* textLabel1;
    QLCDNumber* date_lcd;
    QLCDNumber* time_lcd;
    QFrame* frame4;
    QLabel* textLabel5;
    QComboBox* queue_combo;
    QCheckBox* show_proc_tb;
    QCheckBox* hospital_tb;
    QCheckBox* theatre_tb;
    QLabel* textLabel11;
    QTreeWidget* queue_list;
    QFrame* frame6;
    QTabWidget* stack;
    QAction* F1Action;
    QAction* F2Action;
    QAction* F3Action;
    QAction* F10Action;
    QAction* F11Action;
    QAction* F12Action;

public slots:
    virtual void languageChange();
    virtual void F1();
    virtual void F2();
    virtual void F3();
    virtual void F10();
    virtual void F11();
    virtual void F12();
};

#endif

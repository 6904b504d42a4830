// The reception window's form: the client frame (account number, title, initials, surname,
// telephones, addresses and notes, which double as search fields) above the patient list, and
// the tab stack of the pages below, in a vertical splitter. Reception adds the behaviour.
#ifndef RECEPTIONGUI_H
#define RECEPTIONGUI_H

#include <QMainWindow>

class OvEdit;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
namespace Ui {
class ReceptionGui;
}

class ReceptionGui : public QMainWindow
{
    Q_OBJECT

public:
    explicit ReceptionGui(QWidget* parent = nullptr, const char* name = nullptr,
                          Qt::WindowFlags fl = Qt::WindowFlags());
    ~ReceptionGui() override;

    Ui::ReceptionGui* ui;
    // The form's widgets by their object names.
    QSplitter* splitter1;
    QFrame* frame3;
    QPushButton* clear_pb;
    QPushButton* icon_pb;
    QLabel* textLabel1;
    QLCDNumber* date_lcd;
    QLCDNumber* time_lcd;
    QFrame* frame4;
    QLabel* textLabel2;
    QLabel* bad_lab;
    QLineEdit* accNo_tf;
    QLabel* textLabel8;
    QLineEdit* telh_tf;
    QLabel* textLabel3;
    QLabel* owe_lab;
    QLineEdit* title_tf;
    QLabel* textLabel9;
    QLineEdit* telw_tf;
    QLabel* textLabel4;
    QLineEdit* initials_tf;
    QLabel* textLabel1_2;
    QLineEdit* cell_tf;
    QLabel* textLabel5;
    QComboBox* surname_combo;
    QPushButton* search_pb;
    QLabel* textLabel11;
    QCheckBox* checkBox2; // "Ignore Aged"
    QCheckBox* checkBox1; // "Show Deceased/Ignored"
    QLabel* textLabel6;
    OvEdit* physical_tf;
    QLabel* textLabel7;
    OvEdit* postal_tf;
    QLabel* textLabel10;
    OvEdit* notes_tf;
    QTreeWidget* patient_list;
    QFrame* frame6;
    QTabWidget* stack;
    QAction* F1Action;
    QAction* F2Action;
    QAction* F3Action;
    QAction* F9Action;
    QAction* F10Action;
    QAction* F11Action;
    QAction* F12Action;

public slots:
    virtual void languageChange();
    virtual void F1();
    virtual void F2();
    virtual void F3();
    virtual void F9();
    virtual void F10();
    virtual void F11();
    virtual void F12();
};

#endif

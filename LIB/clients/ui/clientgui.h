// The client form: the widgets of the client page, named, captioned and laid out. The page
// (Client) finds every field by its name and adds the behaviour.
#ifndef CLIENTGUI_H
#define CLIENTGUI_H

#include <QWidget>

class OvEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace Ui {
class ClientGui;
}

class ClientGui : public QWidget
{
    Q_OBJECT

public:
    explicit ClientGui(QWidget* parent = nullptr, const char* name = nullptr,
                       Qt::WindowFlags fl = Qt::WindowFlags());
    ~ClientGui() override;

    Ui::ClientGui* ui;
    // The form's widgets by their object names.
    QFrame* frame3;
    QLabel* textLabel1;
    QLineEdit* surname_tf;
    QLabel* textLabel2;
    QLineEdit* initials_tf;
    QLabel* textLabel7;
    QLineEdit* title_tf;
    QLabel* textLabel3;
    QLineEdit* idno_tf;
    QLabel* textLabel14;
    QLineEdit* email_tf;
    QLabel* textLabel1_2;
    QLineEdit* vatno_tf;
    QLabel* textLabel4;
    QLineEdit* discountG_tf;
    QLabel* textLabel5;
    QLineEdit* discountM_tf;
    QLabel* textLabel6;
    QLineEdit* discountS_tf;
    QCheckBox* alt_tb;
    QCheckBox* bad_tb;
    QCheckBox* handed_tb;
    QCheckBox* popia_tb;
    QCheckBox* interest_tb;
    QLabel* textLabel8;
    OvEdit* physical_tf;
    QLabel* textLabel9;
    OvEdit* postal_tf;
    QLabel* textLabel10;
    QLineEdit* telh_tf;
    QLabel* textLabel11;
    QLineEdit* telw_tf;
    QLabel* textLabel12;
    QLineEdit* cell_tf;
    QLabel* textLabel1_3;
    QComboBox* comboBox1;
    QLabel* textLabel13;
    OvEdit* notes_tf;
    QPushButton* change_pb;
    QPushButton* new_pb;

public slots:
    virtual void languageChange();
};

#endif

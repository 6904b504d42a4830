// The patient form: the widgets of the patient page, named, captioned and laid out. The page
// (Patient) and the reception window fill them by their names (see the members).
#ifndef PATIENTGUI_H
#define PATIENTGUI_H

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace Ui {
class PatientGui;
}

class PatientGui : public QWidget
{
    Q_OBJECT

public:
    explicit PatientGui(QWidget* parent = nullptr, const char* name = nullptr,
                        Qt::WindowFlags fl = Qt::WindowFlags());
    ~PatientGui() override;

    Ui::PatientGui* ui;
    // The widgets by their object names. Whoever fills them keeps to what each holds:
    QFrame* frame3;
    QLabel* textLabel1;
    QLineEdit* name_tf;          // the name in plain text
    QLabel* textLabel2;
    QLineEdit* colour_tf;        // the colour; empty when the stored colour is one blank
    QLabel* textLabel4;
    QLineEdit* bday_tf;          // the birthday as "yyyy-MM-dd"
    QLabel* textLabel5;
    QComboBox* sex_combo;        // the stored sex, as the current item with exactly that text
    QLabel* textLabel3;
    QLabel* textLabel6;
    QComboBox* species_combo;    // the stored species, as the current item with that text
    QComboBox* breed_combo;      // the stored breed, as the only item of its list
    QComboBox* status_combo;     // by index: 0 alive, 1 deceased, 2 ignored
    QLabel* weight_lab;
    QLineEdit* idno_tf;          // the identity-chip number
    QPushButton* idno_pb;
    QLineEdit* weightEdit;       // the weight as text
    QLabel* weightEditLabel;
    QCheckBox* vicious_tb;       // checked when the patient is marked dangerous
    QLabel* textLabel8;
    QPushButton* clear_pb;
    QPushButton* change_pb;
    QLabel* petno_lab;           // the shown patient's number; empty when none is shown
    QPushButton* new_pb;
    QGridLayout* PrefsGuiLayout;
    QGridLayout* frame3Layout;
    QHBoxLayout* layout2;
    QVBoxLayout* layout3;

public slots:
    virtual void languageChange();
};

#endif

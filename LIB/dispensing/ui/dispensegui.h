// The dispense page's form: on the left the editor line of one invoice line (dispenser,
// category, item, code, batch and expiry, quantity, discount, unit price, tax boxes, line
// total, notes editor) with the add and remove arrows; on the right the invoice list with its
// total and the clear, quote, return, edit, save and process buttons. The page (Dispense) gives
// it its work.
#ifndef DISPENSEGUI_H
#define DISPENSEGUI_H

#include <QPixmap>
#include <QWidget>

class OvEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
namespace Ui {
class DispenseGui;
}

class DispenseGui : public QWidget {
    Q_OBJECT

public:
    DispenseGui(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags fl = Qt::WindowFlags());
    ~DispenseGui() override;

public slots:
    virtual void languageChange();

public:
    Ui::DispenseGui* ui;
    // The form's widgets by their object names.
    QSplitter* splitter2;
    QFrame* frame8;
    QFrame* frame4;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox2;
    QLabel* TextLabel8_3;
    QLineEdit* vet_tf;
    QLabel* TextLabel14;
    QComboBox* category_combo;
    QLabel* ItemLabel;
    QComboBox* item_combo;
    QLabel* sched_label;
    QLabel* CodeLabel;
    QLabel* codeLabel;
    QLabel* batchLabel;
    QLineEdit* batchEdit;
    QLabel* expiryLabel;
    QLineEdit* expiryEdit;
    QLabel* QuantityLabel;
    QLineEdit* quantity_tf;
    QLabel* UOM_label;
    QLabel* textLabel1;
    QLabel* stockLevelLabel;
    QLabel* LessLabel;
    QLineEdit* discount_tf;
    QLabel* TextLabel16;
    QLabel* PriceExcLabel;
    QLineEdit* price_tf;
    QCheckBox* tax1_tb;
    QCheckBox* tax2_tb;
    QLabel* TextLabel12;
    QLabel* itemTotal_lab;
    OvEdit* editor;
    QPushButton* add_pb;
    QPushButton* remove_pb;
    QTreeWidget* list;
    QLabel* textLabel5;
    QLabel* total_lab;
    QPushButton* clear_pb;
    QPushButton* quote_pb;
    QPushButton* refund_pb;
    QPushButton* edit_pb;
    QLabel* pending_lab;
    QPushButton* save_pb;
    QPushButton* process_pb;

protected:
    QPixmap image0; // add: a green arrow pointing right
    QPixmap image1; // remove: a green arrow pointing left
    QPixmap image2; // the pending invoice mark: a document under a magnifying glass
    QPixmap image3; // no pending invoice: an empty picture
};

#endif

// The stock receipt form "Receive Stock": the entry frame (invoice figures, batch, expiry,
// category, item, code, quantity, cost, mark-up and price), the add and remove arrows, the
// receipt list and the "Process" and "Cancel" buttons. Its slots do nothing; Stock gives them
// their work.
#ifndef STOCKGUI_H
#define STOCKGUI_H

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace Ui {
class StockGui;
}

class StockGui : public QDialog
{
    Q_OBJECT

public:
    explicit StockGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags fl = Qt::WindowFlags());
    ~StockGui() override;

    Ui::StockGui* ui;
    // The form's widgets by their object names.
    QPushButton* pushButton1;
    QPushButton* pushButton2;
    QPushButton* addPushButton;
    QPushButton* remPushButton;
    QTreeWidget* listView1;
    QFrame* frame3;
    QLabel* textLabel1;
    QLabel* textLabel1_5;
    QLineEdit* lineEdit7;
    QLabel* textLabel2_3;
    QLineEdit* lineEdit8;
    QLabel* textLabel1_6;
    QLineEdit* lineEdit9;
    QLabel* batchLabel;
    QLineEdit* batchEdit;
    QLabel* expiryLabel;
    QLineEdit* expiryEdit;
    QLabel* textLabel1_2;
    QComboBox* CategoryComboBox;
    QLabel* textLabel3;
    QComboBox* ItemComboBox;
    QLabel* scheduleLabel;
    QLabel* textLabel1_4;
    QLabel* codeLabel;
    QCheckBox* checkBox2;
    QLabel* textLabel2;
    QLineEdit* QuantityEdit;
    QLabel* unitsLabel;
    QCheckBox* priceAdjustCheckBox;
    QLabel* textLabel1_3;
    QLineEdit* costEdit;
    QLabel* textLabel2_2;
    QLineEdit* markUpEdit;
    QLabel* textLabel3_2;
    QLineEdit* priceEdit;

public slots:
    virtual void addItem();
    virtual void removeItem();
    virtual void adjustPrice();
    virtual void languageChange();
    virtual void ok();
    virtual void cancel();
    virtual void itemSelected(const QString&);
};

#endif

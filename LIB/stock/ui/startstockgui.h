// The receive-stock opening form "Receive Stock": notes, the supplier list, the supplier's
// invoice number and total, "Proceed" and "Cancel". Its slots do nothing; StartStock gives them
// their work.
#ifndef STARTSTOCKGUI_H
#define STARTSTOCKGUI_H

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
namespace Ui {
class StartStockGui;
}

class StartStockGui : public QDialog
{
    Q_OBJECT

public:
    explicit StartStockGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
    ~StartStockGui() override;

    Ui::StartStockGui* ui;
    QLabel* textLabel4;
    QTextEdit* textEdit1;
    QLabel* textLabel1;
    QComboBox* SupplierComboBox;
    QLabel* textLabel1_5;
    QLineEdit* lineEdit7;
    QLabel* textLabel2_3;
    QLineEdit* lineEdit8;
    QPushButton* pushButton1;
    QPushButton* pushButton2;

public slots:
    virtual void languageChange();
    virtual void ok();
    virtual void cancel();
};

#endif

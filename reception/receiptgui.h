// The payment page's form: the balance displays, the six payment kinds with their assist
// buttons and bank-note buttons, the list of open invoices, and the Refresh, Cash Draw,
// SnapScan and Process buttons. Its virtual slots do nothing here; Receipt gives them their
// work.
#ifndef RECEIPTGUI_H
#define RECEIPTGUI_H

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace Ui {
class ReceiptGui;
}

class ReceiptGui : public QWidget
{
    Q_OBJECT

public:
    explicit ReceiptGui(QWidget* parent = nullptr, const char* name = nullptr);
    ~ReceiptGui() override;

    Ui::ReceiptGui* ui;
    QFrame* Frame4;
    QLabel* TextLabel18;
    QLineEdit* CurBalEdit;
    QLabel* TextLabel19;
    QLineEdit* OutBalEdit;
    QLabel* ChangeDueLabel;
    QLineEdit* ChangeEdit;
    QCheckBox* checkBox1; // "Credit"
    QLabel* PayRefLabel;
    QLineEdit* PayRefEdit;
    QLabel* CashLabel;
    QLineEdit* CashAmountEdit;
    QPushButton* CardButton;
    QLineEdit* CardAmountEdit;
    QPushButton* ChequeButton;
    QLineEdit* ChequeAmountEdit;
    QLabel* DiscountLabel;
    QLineEdit* DiscountAmountEdit;
    QPushButton* EFTButton;
    QLineEdit* EFTAmountEdit;
    QPushButton* BadDebtButton;
    QLineEdit* BadDebtAmountEdit;
    QTreeWidget* PayListView;
    QPushButton* bankNoteButton1;
    QPushButton* bankNoteButton2;
    QPushButton* bankNoteButton3;
    QPushButton* bankNoteButton4;
    QPushButton* bankNoteButton5;
    QPushButton* bankNoteButton6;
    QPushButton* RefreshButton;
    QPushButton* pushButton9;  // "Cash Draw"
    QPushButton* pushButton15; // "Shift+F8\nSnapScan"
    QPushButton* ProcessButton;

public slots:
    virtual void snapScanPayment();
    virtual void languageChange();
    virtual void fastCash1();
    virtual void fastCash2();
    virtual void fastCash3();
    virtual void fastCash4();
    virtual void fastCash5();
    virtual void fastCash6();
    virtual void cashDraw();
    virtual void payInvChanged();
    virtual void cardAssist();
    virtual void chequeAssist();
    virtual void eftAssist();
    virtual void badDebtAssist();
    virtual void refresh();
    virtual void printReceipt();
    virtual void amountChanged(const QString& text);
    virtual void amountChanged();
};

#endif

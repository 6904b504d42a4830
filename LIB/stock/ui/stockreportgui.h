// The form "Received Stock Events": the list of receipts and adjustments, "Details" and "Close".
#ifndef STOCKREPORTGUI_H
#define STOCKREPORTGUI_H

#include <QDialog>

class QPushButton;
class QTreeWidget;
namespace Ui {
class StockReportGui;
}

class StockReportGui : public QDialog
{
    Q_OBJECT

public:
    explicit StockReportGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags fl = Qt::WindowFlags());
    ~StockReportGui() override;

    Ui::StockReportGui* ui;
    QTreeWidget* listView1;
    QPushButton* pushButton2;
    QPushButton* pushButton1;

public slots:
    virtual void details();
    virtual void languageChange();
};

#endif

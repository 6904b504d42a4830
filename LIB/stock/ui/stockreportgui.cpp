/*
 * Builds the dialog from its generated Ui class, publishes the widget pointers for subclasses, and
 * routes a double click or pushButton2 to the virtual details(), which a subclass overrides.
 */
#include "stockreportgui.h"
#include "ui_stockreportgui.h"

#include <QDebug>

StockReportGui::StockReportGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::StockReportGui)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("StockReportGui"));
    setModal(modal);
    ui->setupUi(this);
    // These pointers exist only once setupUi has created the widgets.
    listView1 = ui->listView1;
    pushButton2 = ui->pushButton2;
    pushButton1 = ui->pushButton1;
    languageChange();
    resize(QSize(572, 480).expandedTo(minimumSizeHint()));
    connect(listView1, &QTreeWidget::itemDoubleClicked, this, [this] { details(); });
    connect(pushButton2, &QAbstractButton::clicked, this, [this] { details(); });
    connect(pushButton1, &QAbstractButton::clicked, this, &QWidget::close);
}

StockReportGui::~StockReportGui()
{
    delete ui;
}

void StockReportGui::languageChange()
{
    ui->retranslateUi(this);
}

void StockReportGui::details()
{
    qWarning("StockReportGui::details(): Not implemented yet");
}

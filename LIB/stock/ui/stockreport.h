// The list of stock receipts and adjustments dated on or after a day, the highest number first,
// adjustments in red; "Details" (or a double click) shows the receipt's document.
#ifndef STOCKREPORT_H
#define STOCKREPORT_H

#include <QDate>

#include "stockreportgui.h"

class StockReport : public StockReportGui
{
    Q_OBJECT

public:
    StockReport(QDate from, QWidget* parent = nullptr, const char* name = nullptr);
    ~StockReport() override;

public slots:
    void details() override;
    bool close(); // ends the list's modal run, as its "Close" button does
};

#endif

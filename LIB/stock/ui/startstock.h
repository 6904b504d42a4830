// The receive-stock opening dialog: where the stock comes from (a supplier with its invoice
// number and total, or "Stock Level Adjustment") and free notes. "Proceed" opens a new Stock
// window with these values and closes; the window lives on by itself. One object per program,
// made by Utility::initClass and run by Utility::inputStock.
#ifndef STARTSTOCK_H
#define STARTSTOCK_H

#include "startstockgui.h"

class StartStock : public StartStockGui
{
    Q_OBJECT

public:
    StartStock(QWidget* parent = nullptr, const char* name = nullptr);
    ~StartStock() override;

    // Reads the supplier list again (entry 0 "Stock Level Adjustment", then every supplier);
    // the notes, invoice number and total stay.
    void refresh();

public slots:
    void supplierChanged(int index);
    void ok() override;
    void cancel() override;
};

#endif

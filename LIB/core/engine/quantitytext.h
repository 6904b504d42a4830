// Quantities as the suite shows them: two decimals, or three where the quantity has a third
// (the dispense page's quantity field takes three, and the quantity columns keep them), so a
// dose of 0.125 shows as 0.125 and a stock of 9 as 9.00.
#ifndef QUANTITYTEXT_H
#define QUANTITYTEXT_H

#include <QString>

class QuantityText
{
public:
    // The most decimals a quantity keeps (the scale of the quantity columns).
    static constexpr int maxDecimals = 3;
    // 3 when the value, rounded to three decimals, has a third decimal digit; else 2.
    static int decimals(double value);
    // In the number locale (Utility::numStr), for the screens; plain as fixed() without a station.
    static QString shown(double value);
    // In the number locale in its shortest form, every stored decimal kept (12.50 shows as
    // 12.5, 100 as 100, 299.875 as 299.875): the stock level beside an item.
    static QString shortest(double value);
    // In fixed notation with a point ("0.125", "9.00"), never "-0.00", for documents and SQL.
    static QString plain(double value);
    // The same with a given number of decimals.
    static QString fixed(double value, int places);
};

#endif

// Amounts in the locale's notation with at most `decimals` digits after the decimal separator;
// never negative.
#ifndef MONEYVALIDATOR_H
#define MONEYVALIDATOR_H

#include <QValidator>

class MoneyValidator : public QValidator
{
    Q_OBJECT
public:
    MoneyValidator(QWidget* parent, int decimals, const char* name);
    ~MoneyValidator() override;

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    int decimals;
};

#endif

// Numbers in the locale's notation between minValue and maxValue (both included).
#ifndef DECIMALVALIDATOR_H
#define DECIMALVALIDATOR_H

#include <QValidator>

class DecimalValidator : public QValidator
{
    Q_OBJECT
public:
    DecimalValidator(double maxValue, double minValue, int decimals, QWidget* parent, const char* name);
    ~DecimalValidator() override;

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    double maxValue;
    double minValue;
    double decimals; // the whole number of decimals given to the constructor
};

#endif

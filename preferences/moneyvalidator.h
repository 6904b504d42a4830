// Input validator of the preferences program for money amounts: positive amounts up to
// 999999.99 with at most two decimals. Every refused keystroke beeps.
#ifndef MONEYVALIDATOR_H
#define MONEYVALIDATOR_H

#include <QValidator>

class MoneyValidator : public QValidator
{
    Q_OBJECT

public:
    explicit MoneyValidator(QObject* parent = nullptr, const char* name = nullptr);
    ~MoneyValidator() override;

    // Acceptable or Invalid, never Intermediate. Neither argument is changed.
    State validate(QString& input, int& pos) const override;
    // Drops a leading character that puts the value out of range, then writes the number with
    // two decimals when the text has a point, else in its shortest form.
    void fixup(QString& input) const override;

    static constexpr double maximum = 999999.99;
};

#endif

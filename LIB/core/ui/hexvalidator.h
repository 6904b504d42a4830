// Hexadecimal codes of up to maxLength characters, turned into capitals as they are typed.
#ifndef HEXVALIDATOR_H
#define HEXVALIDATOR_H

#include <QValidator>

class HexValidator : public QValidator
{
    Q_OBJECT
public:
    HexValidator(QWidget* parent, const char* name, int maxLength);
    ~HexValidator() override;

    State validate(QString& input, int& pos) const override;

    int maxLength;
};

#endif

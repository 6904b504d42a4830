// Dates typed as "yyyy-MM-dd", with a shorthand for ages: a number followed by d, w, m or y
// (days, weeks, months, years) turns into the date that long before today ("3y", "1.5y", "2w").
#ifndef DATEVALIDATOR_H
#define DATEVALIDATOR_H

#include <QValidator>

class DateValidator : public QValidator
{
    Q_OBJECT
public:
    DateValidator(QWidget* parent, const char* name);
    ~DateValidator() override;

    State validate(QString& input, int& pos) const override;
};

#endif

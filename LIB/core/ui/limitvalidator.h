// Free text with a length limit; refuses a leading blank and, when "/Global/AutoCase" is "Yes"
// and the validator was made with capitals on, gives every word a capital as its first letter
// is typed and joins the words with single blanks (a blank typed at the end stays, once).
#ifndef LIMITVALIDATOR_H
#define LIMITVALIDATOR_H

#include <QValidator>

class LimitValidator : public QValidator
{
    Q_OBJECT
public:
    LimitValidator(QWidget* parent, const char* name, int maxLength, bool autoCase);
    ~LimitValidator() override;

    State validate(QString& input, int& pos) const override;

    int maxLength;
    bool autoCase;
};

#endif

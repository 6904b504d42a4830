// The cleaned cell number as a select expression: the database removes every run of ASCII
// letters, ".", ",", "(", ")" and blanks from Owner.Cell. SmsSender::numberColumn forwards here.
#ifndef SMSNUMBER_H
#define SMSNUMBER_H

#include <QString>

namespace SmsNumber {
// For the suite's driver name. PostgreSQL's regexp_replace replaces only the first match
// unless told "g".
QString column(const QString& driver);
// For "/Global/DBDriver".
QString column();
} // namespace SmsNumber

#endif

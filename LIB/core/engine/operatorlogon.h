// The log-on reads of the Operators and Permissions tables, without widgets: the operator whose
// code was typed (verified against the stored hashes of codehash.h, never written into a
// statement) and the rights an operator holds in a class. Utility::findOperator and
// Utility::rights forward here; the log-on prompts stay with Utility.
#ifndef OPERATORLOGON_H
#define OPERATORLOGON_H

#include <QString>
#include <QStringList>

namespace OperatorLogOn {

// The operator whose code this is: *name and *initials as stored. False when none matches or
// the table cannot be read. A clear code left in an old database is replaced by its hash, and
// an operator without a tag gets one (a failure there is only logged: the log-on stands).
bool findOperator(const QString& code, QString* name, QString* initials);

// The descriptions of the Permissions rows of the operator in the class, in keynum order; *ok
// false when the statement failed (nothing found then).
QStringList rights(const QString& operatorName, const QString& rightsClass, bool* ok = nullptr);

} // namespace OperatorLogOn

#endif

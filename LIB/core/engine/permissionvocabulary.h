// The permission vocabulary: the seven classes of the Permissions rows and the descriptions of
// each, in the order they are offered and granted. Descriptions are stored and compared exactly
// as written here; the class words are stored as they stand (only their captions translate).
#ifndef PERMISSIONVOCABULARY_H
#define PERMISSIONVOCABULARY_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace PermissionVocabulary {
// "Dispense", "Utility", "Schedule", "Procedure Schedule", "Hospital Schedule",
// "Stock Schedule", "Stock".
const QStringList& classes();
// The class word of an index; the last class ("Stock") for any index outside 0 to 5.
QString classWord(int index);
// The descriptions offered for the class of that index. For "Dispense" the three tax-related
// rights come first, and only when the practice names a first tax.
QStringList descriptions(int index, bool taxControls);
// The full grant of a new operator: every description of every class, class by class.
QList<QPair<QString, QString>> fullGrant(bool taxControls);
}

#endif

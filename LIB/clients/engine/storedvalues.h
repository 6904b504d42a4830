// Column values of the client, patient and vaccination stores, without widgets: a text as the
// NOT NULL text columns take it, and a date column as text.
#ifndef STOREDVALUES_H
#define STOREDVALUES_H

#include <QString>
#include <QVariant>

namespace StoredValues {
// Trimmed, never null.
QString text(const QString& typed);
// A date column as "yyyy-MM-dd", whether the driver returns a date or a text; empty for NULL.
QString date(const QVariant& value);
}

#endif

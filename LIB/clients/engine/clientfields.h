// Small helpers that the client, patient and vaccination pages share: settings with defaults,
// the text of a field as typed and as stored, date columns as text.
#ifndef CLIENTFIELDS_H
#define CLIENTFIELDS_H

#include <QString>
#include <QVariant>

class QWidget;

class ClientFields
{
public:
    // A settings key with its default (the default when there is no store).
    static QVariant setting(const QString& key, const QVariant& fallback);
    // The text of a line edit, combo box or multi-line edit as typed.
    static QString typed(const QWidget* field);
    // The text as it is stored: trimmed, never null (NOT NULL text columns take it).
    static QString stored(const QWidget* field);
    // A date column as "yyyy-MM-dd", whether the driver returns a date or a text; empty for NULL.
    static QString dateText(const QVariant& value);
};

#endif

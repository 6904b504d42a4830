/*
 * Reads settings and field texts for the pages: typed picks the reader by the widget's actual
 * class, and stored passes that text on to StoredValues.
 */
#include "clientfields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTextEdit>

#include "storedvalues.h"
#include "utility.h"

QVariant ClientFields::setting(const QString& key, const QVariant& fallback)
{
    QSettings* store = Utility::store();
    return store ? store->value(key, fallback) : fallback;
}

QString ClientFields::typed(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* edit = qobject_cast<const QTextEdit*>(field))
        return edit->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentText();
    // A null field or another kind of widget ends here as an empty text.
    return QString();
}

QString ClientFields::stored(const QWidget* field)
{
    return StoredValues::text(typed(field));
}

QString ClientFields::dateText(const QVariant& value)
{
    return StoredValues::date(value);
}

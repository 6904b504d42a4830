/*
 * Gives pages one way to read the text of a line edit, text edit or combo box without knowing
 * which kind a field is, and passes settings look-ups on to Setting.
 */
#include "clientfields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTextEdit>

#include "setting.h"
#include "storedvalues.h"
#include "utility.h"

QVariant ClientFields::setting(const QString& key, const QVariant& fallback)
{
    return Setting::value(key, fallback);
}

QString ClientFields::typed(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* edit = qobject_cast<const QTextEdit*>(field))
        return edit->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentText();
    // A null field ends here as well, because qobject_cast gives null for null.
    return QString();
}

QString ClientFields::stored(const QWidget* field)
{
    return StoredValues::text(typed(field));
}

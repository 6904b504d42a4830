/*
 * Reads and writes settings through whichever store is current. store() is asked again on each
 * call, so a store made later serves the next read, and the global pointer wins over the shared
 * one.
 */
#include "setting.h"

#include <QSettings>
#include <memory>

#include "settingsfile.h"

// The library's settings object (declared in utility.h for the pages), made by the station
// start-up or a test; null until then.
QSettings* settings = nullptr;

QSettings* Setting::store()
{
    return settings ? settings : SettingsFile::shared();
}

QVariant Setting::value(const QString& key, const QVariant& fallback)
{
    QSettings* s = store();
    return s ? s->value(key, fallback) : fallback;
}

QString Setting::text(const QString& key, const QString& fallback)
{
    QSettings* s = store();
    return s ? s->value(key, fallback).toString() : fallback;
}

bool Setting::flag(const QString& key, bool fallback)
{
    QSettings* s = store();
    return s ? s->value(key, fallback).toBool() : fallback;
}

int Setting::number(const QString& key, int fallback)
{
    QSettings* s = store();
    return s ? s->value(key, fallback).toInt() : fallback;
}

int Setting::numberOr(const QString& key, int fallback)
{
    QSettings* s = store();
    if (!s)
        return fallback;
    bool ok = false;
    // Converted through text so that blanks can be trimmed and ok reports failure: " 12 " reads
    // 12, while "abc" or an empty text gives the fallback instead of 0.
    const int read = s->value(key, fallback).toString().trimmed().toInt(&ok);
    return ok ? read : fallback;
}

void Setting::write(const QString& key, const QVariant& value)
{
    if (QSettings* s = store())
        s->setValue(key, value);
}

QVariant Setting::valueOrFile(const QString& key, const QVariant& fallback)
{
    if (QSettings* s = store())
        return s->value(key, fallback);
    // open() hands over ownership, so this store is deleted on return; it also prepares the file,
    // so this read can create it on disk.
    std::unique_ptr<QSettings> own(SettingsFile::open());
    return own->value(key, fallback);
}

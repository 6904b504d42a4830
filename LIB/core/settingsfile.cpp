/*
 * Creates, registers, flushes and protects the settings store. The registered object sits in one
 * static pointer that is not owned here, so whoever registers it must keep it alive or set
 * another.
 */
#include "settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// Returns a reference so that shared() reads and setShared() writes the same slot, which is null
// until something is registered.
QSettings*& sharedStore()
{
    static QSettings* store = nullptr;
    return store;
}
} // namespace

QString SettingsFile::organisation()
{
    return QStringLiteral("Orlenda");
}

QString SettingsFile::product()
{
    return QStringLiteral("Clinova");
}

QSettings* SettingsFile::open()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation(), product());
}

QSettings* SettingsFile::shared()
{
    return sharedStore();
}

void SettingsFile::setShared(QSettings* store)
{
    sharedStore() = store;
}

bool SettingsFile::restrict(QSettings* store)
{
    if (!store)
        return false;
    store->sync();
    const QString file = store->fileName();
    if (!QFileInfo::exists(file))
        return false;
    // Replaces the whole permission set, so group and others lose access (mode 0600 on Unix).
    return QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

bool SettingsFile::commit(QSettings* store)
{
    if (!store)
        return false;
    store->sync();
    if (store->status() != QSettings::NoError)
        return false;
    return store->isWritable();
}

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

#include "settingsfile.h"

#ifndef CLINOVA_DEFAULT_INSTALL_DIR
#define CLINOVA_DEFAULT_INSTALL_DIR "/opt/orlenda"
#endif

QString Paths::join(const QStringList& parts)
{
    QString result;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        if (result.isEmpty()) {
            result = part;
            continue;
        }
        const bool endSlash = result.endsWith(QLatin1Char('/'));
        const bool startSlash = part.startsWith(QLatin1Char('/'));
        if (endSlash && startSlash)
            result += part.mid(1);
        else if (endSlash || startSlash)
            result += part;
        else
            result += QLatin1Char('/') + part;
    }
    return result;
}

QString Paths::defaultInstallDir()
{
    return QStringLiteral(CLINOVA_DEFAULT_INSTALL_DIR);
}

QString Paths::installDir(QSettings* store)
{
    if (store)
        return store->value(QStringLiteral("/Global/InstallDir"), defaultInstallDir()).toString();
    QSettings* shared = SettingsFile::shared();
    if (shared)
        return shared->value(QStringLiteral("/Global/InstallDir"), defaultInstallDir()).toString();
    QSettings own(SettingsFile::organisation(), SettingsFile::product());
    return own.value(QStringLiteral("/Global/InstallDir"), defaultInstallDir()).toString();
}

QString Paths::privateTempDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString dir = join(base, QStringLiteral("clinova-%1").arg(getuid()));
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

QString Paths::privateTempFile(const QString& name)
{
    return join(privateTempDir(), name);
}

QString Paths::documentsDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return dir;
}

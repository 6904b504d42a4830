#include "paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <sys/stat.h>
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
    struct stat st;
    const QByteArray dirName = QFile::encodeName(dir);
    // Tighten only a real folder of our own; a link is never followed.
    if (lstat(dirName.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        chmod(dirName.constData(), S_IRWXU);
    if (isPrivateFolder(dir))
        return dir;
    // A plain file of that name only blocks: files cannot be made there and callers report it.
    if (lstat(dirName.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return dir;

    // The usual name is taken by something we must not write into (another user's folder, a
    // link): use a folder of our own with a unique name, made once per base.
    static QString ownBase, own;
    if (own.isEmpty() || ownBase != base || !isPrivateFolder(own)) {
        QByteArray pattern = QFile::encodeName(join(base, QStringLiteral("clinova-%1-XXXXXX").arg(getuid())));
        ownBase = base;
        own = mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
    }
    return own;
}

bool Paths::isPrivateFolder(const QString& dir)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(dir);
    return lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()
        && (st.st_mode & 077) == 0;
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

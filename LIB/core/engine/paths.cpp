/*
 * Builds paths and creates folders and files that only their owner can reach. The private
 * temporary folder is checked on each call and swapped for a uniquely named one when the usual
 * name cannot be used. Replacing a file takes three steps: createReplacement() hands out a
 * descriptor and a temporary name, the caller writes, then either commitReplacement() or
 * discardReplacement() ends it. Failures are reported through return values, with the system's
 * error text where the caller passes a string for it.
 */
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settingsfile.h"

#ifndef CLINOVA_DEFAULT_INSTALL_DIR
// A build that defines its own prefix must give a string literal, since defaultInstallDir() passes
// it to QStringLiteral.
#define CLINOVA_DEFAULT_INSTALL_DIR "/opt/orlenda"
#endif

QString Paths::join(const QStringList& parts)
{
    QString result;
    for (const QString& part : parts) {
        // Empty parts are skipped so they add no slash: "" and "b" give "b", not "/b".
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
    // Without a given store the shared settings are used; only when these are null is a QSettings
    // opened for this one read.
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
    // mkpath() succeeds on an existing folder too and applies the umask to a new one, so owner and
    // mode are settled afterwards.
    QDir().mkpath(dir);
    struct stat st;
    const QByteArray dirName = QFile::encodeName(dir);
    // Tighten only a real folder of our own; a link is never followed.
    if (lstat(dirName.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        chmod(dirName.constData(), S_IRWXU);
    if (isPrivateFolder(dir))
        return dir;

    // The usual name is taken by something we must not write into (another user's folder or
    // file, a link): use a folder of our own with a unique name, made once per base.
    static QString ownBase, own;
    // The remembered folder is reused only while the base is unchanged and it still passes the
    // check, so one deleted meanwhile is made anew. If mkdtemp() fails, own stays null and the
    // next call tries again.
    if (own.isEmpty() || ownBase != base || !isPrivateFolder(own)) {
        // mkdtemp() replaces the X's inside this array, so afterwards it holds the real name; the
        // folder is made with mode 0700.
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
    // The mask 077 covers the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and
    // fails. lstat() judges a link as a link, so it is not taken for a folder.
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

namespace {
QString systemError()
{
    // errno must be read straight after the failing call, before another call can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

bool Paths::makePrivateFolders(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    QString path;
    for (const QString& part : clean.split(QLatin1Char('/'))) {
        if (part.isEmpty())
            continue;
        path += QLatin1Char('/') + part;
        if (QFileInfo::exists(path))
            continue;
        const QByteArray name = QFile::encodeName(path);
        // EEXIST is accepted because another process may make the folder between the check and
        // here. Should the name belong to a file instead, the isDir() test at the end returns
        // false.
        if (mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

bool Paths::createPrivateFile(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail on an existing name, links included, so a file that is already
    // there is neither opened nor altered.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) {
        struct stat st;
        if (lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode))
            return true;
        if (error)
            *error = QStringLiteral("%1 is not a plain file").arg(path);
        return false;
    }
    if (error)
        *error = systemError();
    return false;
}

int Paths::createReplacement(const QString& destination, QString* tempName, QString* error)
{
    const QFileInfo info(destination);
    // For "/data/a.txt" the pattern is "/data/.a.txt.XXXXXX". Staying in that folder matters
    // because rename() cannot cross file systems.
    QByteArray pattern =
        QFile::encodeName(join(info.absolutePath(), QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    // mkstemp makes the file with mode 0600, whatever the umask.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemError();
        return -1;
    }
    *tempName = QFile::decodeName(pattern);
    return fd;
}

bool Paths::commitReplacement(int fd, const QString& tempName, const QString& destination, QString* error)
{
    const QByteArray temp = QFile::encodeName(tempName);
    // The data is flushed before the rename, so that after a crash the destination does not name
    // contents that never reached the disk.
    bool ok = fsync(fd) == 0;
    if (!ok && error)
        *error = systemError();
    // The descriptor is closed even when the flush failed, and the first error text is kept. The
    // caller must not use or close fd after this method, whatever it returns.
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (error)
            *error = systemError();
    }
    // rename() swaps the name in one step, so a reader finds either the old file or the complete
    // new one.
    if (ok && ::rename(temp.constData(), QFile::encodeName(destination).constData()) != 0) {
        ok = false;
        if (error)
            *error = systemError();
    }
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

void Paths::discardReplacement(int fd, const QString& tempName)
{
    if (fd >= 0)
        ::close(fd);
    ::unlink(QFile::encodeName(tempName).constData());
}

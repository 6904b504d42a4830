#include "settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

#include "paths.h"

namespace {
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
    auto* store = new QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation(), product());
    prepare(store);
    return store;
}

bool SettingsFile::prepare(QSettings* store)
{
    // The file will hold the database password: its folder and the file itself are made
    // owner-only before anything is written, so no other user can open them even for a moment.
    // (The store replaces the file through a new file beside it, which keeps an existing
    // file's mode.)
    const QString file = store->fileName();
    const QFileInfo info(file);
    const QString dir = info.absolutePath();
    const bool newFolder = !QFileInfo::exists(dir);
    if (newFolder && !Paths::makePrivateFolders(dir))
        return false;
    if (!newFolder && !Paths::isPrivateFolder(dir)) {
        // A folder of ours made by an older version (0755) holds only our files: close it.
        struct stat st;
        const QByteArray name = QFile::encodeName(dir);
        if (lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
            chmod(name.constData(), S_IRWXU);
    }
    return Paths::createPrivateFile(file);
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
    struct stat st;
    const QByteArray name = QFile::encodeName(file);
    if (lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & 07777) == (S_IRUSR | S_IWUSR))
        return true;
    // A file of an older version, made readable by others: close it now.
    return chmod(name.constData(), S_IRUSR | S_IWUSR) == 0;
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

void SettingsFile::reread(QSettings* store)
{
    if (store)
        store->sync();
}

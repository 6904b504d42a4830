#include "pickedfile.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

PickedFile::Problem PickedFile::open(QFile& file, const QString& path, qint64 limit)
{
    // Judged before opening: opening a device or a pipe may itself wait or act.
    const QFileInfo info(path);
    if (!info.exists())
        return Missing;
    if (!info.isFile())
        return NotRegular;
    if (info.size() > limit)
        return TooLarge;
#ifdef Q_OS_UNIX
    // The name may have been replaced since: opened without waiting, judged again by what was
    // opened.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? Missing : Unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotRegular;
    }
    if (st.st_size > limit) {
        ::close(fd);
        return TooLarge;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Unreadable;
    }
    return Fine;
#else
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? Fine : Unreadable;
#endif
}

QString PickedFile::limitText(qint64 limit)
{
    return QStringLiteral("%1 MB").arg(limit / (1024 * 1024));
}

bool PickedFile::readAll(QFile& file, qint64 limit, QByteArray* bytes)
{
    bytes->clear();
    // One byte over the limit tells a file that grew from one that is exactly at it.
    const QByteArray got = file.read(limit + 1);
    if (got.size() > limit || file.error() != QFileDevice::NoError)
        return false;
    *bytes = got;
    return true;
}

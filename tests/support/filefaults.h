// Files that go wrong as a clinic's go wrong, for the tests of imports and exports: a CSV file
// split into cells as a spreadsheet splits it, a small file system that fills up (a tmpfs the
// test mounts, where mounting is allowed), a named pipe without a writer.
#ifndef FILEFAULTS_H
#define FILEFAULTS_H

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace FileFaults {

// The rows and cells of a CSV text as a spreadsheet reads them (RFC 4180: "," between cells,
// a quoted cell may hold commas, line ends and doubled quotes).
inline QList<QStringList> splitCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            any = false;
        } else if (c != QLatin1Char('\r')) {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

// True when a spreadsheet would evaluate the cell as a formula.
inline bool isFormula(const QString& cell)
{
    if (cell.isEmpty())
        return false;
    const QChar c = cell.at(0);
    if (c == QLatin1Char('=') || c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
        return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        // A number (group separators and a decimal mark allowed) is read as a number.
        for (qsizetype i = 1; i < cell.size(); ++i) {
            const QChar d = cell.at(i);
            if (!d.isDigit() && d != QLatin1Char(',') && d != QLatin1Char('.') && d != QLatin1Char(' '))
                return true;
        }
        return cell.size() < 2 || !cell.at(1).isDigit();
    }
    return false;
}

// A tmpfs of the given size mounted on a fresh folder for the life of the object (root only;
// valid() false where mounting is not allowed).
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes)
    {
        if (!m_dir.isValid())
            return;
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1k,mode=0700").arg(kilobytes), QStringLiteral("tmpfs"),
                                              m_dir.path()});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    ~SmallFileSystem()
    {
        if (!m_mounted)
            return;
        QProcess umount;
        umount.start(QStringLiteral("umount"), {m_dir.path()});
        umount.waitForFinished(10000);
    }
    bool valid() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Fills what is left with one file, so that the next write of more than a few bytes fails.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        return true;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Makes a named pipe (no writer ever opens it).
inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace FileFaults

#endif

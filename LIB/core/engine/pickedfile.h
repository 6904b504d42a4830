// A file the user picked to read in (an imported document, an attachment to copy): only a
// regular file within a stated size is read. A named pipe, a device ("/dev/zero") or a socket
// is refused before anything is read from it, and opening never waits (a pipe without a
// writer would hold the window for good).
#ifndef PICKEDFILE_H
#define PICKEDFILE_H

#include <QFile>
#include <QString>

class PickedFile
{
public:
    enum Problem { Fine, Missing, NotRegular, TooLarge, Unreadable };

    // Opens path for reading into file when it is a regular file of at most limit bytes.
    static Problem open(QFile& file, const QString& path, qint64 limit);
    // The limit for a message: "16 MB" (limits are whole megabytes of 1024 × 1024 bytes).
    static QString limitText(qint64 limit);
    // Reads the whole opened file, at most limit bytes; false when it holds more by now (it
    // grew since it was opened) or a read failed.
    static bool readAll(QFile& file, qint64 limit, QByteArray* bytes);
};

#endif

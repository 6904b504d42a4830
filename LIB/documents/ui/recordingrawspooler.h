// A raw spooler that records each job instead of printing, for tests. It can be told to fail
// at one step or to write short.
#ifndef RECORDINGRAWSPOOLER_H
#define RECORDINGRAWSPOOLER_H

#include <QList>
#include <QStringList>

#include "rawspooler.h"

class RecordingRawSpooler : public RawSpooler
{
public:
    struct Job {
        QByteArray printerName;
        QString documentName;
        QString dataType;
        QByteArray data;
        QStringList steps;     // "open", "startDocument", ... "close", "abandon"
        bool finished = false; // closed after a complete job
    };

    // Puts the recorder in place of the backends (RawSpooler::setFactory) and resets it.
    static void install();
    // Restores the real backends.
    static void uninstall();
    static void reset();
    static QList<Job> jobs();
    // The step that fails from now on (-1: none); a short write keeps back the last byte.
    static void failAt(int step);
    static void setShortWrite(bool on);

    bool open(const QByteArray& printerName) override;
    bool startDocument(const QString& documentName, const QString& dataType) override;
    bool startPage() override;
    qint64 write(const QByteArray& bytes) override;
    bool endPage() override;
    bool endDocument() override;
    bool close() override;
    void abandon() override;

private:
    bool step(Step which, const QString& name);
    int index = -1;
};

#endif

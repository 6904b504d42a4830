// Raw print jobs for slip printers and the drawer kick: open the printer, start a document,
// start a page, write the bytes, end the page, end the document, close. Backends: a CUPS
// queue by name (raw format), or a device or file when the name starts with "/". A test can
// put its own backend in place with setFactory.
#ifndef RAWSPOOLER_H
#define RAWSPOOLER_H

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class RawSpooler
{
public:
    enum Step { Open, StartDocument, StartPage, Write, EndPage, EndDocument, Close };

    virtual ~RawSpooler();
    virtual bool open(const QByteArray& printerName) = 0;
    virtual bool startDocument(const QString& documentName, const QString& dataType) = 0;
    virtual bool startPage() = 0;
    // Returns the number of bytes written, or -1.
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual bool endPage() = 0;
    virtual bool endDocument() = 0;
    virtual bool close() = 0;
    // Abandons whatever is open after a failed step (cancels the job, closes the printer).
    virtual void abandon() = 0;

    using Factory = std::function<std::unique_ptr<RawSpooler>(const QByteArray& printerName)>;
    // The backend for a printer name.
    static std::unique_ptr<RawSpooler> create(const QByteArray& printerName);
    // Tests: every later create() uses the factory; an empty factory restores the backends.
    static void setFactory(Factory factory);

    // The message of a failed step (translated in the context DocPrint).
    static QString stepError(Step step, const QByteArray& printerName);

    // Runs one job of the document "Orlenda", data type "RAW". A short write is a failure.
    // False with the failing step in failed; the job is then abandoned.
    static bool runJob(RawSpooler& spooler, const QByteArray& printerName, const QByteArray& bytes,
                       Step* failed = nullptr);
};

// A CUPS queue, written in raw format.
class CupsRawSpooler : public RawSpooler
{
public:
    ~CupsRawSpooler() override;
    bool open(const QByteArray& printerName) override;
    bool startDocument(const QString& documentName, const QString& dataType) override;
    bool startPage() override;
    qint64 write(const QByteArray& bytes) override;
    bool endPage() override;
    bool endDocument() override;
    bool close() override;
    void abandon() override;

private:
    QByteArray name;
    int jobId = 0;
    bool documentOpen = false;
};

// A device (such as /dev/usb/lp0) or a file that already exists; bytes are appended.
class DeviceRawSpooler : public RawSpooler
{
public:
    ~DeviceRawSpooler() override;
    bool open(const QByteArray& printerName) override;
    bool startDocument(const QString& documentName, const QString& dataType) override;
    bool startPage() override;
    qint64 write(const QByteArray& bytes) override;
    bool endPage() override;
    bool endDocument() override;
    bool close() override;
    void abandon() override;

private:
    int fd = -1;
};

#endif

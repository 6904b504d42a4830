/*
 * Sends raw bytes to a printer, either as a CUPS job or by writing to a device or file. create()
 * picks the kind of spooler and runJob() drives it through a fixed order: open, document, page,
 * write, page end, document end, close. Each step depends on the state the earlier ones left, the
 * queue name, job id and open flag for CUPS or the descriptor for a device. When a step fails in
 * between, abandon() drops what is open, and stepError() turns the failed step into a message.
 */
#include "rawspooler.h"

#include <QCoreApplication>
#include <QFile>

#include <cups/cups.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A local static is built on first use, so the hook does not depend on the order in which static
// objects are initialised.
RawSpooler::Factory& factoryHook()
{
    static RawSpooler::Factory factory;
    return factory;
}
} // namespace

RawSpooler::~RawSpooler() = default;

// A factory that was set wins over both built-in kinds. Otherwise a name with a leading slash is
// taken as a path and any other as a CUPS queue. The name only selects the kind here; open() has
// to receive it again.
std::unique_ptr<RawSpooler> RawSpooler::create(const QByteArray& printerName)
{
    if (factoryHook())
        return factoryHook()(printerName);
    if (printerName.startsWith('/'))
        return std::make_unique<DeviceRawSpooler>();
    return std::make_unique<CupsRawSpooler>();
}

// An empty factory brings back the built-in choice.
void RawSpooler::setFactory(Factory factory)
{
    factoryHook() = std::move(factory);
}

QString RawSpooler::stepError(Step step, const QByteArray& printerName)
{
    const QString name = QString::fromLocal8Bit(printerName);
    switch (step) {
    case Open:
        return QCoreApplication::translate("DocPrint", "Error opening printer %1").arg(name);
    case StartDocument:
        return QCoreApplication::translate("DocPrint", "Error starting printout");
    case StartPage:
        return QCoreApplication::translate("DocPrint", "Error starting a new page");
    case Write:
        return QCoreApplication::translate("DocPrint", "Error writing to printer %1").arg(name);
    case EndPage:
        return QCoreApplication::translate("DocPrint", "Error on end of page");
    case EndDocument:
        return QCoreApplication::translate("DocPrint", "Error on end of printing");
    case Close:
        return QCoreApplication::translate("DocPrint", "Error closing printer %1").arg(name);
    }
    return QString();
}

// Returns true only when all steps succeeded; failed may be null and is left untouched on success.
bool RawSpooler::runJob(RawSpooler& spooler, const QByteArray& printerName, const QByteArray& bytes,
                        Step* failed)
{
    // The flag tells whether there is something to abandon: nothing is held after a failed open,
    // and close() lets go of its state even when it reports an error.
    auto fail = [&](Step step, bool opened) {
        if (failed)
            *failed = step;
        if (opened)
            spooler.abandon();
        return false;
    };
    if (!spooler.open(printerName))
        return fail(Open, false);
    if (!spooler.startDocument(QStringLiteral("Orlenda"), QStringLiteral("RAW")))
        return fail(StartDocument, true);
    if (!spooler.startPage())
        return fail(StartPage, true);
    // A short write fails the job as well: 300 of 500 bytes is not a printed slip. For empty bytes
    // 0 equals 0 and the job goes on.
    if (spooler.write(bytes) != bytes.size())
        return fail(Write, true);
    if (!spooler.endPage())
        return fail(EndPage, true);
    if (!spooler.endDocument())
        return fail(EndDocument, true);
    if (!spooler.close())
        return fail(Close, false);
    return true;
}

// --- CUPS ---

CupsRawSpooler::~CupsRawSpooler()
{
    // Ends a job that was left halfway; after endDocument() and close() there is nothing left to
    // cancel.
    abandon();
}

bool CupsRawSpooler::open(const QByteArray& printerName)
{
    if (printerName.isEmpty())
        return false;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName.constData(), nullptr);
    if (!dest)
        return false;
    // A stopped (disabled) queue would hold the slip without printing it, and one that rejects
    // jobs refuses it: neither is a printer that can take the job now.
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // An option the queue does not report gives a null pointer and does not count against it.
    const bool stopped = state && qstrcmp(state, "5") == 0;
    const bool rejecting = accepting && qstrcmp(accepting, "false") == 0;
    // state and accepting point into dest, so they are compared before it is freed.
    cupsFreeDests(1, dest);
    if (stopped || rejecting)
        return false;
    name = printerName;
    return true;
}

bool CupsRawSpooler::startDocument(const QString& documentName, const QString&)
{
    if (name.isEmpty())
        return false;
    const QByteArray title = documentName.toLocal8Bit();
    cups_option_t* options = nullptr;
    int count = cupsAddOption("raw", "true", 0, &options);
    // The id is kept in the member before the document starts, so that abandon() can cancel the
    // job if cupsStartDocument fails.
    jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (jobId <= 0) {
        jobId = 0;
        return false;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), jobId, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        return false;
    documentOpen = true;
    return true;
}

// Raw data carries its own page layout, so the page steps send nothing and only confirm that a
// document is open.
bool CupsRawSpooler::startPage()
{
    return documentOpen;
}

qint64 CupsRawSpooler::write(const QByteArray& bytes)
{
    if (!documentOpen)
        return -1;
    if (bytes.isEmpty())
        return 0;
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE)
        return -1;
    return bytes.size();
}

bool CupsRawSpooler::endPage()
{
    return documentOpen;
}

bool CupsRawSpooler::endDocument()
{
    if (!documentOpen)
        return false;
    // Cleared before the call, so a later abandon() does not finish the same document twice.
    documentOpen = false;
    const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    jobId = 0;
    // The successful IPP codes run up to this constant, so a success with a remark, such as
    // ignored attributes, counts too.
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

bool CupsRawSpooler::close()
{
    name.clear();
    return true;
}

// An open document is finished before its job is cancelled, and the name is cleared last because
// both calls need it. A second call finds nothing to do.
void CupsRawSpooler::abandon()
{
    if (documentOpen) {
        documentOpen = false;
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    }
    if (jobId > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), jobId, 0);
    jobId = 0;
    name.clear();
}

// --- device or file ---

DeviceRawSpooler::~DeviceRawSpooler()
{
    abandon();
}

bool DeviceRawSpooler::open(const QByteArray& printerName)
{
    // The printer must exist: a mistyped device name is an error, not a new file.
    struct stat info;
    if (::stat(printerName.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    // O_APPEND adds to what a regular file already holds, O_NOCTTY keeps a terminal device from
    // becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of programs
    // started later.
    fd = ::open(printerName.constData(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    return fd >= 0;
}

bool DeviceRawSpooler::startDocument(const QString&, const QString&)
{
    return fd >= 0;
}

bool DeviceRawSpooler::startPage()
{
    return fd >= 0;
}

qint64 DeviceRawSpooler::write(const QByteArray& bytes)
{
    if (fd < 0)
        return -1;
    qint64 done = 0;
    // The system may take fewer bytes than offered: if 200 of 500 go out, the next round starts at
    // byte 200. An interrupted call is repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An error after some progress returns the count so far, which is below the size, so
            // runJob() still reports the write as failed.
            return done > 0 ? done : -1;
        }
        // Leaves the loop when nothing is accepted, which could otherwise repeat without end.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool DeviceRawSpooler::endPage()
{
    return fd >= 0;
}

bool DeviceRawSpooler::endDocument()
{
    if (fd < 0)
        return false;
    ::fsync(fd); // devices may not support it; the bytes are written either way
    return true;
}

bool DeviceRawSpooler::close()
{
    if (fd < 0)
        return false;
    const int result = ::close(fd);
    // Reset whatever the result, so that abandon() and the destructor do not close the same number
    // again, which might by then belong to another file.
    fd = -1;
    return result == 0;
}

void DeviceRawSpooler::abandon()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

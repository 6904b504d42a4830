/*
 * Records what a job did in one process-wide state, so a test can still read it after the spooler
 * object is gone. open() appends a job and keeps its position in index; the later calls add their
 * step name, and write() its bytes, to that job. A step is noted before its result is decided, so
 * a step told to fail still shows in the list.
 */
#include "recordingrawspooler.h"

namespace {
struct RecorderState {
    QList<RecordingRawSpooler::Job> jobs;
    int failAt = -1;
    bool shortWrite = false;
};

RecorderState& state()
{
    static RecorderState recorder;
    return recorder;
}
} // namespace

void RecordingRawSpooler::install()
{
    reset();
    RawSpooler::setFactory([](const QByteArray&) { return std::make_unique<RecordingRawSpooler>(); });
}

void RecordingRawSpooler::uninstall()
{
    RawSpooler::setFactory(RawSpooler::Factory());
    reset();
}

void RecordingRawSpooler::reset()
{
    state() = RecorderState();
}

QList<RecordingRawSpooler::Job> RecordingRawSpooler::jobs()
{
    return state().jobs;
}

void RecordingRawSpooler::failAt(int step)
{
    state().failAt = step;
}

void RecordingRawSpooler::setShortWrite(bool on)
{
    state().shortWrite = on;
}

// False without a record when open() has not run or the list has since become too short for index.
// With failAt at Write (3), the steps up to "startPage" succeed, "write" is noted and then fails.
bool RecordingRawSpooler::step(Step which, const QString& name)
{
    if (index < 0 || index >= state().jobs.size())
        return false;
    state().jobs[index].steps.append(name);
    return state().failAt != int(which);
}

bool RecordingRawSpooler::open(const QByteArray& printerName)
{
    Job job;
    job.printerName = printerName;
    state().jobs.append(job);
    index = int(state().jobs.size()) - 1;
    return step(Open, QStringLiteral("open"));
}

bool RecordingRawSpooler::startDocument(const QString& documentName, const QString& dataType)
{
    if (index >= 0) {
        state().jobs[index].documentName = documentName;
        state().jobs[index].dataType = dataType;
    }
    return step(StartDocument, QStringLiteral("startDocument"));
}

bool RecordingRawSpooler::startPage()
{
    return step(StartPage, QStringLiteral("startPage"));
}

qint64 RecordingRawSpooler::write(const QByteArray& bytes)
{
    if (!step(Write, QStringLiteral("write")))
        return -1;
    QByteArray written = bytes;
    // Five bytes are stored and reported as four, which runJob takes as a failure; an empty write
    // has nothing to keep back.
    if (state().shortWrite && !written.isEmpty())
        written.chop(1);
    state().jobs[index].data += written;
    return written.size();
}

bool RecordingRawSpooler::endPage()
{
    return step(EndPage, QStringLiteral("endPage"));
}

bool RecordingRawSpooler::endDocument()
{
    return step(EndDocument, QStringLiteral("endDocument"));
}

bool RecordingRawSpooler::close()
{
    const bool ok = step(Close, QStringLiteral("close"));
    if (ok && index >= 0)
        state().jobs[index].finished = true;
    return ok;
}

void RecordingRawSpooler::abandon()
{
    // The result is ignored: abandoning is noted even when Close is the failing step, and finished
    // stays false.
    step(Close, QStringLiteral("abandon"));
}

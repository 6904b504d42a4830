/*
 * Runs scans through SANE for a host dialog and hands finished pictures back by signal. The
 * plug-in entry creates the scanner as a child of the dialog and wires both ends; the constructor
 * starts SANE, and the ready flag it sets gates both slots. A scan opens the device, collects one
 * to three frames in acquire() and merges them in toImage() into one RGB picture. Errors travel as
 * text from acquire() to scan(), which shows them after the wait cursor is gone.
 */
#include "sanescanner.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <sane/sane.h>

#include "dialogseam.h"

namespace {
// The SANE handle of one scan, closed on every way out.
class Device
{
public:
    ~Device()
    {
        if (handle) {
            // SANE wants a started scan cancelled, even one read to its end, before the handle is
            // closed.
            sane_cancel(handle);
            sane_close(handle);
        }
    }
    SANE_Handle handle = nullptr;
};

// One frame's bytes and parameters.
struct Frame {
    SANE_Parameters parameters{};
    QByteArray bytes;
};

// Brings one sample to 0..255; index counts samples, not bytes. At depth 1 the leftmost pixel sits
// in the top bit: index 10 reads byte 1 shifted right by 5. At depth 16 the upper byte is kept, so
// 0x1234 becomes 0x12.
int sample(const uchar* line, int index, int depth)
{
    switch (depth) {
    case 1:
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
    case 16: {
        quint16 value;
        memcpy(&value, line + 2 * index, 2); // host byte order, as SANE delivers it
        return value >> 8;
    }
    default:
        return line[index];
    }
}

// The frames as one RGB picture. A grey frame of depth 1 is line art: a set bit is black.
QImage toImage(const QList<Frame>& frames)
{
    if (frames.isEmpty())
        return QImage();
    const SANE_Parameters& first = frames.first().parameters;
    const int width = first.pixels_per_line;
    const int bpl = first.bytes_per_line;
    int lines = first.lines;
    // A line count below zero means the length was not known in advance, so it comes from the
    // bytes received, as it does when fewer arrived than announced: 90,100 bytes at 300 per line
    // give 300 lines, the odd 100 dropped.
    if (lines < 0 || (bpl > 0 && qint64(lines) * bpl > frames.first().bytes.size()))
        lines = bpl > 0 ? int(frames.first().bytes.size() / bpl) : 0;
    if (width <= 0 || lines <= 0)
        return QImage();
    QImage image(width, lines, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (const Frame& frame : frames) {
        const SANE_Parameters& p = frame.parameters;
        // Each frame stops at its own last complete line, so a short colour pass leaves its
        // channel at 0 below that point.
        for (int y = 0; y < lines && qint64(y + 1) * p.bytes_per_line <= frame.bytes.size(); ++y) {
            const auto* line = reinterpret_cast<const uchar*>(frame.bytes.constData()) + qint64(y) * p.bytes_per_line;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width && x < p.pixels_per_line; ++x) {
                // Starting from the pixel already there lets separate colour passes add up on the
                // black fill: red 200 gives (200,0,0), green 120 then (200,120,0), blue 40 then
                // (200,120,40).
                int r = qRed(out[x]), g = qGreen(out[x]), b = qBlue(out[x]);
                switch (p.format) {
                case SANE_FRAME_GRAY: {
                    int v = sample(line, x, p.depth);
                    if (p.depth == 1)
                        v = 255 - v;
                    r = g = b = v;
                    break;
                }
                case SANE_FRAME_RGB:
                    r = sample(line, 3 * x, p.depth);
                    g = sample(line, 3 * x + 1, p.depth);
                    b = sample(line, 3 * x + 2, p.depth);
                    break;
                case SANE_FRAME_RED:
                    r = sample(line, x, p.depth);
                    break;
                case SANE_FRAME_GREEN:
                    g = sample(line, x, p.depth);
                    break;
                case SANE_FRAME_BLUE:
                    b = sample(line, x, p.depth);
                    break;
                }
                out[x] = qRgb(r, g, b);
            }
        }
    }
    return image;
}
} // namespace

SaneScanner::SaneScanner(QWidget* host)
    : QObject(host)
    , dialog(host)
{
    setObjectName(QStringLiteral("quiteinsane_plugin"));
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    ready = status == SANE_STATUS_GOOD;
    if (!ready)
        warn(tr("The scanner interface could not start"), status);
}

SaneScanner::~SaneScanner()
{
    if (ready)
        sane_exit();
}

QString SaneScanner::failure(const QString& what, int status)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(sane_strstatus(SANE_Status(status)));
}

void SaneScanner::warn(const QString& what, int status)
{
    DialogSeam::warning(dialog, tr("Scanner"), failure(what, status));
}

void SaneScanner::chooseDevice()
{
    if (!ready)
        return;
    // SANE owns this null-terminated array, so the names are copied out of it at once. SANE_FALSE
    // asks for network devices as well as local ones.
    const SANE_Device** devices = nullptr;
    const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        warn(tr("The scanners could not be listed"), status);
        return;
    }
    QStringList names;
    for (int i = 0; devices && devices[i]; ++i)
        names << QString::fromLocal8Bit(devices[i]->name);
    if (names.isEmpty()) {
        DialogSeam::warning(dialog, tr("Scanner"), tr("No scanner was found."));
        return;
    }
    bool ok = false;
    const QString chosen = DialogSeam::getItem(dialog, tr("Scanner"), tr("Choose the scanner"), names, 0, false, &ok);
    if (ok && !chosen.isEmpty())
        emit newDeviceName(chosen);
}

QImage SaneScanner::acquire(const QString& device, QString* error)
{
    Device open;
    SANE_Status status = sane_open(device.toLocal8Bit().constData(), &open.handle);
    if (status != SANE_STATUS_GOOD) {
        // A failed open must leave nothing for Device's destructor to cancel or close.
        open.handle = nullptr;
        *error = failure(tr("The scanner %1 could not be opened").arg(device), status);
        return QImage();
    }
    QList<Frame> frames;
    for (;;) {
        status = sane_start(open.handle);
        if (status != SANE_STATUS_GOOD) {
            *error = failure(tr("The scan could not start"), status);
            return QImage();
        }
        Frame frame;
        // Read after sane_start(), when the values describe the frame really coming; before it
        // they are only an estimate.
        status = sane_get_parameters(open.handle, &frame.parameters);
        if (status != SANE_STATUS_GOOD) {
            *error = failure(tr("The scan could not start"), status);
            return QImage();
        }
        SANE_Byte buffer[65536];
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(open.handle, buffer, sizeof buffer, &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                *error = failure(tr("The scan failed"), status);
                return QImage();
            }
            frame.bytes.append(reinterpret_cast<const char*>(buffer), length);
        }
        // A single grey or RGB frame normally carries the last-frame mark; separate red, green and
        // blue passes take three rounds, and the cap of three ends the loop even if the mark never
        // comes.
        const bool last = frame.parameters.last_frame;
        frames << frame;
        if (last || frames.size() >= 3)
            break;
    }
    return toImage(frames);
}

void SaneScanner::scan(QString device, bool)
{
    if (!ready)
        return;
    if (device.isEmpty()) {
        DialogSeam::warning(dialog, tr("Scanner"), tr("Choose the scanner first (\"...\")."));
        return;
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QImage picture = acquire(device, &error);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        DialogSeam::warning(dialog, tr("Scanner"), error);
        return;
    }
    if (picture.isNull())
        return;
    // The signal takes a non-const reference, so it needs a named list.
    QList<QImage> images{picture};
    emit scanReady(images);
}

extern "C" Q_DECL_EXPORT void init_libquiteinsane_plugin(void* dialog)
{
    auto* host = static_cast<QWidget*>(dialog);
    if (!host)
        return;
    auto* scanner = new SaneScanner(host);
    // Connecting by text needs no header of the dialog's class, but the names and argument types
    // are checked only at run time.
    QObject::connect(host, SIGNAL(signalQisGetDeviceName()), scanner, SLOT(chooseDevice()));
    QObject::connect(host, SIGNAL(signalQisScanImage(QString,bool)), scanner, SLOT(scan(QString,bool)));
    QObject::connect(scanner, SIGNAL(newDeviceName(QString)), host, SLOT(slotQisNewDeviceName(QString)));
    QObject::connect(scanner, SIGNAL(scanReady(QList<QImage>&)), host, SLOT(slotQisScanReady(QList<QImage>&)));
}

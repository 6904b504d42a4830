// Printing the preview's document: pages with their footers through the page printer, slips
// as raw jobs (once per copy) or into a print file, and the drawer kick.
#include "docprint.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPrinter>

#include <QComboBox>
#include <QPushButton>
#include <QTextBrowser>

#include "dialogseam.h"
#include "doctemplate.h"
#include "docpictures.h"
#include "paths.h"
#include "rawspooler.h"
#include "settingsfile.h"
#include "slipstream.h"

// Sends the bytes as one complete spooler job per copy, and at least one job when copies is 0 or
// less. The first failing job is reported with its step and ends the loop, so with 3 copies and a
// failure on the second, the first has already been spooled.
bool DocPrint::spoolRaw(const QByteArray& printerName, const QByteArray& bytes, int copies)
{
    for (int copy = 0; copy < qMax(1, copies); ++copy) {
        std::unique_ptr<RawSpooler> spooler = RawSpooler::create(printerName);
        RawSpooler::Step failed = RawSpooler::Open;
        if (!RawSpooler::runJob(*spooler, printerName, bytes, &failed)) {
            DialogSeam::critical(this, tr("%1 Error").arg(productFolder), RawSpooler::stepError(failed, printerName));
            return false;
        }
    }
    return true;
}

// Lays previewSource out again for the printer and paints it in slices one body high, a slice per
// page. False can also come after some pages were drawn, when the printer refuses a new page.
bool DocPrint::printPages(QPrinter* target)
{
    target->setCreator(QStringLiteral("Clinova 4.20 document engine"));
    target->setDocName(jobName);
    target->setFullPage(true);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, QColor(setting(QStringLiteral("/Global/TextColor"), QStringLiteral("#000000")).toString()));

    QPainter painter;
    // Nothing was printed: say so, since the preview then stays open instead of closing as printed.
    if (!painter.begin(target)) {
        DialogSeam::critical(this, tr("%1 Error").arg(productFolder), tr("Error starting printout"));
        return false;
    }
    // margin is in inches and counts from the paper's edge because of the full page mode: 0.6 at
    // 300 dpi gives 180 device pixels on each side.
    const int m = int(target->logicalDpiY() * margin);
    const QRect body(m, m, target->width() - 2 * m, target->height() - 2 * m);

    DocTextDocument layout;
    // The paint device has to be set before the layout is measured, or fonts and line widths would
    // not match the printer's resolution.
    layout.documentLayout()->setPaintDevice(target);
    layout.setDefaultFont(view->font());
    layout.setDefaultStyleSheet(QStringLiteral("a { color: black; text-decoration: none; }"));
    layout.setDocumentMargin(0);
    layout.setHtml(DocTemplate::breakLongWords(previewSource));
    layout.setPageSize(QSizeF(body.width(), body.height()));
    const qreal height = layout.size().height();

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette;
    QRectF slice(0, 0, body.width(), body.height());
    for (int page = 1;; ++page) {
        painter.save();
        // Moves the document up by the slice's top, so with a body 1000 high, page 2 draws the
        // layout from 1000 on at the top of the body.
        painter.translate(body.left(), body.top() - slice.top());
        painter.setClipRect(slice);
        context.clip = slice;
        layout.documentLayout()->draw(&painter, context);
        painter.restore();
        slice.translate(0, body.height());
        // slice already stands at the next page here. A document that fits one page gets no
        // footer; a height of 2500 with a body of 1000 gives three pages, the first two with a
        // continuation note and the last with its number alone.
        if (slice.top() >= height && page == 1)
            break;
        const int baseline = body.bottom() + 5 + painter.fontMetrics().ascent();
        painter.drawText(body.left(), baseline, tr("Page %1").arg(page));
        if (slice.top() >= height)
            break;
        const QString continued = tr("Continued on page %1").arg(page + 1);
        painter.drawText(body.right() - painter.fontMetrics().horizontalAdvance(continued), baseline, continued);
        if (!target->newPage()) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

// Combo entry 0 prints without a dialog; another entry asks first, and a cancel returns before
// sendTried is set. A slip goes to the file named in the dialog or is spooled raw, but is printed
// as pages when a different printer was picked.
bool DocPrint::printOutPage()
{
    if (setting(QStringLiteral("/Zarn/DebugPrint")).toString() == QLatin1String("ON")) {
        QFile debugCopy(Paths::privateTempFile(QStringLiteral("orlenda.html")));
        if (debugCopy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            debugCopy.write(previewSource.toUtf8());
        else
            qDebug("Debug document printing failed...");
    }

    const bool slip = slipMode || slip40Mode;
    QByteArray chosen = rawPrinterName;
    bool dialogShown = false;
    if (comboBox1->currentIndex() != 0) {
        const QString before = printer->printerName();
        if (!DialogSeam::printDialog(printer, nullptr))
            return false;
        dialogShown = true;
        // A device path is not a page printer of the system and never shows in the dialog:
        // only a printer the user really picked there replaces the configured name.
        if (printer->printerName() != before)
            chosen = printer->printerName().toLocal8Bit();
    }
    // From here the document goes to a printer or a file, whether or not it gets there.
    sendTried = true;

    if (dialogShown && slip && !printer->outputFileName().isEmpty()) {
        const QString fileName = printer->outputFileName();
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            DialogSeam::critical(this, tr("%1 Error").arg(productFolder), tr("Error creating slip printer file %1").arg(fileName));
            return false;
        }
        const QByteArray bytes = slipData.toLatin1();
        // The flush is checked too, because write may only fill the buffer and a full disk can
        // first show up when it is emptied.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            DialogSeam::critical(this, tr("%1 Error").arg(productFolder), tr("Error creating slip printer file %1").arg(fileName));
            return false;
        }
        return true;
    }

    if (!slip || chosen != rawPrinterName)
        return printPages(printer);
    return spoolRaw(rawPrinterName, slipData.toLatin1(), printer->copyCount());
}

// Only the modes slip and slip40 send a kick; another mode returns without a job. The kick
// replaces the rawPrinterName and slip stream kept from the last document, and a spooled job
// closes the dialog with result 1.
void DocPrint::openDrawer()
{
    // The receipt group as the settings file holds it now (the preferences may have changed it).
    SettingsFile::reread(store());
    const QString mode = setting(QStringLiteral("/ReceiptPrinter/Mode"), QString()).toString();
    bool slip40 = false;
    if (mode == QLatin1String("slip40")) {
        slip40 = true;
    } else if (mode != QLatin1String("slip")) {
        qDebug("Open the drawer via slip printer");
        return;
    }
    const QString kick = SlipStream::codeSetting(store(), QStringLiteral("KICK"), slip40);
    rawPrinterName = setting(QStringLiteral("/ReceiptPrinter/PrinterName"), QString()).toString().toLocal8Bit();
    slipBytes = SlipStream::codeList(kick, true);
    slipData = QString::fromLatin1(slipBytes);
    if (spoolRaw(rawPrinterName, slipBytes, 1))
        done(1);
}

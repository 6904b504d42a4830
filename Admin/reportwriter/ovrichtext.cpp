/*
 * Shows one page and prints by two routes that share drawPage(). print() makes a printer for the
 * page on view and deletes it again. A job of several pages starts in setNumPagesToPrint(), takes
 * one printPage() call per page in rising order and finishes in endJob(). Between those calls prt,
 * prtPaint and jobPages hold its state, and a null prt means that no job is open.
 */
#include "ovrichtext.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstdint>

#include "dialogseam.h"
#include "setting.h"
#include "utility.h"

namespace {
// The pointer only carries the number and must never be dereferenced; receivers cast it back
// through an integer type.
void* actionCode(int code)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(code));
}

// The wait cursor for the length of one print step.
class PrintCursor
{
public:
    // Qt stacks override cursors, so each set needs its own restore; the destructor gives it on
    // every return path.
    PrintCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~PrintCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

OvRichText::OvRichText(QWidget* parent, const char* name, bool modal)
    : QDialog(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
    setModal(modal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    view = new QTextEdit(this);
    view->setReadOnly(true);
    QTextCharFormat format = view->currentCharFormat();
    format.setFontFamilies({QStringLiteral("Sans")});
    format.setFontPointSize(16);
    view->setCurrentCharFormat(format);
    QFont font = view->font();
    const int smaller = Setting::number(QStringLiteral("/Admin/QueryPrintZoom"), 1);
    // The setting is subtracted from the size: 12 points with the default 1 gives 11. The lower
    // bound keeps the size valid for large settings. drawPage() uses this font too, so it also
    // affects printing.
    font.setPointSize(std::max(1, font.pointSize() - smaller));
    view->setFont(font);
    layout->addWidget(view, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->setContentsMargins(5, 5, 5, 5);
    print_pb = new QPushButton(tr("&Print"), this);
    printAll_pb = new QPushButton(tr("Print All"), this);
    close_pb = new QPushButton(tr("&Close"), this);
    prev_pb = new QPushButton(tr("&Prev"), this);
    next_pb = new QPushButton(tr("&Next"), this);
    buttons->addStretch(1);
    buttons->addWidget(print_pb);
    buttons->addStretch(4);
    buttons->addWidget(printAll_pb);
    buttons->addStretch(2);
    buttons->addWidget(close_pb);
    buttons->addStretch(2);
    buttons->addWidget(prev_pb);
    buttons->addStretch(2);
    buttons->addWidget(next_pb);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(print_pb, &QPushButton::clicked, this, &OvRichText::print);
    connect(printAll_pb, &QPushButton::clicked, this, &OvRichText::printAll);
    connect(close_pb, &QPushButton::clicked, this, &OvRichText::close);
    connect(prev_pb, &QPushButton::clicked, this, &OvRichText::prev);
    connect(next_pb, &QPushButton::clicked, this, &OvRichText::next);

    resize(Setting::number(QStringLiteral("/Admin/QueryPrintWidth"), 652), Setting::number(QStringLiteral("/Admin/QueryPrintHeight"), 702));
}

OvRichText::~OvRichText()
{
    // A job may still be open when the viewer is destroyed.
    endJob();
}

void OvRichText::setText(const QString& src)
{
    // The source is kept apart because the text edit would return its own rewritten HTML; print()
    // and text() need it as handed over.
    shown = src;
    view->setText(src);
}

QString OvRichText::text() const
{
    return shown;
}

void OvRichText::setNavState(bool prev, bool next)
{
    prev_pb->setEnabled(prev);
    next_pb->setEnabled(next);
}

QPrinter* OvRichText::newPrinter()
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Clinova_Report"));
    return printer;
}

// Lays the page out afresh in its own document, measured for the painter's device, so that line
// breaks and heights are those of the sheet and not of the window.
void OvRichText::drawPage(QPainter* painter, const QString& src)
{
    QPalette colours = palette();
    QSettings* store = Utility::store();
    const QColor text(store ? store->value(QStringLiteral("/Global/TextColor"), QStringLiteral("#000000")).toString()
                            : QStringLiteral("#000000"));
    // A colour name that Qt cannot read falls back to black.
    colours.setColor(QPalette::Text, text.isValid() ? text : QColor(Qt::black));

    const QRect sheet(0, 0, painter->device()->width(), painter->device()->height());
    QTextDocument page;
    page.setDefaultFont(view->font());
    page.setDefaultStyleSheet(QStringLiteral("a { color: #000000; text-decoration: none; }"));
    if (Qt::mightBeRichText(src))
        page.setHtml(src);
    else
        page.setPlainText(src);
    page.documentLayout()->setPaintDevice(painter->device());
    page.setTextWidth(sheet.width());
    // A page taller than the sheet is drawn smaller (at a wider layout width), so that all of it
    // is printed.
    qreal scale = 1.0;
    // Example: a page 2000 high on a sheet 1000 high gets scale 0.5 and twice the layout width, so
    // it still fills the sheet from side to side. If its rows keep their height, it now measures
    // 2000 * 0.5 = 1000 and the loop stops.
    for (int i = 0; i < 4 && page.size().height() * scale > sheet.height(); ++i) {
        scale = sheet.height() / page.size().height() * scale;
        page.setTextWidth(sheet.width() / scale);
    }
    // Last resort without a new layout: the height can no longer change, so this ratio fits
    // exactly, at the cost of a blank strip on the right.
    if (page.size().height() * scale > sheet.height())
        scale = sheet.height() / page.size().height();

    painter->save();
    // Set before scaling, so it is in device pixels; the context's clip below is in document units
    // and is therefore divided by the scale.
    painter->setClipRect(sheet);
    painter->scale(scale, scale);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = colours;
    context.clip = QRectF(0, 0, sheet.width() / scale, sheet.height() / scale);
    page.documentLayout()->draw(painter, context);
    painter->restore();
}

void OvRichText::print()
{
    if (!prt)
        prt = newPrinter();
    if (!DialogSeam::printDialog(prt, this)) {
        delete prt;
        prt = nullptr;
        return;
    }
    // Set only after the dialog has closed, so that the user never chooses a printer under a wait
    // cursor.
    PrintCursor cursor;
    QPainter painter;
    if (painter.begin(prt)) {
        drawPage(&painter, shown);
        painter.end();
    }
    delete prt;
    prt = nullptr;
}

void OvRichText::setNumPagesToPrint(int n)
{
    if (prt)
        return;
    prt = newPrinter();
    jobPages = n;
    prt->setPrintRange(QPrinter::PageRange);
    // The range must not end before it starts, so a job of 0 pages still offers 1 to 1.
    prt->setFromTo(1, std::max(1, n));
    if (!DialogSeam::printDialog(prt, this)) {
        delete prt;
        prt = nullptr;
    }
}

void OvRichText::printPage(int page, const QString& src)
{
    if (!prt)
        return;
    // Without a page range both limits stay 0, which stands for the whole job. With 5 pages and a
    // range of 2 to 9, last is 5: page 1 is skipped, pages 2 to 5 are drawn and page 5 ends the
    // job.
    const bool ranged = prt->printRange() == QPrinter::PageRange;
    const int from = ranged ? prt->fromPage() : 0;
    const int to = ranged ? prt->toPage() : 0;
    const int last = to > 0 ? std::min(to, jobPages) : jobPages;
    if ((from > 0 && page < from) || (to > 0 && page > to)) {
        // Needed when the range starts beyond the job, such as from 7 with 5 pages: nothing is
        // drawn, yet the job must close.
        if (page >= jobPages)
            endJob(); // the owner hands over no more pages
        return;
    }
    PrintCursor cursor;
    // The sheet is started when its page is drawn: a job prints no empty sheet.
    if (!prtPaint.isActive()) {
        // begin() already supplies the first sheet, so newPage() is called only from the second
        // drawn page on. If either fails, the job is closed and later calls return at once.
        if (!prtPaint.begin(prt)) {
            endJob();
            return;
        }
    } else if (!prt->newPage()) {
        endJob();
        return;
    }
    drawPage(&prtPaint, src);
    if (page >= last)
        endJob();
}

void OvRichText::endJob()
{
    // The painter must end before its printer is deleted. Without a job this does nothing harmful,
    // so it can be called at any time.
    if (prtPaint.isActive())
        prtPaint.end();
    delete prt;
    prt = nullptr;
    jobPages = 0;
}

void OvRichText::fitDocument()
{
    const QSizeF size = view->document()->size();
    // Fractions are cut off: a document of 400.6 by 300.2 gives a window of 460 by 360.
    resize(int(size.width()) + 60, int(size.height()) + 60);
}

void OvRichText::printAll()
{
    emit printAllPages(actionCode(PrintAllPages));
}

void OvRichText::close()
{
    // This slot hides QWidget::close(), which is not virtual; calls through this type end the
    // dialog as accepted.
    accept();
}

void OvRichText::prev()
{
    emit prevPage(actionCode(PreviousPage));
}

void OvRichText::next()
{
    emit nextPage(actionCode(NextPage));
}

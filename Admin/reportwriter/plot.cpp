/*
 * Draws a line graph of six points per series by hand. The setters store titles, legends, dates
 * and values, and redraw() reads them whenever the canvas asks for its picture or print() hands it
 * a printer's painter. The setters do not repaint, so they belong before the dialog is shown.
 * Titles, legends and axis labels are rich text, laid out through the local class Text so that
 * their measured sizes can place the plot area.
 */
#include "plot.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <cmath>

#include "clock.h"
#include "dialogseam.h"
#include "ovcanvas.h"
#include "utility.h"

namespace {
// A piece of rich text laid out for the painter's device.
class Text
{
public:
    // A width of 0 or more fixes the line width; a negative one takes the text's natural width.
    // The device is set before the text so that it is measured at that device's resolution.
    Text(QPaintDevice* device, const QString& html, const QFont& font, qreal width = -1)
    {
        doc.setDocumentMargin(0);
        doc.setDefaultFont(font);
        doc.documentLayout()->setPaintDevice(device);
        doc.setHtml(html);
        if (width >= 0) {
            doc.setTextWidth(width);
        } else {
            doc.setTextWidth(-1);
            doc.setTextWidth(doc.idealWidth()); // natural width, so that centring holds
        }
    }
    // Rounded up, so that the space reserved is never smaller than the text.
    int width() const { return int(std::ceil(doc.size().width())); }
    int height() const { return int(std::ceil(doc.size().height())); }
    void draw(QPainter* p, int x, int y, const QPalette& colours)
    {
        p->save();
        p->translate(x, y);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = colours;
        doc.documentLayout()->draw(p, context);
        p->restore();
    }

private:
    QTextDocument doc;
};

QFont charter(int points)
{
    QFont font(QStringLiteral("Charter"));
    font.setPointSize(points);
    return font;
}
} // namespace

Plot::Plot(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name ? QLatin1String(name) : QLatin1String("Plot"));
    setModal(modal);
    // Creates the buttons and the canvas, which languageChange() and the connections below use.
    setupUi(this);
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(766, 608)));
    connect(PushButton1, &QPushButton::clicked, this, &Plot::print);
    connect(PushButton2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Canvas, &OvCanvas::redraw, this, &Plot::redraw);
    init();
}

void Plot::languageChange()
{
    setWindowTitle(tr("Results"));
    PushButton1->setText(tr("Print"));
    PushButton2->setText(tr("Close"));
}

// Starting values that hold until the setters are called.
void Plot::init()
{
    title = QStringLiteral("Clinova");
    date = Clock::today();
    maxVal = 5.0;
    setCount = 0;
    daily = false;
}

const QStringList& Plot::colors()
{
    static const QStringList names{QStringLiteral("black"),    QStringLiteral("red"),       QStringLiteral("green"),
                                   QStringLiteral("blue"),     QStringLiteral("magenta"),   QStringLiteral("cyan"),
                                   QStringLiteral("darkGray"), QStringLiteral("darkRed"),   QStringLiteral("darkGreen"),
                                   QStringLiteral("darkBlue"), QStringLiteral("darkCyan")};
    return names;
}

// Rounds the largest value up to 1, 2, 5 or 10 times its power of ten. For 37 the power is 10 and
// m is 3.7, so n is 5 and the top is 50; 120 gives 200. Starting at 1 keeps the logarithm defined
// for empty, zero or negative input.
double Plot::axisTop(const QList<double>& vals)
{
    double top = 1;
    for (double v : vals) {
        if (v > top)
            top = v;
    }
    const double e = std::floor(std::log10(top));
    const double power = std::pow(10.0, e);
    const double m = top / power; // 1 up to 10
    const double n = m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10;
    return n * power;
}

// The number of dashes decides the mode. A missing or unreadable part becomes 0, which gives an
// invalid date when it is the month or day.
void Plot::startFromHeader(const QString& header, QDate* start, bool* isDaily)
{
    const QStringList parts = header.split(QLatin1Char('-'));
    *isDaily = header.count(QLatin1Char('-')) == 2;
    const int year = parts.value(0).toInt();
    const int month = parts.value(1).toInt();
    const int day = *isDaily ? parts.value(2).toInt() : 1;
    *start = QDate(year, month, day);
}

void Plot::setValues(const QList<double>& vals)
{
    values = vals;
    // The scale follows the values only here; assigning the public list directly would leave the
    // old axis.
    maxVal = axisTop(vals);
}

void Plot::setLegends(const QStringList& list)
{
    legends = list;
}

void Plot::setStartDate(const QDate& start, bool isDaily)
{
    date = start;
    daily = isDaily;
}

void Plot::setTitle(const QString& text)
{
    title = text;
}

// Counts on from the start date across month and year ends: in English, daily from 30 March 2024,
// point 2 reads "Mon" over "1 Apr".
QString Plot::dateLabel(int i) const
{
    const QLocale locale;
    if (daily) {
        const QDate d = date.addDays(i);
        return QStringLiteral("<center>") + locale.toString(d, QStringLiteral("ddd")) + QStringLiteral("<br>")
            + locale.toString(d, QStringLiteral("d MMM")) + QStringLiteral("</center>");
    }
    const QDate d = date.addMonths(i);
    return QStringLiteral("<center>") + locale.toString(d, QStringLiteral("MMM")) + QStringLiteral("<br>")
        + locale.toString(d, QStringLiteral("yyyy")) + QStringLiteral("</center>");
}

void Plot::redraw(QPainter* p)
{
    p->save();
    // The 100 by 100 window serves just to fill the whole viewport with white. The transform is
    // then switched off, so everything after it is in device pixels.
    p->setWindow(0, 0, 100, 100);
    const QRect R = p->viewport();
    p->setPen(Qt::black);
    p->setBrush(Qt::white);
    p->fillRect(QRect(0, 0, 100, 100), Qt::white);
    p->setViewTransformEnabled(false);

    QWidget* main = Utility::mainWidget();
    const QPalette windowColours = main ? main->palette() : QApplication::palette();
    QPaintDevice* device = p->device();

    Text heading(device, QStringLiteral("<center>") + title + QStringLiteral("</center>"), charter(18), R.width());
    heading.draw(p, R.left(), R.top(), windowColours);
    const int titleHeight = heading.height();

    const QStringList& palette = colors();
    QString legend;
    for (int i = 0; i < legends.size(); ++i) {
        // The colour index wraps: with 11 colours, the twelfth series is black again. The lines
        // below use the same index, so that key and line agree.
        legend += QStringLiteral("<nobr><font size=\"1\" color=\"") + palette.at(i % palette.size()) + QStringLiteral("\">")
            + legends.at(i) + QStringLiteral("</font></nobr><br>");
    }
    Text key(device, legend, charter(14));
    const int legendWidth = legends.isEmpty() ? 0 : key.width();
    if (!legends.isEmpty())
        key.draw(p, R.width() - legendWidth, titleHeight, windowColours);
    setCount = legends.size();

    // Leaves room for labels on the left and below, and for the key on the right. A viewport of
    // 760 by 500 with a title 30 high and a key 100 wide gives x from 100 to 650 and y from 30 to
    // 400.
    const QRect area(QPoint(100, titleHeight), QPoint(R.width() - legendWidth - 10, R.height() - 100));
    const QFont labelFont = font();
    const QPalette black(Qt::black, Qt::white);

    // Date axis.
    const double s = area.width() / 5.0;
    const int y0 = area.bottom() + 10;
    for (int i = 0; i <= 5; ++i) {
        const int x = area.left() + int(i * s);
        const QString label = dateLabel(i);
        p->setPen(i == 0 ? Qt::black : Qt::gray);
        p->drawLine(x, area.top(), x, area.bottom());
        p->setPen(Qt::black);
        p->drawLine(x, area.bottom(), x, y0);
        Text text(device, label, labelFont);
        text.draw(p, x - text.width() / 2, y0, black);
    }

    // Value axis.
    const double t = area.height() / 10.0;
    const int x0 = area.left() - 10;
    double label = 0;
    // Eleven lines make ten steps: a top of 50 is labelled 0, 5, 10 up to 50. Six significant
    // digits hide the rounding error of the repeated addition.
    for (int j = 0; j <= 10; ++j) {
        const int y = area.bottom() - int(j * t);
        p->setPen(j == 0 ? Qt::black : Qt::gray);
        p->drawLine(area.left(), y, area.right(), y);
        p->setPen(Qt::black);
        p->drawLine(x0, y, area.left(), y);
        Text text(device, QStringLiteral("<right>") + QString::number(label, 'g', 6) + QStringLiteral("</right>"), labelFont);
        text.draw(p, x0 - text.width(), y - text.height() / 2, black);
        label += maxVal / 10;
    }

    // One line per legend.
    for (int i = 0; i < legends.size(); ++i) {
        p->setPen(QPen(QColor(palette.at(i % palette.size())), 3, Qt::SolidLine));
        QPolygon line;
        for (int k = 0; k < 6; ++k) {
            // Series i starts at index 6 * i, and missing values count as 0. With a height of 400
            // and a top of 50, the value 25 lies 200 pixels above the bottom line.
            const double v = values.value(6 * i + k, 0);
            line << QPoint(area.left() + int(area.width() / 5.0 * k), area.bottom() - int(area.height() / maxVal * v));
        }
        p->drawPolyline(line);
    }
    // Brings back the painter's state, including the view transform switched off above.
    p->restore();
}

void Plot::print()
{
    // Screen resolution keeps the fixed pixel margins and the 3-pixel lines in proportion to the
    // text, much as on the canvas.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setColorMode(QPrinter::Color);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!DialogSeam::printDialog(&printer, this))
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Repaints what the print dialog covered before the printing holds up the event loop.
    repaint();
    QApplication::processEvents();
    redraw(&painter);
    painter.end();
    QApplication::restoreOverrideCursor();
}

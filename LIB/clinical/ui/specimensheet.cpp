/*
 * Turns the specimen wizard's values into HTML, puts them into the template and paints the result
 * page by page. text(), address() and tick() make the single values; fill() inserts them
 * unchanged, so escaping has to happen before it. print() lays the filled text out in a
 * SheetDocument, which takes its pictures from DocPictures, so these must be set before print() is
 * called. Nothing is kept here between calls.
 */
#include "specimensheet.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>

#include "docpictures.h"
#include "paths.h"

namespace {
// A text document that shows the sheet's two pictures and loads nothing else.
class SheetDocument : public QTextDocument
{
public:
    // The base class would also try to load a name as a file. Here an unknown name, or a picture
    // not yet set, gives an empty value.
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QString key = name.toString();
        if (type == QTextDocument::ImageResource
            && (key == QLatin1String("Image") || key == QLatin1String("tic")) && DocPictures::contains(key))
            return DocPictures::pixmap(key);
        return QVariant();
    }
};
} // namespace

QString SpecimenSheet::text(const QString& value)
{
    return value.toHtmlEscaped();
}

QString SpecimenSheet::address(const QString& value)
{
    QString lines = value;
    // Carriage returns go first, so that each line end, in either form, gives one break.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Escaping comes before the breaks, or the "<br>" itself would be escaped: "A & B", line feed,
    // "C" becomes "A &amp; B<br>C".
    return text(lines).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString SpecimenSheet::tick(bool ticked)
{
    return ticked ? QStringLiteral("<img src=\"tic\">") : QString();
}

QString SpecimenSheet::fill(const QString& templateText, const QHash<QString, QString>& values)
{
    QString out;
    out.reserve(templateText.size());
    qsizetype at = 0;
    while (at < templateText.size()) {
        const qsizetype open = templateText.indexOf(QLatin1Char('$'), at);
        if (open < 0) {
            out += QStringView(templateText).mid(at);
            break;
        }
        out += QStringView(templateText).mid(at, open - at);
        const qsizetype close = templateText.indexOf(QLatin1Char('$'), open + 1);
        // A lone last dollar sign gives close = -1 and fails this test.
        if (close > open) {
            const auto found = values.constFind(templateText.mid(open + 1, close - open - 1));
            if (found != values.constEnd()) {
                out += found.value();
                // Continues behind the closing dollar sign, so that it cannot open another
                // placeholder.
                at = close + 1;
                continue;
            }
        }
        // Not a placeholder: the dollar sign stays, and the next one may open one.
        out += QLatin1Char('$');
        // Moves on by one character only. In "Cost $5 $Name$" the text "5 " is no known name; the
        // search resumes at the 5 and still finds "$Name$".
        at = open + 1;
    }
    return out;
}

QString SpecimenSheet::templatePath()
{
    return Paths::join(QStringList{Paths::installDir(), QStringLiteral("share"), QStringLiteral("Clinova"),
                                   QStringLiteral("specimen.xml")});
}

int SpecimenSheet::print(const QString& html, QPrinter* printer, const QFont& font, const QPalette& palette)
{
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    const int marginX = printer->logicalDpiX() / 6;
    const int marginY = printer->logicalDpiY() / 6;
    // A QRect made of two points includes both, hence the - 1: 800 dots at 96 dpi give a margin of
    // 16 and a body from 16 to 783, 768 wide.
    const QRect body(QPoint(marginX, marginY), QPoint(printer->width() - marginX - 1, printer->height() - marginY - 1));

    SheetDocument document;
    // Text is measured in the printer's resolution, so this precedes the layout.
    document.documentLayout()->setPaintDevice(printer);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setHtml(html);
    // Laid out in pages of the body's height, so that no line is cut between two pages.
    document.setPageSize(QSizeF(body.width(), body.height()));
    const qreal height = document.size().height();

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette;
    const QFontMetrics metrics(font, printer);
    QRectF view(0, 0, body.width(), body.height());
    int page = 1;
    for (;; ++page) {
        painter.save();
        painter.translate(body.left(), body.top() - view.top());
        painter.setClipRect(view);
        context.clip = view;
        document.documentLayout()->draw(&painter, context);
        // Drops the shift and the clip; the page number stands below the body and would be cut
        // off.
        painter.restore();
        view.translate(0, body.height());

        const QString number = QString::number(page);
        painter.setFont(font);
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(body.right() - metrics.horizontalAdvance(number), body.bottom() + metrics.ascent() + 5, number);
        // The view has already moved on, so a new page is begun only while text remains: with a
        // body of 1000 and a height of 2000, the loop ends after page 2. When newPage() fails, the
        // pages painted so far are the count returned.
        if (view.top() >= height || !printer->newPage())
            break;
    }
    painter.end();
    return page;
}

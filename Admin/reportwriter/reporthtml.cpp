/*
 * Renders the report list as HTML, one page of rows at a time. linesPerPage() gives the page size,
 * lastPage() the number of the last page, and page() builds the table for one page below a heading
 * made by heading(). Page numbers start at 0 throughout. Cell texts and column headers pass
 * through escaped(), while the finished heading is inserted as HTML.
 */
#include "reporthtml.h"

#include <QSettings>
#include <QTreeWidget>

#include <algorithm>

#include "ovlistitem.h"
#include "reportsheet.h"
#include "utility.h"

// A missing store, a missing value, text that is no number and a value of zero or less all give
// 82. The result is thus always positive, as the division in lastPage() needs.
int ReportHtml::linesPerPage()
{
    QSettings* store = Utility::store();
    const int lines = store ? store->value(QStringLiteral("/Admin/QueryPrintLines"), 82).toInt() : 82;
    return lines > 0 ? lines : 82;
}

// With 82 lines to a page, 82 rows end on page 0 and 83 rows on page 1. An empty list still has
// page 0.
int ReportHtml::lastPage(int rows, int linesPerPage)
{
    return rows > 0 ? (rows - 1) / linesPerPage : 0;
}

QString ReportHtml::escaped(const QString& text)
{
    // Escaping must come first, or the break tags would be escaped too. The pair \r\n is replaced
    // before \n so that no stray \r is left.
    QString html = text.toHtmlEscaped();
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

QString ReportHtml::alignmentWord(Qt::Alignment alignment)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal == Qt::Alignment())
        return QStringLiteral("auto");
    if (horizontal == Qt::AlignLeft)
        return QStringLiteral("left");
    if (horizontal == Qt::AlignRight)
        return QStringLiteral("right");
    // Reached by centred and by justified columns alike.
    return QStringLiteral("center");
}

// Shares are rounded down, so they can add up to less than 100: three equal widths give 33 each.
// If all widths are zero, the columns share equally.
QList<int> ReportHtml::shares(const QList<int>& widths)
{
    qint64 sum = 0;
    for (int w : widths)
        sum += w;
    QList<int> result;
    for (int w : widths)
        result << int(sum > 0 ? qint64(w) * 100 / sum : 100 / widths.size());
    return result;
}

QString ReportHtml::heading(const QString& practiceLine, const QString& report, const QString& titleExt, const QDate& start)
{
    return QStringLiteral("<center><h2>Clinova<br>") + escaped(practiceLine) + QStringLiteral("<br>") + escaped(report)
        + escaped(titleExt) + QStringLiteral(" - ") + start.toString() + QStringLiteral("</h2></center>");
}

QString ReportHtml::page(const QTreeWidget* list, const QString& heading, int page, int linesPerPage)
{
    const QList<int> columns = ReportSheet::namedColumns(list);
    QList<int> widths;
    QStringList align;
    for (int c : columns) {
        widths << ReportSheet::width(list, c);
        align << alignmentWord(ReportSheet::alignment(list, c));
    }
    const QList<int> percent = columns.isEmpty() ? QList<int>() : shares(widths);

    QString html = heading;
    html += QStringLiteral("<table BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=\"100%\">");
    html += QStringLiteral("<tr>");
    for (int i = 0; i < columns.size(); ++i) {
        html += QStringLiteral("<th align=") + align.at(i) + QStringLiteral(" width=") + QString::number(percent.at(i))
            + QStringLiteral("% style=\"white-space:nowrap\"><b>") + escaped(ReportSheet::header(list, columns.at(i)))
            + QStringLiteral("</b></th>");
    }
    html += QStringLiteral("</tr>");
    const int first = page * linesPerPage;
    // The last page is cut at the end of the list: with 100 rows and 82 lines, page 1 holds rows
    // 82 to 99. A page beyond the end gets no rows.
    const int last = std::min(list->topLevelItemCount(), first + linesPerPage);
    for (int r = first; r < last; ++r) {
        const QTreeWidgetItem* row = list->topLevelItem(r);
        // The cast gives null for an item of another class, which then gets a plain row.
        const auto* ov = dynamic_cast<const OvListItem*>(row);
        html += ov && ov->getAltVisual() == 2 ? QStringLiteral("<tr BGCOLOR=\"#FFCCCC\">") : QStringLiteral("<tr>");
        for (int i = 0; i < columns.size(); ++i)
            html += QStringLiteral("<td align=") + align.at(i) + QLatin1Char('>') + escaped(row->text(columns.at(i)))
                + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

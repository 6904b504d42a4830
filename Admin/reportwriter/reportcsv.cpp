/*
 * Turns the selected rows of a tree list into CSV text and saves such text to disk. The two steps
 * are separate: text() only builds a string in memory, and write() stores whatever string it is
 * given. All quoting goes through CsvCell, so headers and cells follow one rule. No state is kept
 * between calls, and text() does not check for a selection itself: with no row selected it returns
 * the header line alone.
 */
#include "reportcsv.h"

#include <QSaveFile>
#include <QTreeWidget>

#include "csvcell.h"
#include "reportsheet.h"
#include "utility.h"

bool ReportCsv::haveSelection(const QTreeWidget* list)
{
    if (!list->currentItem())
        return false;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            return true;
    }
    return false;
}

QString ReportCsv::quoted(const QString& text)
{
    return CsvCell::quoted(text);
}

QString ReportCsv::text(const QTreeWidget* list, Utility* utility)
{
    QString out;
    for (int c = 0; c < ReportSheet::columnCount; ++c) {
        const QString header = ReportSheet::header(list, c);
        if (header.isEmpty())
            continue;
        if (c != 0)
            out += QLatin1Char(',');
        out += quoted(header);
    }
    out += QLatin1Char('\n');

    int written = 0; // the data lines stop at the first column without a header
    while (written < ReportSheet::columnCount && !ReportSheet::header(list, written).isEmpty())
        ++written;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = list->topLevelItem(r);
        if (!row->isSelected())
            continue;
        for (int c = 0; c < written; ++c) {
            if (c > 0)
                out += QLatin1Char(',');
            const QString cell = row->text(c);
            bool number = false;
            utility->strNum(cell, &number);
            // A cell that reads as a number but that a spreadsheet would evaluate ("+1", "-1e3")
            // is written as neutralised text.
            out += number && !cell.contains(QLatin1Char(',')) && !CsvCell::wouldEvaluate(cell) ? cell : quoted(cell);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QString ReportCsv::fileName(const QString& name)
{
    return name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".csv");
}

bool ReportCsv::write(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // The count is compared in UTF-8 bytes, not characters, as one accented letter takes two
    // bytes. After a short write the temporary file is dropped and a file already at the path
    // stays as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

#include "sliptemplate.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include "doctemplate.h"

namespace {
const QRegularExpression& fixedMarker()
{
    // Several minus signs also match, but "--5" is no number for markerNumber(), which gives 0:
    // the marker disappears and the value keeps its length.
    static const QRegularExpression expression(QStringLiteral("\\[(-*\\d+)\\]"));
    return expression;
}

const QRegularExpression& wrappedMarker()
{
    static const QRegularExpression expression(QStringLiteral("\\{(-*\\d+)\\}"));
    return expression;
}

const QRegularExpression& placeholder()
{
    static const QRegularExpression expression(DocTemplate::placeholderPattern());
    return expression;
}

QString placeholderText(const QString& name)
{
    return QStringLiteral("<!--$") + name + QStringLiteral("-->");
}

void lineBreaksToFeeds(QString& text)
{
    // Looks for a backslash followed by a letter, two characters as typed in templates and values,
    // not for a real line feed.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\N"), QStringLiteral("\n"));
}

// Pads to |width| and cuts to |width|: right-aligned for a positive width, left-aligned
// for a negative one; 0 leaves the value.
QString fitColumn(const QString& value, int width)
{
    // The last argument cuts a longer value: "AB" at -4 gives "AB" and two blanks, "ABCDEF" at -4
    // gives "ABCD".
    if (width < 0)
        return value.leftJustified(-width, QLatin1Char(' '), true);
    if (width > 0)
        return value.rightJustified(width, QLatin1Char(' '), true);
    return value;
}

// Replaces every placeholder of the name by the text, unless the line would outgrow the
// filling budget (false: the filling stops, the placeholder stays as text).
bool replaceWithin(QString& line, const QString& name, const QString& text)
{
    const QString mark = placeholderText(name);
    // Counts all places of the name, since all are replaced at once. The result is negative when
    // the value is shorter than its placeholder.
    const qsizetype grows = line.count(mark) * (text.size() - mark.size());
    if (line.size() + grows > DocTemplate::sizeBudget)
        return false;
    line.replace(mark, text);
    return true;
}

// One fixed column step: takes the first fixed marker and the first placeholder not yet
// filled. Returns false when no placeholder is left (or the budget is spent).
bool fillFixedStep(QString& line, const QDomElement& element, QStringList& filled)
{
    QString name;
    // Checked before the marker is touched: with no placeholder left, a remaining marker stays in
    // the line as text.
    if (DocTemplate::findPlaceholder(line, 0, filled, &name, nullptr) < 0)
        return false;
    int width = 0;
    // Marker and placeholder are paired by order, not by being neighbours. Once the markers have
    // run out the width stays 0 and the value goes in at its own length.
    const QRegularExpressionMatch marker = fixedMarker().match(line);
    if (marker.hasMatch()) {
        width = SlipTemplate::markerNumber(marker.captured(1));
        line.remove(marker.capturedStart(0), marker.capturedLength(0));
    }
    // The marker's removal can only shorten text before or after the placeholder.
    DocTemplate::findPlaceholder(line, 0, filled, &name, nullptr);
    const QString value = element.attribute(name);
    // Entities take more characters than they show, so the column widens by the difference:
    // "A&amp;B" has 7 characters for 3 shown, and width 5 becomes 9. Width 0 is left alone, as it
    // means no column.
    const int extra = SlipTemplate::escapedCodeSize(value);
    if (extra != 0 && width != 0)
        width = width < 0 ? width - extra : width + extra;
    // The "&" is swapped after measuring and fitting, because escapedCodeSize() has to see the
    // entities whole. One character replaces one, so the width holds.
    if (!replaceWithin(line, name, SlipTemplate::valueText(fitColumn(value, width))))
        return false;
    filled.append(name);
    return true;
}
} // namespace

QString SlipTemplate::valueText(QString value)
{
    // Keeps a value such as "&27&" from being read as a byte escape of the template.
    value.replace(QLatin1Char('&'), QChar(valueAmpersand));
    return value;
}

int SlipTemplate::markerNumber(const QString& digits)
{
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? number : 0;
}

int SlipTemplate::escapedCodeSize(const QString& value)
{
    // Each entity counts its length less the one character it stands for: "&amp;" is 5 long and
    // adds 4.
    return value.count(QStringLiteral("&amp;")) * 4 + value.count(QStringLiteral("&apos;")) * 5
        + value.count(QStringLiteral("&quot;")) * 5 + value.count(QStringLiteral("&lt;")) * 3
        + value.count(QStringLiteral("&gt;")) * 3;
}

QString SlipTemplate::fillFixedLine(QString line, const QDomElement& element)
{
    QStringList filled;
    // Every step fills a new name, so a plain line ends by itself; the budget bounds values that
    // keep bringing in further placeholders.
    int steps = DocTemplate::expansionBudget;
    while (steps-- > 0 && fillFixedStep(line, element, filled)) {
    }
    // Done after filling, so that breaks written inside values are turned as well.
    lineBreaksToFeeds(line);
    return line;
}

// Pads the text with blanks so that cutting it every w characters falls between words. "red apple"
// at width 6 becomes "red", three blanks and "apple", which cuts into "red" and "apple".
QString SlipTemplate::breakRows(QString v, int w)
{
    if (w <= 0)
        return v;
    int p = w;
    while (p < v.size()) {
        int end = p;
        for (int i = p - w; i < p && i < v.size(); ++i) {
            if (v.at(i) == QLatin1Char('\n')) {
                // A line feed inside the row is replaced by blanks up to the row's end: "ab",
                // feed, "cd" at width 4 becomes "ab", two blanks, "cd". A feed in the last,
                // unfinished row is not reached and stays.
                v.remove(i, 1);
                while (i < p) {
                    v.insert(i, QLatin1Char(' '));
                    ++i;
                }
                break;
            }
        }
        int count = 0;
        // Walks back from the boundary to the blank before the word that crosses it; count is the
        // distance.
        while (end > 0 && end < v.size() && v.at(end) != QLatin1Char(' ')) {
            --end;
            ++count;
        }
        if (end >= v.size())
            end = 0; // the boundary lies behind the text: nothing to move
        // A word too long for one row is left to be cut at the boundary. Without the count test
        // the walk could end in an earlier row and push text from there.
        if (end != 0 && count < w) {
            int at = end + 1;
            while (at < p) {
                v.insert(at, QLatin1Char(' '));
                ++at;
            }
        }
        p += w;
    }
    return v;
}

QString SlipTemplate::fillItemLine(QString line, const QDomElement& element)
{
    enum EntryKind { Fixed, Wrapped, Plain };
    struct Entry {
        EntryKind kind;
        int position;
    };
    QList<Entry> table;
    const int tableLimit = 49;
    auto collect = [&](const QRegularExpression& expression, EntryKind kind) {
        QRegularExpressionMatchIterator it = expression.globalMatch(line);
        // The table is filled from the untouched line and fixes the order and kind of the steps.
        // Its positions serve for sorting alone, as they go stale with the first replacement.
        while (it.hasNext() && table.size() < tableLimit) {
            const QRegularExpressionMatch match = it.next();
            // A placeholder right behind a marker is filled by that marker's entry; listing it
            // again would spend a second step on it.
            if (kind == Plain && match.capturedStart(0) > 0) {
                const QChar before = line.at(match.capturedStart(0) - 1);
                if (before == QLatin1Char(']') || before == QLatin1Char('}'))
                    continue;
            }
            table.append(Entry{kind, int(match.capturedStart(0))});
        }
    };
    collect(fixedMarker(), Fixed);
    collect(wrappedMarker(), Wrapped);
    collect(placeholder(), Plain);
    std::sort(table.begin(), table.end(),
              [](const Entry& a, const Entry& b) { return a.position < b.position; });

    int wrapWidth = 0;
    int column = 0;
    QString rest;
    QStringList filled;
    for (const Entry& entry : table) {
        QString name;
        if (DocTemplate::findPlaceholder(line, 0, filled, &name, nullptr) < 0)
            break;
        if (entry.kind == Fixed) {
            fillFixedStep(line, element, filled);
        } else if (entry.kind == Wrapped) {
            const QRegularExpressionMatch marker = wrappedMarker().match(line);
            if (marker.hasMatch()) {
                wrapWidth = markerNumber(marker.captured(1));
                line.remove(marker.capturedStart(0), marker.capturedLength(0));
            }
            const int at = DocTemplate::findPlaceholder(line, 0, filled, &name, nullptr);
            QString value = element.attribute(name);
            const int w = qAbs(wrapWidth);
            if (wrapWidth < 0 && value.size() < w)
                value = value.leftJustified(w, QLatin1Char(' '));
            else if (wrapWidth > 0 && value.size() < w)
                value = value.rightJustified(w, QLatin1Char(' '));
            // The forms with a leading blank go first, otherwise that blank would stay at the end
            // of the row.
            value.replace(QStringLiteral(" \\n"), QStringLiteral("\n"));
            value.replace(QStringLiteral(" \\N"), QStringLiteral("\n"));
            value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            value.replace(QStringLiteral("\\N"), QStringLiteral("\n"));
            rest = SlipTemplate::valueText(breakRows(value, w));
            // Taken before the value goes in: the placeholder's position is the indent that sets
            // the further rows under the first.
            column = at;
            if (!replaceWithin(line, name, rest.left(w)))
                break;
            filled.append(name);
        } else {
            if (!replaceWithin(line, name, SlipTemplate::valueText(element.attribute(name))))
                break;
            filled.append(name);
        }
    }
    lineBreaksToFeeds(line);
    QString text = line + QLatin1Char('\n');
    if (wrapWidth != 0) {
        const int w = qAbs(wrapWidth);
        // The first row already stands in the line, so the first pass drops w characters; later
        // passes drop what the last row used.
        int step = w;
        while (!rest.isEmpty()) {
            rest.remove(0, step);
            QString row = rest.left(w);
            const int feed = row.indexOf(QLatin1Char('\n'));
            if (feed >= 0) {
                row = row.left(feed);
                // The row ends at the feed and the feed itself is taken out here. This also moves
                // the loop on when the row is empty, in which case nothing is printed.
                rest.remove(feed, 1);
            }
            step = row.size();
            if (!row.isEmpty())
                text += QString(column, QLatin1Char(' ')) + row + QLatin1Char('\n');
        }
    }
    return text;
}

QString SlipTemplate::previewText(const QString& slipText, bool qrOn)
{
    QString preview = QStringLiteral("<pre>\n") + slipText + QStringLiteral("\n</pre>");
    static const QRegularExpression escapes(QStringLiteral("&(\\d+)&"));
    // Printer bytes have no look on a page. They are removed before the "&" of values returns, so
    // a value like "&50&" stays visible.
    preview.remove(escapes);
    preview.replace(QChar(valueAmpersand), QLatin1Char('&'));
    // The bold and emphasis tags are HTML already; the double-size tag is not and becomes a larger
    // font.
    preview.replace(QStringLiteral("<d>"), QStringLiteral("<font size=\"+3\">"), Qt::CaseInsensitive);
    preview.replace(QStringLiteral("</d>"), QStringLiteral("</font>"), Qt::CaseInsensitive);
    preview.replace(QStringLiteral("<SNAPSCAN>"),
                    qrOn ? QStringLiteral("<center><img src=SnapScanQR><br>SnapScan</center>") : QString(),
                    Qt::CaseInsensitive);
    return preview;
}

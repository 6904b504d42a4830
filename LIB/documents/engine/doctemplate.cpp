/*
 * Finds the template files of a document type and fills their lines with the attributes of an XML
 * element. A lookup turns the type into a path prefix in the shared or a custom folder, to which
 * an ending such as "Head.html" is added; readLines() loads a file, and fillLines() sends each
 * line through fillLine(), which expands the placeholders and then turns the stored line breaks
 * into real ones. Long values are cut during the expansion, and breakLongWords() works separately
 * on HTML text. Only the compiled patterns and fixed texts are kept between calls, so each lookup
 * sees the folders as they are at that moment.
 */
#include "doctemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

#include "csvcell.h"
#include "paths.h"
#include "settingsfile.h"

namespace {
QString settingText(const QString& key, const QString& defaultValue = QString())
{
    // The shared store is used when there is one and is not owned here; otherwise a store is
    // opened for this one read.
    if (QSettings* shared = SettingsFile::shared())
        return shared->value(key, defaultValue).toString();
    QSettings own(SettingsFile::organisation(), SettingsFile::product());
    return own.value(key, defaultValue).toString();
}

QString withSlash(const QString& path)
{
    // Prefixes are built by plain concatenation, so a folder without its slash would run into the
    // type's name.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
} // namespace

bool DocTemplate::isAllowedType(const QString& type)
{
    // The type becomes part of a file path, so it may hold letters, digits and underscores, with
    // "alt/" as the one folder in front: "alt/Invoice" passes, "../Invoice" and an empty type do
    // not.
    static const QRegularExpression plain(QStringLiteral("^(alt/)?[A-Za-z0-9_]+$"));
    return plain.match(type).hasMatch();
}

QString DocTemplate::shareFolder(const QString& productFolder)
{
    return withSlash(Paths::join(QStringList{Paths::installDir(), QStringLiteral("share"), productFolder}));
}

QString DocTemplate::installCustomFolder(const QString& productFolder)
{
    return withSlash(Paths::join(QStringList{Paths::installDir(), QStringLiteral("custom"), productFolder}));
}

QString DocTemplate::customFormsFolder(const QString& productFolder)
{
    // The practice's own forms folder counts only while it exists. This is tested at each call, so
    // a folder that appears or goes away changes the lookup at once.
    const QString forms = settingText(QStringLiteral("/Global/attachmentDir")) + QStringLiteral("/Forms/");
    if (QFileInfo::exists(forms))
        return forms;
    return installCustomFolder(productFolder);
}

namespace {
// The engine names a document type with a capital first letter; on a case-sensitive file system
// a practice's own "dischargeHead.html" is then only found under its own spelling.
QString withFileCase(const QString& prefix, const QString& head)
{
    // The spelling as given wins. Otherwise the first letter after the last slash is lowered and
    // tried: ".../Discharge" becomes ".../discharge". If neither file exists, the prefix comes
    // back unchanged, so a result does not prove that there is a template.
    if (QFileInfo::exists(prefix + head))
        return prefix;
    const qsizetype name = prefix.lastIndexOf(QLatin1Char('/')) + 1;
    if (name >= prefix.size() || !prefix.at(name).isUpper())
        return prefix;
    QString other = prefix;
    other[name] = other.at(name).toLower();
    return QFileInfo::exists(other + head) ? other : prefix;
}
} // namespace

QString DocTemplate::lookupPrefix(const QString& type, const QString& productFolder, bool customForm,
                                  const QString& ext, QString* typeAfter, bool honourCustomForm)
{
    QString t = type;
    // Set before the type is checked, so the caller gets a value for a refused type too.
    if (typeAfter)
        *typeAfter = t;
    if (!isAllowedType(t))
        return QString();
    const QString custom = customFormsFolder(productFolder);
    const QString share = shareFolder(productFolder);
    const QString head = QStringLiteral("Head") + ext;
    QString prefix = share + t;
    // Without a shared second-language template the first-language one is used: "alt/Invoice"
    // becomes "Invoice", and typeAfter tells the caller that this happened.
    if (!QFileInfo::exists(prefix + head) && t.contains(QStringLiteral("alt/"))) {
        t.remove(QStringLiteral("alt/"));
        prefix = share + t;
    }
    // The custom folder is taken when the shared one has no such head, or when the caller both
    // asks for a custom form and lets that count. The name searched for is the one left after the
    // step above.
    if (!QFileInfo::exists(prefix + head) || (honourCustomForm && customForm))
        prefix = withFileCase(custom + t, head);
    if (typeAfter)
        *typeAfter = t;
    return prefix;
}

QString DocTemplate::lookupSlipPrefix(const QString& type, const QString& productFolder, bool customForm,
                                      QString* typeAfter)
{
    QString t = type;
    if (typeAfter)
        *typeAfter = t;
    if (!isAllowedType(t))
        return QString();
    const QString share = shareFolder(productFolder);
    const QString head = QStringLiteral("Head.slip");
    QString base = share + t;
    if (!QFileInfo::exists(base + head) && t.contains(QStringLiteral("alt/"))) {
        t.remove(QStringLiteral("alt/"));
        base = share + t;
    }
    // Slips differ from lookupPrefix() in two ways: the request for a custom form always counts,
    // and only the custom folder of the installation is searched, not the practice's forms folder.
    if (!QFileInfo::exists(base + head) || customForm)
        base = withFileCase(installCustomFolder(productFolder) + t, head);
    if (typeAfter)
        *typeAfter = t;
    return base;
}

bool DocTemplate::readLines(const QString& path, QStringList* lines, bool latin1)
{
    // Cleared first, so a file that cannot be opened leaves an empty list and not the lines of an
    // earlier one.
    lines->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    QString text = latin1 ? QString::fromLatin1(data) : QString::fromUtf8(data);
    QStringList parts = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into three parts, of which the empty last one is no line. An empty file
    // gives no lines and still counts as read.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // the file's last line end
    for (QString& part : parts) {
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
    }
    *lines = parts;
    return true;
}

const QString& DocTemplate::placeholderPattern()
{
    // The name runs up to the first hyphen, so an attribute whose name holds a hyphen cannot be
    // reached by a placeholder.
    static const QString pattern = QStringLiteral("<!--\\$([^-]+)-->");
    return pattern;
}

int DocTemplate::findPlaceholder(const QString& text, int from, const QStringList& skip,
                                 QString* name, int* length)
{
    static const QRegularExpression expression(placeholderPattern());
    int position = from;
    while (position <= text.size()) {
        const QRegularExpressionMatch match = expression.match(text, position);
        if (!match.hasMatch())
            return -1;
        if (!skip.contains(match.captured(1))) {
            if (name)
                *name = match.captured(1);
            if (length)
                *length = match.capturedLength(0);
            return match.capturedStart(0);
        }
        // Continues behind the skipped placeholder. A match is never empty, so the loop always
        // moves on. The outputs are written only when something is found.
        position = match.capturedEnd(0);
    }
    return -1;
}

namespace {
// Expands the placeholders of text into out. A placeholder whose name is already being
// expanded further up (a value that holds its own placeholder, directly or through other
// values) stays as text; a step and size budget stops runaway growth.
void expandInto(const QString& text, const QDomElement& element, QStringList& chain, int& budget, QString& out,
                DocTemplate::Kind kind)
{
    static const QRegularExpression expression(DocTemplate::placeholderPattern());
    qsizetype position = 0;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(position, match.capturedStart(0) - position);
        position = match.capturedEnd(0);
        const QString name = match.captured(1);
        // With a holding a placeholder for b, and b one for a, the text for a expands to b's
        // value, and the inner a stays as written because it is still in the chain.
        if (budget <= 0 || out.size() > DocTemplate::sizeBudget || chain.contains(name)) {
            out += match.captured(0);
            continue;
        }
        // The budget is shared by reference through all levels, so it limits the number of
        // expansions in the whole line and not their depth.
        --budget;
        chain.append(name);
        // A CSV value is a cell's text: neutralised where a spreadsheet would evaluate it, its
        // quotes doubled so that it cannot end the quoted cell the template puts it in.
        const QString value = element.attribute(name);
        // Outside CSV the value is cut before its own placeholders are expanded, so the limit
        // applies to each value and not to the finished line. A missing attribute is an empty
        // value and makes its placeholder disappear.
        expandInto(kind == DocTemplate::Csv ? CsvCell::quotedInside(value) : DocTemplate::cutValue(value), element, chain,
                   budget, out, kind);
        // The name is released again, so the same placeholder may be expanded a second time later
        // in the line.
        chain.removeLast();
    }
    out += QStringView(text).mid(position);
}
} // namespace

QString DocTemplate::expandPlaceholders(QString line, const QDomElement& element, Kind kind)
{
    QStringList chain;
    int budget = expansionBudget;
    QString out;
    expandInto(line, element, chain, budget, out, kind);
    return out;
}

QString DocTemplate::fillLine(const QString& source, const QDomElement& element, Kind kind)
{
    // A null string means that the line is dropped; an empty one is a blank line that stays.
    // fillLines() relies on this difference.
    if (source.startsWith(QLatin1Char('#')))
        return QString();
    QString line = expandPlaceholders(source, element, kind);
    const QString lineBreak = kind == Html ? QStringLiteral(" <BR> ") : QStringLiteral("\n");
    // Done after the expansion, so that the two-character breaks inside attribute values are
    // turned as well.
    line.replace(QStringLiteral("\\n"), lineBreak);
    line.replace(QStringLiteral("\\N"), lineBreak);
    // A blank template line may come back null and would then be dropped like a comment line.
    if (line.isNull())
        line = QLatin1String("");
    return line;
}

QString DocTemplate::fillLines(const QStringList& lines, const QDomElement& element, Kind kind)
{
    QString text;
    for (const QString& line : lines) {
        const QString filled = fillLine(line, element, kind);
        if (filled.isNull())
            continue;
        text += filled;
        text += QLatin1Char('\n');
    }
    return text;
}

const QString& DocTemplate::cutMark()
{
    static const QString mark = QStringLiteral("\u2026[cut]");
    return mark;
}

QString DocTemplate::cutValue(const QString& value, int limit)
{
    if (value.size() <= limit)
        return value;
    qsizetype end = limit;
    // Never inside a tag of the system's markup or inside an entity.
    const qsizetype open = value.lastIndexOf(QLatin1Char('<'), end - 1);
    // The last "<" before the cut has no ">" after it, so the cut moves back to it: "abcdefg<b>xy"
    // with a limit of 9 keeps "abcdefg".
    if (open >= 0 && value.lastIndexOf(QLatin1Char('>'), end - 1) < open)
        end = open;
    const qsizetype amp = value.lastIndexOf(QLatin1Char('&'), end - 1);
    // Only a short run that ends in a semicolon at or behind the cut is taken for an entity:
    // "ab&amp;cd" with a limit of 5 keeps "ab", while a lone ampersand stays.
    if (amp >= 0 && end - amp <= 10 && value.indexOf(QLatin1Char(';'), amp) >= end)
        end = amp;
    // The limit covers the kept text only; the mark is added on top of it.
    return value.left(end) + cutMark();
}

QString DocTemplate::breakLongWords(const QString& html, int run)
{
    QString out;
    out.reserve(html.size() + html.size() / qMax(run, 1) + 16);
    int pre = 0;     // depth of <pre> blocks
    int counted = 0; // characters since the last blank or break chance
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            // A tag (or comment) is copied whole; quoted attribute values may hold ">".
            qsizetype j = i + 1;
            QChar quote;
            while (j < n) {
                const QChar t = html.at(j);
                if (!quote.isNull()) {
                    if (t == quote)
                        quote = QChar();
                } else if (t == QLatin1Char('"') || t == QLatin1Char('\'')) {
                    quote = t;
                } else if (t == QLatin1Char('>')) {
                    break;
                }
                ++j;
            }
            const QStringView tag = QStringView(html).mid(i, qMin(j + 1, n) - i);
            // The character after the name is checked so that a longer tag name starting with
            // "pre" does not open a block. Other tags leave the count alone, since a word may run
            // on across them.
            if (tag.startsWith(QLatin1String("<pre"), Qt::CaseInsensitive)
                && (tag.size() == 4 || !tag.at(4).isLetterOrNumber())) {
                ++pre;
                counted = 0;
            } else if (tag.startsWith(QLatin1String("</pre"), Qt::CaseInsensitive) && pre > 0) {
                --pre;
                counted = 0;
            }
            out += tag;
            // A tag that is never closed runs to the end of the text, where j + 1 would lie past
            // it.
            i = qMin(j + 1, n);
            continue;
        }
        qsizetype length = 1;
        if (c == QLatin1Char('&')) {
            // An entity is one character: no break inside it.
            const qsizetype end = html.indexOf(QLatin1Char(';'), i);
            if (end > i && end - i <= 10)
                length = end - i + 1;
        }
        if (c.isSpace() || c == QChar(0x200B)) {
            counted = 0;
        } else if (pre == 0 && counted >= run) {
            // The zero-width space goes in front of the character that would exceed the run: with
            // a run of 3, "abcdef" gets its break between c and d.
            out += QChar(0x200B);
            counted = 0;
        }
        if (!c.isSpace() && pre == 0)
            ++counted;
        out += QStringView(html).mid(i, length);
        i += length;
    }
    return out;
}

/*
 * Turns a print mode into a file pattern and a folder's matching templates into sheet names, and
 * sorts the lines of a prompt file into taken, refused and other. The two halves are independent:
 * a listing runs from listingPattern() through sheetNames(), while prompts depend on a name list
 * the caller owns. That list should start with what attributeNames() finds in the element and be
 * passed on to each readPrompt() call, since a repeated name is recognised only through it.
 */
#include "customsheet.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

#include "doctemplate.h"

QString CustomSheet::listingPattern(const QString& mode)
{
    if (mode == QLatin1String("page"))
        return QStringLiteral("*Head.html");
    if (mode == QLatin1String("slip"))
        return QStringLiteral("*Head.slip");
    return QStringLiteral("*Head.slip40");
}

QString CustomSheet::sheetName(const QString& fileName)
{
    // "visitHead.slip40" gives "visit", but "my.visitHead.html" gives just "my", as everything
    // after the first full stop is dropped.
    QString name = fileName.section(QLatin1Char('.'), 0, 0);
    name.remove(QStringLiteral("Head"), Qt::CaseSensitive);
    return name;
}

QStringList CustomSheet::sheetNames(const QString& folder, const QString& pattern)
{
    // QDir's name filters ignore case; the listing pattern counts case, so the file names are
    // matched again against the pattern's own expression.
    const QRegularExpression exact(QRegularExpression::wildcardToRegularExpression(pattern));
    const QStringList files = QDir(folder).entryList(QStringList{pattern}, QDir::Files | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString& file : files) {
        if (!exact.match(file).hasMatch())
            continue;
        const QString name = sheetName(file);
        if (!DocTemplate::isAllowedType(name)) {
            qDebug("Custom sheet %s not listed: its name is not a plain name", qPrintable(file));
            continue;
        }
        names.append(name);
    }
    return names;
}

CustomSheet::LineKind CustomSheet::readPrompt(const QString& line, QStringList* names, Prompt* prompt)
{
    static const QRegularExpression promptLine(QStringLiteral("(.*=)\\?\\?(.*)\\?\\?(.*)\\?\\?"));
    static const QRegularExpression plainLead(QStringLiteral("^([ \\t]*)([A-Za-z_][A-Za-z0-9_]*)=$"));
    const QRegularExpressionMatch match = promptLine.match(line);
    if (!match.hasMatch())
        return NotPrompt;
    const QRegularExpressionMatch lead = plainLead.match(match.captured(1));
    if (!lead.hasMatch()) {
        qDebug("Custom sheet prompt skipped, not an attribute name: %s", qPrintable(line));
        return Refused;
    }
    // The comparison counts case. A refused line leaves both *names and *prompt untouched.
    const QString name = lead.captured(2);
    if (names->contains(name)) {
        qDebug("Custom sheet prompt skipped, %s is set already: %s", qPrintable(name), qPrintable(line));
        return Refused;
    }
    names->append(name);
    prompt->lead = match.captured(1);
    prompt->name = name;
    prompt->question = match.captured(2);
    prompt->answer = match.captured(3);
    return Taken;
}

QStringList CustomSheet::attributeNames(const QString& xml)
{
    // MultilineOption lets "^" match at each line start, so only an attribute that begins its line
    // is found, not a second one further along.
    static const QRegularExpression attribute(QStringLiteral("^[ \\t]*([A-Za-z_][A-Za-z0-9_]*)=\""),
                                              QRegularExpression::MultilineOption);
    QStringList names;
    QRegularExpressionMatchIterator it = attribute.globalMatch(xml);
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

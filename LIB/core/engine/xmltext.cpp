/*
 * Makes text fit for an XML attribute by replacing special characters in a fixed order, then
 * folding white space. The two escapers differ in where the ampersand comes: escapeText() leaves
 * angle brackets escaped twice, escapeMarkup() once.
 */
#include "xmltext.h"

QString XmlText::withoutControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A proper pair is copied whole and the index moved past its low half; the next test would
        // otherwise drop both halves as lone surrogates.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        out += c;
    }
    return out;
}

QString XmlText::escapeText(QString text, bool upper)
{
    text = withoutControls(text);
    // Upper case comes before escaping, or "&lt;" would turn into "&LT;", which XML does not
    // define.
    if (upper)
        text = text.toUpper();
    // "<" and ">" first, so that "&amp;lt;" survives the XML reading as "&lt;" and the
    // templates show the character instead of taking it for markup.
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    // simplified() would turn a real line feed into a blank, so it becomes a backslash and "n"
    // beforehand.
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text.simplified();
}

QString XmlText::escapeMarkup(QString text)
{
    // Replaced first, so that the ampersands of the entities added below are not escaped again:
    // "a<b" ends as "a&lt;b".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text.simplified();
}

/*
 * Builds the argument list for one e-mail. The template is split into words first and the
 * placeholders are filled afterwards, so a blank or quote inside a path or subject never reaches
 * the splitter.
 */
#include "emailcommand.h"

#include <QFileInfo>

#include "smtp.h"

QString EmailCommand::defaultTemplate()
{
    return QStringLiteral("uuencode %1 %2 | mail -s \"%3\" %4");
}

QStringList EmailCommand::words(const QString& commandTemplate)
{
    QStringList list;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : commandTemplate) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // Marks a word as begun even when nothing stands between the quotes; without it ""
            // would give no word.
            inWord = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (inWord)
                list << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        list << word;
    return list;
}

QStringList EmailCommand::commandLine(const QString& commandTemplate, const QString& path, const QString& subject,
                                      const QString& address)
{
    const QString values[4] = {path, QFileInfo(path).fileName(), subject, address};
    QStringList line;
    for (const QString& word : words(commandTemplate)) {
        QString filled;
        for (int i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            // Only %1 to %4 are placeholders; %5 or a "%" at the word's end is copied as it
            // stands. The size test must come before at(i + 1).
            if (c == QLatin1Char('%') && i + 1 < word.size() && word.at(i + 1) >= QLatin1Char('1')
                && word.at(i + 1) <= QLatin1Char('4')) {
                filled += values[word.at(i + 1).unicode() - '1'];
                ++i;
            } else {
                filled += c;
            }
        }
        line << filled;
    }
    return line;
}

bool EmailCommand::isUsableAddress(const QString& address)
{
    return !address.startsWith(QLatin1Char('-')) && Smtp::isValidAddress(address);
}

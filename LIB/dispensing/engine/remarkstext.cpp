#include "remarkstext.h"

#include <QRegularExpression>

namespace {
const QRegularExpression& withDefault()
{
    // The groups are lazy, so each field ends at the next marker, and the dot also matches line
    // breaks, so a parameter may span lines.
    static const QRegularExpression re(
        QStringLiteral("\\?\\?(.*?)\\?\\?(.*?)\\?\\?"), QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression& withoutDefault()
{
    static const QRegularExpression re(QStringLiteral("\\?\\?(.*?)\\?\\?"), QRegularExpression::DotMatchesEverythingOption);
    return re;
}
} // namespace

bool RemarksText::findWithDefault(const QString& text, QString* whole, QString* prompt, QString* offered)
{
    const QRegularExpressionMatch m = withDefault().match(text);
    if (!m.hasMatch())
        return false;
    *whole = m.captured(0);
    *prompt = m.captured(1);
    *offered = m.captured(2);
    return true;
}

bool RemarksText::findWithoutDefault(const QString& text, QString* whole, QString* prompt)
{
    const QRegularExpressionMatch m = withoutDefault().match(text);
    if (!m.hasMatch())
        return false;
    *whole = m.captured(0);
    *prompt = m.captured(1);
    return true;
}

bool RemarksText::expand(QString* remarks, const Ask& ask, const QString& notApplicable)
{
    QString whole, prompt, offered, answer;
    while (findWithDefault(*remarks, &whole, &prompt, &offered)) {
        answer.clear();
        if (!ask(prompt, offered, &answer)) {
            remarks->clear();
            return false;
        }
        remarks->replace(whole, answer);
    }
    while (findWithoutDefault(*remarks, &whole, &prompt)) {
        // Cleared each round, so an earlier answer is not carried over to this question.
        answer.clear();
        if (!ask(prompt, QString(), &answer))
            answer = notApplicable;
        remarks->replace(whole, answer);
    }
    return true;
}

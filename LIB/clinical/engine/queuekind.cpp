#include "queuekind.h"

#include <QtGlobal>

namespace {
// The kind words; the queue choice shows them translated in the context "Complaint".
const char* const words[QueueKind::count] = { QT_TRANSLATE_NOOP("Complaint", "Consult"),
    QT_TRANSLATE_NOOP("Complaint", "Hospital"), QT_TRANSLATE_NOOP("Complaint", "Theatre"),
    QT_TRANSLATE_NOOP("Complaint", "Rx"), QT_TRANSLATE_NOOP("Complaint", "Misc") };
} // namespace

QString QueueKind::word(int position)
{
    return isValid(position) ? QString::fromLatin1(words[position]) : QString();
}

QString QueueKind::table(int position)
{
    return isValid(position) ? word(position) + QLatin1Char('Q') : QString();
}

// Utility operations of the period reports: the roving question of the tools panel, the daily
// cash-up, the cash-up by date, the month end and the period performance (see cashuprun.h and
// monthendrun.h).
#include "utility.h"

#include <QFileInfo>
#include <QSettings>

#include "cashuprun.h"
#include "dialogseam.h"
#include "monthendrun.h"

bool Utility::askRoving(const QString& title, QWidget* parent, const QString& marker)
{
    QSettings* s = store();
    if (!QFileInfo::exists(marker) || !s || s->value(QStringLiteral("/Global/Roving")).toString() != QLatin1String("Y"))
        return false;
    // "&No" is the default; the box has no escape button. The texts are not translated.
    const int answer = DialogSeam::message(QMessageBox::Information, parent, title,
                                           QStringLiteral("Include Roving Clinic information in reports ?"),
                                           {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1, -1);
    return answer == 0;
}

void Utility::cashUp(bool roving)
{
    CashUpRun::daily(this, roving);
}

void Utility::cashDate(bool roving)
{
    CashUpRun::byDate(this, roving);
}

void Utility::monthEnd(bool roving)
{
    MonthEndRun::monthEnd(this, roving);
}

void Utility::periodPerformance()
{
    MonthEndRun::periodPerformance(this);
}

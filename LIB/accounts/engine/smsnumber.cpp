/*
 * Picks the number-cleaning SQL by driver; column() without an argument takes the driver from the
 * settings store.
 */
#include "smsnumber.h"

#include "database.h"
#include "setting.h"

QString SmsNumber::column(const QString& driver)
{
    if (Db::isPostgres(driver))
        return QStringLiteral("REGEXP_REPLACE(Cell,'[a-zA-Z.,() ]+', '', 'g')");
    return QStringLiteral("REGEXP_REPLACE(Cell,'[a-zA-Z.,() ]+', '')");
}

QString SmsNumber::column()
{
    return column(Db::currentDriver(Setting::store()));
}

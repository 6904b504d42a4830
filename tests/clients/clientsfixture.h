// What the client, patient and vaccination page tests share: the Utility object over a fresh
// database (ClientDocFixture), the messages shown, a refusing trigger per dialect, the
// database's own date.
#ifndef CLIENTSFIXTURE_H
#define CLIENTSFIXTURE_H

#include <QLocale>
#include <QStringList>

#include "clientdocfixture.h"

namespace ClientsFixture {
using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::release;
using ClientDocFixture::value;

// The message boxes and questions shown since the last clear.
inline QList<DialogSeam::Record> messages()
{
    QList<DialogSeam::Record> list;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message"))
            list << r;
    return list;
}

inline QString text(const QVariant& v)
{
    return Utility::storedText(v);
}

// Makes every insert into the table fail with "refused by test" until the trigger is dropped.
inline bool refuseInserts(TestDb::Dialect dialect, const QString& table)
{
    return ClientDocFixture::refuse(dialect, QStringLiteral("INSERT"), table);
}

// The database's current date as "yyyy-MM-dd".
inline QString databaseToday(TestDb::Dialect dialect)
{
    const QVariant v = value(dialect == TestDb::PostgreSQL ? QStringLiteral("SELECT CURRENT_DATE")
                                                           : QStringLiteral("SELECT CURDATE()"));
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString().left(10);
}

// A date column as "yyyy-MM-dd" (empty for NULL).
inline QString dateOf(const QVariant& v)
{
    if (v.isNull())
        return QString();
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
}

// Back to plain numbers after a test that used another locale.
inline void plainLocale()
{
    if (utils)
        utils->setLocale(QStringLiteral("C"));
    QLocale::setDefault(QLocale::c());
}
} // namespace ClientsFixture

#endif

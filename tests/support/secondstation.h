// A second station for the tests that race two stations on one database: its own connection to
// the test's database (on SQLite with the busy wait the stations' own connections have), closed
// and removed again at the end of the test function.
#ifndef SECONDSTATION_H
#define SECONDSTATION_H

#include <QSqlDatabase>
#include <QSqlQuery>

#include "enginesupport.h"

struct SecondConnection {
    QSqlDatabase db;
    explicit SecondConnection(const TestDb& test)
    {
        db = QSqlDatabase::cloneDatabase(test.database(), QStringLiteral("second_station"));
        db.open();
        if (test.dialect() == TestDb::SQLite) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA busy_timeout=5000"));
        }
    }
    ~SecondConnection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("second_station"));
    }
    SecondConnection(const SecondConnection&) = delete;
    SecondConnection& operator=(const SecondConnection&) = delete;
};

#endif

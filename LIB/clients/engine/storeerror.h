// A read of the client, patient and vaccination stores that failed: the database's error and the
// statement, as the page shows them (Utility::showDBError(error, statement)).
#ifndef STOREERROR_H
#define STOREERROR_H

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

struct StoreError {
    QSqlError error;
    QString statement;

    // Records the failure of `query` (when there is a place for it) and returns false.
    static bool of(const QSqlQuery& query, StoreError* failure)
    {
        if (failure) {
            failure->error = query.lastError();
            failure->statement = query.lastQuery();
        }
        return false;
    }
};

#endif

// The Utility object over a fresh database of the suite's schema, for the client documents and
// the money operations: settings in `settings`, the database as the default connection, a few
// rows helpers.
#ifndef CLIENTDOCFIXTURE_H
#define CLIENTDOCFIXTURE_H

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "dialogseam.h"
#include "label.h"
#include "sqlrows.h"
#include "testsupport.h"
#include "utility.h"

namespace ClientDocFixture {

// The rows helpers of the engine tests (sqlrows.h).
using SqlRows::count;
using SqlRows::run;
using SqlRows::value;

// Makes every statement of the kind ("INSERT", "UPDATE" or "DELETE") on the table fail with
// "refused by test" until the trigger ("refuse_" and the table in small letters) is dropped.
inline bool refuse(TestDb::Dialect dialect, const QString& event, const QString& table)
{
    const QString name = QStringLiteral("refuse_") + table.toLower();
    if (dialect == TestDb::SQLite)
        return run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                       .arg(name, event, table));
    if (dialect == TestDb::MySQL)
        return run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by test'")
                       .arg(name, event, table));
    return run(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused by test'; END $$ "
                              "LANGUAGE plpgsql")
                   .arg(name))
        && run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table));
}

// Fresh settings, the default connection, the schema, the Utility object (C-locale numbers).
inline bool start(TestDb& db, QString* why)
{
    settings = TestSupport::freshSettings();
    if (!db.makeDefault(settings)) {
        *why = QStringLiteral("no default connection");
        return false;
    }
    if (!db.applySchema(why))
        return false;
    utils = new Utility(QStringLiteral("/Admin"));
    if (!utils->initClass(false)) {
        *why = QStringLiteral("initClass failed");
        return false;
    }
    utils->setLocale(QStringLiteral("C"));
    DialogSeam::reset();
    return true;
}

// Deletes the object (which deletes the settings store) and clears both globals.
inline void release()
{
    if (utils) {
        delete utils->lastLabel;
        utils->lastLabel = nullptr;
    }
    delete utils;
    utils = nullptr;
    settings = nullptr;
    DialogSeam::reset();
}

} // namespace ClientDocFixture

#define CLIENTDOC_START(db, dialect)                                                          \
    do {                                                                                      \
        TESTDB_OPEN(db, dialect);                                                             \
        QString startWhy_;                                                                    \
        if (!ClientDocFixture::start(db, &startWhy_))                                         \
            QFAIL(qPrintable(startWhy_));                                                     \
    } while (0)

#endif

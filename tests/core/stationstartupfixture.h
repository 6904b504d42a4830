// What the tests of the station start-up share: the connection settings in the real settings
// file, the critical boxes shown, and the undoing of what a start left behind (log window,
// handlers, `utils`, `settings`, the default connection).
#ifndef STATIONSTARTUPFIXTURE_H
#define STATIONSTARTUPFIXTURE_H

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>

#include "dbg.h"
#include "dialogseam.h"
#include "settingsfile.h"
#include "testsupport.h"
#include "utility.h"

namespace StationStartupFixture {

// The test program's own message handler (QtTest's), put back after each start.
inline QtMessageHandler& testHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void keepTestHandler()
{
    testHandler() = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(testHandler());
}

// Puts the connection settings (and any further keys) into the real settings file.
inline void writeSettings(const Db::ConnectionSettings& connection, const QVariantMap& more = QVariantMap())
{
    QSettings* store = TestSupport::freshSettings();
    Db::writeSettings(store, connection);
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        store->setValue(it.key(), it.value());
    store->sync();
    delete store;
}

// Declared after the test's database, so it runs before the database is dropped.
struct Finish {
    ~Finish()
    {
        qInstallMessageHandler(testHandler());
        if (Dbg* log = Dbg::debugWindow()) {
            Dbg::setDebugWindow(nullptr);
            delete log;
        }
        if (utils) {
            delete utils; // deletes `settings` too
            utils = nullptr;
        } else {
            delete settings;
        }
        settings = nullptr;
        SettingsFile::setShared(nullptr);
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        DialogSeam::reset();
    }
};

inline QList<DialogSeam::Record> criticals()
{
    QList<DialogSeam::Record> list;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message") && r.icon == QMessageBox::Critical)
            list << r;
    return list;
}

} // namespace StationStartupFixture

// A fresh database of the dialect with the schema and its initial rows.
#define STARTUP_SCHEMA_DB(db, dialect)                                                            \
    TESTDB_OPEN(db, dialect);                                                                     \
    do {                                                                                          \
        QString schemaWhy_;                                                                       \
        if (!(db).applySchema(&schemaWhy_))                                                       \
            QFAIL(qPrintable(schemaWhy_));                                                        \
    } while (0)

#endif

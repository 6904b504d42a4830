#include "database.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "committoken.h"
#include "dbreconnect.h"
#include "settingsfile.h"
#include "sqlitebusy.h"

QString Db::qtDriver(const QString& settingsDriver)
{
    const QString d = settingsDriver.trimmed().toUpper();
    if (d == QLatin1String("QMYSQL3") || d == QLatin1String("QMYSQL"))
        return QStringLiteral("QMYSQL");
    if (d == QLatin1String("QSQLITE3") || d == QLatin1String("QSQLITE"))
        return QStringLiteral("QSQLITE");
    if (d == QLatin1String("QPSQL7") || d == QLatin1String("QPSQL"))
        return QStringLiteral("QPSQL");
    if (d == QLatin1String("QODBC3") || d == QLatin1String("QODBC"))
        return QStringLiteral("QODBC");
    return d;
}

QString Db::settingsDriver(const QString& qtDriverName)
{
    const QString d = qtDriverName.trimmed().toUpper();
    if (d == QLatin1String("QMYSQL"))
        return QStringLiteral("QMYSQL3");
    if (d == QLatin1String("QPSQL"))
        return QStringLiteral("QPSQL7");
    if (d == QLatin1String("QODBC"))
        return QStringLiteral("QODBC3");
    return d;
}

bool Db::isMySql(const QString& settingsDriver)
{
    return qtDriver(settingsDriver) == QLatin1String("QMYSQL");
}

bool Db::isSqlite(const QString& settingsDriver)
{
    return qtDriver(settingsDriver) == QLatin1String("QSQLITE");
}

bool Db::isPostgres(const QString& settingsDriver)
{
    return qtDriver(settingsDriver) == QLatin1String("QPSQL");
}

QString Db::currentDriver(QSettings* store)
{
    if (!store)
        store = SettingsFile::shared();
    if (store)
        return store->value(QStringLiteral("/Global/DBDriver"), QStringLiteral("QMYSQL3")).toString();
    QSettings own(SettingsFile::organisation(), SettingsFile::product());
    return own.value(QStringLiteral("/Global/DBDriver"), QStringLiteral("QMYSQL3")).toString();
}

QString Db::driverOf(const QSqlDatabase& db)
{
    return settingsDriver(db.driverName());
}

Db::ConnectionSettings Db::readSettings(QSettings* store)
{
    ConnectionSettings c;
    c.driver = store->value(QStringLiteral("/Global/DBDriver"), QStringLiteral("QMYSQL3")).toString();
    c.host = store->value(QStringLiteral("/Global/DBServer"), QStringLiteral("localhost")).toString();
    c.database = store->value(QStringLiteral("/Global/DBName"), QStringLiteral("Clinova")).toString();
    c.user = store->value(QStringLiteral("/Global/DBUser"), QStringLiteral("Clinova")).toString();
    c.password = store->value(QStringLiteral("/Global/DBPassword")).toString();
    if (store->contains(QStringLiteral("/Global/DBPort"))) {
        bool ok = false;
        const int port = store->value(QStringLiteral("/Global/DBPort")).toInt(&ok);
        c.port = ok ? port : -1;
    }
    return c;
}

void Db::writeSettings(QSettings* store, const ConnectionSettings& c)
{
    store->setValue(QStringLiteral("/Global/DBDriver"), c.driver);
    store->setValue(QStringLiteral("/Global/DBServer"), c.host);
    if (c.port > 0)
        store->setValue(QStringLiteral("/Global/DBPort"), c.port);
    else
        store->remove(QStringLiteral("/Global/DBPort"));
    store->setValue(QStringLiteral("/Global/DBName"), c.database);
    store->setValue(QStringLiteral("/Global/DBUser"), c.user);
    store->setValue(QStringLiteral("/Global/DBPassword"), c.password);
    SettingsFile::restrict(store);
}

namespace {
// A first connection that failed because the server could not be reached or dropped the
// handshake, as against one that refused the account, its password or the database.
bool unreachable(const QSqlError& error, const QString& driver)
{
    const QString code = error.nativeErrorCode().trimmed();
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    if (Db::isMySql(driver))
        return QStringList{QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("2006"),
                           QStringLiteral("2013"), QStringLiteral("1047"), QStringLiteral("1053")}
            .contains(code);
    if (Db::isPostgres(driver))
        return text.contains(QLatin1String("Connection refused"))
            || text.contains(QLatin1String("server closed the connection unexpectedly"))
            || text.contains(QLatin1String("the database system is starting up"))
            || text.contains(QLatin1String("the database system is shutting down"))
            || text.contains(QLatin1String("the database system is in recovery mode"));
    return false;
}
} // namespace

bool Db::open(const ConnectionSettings& c, QString* error, const QString& connectionName)
{
    if (QSqlDatabase::contains(connectionName)) {
        {
            QSqlDatabase old = QSqlDatabase::database(connectionName, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    const QString plugin = qtDriver(c.driver);
    if (!QSqlDatabase::isDriverAvailable(plugin)) {
        if (error)
            *error = QStringLiteral("The database driver %1 is not available").arg(c.driver);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(plugin, connectionName);
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("The database driver %1 could not be loaded").arg(c.driver);
        return false;
    }
    // A server host that is down (not refusing) holds the station no longer than the reconnect
    // window: the drivers' connect timeouts.
    const int timeout = (reconnectWindowMs() + 999) / 1000;
    if (isMySql(c.driver))
        db.setConnectOptions(withConnectTimeout(QStringLiteral("CLIENT_SSL;CLIENT_IGNORE_SPACE"), c.driver, timeout));
    else if (isPostgres(c.driver))
        db.setConnectOptions(withConnectTimeout(QString(), c.driver, timeout));
    if (!isSqlite(c.driver))
        db.setHostName(c.host);
    if (c.port > 0)
        db.setPort(c.port);
    db.setDatabaseName(c.database);
    db.setUserName(c.user);
    db.setPassword(c.password);
    // A server that is there but not answering yet (a restart, a Galera node dying behind the
    // proxy while the station starts, a node not yet joined) is tried again within the reconnect
    // window, as a lost connection is; a refusal of the account or the database is not.
    if (!db.open() && !(unreachable(db.lastError(), c.driver) && Db::reconnect(db))) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    CommitToken::forget(db); // a new connection: whether it has the token table is asked afresh
    if (!fixStringModes(db, c.driver, error))
        return false;
    if (isSqlite(c.driver)) {
        registerSqliteFunctions(db);
        setUpSqlite(db);
    }
    return true;
}

bool Db::openDefault(QSettings* store, QString* error)
{
    if (!store)
        store = SettingsFile::shared();
    if (!store) {
        if (error)
            *error = QStringLiteral("No settings");
        return false;
    }
    return open(readSettings(store), error, QLatin1String(QSqlDatabase::defaultConnection));
}

bool Db::reopenDefault()
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    return reopen(db);
}

bool Db::setUpSqlite(const QSqlDatabase& db)
{
    if (!isSqlite(driverOf(db)) || !db.isOpen())
        return false;
    // Several stations share the file: readers never wait for a writer (WAL), a committed
    // write survives a power cut (synchronous FULL), and a second writer waits for the first
    // instead of failing at once: the suite's busy handler (sqlitebusy.h: stations take turns,
    // a write waits its limit in all) and its checkpoints, which keep the log small. The
    // pragmas come first: a busy_timeout pragma would replace the handler.
    bool ok = true;
    {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && ok;
        ok = q.exec(QStringLiteral("PRAGMA synchronous=FULL")) && ok;
    }
    SqliteBusy::install(db);
    return ok;
}

int Db::sqliteBusyTimeoutMs()
{
    return SqliteBusy::limitMs();
}

QString Db::lastIdStatement(const QString& driver, const QString& sequence)
{
    if (isMySql(driver))
        return QStringLiteral("SELECT LAST_INSERT_ID()");
    if (isSqlite(driver))
        return QStringLiteral("SELECT LAST_INSERT_ROWID()");
    if (qtDriver(driver) == QLatin1String("QIBASE"))
        return QStringLiteral("SELECT gen_id (%1, 0) FROM RDB$DATABASE").arg(sequence);
    return QStringLiteral("SELECT currval('%1')").arg(sequence);
}

QString Db::forDriver(const QString& statement, const QString& driver)
{
    if (!isSqlite(driver))
        return statement;
    // SQLite reads LEFT and RIGHT as join words; their string functions go by other names.
    QString out;
    out.reserve(statement.size());
    QChar quote;
    for (int i = 0; i < statement.size(); ++i) {
        const QChar ch = statement.at(i);
        if (!quote.isNull()) {
            out += ch;
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            quote = ch;
            out += ch;
            continue;
        }
        const bool wordStart = i == 0 || !(statement.at(i - 1).isLetterOrNumber() || statement.at(i - 1) == QLatin1Char('_'));
        if (wordStart) {
            for (const char* word : {"LEFT", "RIGHT"}) {
                const int n = int(qstrlen(word));
                if (statement.mid(i, n).compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
                    continue;
                int j = i + n;
                while (j < statement.size() && statement.at(j).isSpace())
                    ++j;
                if (j < statement.size() && statement.at(j) == QLatin1Char('(')) {
                    out += QLatin1String(word) + QStringLiteral("STR");
                    i += n - 1;
                    goto next;
                }
            }
        }
        out += ch;
    next:;
    }
    return out;
}

QString Db::forDriver(const QString& statement)
{
    return forDriver(statement, currentDriver());
}

bool Db::fixStringModes(QSqlDatabase& db, const QString& settingsDriver, QString* error)
{
    // Utility::escapeSQL writes literals by the rule of the dialect family; the session must
    // read them by that rule, whatever the server's or the account's defaults say: MySQL with
    // backslash escapes (a sql_mode without NO_BACKSLASH_ESCAPES), PostgreSQL without them
    // (standard_conforming_strings on). Other drivers are left as they are.
    QString statement;
    if (isMySql(settingsDriver))
        statement = QStringLiteral("SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
                                   "',NO_BACKSLASH_ESCAPES,', ','))");
    else if (isPostgres(settingsDriver))
        statement = QStringLiteral("SET standard_conforming_strings = on");
    else
        return true;
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    if (error)
        *error = QStringLiteral("The string mode of the connection could not be set: %1").arg(q.lastError().text());
    q = QSqlQuery();
    db.close();
    return false;
}

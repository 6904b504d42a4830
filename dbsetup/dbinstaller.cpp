#include "dbinstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include "backuprestore.h"
#include "codehash.h"
#include "database.h"
#include "dbschema.h"
#include "demopractice.h"
#include "dialogseam.h"
#include "paths.h"
#include "settingsfile.h"

namespace {
const char* const terminate = "This wizard has no option but to terminate";

// The server's own reason after a refused connection (a wrong port, a host that is down, a
// password refused), so that the person installing knows what to mend.
QString serverSaid(const QString& err)
{
    return err.trimmed().isEmpty() ? QString() : QStringLiteral("\n\nThe server said: ") + err.trimmed();
}

QString caption()
{
    return QStringLiteral("Create Database");
}

void closeConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

DbInstaller::DbInstaller(QSettings* store) : m_store(store) {}

QString DbInstaller::operatorCodeKey()
{
    return QStringLiteral("/Dbsetup/FirstOperatorCode");
}

QString DbInstaller::adminConnection()
{
    return QStringLiteral("dbsetup_admin");
}

Db::ConnectionSettings DbInstaller::adminSettings(const Options& o)
{
    Db::ConnectionSettings admin;
    admin.driver = o.driver;
    admin.host = o.server;
    admin.port = o.port;
    admin.user = o.adminName;
    admin.password = o.adminPassword;
    return admin;
}

QString DbInstaller::quoteIdentifier(const QString& driver, const QString& name)
{
    if (Db::isMySql(driver)) {
        QString n = name;
        n.replace(QLatin1Char('`'), QLatin1String("``"));
        return QLatin1Char('`') + n + QLatin1Char('`');
    }
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString DbInstaller::quoteLiteral(const QString& driver, const QString& text)
{
    QString t = text;
    if (Db::isMySql(driver))
        t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString DbInstaller::withoutSecrets(const QString& text, const QStringList& secrets)
{
    // A server's error may quote the statement ("LINE 1: CREATE USER ... PASSWORD '...'" and a
    // caret line under it, or "near '...'"): those lines go, and any secret left is masked.
    QStringList kept;
    bool quoted = false; // the line before quoted the statement: a caret line may follow
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("LINE "))) {
            quoted = true;
            continue;
        }
        if (quoted && line.trimmed().startsWith(QLatin1Char('^'))) {
            quoted = false;
            const QString rest = line.trimmed().mid(1).trimmed(); // "(42601)" may stand behind it
            if (!rest.isEmpty())
                kept << rest;
            continue;
        }
        quoted = false;
        kept << line;
    }
    QString out = kept.join(QLatin1Char('\n'));
    for (const QString& secret : secrets)
        if (!secret.isEmpty())
            out.replace(secret, QStringLiteral("********"));
    return out;
}

void DbInstaller::reportFailure(const QSqlError& error, const QString& statement)
{
    ++m_failures;
    QString body = error.databaseText();
    if (!statement.isEmpty())
        body += QLatin1Char('\n') + statement;
    DialogSeam::warning(parent, withoutSecrets(error.driverText(), m_secrets), withoutSecrets(body, m_secrets));
}

QString DbInstaller::grantPattern(const QString& database)
{
    QString out;
    for (const QChar c : database) {
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

bool DbInstaller::passwordAccepted(const Options& o)
{
    const QString name = QStringLiteral("dbsetup_account");
    Db::ConnectionSettings account;
    account.driver = o.driver;
    account.host = o.server;
    account.port = o.port;
    account.user = o.user;
    account.password = o.password;
    // MySQL logs on without a database; PostgreSQL needs one every account may open.
    const QStringList databases = Db::isMySql(o.driver) ? QStringList{QString()}
                                                        : QStringList{QStringLiteral("template1"), QStringLiteral("postgres")};
    bool accepted = false;
    for (const QString& database : databases) {
        account.database = database;
        QString err;
        accepted = Db::open(account, &err, name);
        closeConnection(name);
        if (accepted)
            break;
    }
    return accepted;
}

bool DbInstaller::accountIsNew(QSqlDatabase& db, const Options& o, bool* existing, QStringList* hosts)
{
    *existing = false;
    hosts->clear();
    QSqlQuery q(db);
    const bool mysql = Db::isMySql(o.driver);
    const bool administrator = o.user == o.adminName;
    bool found = administrator;
    if (!found) {
        const bool ok = q.prepare(mysql ? QStringLiteral("SELECT Host FROM mysql.user WHERE User = ?")
                                        : QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname = ?"));
        if (ok)
            q.bindValue(0, o.user);
        if (!ok || !q.exec()) {
            reportFailure(q.lastError(), QString());
            DialogSeam::critical(parent, caption(),
                                 QStringLiteral("The Clinova database could not be created\nas the server's accounts "
                                                "could not be read\n")
                                     + QLatin1String(terminate));
            return false;
        }
        while (q.next()) {
            found = true;
            if (mysql)
                *hosts << q.value(0).toString();
        }
    }
    if (found && o.restore && !administrator) {
        // A restore for the stations that already use this account: it keeps its password and
        // everything else, and only gets the rights on the new database.
        if (!passwordAccepted(o)) {
            DialogSeam::critical(parent, caption(),
                                 QStringLiteral("The Clinova database could not be created\nas the database user %1 "
                                                "exists on the server, but does not log on\nwith the password given.\n")
                                         .arg(o.user)
                                     + QLatin1String(terminate));
            return false;
        }
        *existing = true;
        return true;
    }
    if (found) {
        DialogSeam::critical(parent, caption(),
                             QStringLiteral("The Clinova database could not be created\nas the database user %1 already "
                                            "exists on the server.\nThe installer makes a new account and never changes "
                                            "an existing one:\nchoose another user name, or remove that account first.\n")
                                     .arg(o.user)
                                 + QLatin1String(terminate));
        return false;
    }
    return true;
}

bool DbInstaller::exec(QSqlDatabase& db, const QString& sql, bool reportStatement)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    reportFailure(q.lastError(), reportStatement ? sql : QString());
    return false;
}

bool DbInstaller::buildStructure(QSqlDatabase& db, const QString& driver)
{
    if (onStatus)
        onStatus(QStringLiteral("Creating Database Structure"));
    // The tables and every index, as the tests and benchmarks make them; each failed statement
    // is reported and the next one runs.
    DbSchema::Build build;
    build.parts = DbSchema::Tables | DbSchema::Indexes;
    build.onProgress = [this](int value, int total) {
        if (onProgress)
            onProgress(value, total);
        QCoreApplication::processEvents();
    };
    build.onFailure = [this](const QSqlError& error, const QString& statement) { reportFailure(error, statement); };
    return DbSchema::build(db, driver, build, nullptr);
}

bool DbInstaller::createStep(const Options& o)
{
    const QString name = adminConnection();
    Db::ConnectionSettings admin = adminSettings(o);
    QString err;
    if (Db::isMySql(o.driver)) {
        admin.database = QStringLiteral("mysql");
        if (!Db::open(admin, &err, name)) {
            DialogSeam::critical(parent, caption(),
                                 QStringLiteral("The Clinova database could not be created\nas it was unable to connect "
                                                "to the MySQL\nserver using the details provided\n")
                                     + QLatin1String(terminate) + serverSaid(err));
            closeConnection(name);
            return false;
        }
        QSqlDatabase db = QSqlDatabase::database(name);
        // The installer makes its own account and never changes one that exists (root's
        // password included): an existing name is refused before anything is created, unless
        // a restore names it with its password.
        bool existing = false;
        QStringList hosts;
        if (!accountIsNew(db, o, &existing, &hosts)) {
            db = QSqlDatabase();
            closeConnection(name);
            return false;
        }
        const QString database = quoteIdentifier(o.driver, o.database);
        // Whether the database is there already: only one this run makes is removed again.
        bool there = true;
        {
            QSqlQuery probe(db);
            if (probe.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = ?"))) {
                probe.bindValue(0, o.database);
                if (probe.exec() && probe.next())
                    there = probe.value(0).toLongLong() > 0;
            }
        }
        // utf8mb4: the tables keep the UTF-8 bytes of every text, whatever the server's default.
        if (exec(db, QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4").arg(database)) && !there)
            m_made.database = true;
        db = QSqlDatabase();
        closeConnection(name);
        admin.database = o.database;
        if (!Db::open(admin, &err, name)) {
            DialogSeam::critical(parent, caption(),
                                 QStringLiteral("The Clinova database could not be accessed\non the MySQL server using "
                                                "the details provided\n")
                                     + QLatin1String(terminate));
            closeConnection(name);
            return false;
        }
        db = QSqlDatabase::database(name);
        buildStructure(db, o.driver);
        // The application's account gets the stations' rights on the suite's database and
        // nothing more (DbSchema::stationGrants). A new account is made with its password by a statement
        // of its own, since current servers no longer take IDENTIFIED BY in a GRANT; the
        // statement holds the password, so its report leaves it out. An existing account named
        // by a restore gets the rights for each of its hosts, and nothing else of it changes.
        const QString password = quoteLiteral(o.driver, o.password);
        if (!existing)
            hosts = QStringList{QStringLiteral("%"), QStringLiteral("localhost")};
        for (const QString& host : std::as_const(hosts)) {
            const QString account = quoteLiteral(o.driver, o.user) + QLatin1Char('@') + quoteLiteral(o.driver, host);
            if (existing) {
                m_made.granted << account;
            } else {
                if (!exec(db, QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(account, password), false)) {
                    db = QSqlDatabase();
                    closeConnection(name);
                    return false;
                }
                m_made.accounts << account;
            }
            for (const QString& grant : DbSchema::stationGrants(DbSchema::dialectOf(o.driver), o.database, account))
                exec(db, grant);
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("flush tables"));
        q.exec(QStringLiteral("flush privileges"));
        q = QSqlQuery();
        db = QSqlDatabase();
        closeConnection(name);
        return true;
    }
    if (Db::isPostgres(o.driver)) {
        admin.database = QStringLiteral("template1");
        if (!Db::open(admin, &err, name)) {
            DialogSeam::critical(parent, caption(),
                                 QStringLiteral("The Clinova database could not be created\nas it was unable to connect "
                                                "to the postgreSQL\nserver using the details provided\n")
                                     + QLatin1String(terminate) + serverSaid(err));
            closeConnection(name);
            return false;
        }
        QSqlDatabase db = QSqlDatabase::database(name);
        bool existing = false;
        QStringList hosts;
        if (!accountIsNew(db, o, &existing, &hosts)) {
            db = QSqlDatabase();
            closeConnection(name);
            return false;
        }
        const QString user = quoteIdentifier(o.driver, o.user);
        const QString database = quoteIdentifier(o.driver, o.database);
        // The statement carries the password, so its report shows the database's text alone
        // (with any quote of the statement removed).
        // NOCREATEUSER is refused by current servers; NOSUPERUSER and NOCREATEROLE say the same.
        // An existing role named by a restore is left as it is.
        if (!existing) {
            if (!exec(db,
                      QStringLiteral("CREATE USER %1 WITH LOGIN PASSWORD %2 NOSUPERUSER NOCREATEDB NOCREATEROLE")
                          .arg(user, quoteLiteral(o.driver, o.password)),
                      false)) {
                db = QSqlDatabase();
                closeConnection(name);
                return false;
            }
            m_made.role = true;
        }
        // UTF8 from template0, so that the text is stored as UTF-8 whatever the cluster's default.
        // A database of that name that is there already makes the statement fail: it is never
        // taken for one of this run. The administrator owns it (and the tables made in it): the
        // owner could drop it, and the stations' account owns nothing.
        if (exec(db, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(database)))
            m_made.database = true;
        db = QSqlDatabase();
        closeConnection(name);
        admin.database = o.database;
        if (!Db::open(admin, &err, name)) {
            DialogSeam::critical(parent, caption(),
                                 QStringLiteral("The Clinova database could not be accessed\non the postgreSQL server "
                                                "using the details provided\n")
                                     + QLatin1String(terminate));
            closeConnection(name);
            return false;
        }
        db = QSqlDatabase::database(name);
        buildStructure(db, o.driver);
        // The administrator made the tables; the application's account reads and writes their
        // rows. On servers before PostgreSQL 15 every role may make tables in the schema
        // "public": not here (a server that will not take it away leaves it, unreported).
        {
            QSqlQuery revoke(db);
            revoke.exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
        }
        for (const QString& grant : DbSchema::stationGrants(DbSchema::Postgres, o.database, o.user))
            exec(db, grant);
        db = QSqlDatabase();
        closeConnection(name);
        return true;
    }
    if (Db::isSqlite(o.driver)) {
        Db::ConnectionSettings file;
        file.driver = o.driver;
        file.database = o.database;
        // The proposed file lies in the user's data folder, which may not exist yet; SQLite
        // makes the file but not its folder.
        // The file holds client data: it and a folder made for it are owner-only from the start
        // (SQLite gives its journal files the database file's mode).
        const QFileInfo info(o.database);
        if (!o.database.isEmpty() && !info.dir().exists())
            Paths::makePrivateFolders(info.absolutePath());
        // What is there before the run: a failed run removes only what it made (an empty file
        // that was there is emptied again).
        if (!o.database.isEmpty()) {
            const QString path = info.absoluteFilePath();
            if (!QFileInfo::exists(path)) {
                m_made.sqliteFile = path;
            } else if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0) {
                m_made.sqliteFile = path;
                m_made.sqliteFileWasEmpty = true;
            }
            if (!m_made.sqliteFile.isEmpty())
                for (const char* suffix : {"-wal", "-shm", "-journal"})
                    if (!QFileInfo::exists(path + QLatin1String(suffix)))
                        m_made.sqliteJournals << path + QLatin1String(suffix);
        }
        QString fileError;
        if (!o.database.isEmpty() && !Paths::createPrivateFile(info.absoluteFilePath(), &fileError)) {
            DialogSeam::critical(parent, caption(),
                                 QStringLiteral("The Clinova database could not be created\n%1\n").arg(fileError)
                                     + QLatin1String(terminate));
            return false;
        }
        if (!Db::open(file, &err, name)) {
            DialogSeam::critical(parent, caption(),
                                 QStringLiteral("The Clinova database could not be created\n") + QLatin1String(terminate));
            closeConnection(name);
            return false;
        }
        QSqlDatabase db = QSqlDatabase::database(name);
        buildStructure(db, o.driver);
        db = QSqlDatabase();
        closeConnection(name);
        return true;
    }
    // ODBC: the database is made with the database system's own tools.
    DialogSeam::information(parent, caption(),
                            QStringLiteral("This driver requires that you use your database system\ntools to create a "
                                           "database called %1 with access to\nthe user <b>%2</b>\nwhose password is the "
                                           "administrator password entered on the previous page")
                                .arg(o.database.toHtmlEscaped(), o.adminName.toHtmlEscaped()));
    admin.database = o.database;
    if (!Db::open(admin, &err, name)) {
        DialogSeam::critical(parent, caption(),
                             QStringLiteral("The Clinova database could not be created\n") + QLatin1String(terminate));
        closeConnection(name);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(name);
    buildStructure(db, o.driver);
    db = QSqlDatabase();
    closeConnection(name);
    return true;
}

DbInstaller::Outcome DbInstaller::install(const Options& o)
{
    m_failures = 0;
    m_made = Made();
    m_keepMade = false;
    m_secrets = QStringList{o.password, o.adminPassword};
    const Outcome outcome = installSteps(o);
    // A run that failed takes away what it made, so that it can be run again; a database or an
    // account that was there before the run is never removed.
    if (outcome == Terminated && !m_keepMade)
        removeMade(o);
    m_made = Made();
    return outcome;
}

DbInstaller::Outcome DbInstaller::installSteps(const Options& o)
{
    // A server account needs a name: an empty one is the anonymous account (or an error whose
    // text quotes the statement with its password).
    if (!Db::isSqlite(o.driver) && o.user.trimmed().isEmpty()) {
        DialogSeam::critical(parent, caption(),
                             QStringLiteral("The Clinova database could not be created\nas no database user name was "
                                            "given\n")
                                 + QLatin1String(terminate));
        return Terminated;
    }
    if (o.create && !createStep(o))
        return Terminated;

    // Step 2: the application's account opens the database for its data.
    Db::ConnectionSettings app;
    app.driver = o.driver;
    app.host = o.server;
    app.port = o.port;
    app.database = o.database;
    app.user = o.user;
    app.password = o.password;
    QString err;
    if (!Db::open(app, &err, QLatin1String(QSqlDatabase::defaultConnection))) {
        DialogSeam::critical(parent, caption(),
                             QStringLiteral("The Clinova database could not be opened\non the server using the details "
                                            "provided\n")
                                 + QLatin1String(terminate));
        return Terminated;
    }
    QSqlDatabase db = QSqlDatabase::database();
    if (o.restore) {
        // On a server the administrator, who made the tables, loads the rows: the stations'
        // account may only read and write rows, and the restore also sets the ledger summary's
        // triggers aside and makes them again.
        QSqlDatabase target = db;
        if (!Db::isSqlite(o.driver)) {
            Db::ConnectionSettings admin = adminSettings(o);
            admin.database = o.database;
            if (!Db::open(admin, &err, adminConnection())) {
                closeConnection(adminConnection());
                DialogSeam::critical(parent, caption(),
                                     QStringLiteral("The Clinova database could not be accessed\non the server using the "
                                                    "administrator's details provided\n")
                                         + QLatin1String(terminate));
                return Terminated;
            }
            target = QSqlDatabase::database(adminConnection());
        }
        BackupRestore::Result restored = BackupRestore::Failed;
        int refused = 0;
        {
            BackupRestore restore(target, o.driver);
            restore.onStatus = onStatus;
            restore.onProgress = onProgress;
            restore.parent = parent;
            restored = restore.run(o.backupFile);
            refused = restore.failures();
        }
        target = QSqlDatabase();
        if (!Db::isSqlite(o.driver))
            closeConnection(adminConnection());
        // A restore that restored nothing leaves a database nobody can log on to: the install
        // failed (the box has been shown).
        if (restored != BackupRestore::Restored)
            return Terminated;
        m_failures += refused;
    } else if (o.create) {
        // The numbered initial rows (and the demonstration rows), each failure reported.
        DbSchema::Build rows;
        rows.parts = DbSchema::InitialRows | (o.demo ? DbSchema::DemoRows : 0);
        rows.codeHash = CodeHash::hash(o.operatorCode);
        rows.onFailure = [this](const QSqlError& error, const QString& statement) { reportFailure(error, statement); };
        DbSchema::build(db, o.driver, rows, nullptr);
        if (m_store && m_store->contains(operatorCodeKey())) {
            m_store->remove(operatorCodeKey());
            m_store->sync();
        }
    }

    if (o.updateSettings && !writeSettings(o)) {
        // The database is complete and stays; the box says how to reach it.
        m_keepMade = true;
        DialogSeam::critical(parent, caption(),
                             QStringLiteral("The Clinova database was created, but the connection settings could not "
                                            "be written to\n%1\nThe programs cannot reach the database until they are.")
                                 .arg(m_store ? m_store->fileName() : QString()));
        return Terminated;
    }
    return Installed;
}

void DbInstaller::removeMade(const Options& o)
{
    const bool anything = !m_made.sqliteFile.isEmpty() || m_made.database || !m_made.accounts.isEmpty() || m_made.role
        || !m_made.granted.isEmpty();
    if (!anything)
        return;
    // The application's connection of this run lets go of the database first, and goes: used
    // again, it would open (for SQLite: make) the database once more.
    bool ours = false;
    {
        QSqlDatabase data = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        ours = data.isValid() && data.databaseName() == o.database;
        if (ours)
            data.close();
    }
    if (ours)
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    QStringList removed, left;
    if (!m_made.sqliteFile.isEmpty()) {
        closeConnection(adminConnection());
        for (const QString& journal : m_made.sqliteJournals)
            QFile::remove(journal);
        if (m_made.sqliteFileWasEmpty) {
            QFile file(m_made.sqliteFile);
            if (file.resize(0))
                removed << QStringLiteral("emptied the file %1 again").arg(m_made.sqliteFile);
            else
                left << m_made.sqliteFile;
        } else if (QFile::remove(m_made.sqliteFile)) {
            removed << QStringLiteral("removed the file %1").arg(m_made.sqliteFile);
        } else if (QFileInfo::exists(m_made.sqliteFile)) {
            left << m_made.sqliteFile;
        }
    } else if (m_made.database || !m_made.accounts.isEmpty() || m_made.role || !m_made.granted.isEmpty()) {
        const QString name = adminConnection();
        Db::ConnectionSettings admin = adminSettings(o);
        QString err;
        if (Db::isPostgres(o.driver) && m_made.role && !m_made.database) {
            // The role was granted the tables of a database that was there before: those grants
            // go (and anything the role made there), the database stays.
            admin.database = o.database;
            if (Db::open(admin, &err, name)) {
                QSqlDatabase db = QSqlDatabase::database(name);
                QSqlQuery q(db);
                q.exec(QStringLiteral("DROP OWNED BY %1").arg(quoteIdentifier(o.driver, o.user)));
            }
            closeConnection(name);
        }
        admin.database = Db::isMySql(o.driver) ? QStringLiteral("mysql") : QStringLiteral("template1");
        if (!Db::open(admin, &err, name)) {
            left << o.database;
        } else {
            QSqlDatabase db = QSqlDatabase::database(name);
            const QString database = quoteIdentifier(o.driver, o.database);
            QSqlQuery q(db);
            // An existing account that was given rights on the database loses them again (MySQL
            // keeps grants on a database that is dropped).
            for (const QString& account : std::as_const(m_made.granted)) {
                bool revoked = true;
                for (QString grant : DbSchema::stationGrants(DbSchema::dialectOf(o.driver), o.database, account)) {
                    grant.replace(0, 5, QStringLiteral("REVOKE"));
                    grant.replace(QStringLiteral(" TO ") + account, QStringLiteral(" FROM ") + account);
                    revoked = q.exec(grant) && revoked;
                }
                if (revoked)
                    removed << QStringLiteral("took the rights on %1 from %2 again").arg(o.database, account);
                else
                    left << QStringLiteral("the rights of %1 on %2").arg(account, o.database);
            }
            if (m_made.database) {
                if (q.exec(QStringLiteral("DROP DATABASE %1").arg(database)))
                    removed << QStringLiteral("removed the database %1").arg(o.database);
                else
                    left << o.database;
            }
            for (const QString& account : std::as_const(m_made.accounts)) {
                if (q.exec(QStringLiteral("DROP USER %1").arg(account)))
                    removed << QStringLiteral("removed the account %1").arg(account);
                else
                    left << account;
            }
            if (m_made.role) {
                if (q.exec(QStringLiteral("DROP ROLE %1").arg(quoteIdentifier(o.driver, o.user))))
                    removed << QStringLiteral("removed the role %1").arg(o.user);
                else
                    left << o.user;
            }
            q = QSqlQuery();
            db = QSqlDatabase();
        }
        closeConnection(name);
    }
    if (onStatus && !removed.isEmpty())
        onStatus(QStringLiteral("The install failed: ") + removed.join(QStringLiteral(", ")));
    if (!left.isEmpty())
        DialogSeam::warning(parent, caption(),
                            QStringLiteral("The install failed, and what it made could not all be removed:\n%1\n"
                                           "Remove it before the next install.")
                                .arg(left.join(QLatin1Char('\n'))));
}

DbInstaller::Outcome DbInstaller::upgrade(const Options& o, QStringList* done)
{
    m_failures = 0;
    m_secrets = QStringList{o.password, o.adminPassword};
    const QString name = adminConnection();
    // The administrator made the tables, so the administrator adds to them (SQLite has no
    // accounts).
    Db::ConnectionSettings c = adminSettings(o);
    c.database = o.database;
    if (Db::isSqlite(o.driver)) {
        // Opening a file that is not there would make an empty one.
        const QFileInfo info(o.database);
        if (o.database.isEmpty() || !info.isFile() || info.size() == 0) {
            DialogSeam::critical(parent, QStringLiteral("Upgrade Database"),
                                 QStringLiteral("There is no Clinova database in the file %1.\nNothing was changed.")
                                     .arg(o.database));
            return Terminated;
        }
    }
    QString err;
    if (!Db::open(c, &err, name)) {
        DialogSeam::critical(parent, QStringLiteral("Upgrade Database"),
                             QStringLiteral("The Clinova database %1 could not be opened\nusing the details provided.\n%2")
                                 .arg(o.database, withoutSecrets(err, m_secrets)));
        closeConnection(name);
        return Terminated;
    }
    if (onStatus)
        onStatus(QStringLiteral("Upgrading the database %1").arg(o.database));
    DbSchema::UpgradeResult result;
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        result = DbSchema::upgrade(db, o.driver);
    }
    closeConnection(name);
    if (done)
        *done = result.done;
    if (!result.ok) {
        DialogSeam::critical(parent, QStringLiteral("Upgrade Database"),
                             QStringLiteral("The Clinova database %1 was not upgraded.\n%2")
                                 .arg(o.database, withoutSecrets(result.error, m_secrets)));
        return Terminated;
    }
    return Installed;
}

QStringList DbInstaller::settingsKeys()
{
    return {QStringLiteral("/Global/DBServer"), QStringLiteral("/Global/DBDriver"), QStringLiteral("/Global/DBName"),
            QStringLiteral("/Global/DBUser"), QStringLiteral("/Global/DBPassword"), QStringLiteral("/Global/DBPort")};
}

bool DbInstaller::writeSettings(const Options& o)
{
    if (!m_store)
        return false;
    const QVariantList values{o.server, o.driver, o.database, o.user, o.password, o.port};
    const QStringList keys = settingsKeys();
    for (int i = 0; i < keys.size(); ++i)
        m_store->setValue(keys.at(i), values.at(i));
    if (o.demo && o.create && !o.restore)
        DemoPractice::writeSettings(m_store);
    // The file holds the database password: it was made owner-only (SettingsFile::open) and
    // must be written whole and stay so.
    return SettingsFile::commit(m_store) && SettingsFile::restrict(m_store);
}

bool DbInstaller::exists(const Options& o)
{
    const QString name = QStringLiteral("dbsetup_probe");
    if (Db::isSqlite(o.driver)) {
        const QFileInfo info(o.database);
        if (!info.exists())
            return false;
        if (info.size() == 0)
            return false;
    }
    Db::ConnectionSettings app;
    app.driver = o.driver;
    app.host = o.server;
    app.port = o.port;
    app.database = o.database;
    app.user = o.user;
    app.password = o.password;
    QString err;
    bool found = Db::open(app, &err, name);
    if (found && Db::isSqlite(o.driver))
        found = !QSqlDatabase::database(name).tables(QSql::Tables).isEmpty();
    closeConnection(name);
    return found;
}

// The install procedure of the database installer, without its pages: create the database
// and its tables for the chosen driver, fill a new database with the initial rows or restore
// a backup into it, and write the connection settings. The wizard (GUIInstall) and the
// command-line install both run it.
#ifndef DBINSTALLER_H
#define DBINSTALLER_H

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "database.h"

class QSettings;
class QWidget;

class DbInstaller
{
public:
    struct Options {
        QString driver = QStringLiteral("QMYSQL3"); // the suite's driver name
        QString server = QStringLiteral("localhost");
        int port = 3306;
        QString database = QStringLiteral("Clinova"); // SQLite: the file
        QString user = QStringLiteral("Clinova");
        QString password;
        QString adminName = QStringLiteral("root");
        QString adminPassword;
        bool create = true;         // "Create the Clinova Database"
        bool updateSettings = true; // "Update  configuration files"
        bool restore = false;       // "Restore Data from backup"
        QString backupFile;
        QString operatorCode;       // the first operator's login code (only its hash is stored)
        bool demo = false;          // the demonstration practice (demopractice.h): rows and settings
    };

    // Where the first operator's code may be given before the install; the installer removes
    // the key once it has used it.
    static QString operatorCodeKey(); // "/Dbsetup/FirstOperatorCode"
    // The connection keys, in the order the install writes them.
    static QStringList settingsKeys();

    explicit DbInstaller(QSettings* store);

    std::function<void(const QString&)> onStatus;
    std::function<void(int value, int total)> onProgress;
    QWidget* parent = nullptr;

    enum Outcome { Installed, Terminated };
    // Runs the three steps. Terminated (the critical box has been shown) after a connection
    // failure, an account that exists already, a backup that restored nothing or could not be
    // read, or settings that could not be written. Failed statements are reported one by one
    // and counted.
    Outcome install(const Options& options);
    int failures() const { return m_failures; }

    // Brings an existing database up to this version's schema (DbSchema::upgrade) without
    // touching a row: the administrator's account on a server database (the one that made its
    // tables), the file for SQLite, which must exist. Installed when the upgrade ran, with one
    // line per addition in *done (empty: nothing was missing); Terminated after the critical box.
    Outcome upgrade(const Options& options, QStringList* done);

    // The connection name of the administrator's connection (the data goes through the
    // default connection).
    static QString adminConnection();
    // The administrator's connection to the server of the options (no database named).
    static Db::ConnectionSettings adminSettings(const Options& o);

    // True when the database already exists: it opens with the application's account and,
    // for SQLite, holds at least one table.
    static bool exists(const Options& options);

    // SQL quoting of typed names and passwords, by dialect.
    static QString quoteIdentifier(const QString& driver, const QString& name);
    static QString quoteLiteral(const QString& driver, const QString& text);
    // A MySQL database name as a GRANT names it: "_", "%" and "\\" escaped, so that the grant
    // holds for that one database (before quoteIdentifier).
    static QString grantPattern(const QString& database);
    // The text with the lines that quote a statement removed and every secret masked.
    static QString withoutSecrets(const QString& text, const QStringList& secrets);

private:
    // What this run has made, so that a run that fails removes it (and only it) again.
    struct Made {
        QString sqliteFile;      // the file and its journals that the run made (beside the file)
        bool sqliteFileWasEmpty = false; // the file was there but empty: it is emptied again
        QStringList sqliteJournals; // "-wal", "-shm", "-journal" files that were not there before
        bool database = false;   // the server database
        QStringList accounts;    // MySQL accounts ('user'@'host') made by the run
        QStringList granted;     // MySQL accounts that were there and got rights on the database
        bool role = false;       // the PostgreSQL role
    };
    Outcome installSteps(const Options& o);
    void removeMade(const Options& o);
    bool createStep(const Options& o);
    bool buildStructure(QSqlDatabase& db, const QString& driver);
    bool exec(QSqlDatabase& db, const QString& sql, bool reportStatement = true);
    void reportFailure(const QSqlError& error, const QString& statement);
    bool writeSettings(const Options& o);
    // False (after a critical box) when the application's account is the administrator, the
    // server's accounts cannot be read, or the account exists already: a restore may name an
    // existing account together with its own password (checked here by logging on with it),
    // which then gets the rights on the new database and nothing else of it changes
    // (*existing is set; MySQL: its hosts in *hosts).
    bool accountIsNew(QSqlDatabase& db, const Options& o, bool* existing, QStringList* hosts);
    // True when the account of the options logs on to the server with its password.
    static bool passwordAccepted(const Options& o);

    QSettings* m_store;
    int m_failures = 0;
    Made m_made;
    bool m_keepMade = false; // the database is complete: a later failure leaves it
    QStringList m_secrets; // the passwords of the install, masked in every report
};

#endif

// dbsetup: the database installer. Without arguments it shows the wizard; --help or -h prints
// the command-line usage (no display needed); with --install it runs the same install from the
// command line:
//   dbsetup --install --driver QSQLITE --file /path/db.sqlite --operator-code-env VAR [--demo]
//   dbsetup --install --driver QMYSQL3 --server H --port P --database D --user U
//           --password-env VAR --admin-user A --admin-password-env VAR --operator-code-env VAR
//           [--restore file.cbk] [--demo] [--no-settings]
// It never touches an existing database; an install that fails removes what it made. With
// --upgrade (the same connection options, no operator code) it adds what this version's schema
// has and an existing database lacks, and prints what it added:
//   dbsetup --upgrade --driver QSQLITE --file /path/db.sqlite
//   dbsetup --upgrade --driver QMYSQL3 --server H --port P --database D --admin-user A
//           --admin-password-env VAR
#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyleFactory>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include "codehash.h"
#include "database.h"
#include "dbg.h"
#include "dbinstaller.h"
#include "dialogseam.h"
#include "guiinstall.h"
#include "paths.h"
#include "settingsfile.h"

namespace {

// Progress, refusals and errors go to the error output, so the standard output carries only what
// tell() and the usage text print. Qt::endl flushes, so each line appears at once.
void say(const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
}

// Results go to the standard output, apart from say()'s messages, so a script can capture the list
// of an upgrade's additions by itself.
void tell(const QString& text)
{
    QTextStream(stdout) << text << Qt::endl;
}

// The option's value is the name of an environment variable, not the secret, so a password or code
// never stands on the command line. An option not given and a variable not set both come back as
// an empty string; a caller that must have a value tests for that.
QString fromEnv(const QCommandLineParser& p, const QString& option)
{
    if (!p.isSet(option))
        return QString();
    return QString::fromLocal8Bit(qgetenv(p.value(option).toLocal8Bit().constData()));
}

// Checks run from cheap to costly: the arguments, the driver, the operator code, then the database
// itself, and only after them does the installer start. The exit code tells the caller which stage
// stopped it: 0 done, 1 the install or upgrade failed, 2 unusable arguments or driver, 3 the
// database already exists.
int commandLineInstall(const QStringList& arguments)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Clinova database installer. Without --install or --upgrade it opens the "
                                               "installer wizard (which needs a display); with --install it installs "
                                               "from the command line and never touches an existing database; with "
                                               "--upgrade it adds what this version's schema has and an existing "
                                               "database lacks (indexes), without touching a row."));
    p.addHelpOption();
    const QList<QCommandLineOption> options{
        {QStringLiteral("install"), QStringLiteral("Install from the command line.")},
        {QStringLiteral("upgrade"), QStringLiteral("Upgrade an existing database (the administrator's account on a "
                                                   "server); prints what was added. Safe to run again.")},
        {QStringLiteral("driver"), QStringLiteral("QMYSQL3, QPSQL7, QSQLITE or QODBC3."), QStringLiteral("name"),
         QStringLiteral("QMYSQL3")},
        {QStringLiteral("file"), QStringLiteral("The SQLite database file."), QStringLiteral("path")},
        {QStringLiteral("server"), QStringLiteral("Database server."), QStringLiteral("host"), QStringLiteral("localhost")},
        {QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("port")},
        {QStringLiteral("database"), QStringLiteral("Database name."), QStringLiteral("name"), QStringLiteral("Clinova")},
        {QStringLiteral("user"), QStringLiteral("The application's database account."), QStringLiteral("user"),
         QStringLiteral("Clinova")},
        {QStringLiteral("password-env"), QStringLiteral("Environment variable holding its password."),
         QStringLiteral("var")},
        {QStringLiteral("admin-user"), QStringLiteral("Database administrator."), QStringLiteral("user")},
        {QStringLiteral("admin-password-env"), QStringLiteral("Environment variable holding the administrator's password."),
         QStringLiteral("var")},
        {QStringLiteral("operator-code-env"),
         QStringLiteral("Environment variable holding the login code of the first operator \"admin\"."),
         QStringLiteral("var")},
        {QStringLiteral("restore"), QStringLiteral("Fill the new database from this backup."), QStringLiteral("file")},
        {QStringLiteral("demo"), QStringLiteral("Make the demonstration practice: clients and patients, a price list, vets and "
                                               "their diary, suppliers, and settings that preview every document.")},
        {QStringLiteral("no-settings"), QStringLiteral("Do not write the connection settings.")},
    };
    p.addOptions(options);
    // parse() only reports, where process() would print and end the program itself. That keeps the
    // exit code 2 in this function's hands, but it also means that --help has to be handled below.
    if (!p.parse(arguments)) {
        say(p.errorText());
        return 2;
    }
    if (p.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << p.helpText();
        return 0;
    }

    const bool upgrade = p.isSet(QStringLiteral("upgrade"));
    // Each of the two modes is complete in itself, so a command line naming both is refused rather
    // than one of them being picked.
    if (upgrade && p.isSet(QStringLiteral("install"))) {
        say(QStringLiteral("dbsetup: --install and --upgrade cannot be given together"));
        return 2;
    }
    // Both options fill a new database, and an upgrade works on an existing one. They are refused
    // aloud instead of being ignored.
    if (upgrade && (p.isSet(QStringLiteral("restore")) || p.isSet(QStringLiteral("demo")))) {
        say(QStringLiteral("dbsetup: --upgrade takes no --restore or --demo"));
        return 2;
    }
    DbInstaller::Options o;
    // Upper-casing lets "qsqlite" pass as QSQLITE; the list below and the Db helpers then see one
    // spelling.
    o.driver = p.value(QStringLiteral("driver")).toUpper();
    if (!QStringList{"QMYSQL3", "QPSQL7", "QSQLITE", "QSQLITE3", "QODBC3"}.contains(o.driver)) {
        say(QStringLiteral("dbsetup: unknown driver %1").arg(o.driver));
        return 2;
    }
    // Qt looks a plugin up by its own name, so the option's name goes through Db::qtDriver() for
    // this test alone; o.driver keeps the name that was given.
    if (!QSqlDatabase::isDriverAvailable(Db::qtDriver(o.driver))) {
        say(QStringLiteral("Could not load the database driver %1").arg(o.driver));
        return 2;
    }
    const bool sqlite = Db::isSqlite(o.driver);
    o.server = p.value(QStringLiteral("server"));
    // A given --port wins; otherwise the driver decides. QPSQL7 without --port gets 5432, QMYSQL3
    // gets 3306. SQLite also ends up with 3306 here, although its database is a file.
    o.port = p.isSet(QStringLiteral("port")) ? p.value(QStringLiteral("port")).toInt()
             : Db::isPostgres(o.driver)      ? 5432
                                             : 3306;
    // For SQLite the database is the path from --file, and --database is not looked at. --file has
    // no default, unlike the server's database name, so a missing path has to be caught here.
    o.database = sqlite ? p.value(QStringLiteral("file")) : p.value(QStringLiteral("database"));
    if (sqlite && o.database.isEmpty()) {
        say(QStringLiteral("dbsetup: --file is needed for SQLite"));
        return 2;
    }
    o.user = sqlite ? QString() : p.value(QStringLiteral("user"));
    o.password = fromEnv(p, QStringLiteral("password-env"));
    // Without --admin-user the customary superuser of the engine is taken: postgres on PostgreSQL,
    // root on the others.
    o.adminName = p.isSet(QStringLiteral("admin-user")) ? p.value(QStringLiteral("admin-user"))
                  : Db::isPostgres(o.driver)            ? QStringLiteral("postgres")
                                                        : QStringLiteral("root");
    o.adminPassword = fromEnv(p, QStringLiteral("admin-password-env"));
    // The upgrade branches off before the operator code and the exists() tests, because it needs
    // no first operator and expects the database to be there.
    if (upgrade) {
        // The store is declared before the installer that is given its pointer. Locals are
        // destroyed in reverse order, so the settings outlive the installer; keep this order, here
        // and in the install below.
        std::unique_ptr<QSettings> store(SettingsFile::open());
        DbInstaller installer(store.get());
        installer.onStatus = [](const QString& text) { say(text); };
        QStringList done;
        if (installer.upgrade(o, &done) != DbInstaller::Installed)
            return 1;
        // Each addition gets its own line before the summary. Three additions print three lines
        // and then "3 addition(s)"; an empty list prints only that the database is up to date.
        for (const QString& line : done)
            tell(line);
        if (done.isEmpty())
            tell(QStringLiteral("The Clinova database %1 is up to date: nothing was added.").arg(o.database));
        else
            tell(QStringLiteral("The Clinova database %1 is upgraded: %2 addition(s).").arg(o.database).arg(done.size()));
        return 0;
    }
    o.create = true;
    o.updateSettings = !p.isSet(QStringLiteral("no-settings"));
    // One option supplies two fields: its presence switches the restore on and its value is the
    // backup file.
    o.restore = p.isSet(QStringLiteral("restore"));
    o.backupFile = p.value(QStringLiteral("restore"));
    o.demo = p.isSet(QStringLiteral("demo"));
    // A restore neither reads nor requires an operator code; every other install, --demo included,
    // must have one before anything is created.
    if (!o.restore) {
        o.operatorCode = fromEnv(p, QStringLiteral("operator-code-env"));
        if (CodeHash::isBlank(o.operatorCode)) {
            say(QStringLiteral("dbsetup: the first operator's login code is needed (--operator-code-env VAR, "
                               "the variable holding a code that is not empty)"));
            return 2;
        }
    }
    // The first look uses the application's own account. Finding the database ends the run with 3
    // before the installer exists, so nothing has been written.
    if (DbInstaller::exists(o)) {
        say(QStringLiteral("dbsetup: the database %1 already exists; nothing was changed").arg(o.database));
        return 3;
    }
    if (!sqlite) {
        // A server database is new when the administrator cannot find it either.
        DbInstaller::Options probe = o;
        // The application's account may not exist yet or may lack rights to the database, so a
        // failed look with it proves little. The second look logs in as the administrator, on a
        // copy, so that o still carries the application's user and password into the install.
        probe.user = o.adminName;
        probe.password = o.adminPassword;
        if (DbInstaller::exists(probe)) {
            say(QStringLiteral("dbsetup: the database %1 already exists; nothing was changed").arg(o.database));
            return 3;
        }
    }

    std::unique_ptr<QSettings> store(SettingsFile::open());
    DbInstaller installer(store.get());
    installer.onStatus = [](const QString& text) { say(text); };
    // There are two ways to fail: the installer gives up (Terminated), or it reaches the end with
    // some statements refused. Both return 1, so a script that sees 0 knows that no statement was
    // counted as failed.
    const DbInstaller::Outcome outcome = installer.install(o);
    if (outcome == DbInstaller::Terminated)
        return 1;
    if (installer.failures() > 0) {
        say(QStringLiteral("dbsetup: the install finished, but %1 statement(s) failed").arg(installer.failures()));
        return 1;
    }
    say(QStringLiteral("dbsetup: the Clinova database %1 is installed").arg(o.database));
    return 0;
}

} // namespace

// The arguments choose between two separate runs: a console run under QCoreApplication, which ends
// in commandLineInstall(), or the wizard under QApplication. The choice must come first, since
// only one application object may exist and QApplication needs a working display platform.
int main(int argc, char** argv)
{
    // The command line needs no display: an install, an upgrade, or the usage asked for alone.
    bool cli = false;
    // This reads argv directly because Qt's parsed arguments need an application object, whose
    // class is only being decided here. It starts at 1 to pass over the program's name and
    // compares whole words.
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"--install", "--upgrade", "--help", "-h"})
            if (qstrcmp(argv[i], option) == 0)
                cli = true;
    if (cli) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("dbsetup"));
        // Every box of the install becomes a line on the error output; questions take their
        // default answer.
        DialogSeam::setScripted(true);
        DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
            // The work is done on a copy because replace() changes the string in place, and the
            // record should keep its text. Line breaks become spaces, so a box reading "A", line
            // break, "B" is logged as "A B" on one line.
            QString text = r.text;
            say(QStringLiteral("%1: %2").arg(r.caption, text.replace(QLatin1Char('\n'), QLatin1Char(' '))));
            return 0;
        });
        return commandLineInstall(QCoreApplication::arguments());
    }

    QApplication app(argc, argv);
    std::unique_ptr<QSettings> store(SettingsFile::open());
    // The shared pointer does not own the store; the unique_ptr above does. It is set before the
    // wizard is made and cleared again at the end, before the store is destroyed.
    SettingsFile::setShared(store.get());
    // Qt searches the library paths when it loads a plugin, so the installation's lib folder has
    // to be added before the style is created and the wizard opens a database driver.
    QCoreApplication::addLibraryPath(Paths::join(Paths::installDir(store.get()), QStringLiteral("lib")));

    // Declared outside the branch so that the window lives as long as the wizard. It stays null
    // unless the setting is exactly "ON", capitals included.
    std::unique_ptr<Dbg> debugWindow;
    if (store->value(QStringLiteral("/Zarn/Debug")).toString() == QLatin1String("ON")) {
        debugWindow = std::make_unique<Dbg>(nullptr, nullptr);
        Dbg::setDebugWindow(debugWindow.get());
        Dbg::installHandler(true);
        // QRect::right() is the last column inside the area, hence the +1. With columns 0 to 1919
        // and a window 400 wide, x is 1919 - 400 + 1 = 1520, and the window ends on column 1919.
        // Vertically the same sum leaves 100 pixels free below it.
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        debugWindow->move(desk.right() - debugWindow->frameGeometry().width() + 1,
                          desk.bottom() - 100 - debugWindow->frameGeometry().height() + 1);
        debugWindow->show();
    } else {
        Dbg::installHandler(false);
    }
    // create() returns null when no such style is found, and the platform's default then stays.
    // setStyle() takes ownership, so nothing is deleted here.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("polymer")))
        QApplication::setStyle(style);

    auto* wizard = new GUIInstall(nullptr, nullptr, false, Qt::WindowFlags());
    wizard->exec();
    // The wizard goes first, while the shared settings are still set, in case its destructor reads
    // them; only then is the pointer cleared.
    delete wizard;
    SettingsFile::setShared(nullptr);
    return 0;
}

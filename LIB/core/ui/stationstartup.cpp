/*
 * Takes a station program from its settings store to a shown main window, and down again after the
 * event loop. The order in start() matters: the store comes first because later steps read it, the
 * translators precede the database so that its error boxes are translated, and the connection must
 * be open before Utility is built. exec() belongs after a start() that gave 0. The globals
 * `settings` and `utils` share the results with the rest of the program.
 */
#include "stationstartup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStyle>
#include <QStyleFactory>

#include "database.h"
#include "dbg.h"
#include "dialogseam.h"
#include "ovtranslator.h"
#include "paths.h"
#include "settingsfile.h"
#include "utility.h"

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("StationStartup", text);
}

QRect desktop()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a fixed area stands in, so the placing of the splash and the log still has
    // numbers to work with.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}
} // namespace

StationStartup::StationStartup(const Options& options)
    : m_options(options)
{
}

// exec() nulls the translator pointers and removeSplash() its own, so nothing is deleted twice
// after a full run. A QTranslator takes itself out of the application when it is deleted.
StationStartup::~StationStartup()
{
    removeSplash();
    delete m_programTranslator;
    m_programTranslator = nullptr;
    delete m_libraryTranslator;
    m_libraryTranslator = nullptr;
}

void StationStartup::trace(const char* text) const
{
    if (m_debug)
        qDebug("%s", text);
}

int StationStartup::start()
{
    settings = SettingsFile::open();
    // Registered before Utility is built: its constructor registers `settings` only when no shared
    // store exists.
    SettingsFile::setShared(settings);

    m_installDir = Paths::installDir(settings);
    // Qt looks for plugins on this path, so it is extended before a style or a database driver is
    // asked for.
    QCoreApplication::addLibraryPath(Paths::join(m_installDir, QStringLiteral("lib")));

    const QString style = settings->value(m_options.styleKey, QString()).toString();
    if (style != QLatin1String("Default")) {
        // The factory gives null for a style name it does not know, and the current style then
        // stays.
        if (QStyle* created = QStyleFactory::create(style))
            QApplication::setStyle(created);
    }

    setUpDebugLog();
    QCoreApplication::processEvents();
    showSplash();
    installTranslators();

    if (!openDatabase())
        return -1;

    if (m_options.traceEveryStep)
        trace("Create utilities\n");
    // The constructor already reads and rewrites tables, and ends the process when that fails.
    utils = new Utility(m_options.program);
    if (!utils->initClass(m_options.requirePractice)) {
        closeDatabase();
        return -1;
    }
    if (m_options.beforeWindow && !m_options.beforeWindow())
        return -1;

    if (m_options.traceEveryStep)
        trace("Create application\n");
    m_window = m_options.createWindow ? m_options.createWindow() : nullptr;
    if (!m_window)
        return -1;
    m_window->show();
    // Handles the pending events, for at most 9 seconds, so that the window can paint before the
    // splash goes.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 9000);
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
    if (m_options.traceEveryStep)
        trace("Destroy splash\n");
    removeSplash();
    return 0;
}

int StationStartup::exec()
{
    if (m_options.traceEveryStep)
        trace("Running\n");
    QApplication::exec();

    // The window's destructor writes its state into the store, so the store goes after it.
    QPointer<QWidget> window(m_window);
    m_window = nullptr;
    delete window.data();
    // The registration is dropped before the store is deleted, so shared() does not hand out a
    // freed object.
    if (SettingsFile::shared() == settings)
        SettingsFile::setShared(nullptr);
    delete settings;
    settings = nullptr; // `utils` outlives the store: its destructor must not delete it again
    delete m_programTranslator;
    m_programTranslator = nullptr;
    delete m_libraryTranslator;
    m_libraryTranslator = nullptr;
    return 0;
}

// Chooses the message handler from the switch and the stored value. For example "TTY" returns
// early with DebugOnOrTty, but with DebugOn it reaches the last line and gets
// installHandler(false), as an empty value does.
void StationStartup::setUpDebugLog()
{
    if (m_options.debugSwitch == NoDebugSwitch)
        return;
    const QString value = settings->value(QStringLiteral("/Zarn/Debug"), QString()).toString();
    if (value == QLatin1String("ON")) {
        m_debug = true;
        m_debugWindow = new Dbg(nullptr, nullptr);
        // The log stays open beside the station; closing the station still ends the program.
        m_debugWindow->setAttribute(Qt::WA_QuitOnClose, false);
        Dbg::setDebugWindow(m_debugWindow);
        Dbg::installHandler(true);
        const QRect desk = desktop();
        // right() is the last pixel inside the area, hence the "- 1". On a 1024 by 768 desktop at
        // 0,0 a log of 400 by 300 goes to x = 1023 - 399 = 624 and y = 767 - 100 - 299 = 368,
        // which leaves 100 pixels free below it.
        m_debugWindow->move(desk.right() - (m_debugWindow->width() - 1),
                            desk.bottom() - 100 - (m_debugWindow->height() - 1));
        m_debugWindow->show();
        trace("Show splash\n");
        return;
    }
    if (m_options.debugSwitch == DebugOnOrTty && value == QLatin1String("TTY"))
        return;
    Dbg::installHandler(false);
}

void StationStartup::showSplash()
{
    m_splash = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_splash->setObjectName(QStringLiteral("Clinova"));
    const QPixmap picture(Paths::join(m_installDir, QStringLiteral("share/Clinova/splash.png")));
    // A picture that does not load has size 0 by 0; start-up goes on without a visible splash.
    m_splash->setFixedSize(picture.size());
    m_splash->move(desktop().center() - m_splash->rect().center());
    QPalette background = m_splash->palette();
    background.setBrush(QPalette::Window, QBrush(picture));
    m_splash->setPalette(background);
    m_splash->setAutoFillBackground(true);
    m_splash->show();
    // The main event loop is not running yet, so the splash needs this call to appear.
    QCoreApplication::processEvents();
}

void StationStartup::removeSplash()
{
    delete m_splash;
    m_splash = nullptr;
}

QString StationStartup::libraryTranslation() const
{
    // `settings` is null after exec(); the language is then empty. With the language "de" the file
    // name is "cnlib.de.qm".
    const QString language = settings ? settings->value(QStringLiteral("/Personal/Lang"), QString()).toString() : QString();
    return Paths::join(m_installDir, QStringLiteral("i18n/Clinova/cnlib.") + language + QStringLiteral(".qm"));
}

QString StationStartup::programTranslation() const
{
    const QString language = settings ? settings->value(QStringLiteral("/Personal/Lang"), QString()).toString() : QString();
    return Paths::join(m_installDir,
                       QStringLiteral("i18n/Clinova/") + m_options.translation + QLatin1Char('.') + language + QStringLiteral(".qm"));
}

void StationStartup::installTranslators()
{
    trace("Init i18n\n");
    // A file that does not load leaves its translator empty: the texts stay as they are.
    m_libraryTranslator = new OvTranslator(nullptr, nullptr);
    (void)m_libraryTranslator->load(libraryTranslation());
    QCoreApplication::installTranslator(m_libraryTranslator);

    trace("Install translators\n");
    m_programTranslator = new OvTranslator(nullptr, nullptr);
    (void)m_programTranslator->load(programTranslation());
    // Qt asks the translator installed last first, so the program's texts win over the library's
    // for the same source text.
    QCoreApplication::installTranslator(m_programTranslator);
}

bool StationStartup::openDatabase()
{
    const QString driver = settings->value(QStringLiteral("/Global/DBDriver"), QStringLiteral("QMYSQL3")).toString();
    const QString driverMissing = tr("Could not load the database driver %1").arg(driver);
    if (!QSqlDatabase::isDriverAvailable(Db::qtDriver(driver))) {
        DialogSeam::critical(nullptr, QStringLiteral("Clinova"), driverMissing);
        return false;
    }

    trace("Open database\n");
    // Db::open sets the MySQL connect options only for MySQL (the other drivers refuse them)
    // and the port only when the key exists.
    QString error;
    if (Db::open(Db::readSettings(settings), &error))
        return true;

    bool loaded = false;
    QSqlError failure;
    {
        // The false keeps Qt from trying to open the connection again, which would replace the
        // error to be read. The block ends this handle before closeDatabase() removes the
        // connection; `failure` is a copy and outlives it.
        const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        loaded = db.isValid();
        failure = db.lastError();
    }
    // An invalid connection has no driver behind it, so the missing-driver text is shown instead
    // of an open error.
    if (!loaded) {
        closeDatabase();
        DialogSeam::critical(nullptr, QStringLiteral("Clinova"), driverMissing);
        return false;
    }
    // The drivers' texts name the user and the server, never the password.
    QString text;
    if (failure.type() == QSqlError::NoError)
        text = error; // opened, but the session could not be set up
    else if (m_options.openErrorNamesDriver)
        text = QStringLiteral("Driver: %1\n").arg(driver) + failure.driverText() + QLatin1Char(' ') + failure.databaseText();
    else
        text = failure.driverText() + failure.databaseText();
    DialogSeam::critical(nullptr, QStringLiteral("Clinova Open Database"), text);
    closeDatabase();
    return false;
}

// Closes and removes the default connection. The handle must be gone before removeDatabase(), or
// Qt warns that the connection is still in use; the inner block sees to that.
void StationStartup::closeDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

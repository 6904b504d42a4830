/*
 * Brings the program up in one fixed sequence and takes it down again after the event loop.
 * start() opens the settings first because the install directory, style, language and database
 * connection are all read through them. A step that cannot go on returns -1, so later steps may
 * rely on the earlier ones. The pointers settings, utils and adm are not members: start() fills
 * them and finish() deletes the window and the settings. The translators are members and stay
 * installed until the object is destroyed.
 */
#include "adminstartup.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStyle>
#include <QStyleFactory>

#include "admin.h"
#include "database.h"
#include "dialogseam.h"
#include "ovtranslator.h"
#include "paths.h"
#include "settingsfile.h"
#include "utility.h"

AdminStartup::AdminStartup() = default;

AdminStartup::~AdminStartup()
{
    // Either pointer is null if start() never created that translator. Removal comes first, as the
    // members are destroyed only after this body.
    for (OvTranslator* t : {programTranslator.get(), libraryTranslator.get()})
        if (t)
            QCoreApplication::removeTranslator(t);
}

int AdminStartup::start()
{
    settings = SettingsFile::open();
    const QString installDir = Paths::installDir(settings);
    // Added before the style and the SQL driver are looked up, because Qt may have to load either
    // as a plugin.
    QCoreApplication::addLibraryPath(Paths::join(installDir, QStringLiteral("lib")));

    const QString styleName = settings->value(QStringLiteral("/Reception/GUIStyle"), QString()).toString();
    if (!styleName.isEmpty() && styleName != QLatin1String("Default")) {
        // create() gives null for an unknown style name, and the current style then stays.
        if (QStyle* style = QStyleFactory::create(styleName))
            QApplication::setStyle(style);
    }

    // The splash: a borderless tool window with the picture as its background, centred.
    std::unique_ptr<QWidget> splash;
    const QPixmap picture(Paths::join(installDir, QStringLiteral("share/Clinova/splash.png")));
    if (!picture.isNull()) {
        splash = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        splash->setObjectName(QStringLiteral("Clinova"));
        splash->setFixedSize(picture.size());
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            splash->move(screen->geometry().center() - splash->rect().center());
        QPalette background = splash->palette();
        background.setBrush(QPalette::Window, QBrush(picture));
        splash->setPalette(background);
        splash->setAutoFillBackground(true);
        splash->show();
        // No event loop runs yet, so the splash is painted only if events are handled here.
        QCoreApplication::processEvents();
    }

    const QString language = settings->value(QStringLiteral("/Personal/Lang"), QString()).toString();
    libraryTranslator = std::make_unique<OvTranslator>(nullptr, nullptr);
    (void)libraryTranslator->load(Paths::join(installDir, QStringLiteral("i18n/Clinova/cnlib.") + language + QStringLiteral(".qm")));
    QCoreApplication::installTranslator(libraryTranslator.get());
    // Qt asks the translator installed last first, so a text found in both files comes from the
    // program's own.
    programTranslator = std::make_unique<OvTranslator>(nullptr, nullptr);
    (void)programTranslator->load(Paths::join(installDir, QStringLiteral("i18n/Clinova/admin.") + language + QStringLiteral(".qm")));
    QCoreApplication::installTranslator(programTranslator.get());

    const Db::ConnectionSettings connection = Db::readSettings(settings);
    if (!QSqlDatabase::isDriverAvailable(Db::qtDriver(connection.driver))) {
        // The splash goes before the message box so that it cannot cover it.
        splash.reset();
        DialogSeam::critical(nullptr, QStringLiteral("Clinova"),
            QCoreApplication::translate("Admin", "Could not load the database driver %1").arg(connection.driver));
        return -1;
    }
    QString why;
    if (!Db::open(connection, &why)) {
        splash.reset();
        // The false argument fetches the connection without trying to open it again, which keeps
        // the error of the failed attempt. If there is none, the text in why is shown.
        const QSqlError error = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).lastError();
        const QString detail = error.isValid() ? error.driverText() + QLatin1Char(' ') + error.databaseText() : why;
        DialogSeam::critical(nullptr, QStringLiteral("Clinova Open Database"),
            QStringLiteral("Driver: %1\n").arg(connection.driver) + detail);
        return -1;
    }

    utils = new Utility(QStringLiteral("Admin"));
    if (!utils->initClass(false)) {
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        return -1;
    }

    // Result 0 with another operator's login asks again, as does any result other than 0 and 2.
    for (;;) {
        const int result = utils->validateLoginId();
        if (result == 0 && utils->getLogin() == QLatin1String("admin"))
            break;
        if (result == 2) {
            delete utils; // deletes the settings object too
            // Cleared so that a later finish() does not delete the settings a second time.
            utils = nullptr;
            settings = nullptr;
            return -1;
        }
    }

    adm = new Admin(nullptr, "admin", Qt::Window);
    adm->setWindowTitle(QStringLiteral("Clinova - Admin"));
    adm->show();
    // Handles the new window's first events; it returns once none are left, or after 9000 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 9000);
    return 0;
}

void AdminStartup::finish()
{
    // The window goes while the settings still exist.
    delete adm;
    adm = nullptr;
    if (utils && settings) {
        // The application object lives on; the settings object goes.
        if (SettingsFile::shared() == settings)
            SettingsFile::setShared(nullptr);
        delete settings;
        settings = nullptr;
    }
}

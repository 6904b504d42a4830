/*
 * Hands the shared start-up its settings and two callbacks: beforeWindow runs the log-on, and
 * createWindow builds the window and keeps it in the global adm.
 */
#include "adminstartup.h"

#include "admin.h"
#include "utility.h"

bool AdminStartup::logOn()
{
    for (;;) {
        const int result = utils->validateLoginId();
        if (result == 0 && utils->getLogin() == QLatin1String("admin"))
            return true;
        if (result == 2) {
            // Both globals are cleared after the delete, because the settings object has gone with
            // utils and either pointer would otherwise be left dangling.
            delete utils; // its destructor deletes the settings object
            utils = nullptr;
            settings = nullptr;
            return false;
        }
        // Any other operator, an empty or an unknown code: asked again, without a message.
    }
}

StationStartup::Options AdminStartup::options()
{
    StationStartup::Options o;
    o.program = QStringLiteral("Admin");
    o.translation = QStringLiteral("admin");
    o.styleKey = QStringLiteral("/Reception/GUIStyle");
    o.debugSwitch = StationStartup::NoDebugSwitch;
    o.requirePractice = false;
    o.openErrorNamesDriver = true;
    o.beforeWindow = [] { return logOn(); };
    o.createWindow = []() -> QWidget* {
        adm = new Admin(nullptr, "admin", Qt::Window);
        adm->setWindowTitle(QStringLiteral("Clinova - Admin"));
        return adm;
    };
    return o;
}

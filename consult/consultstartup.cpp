/*
 * Fills in the start-up options; createWindow is a callback, so options() itself builds no window
 * and each call makes a new one.
 */
#include "consultstartup.h"

#include "consult.h"

StationStartup::Options ConsultStartup::options()
{
    StationStartup::Options o;
    o.program = QStringLiteral("Consult");
    o.translation = QStringLiteral("consult");
    o.styleKey = QStringLiteral("/Consult/GUIStyle");
    o.debugSwitch = StationStartup::DebugOn;
    o.requirePractice = true;
    o.createWindow = [] { return new Consult(nullptr, "consult", Qt::WindowFlags()); };
    return o;
}

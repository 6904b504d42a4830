#include "receptionstartup.h"

#include "reception.h"

StationStartup::Options ReceptionStartup::options()
{
    StationStartup::Options o;
    o.program = QStringLiteral("Reception");
    o.translation = QStringLiteral("reception");
    o.styleKey = QStringLiteral("/Reception/GUIStyle");
    o.debugSwitch = StationStartup::DebugOnOrTty;
    o.traceEveryStep = true;
    o.requirePractice = true;
    o.createWindow = [] {
        receptionWindow = new Reception(nullptr, "reception", Qt::WindowFlags());
        return receptionWindow;
    };
    return o;
}

int ReceptionStartup::run()
{
    StationStartup startup(options());
    const int started = startup.start();
    if (started != 0)
        return started;
    return startup.exec();
}

#include "receptionstartup.h"

#include "receiptstore.h"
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
        // A payment that an older station left without its posting (killed while showing it)
        // never counted anywhere; the first reception station that starts removes it.
        ReceiptStore::clearUnposted();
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

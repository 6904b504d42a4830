// consult: the consultation station.
#include <QApplication>

#include "consultstartup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    StationStartup startup(ConsultStartup::options());
    const int started = startup.start();
    // A non-zero result from start() becomes the exit code, and exec() is not called.
    if (started != 0)
        return started;
    return startup.exec();
}

// admin: the administration program.
#include <QApplication>

#include "adminstartup.h"

int main(int argc, char** argv)
{
    // The application object must exist before start-up creates any pixmap or widget.
    QApplication app(argc, argv);
    StationStartup startup(AdminStartup::options());
    if (startup.start() != 0)
        return -1;
    return startup.exec();
}

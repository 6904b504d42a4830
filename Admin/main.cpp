// admin: the administration program.
#include <QApplication>

#include "adminstartup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AdminStartup startup;
    if (startup.start() != 0)
        return -1;
    app.exec();
    startup.finish();
    return 0;
}

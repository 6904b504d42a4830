// reception: the front-desk station.
#include <QApplication>

#include "receptionstartup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return ReceptionStartup::run();
}

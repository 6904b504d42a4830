// The reception program's start-up choices for the shared station start-up.
#ifndef RECEPTIONSTARTUP_H
#define RECEPTIONSTARTUP_H

#include "stationstartup.h"

namespace ReceptionStartup {
// Program "Reception", translation "reception", style "/Reception/GUIStyle", the debug log on
// "ON" ("TTY" keeps the toolkit's own message output), the start-up steps traced, the practice
// details demanded, the Reception window named "reception", published in receptionWindow.
StationStartup::Options options();
// main(): the start-up, the event loop and the tear-down; the process's exit code.
int run();
}

#endif

// The administration program's choices for the stations' shared start-up (StationStartup):
// program "Admin", translation "admin", the reception station's style key, no debug switch, the
// practice details read but not demanded, the open error naming the driver, a log-on that admits
// only the operator "admin" (asked again until then; a cancel ends the start), and the window
// "Clinova - Admin".
#ifndef ADMINSTARTUP_H
#define ADMINSTARTUP_H

#include "stationstartup.h"

namespace AdminStartup {
StationStartup::Options options();
// The log-on: true once "admin" has logged on; false when the code dialog was cancelled (the
// application object is deleted then, and with it the settings object).
bool logOn();
}

#endif

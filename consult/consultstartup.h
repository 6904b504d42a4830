// The consultation program's start-up choices for the shared station start-up.
#ifndef CONSULTSTARTUP_H
#define CONSULTSTARTUP_H

#include "stationstartup.h"

namespace ConsultStartup {
// Program "Consult", translation "consult", style "/Consult/GUIStyle", the debug log on "ON"
// only, the practice details demanded, the Consult window named "consult".
StationStartup::Options options();
}

#endif

// Compiled with the engine's include path (tst_engineguard): a widget header, even named by its
// module folder, must stop the build, so the test passes when this file does NOT compile.
#include <QtWidgets/QWidget>

int engineGuardProbe()
{
    return sizeof(QWidget) > 0 ? 1 : 0;
}

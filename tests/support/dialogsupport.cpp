// The widget part of the test harness: the scripted dialogs over the engine part's isolation.
#include "testsupport.h"

#include "dialogseam.h"

void TestSupport::isolate()
{
    isolateProcess();
    DialogSeam::setScripted(true);
}

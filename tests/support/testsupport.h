// The shared test harness: isolated settings and home, scripted dialogs, and a fresh database
// per test case on each dialect (a temporary SQLite file, or a uniquely named database on the
// private MariaDB and PostgreSQL servers that scripts/test.sh starts). The widget-free part is
// enginesupport.h; this header adds the scripted dialogs and the QApplication.
#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QApplication>
#include <QtTest>

#include "enginesupport.h"

namespace TestSupport {
// Prepares the process before QApplication: offscreen platform, a temporary HOME and XDG
// folders (so the settings store is never the user's), scripted dialogs.
void isolate();
// After isolate(), before QApplication: the offscreen platform with one screen of the given
// size (its own is 800 by 800), as a clinic's monitor is.
void useScreen(int width, int height);
}

// main() of a test program: isolation first, then a QApplication and the test object.
#define CLINOVA_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char** argv)                                                           \
    {                                                                                         \
        TestSupport::isolate();                                                               \
        QApplication app(argc, argv);                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                              \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }

// The same on an offscreen screen of the given size.
#define CLINOVA_TEST_MAIN_ON_SCREEN(TestObject, width, height)                                                         \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        TestSupport::isolate();                                                                                        \
        TestSupport::useScreen(width, height);                                                                         \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#endif

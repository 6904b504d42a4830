// The widget part of the test harness: the scripted dialogs over the engine part's isolation.
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include "dialogseam.h"

void TestSupport::isolate()
{
    isolateProcess();
    DialogSeam::setScripted(true);
}

void TestSupport::useScreen(int width, int height)
{
    // The offscreen platform reads its screens from a file named in the platform's options.
    const QString file = QDir::homePath() + QStringLiteral("/offscreen-screen.json");
    QFile config(file);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file));
    config.write(QStringLiteral("{ \"screens\": [ { \"name\": \"clinic\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(file));
}

// The product status viewer.
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <memory>

#include "paths.h"
#include "settingsfile.h"
#include "status.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    {
        // The install folder is kept in the suite's own store, the one that also tells the
        // viewer where the status pages lie.
        std::unique_ptr<QSettings> store(SettingsFile::open());
        QCoreApplication::addLibraryPath(Paths::join(Paths::installDir(store.get()), QStringLiteral("lib")));
    }

    auto* dialog = new Status(nullptr, nullptr, false, Qt::WindowFlags());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog->setMaximumHeight(screen->geometry().height() - 64);
    dialog->show();
    QObject::connect(dialog, &QDialog::finished, &app, &QCoreApplication::quit);
    app.exec();
    delete dialog;
    return 0;
}

// The preferences editor: one dialog over the suite's shared settings.
#include <QApplication>
#include <QSettings>
#include <memory>

#include "paths.h"
#include "prefs.h"
#include "settingsfile.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    {
        std::unique_ptr<QSettings> store(SettingsFile::open());
        // Style and other plug-ins of the suite lie under the install folder's lib folder.
        QCoreApplication::addLibraryPath(Paths::join(Paths::installDir(store.get()), QStringLiteral("lib")));
    }

    auto* dialog = new Prefs(nullptr, nullptr, false, Qt::WindowFlags());
    dialog->setWindowTitle(QObject::tr("Clinova - Preferences"));
    dialog->show();
    // The dialog is the only window: closing it ends the event loop.
    QObject::connect(dialog, &QDialog::finished, &app, &QCoreApplication::quit);
    app.exec();
    delete dialog;
    return 0;
}

// Another program on the settings store, as the preferences program is to a running station:
// writes the key and value pairs of its arguments with a settings object of its own, in its own
// process, and syncs. Exit code 0 when the store was written.
//   settingswriter /ReceiptPrinter/Mode page [/ReceiptPrinter/Margin 0.25 ...]
#include <QCoreApplication>
#include <QSettings>

#include <memory>

#include "settingsfile.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 != 0)
        return 2;
    std::unique_ptr<QSettings> store(SettingsFile::open());
    for (int i = 0; i < args.size(); i += 2)
        store->setValue(args.at(i), args.at(i + 1));
    return SettingsFile::commit(store.get()) ? 0 : 1;
}

// The settings store of the suite: organisation "Orlenda", product "Clinova", user scope.
#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QString>

class QSettings;

namespace SettingsFile {
QString organisation(); // "Orlenda"
QString product();      // "Clinova"
// A new settings object on the store (the caller owns it).
QSettings* open();
// The program's one settings object, when the program has registered it (the library's
// `settings` pointer registers itself here); may be null.
QSettings* shared();
void setShared(QSettings* store);
// Makes the file behind the store readable and writable by its owner only (it holds the
// database password). Syncs first so the file exists. Returns false when that failed.
bool restrict(QSettings* store);
// Syncs and reports whether the store was written (sync status NoError and file writable).
bool commit(QSettings* store);
}

#endif

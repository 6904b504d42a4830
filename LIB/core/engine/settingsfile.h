// The settings store of the suite: organisation "Orlenda", product "Clinova", user scope.
#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QString>

class QSettings;

namespace SettingsFile {
QString organisation(); // "Orlenda"
QString product();      // "Clinova"
// A new settings object on the store (the caller owns it); its file and folder are made
// owner-only (prepare) first.
QSettings* open();
// Makes the store's folder (0700) and an empty file (0600) when they are missing, and closes a
// folder of the current user that others can reach. False when the file cannot be made.
bool prepare(QSettings* store);
// The program's one settings object, when the program has registered it (the library's
// `settings` pointer registers itself here); may be null.
QSettings* shared();
void setShared(QSettings* store);
// Syncs, then checks that the file behind the store is readable and writable by its owner
// only (it holds the database password), closing a file of an older version that is not.
// Returns false when the file is missing or could not be closed.
bool restrict(QSettings* store);
// Syncs and reports whether the store was written (sync status NoError and file writable).
bool commit(QSettings* store);
// Reads the store's file again (after writing this process's unsaved changes), so that what
// another program wrote since, such as the preferences switching a printer group, is seen by
// the next read. A settings object otherwise keeps what it read when it was made.
void reread(QSettings* store);
}

#endif

// Folders and path building. Every path is joined with "/" through join().
#ifndef PATHS_H
#define PATHS_H

#include <QString>
#include <QStringList>

class QSettings;

namespace Paths {
// Joins the parts with single "/" separators ("a/" + "/b" gives "a/b").
QString join(const QStringList& parts);
inline QString join(const QString& a, const QString& b) { return join(QStringList{a, b}); }
// The build's install prefix ("/opt/orlenda" unless configured otherwise).
QString defaultInstallDir();
// "/Global/InstallDir" of the given (or the global) settings, with the build's default.
QString installDir(QSettings* store = nullptr);
// A private per-user folder (mode 0700) for temporary and debug files; made on first use.
QString privateTempDir();
// True for a real folder (not a link) of the current user that only its owner can reach.
bool isPrivateFolder(const QString& dir);
// A file name inside privateTempDir().
QString privateTempFile(const QString& name);
// The user's documents folder.
QString documentsDir();

// Owner-only files and folders (files with client data or secrets are never created readable
// by others and narrowed afterwards).
// Makes the folder and any missing parent with mode 0700 (folders that exist are left as they
// are). True when the folder exists afterwards.
bool makePrivateFolders(const QString& dir);
// Creates the file with mode 0600 when it does not exist (a link is never followed). True
// when it exists afterwards as a plain file; *error tells why not.
bool createPrivateFile(const QString& path, QString* error = nullptr);
// A new, empty file of mode 0600 beside destination (same folder, so a rename can replace it);
// returns its open descriptor (or -1, *error telling why) and its name in *tempName.
int createReplacement(const QString& destination, QString* tempName, QString* error = nullptr);
// Flushes the written replacement to disk and renames it over destination; on failure the
// replacement is removed and destination left as it was.
bool commitReplacement(int fd, const QString& tempName, const QString& destination, QString* error = nullptr);
// Closes and removes an unfinished replacement.
void discardReplacement(int fd, const QString& tempName);
}

#endif

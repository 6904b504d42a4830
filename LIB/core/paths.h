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
}

#endif

// The reads and writes of a station's start, without widgets: the practice's details (the
// SysInfo row), the client's language, and the names still stored with the old marker ("#@#")
// rewritten as plain text. Utility calls these and shows a failure as before.
#ifndef PRACTICERECORDS_H
#define PRACTICERECORDS_H

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "storeerror.h"

namespace PracticeRecords {

// The columns of the SysInfo row (on MySQL the connection is told first that text is UTF-8).
// *row gets the values in the columns' order, *haveRow whether there is a row. False when the
// statement failed (*error set).
bool practiceRow(const QStringList& columns, QVariantList* row, bool* haveRow, StoreError* error = nullptr);

// The client's language: *alternative true when Owner.Language begins with "Y". The read goes
// through the layer (run again after a lost connection); Failed when it failed all the same
// (*error set). NotPrepared is no longer given (a statement that cannot be prepared fails as
// Failed, with its own error).
enum Read { Done, NotPrepared, Failed };
Read alternativeLanguage(int account, bool* alternative, StoreError* error = nullptr);

// Rewrites each marked Owner surname and Patient name as `decode` gives it (trimmed). A failed
// write is handed to onWriteError and the others go on. False when a table could not be read
// and onReadError returns true (the start cannot go on).
bool rewriteMarkedNames(const std::function<QString(const QString&)>& decode,
                        const std::function<bool(const StoreError&)>& onReadError,
                        const std::function<void(const StoreError&)>& onWriteError);

} // namespace PracticeRecords

#endif

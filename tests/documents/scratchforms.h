// The invoice, quote and return documents, the statement and the patient histories as they were
// built through the operator's scratch table "<loginKey>_Temp", for the tests only (see
// scratchforms.cpp): each gives the document text the product gave before it read the lines
// from InvoiceItem itself.
#ifndef SCRATCHFORMS_H
#define SCRATCHFORMS_H

#include <QString>

class Utility;

namespace ScratchForms {
// The scratch table's name: the operator's loginKey (made safe) and "_Temp".
QString tableName(Utility* u);
// Utility::buildInvoice (documentMode chooses invoice, quote or return).
QString buildInvoice(Utility* u, int number, bool review);
// Utility::buildStatement.
QString buildStatement(Utility* u, bool autoRun, bool ask);
// Utility::buildHistory.
QString buildHistory(Utility* u, const QString& type);
} // namespace ScratchForms

#endif

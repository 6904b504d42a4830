// Every document whose figures come from the ledger or the stock level, made from one generated
// practice (PracticeGen at a small scale, with a few roving rows and a row without a date added),
// as text: the statements, journal and audit trails and account history of sample accounts,
// every account's balance, the debtors age analysis, the month end's documents of two months,
// the period performance, the daily cash-up's preview and the cash-up by date, the report
// writer's debt, stock, sales, client and staff reports, the stock movements, levels, the
// analysed price lists and the scheduled-drug register, the interest charges and the payment
// page's open rows.
//
// tst_ledgergolden compares them with the files in ledgergolden/ byte for byte on every engine;
// tst_ledgerrules reads the same practice.
#ifndef LEDGERDOCS_H
#define LEDGERDOCS_H

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

class TestDb;

namespace LedgerDocs {

// The practice's last day (the clock of the documents).
QDate today();

// Writes the practice into the fresh, empty database (the installer's schema with the ledger's
// summary), makes it the default connection with the settings and the Utility object (`utils`)
// set, and adds the rows the generator does not make. False with *why.
bool start(TestDb& db, QString* why);
// Deletes the Utility object.
void stop();

// The documents by name. debtOnly: only those that read the ledger's summary when it is whole
// (the debtors, month end's summary, "Client Debt/Credit").
QMap<QString, QString> documents(bool debtOnly = false);

// The sample accounts of the per-account documents.
QList<int> sampleAccounts();

} // namespace LedgerDocs

#endif

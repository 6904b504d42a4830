// The daily cash-up and the cash-up by date: the six documents of one day shown one after the
// other through the document engine, the tax-authority files written on the way and, in the
// daily cash-up's processing run, the hold of the day's receipts before the first read
// (CashUpQueries::holdReceipts), the ledger update (of the rows the documents were built from,
// CashUpQueries::markRows) and the queue clean-up (CashUpQueries::cleanQueues).
//
// run() needs no dialog beyond the DialogSeam (the mode question, the date dialog and the
// previews), so the benchmark calls Utility::cashUp() and Utility::cashDate() with scripted
// answers.
#ifndef CASHUPRUN_H
#define CASHUPRUN_H

#include <QDate>

#include "cashupsource.h"

class ReportRun;
class Utility;

class CashUpRun
{
public:
    // The daily cash-up of today (processing or preview run, asked first).
    static void daily(Utility* utility, bool roving);
    // The cash-up of a chosen day (asked first); writes nothing to the database.
    static void byDate(Utility* utility, bool roving);

    // The documents of one day from a source: what both runs share after their questions.
    // processing: the daily processing run (the hold of the day's receipts before the first
    // read, the ledger update after document 4 when the hold was made, the queue clean-up after
    // document 6).
    static void documents(ReportRun& run, CashUpSource& source, const CashUpSource::Selection& selection,
                          bool processing);
};

#endif

// The daily cash-up and the cash-up by date: the six documents of one day shown one after the
// other through the document engine, the tax-authority files written on the way and, in the
// daily cash-up's processing run, the ledger update and the queue clean-up.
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
    // processing: the daily processing run (ledger update after document 4, queue clean-up
    // after document 6).
    static void documents(ReportRun& run, CashUpSource& source, const CashUpSource::Selection& selection,
                          bool processing);

    // The ledger update of a processing run: every open row of any date becomes "P" ("R" and
    // "Y" rows stay). The status condition is written as ranges around "P", "R" and "Y", so
    // Journal(Status) serves it.
    static QString ledgerUpdate();
    // The queue clean-up of a processing run: closed entries removed, an emptied queue's
    // counter back at 1 (each dialect's own way). Nothing is reported.
    static void cleanQueues(const QString& driver);
};

#endif

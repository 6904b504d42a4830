// The month end (the daily totals, the income by category and the month-end summary of a
// chosen month, with the VAT-return file) and the period performance (the income by category
// of any first and last day). Both only read the database; the dialogs go through the
// DialogSeam, so the benchmark calls Utility::monthEnd() and Utility::periodPerformance() with
// scripted answers.
#ifndef MONTHENDRUN_H
#define MONTHENDRUN_H

#include "monthendsource.h"

class ReportRun;
class Utility;

class MonthEndRun
{
public:
    static void monthEnd(Utility* utility, bool roving);
    static void periodPerformance(Utility* utility);

    // The three documents of a month from a source (what monthEnd does after its date dialog).
    static void documents(ReportRun& run, MonthEndSource& source, const MonthEndSource::Selection& selection);
    // The period performance's document from a source.
    static void performance(ReportRun& run, MonthEndSource& source, const QDate& first, const QDate& last);
};

#endif

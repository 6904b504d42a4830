#include "monthendrun.h"

#include <QCoreApplication>
#include <QDebug>

#include "clock.h"
#include "daterange.h"
#include "datedialog.h"
#include "dialogseam.h"
#include "hmrcfile.h"
#include "monthenddocuments.h"
#include "monthendqueries.h"
#include "reportrun.h"
#include "utility.h"

void MonthEndRun::monthEnd(Utility* utility, bool roving)
{
    const QDate chosen = ReportRun::askDate(Utility::tr("Month End"));
    ReportRun run(utility);
    const MonthEndSource::Selection selection{chosen, roving};
    MonthEndQueries source(run, selection);
    documents(run, source, selection);
}

void MonthEndRun::documents(ReportRun& run, MonthEndSource& source, const MonthEndSource::Selection& selection)
{
    run.showStatus(Utility::tr("Processing Month End"));
    MonthEndDocuments docs(run.utility(), selection);
    run.busy();

    QList<MonthEndSource::DayRows> days;
    if (source.dayRows(&days) == MonthEndSource::End)
        return;
    QString xml = docs.daily(days);
    run.handOff(xml);

    const QDate first(selection.chosen.year(), selection.chosen.month(), 1);
    MonthEndSource::Income income;
    if (source.income(first, first.addMonths(1).addDays(-1), !selection.roving, &income) == MonthEndSource::End)
        return;
    xml = docs.income(income);
    run.handOff(xml);

    QList<MonthEndSource::TaxInvoice> invoices;
    if (source.taxInvoices(&invoices) == MonthEndSource::End)
        return;
    docs.taxTotals(invoices);
    // The VAT-return file is written before the receipts, debtors and stock are read.
    if (HmrcFile::enabled()) {
        HmrcFile file;
        if (file.open(QStringLiteral("hmrc_vat_"), selection.chosen))
            file.write(docs.vatFile());
    }

    MonthEndSource::Receipts receipts;
    if (source.receipts(&receipts) == MonthEndSource::End)
        return;

    qDebug("Gen Debt....");
    run.showStatus(Utility::tr("Processing debtors"));
    QList<MonthEndSource::Debtor> debtors;
    if (source.debtors(&debtors) == MonthEndSource::End)
        return;

    MonthEndSource::Stock stock;
    const bool current = DateRange::month(Clock::today()).from == DateRange::month(selection.chosen).from;
    if (current) {
        qDebug("Gen Stock....");
        if (source.stock(&stock) == MonthEndSource::End)
            return;
    }
    xml = docs.summary(receipts, debtors, current ? &stock : nullptr, income.interest);
    run.handOff(xml, false);
    run.clearStatus();
}

void MonthEndRun::periodPerformance(Utility* utility)
{
    QDate first, last;
    {
        DateDialog dialog(nullptr, nullptr);
        dialog.setWindowTitle(QStringLiteral("Perfomance Start"));
        dialog.setFirstDayOfMonth();
        DialogSeam::execDialog(&dialog);
        first = dialog.selectedDate();
        dialog.setWindowTitle(QStringLiteral("Perfomance End"));
        dialog.setLastDayOfMonth();
        DialogSeam::execDialog(&dialog);
        last = dialog.selectedDate();
    }
    ReportRun run(utility);
    MonthEndQueries source(run, MonthEndSource::Selection{first, true});
    performance(run, source, first, last);
}

void MonthEndRun::performance(ReportRun& run, MonthEndSource& source, const QDate& first, const QDate& last)
{
    run.showStatus(Utility::tr("Processing Period Performance"));
    run.busy();
    QCoreApplication::processEvents();
    MonthEndSource::Income income;
    if (source.income(first, last, false, &income) == MonthEndSource::End)
        return;
    QString xml = MonthEndDocuments::performance(run.utility(), first, last, income);
    run.handOff(xml, false);
    run.clearStatus();
}

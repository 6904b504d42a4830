#include "cashuprun.h"

#include "cashupdocuments.h"
#include "cashupqueries.h"
#include "clock.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "hmrcfile.h"
#include "reportrun.h"
#include "utility.h"

namespace {
using Selection = CashUpSource::Selection;

// Shows a document whose file (when the tax-authority export is on) is written on the way.
void showWithFile(ReportRun& run, const QString& prefix, const QDate& day, QString& xml, const QString& lines,
                  bool fileOn)
{
    if (fileOn) {
        HmrcFile file;
        if (file.open(prefix, day))
            file.write(lines);
    }
    run.handOff(xml);
}
} // namespace

void CashUpRun::daily(Utility* utility, bool roving)
{
    const QString caption = Utility::tr("Clinova - Cash Up");
    const int mode = DialogSeam::message(QMessageBox::Information, Utility::mainWidget(), caption,
                                         Utility::tr("Please select the mode for cash up"),
                                         {Utility::tr("&Print/Process"), Utility::tr("Pre&view"), Utility::tr("&Cancel")}, 0,
                                         2);
    if (mode != 0 && mode != 1) {
        DialogSeam::information(Utility::mainWidget(), caption, Utility::tr("Operation cancelled"));
        return;
    }
    ReportRun run(utility);
    const Selection selection{Selection::Daily, Clock::today(), roving};
    CashUpQueries source(run, selection);
    run.busy();
    documents(run, source, selection, mode == 0);
}

void CashUpRun::byDate(Utility* utility, bool roving)
{
    const QDate day = ReportRun::askDate(Utility::tr("Cash Date"));
    ReportRun run(utility);
    const Selection selection{Selection::ByDate, day, roving};
    CashUpQueries source(run, selection);
    run.showStatus(Utility::tr("Processing Cash Date"));
    run.busy();
    documents(run, source, selection, false);
}

void CashUpRun::documents(ReportRun& run, CashUpSource& source, const Selection& selection, bool processing)
{
    const bool daily = selection.kind == Selection::Daily;
    CashUpDocuments docs(run.utility(), selection, processing);

    // The day's receipts are held before anything is read, so none that the run counts can be
    // withdrawn. A run that could not hold them (its error shown) shows its documents but marks
    // nothing: a receipt it counts may be withdrawn meanwhile, and the next run counts again.
    bool held = false;
    if (processing) {
        const QDate day = selection.day;
        held = run.utility()->transact([&](DbWork& w) { return CashUpQueries::holdReceipts(w, day); }).committed();
        if (held) {
            source.readHeldReceiptsOnly();
        } else {
            run.cursorTaken(); // the error report took it away
            run.busy();
        }
    }

    QList<CashUpSource::Account> accounts;
    if (!source.accounts(&accounts))
        return;
    QString xml = docs.accounts(accounts);
    run.handOff(xml);

    QList<CashUpSource::Invoice> invoices;
    if (!source.invoices(&invoices))
        return;
    QString lines;
    xml = docs.invoices(invoices, &lines);
    showWithFile(run, QStringLiteral("hmrc_invoice_"), selection.day, xml, lines, HmrcFile::enabled());

    QList<CashUpSource::Receipt> receipts;
    if (!source.receipts(&receipts))
        return;
    xml = docs.receipts(receipts, &lines);
    showWithFile(run, QStringLiteral("hmrc_receipt_"), selection.day, xml, lines, HmrcFile::enabled());

    // The receipts again: rows stored while the earlier documents were open take part.
    if (!source.receipts(&receipts))
        return;
    xml = docs.discounts(receipts);
    run.handOff(xml);

    if (held) {
        const QList<CashUpSource::RowKey> read = source.openRowsRead();
        const QDate day = selection.day;
        const TxResult updated = run.utility()->transact([&](DbWork& w) { return CashUpQueries::markRows(w, day, read); });
        if (!updated) {
            run.cursorTaken(); // the error report took it away
            run.busy();
        }
    }

    xml = docs.totals();
    run.handOff(xml);

    docs.beginSales();
    for (const QString& category : CashUpQueries::saleCategories()) {
        QList<CashUpSource::Sale> sold;
        if (!source.sales(category, &sold))
            return;
        docs.addSales(category, sold);
    }
    xml = docs.endSales();
    run.handOff(xml, daily);

    if (processing)
        CashUpQueries::cleanQueues(run.driver());
    run.idle();
    run.clearStatus();
}

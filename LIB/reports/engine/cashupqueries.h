// The cash-up's rows read with grouped statements: per document one list of the day's Journal
// rows and one statement each for the sums, tax bases, rates, payment amounts and client names
// of all its rows at once, instead of one statement per account, invoice or receipt. The day is
// a half-open range on MyDate (served by Journal(MyDate)). A failed statement ends the run as the
// document's list statement would; a failed price-list look-up of a category's sold lines leaves
// those lines out, as a failed look-up of each line would.
//
// The day's open rows are read once, at the run's first read; every later read keeps to them,
// so the documents of a run agree with each other and with what a processing run marks.
#ifndef CASHUPQUERIES_H
#define CASHUPQUERIES_H

#include <QHash>
#include <QSet>
#include <QVariantList>

#include "cashupsource.h"
#include "daterange.h"
#include "ledgercode.h"

class DbWork;
class ReportReader;

class CashUpQueries : public CashUpSource
{
public:
    CashUpQueries(ReportReader& run, const Selection& selection);

    bool accounts(QList<Account>* rows) override;
    bool invoices(QList<Invoice>* rows) override;
    bool receipts(QList<Receipt>* rows) override;
    bool sales(const QString& category, QList<Sale>* rows) override;
    QList<RowKey> openRowsRead() const override { return m_read; }
    void readHeldReceiptsOnly() override { m_heldOnly = true; }

    // Journal's Status of a receipt that a running cash-up holds: read by the run, marked "P" by
    // its ledger update. Every reader takes it for an open row (neither "P", "R" nor "Y").
    static QString heldStatus() { return LedgerCode::text(LedgerCode::Held); }
    // The hold of a processing run, before its first read: the day's open receipts ("R" rows
    // whose Status is neither "P", "R" nor "Y") get heldStatus(). A station that would withdraw
    // one (a receipt whose document is closed unprinted) finds it held and keeps the payment,
    // so the run never counts a payment that is no longer on the books. False when the
    // statement failed (recorded in w).
    static bool holdReceipts(DbWork& w, const QDate& day);

    // The ledger update of a processing run: the open rows of the day that its documents were
    // built from become "P" (openRowsRead()); a row still "P", "R" or "Y" stays as it is, and
    // so does every row posted since, which the next run shows. A few statements per code, each
    // over a list of numbers. False when a statement failed (recorded in w).
    static bool markRows(DbWork& w, const QDate& day, const QList<RowKey>& rows);
    // The queue clean-up of a processing run: closed entries removed, an emptied queue's
    // counter back at 1 (each dialect's own way; driver is the settings' driver name). Nothing
    // is reported: a statement that fails leaves that queue as it was.
    static void cleanQueues(const QString& driver);

    // The fixed list of the category tables the quantities sold walk, in their order.
    static const QStringList& saleCategories();

private:
    // The day's rows of a document: the day, the roving filter, the status condition and the
    // document's own condition; its values are the day's bounds.
    QString documentRows(const QString& condition) const;
    QString rovingFilter() const;
    QVariantList values(int times = 1) const;
    QString openRows() const;
    // The stored surnames of the accounts of the rows chosen by where (false: the run ends).
    bool names(const QString& where, QHash<qint64, QString>* surnames);

    // One row of the day as the run read it.
    struct DayRow {
        QString acc;       // the account number as the database returns it
        qint64 account = 0;
        QString code;
        QVariant number;
        qint64 cents = 0;  // Amount - Rounding
        bool open = false;
    };
    // The day's rows of documents 1 to 4 (daily: of every status; by date: the open ones),
    // read once, at the run's first read; the other reads keep to the open ones among them.
    // False: the run ends (the error was shown).
    bool readDay();
    bool wasRead(const QString& code, const QVariant& number) const;
    static QString rowKey(const QString& code, const QVariant& number);

    ReportReader& m_run;
    Selection m_selection;
    DateRange::Bounds m_day;
    bool m_dayRead = false;
    bool m_heldOnly = false; // of the open receipts, only those the run holds are read
    QList<DayRow> m_rows;
    QList<RowKey> m_read;     // the open rows among them
    QSet<QString> m_readKeys; // rowKey() of each
};

#endif

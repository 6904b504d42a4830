// The six cash-up documents ("cashup1" to "cashup6") and the lines of the two tax-authority
// files, built from a source's rows. The daily cash-up and the cash-up by date write the same
// documents with small differences (head order and closers, the tails, the signs of
// "cashup4" and "cashup5", the last tail's text): the selection's kind chooses.
//
// The builder keeps the sums that pass from one document to a later one (the rounding of the
// invoices, the totals per payment kind); a new builder starts them at 0.
#ifndef CASHUPDOCUMENTS_H
#define CASHUPDOCUMENTS_H

#include <QString>

#include "cashupsource.h"
#include "reportxml.h"

class Utility;

class CashUpDocuments
{
public:
    // processing: the daily cash-up's processing run ("auto" "nocancel"); otherwise "no".
    CashUpDocuments(Utility* utility, const CashUpSource::Selection& selection, bool processing);

    QString accounts(const QList<CashUpSource::Account>& rows);
    // file: the text of the invoice (receipt) file, its header and one line a row.
    QString invoices(const QList<CashUpSource::Invoice>& rows, QString* file);
    QString receipts(const QList<CashUpSource::Receipt>& rows, QString* file);
    QString discounts(const QList<CashUpSource::Receipt>& rows);
    QString totals();
    // Document 6, one category after the other.
    void beginSales();
    void addSales(const QString& category, const QList<CashUpSource::Sale>& lines);
    QString endSales();

    static QString invoiceFileHeader() { return QStringLiteral("invoice, account, client, amount,VAT\n"); }
    static QString receiptFileHeader() { return QStringLiteral("receipt, account, client, method, amount\n"); }

private:
    bool daily() const { return m_selection.kind == CashUpSource::Selection::Daily; }
    void head(const char* type, int document);
    // The client name of an account: "Cash" for a number written with "-" (translated in the
    // first document), else the plain surname.
    QString name(const QString& account, const QString& surname, bool translate) const;
    // Opens an item of documents 2 to 4: number, acc, client and owner.
    void documentItem(int number, int account, const QString& client);
    const char* headCloser(int document) const;
    const char* itemCloser(int document) const;

    Utility* m_utils;
    CashUpSource::Selection m_selection;
    bool m_processing;
    ReportXml m_xml;
    QString m_printDate;   // the head's date
    QString m_summaryDate; // the day reported
    QString m_roving;
    double m_rounding = 0;
    double m_kind[CashUpSource::KindCount] = {};
    bool m_blue = true;
};

#endif

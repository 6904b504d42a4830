// The accounts documents read straight from the ledger, without widgets: the debtors age
// analysis (from the ledger's summary when the database keeps it, else one grouped pass over
// the ledger), the journal trail and the audit trail of one account. Each takes the open head
// of its document (Utility::buildHeader) and gives the whole document, or an empty text when a
// read failed: the station's `failed` was told (it shows the error). Utility::buildDebtors,
// buildJournalTrail and buildAuditTrail forward here.
#ifndef ACCOUNTDOCUMENTS_H
#define ACCOUNTDOCUMENTS_H

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QString>
#include <functional>

class AccountDocuments
{
public:
    // The money format and the row colours of the station.
    struct Style {
        QLocale locale;
        QString blueBg, darkBlueBg;
    };
    // Told of a failed read. For the trails: true when the document is not made (the error
    // was shown); a failure without an error text leaves the rows out.
    using Failed = std::function<bool(const QSqlQuery& failed)>;

    // The owing clients in surname order: 0 current debtors, 1 handed over, 2 both. Every failed
    // read gives no document. driver: the suite's driver name of the connection.
    static QString debtors(const QString& head, int filter, const QDate& today, const QString& driver, const Style& style,
                           const Failed& failed);
    // Every ledger row of the account by date (voided rows, corrections and quotes left out).
    static QString journalTrail(const QString& head, int account, const Style& style, const Failed& failed);
    // The lines of the account's processed invoices by date.
    static QString auditTrail(const QString& head, int account, const Style& style, const Failed& failed);
};

#endif

// The statement of account of one client, without widgets: the ledger's totals and age bands,
// the lines since the statement's start (invoices and returns with their lines or their sums,
// interest, receipts), the opening balance, the rounding of each document, the tail with the
// ageing and the footers. The hand-over mark (BadDebt) is set on an account past the
// statement days limit in a mail run.
//
// What the station does around the run (the interest run, its questions, the head of the
// document, the error reports and the wait cursor) it does through the Host: Utility's
// processStatement and buildStatement give it the station's; tests give their own.
#ifndef STATEMENTRUN_H
#define STATEMENTRUN_H

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QString>

class AccountXml;

class StatementRun
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // The interest run before the statement; it reports its own failures.
        virtual void interest() = 0;
        // A statement that failed: true when the run stops (its error was shown).
        virtual bool stopped(const QSqlQuery& failed) = 0;
        // The months of history and whether the invoice lines are shown; false when cancelled.
        virtual bool choose(int proposedMonths, int* months, bool* withDetail) = 0;
        // An account past the limit in a mail run: true when its statement is skipped.
        virtual bool skipHandedOver(int account, int limitDays) = 0;
        // The open head of the document ("Statement" or "StatementHandOver"); empty when it
        // could not be made (its error shown).
        virtual QString header(const QString& type, const QDate& today) = 0;
        // The run ended without a document and without an error (the status line is cleared).
        virtual void cleared() = 0;
    };

    // The station's settings and the document's colours, footers and number format.
    struct Options {
        double interestRate = 0; // "/Global/ArrearsInterest"
        int months = 1;          // "/Global/StatementDetail"
        int limitDays = 150;     // "/Global/MaxStatementDays"
        QLocale locale;
        QString redBg, blueBg, darkBlueBg;
        QString footer1, footer2, footer3, handOverFooter;
    };

    StatementRun(int account, bool autoRun, bool ask, const Options& options, Host& host);

    // The statement's document, or an empty text when the run stopped or was cancelled.
    QString build();

private:
    struct Line;
    QString amount(double value) const;
    bool detail(AccountXml& xml, const Line& line, double* balance);

    int m_account;
    bool m_autoRun;
    bool m_ask;
    Options m_options;
    Host& m_host;
};

#endif

// What the mail and message runs of the accounts read and write, without widgets: the
// accounts of the statement mail run, the vaccination rows due for a reminder (letters and SMS)
// and the reminder counters, the receivers of the newsletter, of the e-mail to all clients and
// of the SMS runs, and the record of an SMS sent.
//
// A failed statement is handed to the report function given at construction (the page shows it
// there). When it returns true the call returns false and the run ends there; when it returns
// false (nothing was shown) the call goes on as if the statement had given no rows. Without a
// report function every failure ends the run.
#ifndef MAILQUERIES_H
#define MAILQUERIES_H

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

class MailQueries
{
public:
    using Report = std::function<bool(const QSqlQuery& failed)>;
    explicit MailQueries(Report report = Report(), QSqlDatabase db = QSqlDatabase::database());

    // ---- the statement mail run
    // A run on a day up to the 19th is a mid-month run, later a month-end run.
    static bool isMidMonth(const QDate& day) { return day.day() <= 19; }
    // Whether an account on the statement cycle `cycle` ("M" mid-month, "E" month end, other
    // codes both) gets a statement in the run, owing `balance` (interest included): its cycle
    // is served and it owes more than 1.00.
    static bool statementDue(const QString& cycle, bool midMonth, double balance);
    static bool cycleServed(const QString& cycle, bool midMonth);
    // The accounts not handed over, in surname order, whose cycle the run serves; each with its
    // cycle code.
    struct StatementAccount {
        int account = 0;
        QString cycle;
    };
    bool statementCandidates(bool midMonth, QList<StatementAccount>* accounts);
    // An account's balance with interest, to the cent (0 without rows). False when the read
    // failed: it is reported, and the account is skipped whatever report() answers.
    bool balance(int account, double* owed);
    // The run's accounts: statementCandidates() of those that owe more than 1.00 (statementDue).
    bool statementAccounts(bool midMonth, QList<int>* accounts);

    // ---- reminders (letters and SMS)
    struct DueVaccination {
        int account = 0;
        int pet = 0;
        int id = 0;
        int noSent = 0;
        QDate done, due, lastSent;
        QString dueText;
        QString patientName; // stored form (withName only)
    };
    // The open vaccination rows of living patients reminded fewer than `count` times, in the
    // database's order, that the reminder window (ReminderWindow::isDue) puts on `today`.
    bool dueVaccinations(bool withName, int count, const QDate& today, QList<DueVaccination>* rows);
    // One more reminder on the row: the run's today (never the server's clock, which leaves a
    // time in SQLite's text dates) and the count.
    bool countReminder(int id, const QDate& today);
    // After a run: overdue rows become "O", rows reminded more than `count` times "I".
    bool reminderSweep(const QDate& today, int count);

    // ---- receivers
    // The newsletter: accounts that agreed to be contacted (Popia "Y") with an address holding
    // "@", in surname order.
    bool newsletterAccounts(QList<int>* accounts);
    // The e-mail to all clients: every address that is not empty, trimmed, in the database's
    // order (usable or not: the run counts those it cannot use).
    bool emailAddresses(QStringList* addresses);
    // The SMS reminder's client: title, initials, surname (stored form) and the stored number
    // (SmsSender::numberColumn); all empty without an Owner row.
    struct SmsClient {
        QString title, initials, surname, cell;
    };
    bool smsClient(int account, SmsClient* client);
    // The bulk SMS: accounts with a ledger row since `since` that agreed to be contacted (Popia
    // beginning with "Y"), each with its stored number.
    struct SmsReceiver {
        int account = 0;
        QString cell;
    };
    bool bulkSmsReceivers(const QDate& since, QList<SmsReceiver>* receivers);
    // The client SMS: the stored number of the account; *found false without an Owner row.
    bool clientCell(int account, QString* cell, bool* found);
    // The patient document that records an SMS sent.
    bool addSmsDocument(const QString& title, const QString& vet, int pet, const QString& contents);

private:
    bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList());
    // True when the run goes on after the failure of `query`.
    bool goesOn(const QSqlQuery& query);

    Report m_report;
    QSqlDatabase m_db;
};

#endif

/*
 * Reads the account, vaccination and client rows that the mail and SMS runs work through, and
 * writes the reminder counters and the SMS record. Statements run through exec() on the connection
 * in m_db, and after a failure the answer of goesOn() becomes the method's result; balance()
 * instead reports by itself and returns false. The list readers clear their output first, so a
 * failure that is passed over gives true with an empty list. statementAccounts() chains
 * statementCandidates(), balance() and statementDue().
 */
#include "mailqueries.h"

#include <QVariant>

#include "dbreconnect.h"
#include "ledgervalues.h"
#include "money.h"
#include "reminderwindow.h"
#include "smsnumber.h"
#include "storedtext.h"

namespace {
using LedgerValues::day;
using LedgerValues::dateOf;
using LedgerValues::dateText;
} // namespace

MailQueries::MailQueries(Report report, QSqlDatabase db)
    : m_report(std::move(report))
    , m_db(db)
{
}

bool MailQueries::exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    // Through the layer (again after a lost connection). A statement that cannot be prepared is
    // not run: running it would clear the preparation's error, and the failure would read as an
    // empty result.
    return Db::select(query, sql, values, m_db);
}

bool MailQueries::goesOn(const QSqlQuery& query)
{
    // Calling an empty std::function would throw, so m_report is tested first; without one the
    // answer is false and the caller stops.
    return m_report && !m_report(query);
}

bool MailQueries::cycleServed(const QString& cycle, bool midMonth)
{
    // Only the opposite code is turned away: "E" in a mid-month run, "M" in a month-end run. A
    // blank cycle is therefore served by both.
    return !((midMonth && cycle == QLatin1String("E")) || (!midMonth && cycle == QLatin1String("M")));
}

bool MailQueries::statementDue(const QString& cycle, bool midMonth, double balance)
{
    // The limit itself is not enough: 1.00 gets no statement, 1.01 does.
    return cycleServed(cycle, midMonth) && balance > 1.00;
}

bool MailQueries::statementCandidates(bool midMonth, QList<StatementAccount>* accounts)
{
    accounts->clear();
    QSqlQuery query;
    // A NULL HandOver does not satisfy != 'Y' in SQL, so such an account is left out too.
    if (!exec(query, QStringLiteral("SELECT AccountNumber,Statement FROM Owner WHERE HandOver != 'Y' ORDER BY Surname")))
        return goesOn(query);
    while (query.next()) {
        StatementAccount row;
        row.account = query.value(0).toInt();
        row.cycle = Db::storedText(query.value(1)).trimmed();
        if (cycleServed(row.cycle, midMonth))
            accounts->append(row);
    }
    return true;
}

bool MailQueries::balance(int account, double* owed)
{
    *owed = 0;
    QSqlQuery query;
    if (!exec(query, Money::balanceStatement(true), {account})) {
        if (m_report)
            m_report(query);
        return false;
    }
    // No row or a NULL result leaves *owed at the 0 set above, and the call still succeeds.
    if (query.next() && !query.value(0).isNull())
        *owed = Money::nearestCents(query.value(0).toDouble());
    return true;
}

bool MailQueries::statementAccounts(bool midMonth, QList<int>* accounts)
{
    accounts->clear();
    QList<StatementAccount> candidates;
    if (!statementCandidates(midMonth, &candidates))
        return false;
    for (const StatementAccount& row : candidates) {
        double owed = 0;
        // Each candidate costs one balance query. A failed one drops only that account and the
        // loop goes on, so a true result does not mean that every balance could be read.
        if (balance(row.account, &owed) && statementDue(row.cycle, midMonth, owed))
            accounts->append(row.account);
    }
    return true;
}

bool MailQueries::dueVaccinations(bool withName, int count, const QDate& today, QList<DueVaccination>* rows)
{
    rows->clear();
    QSqlQuery query;
    const QString columns = withName ? QStringLiteral("Patient.Name,") : QString();
    // With count 3 the last condition admits rows with NoSent 0, 1 or 2. Only the column list goes
    // in through arg(); the count is bound.
    if (!exec(query,
              QStringLiteral("SELECT %1Patient.AccountNumber,VacHistory.PetNumber,DateDue,LastSent,DateDone,NoSent,"
                             "VacHistory.id FROM VacHistory,Patient WHERE VacHistory.PetNumber=Patient.PetNumber "
                             "AND VacHistory.Status != 'I' AND Patient.Status != 'Y' AND Patient.Status != 'X' "
                             "AND VacHistory.Info != 'C' AND VacHistory.NoSent < ?")
                  .arg(columns),
              {count}))
        return goesOn(query);
    // The optional name comes first and moves the other columns one place: the account is column 0
    // without it and column 1 with it.
    const int o = withName ? 1 : 0;
    while (query.next()) {
        DueVaccination row;
        if (withName)
            row.patientName = Db::storedText(query.value(0));
        row.account = query.value(o).toInt();
        row.pet = query.value(o + 1).toInt();
        row.due = dateOf(query.value(o + 2));
        row.dueText = dateText(query.value(o + 2));
        row.lastSent = dateOf(query.value(o + 3));
        row.done = dateOf(query.value(o + 4));
        row.noSent = query.value(o + 5).toInt();
        row.id = query.value(o + 6).toInt();
        // The target depends on the row's own interval and reminder count, so the window is tested
        // here, after the SQL has narrowed the rows.
        if (ReminderWindow::isDue(row.done, row.due, row.noSent, row.lastSent, today))
            rows->append(row);
    }
    return true;
}

bool MailQueries::countReminder(int id, const QDate& today)
{
    QSqlQuery update;
    // The database raises NoSent itself, so the caller needs no current count. A failure that
    // goesOn() passes over returns true although the row was not changed.
    return exec(update, QStringLiteral("UPDATE VacHistory SET LastSent=?, NoSent=NoSent+1 WHERE id=?"), {day(today), id})
        || goesOn(update);
}

bool MailQueries::reminderSweep(const QDate& today, int count)
{
    QSqlQuery overdue;
    // The comparison is strict: a vaccination due today is not overdue yet.
    if (!exec(overdue, QStringLiteral("UPDATE VacHistory SET Status='O' WHERE Info != 'C' AND DateDue < ?"), {day(today)})
        && !goesOn(overdue))
        return false;
    QSqlQuery ignored;
    // This update must come second. The one above sets "O" without looking at the present status,
    // so a row that fits both conditions ends as "I" only in this order.
    return exec(ignored, QStringLiteral("UPDATE VacHistory SET Status='I' WHERE Info != 'C' AND NoSent > ?"), {count})
        || goesOn(ignored);
}

bool MailQueries::newsletterAccounts(QList<int>* accounts)
{
    accounts->clear();
    QSqlQuery query;
    if (!exec(query, QStringLiteral("SELECT AccountNumber,Email FROM Owner WHERE Popia='Y' ORDER BY Surname")))
        return goesOn(query);
    while (query.next())
        if (Db::storedText(query.value(1)).contains(QLatin1Char('@')))
            accounts->append(query.value(0).toInt());
    return true;
}

bool MailQueries::emailAddresses(QStringList* addresses)
{
    addresses->clear();
    QSqlQuery query;
    if (!exec(query, QStringLiteral("SELECT Email FROM Owner")))
        return goesOn(query);
    while (query.next()) {
        const QString address = Db::storedText(query.value(0)).trimmed();
        if (!address.isEmpty())
            addresses->append(address);
    }
    return true;
}

bool MailQueries::smsClient(int account, SmsClient* client)
{
    *client = SmsClient();
    QSqlQuery query;
    // SmsNumber::column() is an SQL expression and has to be part of the statement text; a bound
    // value would be selected as a plain string.
    if (!exec(query,
              QStringLiteral("SELECT Title,Initials,Surname,%1 FROM Owner WHERE AccountNumber=?").arg(SmsNumber::column()),
              {account}))
        return goesOn(query);
    if (query.next()) {
        client->title = Db::storedText(query.value(0));
        client->initials = Db::storedText(query.value(1));
        client->surname = Db::storedText(query.value(2));
        client->cell = Db::storedText(query.value(3));
    }
    return true;
}

bool MailQueries::bulkSmsReceivers(const QDate& since, QList<SmsReceiver>* receivers)
{
    receivers->clear();
    QSqlQuery query;
    // The IN subquery yields an Owner row once however many ledger rows the account has since the
    // date; a plain join would repeat the receiver for each of them.
    if (!exec(query,
              QStringLiteral("SELECT %1,AccountNumber,Popia FROM Owner WHERE AccountNumber IN "
                             "(SELECT AccountNumber FROM Journal WHERE MyDate>=?)")
                  .arg(SmsNumber::column()),
              {day(since)}))
        return goesOn(query);
    while (query.next()) {
        if (!Db::storedText(query.value(2)).startsWith(QLatin1Char('Y')))
            continue;
        SmsReceiver row;
        row.account = query.value(1).toInt();
        row.cell = Db::storedText(query.value(0));
        receivers->append(row);
    }
    return true;
}

bool MailQueries::clientCell(int account, QString* cell, bool* found)
{
    cell->clear();
    *found = false;
    QSqlQuery query;
    if (!exec(query, QStringLiteral("SELECT %1,AccountNumber FROM Owner WHERE AccountNumber=?").arg(SmsNumber::column()),
              {account}))
        return goesOn(query);
    // *found is kept apart from the number: an Owner row with an empty cell gives true and an
    // empty *cell.
    if (query.next()) {
        *found = true;
        *cell = Db::storedText(query.value(0));
    }
    return true;
}

bool MailQueries::addSmsDocument(const QString& title, const QString& vet, int pet, const QString& contents)
{
    QSqlQuery insert;
    return exec(insert, QStringLiteral("INSERT INTO Documents (Title,Category,Vet,PetNumber,Contents) VALUES (?,?,?,?,?)"),
                {title, QStringLiteral("PATIENT"), Db::notNull(vet), pet, Db::notNull(contents)})
        || goesOn(insert);
}

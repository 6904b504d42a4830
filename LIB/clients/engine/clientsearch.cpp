/*
 * Builds the SQL of the client and patient searches without running it. Each method returns a
 * Statement: the text, the values for its markers, and a flag set when the input cannot match.
 * Markers are positional, so values must be appended in the order in which their question marks
 * appear in the text. Options supply the driver, which decides the dialect, the day that counts as
 * today, and the aged and deceased choices.
 */
#include "clientsearch.h"

#include "database.h"
#include "daterange.h"

namespace {
// These are fifteen columns, with the account number at index 8; byField adds a sixteenth after
// them.
const QString clientColumns = QStringLiteral("Surname,Initials,Title,PhysAddr,PostalAddr,TelHome,TelWork,Notes,"
                                             "Owner.AccountNumber,BadDebt,Discount,MedDiscount,ServDiscount,Cell,HandOver");
// Gives NULL for a client without Journal rows.
const QString latestEntry
    = QStringLiteral("(SELECT MAX(Journal.MyDate) FROM Journal WHERE Journal.AccountNumber=Owner.AccountNumber)");

// With today the 31st and a threshold of 30, the cut-off is the 1st of the same month.
QString cutoff(const ClientSearch::Options& o)
{
    return DateRange::text(o.today.addDays(-o.threshold));
}

// The aged condition: a Journal row of the client dated on or after the cut-off day.
QString recentEntry()
{
    // Begins with AND, so it must follow a condition, and its marker takes the value of cutoff.
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM Journal WHERE Journal.AccountNumber=Owner.AccountNumber"
                          " AND Journal.MyDate>=?)");
}

// The typed text as searched: blanks at both ends removed, and without NUL (no stored name holds
// one; PostgreSQL's driver would cut its statement there).
QString typedText(const QString& text)
{
    // NUL is removed before trimming, so that blanks behind one at either end go as well.
    return QString(text).remove(QChar(0)).trimmed();
}

// The typed text as a LIKE pattern: MySQL and PostgreSQL take a backslash in a pattern as an
// escape, so a backslash that was typed is doubled to match itself ("%" and "_" stay wildcards).
QString likeText(const QString& driver, const QString& text)
{
    QString pattern = typedText(text);
    // SQLite's LIKE has no escape character by default, so there a single backslash already
    // matches itself.
    if (!Db::isSqlite(driver))
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return pattern;
}

// The text ends in AND, so a condition must follow it. Status 'X' is left out in both cases.
QString patientFilter(const ClientSearch::Options& o)
{
    return o.showDeceased ? QStringLiteral("Status!='X' AND ") : QStringLiteral("Status!='X' AND Status='A' AND ");
}
} // namespace

// Accepts only 0 to 9: a sign, a blank or a digit of another script gives false, as does an empty
// text.
bool ClientSearch::isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Days from the given date up to the bound day: from the 1st to the 31st is 30. PostgreSQL gets a
// whole number by subtracting two dates, and the cast makes the bound text one.
QString ClientSearch::daysSince(const QString& driver, const QString& dateExpression)
{
    if (Db::isPostgres(driver))
        return QStringLiteral("(CAST(? AS DATE) - ") + dateExpression + QLatin1Char(')');
    return QStringLiteral("DATEDIFF(?, ") + dateExpression + QLatin1Char(')');
}

QString ClientSearch::like(const QString& driver)
{
    return Db::isPostgres(driver) ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
}

// Finds clients whose chosen field begins with the text. When aged, the values are today for the
// extra column, then the search value, then the cut-off, matching their places in the SQL.
ClientSearch::Statement ClientSearch::byField(Field field, const QString& text, const Options& o)
{
    Statement s;
    s.sql = QStringLiteral("SELECT ") + clientColumns;
    if (o.aged) {
        s.sql += QLatin1Char(',') + daysSince(o.driver, latestEntry);
        s.values << DateRange::text(o.today);
    } else {
        // A constant keeps the number of columns the same when no days are computed.
        s.sql += QStringLiteral(",0");
    }
    s.sql += QStringLiteral(" FROM Owner WHERE ");

    const QString pattern = likeText(o.driver, text) + QLatin1Char('%');
    const QString op = like(o.driver);
    bool ordered = true;
    switch (field) {
    case Surname:
        // PostgreSQL: the case-blind match in the form its surname index (on LOWER(Surname),
        // pattern operators) serves; ILIKE cannot use an index.
        if (Db::isPostgres(o.driver))
            s.sql += QStringLiteral("LOWER(Surname) LIKE LOWER(?)");
        else
            s.sql += QStringLiteral("Surname ") + op + QStringLiteral(" ?");
        break;
    case Account: {
        bool ok = false;
        const int account = typedText(text).toInt(&ok);
        // Text such as "12a" is no number: account is then 0 and the statement is flagged, but it
        // still gets its condition and value.
        if (!ok)
            s.nothing = true;
        s.sql += QStringLiteral("Owner.AccountNumber = ?");
        s.values << account;
        ordered = false;
        break;
    }
    case Initials:
        s.sql += QStringLiteral("Initials ") + op + QStringLiteral(" ?");
        break;
    case Title:
        s.sql += QStringLiteral("Title ") + op + QStringLiteral(" ?");
        break;
    case TelHome:
        // Blanks are dropped on both sides, so typing "012 34" finds a stored "0123 45".
        s.sql += QStringLiteral("(REPLACE(TelHome, ' ', '') LIKE REPLACE(?, ' ', ''))");
        break;
    case TelWork:
        s.sql += QStringLiteral("(REPLACE(TelWork, ' ', '') LIKE REPLACE(?, ' ', ''))");
        break;
    case Cell:
        s.sql += QStringLiteral("(REPLACE(Cell, ' ', '') LIKE REPLACE(?, ' ', ''))");
        break;
    case Physical:
        s.sql += QStringLiteral("PhysAddr ") + op + QStringLiteral(" ?");
        break;
    case Postal:
        s.sql += QStringLiteral("PostalAddr ") + op + QStringLiteral(" ?");
        break;
    }
    // The account case has already bound its number; a pattern as well would be one value too
    // many.
    if (field != Account)
        s.values << pattern;
    if (o.aged) {
        s.sql += recentEntry();
        s.values << cutoff(o);
    }
    if (ordered)
        s.sql += QStringLiteral(" ORDER BY Surname");
    return s;
}

// Returns the plain columns, without the days that byField adds.
ClientSearch::Statement ClientSearch::byAccount(int account, const Options& o)
{
    Statement s;
    s.sql = QStringLiteral("SELECT ") + clientColumns + QStringLiteral(" FROM Owner WHERE Owner.AccountNumber = ?");
    s.values << account;
    if (o.aged) {
        s.sql += recentEntry();
        s.values << cutoff(o);
    }
    return s;
}

ClientSearch::Statement ClientSearch::bySurname(const QString& text, const Options& o)
{
    Statement s;
    s.sql = QStringLiteral("SELECT ") + clientColumns + QStringLiteral(" FROM Owner WHERE Surname ") + like(o.driver)
        + QStringLiteral(" ?");
    s.values << likeText(o.driver, text) + QLatin1Char('%');
    if (o.aged) {
        s.sql += recentEntry();
        s.values << cutoff(o);
    }
    s.sql += QStringLiteral(" ORDER BY Surname");
    return s;
}

// Takes no options, so an account without recent entries is still found.
ClientSearch::Statement ClientSearch::forInvoice(int account)
{
    Statement s;
    s.sql = QStringLiteral("SELECT ") + clientColumns + QStringLiteral(" FROM Owner WHERE Owner.AccountNumber = ?");
    s.values << account;
    return s;
}

// No "%" is added, so the whole name must match unless the user types a wildcard.
ClientSearch::Statement ClientSearch::byPatient(const QString& text, const Options& o)
{
    Statement s;
    const QString name = typedText(text);
    s.nothing = name.isEmpty();
    s.sql = QStringLiteral("SELECT DISTINCT AccountNumber,Name FROM Patient WHERE ") + patientFilter(o);
    bool number = false;
    // Typing "4021" looks for that patient number as well as the name. Digits too long for 64 bits
    // leave number false, and only the name is searched.
    const qint64 pet = isDigits(name) ? name.toLongLong(&number) : 0;
    if (number) {
        s.sql += QStringLiteral("(PetNumber=? OR Name ") + like(o.driver) + QStringLiteral(" ?)");
        s.values << pet << likeText(o.driver, name);
    } else {
        s.sql += QStringLiteral("Name ") + like(o.driver) + QStringLiteral(" ?");
        s.values << likeText(o.driver, name);
    }
    return s;
}

ClientSearch::Statement ClientSearch::byIdScanner(const QString& text, const Options& o)
{
    Statement s;
    s.sql = QStringLiteral("SELECT AccountNumber FROM Patient WHERE ") + patientFilter(o) + QStringLiteral("IDno = ?");
    s.values << typedText(text);
    return s;
}

// The breed must be equal, while the colour is optional and may hold wildcards.
ClientSearch::Statement ClientSearch::byBreed(const QString& breed, const QString& colour, const Options& o)
{
    Statement s;
    s.sql = QStringLiteral("SELECT DISTINCT AccountNumber FROM Patient WHERE ") + patientFilter(o) + QStringLiteral("Breed = ?");
    s.values << typedText(breed);
    if (!colour.isEmpty()) {
        s.sql += QStringLiteral(" AND Colour ") + like(o.driver) + QStringLiteral(" ?");
        s.values << likeText(o.driver, colour);
    }
    return s;
}

// The patient number is part of the DISTINCT row, so an account comes back once for each matching
// patient.
ClientSearch::Statement ClientSearch::byColour(const QString& colour, const Options& o)
{
    Statement s;
    s.sql = QStringLiteral("SELECT DISTINCT AccountNumber,PetNumber FROM Patient WHERE ") + patientFilter(o)
        + QStringLiteral("Colour = ?");
    s.values << typedText(colour);
    return s;
}

int ClientSearch::clientCheckBatch()
{
    return 500;
}

// Three accounts give "IN (?,?,?)". An empty list gives "IN ()", which MySQL and PostgreSQL
// reject, so test the nothing flag before running it. Aged only adds the days here; it does not
// filter the clients.
ClientSearch::Statement ClientSearch::clientCheck(const QList<int>& accounts, const Options& o)
{
    Statement s;
    s.nothing = accounts.isEmpty();
    if (o.aged) {
        s.sql = QStringLiteral("SELECT Surname,AccountNumber,") + daysSince(o.driver, latestEntry);
        s.values << DateRange::text(o.today);
    } else {
        s.sql = QStringLiteral("SELECT Surname,AccountNumber,0");
    }
    QStringList marks;
    for (const int account : accounts) {
        marks << QStringLiteral("?");
        s.values << account;
    }
    s.sql += QStringLiteral(" FROM Owner WHERE AccountNumber IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return s;
}

ClientSearch::Statement ClientSearch::patients(int account, const Options& o)
{
    Statement s;
    // The last three columns, at indexes 11 to 13, are the status of the latest vaccination, or
    // NULL without one, and two flags of 1 or 0. LIMIT 1 is needed because a subquery used as a
    // column may return only one row.
    s.sql = QStringLiteral(
        "SELECT Name,PetNumber,IDno,Species,Breed,Sex,Colour,BirthDay,Status,Danger,Weight,"
        "(SELECT VacHistory.Status FROM VacHistory WHERE VacHistory.PetNumber=Patient.PetNumber ORDER BY DateDone DESC LIMIT 1),"
        "CASE WHEN EXISTS (SELECT 1 FROM Invoice WHERE Invoice.Status='P' AND Invoice.PetNumber=Patient.PetNumber) THEN 1 ELSE 0 END,"
        "CASE WHEN EXISTS (SELECT 1 FROM HospitalQ WHERE HospitalQ.PetNumber=Patient.PetNumber AND HospitalQ.Status!='C') "
        "THEN 1 ELSE 0 END "
        "FROM Patient WHERE AccountNumber=? AND Status!='X'");
    if (!o.showDeceased)
        s.sql += QStringLiteral(" AND Status='A' ");
    s.sql += QStringLiteral(" ORDER BY Name");
    s.values << account;
    return s;
}

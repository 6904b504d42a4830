// The statements of the reception window's client searches, with their bound values; plain
// functions, no widgets.
//
// A client statement yields client rows of the loader's shape: Surname, Initials, Title,
// PhysAddr, PostalAddr, TelHome, TelWork, Notes, AccountNumber, BadDebt, Discount, MedDiscount,
// ServDiscount, Cell, HandOver and, in the aged form of a field search, a 16th column: the days
// from the clock's today back to the client's latest Journal row. The aged form ("Ignore Aged"
// on) finds only clients with a Journal row dated at most `threshold` days before today.
//
// Texts are matched as typed (blanks at both ends and any NUL removed); "%" and "_" stay
// wildcards, a backslash matches itself on every dialect. A
// client field or an address matches from its start, a telephone number from its start with
// blanks ignored on both sides, an account number exactly. PostgreSQL compares the texts
// without regard to case (ILIKE), as LIKE does on MySQL and SQLite.
#ifndef CLIENTSEARCH_H
#define CLIENTSEARCH_H

#include <QDate>
#include <QString>
#include <QVariantList>

namespace ClientSearch {

struct Statement {
    QString sql;
    QVariantList values;
    bool nothing = false; // the search cannot match anything: no statement is run
};

// The search's settings: the driver ("QSQLITE" ...), "Ignore Aged" and its day count, today.
struct Options {
    QString driver;
    bool aged = false;
    int threshold = 365;
    QDate today;
    bool showDeceased = false; // "Show Deceased/Ignored": patients of every status but "X"
};

// The client-frame fields, in the order in which the search tests their focus.
enum Field { Surname, Account, Initials, Title, TelHome, TelWork, Cell, Physical, Postal };

// The field search (the "&Find" button and Return in a field).
Statement byField(Field field, const QString& text, const Options& options);
// One entry of the surname list: its account (browse mode).
Statement byAccount(int account, const Options& options);
// A surname typed over the list (listing mode).
Statement bySurname(const QString& text, const Options& options);
// The client of a found invoice (no aged form).
Statement forInvoice(int account);

// The first statements of the patient-attribute searches; column 0 is the account number
// (searchByPatient also yields the name in column 1).
Statement byPatient(const QString& text, const Options& options);
Statement byIdScanner(const QString& text, const Options& options);
Statement byBreed(const QString& breed, const QString& colour, const Options& options);
Statement byColour(const QString& colour, const Options& options);
// The client check of a patient-attribute search for a few accounts at once: Surname,
// AccountNumber and the days since the latest Journal row (0 in the plain form; NULL in the aged
// form when there is none), one row per account that has an Owner row.
Statement clientCheck(const QList<int>& accounts, const Options& options);
// How many accounts one client check takes at most.
int clientCheckBatch();

// The patients of an account for the patient list: Name, PetNumber, IDno, Species, Breed, Sex,
// Colour, BirthDay, Status, Danger, Weight, the latest vaccination's status (NULL without one),
// 1 with a pending invoice, 1 while in hospital.
Statement patients(int account, const Options& options);

// The whole-number text a search takes as a number: ASCII digits only, at least one.
bool isDigits(const QString& text);
// The days from the bound date (the first bound value) back to the date expression, in the
// dialect's form.
QString daysSince(const QString& driver, const QString& dateExpression);
// "LIKE", or "ILIKE" on PostgreSQL.
QString like(const QString& driver);
}

#endif

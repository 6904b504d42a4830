// The lines of invoices as the documents list them, read from InvoiceItem itself: one
// invoice's lines in the order they were entered (the invoice, quote and return documents,
// the statement's invoice detail), or the lines of a patient's processed invoices (the
// histories). Widget-free: QtCore and QtSql only.
//
// Each value comes as the driver gives it (numbers and dates as QVariant, texts decoded as
// stored), so every document turns them into text as it always has. The reads run outside a
// transaction through Db::select: after a lost connection the read runs once more on the
// connection opened again. A read that fails gives false and leaves the query with its error
// and statement for the caller to show; it never reads as "no lines".
#ifndef INVOICELINES_H
#define INVOICELINES_H

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class InvoiceLines
{
public:
    struct Line {
        int number = 0;  // MyNumber: the order of entry
        int invoice = 0; // InvoiceNumber
        QVariant date;   // MyDate
        QString vet;     // as stored
        QString vetUpper; // the database's UPPER(Vet)
        QVariant quantity, price, discount;
        QString category, code, description, descriptionAlt, uom, uomAlt, tax1, tax2;
    };

    // Which of a patient's lines a history lists.
    enum class Kind { All, Medical, Vaccination };

    // The lines of one invoice (also a quote or a return), in MyNumber order.
    static bool ofInvoice(QSqlQuery& query, int invoice, QList<Line>* lines);

    // The lines of the patient's processed invoices (those with a Journal row "I"): newest
    // first, within one date the newest invoice first and its lines in the order entered; or
    // oldest first (date, then MyNumber).
    static bool ofPatientProcessed(QSqlQuery& query, int pet, Kind kind, bool oldestFirst, QList<Line>* lines);

    // The numbers of the invoices that have lines of the kind for the patient (processed or not)
    // as a subquery with one placeholder, the pet, to follow "InvoiceNumber IN ".
    static QString patientInvoices(Kind kind);

private:
    static bool read(QSqlQuery& query, const QString& sql, const QVariantList& values, QList<Line>* lines);
};

#endif

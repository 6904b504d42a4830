/*
 * Reads invoice lines from InvoiceItem, either those of one invoice or those of a patient's
 * invoices that have an invoice row in Journal. The two public reads build the SQL and bind one
 * number; read() runs it, copies the rows and tells success from failure. patientCondition() gives
 * the history read and the subquery the same filter, so both agree on what a kind covers.
 */
#include "invoicelines.h"

#include <QSqlError>

#include "dbreconnect.h"
#include "ledgerrules.h"
#include "storedtext.h"

namespace {
// The columns of every read, in this order.
const char* const columns = "t.MyNumber,t.InvoiceNumber,t.MyDate,t.Vet,UPPER(t.Vet),t.Quantity,t.Price,t.Discount,"
                            "t.Category,t.Code,t.Description,t.Description_A,t.UnitOfMeasure,t.UnitOfMeasure_A,t.Tax1,t.Tax2";

// The condition of a history's lines on InvoiceItem t (the pet is bound).
QString patientCondition(InvoiceLines::Kind kind)
{
    // Every branch holds exactly one placeholder, which is why the callers bind just the pet. In
    // SQL a NULL category is not unequal to 'Goods', so the medical history leaves such a line
    // out.
    switch (kind) {
    case InvoiceLines::Kind::Medical:
        return QStringLiteral("t.PetNumber=? AND t.Category!='Goods'");
    case InvoiceLines::Kind::Vaccination:
        return QStringLiteral("t.PetNumber=? AND t.Category='Vaccination'");
    case InvoiceLines::Kind::All:
        break;
    }
    return QStringLiteral("t.PetNumber=?");
}
} // namespace

bool InvoiceLines::read(QSqlQuery& query, const QString& sql, const QVariantList& values, QList<Line>* lines)
{
    // Cleared before the query runs, so that a failed select cannot leave the lines of an earlier
    // read in the list.
    lines->clear();
    query.setForwardOnly(true);
    if (!Db::select(query, sql, values))
        return false;
    while (query.next()) {
        Line l;
        // The indexes follow the order of the columns text above; a column put in the middle there
        // shifts every index after it.
        l.number = query.value(0).toInt();
        l.invoice = query.value(1).toInt();
        l.date = query.value(2);
        l.vet = Db::storedText(query.value(3));
        l.vetUpper = Db::storedText(query.value(4));
        l.quantity = query.value(5);
        l.price = query.value(6);
        l.discount = query.value(7);
        l.category = Db::storedText(query.value(8));
        l.code = Db::storedText(query.value(9));
        l.description = Db::storedText(query.value(10));
        l.descriptionAlt = Db::storedText(query.value(11));
        l.uom = Db::storedText(query.value(12));
        l.uomAlt = Db::storedText(query.value(13));
        l.tax1 = Db::storedText(query.value(14));
        l.tax2 = Db::storedText(query.value(15));
        lines->append(l);
    }
    // A read that broke off half-way is no list of lines.
    if (query.lastError().type() != QSqlError::NoError) {
        lines->clear();
        return false;
    }
    query.finish();
    return true;
}

bool InvoiceLines::ofInvoice(QSqlQuery& query, int invoice, QList<Line>* lines)
{
    return read(query,
                QStringLiteral("SELECT %1 FROM InvoiceItem t WHERE t.InvoiceNumber=? ORDER BY t.MyNumber").arg(QLatin1String(columns)),
                {invoice}, lines);
}

bool InvoiceLines::ofPatientProcessed(QSqlQuery& query, int pet, Kind kind, bool oldestFirst, QList<Line>* lines)
{
    const QString order = oldestFirst ? QStringLiteral("t.MyDate ASC, t.MyNumber ASC")
                                      : QStringLiteral("t.MyDate DESC, t.InvoiceNumber DESC, t.MyNumber ASC");
    // EXISTS instead of a join keeps each line single even when an invoice has several matching
    // Journal rows.
    return read(query,
                QStringLiteral("SELECT %1 FROM InvoiceItem t WHERE %2 AND EXISTS (SELECT 1 FROM Journal j WHERE "
                               "j.MyNumber=t.InvoiceNumber AND %4) ORDER BY %3")
                    .arg(QLatin1String(columns), patientCondition(kind), order,
                         LedgerRules::is(LedgerCode::Invoice, QStringLiteral("j"))),
                {pet}, lines);
}

QString InvoiceLines::patientInvoices(Kind kind)
{
    return QStringLiteral("(SELECT DISTINCT t.InvoiceNumber FROM InvoiceItem t WHERE %1)").arg(patientCondition(kind));
}

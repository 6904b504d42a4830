/*
 * Keeps the table names in function-local static lists, built on first call and returned by
 * reference, so schemaName() searches the same list that names() hands out.
 */
#include "schematables.h"

const QStringList& SchemaTables::names()
{
    static const QStringList tables{
        "Attachments", "breeds", "Consult", "ConsultQ", "Diagnosis", "Goods", "Hospital", "HospitalQ",
        "Injection", "Invoice", "InvoiceItem", "Journal", "Lab", "Medication", "TheatreQ", "RxQ",
        "MiscQ", "Owner", "Patient", "Permissions", "Proc", "Receipt", "Supply", "SysInfo",
        "VacHistory", "Vaccination", "ImageBlobs", "Images", "AutoProc", "AutoProcContents",
        "Operators", "Diary", "Documents", "Interest", "StockTrace", "StockTraceItem", "Labels",
        "WeightHistory",
    };
    return tables;
}

const QStringList& SchemaTables::queueTables()
{
    // Repeats five entries of names(), so a renamed queue must change in both lists.
    static const QStringList tables{"TheatreQ", "MiscQ", "HospitalQ", "ConsultQ", "RxQ"};
    return tables;
}

QString SchemaTables::schemaName(const QString& anyCase)
{
    // "rxq" matches "RxQ" and returns that spelling; an unlisted name falls through to the null
    // string.
    for (const QString& name : names())
        if (name.compare(anyCase, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

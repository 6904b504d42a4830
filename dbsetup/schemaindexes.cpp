// The secondary indexes of the schema: the one place where the suite names them. Each row gives
// the index's columns per dialect; an empty column text means the dialect has no such index
// (MySQL's script already declares it as a key, or the dialect cannot use it).
#include "dbschema.h"

namespace {

struct IndexRow {
    const char* name;
    const char* table;
    const char* mysql;
    const char* sqlite;
    const char* postgres;
};

// MySQL's own keys (script): Journal report_key (AccountNumber,MyDate) and primary key
// (MyNumber,Description), InvoiceItem report_key (Category,MyDate), Owner_index, Patient_index,
// Receipt_index; PostgreSQL has Owner_index, Patient_index and Receipt_index too.
const IndexRow indexRows[] = {
    // The ledger: account histories and balances, documents by number, periods, open rows.
    // The account index carries what a balance sums and what the debtors' and month end's
    // grouped passes read (code, amount, rounding, status), so they read the index alone, in
    // account order; MySQL keeps its report_key (AccountNumber,MyDate) beside it.
    {"ix_journal_account", "Journal", "AccountNumber,MyDate,Description,Amount,Rounding,Status",
     "AccountNumber,MyDate,Description,Amount,Rounding,Status", "AccountNumber,MyDate,Description,Amount,Rounding,Status"},
    {"ix_journal_number", "Journal", "", "MyNumber,Description", "MyNumber,Description"},
    {"ix_journal_date", "Journal", "MyDate", "MyDate", "MyDate"},
    // The ledger by date with what the period reads sum (code, account, amount, rounding,
    // status): the month end's debtors read the rows since the month, its daily totals the
    // month's rows, each from the index alone and only over its range of dates.
    {"ix_journal_period", "Journal", "MyDate,Description,AccountNumber,Amount,Rounding,Status",
     "MyDate,Description,AccountNumber,Amount,Rounding,Status",
     "MyDate,Description,AccountNumber,Amount,Rounding,Status"},
    // The same by code first: a period's rows of one code (the month's invoices and receipts,
    // the invoices of the months before it) without the other codes' rows of those days. Not on
    // SQLite, whose planner, without statistics, took it for statements that name a code and
    // have a better index.
    {"ix_journal_code", "Journal", "Description,MyDate,AccountNumber,Amount,Rounding,Status", "",
     "Description,MyDate,AccountNumber,Amount,Rounding,Status"},
    {"ix_journal_status", "Journal", "Status", "Status", "Status"},
    // An account's open invoices, which its history lists whatever the period.
    {"ix_journal_open", "Journal", "AccountNumber,Description,CrossRef", "AccountNumber,Description,CrossRef",
     "AccountNumber,Description,CrossRef"},
    // Invoice lines: by invoice, by patient, by category and period, by item.
    {"ix_invoiceitem_invoice", "InvoiceItem", "InvoiceNumber", "InvoiceNumber", "InvoiceNumber"},
    {"ix_invoiceitem_pet", "InvoiceItem", "PetNumber", "PetNumber", "PetNumber"},
    {"ix_invoiceitem_category", "InvoiceItem", "", "Category,MyDate", "Category,MyDate"},
    // An item's lines carry their quantity and invoice: the stock level from the trace reads
    // the index alone.
    {"ix_invoiceitem_item", "InvoiceItem", "Category,Code,MyDate,Quantity,InvoiceNumber", "Category,Code,MyDate,Quantity,InvoiceNumber",
     "Category,Code,MyDate,Quantity,InvoiceNumber"},
    // Invoices: pending ones of a patient, an account's, a period's.
    {"ix_invoice_status", "Invoice", "Status,PetNumber", "Status,PetNumber", "Status,PetNumber"},
    {"ix_invoice_account", "Invoice", "AccountNumber", "AccountNumber", "AccountNumber"},
    {"ix_invoice_pet", "Invoice", "PetNumber", "PetNumber", "PetNumber"},
    {"ix_invoice_date", "Invoice", "MyDate", "MyDate", "MyDate"},
    // Receipts.
    {"ix_receipt_date", "Receipt", "", "MyDate", ""},
    {"ix_receipt_account", "Receipt", "AccountNumber", "AccountNumber", "AccountNumber"},
    // Clients and patients: the searches (SQLite's LIKE needs the case-blind collation), the
    // telephone test, an account's patients.
    // PostgreSQL's Owner_index compares by the database's collation, which LIKE cannot use for a
    // prefix: the pattern operators can, on the lower-cased surname the case-blind search
    // compares (LOWER(Surname) LIKE LOWER(?)).
    {"ix_owner_surname", "Owner", "", "Surname COLLATE NOCASE", "LOWER(Surname) varchar_pattern_ops"},
    {"ix_owner_telhome", "Owner", "TelHome(20)", "TelHome", "TelHome"},
    {"ix_patient_name", "Patient", "", "Name COLLATE NOCASE", "LOWER(Name) varchar_pattern_ops"},
    {"ix_patient_account", "Patient", "AccountNumber", "AccountNumber", "AccountNumber"},
    // A patient's vaccinations and weighings.
    {"ix_vachistory_pet", "VacHistory", "PetNumber", "PetNumber", "PetNumber"},
    {"ix_weighthistory_pet", "WeightHistory", "PetNumber,DateDone", "PetNumber,DateDone", "PetNumber,DateDone"},
    // Rx labels of an invoice.
    {"ix_labels_invoice", "Labels", "InvoiceNumber", "InvoiceNumber", "InvoiceNumber"},
    // The stock trace: an item's movements, a receipt's lines.
    {"ix_stocktraceitem_item", "StockTraceItem", "Category,Code,Quantity", "Category,Code,Quantity", "Category,Code,Quantity"},
    {"ix_stocktraceitem_trace", "StockTraceItem", "TraceNumber", "TraceNumber", "TraceNumber"},
    // A client's or patient's appointments and pictures: a merge moves them without reading
    // (and on MariaDB locking) the whole table.
    {"ix_diary_account", "Diary", "AccountNumber", "AccountNumber", "AccountNumber"},
    {"ix_diary_pet", "Diary", "PetNumber", "PetNumber", "PetNumber"},
    {"ix_images_account", "Images", "AccountNumber", "AccountNumber", "AccountNumber"},
    // Filed documents, pictures and their pieces, interest rows.
    {"ix_documents_pet", "Documents", "PetNumber", "PetNumber", "PetNumber"},
    // The shared ("General", "Clinical") rows the document manager lists for every patient:
    // MySQL compares without regard to case; the others index the upper-cased word.
    {"ix_documents_category", "Documents", "Category", "UPPER(Category)", "UPPER(Category)"},
    {"ix_images_pet", "Images", "PetNumber,AccountNumber", "PetNumber,AccountNumber", "PetNumber,AccountNumber"},
    {"ix_imageblobs_id", "ImageBlobs", "id", "id", "id"},
    {"ix_interest_account", "Interest", "AccountNumber", "AccountNumber", "AccountNumber"},
    // A month's interest on arrears (the month end's income), from the index alone.
    {"ix_interest_date", "Interest", "MyDate,D30,D60,D90,D120", "MyDate,D30,D60,D90,D120", "MyDate,D30,D60,D90,D120"},
};

} // namespace

QList<DbSchema::Index> DbSchema::indexes(Dialect dialect)
{
    QList<Index> list;
    for (const IndexRow& row : indexRows) {
        const char* columns = dialect == MySql ? row.mysql : dialect == Sqlite ? row.sqlite : row.postgres;
        if (!*columns)
            continue;
        list << Index{QString::fromLatin1(row.name), QString::fromLatin1(row.table), QString::fromLatin1(columns)};
    }
    return list;
}

QString DbSchema::indexStatement(const Index& index)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index.name, index.table, index.columns);
}

QStringList DbSchema::indexStatements(Dialect dialect)
{
    QStringList statements;
    for (const Index& index : indexes(dialect))
        statements << indexStatement(index);
    return statements;
}

#include "supplierstore.h"

#include <QSqlQuery>

#include "adminsql.h"
#include "database.h"
#include "storedtext.h"

namespace {
// The values in the order of Company, Contact, Email, Tel, Fax, Cell, PostalAddr, PhysicalAddr,
// Lab; a field left empty is stored as an empty text (the columns are NOT NULL).
QVariantList valuesOf(const SupplierStore::Supplier& s)
{
    QVariantList values;
    for (const QString* field : {&s.company, &s.contact, &s.email, &s.tel, &s.fax, &s.cell, &s.postal, &s.physical})
        values << Db::notNull(field->trimmed());
    values << (s.lab ? QStringLiteral("Y") : QStringLiteral("N"));
    return values;
}

// Deletes one row of the company: MySQL limits the delete itself; SQLite and PostgreSQL name
// one row by its row address.
QString deleteOneStatement()
{
    const QString driver = Db::currentDriver();
    const QString same = AdminSql::exactly(QStringLiteral("Company"));
    if (Db::isMySql(driver))
        return QStringLiteral("DELETE from Supply WHERE ") + same + QStringLiteral(" LIMIT 1");
    const QString address = Db::isPostgres(driver) ? QStringLiteral("ctid") : QStringLiteral("rowid");
    return QStringLiteral("DELETE FROM Supply WHERE %1 IN (SELECT %1 FROM Supply WHERE %2 LIMIT 1)").arg(address, same);
}
} // namespace

bool SupplierStore::all(QList<QStringList>* rows, QSqlQuery* failed)
{
    QSqlQuery query;
    if (!AdminSql::run(
            query,
            QStringLiteral(
                "SELECT  Company,Contact,Email,Tel,Fax,Cell,PostalAddr,PhysicalAddr, Lab FROM Supply ORDER BY "
                "Company"),
            {}, failed))
        return false;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < 9; ++i)
            row << Db::storedText(query.value(i));
        *rows << row;
    }
    return true;
}

bool SupplierStore::add(const Supplier& supplier, QSqlQuery* failed)
{
    QSqlQuery insert;
    return AdminSql::run(
        insert,
        QStringLiteral("INSERT INTO  Supply (Company, Contact, Email, Tel, Fax, Cell, PostalAddr, PhysicalAddr, Lab) "
                       "values (?,?,?,?,?,?,?,?,?)"),
        valuesOf(supplier), failed);
}

bool SupplierStore::update(const QString& company, const Supplier& supplier, QSqlQuery* failed)
{
    QSqlQuery update;
    return AdminSql::run(
        update,
        QStringLiteral(
            "UPDATE Supply SET Company=?,Contact=?,Email=?,Tel=?,Fax=?,Cell=?,PostalAddr=?,PhysicalAddr=?,Lab=? "
            "WHERE ")
            + AdminSql::exactly(QStringLiteral("Company")),
        valuesOf(supplier) << company, failed);
}

bool SupplierStore::remove(const QString& company, QSqlQuery* failed)
{
    QSqlQuery remove;
    return AdminSql::run(remove, deleteOneStatement(), {company}, failed);
}

// The suppliers (table Supply), without widgets. The table has no key: a supplier is found by its
// name, compared exactly on every dialect (MariaDB compares text without regard to case; its
// statements compare the bytes). A failed statement leaves its query in *failed (the page shows it).
#ifndef SUPPLIERSTORE_H
#define SUPPLIERSTORE_H

#include <QList>
#include <QString>
#include <QStringList>

class QSqlQuery;

class SupplierStore
{
public:
    struct Supplier {
        QString company;
        QString contact;
        QString email;
        QString tel;
        QString fax;
        QString cell;
        QString postal;
        QString physical;
        bool lab = false;
    };
    // Every supplier in order of name, each as its nine stored texts: Company, Contact, Email,
    // Tel, Fax, Cell, PostalAddr, PhysicalAddr, Lab.
    static bool all(QList<QStringList>* rows, QSqlQuery* failed = nullptr);
    // Adds the supplier (its texts trimmed).
    static bool add(const Supplier& supplier, QSqlQuery* failed = nullptr);
    // Stores the supplier over every row of that company name.
    static bool update(const QString& company, const Supplier& supplier, QSqlQuery* failed = nullptr);
    // Deletes one row of that company name (two rows of one name may exist: only one goes).
    static bool remove(const QString& company, QSqlQuery* failed = nullptr);
};

#endif

// The "&Suppliers" page: table Supply (no key; a supplier is found by its name, compared
// exactly on every dialect).
#include "admin.h"

#include <QApplication>
#include <QSqlQuery>

#include "adminsql.h"
#include "database.h"
#include "dialogseam.h"
#include "dispensestore.h"
#include "ovlistitem.h"
#include "utility.h"

namespace {
// The form's values in the order of Company, Contact, Email, Tel, Fax, Cell, PostalAddr,
// PhysicalAddr, Lab.
QVariantList formValues(Admin& a)
{
    return {a.company_tf->text().trimmed(), a.contact_tf->text().trimmed(), a.email_tf->text().trimmed(),
        a.phone_tf->text().trimmed(), a.fax_tf->text().trimmed(), a.cell_tf->text().trimmed(),
        a.postal_tf->toPlainText().trimmed(), a.collection_tf->toPlainText().trimmed(),
        a.lab_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N")};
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

void Admin::refreshSuppliers()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT  Company,Contact,Email,Tel,Fax,Cell,PostalAddr,PhysicalAddr, Lab FROM Supply ORDER BY "
                                   "Company"))) {
        utils->showDBError(query);
        QApplication::restoreOverrideCursor();
        return;
    }
    const bool sorting = supply_list->isSortingEnabled();
    supply_list->setSortingEnabled(false);
    supply_list->clear();
    QTreeWidgetItem* last = nullptr;
    while (query.next()) {
        auto* row = new OvListItem(supply_list, last);
        row->setMultiLinesEnabled(true);
        for (int i = 0; i < 9; ++i)
            row->setText(i, Utility::storedText(query.value(i)));
        last = row;
    }
    supply_list->setSortingEnabled(sorting);
    QApplication::restoreOverrideCursor();
}

void Admin::supplierSelected(QTreeWidgetItem* item)
{
    if (!item || !item->isSelected())
        return;
    supply_list->setFocus();
    company_tf->setText(item->text(0));
    contact_tf->setText(item->text(1));
    email_tf->setText(item->text(2));
    phone_tf->setText(item->text(3));
    fax_tf->setText(item->text(4));
    cell_tf->setText(item->text(5));
    postal_tf->setPlainText(item->text(6));
    collection_tf->setPlainText(item->text(7));
    lab_tb->setChecked(item->text(8).trimmed() == QLatin1String("Y"));
}

void Admin::clearSupply()
{
    company_tf->clear();
    contact_tf->clear();
    phone_tf->clear();
    fax_tf->clear();
    postal_tf->clear();
    collection_tf->clear();
    email_tf->clear();
    cell_tf->clear();
}

void Admin::newSupplier()
{
    const QString caption = tr("Add Supplier");
    if (!confirmed(caption, tr("Confirm that you will add %1\nto the list of suppliers with the details shown.").arg(company_tf->text())))
        return;
    QSqlQuery insert;
    if (!DispenseStore::select(insert,
            QStringLiteral("INSERT INTO  Supply (Company, Contact, Email, Tel, Fax, Cell, PostalAddr, PhysicalAddr, Lab) "
                           "values (?,?,?,?,?,?,?,?,?)"),
            formValues(*this)))
        utils->showDBError(insert);
    refreshSuppliers();
}

void Admin::updateSupplier()
{
    const QString caption = tr("Update Supplier");
    QTreeWidgetItem* row = supply_list->currentItem();
    if (!row) {
        DialogSeam::warning(this, caption, tr("You have not selected a valid supplier. Try again."));
        return;
    }
    const QString company = row->text(0);
    if (!confirmed(caption, tr("Confirm that you will update %1\nin the list of suppliers with the details shown.").arg(company)))
        return;
    QSqlQuery update;
    if (!DispenseStore::select(update,
            QStringLiteral("UPDATE Supply SET Company=?,Contact=?,Email=?,Tel=?,Fax=?,Cell=?,PostalAddr=?,PhysicalAddr=?,Lab=? "
                           "WHERE ")
                + AdminSql::exactly(QStringLiteral("Company")),
            formValues(*this) << company))
        utils->showDBError(update);
    refreshSuppliers();
}

void Admin::deleteSupplier()
{
    const QString caption = tr("Delete Supplier");
    QTreeWidgetItem* row = supply_list->currentItem();
    if (!row) {
        DialogSeam::warning(this, caption, tr("You have not selected a valid supplier. Try again."));
        return;
    }
    const QString company = row->text(0);
    if (!confirmed(caption, tr("Confirm that you will delete %1\nfrom the list of suppliers.").arg(company)))
        return;
    QSqlQuery remove;
    if (!DispenseStore::select(remove, deleteOneStatement(), {company}))
        utils->showDBError(remove);
    refreshSuppliers();
}

// The "&Suppliers" page: table Supply (no key; a supplier is found by its name, compared
// exactly on every dialect).
#include "admin.h"

#include <QApplication>
#include <QSqlQuery>

#include "dialogseam.h"
#include "ovlistitem.h"
#include "supplierstore.h"
#include "utility.h"

namespace {
// The supplier as the form gives it.
SupplierStore::Supplier formValues(Admin& a)
{
    SupplierStore::Supplier s;
    s.company = a.company_tf->text();
    s.contact = a.contact_tf->text();
    s.email = a.email_tf->text();
    s.tel = a.phone_tf->text();
    s.fax = a.fax_tf->text();
    s.cell = a.cell_tf->text();
    // The two addresses come from multi-line fields, so their line breaks are kept in the values.
    s.postal = a.postal_tf->toPlainText();
    s.physical = a.collection_tf->toPlainText();
    s.lab = a.lab_tb->isChecked();
    return s;
}
} // namespace

// The suppliers are read before the list is touched, so after a failed read the old rows stay. A
// successful refresh deletes the old rows, and pointers to them must not be used afterwards.
void Admin::refreshSuppliers()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QList<QStringList> found;
    QSqlQuery failed;
    if (!SupplierStore::all(&found, &failed)) {
        utils->showDBError(failed);
        QApplication::restoreOverrideCursor();
        return;
    }
    const bool sorting = supply_list->isSortingEnabled();
    // Sorting is off while the rows are filled, as a sorted list could move a row when its text is
    // set. Each row goes in after the previous one, and the former setting then returns.
    supply_list->setSortingEnabled(false);
    supply_list->clear();
    QTreeWidgetItem* last = nullptr;
    for (const QStringList& texts : std::as_const(found)) {
        auto* row = new OvListItem(supply_list, last);
        row->setMultiLinesEnabled(true);
        // Each entry must hold at least nine texts, in the column order that supplierSelected
        // reads back: column 0 is the company, 8 the lab flag.
        for (int i = 0; i < 9; ++i)
            row->setText(i, texts.at(i));
        last = row;
    }
    supply_list->setSortingEnabled(sorting);
    QApplication::restoreOverrideCursor();
}

// Fills the form from the list row without a database read, so it shows the state of the last
// refresh.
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
    // The list is read again whether or not the insert succeeded, so it shows what the table
    // holds.
    QSqlQuery failed;
    if (!SupplierStore::add(formValues(*this), &failed))
        utils->showDBError(failed);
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
    // The name comes from the row and not from the form: it finds the stored supplier, while
    // company_tf may already hold a new name.
    const QString company = row->text(0);
    if (!confirmed(caption, tr("Confirm that you will update %1\nin the list of suppliers with the details shown.").arg(company)))
        return;
    QSqlQuery failed;
    if (!SupplierStore::update(company, formValues(*this), &failed))
        utils->showDBError(failed);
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
    // The form plays no part here; the name is copied from the selected row, which the closing
    // refresh deletes.
    const QString company = row->text(0);
    if (!confirmed(caption, tr("Confirm that you will delete %1\nfrom the list of suppliers.").arg(company)))
        return;
    QSqlQuery failed;
    if (!SupplierStore::remove(company, &failed))
        utils->showDBError(failed);
    refreshSuppliers();
}

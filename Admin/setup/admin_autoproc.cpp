// The "&AutoProc" page: automatic procedures (AutoProc) and their lines (AutoProcContents) with
// the current prices of their items. A stored category word names a table only when it is one
// of the nine category tables; any other word shows as a missing item.
#include "admin.h"

#include <QSqlQuery>

#include "autoprocstore.h"
#include "dialogseam.h"
#include "ovlistitem.h"
#include "pricecategory.h"
#include "quantitytext.h"
#include "utility.h"

// Shows the automatic procedures with their priced lines and carries out changes to them through
// AutoProcStore. reloadAutoProcs() fills the list of names and autoProcSelected() loads the lines
// and total of one of them; autoProcContSelected() copies a line into the entry fields. The list
// holds names, not keys, so a change first looks up the key of the current name. The slots that
// change or delete check the selection, ask for confirmation, write, and then read the list or the
// lines again, so the page shows what is stored.
int Admin::procedureKey(const QString& name, bool* ok)
{
    QSqlQuery failed;
    const int key = AutoProcStore::key(name, ok, &failed);
    // The failure is shown here, so callers just test ok and stop. A name that is not found is no
    // failure: ok stays true and the key is -1, which callers that write test separately.
    if (!*ok)
        utils->showDBError(failed);
    return key;
}

// The word comes from the position, not from the translated text in the box. With no entry chosen
// the index is -1 and value() returns an empty string.
QString Admin::autoCategoryWord() const
{
    return PriceCategory::tables().value(auto_combo->currentIndex());
}

// Shows a failed lookup itself, like procedureKey(); callers test ok before they use the code.
QString Admin::itemCodeOf(const QString& category, const QString& description, bool* ok)
{
    QSqlQuery failed;
    const QString code = AutoProcStore::itemCode(category, description, ok, &failed);
    if (!*ok)
        utils->showDBError(failed);
    return code;
}

// Callers rely on this test: once it returns true, proc_list->currentItem() can be used without a
// check for null.
bool Admin::haveProcedure(const QString& caption)
{
    if (proc_list->currentRow() >= 0)
        return true;
    DialogSeam::warning(this, caption, tr("You must select an Automated Procedure first"));
    return false;
}

// The names are read into a local list first, so a failed read leaves the page as it was. After a
// successful one the first procedure is selected, whichever was selected before.
void Admin::reloadAutoProcs()
{
    QStringList names;
    QSqlQuery failed;
    if (!AutoProcStore::names(&names, &failed)) {
        utils->showDBError(failed);
        return;
    }
    // Emptying and filling the list can change its current row, and each change would call
    // autoProcSelected(). The signals are held back, and the former state is put back afterwards
    // instead of simply switching them on.
    const bool blocked = proc_list->blockSignals(true);
    proc_list->clear();
    proc_list->addItems(names);
    proc_list->blockSignals(blocked);
    // The first procedure is loaded by this one direct call. The row is then set with signals
    // blocked, or the same lines would be read a second time.
    autoProcSelected(0);
    proc_list->blockSignals(true);
    proc_list->setCurrentRow(proc_list->count() > 0 ? 0 : -1);
    proc_list->blockSignals(blocked);
}

// item() returns null for a row that does not exist, so index 0 on an empty list is allowed: it
// clears the name and the lines and shows a total of zero.
void Admin::autoProcSelected(int index)
{
    const QListWidgetItem* entry = proc_list->item(index);
    const QString name = entry ? entry->text() : QString();
    proc_tf->setText(name);
    auto_list->clear();
    if (!entry) {
        autoTotal_tf->setText(utils->numStr(0, 2));
        return;
    }
    bool ok = false;
    const int key = procedureKey(name, &ok);
    if (!ok)
        return;

    QList<AutoProcStore::Line> lines;
    QSqlQuery failed;
    // A failed read does not end the method: the lines collected so far are still listed, but the
    // total is written only when the read was complete.
    const bool complete = AutoProcStore::lines(key, &lines, &failed);
    if (!complete)
        utils->showDBError(failed);
    double total = 0;
    QList<QTreeWidgetItem*> rows;
    for (const AutoProcStore::Line& line : std::as_const(lines)) {
        const double linePrice = line.linePrice();
        auto* row = new OvListItem(nullptr, nullptr);
        // The column positions are relied on elsewhere. autoProcContSelected() reads columns 0, 1,
        // 2 and 6, and the update and delete slots take category, quantity and code from 0, 1 and
        // 3 to name the stored line.
        row->setText(0, line.category);
        row->setText(1, QuantityText::shown(line.quantity));
        row->setText(2, line.description);
        row->setText(3, line.code);
        row->setText(4, utils->numStr(line.price, 2));
        row->setText(5, utils->numStr(linePrice, 2));
        row->setText(6, line.charge);
        row->setTextAlignment(1, Qt::AlignCenter);
        row->setTextAlignment(6, Qt::AlignCenter);
        for (int i : {3, 4, 5})
            row->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        rows << row;
        // Adds the price as linePrice() gives it, not the two-decimal text in the row.
        total += linePrice;
    }
    auto_list->addTopLevelItems(rows);
    if (complete)
        autoTotal_tf->setText(utils->numStr(total, 2));
}

void Admin::autoCategorySelected(const QString& category)
{
    // A stored category may be a word that names no table; the combo boxes then stay as they are.
    const int index = PriceCategory::tables().indexOf(category);
    if (index < 0)
        return;
    auto_combo->setCurrentIndex(index);
    QStringList descriptions;
    QSqlQuery failed;
    if (!AutoProcStore::descriptions(category, &descriptions, &failed)) {
        utils->showDBError(failed);
        return;
    }
    auto_desc_combo->clear();
    auto_desc_combo->addItems(descriptions);
}

// The category has to be set first, because that refills auto_desc_combo, in which the description
// is then looked up.
void Admin::autoProcContSelected(QTreeWidgetItem* item)
{
    if (!item || !item->isSelected())
        return;
    auto_list->setFocus();
    autoCategorySelected(item->text(0));
    // -1 means the item is not among the descriptions of its category; the box is then left on its
    // present entry.
    const int description = auto_desc_combo->findText(item->text(2), Qt::MatchExactly);
    if (description >= 0)
        auto_desc_combo->setCurrentIndex(description);
    auto_qty_tf->setText(item->text(1));
    checkBox8->setChecked(item->text(6) == QLatin1String("Y"));
}

void Admin::newAutoProc()
{
    const QString caption = tr("New Auto Procedure");
    bool ok = false;
    const QString name
        = DialogSeam::getText(this, caption, tr("Enter the new Auto Procedure name"), QLineEdit::Normal, QString(), &ok).trimmed();
    // The name was trimmed, so one made of spaces counts as cancelled.
    if (!ok || name.isEmpty()) {
        DialogSeam::information(this, caption, tr("Operation cancelled"));
        return;
    }
    QSqlQuery failed;
    if (!AutoProcStore::add(name, &failed)) {
        utils->showDBError(failed);
        return;
    }
    reloadAutoProcs();
    if (proc_list->count() > 0) {
        // Signals are not blocked here, so moving to the last row loads its lines through
        // currentRowChanged. With a single procedure the row does not change, and
        // reloadAutoProcs() has already loaded it.
        proc_list->setCurrentRow(proc_list->count() - 1);
        proc_list->scrollToItem(proc_list->currentItem());
    }
}

void Admin::updateAutoProc()
{
    const QString caption = tr("Update Automated Procedure");
    if (!haveProcedure(caption))
        return;
    const QString name = proc_list->currentItem()->text();
    // The list still holds the old name while proc_tf holds the new one. Both go into a single
    // arg() call, which fills the two places in one pass, so a "%2" inside the old name is left
    // alone.
    if (!confirmed(caption, tr("Confirm that you wish to rename the Automated Procedure '%1' to '%2'").arg(name, proc_tf->text())))
        return;
    bool ok = false;
    const int key = procedureKey(name, &ok);
    if (!ok || key < 0)
        return;
    QSqlQuery failed;
    if (!AutoProcStore::rename(key, proc_tf->text(), &failed)) {
        utils->showDBError(failed);
        return;
    }
    reloadAutoProcs();
}

void Admin::deleteAutoProc()
{
    const QString caption = tr("Delete Automated Procedure");
    if (!haveProcedure(caption))
        return;
    const QString name = proc_list->currentItem()->text();
    if (!confirmed(caption, tr("Confirm that you wish to delete the Automated Procedure '%1' from the system").arg(name)))
        return;
    bool ok = false;
    const int key = procedureKey(name, &ok);
    if (!ok || key < 0)
        return;
    // remove() reports through a TxResult instead of a query, hence showTxError() here and not
    // showDBError().
    const TxResult result = AutoProcStore::remove(key);
    if (!result) {
        utils->showTxError(result);
        return;
    }
    reloadAutoProcs();
}

void Admin::newAutoProcContents()
{
    const QString caption = tr("New Procedure Composition");
    if (!haveProcedure(caption))
        return;
    if (!confirmed(caption, tr("Confirm that you wish to add the Automated Procedure Composition '%1'").arg(auto_desc_combo->currentText())))
        return;
    bool ok = false;
    const int key = procedureKey(proc_list->currentItem()->text(), &ok);
    if (!ok || key < 0)
        return;
    const QString category = autoCategoryWord();
    // The box offers descriptions but a line stores the item's code, so the code is looked up
    // within the chosen category.
    const QString code = itemCodeOf(category, auto_desc_combo->currentText(), &ok);
    if (!ok)
        return;
    QSqlQuery failed;
    if (!AutoProcStore::addLine(key, category, code, utils->strNum(auto_qty_tf->text()), &failed)) {
        utils->showDBError(failed);
        return;
    }
    // Only the lines are read again, so the selected procedure stays selected; reloadAutoProcs()
    // would go back to the first.
    autoProcSelected(proc_list->currentRow());
}

void Admin::updateAutoProcContents()
{
    const QString caption = tr("Update Procedure Composition");
    QTreeWidgetItem* row = auto_list->currentItem();
    if (!row) {
        DialogSeam::warning(this, tr("Update Composition"), tr("You must highlight a Composition entry to Update"));
        return;
    }
    if (!haveProcedure(caption))
        return;
    if (!confirmed(caption, tr("Confirm that you wish to update the Automated Procedure Composition '%1'").arg(row->text(2))))
        return;
    bool ok = false;
    const int key = procedureKey(proc_list->currentItem()->text(), &ok);
    if (!ok || key < 0)
        return;
    const QString category = autoCategoryWord();
    const QString code = itemCodeOf(category, auto_desc_combo->currentText(), &ok);
    if (!ok)
        return;
    // The row carries no key of its own, so the stored line is described by its old category,
    // quantity and code, taken back from the texts shown. The new values come from the entry
    // fields.
    AutoProcStore::Line old;
    old.category = row->text(0);
    old.quantity = utils->strNum(row->text(1));
    old.code = row->text(3);
    bool found = false;
    QSqlQuery failed;
    if (!AutoProcStore::updateLine(key, old, category, code, utils->strNum(auto_qty_tf->text()), checkBox8->isChecked(),
                                   &found, &failed)) {
        utils->showDBError(failed);
        return;
    }
    // The statement worked but no stored line matched the old values; nothing was changed, so
    // nothing is read again.
    if (!found)
        return;
    autoProcSelected(proc_list->currentRow());
}

void Admin::deleteAutoProcContents()
{
    const QString caption = tr("Delete Procedure Composition");
    QTreeWidgetItem* row = auto_list->currentItem();
    if (!row) {
        DialogSeam::warning(this, tr("Delete Composition"), tr("You must highlight a Composition entry to delete"));
        return;
    }
    if (!haveProcedure(caption))
        return;
    if (!confirmed(caption,
            tr("Confirm that you wish to delete the Automated Procedure Composition '%1' from the Procedure").arg(row->text(2))))
        return;
    bool ok = false;
    const int key = procedureKey(proc_list->currentItem()->text(), &ok);
    if (!ok || key < 0)
        return;
    QSqlQuery failed;
    // Unlike the update, this names the line by category and code alone; the quantity plays no
    // part.
    if (!AutoProcStore::removeLines(key, row->text(0), row->text(3), &failed)) {
        utils->showDBError(failed);
        return;
    }
    autoProcSelected(proc_list->currentRow());
}

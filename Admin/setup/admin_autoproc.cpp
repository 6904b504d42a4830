// The "&AutoProc" page: automatic procedures (AutoProc) and their lines (AutoProcContents) with
// the current prices of their items. A stored category word names a table only when it is one
// of the nine category tables; any other word shows as a missing item.
#include "admin.h"

#include <QSqlQuery>

#include "dialogseam.h"
#include "dispensestore.h"
#include "ovlistitem.h"
#include "pricecategory.h"
#include "quantitytext.h"
#include "utility.h"

int Admin::procedureKey(const QString& name, bool* ok)
{
    QSqlQuery query;
    *ok = DispenseStore::select(query, QStringLiteral("SELECT Code from AutoProc WHERE Description=? ORDER BY Code"), {name});
    if (!*ok) {
        utils->showDBError(query);
        return -1;
    }
    return query.next() ? query.value(0).toInt() : -1;
}

QString Admin::autoCategoryWord() const
{
    return PriceCategory::tables().value(auto_combo->currentIndex());
}

QString Admin::itemCodeOf(const QString& category, const QString& description, bool* ok)
{
    *ok = true;
    if (!PriceCategory::isTable(category))
        return QString();
    QSqlQuery query;
    if (!DispenseStore::select(query, QStringLiteral("SELECT Code FROM %1 WHERE Description=?").arg(category), {description})) {
        *ok = false;
        utils->showDBError(query);
        return QString();
    }
    return query.next() ? Utility::notNull(Utility::storedText(query.value(0))) : QString();
}

bool Admin::haveProcedure(const QString& caption)
{
    if (proc_list->currentRow() >= 0)
        return true;
    DialogSeam::warning(this, caption, tr("You must select an Automated Procedure first"));
    return false;
}

void Admin::reloadAutoProcs()
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT Description FROM AutoProc ORDER BY Description"))) {
        utils->showDBError(query);
        return;
    }
    const bool blocked = proc_list->blockSignals(true);
    proc_list->clear();
    while (query.next())
        proc_list->addItem(Utility::storedText(query.value(0)));
    proc_list->blockSignals(blocked);
    autoProcSelected(0);
    proc_list->blockSignals(true);
    proc_list->setCurrentRow(proc_list->count() > 0 ? 0 : -1);
    proc_list->blockSignals(blocked);
}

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

    QSqlQuery lines;
    if (!DispenseStore::select(lines,
            QStringLiteral("SELECT Quantity,Category,Code,Charge from AutoProcContents  WHERE ProcId=? ORDER BY id Desc"), {key})) {
        utils->showDBError(lines);
        return;
    }
    // Read newest first; each row goes to the top, so the list shows the order of adding.
    double total = 0;
    bool complete = true;
    QList<QTreeWidgetItem*> rows;
    while (lines.next()) {
        const double quantity = lines.value(0).toDouble();
        const QString category = Utility::storedText(lines.value(1)).trimmed();
        const QString code = Utility::notNull(Utility::storedText(lines.value(2)));
        const QString charge = Utility::storedText(lines.value(3)).trimmed();
        QString description;
        double price = 0;
        if (PriceCategory::isTable(category)) {
            QSqlQuery item;
            if (!DispenseStore::select(item, QStringLiteral("SELECT Description, Price,Tax1,Tax2 FROM %1 WHERE Code=?").arg(category),
                    {code})) {
                utils->showDBError(item);
                complete = false;
                break;
            }
            if (item.next()) {
                description = Utility::storedText(item.value(0));
                price = item.value(1).toDouble();
            }
        }
        const double linePrice = charge == QLatin1String("N") ? 0 : quantity * price;
        auto* row = new OvListItem(nullptr, nullptr);
        row->setText(0, category);
        row->setText(1, QuantityText::shown(quantity));
        row->setText(2, description);
        row->setText(3, code);
        row->setText(4, utils->numStr(price, 2));
        row->setText(5, utils->numStr(linePrice, 2));
        row->setText(6, charge);
        row->setTextAlignment(1, Qt::AlignCenter);
        row->setTextAlignment(6, Qt::AlignCenter);
        for (int i : {3, 4, 5})
            row->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        rows.prepend(row);
        total += linePrice;
    }
    auto_list->addTopLevelItems(rows);
    if (complete)
        autoTotal_tf->setText(utils->numStr(total, 2));
}

void Admin::autoCategorySelected(const QString& category)
{
    const int index = PriceCategory::tables().indexOf(category);
    if (index < 0)
        return;
    auto_combo->setCurrentIndex(index);
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT Description FROM %1 ORDER BY Description").arg(category))) {
        utils->showDBError(query);
        return;
    }
    auto_desc_combo->clear();
    while (query.next())
        auto_desc_combo->addItem(Utility::storedText(query.value(0)));
}

void Admin::autoProcContSelected(QTreeWidgetItem* item)
{
    if (!item || !item->isSelected())
        return;
    auto_list->setFocus();
    autoCategorySelected(item->text(0));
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
    if (!ok || name.isEmpty()) {
        DialogSeam::information(this, caption, tr("Operation cancelled"));
        return;
    }
    QSqlQuery insert;
    if (!DispenseStore::select(insert, QStringLiteral("INSERT INTO  AutoProc (Description) VALUES (?)"), {name})) {
        utils->showDBError(insert);
        return;
    }
    reloadAutoProcs();
    if (proc_list->count() > 0) {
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
    if (!confirmed(caption, tr("Confirm that you wish to rename the Automated Procedure '%1' to '%2'").arg(name, proc_tf->text())))
        return;
    bool ok = false;
    const int key = procedureKey(name, &ok);
    if (!ok || key < 0)
        return;
    QSqlQuery update;
    if (!DispenseStore::select(update, QStringLiteral("UPDATE AutoProc SET Description=? WHERE Code=?"),
            {Utility::notNull(proc_tf->text().trimmed()), key})) {
        utils->showDBError(update);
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
    const TxResult result = utils->transact([key](DbWork& w) {
        return w.exec(QStringLiteral("DELETE from AutoProcContents WHERE ProcId=?"), {key})
            && w.exec(QStringLiteral("DELETE from AutoProc WHERE Code=?"), {key});
    });
    if (!result)
        return;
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
    const QString code = itemCodeOf(category, auto_desc_combo->currentText(), &ok);
    if (!ok)
        return;
    QSqlQuery insert;
    if (!DispenseStore::select(insert, QStringLiteral("INSERT into AutoProcContents (Quantity, Category, Code, ProcId) VALUES (?,?,?,?)"),
            {DispenseStore::sqlNumber(utils->strNum(auto_qty_tf->text())), category, Utility::notNull(code), key})) {
        utils->showDBError(insert);
        return;
    }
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
    QSqlQuery line;
    if (!DispenseStore::select(line,
            QStringLiteral("SELECT id FROM AutoProcContents WHERE ProcId=? AND Category=? AND Quantity=? AND Code=? ORDER BY id"),
            {key, row->text(0), DispenseStore::sqlNumber(utils->strNum(row->text(1))), row->text(3)})) {
        utils->showDBError(line);
        return;
    }
    if (!line.next())
        return;
    const QVariant id = line.value(0);
    QSqlQuery update;
    if (!DispenseStore::select(update, QStringLiteral("UPDATE AutoProcContents Set Category=?, Quantity=?, Code=?, Charge=? WHERE id=?"),
            {category, DispenseStore::sqlNumber(utils->strNum(auto_qty_tf->text())), Utility::notNull(code),
                checkBox8->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"), id})) {
        utils->showDBError(update);
        return;
    }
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
    QSqlQuery remove;
    if (!DispenseStore::select(remove, QStringLiteral("DELETE FROM AutoProcContents WHERE ProcId=? AND Category=? AND Code=?"),
            {key, row->text(0), row->text(3)})) {
        utils->showDBError(remove);
        return;
    }
    autoProcSelected(proc_list->currentRow());
}

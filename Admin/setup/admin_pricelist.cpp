// The "&Dispense" page: the price list of the nine category tables. The list shows one category;
// a selected item loads into the entry fields, which "Update", "New" and "Delete" store through
// PriceListStore (one transaction each). The sales price follows cost, markup and the ticked
// taxes; the remarks are edited in NoteEd.
#include "admin.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>

#include "adminpictures.h"
#include "clock.h"
#include "dialogseam.h"
#include "noteed.h"
#include "ovlistitem.h"
#include "pricecategory.h"
#include "priceliststore.h"
#include "quantitytext.h"
#include "stockaudit.h"
#include "utility.h"

namespace {
// Moves price list items between the list, the entry fields and the store. categorySelected
// rebuilds the list and empties the fields; itemSelected reads the chosen item afresh, fills them,
// and lets forceSell compare its price with cost, markup and taxes. The storing methods check
// their input, ask, write, then rebuild the list and select a row by its code. The rebuild deletes
// the old rows and clears the fields, so a code needed afterwards is copied first.
bool isSet(const QVariant& value)
{
    return Utility::storedText(value).trimmed() == QLatin1String("Y");
}

// The entry fields as an item to store.
PriceListStore::Item itemFromFields(Admin& a, const QString& table)
{
    PriceListStore::Item item;
    item.code = a.code_tf->text().trimmed();
    item.description = a.description_tf->text().trimmed();
    item.descriptionAlt = a.description_A_tf->text().trimmed();
    item.schedule = qMax(0, a.schedule_combo->currentIndex());
    item.unit = a.uom_tf->text().trimmed();
    item.unitAlt = a.uom_A_tf->text().trimmed();
    item.price = utils->strNum(a.sell_tf->text());
    item.markup = utils->strNum(a.markup_tf->text());
    item.cost = utils->strNum(a.cost_tf->text());
    item.reOrder = utils->strNum(a.level_tf->text());
    item.toQuantity = utils->strNum(a.toqty_tf->text());
    item.onOrder = utils->strNum(a.onorder_tf->text());
    // The combo's first entry is a single blank, so having no supplier comes out as an empty
    // string after trimming.
    item.supplier = a.supplier_combo->currentText().trimmed();
    item.tax1 = a.Tax1_checkBox->isChecked();
    item.tax2 = a.Tax2_checkBox->isChecked();
    item.active = a.active_tb->isChecked();
    if (table == QLatin1String("Vaccination"))
        item.daysToReminder = qRound(utils->strNum(a.dtr_tf->text()));
    item.rxLabel = a.rx_tb->isChecked();
    return item;
}

void alignListRow(QTreeWidgetItem* row)
{
    row->setTextAlignment(2, Qt::AlignCenter);
    row->setTextAlignment(3, Qt::AlignCenter);
    for (int i = 4; i <= 8; ++i)
        row->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
}

// Compares whole cents, since a double read from a field and one from the database may differ in
// their last digits: 12.341 and 12.34 both give 1234 and count as equal.
bool sameCents(double a, double b)
{
    return qRound64(a * 100) == qRound64(b * 100);
}
} // namespace

// The combo shows translated names, so the table names are translated in turn and compared with
// the shown text. The untranslated name is returned, or a null string without a match, which is
// why the methods that load or store entries test it with PriceCategory::isTable first.
QString Admin::getCurrentCategory()
{
    const QString shown = category_combo->currentText();
    for (const QString& word : PriceCategory::tables())
        if (QCoreApplication::translate("Admin", word.toLatin1().constData()) == shown)
            return word;
    return QString();
}

QTreeWidgetItem* Admin::currentListItem() const
{
    return list->currentItem();
}

void Admin::setTitleMark(bool edited)
{
    QPalette p = TextLabel8->palette();
    p.setColor(QPalette::Window, edited ? QColor(Qt::yellow) : utils->plainPalette.color(QPalette::Active, QPalette::Window));
    TextLabel8->setPalette(p);
}

void Admin::setRemarksPicture(const QPixmap& picture)
{
    pushButton30->setIcon(QIcon(picture));
}

// Red means the stored quantity differs from the records, blue that they agree, and the teal set
// by itemSelected that no comparison was made.
void Admin::setStockColour(const QColor& colour)
{
    QPalette p = quantity_tf->palette();
    p.setColor(QPalette::Base, colour);
    quantity_tf->setPalette(p);
}

// Takes the first row whose code is exactly equal; without one the selection stays as the rebuild
// left it.
void Admin::selectListRow(const QString& code)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->text(0) != code)
            continue;
        list->setCurrentItem(row);
        row->setSelected(true);
        list->scrollToItem(row);
        return;
    }
}

// The names are read before the combo is emptied, so a failed read leaves the old entries. A
// refill drops the chosen supplier, which itemSelected therefore looks up again afterwards.
bool Admin::refillSuppliers()
{
    QStringList names;
    QSqlQuery failed;
    if (!PriceListStore::suppliers(&names, &failed)) {
        utils->showDBError(failed);
        return false;
    }
    supplier_combo->clear();
    supplier_combo->addItem(QStringLiteral(" "));
    supplier_combo->addItems(names);
    return true;
}

// active_tb is not among these fields, so an item loaded inactive can still be ticked active.
// withRx is false where rx_tb is to keep its state.
void Admin::setItemFieldsEnabled(bool on, bool withRx)
{
    for (QWidget* w : std::initializer_list<QWidget*>{supplier_combo, code_tf, description_tf, schedule_combo, uom_tf,
             markup_tf, cost_tf, quantity_tf, level_tf, toqty_tf, onorder_tf, description_A_tf, uom_A_tf, dtr_tf})
        w->setEnabled(on);
    if (withRx)
        rx_tb->setEnabled(on);
}

bool Admin::askNoSupplier(const QString& caption)
{
    const int answer = DialogSeam::message(QMessageBox::Information, this, caption,
        tr("<font color=\"red\">No supplier has been selected.</font><p>This is not recommended and may cause problems with "
           "reports and orders.<p>Do you wish to continue ?"),
        {tr("&Yes"), tr("&No")}, 1);
    if (answer == 0)
        return true;
    DialogSeam::information(this, caption, tr("Operation cancelled"));
    return false;
}

// The argument is not used: the category comes from category_combo, so callers may pass the table
// name. If the combo names no table or the read fails, the list keeps its rows, though the tax
// boxes and visible fields are already set.
void Admin::categorySelected(const QString&)
{
    setTitleMark(false);
    Tax1_checkBox->setChecked(!Tax1Name->text().isEmpty());
    Tax2_checkBox->setChecked(!Tax2Name->text().isEmpty());
    const QString table = getCurrentCategory();
    const bool vaccination = table == QLatin1String("Vaccination");
    dtr_lab->setVisible(vaccination);
    dtr_tf->setVisible(vaccination);
    rx_tb->setVisible(table == QLatin1String("Medication"));
    if (!PriceCategory::isTable(table))
        return;

    // The whole result is read first: the stock checks run statements of their own.
    QList<QVariantList> found;
    QSqlQuery failed;
    if (!PriceListStore::listRows(table, &found, &failed)) {
        utils->showDBError(failed);
        return;
    }
    list->clear();
    // Section -1 means no sort column, so the rows appear in the order listRows gave them.
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);

    // The highlighting compares each active item's stored level with the level its records give
    // (the quiet check of every row), the levels read for the whole category at once.
    const bool highlight = checkBox9->isChecked();
    QHash<QString, double> levels;
    bool levelsRead = false;
    if (highlight) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QSqlQuery failed;
        levelsRead = StockAudit::levels(table, &levels, &failed);
        if (!levelsRead && !utils->showDBError(failed))
            QApplication::restoreOverrideCursor();
        else if (levelsRead)
            QApplication::restoreOverrideCursor();
    }
    QList<QTreeWidgetItem*> rows;
    for (const QVariantList& values : found) {
        auto* row = new OvListItem(nullptr, nullptr);
        if (Utility::storedText(values.at(9)).trimmed() == QLatin1String("N")) {
            row->setAltVisual(1);
        } else {
            const QString code = Utility::storedText(values.at(0));
            // The entry fields serve as working space here: quantity_tf holds the stored quantity
            // in its shown form for the comparison below. The closing clear() empties these text
            // fields again, so it must follow the loop.
            code_tf->setText(code);
            description_tf->setText(Utility::storedText(values.at(1)));
            schedule_combo->setCurrentIndex(values.at(2).toInt());
            quantity_tf->setText(QuantityText::shown(values.at(6).toDouble()));
            // A -1 in value 10 takes the item out of the comparison, just as itemSelected skips
            // its check when level_tf reads -1.
            if (levelsRead && values.at(10).toDouble() != -1) {
                // Both sides are compared as display text, so quantities that read the same count
                // as equal. An item missing from levels is taken as 0: a stored 5 then marks the
                // row, a stored 0 does not.
                const bool differs = QuantityText::shown(levels.value(StockAudit::levelKey(code), 0)) != quantity_tf->text();
                setStockColour(differs ? QColor(255, 0, 0) : QColor(0, 0, 255));
                if (differs)
                    row->setAltVisual(2);
            }
        }
        for (int i = 0; i < 10; ++i) {
            const QVariant& v = values.at(i);
            row->setText(i, v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                           : Utility::storedText(v));
        }
        alignListRow(row);
        rows << row;
    }
    list->addTopLevelItems(rows);
    clear();
}

// The list row supplies just the code; the values are read from the database again, so the fields
// show what is stored now.
void Admin::itemSelected(QTreeWidgetItem* item)
{
    if (!item || !item->isSelected())
        return;
    list->setFocus();
    // The combo must be filled before the supplier lookup further down, as findText searches its
    // entries.
    if (!refillSuppliers())
        return;

    const QString table = getCurrentCategory();
    if (!PriceCategory::isTable(table))
        return;
    const bool vaccination = table == QLatin1String("Vaccination");
    const bool medication = table == QLatin1String("Medication");
    QVariantList values;
    bool found = false;
    QSqlQuery failed;
    if (!PriceListStore::itemRow(table, item->text(0), &values, &found, &failed)) {
        utils->showDBError(failed);
        return;
    }
    if (found) {
        code_tf->setText(Utility::storedText(values.at(0)));
        description_tf->setText(Utility::storedText(values.at(1)));
        // A stored schedule outside the combo moves to the nearest entry: with five entries, 9
        // selects index 4 and -1 selects index 0.
        schedule_combo->setCurrentIndex(qBound(0, values.at(2).toInt(), schedule_combo->count() - 1));
        uom_tf->setText(Utility::storedText(values.at(3)));
        markup_tf->setText(utils->numStr(values.at(5).toDouble(), 6));
        cost_tf->setText(utils->numStr(values.at(6).toDouble(), 2));
        quantity_tf->setText(QuantityText::shown(values.at(7).toDouble()));
        level_tf->setText(QuantityText::shown(values.at(8).toDouble()));
        toqty_tf->setText(QuantityText::shown(values.at(9).toDouble()));
        onorder_tf->setText(QuantityText::shown(values.at(10).toDouble()));
        description_A_tf->setText(Utility::storedText(values.at(12)));
        uom_A_tf->setText(Utility::storedText(values.at(13)));
        Tax1_checkBox->setChecked(Tax1_checkBox->isEnabled() && isSet(values.at(14)));
        Tax2_checkBox->setChecked(Tax2_checkBox->isEnabled() && isSet(values.at(15)));
        setRemarksPicture(Utility::storedText(values.at(16)).isEmpty() ? AdminPictures::noNotes()
                                                                       : AdminPictures::notes());
        const bool active = isSet(values.at(17));
        active_tb->setChecked(active);
        setItemFieldsEnabled(active, true);
        if (vaccination)
            dtr_tf->setText(Utility::storedText(values.at(18)));
        else if (medication)
            rx_tb->setChecked(isSet(values.at(18)));
        // The stored price wins over whatever sell_tf holds; the text is replaced when the two
        // differ in cents. This comes after cost and markup are set, so that a recalculation those
        // writes may start cannot overwrite the stored price.
        const double price = values.at(4).toDouble();
        if (sameCents(price, utils->strNum(sell_tf->text()))) {
            sell_tf->setPalette(bluePal);
        } else {
            sell_tf->setText(utils->numStr(price, 2));
            sell_tf->setPalette(redPal);
        }
        const int supplier = supplier_combo->findText(Utility::storedText(values.at(11)), Qt::MatchExactly);
        supplier_combo->setCurrentIndex(supplier >= 0 ? supplier : 0);
    }
    // Runs once the fields are filled, since it weighs price, cost, markup and taxes against each
    // other. The edit mark is cleared afterwards because loading an item is no edit.
    forceSell();
    setTitleMark(false);
    if (checkBox10->isChecked() && utils->strNum(level_tf->text()) != -1)
        checkLevelTrace();
    else
        setStockColour(QColor(0, 128, 128));
}

// The price goes back to 0.00 rather than to an empty text. Refilling the supplier combo also
// drops the old choice, and if that read fails the edit mark is left as it was.
void Admin::clear()
{
    for (QLineEdit* field : {code_tf, description_tf, description_A_tf, uom_tf, uom_A_tf, cost_tf, markup_tf, quantity_tf, level_tf})
        field->clear();
    sell_tf->setText(QStringLiteral("0.00"));
    active_tb->setChecked(true);
    // An item loaded inactive left its fields disabled; "Active" is ticked again, so are they.
    setItemFieldsEnabled(true, false);
    if (!refillSuppliers())
        return;
    setTitleMark(false);
}

void Admin::modifyEntry()
{
    changeEntry(true);
    setTitleMark(false);
}

// The list row identifies the stored item and the fields give its new values, so even the code can
// be changed. With confirm false just the general question is skipped; the checks for blanks,
// supplier and code still apply.
void Admin::changeEntry(bool confirm)
{
    const QString caption = tr("Modify Entry");
    QTreeWidgetItem* row = currentListItem();
    if (!row) {
        DialogSeam::warning(this, caption, tr("You must highlight an entry to modify"));
        return;
    }
    if (code_tf->text().trimmed().isEmpty() || description_tf->text().trimmed().isEmpty()) {
        DialogSeam::critical(this, caption, tr("You may not have a blank Code or Description"));
        return;
    }
    if (confirm
        && !confirmed(caption,
            tr("Confirm that you will update the highlighted entry\n%1, Code %2\nwith the values shown ?")
                .arg(row->text(1), row->text(0))))
        return;
    const QString table = getCurrentCategory();
    if (!PriceCategory::isTable(table))
        return;
    if (PriceCategory::isStock(table) && supplier_combo->currentText().trimmed().isEmpty() && !askNoSupplier(caption))
        return;

    const PriceListStore::Identity old{row->text(0), row->text(1), row->text(2), row->text(3)};
    const PriceListStore::Item item = itemFromFields(*this, table);
    // An unchanged code is held by this very item, so the holder is looked up just for a different
    // one. A null result means the code is free.
    if (item.code != old.code) {
        bool ok = false;
        QSqlQuery failed;
        const QString held = PriceListStore::holderOf(table, item.code, &ok, &failed);
        if (!ok) {
            utils->showDBError(failed);
            return;
        }
        if (!held.isNull()) {
            DialogSeam::warning(this, caption, PriceListStore::allocatedText(held, item.code));
            return;
        }
    }
    const bool rename = PriceListStore::identityChanged(old, item);
    if (rename)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const TxResult result = PriceListStore::change(table, old, item, caption);
    if (rename)
        QApplication::restoreOverrideCursor();
    if (!result) {
        utils->showTxError(result);
        return;
    }
    // Rebuilding the list deletes row, so the code to select comes from item, which carries the
    // new code if it was changed.
    categorySelected(table);
    selectListRow(item.code);
}

void Admin::newEntry()
{
    const QString caption = tr("New Entry");
    const QString table = getCurrentCategory();
    if (!PriceCategory::isTable(table))
        return;
    if (code_tf->text().isEmpty()) {
        bool ok = false;
        QSqlQuery failed;
        const QString proposal = PriceListStore::nextCode(table, &ok, &failed);
        if (!ok) {
            utils->showDBError(failed);
            return;
        }
        if (!proposal.isNull())
            code_tf->setText(proposal);
    }
    // A copy is needed because categorySelected empties code_tf before selectListRow uses the
    // code.
    const QString code = code_tf->text().trimmed();
    if (code.isEmpty() || description_tf->text().trimmed().isEmpty()) {
        DialogSeam::critical(this, caption, tr("You may not have a blank Code or Description"));
        return;
    }
    bool ok = false;
    QSqlQuery failed;
    const QString held = PriceListStore::holderOf(table, code, &ok, &failed);
    if (!ok) {
        utils->showDBError(failed);
        return;
    }
    if (!held.isNull()) {
        DialogSeam::warning(this, caption, PriceListStore::allocatedText(held, code));
        return;
    }
    if (!confirmed(caption, tr("Confirm you wish to add product %1 with code %2").arg(description_tf->text(), code)))
        return;
    if (PriceCategory::isStock(table) && supplier_combo->currentText().trimmed().isEmpty() && !askNoSupplier(caption))
        return;

    const TxResult result = PriceListStore::add(table, itemFromFields(*this, table), caption);
    if (!result) {
        utils->showTxError(result);
        return;
    }
    categorySelected(table);
    selectListRow(code);
}

void Admin::deleteEntry()
{
    const QString caption = tr("Delete Entry");
    QTreeWidgetItem* row = currentListItem();
    if (!row) {
        DialogSeam::warning(this, caption, tr("You must highlight an entry to delete"));
        return;
    }
    // The neighbour to select afterwards is kept as a code, since its row will not survive the
    // rebuild. With rows A, B and C, deleting B selects C and deleting C selects B; a single row
    // leaves its own code, which then finds nothing.
    const int index = list->indexOfTopLevelItem(row);
    QTreeWidgetItem* next = list->topLevelItem(index + 1);
    if (!next && index > 0)
        next = list->topLevelItem(index - 1);
    const QString selectAfter = next ? next->text(0) : row->text(0);

    if (!confirmed(caption,
            tr("Confirm that you will delete the highlighted entry\n%1, Code %2\nfrom the system?").arg(row->text(1), row->text(0))))
        return;
    const QString table = getCurrentCategory();
    if (!PriceCategory::isTable(table))
        return;

    PriceListStore::Removal removal;
    removal.code = row->text(0);
    removal.unit = uom_tf->text().trimmed();
    removal.description = description_tf->text().trimmed();
    removal.schedule = qMax(0, schedule_combo->currentIndex());
    removal.supplier = supplier_combo->currentText().trimmed();
    removal.note = tr("Deletion of item from stock.");
    removal.today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const TxResult result = PriceListStore::remove(table, removal);
    if (!result) {
        utils->showTxError(result);
        return;
    }
    categorySelected(table);
    selectListRow(selectAfter);
}

// The text is tested for being empty and not used otherwise, so emptying a field does not
// recalculate the price. Each tax is taken on the net amount and not on the other tax: cost 10 and
// markup 1.5 give 15 as the base for both.
void Admin::updateSell(const QString& text)
{
    if (text.isEmpty())
        return;
    const double net = utils->strNum(cost_tf->text()) * utils->strNum(markup_tf->text());
    double tax = 0;
    if (Tax1_checkBox->isChecked())
        tax += utils->calcTax(net, utils->getTax1());
    if (Tax2_checkBox->isChecked())
        tax += utils->calcTax(net, utils->getTax2());
    sell_tf->setText(utils->numStr(net + tax, 2));
    setPalettes();
}

// The "0" is just a non-empty text to pass the test in updateSell and does not enter the price.
// Without a markup the price stays.
void Admin::taxingChanged()
{
    if (!markup_tf->text().isEmpty())
        updateSell(QStringLiteral("0"));
    dispense_entry_changed();
}

void Admin::forceSell()
{
    if (!checkBox5->isChecked()) {
        setPalettes();
        return;
    }
    const double price = utils->strNum(sell_tf->text());
    double cost = utils->strNum(cost_tf->text());
    double markup = utils->strNum(markup_tf->text());
    const double net = cost * markup;
    double factor = 1;
    double t1 = 0;
    double t2 = 0;
    if (Tax1_checkBox->isChecked()) {
        t1 = utils->getTax1() * net;
        factor += utils->getTax1();
    }
    if (Tax2_checkBox->isChecked()) {
        t2 = utils->getTax2() * net;
        factor += utils->getTax2();
    }
    const double pretax = price / factor;
    const QString shown = utils->numStr(price, 2);
    const QString computed = utils->numStr(net + t1 + t2, 2);
    if (shown == computed) {
        setPalettes();
        return;
    }
    // Replacing zeros keeps the divisions below defined: from cost 0, Markup yields 1, and from
    // markup 0, Cost yields the pretax price. Cost 0 with price 0 has already returned above, as
    // both amounts are then equal.
    if (cost == 0)
        cost = pretax;
    if (markup == 0)
        markup = 1;
    const int answer = DialogSeam::question(this, tr("Clinova"),
        tr("<b>Price calculation conflict</b><br><font color=\"red\"><em>Selling at %1 : Calculated as %2</em></font><br>Would "
           "you like to update the <b>Cost</b> or <b>Markup</b><br>You may also choose to ignore the issue")
            .arg(shown, computed),
        {tr("&Ignore"), tr("&Cost"), tr("&Markup")}, 0, 0);
    if (answer == 1)
        cost = pretax / markup;
    else if (answer == 2)
        markup = pretax / cost;
    else {
        setPalettes();
        return;
    }
    // Signals are held back so that handlers of these fields do not react to the writes, for
    // instance by recalculating sell_tf. Afterwards the earlier blocking state is put back.
    const bool costBlocked = cost_tf->blockSignals(true);
    const bool markupBlocked = markup_tf->blockSignals(true);
    cost_tf->setText(utils->numStr(cost, 2));
    markup_tf->setText(utils->numStr(markup, 2));
    cost_tf->blockSignals(costBlocked);
    markup_tf->blockSignals(markupBlocked);
    setPalettes();
}

// Remarks belong to the code of the current row. Once code_tf reads differently, as when a new
// code is typed, the picture changes and remarksBlocked is set until the codes match again.
void Admin::dispense_entry_changed()
{
    QTreeWidgetItem* item = list->currentItem();
    if (item && item->isSelected())
        setTitleMark(true);
    if (item && code_tf->text() == item->text(0)) {
        remarksBlocked = false;
        return;
    }
    setRemarksPicture(AdminPictures::noEntry());
    remarksBlocked = true;
}

void Admin::active_tb_clicked()
{
    setItemFieldsEnabled(active_tb->isChecked(), false);
    dispense_entry_changed();
}

void Admin::rx_tb_clicked()
{
    dispense_entry_changed();
}

// The focus decides: in code_tf the search is by exact code, otherwise by description, first for
// an exact match and then for a row containing the text in either case. The row chosen that way is
// the first in list order, not the most similar one.
void Admin::seachDispense()
{
    auto choose = [this](QTreeWidgetItem* row) {
        list->setCurrentItem(row);
        row->setSelected(true);
        list->scrollToItem(row);
    };
    const int rows = list->topLevelItemCount();
    if (code_tf->hasFocus()) {
        const QString code = code_tf->text();
        for (int i = 0; i < rows; ++i) {
            if (list->topLevelItem(i)->text(0) == code) {
                choose(list->topLevelItem(i));
                return;
            }
        }
        DialogSeam::warning(this, tr("Search By Code"),
            tr("<b></b>No entry with code <b>%1</b> located").arg(code.toHtmlEscaped()));
        return;
    }
    const QString wanted = description_tf->text();
    for (int i = 0; i < rows; ++i) {
        if (list->topLevelItem(i)->text(1) == wanted) {
            choose(list->topLevelItem(i));
            return;
        }
    }
    for (int i = 0; i < rows; ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->text(1).contains(wanted, Qt::CaseInsensitive)) {
            choose(row);
            DialogSeam::information(this, tr("Search By Description"),
                tr("<b></b>The exact match of <b>%1</b> was not found.<p>The closest match <b>%2</b> has been chosen")
                    .arg(wanted.toHtmlEscaped(), row->text(1).toHtmlEscaped()));
            return;
        }
    }
    DialogSeam::warning(this, tr("Search By Description"), tr("<b></b>No entry matching <b>%1</b> found").arg(wanted.toHtmlEscaped()));
}

void Admin::noteEditor()
{
    QTreeWidgetItem* row = currentListItem();
    if (!row)
        return;
    const QString table = getCurrentCategory();
    if (!PriceCategory::isTable(table))
        return;
    // Remarks are read and stored under the row's code, not under code_tf, which may have been
    // edited.
    const QString code = row->text(0);
    QString stored;
    QSqlQuery failed;
    if (!PriceListStore::remarks(table, code, &stored, &failed)) {
        utils->showDBError(failed);
        return;
    }

    NoteEd editor(this, nullptr, false, Qt::WindowFlags());
    editor.setText(stored);
    QString now = stored;
    // Result 1 means the editor was accepted; otherwise now keeps the stored text, so the picture
    // still fits the remarks.
    if (DialogSeam::execDialog(&editor) == 1) {
        now = editor.getText();
        if (!PriceListStore::storeRemarks(table, code, now, &failed))
            utils->showDBError(failed);
    }
    setRemarksPicture(now.trimmed().isEmpty() ? AdminPictures::noNotes() : AdminPictures::notes());
}

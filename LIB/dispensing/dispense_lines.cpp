// The dispense page's invoice lines: adding the editor line (with its remarks), notes and
// remarks rows, removing a line back into the editor, and expanding automatic procedures.
#include "dispense.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTreeWidget>

#include "clock.h"
#include "dialogseam.h"
#include "numberentry.h"
#include "ovedit.h"
#include "ovlistitem.h"
#include "pricecategory.h"
#include "pricelookup.h"
#include "quantitytext.h"
#include "remarkstext.h"
#include "utility.h"

namespace {
// The index is -1 for a row outside the list and 0 for the top one; both give nullptr, which ends
// the upward walk in removeIntoEditor.
QTreeWidgetItem* rowAbove(QTreeWidget* list, QTreeWidgetItem* row)
{
    const int i = list->indexOfTopLevelItem(row);
    return i > 0 ? list->topLevelItem(i - 1) : nullptr;
}

// Below the last row topLevelItem gives nullptr, so a walk down needs no count. A deleted row has
// no index any more, so the neighbour must be fetched before the delete.
QTreeWidgetItem* rowBelow(QTreeWidget* list, QTreeWidgetItem* row)
{
    const int i = list->indexOfTopLevelItem(row);
    return i >= 0 ? list->topLevelItem(i + 1) : nullptr;
}

// Adds the text as a new paragraph at the end of the editor (always plain text).
void appendParagraph(QTextEdit* editor, const QString& text)
{
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already holds one empty paragraph; a new block there would leave a blank
    // line above the first text.
    if (!editor->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
}
} // namespace

// The place depends on the list's current item, so code that adds several rows makes each one
// current before adding the next. The row belongs to the list from here on, so callers finish
// their checks first: giving up later would leave an empty line.
QTreeWidgetItem* Dispense::newRowAfterCurrent()
{
    // After the current row; without one, before the rows the list holds.
    auto* row = new OvListItem(list, list->currentItem());
    row->setMultiLinesEnabled(true);
    return row;
}

// Adds up the amounts as shown, already rounded, so that the total agrees with the lines: two
// lines of 0.33 give 0.66, even where each product was 0.333 and their exact sum would round to
// 0.67.
void Dispense::recomputeTotal()
{
    double total = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        total += utils->strNum(list->topLevelItem(i)->text(AmountColumn));
    total_lab->setText(utils->numStr(total, 2));
}

// The untranslated word goes into the category column, by which removeItem later recognises a text
// row. The amount is zero, so callers need not recompute the total. The new row becomes current,
// so the next one lands below it.
QTreeWidgetItem* Dispense::addTextRow(const QString& word, const QString& text)
{
    QTreeWidgetItem* row = newRowAfterCurrent();
    row->setText(VetColumn, vet_tf->text());
    row->setText(QtyColumn, QString());
    row->setText(DescriptionColumn, text);
    row->setText(AmountColumn, utils->numStr(0, 2));
    row->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(CategoryColumn, word);
    row->setText(DateColumn, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    list->scrollToItem(row);
    list->setCurrentItem(row);
    return row;
}

// True with the number in *value; otherwise *value is 0, the user has been warned and the field is
// selected for retyping, so the caller has only to return.
bool Dispense::readTypedField(QLineEdit* field, const QString& what, int maxDecimals, double* value)
{
    const QString typed = field->text().trimmed();
    const NumberEntry::Separators seps = NumberEntry::separators();
    const qsizetype point = typed.indexOf(seps.decimal);
    // Counts the characters after the decimal separator: "1.255" has it at index 1, so 5 - 1 - 1 =
    // 3, too many for a limit of 2. Without a separator the index is -1 and the test is skipped.
    const bool tooPrecise = point >= 0 && typed.size() - point - 1 > maxDecimals;
    // A number that reads well but has too many decimals is refused, not rounded; the value is
    // then reset below, since the read may already have filled it.
    if (NumberEntry::readExact(typed, seps, value) && !tooPrecise)
        return true;
    *value = 0;
    const QString example = utils->numStr(1234.5, 2);
    const QString text = tooPrecise
        ? tr("The %1 \"%2\" has more than %3 decimals.\nType it with at most %3 decimals; nothing was added.")
              .arg(what, typed)
              .arg(maxDecimals)
        : tr("The %1 \"%2\" cannot be read as a number.\nType it with \"%3\" for the decimals, as in %4 (a group sign "
             "only between thousands); nothing was added.")
              .arg(what, typed, QString(seps.decimal), example);
    DialogSeam::warning(this, tr("Dispense"), text);
    field->setFocus();
    field->selectAll();
    return false;
}

// Turns the editor line into an invoice row. Text entries and automatic procedures branch off
// early; addAutoProcItems then calls back here once for each item it could select, with the fields
// filled as if typed. The checks come before the row is created, so an early return leaves no
// half-filled line.
void Dispense::addItem()
{
    double quantity = 0;
    if (!readTypedField(quantity_tf, tr("quantity"), QuantityText::maxDecimals, &quantity))
        return;
    // Zero passes; only a value below it is refused.
    if (quantity < 0) {
        DialogSeam::warning(this, tr("Sales"), tr("You can not dispense negative quantities !"));
        return;
    }
    if (category_combo->count() == 0) {
        DialogSeam::warning(this, tr("Dispense"), tr("You have no dispense privileges at all\nand may not dispense anything"));
        return;
    }
    setBusy(true);
    if (entryIs("Remarks") || entryIs("Notes")) {
        addEditorContents();
        return;
    }
    if (item_combo->currentText().isEmpty()) {
        DialogSeam::warning(this, tr("Dispense"), tr("No valid items to dispense"));
        return;
    }
    if (entryIs("AutoProc")) {
        addAutoProcItems();
        return;
    }
    if (!validated) {
        const int answer = DialogSeam::message(QMessageBox::Warning, this, tr("Clinova - Dispense"),
            tr("You have not validated this item\nDo you want to process it anyway ?\n\n"), QStringList{tr("Yes"), tr("No")}, 0,
            1);
        // Answer 0 is the first button, Yes; anything else leaves the line in the editor.
        if (answer != 0)
            return;
        if (utils->getLogin() != QLatin1String("admin") && !utils->adminOverride()) {
            DialogSeam::information(this, tr("Dispense non validated Item"), tr("Aborted"));
            return;
        }
        // Takes the typed text as the description so that the comparison below lets it through.
        // The code is emptied because the text was not matched to a price-list item; validated
        // stays false, which marks the row further down.
        itemDescription = item_combo->currentText();
        itemCode.clear();
    }
    // The text was changed after the lookup, so the code, unit and price held by the page may
    // belong to another item. Nothing is added until the new text has been looked up.
    if (item_combo->currentText() != itemDescription) {
        validated = false;
        UOM_label->clear();
        itemDescription.clear();
        return;
    }

    // An amount that cannot be read as typed adds nothing: no line of 0.00 without a word.
    double price = 0;
    double discount = 0;
    // The second field is read only when the first was good, so the user gets one warning at a
    // time.
    if (!readTypedField(price_tf, tr("unit price"), 2, &price) || !readTypedField(discount_tf, tr("discount"), 2, &discount))
        return;
    // The cast holds because newRowAfterCurrent constructs an OvListItem; it must change if that
    // does.
    auto* row = static_cast<OvListItem*>(newRowAfterCurrent());
    if (!validated)
        row->setAltVisual(2);
    row->setText(VetColumn, vet_tf->text());
    row->setText(QtyColumn, quantity_tf->text());
    row->setText(DescriptionColumn, item_combo->currentText());
    // The discount is a percentage of the unit price: 20.00 less 10 percent, times 3, gives 54.00.
    // itemChanged shows the line total by the same formula, so the two have to change together.
    row->setText(AmountColumn, utils->numStr((price - price * discount / 100) * quantity, 2));
    row->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
    // The internal word is stored, not the translated label; removeItem translates it again to
    // find the entry in the combo box.
    row->setText(CategoryColumn, currentWord());
    row->setText(CodeColumn, itemCode);
    row->setText(UnitColumn, itemUnit);
    row->setText(DateColumn, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    row->setText(DescriptionAltColumn, itemDescriptionAlt);
    row->setText(UnitAltColumn, itemUnitAlt);
    row->setText(DiscountColumn, discount_tf->text());
    row->setText(Tax1Column, tax1_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    row->setText(Tax2Column, tax2_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    row->setText(BatchColumn, batchEdit->text());
    row->setText(ExpiryColumn, expiryEdit->text());

    utils->poleDisplay(row->text(QtyColumn) + QLatin1Char(' ') + row->text(DescriptionColumn), row->text(AmountColumn));
    // Must precede addRemarks, which inserts its row after the current one.
    list->setCurrentItem(row);
    list->scrollToItem(row);

    addRemarks();
    recomputeTotal();

    // The row now holds its own copy of the values, so the editor line can be emptied for the next
    // item.
    item_combo->clear();
    itemCodes.clear();
    codeLabel->clear();
    stockLevelLabel->clear();
    stockLevelLabel->hide();
    textLabel1->hide();
    quantity_tf->setText(QStringLiteral("1"));
    price_tf->setText(utils->numStr(0, 2));
    itemTotal_lab->setText(utils->numStr(0, 2));
    batchEdit->clear();
    expiryEdit->clear();
    refreshDiscount();
    setTaxDefaults();
    item_combo->setFocus();
    // The next line needs a lookup of its own before it counts as validated.
    validated = false;
}

// The whole editor text becomes one row, however many paragraphs it has.
void Dispense::addEditorContents()
{
    setBusy(true);
    const QString text = editor->toPlainText();
    if (text.isEmpty()) {
        DialogSeam::warning(this, tr("Dispense"), tr("No valid message to dispense"));
        return;
    }
    itemUnit.clear();
    UOM_label->clear();
    validated = false;
    addTextRow(currentWord(), text);
    editor->clear();
    setTaxDefaults();
}

// Puts an item row back into the editor line: the normal lookup runs first, then the row's own
// values overwrite what it loaded, and only then is the row deleted. The row keeps an amount but
// no unit price, so the price field is left as the lookup set it.
void Dispense::removeItem()
{
    setBusy(true);
    QTreeWidgetItem* removed = list->currentItem();
    if (!removed) {
        DialogSeam::warning(this, tr("Dispense"), tr("The invoice is empty"));
        return;
    }
    const QString word = removed->text(CategoryColumn);
    if (PriceCategory::isText(word)) {
        removeIntoEditor();
        return;
    }
    selectEntryText(tr(word.toUtf8().constData()));
    // Called before the fields are filled, because it refreshes the discount, which is restored
    // from the row further down.
    categorySelected(category_combo->currentIndex());

    item_combo->clear();
    itemCodes.clear();
    vet_tf->setText(removed->text(VetColumn));
    itemEdit->setText(removed->text(DescriptionColumn));
    itemCodes << removed->text(CodeColumn);
    codeLabel->setText(removed->text(CodeColumn));
    itemReturnPressed();

    // These have to follow the lookup, which sets the same fields. The code comes from the row as
    // well, since a search by description could load a different item with the same text.
    quantity_tf->setText(removed->text(QtyColumn));
    itemCode = removed->text(CodeColumn);
    itemUnit = removed->text(UnitColumn);
    itemDescriptionAlt = removed->text(DescriptionAltColumn);
    itemUnitAlt = removed->text(UnitAltColumn);
    discount_tf->setText(removed->text(DiscountColumn));
    tax1_tb->setChecked(removed->text(Tax1Column) == QLatin1String("Y"));
    tax2_tb->setChecked(removed->text(Tax2Column) == QLatin1String("Y"));
    batchEdit->setText(removed->text(BatchColumn));
    expiryEdit->setText(removed->text(ExpiryColumn));

    // Found before the delete, while the row still has an index.
    QTreeWidgetItem* above = rowAbove(list, removed);
    delete removed;
    // With nothing above, the row that moved up to the top is shown; an empty list gives nullptr
    // and blanks the pole display.
    QTreeWidgetItem* shown = above ? above : list->topLevelItem(0);
    if (shown) {
        list->setCurrentItem(shown);
        list->scrollToItem(shown);
        utils->poleDisplay(
            shown->text(QtyColumn) + QStringLiteral(" x ") + shown->text(DescriptionColumn), shown->text(AmountColumn));
    } else {
        utils->poleDisplay(QString(), QString());
    }
    recomputeTotal();
}

// Takes out the whole run of adjacent rows with the current row's category word and joins their
// texts in the editor. With Goods, Notes A, Notes B, Remarks and B current, the editor gets A and
// B as two paragraphs and the Remarks row becomes current.
void Dispense::removeIntoEditor()
{
    if (!editor->toPlainText().isEmpty()) {
        if (!confirmNoYes(tr("Clear Notes/Remarks"),
                tr("<b>You chose to remove the selected invoice item</b><p>Current "
                   "Notes/Remarks will be lost, continue?")))
            return;
    }
    setBusy(true);
    QTreeWidgetItem* current = list->currentItem();
    if (!current) {
        DialogSeam::warning(this, tr("Dispense"), tr("The invoice is empty"));
        return;
    }
    const QString word = current->text(CategoryColumn);
    selectEntryText(tr(word.toUtf8().constData()));
    categorySelected(category_combo->currentIndex());
    editor->clear();

    QTreeWidgetItem* first = current;
    // Climbs to the start of the run first, so that the paragraphs are collected from top to
    // bottom.
    while (QTreeWidgetItem* above = rowAbove(list, first)) {
        if (above->text(CategoryColumn) != word)
            break;
        first = above;
        list->scrollToItem(first);
    }
    QTreeWidgetItem* row = first;
    while (row && row->text(CategoryColumn) == word) {
        appendParagraph(editor, row->text(DescriptionColumn));
        QTreeWidgetItem* next = rowBelow(list, row);
        delete row;
        row = next;
        if (row)
            list->scrollToItem(row);
    }
    QTreeWidgetItem* select = row ? row : list->topLevelItem(0);
    if (select) {
        list->setCurrentItem(select);
        list->scrollToItem(select);
    } else {
        list->clearSelection();
    }
}

// Expands the procedure named in the item field by filling the editor line for each of its items
// and calling addItem. Items already added stay when a later one is left out or a query fails.
void Dispense::addAutoProcItems()
{
    setBusy(true);
    QSqlQuery q;
    int procedure = 0;
    if (!PriceLookup::procedureCode(q, item_combo->currentText().trimmed())) {
        if (utils->showDBError(q))
            return;
    } else if (q.next()) {
        procedure = q.value(0).toInt();
    }

    struct Content {
        QString quantity, category, code, charge;
    };
    // Read completely before any line is added, because each item runs lookups of its own and may
    // open dialogs.
    QList<Content> contents;
    if (!PriceLookup::procedureContents(q, procedure)) {
        if (utils->showDBError(q))
            return;
    } else {
        while (q.next())
            contents << Content{QuantityText::shown(q.value(0).toDouble()), Utility::storedText(q.value(1)).trimmed(),
                Utility::storedText(q.value(2)).trimmed(), Utility::storedText(q.value(3)).trimmed()};
    }
    q.finish();

    // Read before the loop, since categorySelected refreshes the field. A typed 0 counts as no
    // discount.
    const double discount = utils->strNum(discount_tf->text());
    for (const Content& item : contents) {
        if (!selectWord(item.category)) {
            // The operator may not dispense this category: its item is left out, and said so.
            DialogSeam::warning(this, tr("Dispense"),
                tr("You may not dispense %1 items: item %2 of the procedure was not added")
                    .arg(tr(item.category.toUtf8().constData()), item.code));
            continue;
        }
        // Shows the fields of the item's category and refreshes the discount, so it comes before
        // they are filled.
        categorySelected(category_combo->currentIndex());

        // Stays empty when the code is not found; for an item category addItem then reports that
        // there is nothing valid to dispense.
        QString description;
        if (PriceCategory::isTable(item.category)) {
            QSqlQuery d;
            if (!PriceLookup::description(d, item.category, item.code)) {
                if (utils->showDBError(d))
                    break;
            } else if (d.next()) {
                description = Utility::storedText(d.value(0));
            }
        }
        // itemSelected takes the code at the combo box's index, so the code and the description
        // are put in as the single entry of both lists.
        item_combo->clear();
        itemCodes.clear();
        itemCodes << item.code;
        item_combo->addItem(description);
        // The procedure's discount (when one was typed) replaces the client's for each item; set
        // after the item field, whose change restores the client's rate.
        if (discount != 0)
            discount_tf->setText(utils->locale.toString(discount, 'g', 6));
        // Set before itemSelected, which computes the line total from it.
        quantity_tf->setText(item.quantity);
        // Loads price, tax and unit and marks the line validated, so that addItem does not ask for
        // each item.
        itemSelected(description);
        // An item not charged keeps its quantity but gets price 0; this must follow the lookup,
        // which writes the list price.
        if (item.charge == QLatin1String("N"))
            price_tf->setText(QStringLiteral("0"));
        addItem();
    }
}

void Dispense::addRemarks()
{
    if (remarks.isEmpty())
        return;
    QString text = remarks;
    // Emptied before the questions are asked, so a cancelled answer does not carry the text over
    // to the next item.
    remarks.clear();
    const bool answered = RemarksText::expand(
        &text,
        [this](const QString& prompt, const QString& offered, QString* answer) {
            bool ok = false;
            *answer = DialogSeam::getText(this, tr("Clinova"), prompt, QLineEdit::Normal, offered, &ok);
            return ok;
        },
        tr("n/a"));
    // Without the answers no remarks row is added; the item row above stays.
    if (!answered)
        return;
    if (text.isEmpty()) {
        DialogSeam::warning(this, tr("Dispense"), tr("No valid message to dispense"));
        return;
    }
    // Always a remarks row (printed on the invoice), directly below the item just added.
    addTextRow(QStringLiteral("Remarks"), text);
}

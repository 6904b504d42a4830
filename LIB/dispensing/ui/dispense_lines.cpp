// The dispense page's invoice lines: adding the editor line (with its remarks), notes and
// remarks rows, removing a line back into the editor, and expanding automatic procedures.
#include "dispense.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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
// Adds the text as a new paragraph at the end of the editor (always plain text).
void appendParagraph(QTextEdit* editor, const QString& text)
{
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    // A block is inserted only when there is text already, so the first paragraph leaves no blank
    // line at the top: "a" and then "b" give two lines, not three.
    if (!editor->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
}

QString today()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

int Dispense::currentLine() const
{
    // Rows are top-level items in the draft's order, so the row's position is also the draft's
    // index; an empty list or no current row gives -1.
    return list->indexOfTopLevelItem(list->currentItem());
}

// Keeps the draft and the list in step: the line enters the draft first, because showLine reads
// the row's texts back from the draft at the same index. The total is left to the caller.
QTreeWidgetItem* Dispense::insertLine(int index, const InvoiceDraft::Line& line)
{
    index = qBound(0, index, draft.count());
    draft.insert(index, line);
    // After the row above; at the top, before the rows the list holds.
    auto* row = new OvListItem(list, index > 0 ? list->topLevelItem(index - 1) : nullptr);
    row->setMultiLinesEnabled(true);
    // addItem sets lookedUp from validated, so an item added without validation is drawn
    // differently from one loaded from the price list.
    if (!line.lookedUp)
        row->setAltVisual(2);
    row->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
    showLine(index);
    return row;
}

void Dispense::showLine(int index)
{
    QTreeWidgetItem* row = list->topLevelItem(index);
    const InvoiceDraft::Line& line = draft.line(index);
    // The position in this array is the column number, so its order must match the Column enum. A
    // column added to the enum but not here would compile and show empty text.
    const QString texts[ColumnCount] = {line.vet,
                                        line.quantityText,
                                        line.description,
                                        utils->numStr(line.price, 2),
                                        line.category,
                                        line.code,
                                        line.unit,
                                        line.date,
                                        line.descriptionAlt,
                                        line.unitAlt,
                                        line.discountText,
                                        line.tax1,
                                        line.tax2,
                                        line.batch,
                                        line.expiry};
    for (int c = 0; c < ColumnCount; ++c)
        row->setText(c, texts[c]);
}

// Deleting a QTreeWidgetItem also takes it out of its tree, so the rows below move up just as the
// draft's lines do. Indexes after this one are one lower afterwards; callers that remove several
// lines must allow for it.
void Dispense::removeLine(int index)
{
    draft.remove(index);
    delete list->topLevelItem(index);
}

void Dispense::clearLines()
{
    draft.clear();
    list->clear();
}

void Dispense::recomputeTotal()
{
    total_lab->setText(utils->numStr(draft.total(), 2));
}

int Dispense::addTextRow(const QString& word, const QString& text)
{
    // With no current row this is -1 + 1 = 0, the top of the invoice; with row 1 current the text
    // goes in at 2. The new row then becomes current, so texts added one after another stay in
    // that order.
    const int index = currentLine() + 1;
    QTreeWidgetItem* row = insertLine(index, InvoiceDraft::textLine(vet_tf->text(), word, text, today()));
    list->scrollToItem(row);
    list->setCurrentItem(row);
    return index;
}

// Unlike utils->strNum, which itemChanged uses for the running amount, this stops the entry when
// the text is in doubt. The message about decimals takes precedence over the one about an
// unreadable number.
bool Dispense::readTypedField(QLineEdit* field, const QString& what, int maxDecimals, double* value)
{
    const QString typed = field->text().trimmed();
    const NumberEntry::Separators seps = NumberEntry::separators();
    const qsizetype point = typed.indexOf(seps.decimal);
    // Counts the characters after the first decimal sign: "12.345" has its sign at 2 and a length
    // of 6, so 6 - 2 - 1 = 3, too many when maxDecimals is 2.
    const bool tooPrecise = point >= 0 && typed.size() - point - 1 > maxDecimals;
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

// Turns the editor line into an invoice line after a series of checks, each of which returns with
// nothing added. Besides the user's own click, itemReturnPressed calls it on Enter and
// addAutoProcItems calls it once per item of a procedure.
void Dispense::addItem()
{
    double quantity = 0;
    if (!readTypedField(quantity_tf, tr("quantity"), QuantityText::maxDecimals, &quantity))
        return;
    // Zero passes this check; only quantities below zero are refused.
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
    // addAutoProcItems selects each item's own category and then calls this method again, so the
    // procedure itself never becomes a line here.
    if (entryIs("AutoProc")) {
        addAutoProcItems();
        return;
    }
    // An item that no lookup has loaded needs a Yes (answer 0) and then either the admin login or
    // an override, which is asked for only when another user is logged in.
    if (!validated) {
        const int answer = DialogSeam::message(QMessageBox::Warning, this, tr("Clinova - Dispense"),
            tr("You have not validated this item\nDo you want to process it anyway ?\n\n"), QStringList{tr("Yes"), tr("No")}, 0,
            1);
        if (answer != 0)
            return;
        if (utils->getLogin() != QLatin1String("admin") && !utils->adminOverride()) {
            DialogSeam::information(this, tr("Dispense non validated Item"), tr("Aborted"));
            return;
        }
        // Taking the typed text as the description lets the comparison below succeed, and clearing
        // the code keeps the line from carrying the code of an item loaded earlier.
        itemDescription = item_combo->currentText();
        itemCode.clear();
    }
    // The text in the field must still be the item that was loaded. If it was changed since, the
    // price and code on screen belong to another item, so nothing is added and a new lookup is
    // required.
    if (item_combo->currentText() != itemDescription) {
        validated = false;
        UOM_label->clear();
        itemDescription.clear();
        return;
    }

    // An amount that cannot be read as typed adds nothing: no line of 0.00 without a word.
    double price = 0;
    double discount = 0;
    if (!readTypedField(price_tf, tr("unit price"), 2, &price) || !readTypedField(discount_tf, tr("discount"), 2, &discount))
        return;
    InvoiceDraft::Line line;
    line.vet = vet_tf->text();
    line.quantity = quantity;
    line.quantityText = quantity_tf->text();
    line.description = item_combo->currentText();
    // This is the amount of the whole line, after discount and quantity, not the unit price. The
    // unit price is not stored in the line, so removeItem has to look it up again.
    line.price = InvoiceDraft::lineAmount(price, discount, quantity);
    line.category = currentWord();
    line.code = itemCode;
    line.unit = itemUnit;
    line.date = today();
    line.descriptionAlt = itemDescriptionAlt;
    line.unitAlt = itemUnitAlt;
    line.discount = discount;
    line.discountText = discount_tf->text();
    line.tax1 = tax1_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    line.tax2 = tax2_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    line.batch = batchEdit->text();
    line.expiry = expiryEdit->text();
    line.lookedUp = validated;
    QTreeWidgetItem* row = insertLine(currentLine() + 1, line);

    utils->poleDisplay(line.quantityText + QLatin1Char(' ') + line.description, utils->numStr(line.price, 2));
    // Must come before addRemarks, which places its row after the current one; otherwise the
    // remark would land under a different line.
    list->setCurrentItem(row);
    list->scrollToItem(row);

    addRemarks();
    recomputeTotal();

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
    // The next entry counts as unvalidated until itemReturnPressed or itemSelected loads an item.
    validated = false;
}

void Dispense::addEditorContents()
{
    setBusy(true);
    // The whole text becomes a single invoice line, even when it holds several paragraphs.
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

void Dispense::removeItem()
{
    setBusy(true);
    const int index = currentLine();
    if (index < 0) {
        DialogSeam::warning(this, tr("Dispense"), tr("The invoice is empty"));
        return;
    }
    // A copy rather than a reference, so the values hold while the steps below refill the editor
    // and change the draft.
    const InvoiceDraft::Line removed = draft.line(index);
    if (removed.isText()) {
        removeIntoEditor();
        return;
    }
    selectEntryText(tr(removed.category.toUtf8().constData()));
    // Resets the editor line and shows the fields for this category, so it has to run before any
    // field is filled.
    categorySelected(category_combo->currentIndex());

    item_combo->clear();
    itemCodes.clear();
    vet_tf->setText(removed.vet);
    itemEdit->setText(removed.description);
    itemCodes << removed.code;
    codeLabel->setText(removed.code);
    // Looks the item up by its description to restore what the line does not hold: unit price,
    // remarks and stock level. The price is therefore the price list's present one.
    itemReturnPressed();

    // The line's own values go in after the lookup, which overwrites the code, units and tax boxes
    // and, when nothing is found, also resets the quantity, batch and expiry.
    quantity_tf->setText(removed.quantityText);
    itemCode = removed.code;
    itemUnit = removed.unit;
    itemDescriptionAlt = removed.descriptionAlt;
    itemUnitAlt = removed.unitAlt;
    discount_tf->setText(removed.discountText);
    tax1_tb->setChecked(removed.tax1 == QLatin1String("Y"));
    tax2_tb->setChecked(removed.tax2 == QLatin1String("Y"));
    batchEdit->setText(removed.batch);
    expiryEdit->setText(removed.expiry);

    removeLine(index);
    // The row that was above; for the first row, the new first row.
    const int shownIndex = index > 0 ? index - 1 : 0;
    if (shownIndex < draft.count()) {
        QTreeWidgetItem* shown = list->topLevelItem(shownIndex);
        list->setCurrentItem(shown);
        list->scrollToItem(shown);
        const InvoiceDraft::Line& line = draft.line(shownIndex);
        utils->poleDisplay(line.quantityText + QStringLiteral(" x ") + line.description, utils->numStr(line.price, 2));
    } else {
        utils->poleDisplay(QString(), QString());
    }
    recomputeTotal();
}

// Takes back a notes or remarks line together with its neighbours of the same word, so a text
// entered as several lines can be edited as one. Text already in the editor is given up only after
// a Yes.
void Dispense::removeIntoEditor()
{
    if (!editor->toPlainText().isEmpty()) {
        if (!confirmNoYes(tr("Clear Notes/Remarks"),
                tr("<b>You chose to remove the selected invoice item</b><p>Current "
                   "Notes/Remarks will be lost, continue?")))
            return;
    }
    setBusy(true);
    const int index = currentLine();
    if (index < 0) {
        DialogSeam::warning(this, tr("Dispense"), tr("The invoice is empty"));
        return;
    }
    const QString word = draft.line(index).category;
    selectEntryText(tr(word.toUtf8().constData()));
    categorySelected(category_combo->currentIndex());
    editor->clear();

    // The run of lines of the same word around the current one goes into the editor, in order.
    const int first = draft.runStart(index);
    const int last = draft.runEnd(index);
    for (int i = index - 1; i >= first; --i)
        list->scrollToItem(list->topLevelItem(i));
    for (int i = first; i <= last; ++i)
        appendParagraph(editor, draft.line(i).description);
    // Removed from the last to the first so the indexes still to come stay valid: a run from 2 to
    // 4 goes as 4, 3, 2. The texts were all copied to the editor beforehand.
    for (int i = last; i >= first; --i)
        removeLine(i);
    if (first < draft.count())
        list->scrollToItem(list->topLevelItem(first));
    // After the removal, first is the line that followed the run. With 5 lines and a run from 3 to
    // 4, 3 lines remain and index 3 is past the end, so row 0 is chosen; an empty list gives null.
    QTreeWidgetItem* select = list->topLevelItem(first < draft.count() ? first : 0);
    if (select) {
        list->setCurrentItem(select);
        list->scrollToItem(select);
    } else {
        list->clearSelection();
    }
}

// Expands a procedure by playing each of its items through the editor line, as if the user had
// picked it, so the checks, remarks and totals of addItem apply to each one.
void Dispense::addAutoProcItems()
{
    setBusy(true);
    StoreError error;
    int procedure = 0;
    if (!PriceLookup::procedureCode(item_combo->currentText().trimmed(), &procedure, &error) && showReadError(error))
        return;
    QList<PriceLookup::Content> contents;
    if (!PriceLookup::procedureContents(procedure, &contents, &error) && showReadError(error))
        return;

    // Read before the loop, because changing the category and adding an item both refresh the
    // discount field.
    const double discount = utils->strNum(discount_tf->text());
    for (const PriceLookup::Content& item : contents) {
        if (!selectWord(item.category)) {
            // The operator may not dispense this category: its item is left out, and said so.
            DialogSeam::warning(this, tr("Dispense"),
                tr("You may not dispense %1 items: item %2 of the procedure was not added")
                    .arg(tr(item.category.toUtf8().constData()), item.code));
            continue;
        }
        categorySelected(category_combo->currentIndex());

        QString description;
        // A reported read error ends the expansion here, but the items added in earlier rounds
        // stay in the invoice.
        if (PriceCategory::isTable(item.category)
            && !PriceLookup::description(item.category, item.code, &description, &error) && showReadError(error))
            break;
        item_combo->clear();
        itemCodes.clear();
        // Codes and entries are matched by index. The first entry added to an empty combo box
        // becomes current, so its code has to be in place already.
        itemCodes << item.code;
        item_combo->addItem(description);
        // The procedure's discount (when one was typed) replaces the client's for each item; set
        // after the item field, whose change restores the client's rate.
        if (discount != 0)
            discount_tf->setText(utils->locale.toString(discount, 'g', 6));
        quantity_tf->setText(QuantityText::shown(item.quantity));
        // Loads price, code, units and tax boxes and marks the item validated; without it addItem
        // would ask about an unvalidated item.
        itemSelected(description);
        // An item not charged for keeps its line at a unit price of 0. This has to follow
        // itemSelected, which writes the list price into the field.
        if (item.charge == QLatin1String("N"))
            price_tf->setText(QStringLiteral("0"));
        // Makes the new row current, so the procedure's next item goes below it and the items keep
        // their order.
        addItem();
    }
}

void Dispense::addRemarks()
{
    if (remarks.isEmpty())
        return;
    QString text = remarks;
    // Cleared before the prompts, so the remarks are used once, even when the user cancels.
    remarks.clear();
    const bool answered = RemarksText::expand(
        &text,
        [this](const QString& prompt, const QString& offered, QString* answer) {
            bool ok = false;
            *answer = DialogSeam::getText(this, tr("Clinova"), prompt, QLineEdit::Normal, offered, &ok);
            return ok;
        },
        tr("n/a"));
    // A cancelled prompt drops only the remark; addItem has already put the item into the invoice
    // and goes on to update the total.
    if (!answered)
        return;
    if (text.isEmpty()) {
        DialogSeam::warning(this, tr("Dispense"), tr("No valid message to dispense"));
        return;
    }
    // Always a remarks row (printed on the invoice), directly below the item just added.
    addTextRow(QStringLiteral("Remarks"), text);
}

// The dispense page's editor line: choosing the line type, looking an item up in its price-list
// table (on Enter and from the drop-down list), the automatic batch, the line amount.
//
// Typed text and codes are bound values; "%" and "_" typed into the item field stay wildcards
// of the description search. A category word reaches a statement only as one of the nine
// price-list tables (or "AutoProc" for the procedure search); any other finds nothing.
#include "dispense.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

#include "database.h"
#include "ovedit.h"
#include "pricecategory.h"
#include "pricelookup.h"
#include "quantitytext.h"
#include "utility.h"

bool Dispense::showReadError(const StoreError& error)
{
    return utils->showDBError(error.error, error.statement);
}

void Dispense::loadItem(const PriceLookup::Item& item, bool needsTarget)
{
    price_tf->setText(utils->numStr(item.price, 2));
    remarks = item.remarks;
    itemCode = item.code;
    codeLabel->setText(itemCode);
    itemUnit = item.unit;
    itemDescriptionAlt = item.descriptionAlt;
    itemUnitAlt = item.unitAlt;
    tax1_tb->setChecked(item.tax1 == QLatin1String("Y"));
    tax2_tb->setChecked(item.tax2 == QLatin1String("Y"));
    // The level as stored, in its shortest form (12.50 shows 12.5, 299.875 keeps its third decimal).
    stockLevelLabel->setText(QuantityText::shortest(item.quantity));
    // The schedule of the item now on screen, however it was found (typed code or name, or the
    // drop-down list): a medication shows "S" and its schedule, other categories no label.
    sched_label->setVisible(currentWord() == QLatin1String("Medication"));
    sched_label->setText(QStringLiteral("S") + (item.scheduled ? QString::number(item.schedule) : QString()));
    if (!entryIsStock())
        return;
    const bool show = item.reOrder != -1 && (!needsTarget || item.toQuantity != 0);
    stockLevelLabel->setVisible(show);
    textLabel1->setVisible(show);
    if (show) {
        QPalette palette = stockLevelLabel->palette();
        palette.setColor(QPalette::Window, item.quantity > item.reOrder ? QColor(0, 0, 255) : QColor(255, 0, 0));
        stockLevelLabel->setAutoFillBackground(true);
        stockLevelLabel->setPalette(palette);
    }
}

void Dispense::categorySelected(int)
{
    clearAll(false);
    stockLevelLabel->hide();
    textLabel1->hide();
    sched_label->hide();

    const QList<QWidget*> itemWidgets{ItemLabel, item_combo, QuantityLabel, quantity_tf, LessLabel, discount_tf, TextLabel16,
        TextLabel12, itemTotal_lab, PriceExcLabel, price_tf, CodeLabel, codeLabel, tax1_tb, tax2_tb};
    const QList<QWidget*> batchWidgets{batchEdit, batchLabel, expiryEdit, expiryLabel};
    const bool notes = entryIs("Notes");
    const bool text = notes || entryIs("Remarks");
    if (!text) {
        editor->hide();
        for (QWidget* w : itemWidgets)
            w->show();
        codeLabel->clear();
        const bool batch
            = entryIs("Goods") || entryIs("Hospital") || entryIs("Lab") || entryIs("Medication") || entryIs("Vaccination");
        if (batch && !entryIs("Goods"))
            sched_label->show();
        for (QWidget* w : batchWidgets)
            w->setVisible(batch);
        setTabOrder(item_combo, quantity_tf);
        setTabOrder(quantity_tf, price_tf);
    } else {
        editor->show();
        for (QWidget* w : itemWidgets)
            w->hide();
        for (QWidget* w : batchWidgets)
            w->hide();
        setTabOrder(item_combo, editor);
        setTabOrder(editor, price_tf);
        if (notes) {
            QPalette red(QColor(Qt::red), QColor(Qt::white));
            red.setColor(QPalette::Text, Qt::red);
            red.setColor(QPalette::Base, Qt::white);
            editor->setPalette(red);
        } else {
            editor->setPalette(QPalette());
        }
    }
    refreshDiscount();
}

void Dispense::itemReturnPressed()
{
    if (entryIs("Notes") || entryIs("Remarks"))
        return;
    // A NUL pasted into the field is no part of any item (and would cut PostgreSQL's statement).
    const QString typed = QString(itemEdit->text()).remove(QChar(0));
    if (typed.isEmpty())
        return;
    int index = item_combo->currentIndex();
    const QString current = index >= 0 ? item_combo->itemText(index) : QString();
    const QString word = currentWord();

    if (typed == current && validated && index < itemCodes.size() && itemCodes.value(index) == itemCode
        && itemDescription == typed) {
        if (qtyCheck) {
            quantity_tf->setFocus();
            quantity_tf->selectAll();
        } else {
            addItem();
        }
        return;
    }

    bool exactCode = false;
    if (typed != current) {
        // Exact code or description, then descriptions beginning with the text, then
        // descriptions holding it; the first statement with a row gives the matches.
        const QString table = PriceCategory::lookupTable(word);
        const QString text = typed.trimmed();
        const QString filter = scheduleFilter(word);
        QList<PriceLookup::Match> matches;
        if (!table.isEmpty()) {
            const QString driver = Db::currentDriver(Utility::store());
            for (int i = 0; i < PriceLookup::searchSteps && matches.isEmpty(); ++i) {
                StoreError error;
                if (!PriceLookup::search(i, table, text, filter, driver, &matches, &error)) {
                    if (showReadError(error))
                        return;
                    continue;
                }
                if (i == 0 && !matches.isEmpty() && matches.first().code == typed)
                    exactCode = true;
            }
        }
        item_combo->clear();
        itemCodes.clear();
        for (const PriceLookup::Match& match : matches) {
            itemCodes << match.code;
            item_combo->addItem(match.description);
        }
        index = item_combo->currentIndex();
    }

    if (entryIs("AutoProc")) {
        if (typed == current)
            addAutoProcItems();
        return;
    }

    if (itemCodes.isEmpty()) {
        itemDescription.clear();
        validated = false;
        setTaxDefaults();
        UOM_label->clear();
        return;
    }

    // Load on Enter: the current entry, within the operator's schedules, active and priced.
    const QString code = itemCodes.value(index);
    PriceLookup::Item item;
    if (PriceCategory::isTable(word)) {
        StoreError error;
        if (!PriceLookup::item(word, code, scheduleFilter(word), &item, &error) && showReadError(error))
            return;
    }
    const bool found = item.found && item.priced;
    if (!found) {
        itemDescription.clear();
        validated = false;
        item_combo->clear();
        itemCodes.clear();
        itemCleanup();
        item_combo->setFocus();
        return;
    }
    loadItem(item, true);
    itemChanged(QStringLiteral("0"));
    itemDescription = item.description;
    validated = true;
    UOM_label->setText(itemUnit);
    if (exactCode) {
        if (qtyCheck) {
            quantity_tf->setFocus();
            quantity_tf->selectAll();
        } else {
            addItem();
        }
    }
}

void Dispense::itemSelected(const QString& text)
{
    if (text.isEmpty())
        return;
    UOM_label->clear();
    if (entryIs("Notes") || entryIs("Remarks") || entryIs("AutoProc"))
        return;
    const int index = item_combo->currentIndex();
    itemDescription = index >= 0 ? item_combo->itemText(index) : QString();
    const QString word = currentWord();
    sched_label->setVisible(word == QLatin1String("Medication"));
    const QString code = itemCodes.value(index);
    if (!PriceCategory::isTable(word))
        return;

    PriceLookup::Item item;
    StoreError error;
    if (!PriceLookup::item(word, code.trimmed(), QString(), &item, &error)) {
        showReadError(error);
        return;
    }
    if (!item.found)
        return;
    loadItem(item, false);
    if (entryIsStock()) {
        QSettings* s = Utility::store();
        if (s && s->value(QStringLiteral("/Global/AutoBatch"), false).toBool()) {
            // The stock level counted off the item's receipts, newest first.
            QList<PriceLookup::Receipt> receipts;
            if (!PriceLookup::receipts(code.trimmed(), word, &receipts, &error)) {
                if (showReadError(error))
                    return;
            } else {
                double remaining = item.quantity;
                for (const PriceLookup::Receipt& receipt : receipts) {
                    batchEdit->setText(receipt.batch);
                    expiryEdit->setText(receipt.expiry);
                    if (receipt.quantity < remaining)
                        remaining -= receipt.quantity;
                    else
                        break;
                }
            }
        }
    }
    itemChanged(QStringLiteral("0"));
    validated = true;
    UOM_label->setText(itemUnit);
}

void Dispense::itemCleanup()
{
    quantity_tf->setText(QStringLiteral("1"));
    price_tf->setText(utils->numStr(0, 2));
    itemTotal_lab->setText(utils->numStr(0, 2));
    stockLevelLabel->clear();
    codeLabel->clear();
    batchEdit->clear();
    expiryEdit->clear();
    setTaxDefaults();
    refreshDiscount();
    UOM_label->clear();
    // No item on screen, so no schedule: the label never keeps the previous item's.
    sched_label->clear();
    validated = false;
}

void Dispense::itemChanged(const QString& text)
{
    setBusy(true);
    if (text.isEmpty())
        return;
    const double price = utils->strNum(price_tf->text());
    const double discount = utils->strNum(discount_tf->text());
    const double quantity = utils->strNum(quantity_tf->text());
    itemTotal_lab->setText(utils->numStr(InvoiceDraft::lineAmount(price, discount, quantity), 2));
}

void Dispense::taxChanged()
{
    itemChanged(QStringLiteral("0"));
}

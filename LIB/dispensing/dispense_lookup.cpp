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
#include <QSqlQuery>

#include "database.h"
#include "ovedit.h"
#include "pricecategory.h"
#include "pricelookup.h"
#include "quantitytext.h"
#include "utility.h"

namespace {
// The columns of itemColumns(), in order.
enum ItemColumn {
    ItemPrice,
    ItemCode,
    ItemUnit,
    ItemDescriptionAlt,
    ItemUnitAlt,
    ItemTax1,
    ItemTax2,
    ItemQuantity,
    ItemToQuantity,
    ItemReOrder,
    ItemRemarks,
    ItemSchedule,
    ItemDescription
};
} // namespace

QString Dispense::itemColumns()
{
    return PriceLookup::itemColumns();
}

void Dispense::loadItem(const QSqlQuery& q, bool needsTarget)
{
    price_tf->setText(utils->numStr(q.value(ItemPrice).toDouble(), 2));
    remarks = Utility::storedText(q.value(ItemRemarks));
    itemCode = Utility::storedText(q.value(ItemCode));
    codeLabel->setText(itemCode);
    itemUnit = Utility::storedText(q.value(ItemUnit));
    itemDescriptionAlt = Utility::storedText(q.value(ItemDescriptionAlt));
    itemUnitAlt = Utility::storedText(q.value(ItemUnitAlt));
    tax1_tb->setChecked(Utility::storedText(q.value(ItemTax1)).trimmed() == QLatin1String("Y"));
    tax2_tb->setChecked(Utility::storedText(q.value(ItemTax2)).trimmed() == QLatin1String("Y"));
    const double quantity = q.value(ItemQuantity).toDouble();
    // The level as stored, in its shortest form (12.50 shows 12.5, 299.875 keeps its third decimal).
    stockLevelLabel->setText(QuantityText::shortest(quantity));
    // The schedule of the item now on screen, however it was found (typed code or name, or the
    // drop-down list): a medication shows "S" and its schedule, other categories no label.
    sched_label->setVisible(currentWord() == QLatin1String("Medication"));
    const QVariant schedule = q.value(ItemSchedule);
    sched_label->setText(QStringLiteral("S") + (schedule.isNull() ? QString() : QString::number(schedule.toInt())));
    if (!entryIsStock())
        return;
    const double reOrder = q.value(ItemReOrder).toDouble();
    const bool show = reOrder != -1 && (!needsTarget || q.value(ItemToQuantity).toDouble() != 0);
    stockLevelLabel->setVisible(show);
    textLabel1->setVisible(show);
    if (show) {
        QPalette palette = stockLevelLabel->palette();
        palette.setColor(QPalette::Window, quantity > reOrder ? QColor(0, 0, 255) : QColor(255, 0, 0));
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
        QStringList descriptions, codes;
        if (!table.isEmpty()) {
            QSqlQuery q;
            const QString driver = Db::currentDriver(Utility::store());
            for (int i = 0; i < PriceLookup::searchSteps && descriptions.isEmpty(); ++i) {
                if (!PriceLookup::search(q, i, table, text, filter, driver)) {
                    if (utils->showDBError(q))
                        return;
                    continue;
                }
                while (q.next()) {
                    descriptions << Utility::storedText(q.value(0));
                    codes << Utility::storedText(q.value(1));
                }
                if (i == 0 && !codes.isEmpty() && codes.first() == typed)
                    exactCode = true;
            }
        }
        item_combo->clear();
        itemCodes.clear();
        for (int i = 0; i < descriptions.size(); ++i) {
            itemCodes << codes.at(i);
            item_combo->addItem(descriptions.at(i));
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
    QSqlQuery q;
    bool found = false;
    if (PriceCategory::isTable(word)) {
        if (!PriceLookup::item(q, word, code, scheduleFilter(word))) {
            if (utils->showDBError(q))
                return;
        } else {
            found = q.next() && !q.value(ItemPrice).isNull();
        }
    }
    if (!found) {
        itemDescription.clear();
        validated = false;
        item_combo->clear();
        itemCodes.clear();
        itemCleanup();
        item_combo->setFocus();
        return;
    }
    loadItem(q, true);
    itemChanged(QStringLiteral("0"));
    itemDescription = Utility::storedText(q.value(ItemDescription));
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

    QSqlQuery q;
    if (!PriceLookup::item(q, word, code.trimmed())) {
        utils->showDBError(q);
        return;
    }
    if (!q.next())
        return;
    loadItem(q, false);
    if (entryIsStock()) {
        QSettings* s = Utility::store();
        if (s && s->value(QStringLiteral("/Global/AutoBatch"), false).toBool()) {
            // The stock level counted off the item's receipts, newest first.
            QSqlQuery receipts;
            if (!PriceLookup::receipts(receipts, code.trimmed(), word)) {
                if (utils->showDBError(receipts))
                    return;
            } else {
                double remaining = q.value(ItemQuantity).toDouble();
                while (receipts.next()) {
                    batchEdit->setText(Utility::storedText(receipts.value(0)));
                    expiryEdit->setText(Utility::storedText(receipts.value(1)));
                    const double received = receipts.value(2).toDouble();
                    if (received < remaining)
                        remaining -= received;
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
    itemTotal_lab->setText(utils->numStr((price - price * discount / 100) * quantity, 2));
}

void Dispense::taxChanged()
{
    itemChanged(QStringLiteral("0"));
}

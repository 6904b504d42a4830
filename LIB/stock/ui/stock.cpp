/*
 * Runs one stock receipt from the first item to the stored result. itemSelected() finds an item
 * and fills the entry fields, addItem() turns them into a list row, and removeItem() takes a row
 * back into the fields for correction. ok() lets receipt() read the rows back and stores them. The
 * rows hold plain text, so the list itself is the working data until then. Shared state ties the
 * steps together: itemValid must be set by a look-up before a row can be added, codeList runs
 * parallel to the item list, and receivedValue follows the rows added and removed.
 */
#include "stock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

#include "clock.h"
#include "decimalvalidator.h"
#include "dialogseam.h"
#include "moneyvalidator.h"
#include "numberentry.h"
#include "ovlistitem.h"
#include "quantitytext.h"
#include "schedulefilter.h"
#include "stocktables.h"
#include "stocklookup.h"
#include "utility.h"

namespace {
// The columns of the receipt list.
enum Column { Type, Qty, Uom, Item, Cost, Schedule, Batch, Expiry, Price, Markup, Code };

const char* const caption = "Receive Stock";
} // namespace

Stock::Stock(QString notes_, QString supplier_, QString invoiceNumber_, double invoiceValue_, QWidget* parent,
             const char* name)
    : StockGui(parent, name, false, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    mismatchPalette = QApplication::palette();
    mismatchPalette.setColor(QPalette::Text, Qt::white);
    mismatchPalette.setColor(QPalette::Base, Qt::red);
    matchPalette = QApplication::palette();
    matchPalette.setColor(QPalette::Text, Qt::white);
    matchPalette.setColor(QPalette::Base, Qt::darkGreen);

    if (utils) {
        pushButton1->setPalette(utils->lightGreenPalette);
        pushButton2->setPalette(utils->redPalette);
    }

    // An adjustment is recognised by its text alone, so this translation must read the same as the
    // one StartStock puts at the top of its supplier list; otherwise the words would be taken for
    // a supplier's name.
    adjustment = supplier_ == tr("Stock Level Adjustment");
    supplier = supplier_;
    notes = notes_;
    invoiceNumber = invoiceNumber_;
    invoiceValue = invoiceValue_;
    receivedValue = 0;
    tax1Flag = tax2Flag = itemValid = false;

    QuantityEdit->setText(QStringLiteral("1"));
    emptyItemField();
    schedule = 0;

    if (adjustment)
        textLabel1->setText(tr("<h1>Stock Level Adjustment</h1>"));
    else
        textLabel1->setText(tr("<h1><u>Supplier</u></h1><p><h2>%1</h2>").arg(supplier.toHtmlEscaped()));

    lineEdit7->setText(invoiceNumber);
    lineEdit8->setText(utils ? utils->numStr(invoiceValue, 2) : QString::number(invoiceValue, 'f', 2));
    lineEdit9->setText(utils ? utils->numStr(0, 2) : QStringLiteral("0.00"));
    lineEdit9->setPalette(mismatchPalette);

    addPushButton->setShortcut(QKeySequence(tr("Ctrl+I")));
    remPushButton->setShortcut(QKeySequence(tr("Ctrl+R")));
    addPushButton->setToolTip(tr("Hint: Use Ctrl+I to activate Insert"));
    remPushButton->setToolTip(tr("Hint: Use Ctrl+R to activate Remove"));

    // Return in the item field finds what was typed, then leads on to the quantity.
    connect(ItemComboBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        itemSelected(ItemComboBox->currentText());
        itemReturnPressed();
    });
    connect(CategoryComboBox, qOverload<int>(&QComboBox::activated), this, &Stock::categoryChanged);

    costEdit->setValidator(new DecimalValidator(99999999.99, 0, 4, this, nullptr));
    markUpEdit->setValidator(new DecimalValidator(9999, 0, 6, this, nullptr));
    priceEdit->setValidator(new MoneyValidator(this, 2, nullptr));

    lastItem.clear();
    checkPermissions();
}

Stock::~Stock() = default;

// Goes back to the most restricted view first and then adds what the rights allow, so a repeated
// call also withdraws a right that has gone. It resets the item entry but leaves the listed rows
// and the received total alone.
void Stock::checkPermissions()
{
    CategoryComboBox->clear();
    categoryTables.clear();
    for (const QString& table : StockTables::receiptCategories()) {
        const QString shown = tr(table.toLatin1().constData());
        CategoryComboBox->addItem(shown);
        // currentTable() looks the shown text up here, so two categories must not share a
        // translation: the later one would replace the earlier.
        categoryTables.insert(shown, table);
    }
    CategoryComboBox->setCurrentIndex(0);

    itemValid = false;
    QuantityEdit->setText(QStringLiteral("1"));
    emptyItemField();
    schedule = 0;

    // The restricted view: no prices to see or change.
    for (QCheckBox* box : {checkBox2, priceAdjustCheckBox}) {
        box->setEnabled(false);
        box->setChecked(false);
    }
    for (QLineEdit* edit : {costEdit, markUpEdit, priceEdit})
        edit->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{checkBox2, costEdit, markUpEdit, priceEdit, textLabel1_3, textLabel2_2, textLabel3_2})
        w->hide();
    // The box stays visible without the right but is disabled and unchecked, and adjustPrice()
    // does nothing while it is unchecked.
    priceAdjustCheckBox->show();

    if (utils) {
        // The rights add up in any order: "Cost Price View" shows cost and price read-only, while
        // "Price Adjustment" also shows the mark-up, unlocks the three fields and ticks both
        // boxes.
        for (QString right : utils->rights(QStringLiteral("Stock"))) {
            right = right.trimmed();
            if (right == QLatin1String("Price Adjustment")) {
                for (QCheckBox* box : {checkBox2, priceAdjustCheckBox}) {
                    box->setEnabled(true);
                    box->setChecked(true);
                }
                for (QLineEdit* edit : {costEdit, markUpEdit, priceEdit})
                    edit->setReadOnly(false);
                for (QWidget* w : std::initializer_list<QWidget*>{checkBox2, costEdit, markUpEdit, priceEdit, textLabel1_3,
                                                                  textLabel2_2, textLabel3_2})
                    w->show();
            } else if (right == QLatin1String("Cost Price View")) {
                for (QWidget* w : std::initializer_list<QWidget*>{textLabel1_3, costEdit, textLabel3_2, priceEdit})
                    w->show();
            }
        }
    }

    // The schedules the operator may receive: whole numbers only, anything else is left out.
    scheduleFilter.clear();
    bool ran = false;
    const QStringList schedules = utils ? utils->rights(QStringLiteral("Stock Schedule"), &ran) : QStringList();
    if (ran)
        scheduleFilter = ScheduleFilter::stockCondition(schedules);
}

QString Stock::currentTable() const
{
    return categoryTables.value(CategoryComboBox->currentText());
}

// Writes the number with maxDecimals decimals and then strips zeros from the end down to
// minDecimals. With limits 3 and 2, 12.5 goes from "12.500" to "12.50"; with 6 and 0, 12 goes from
// "12.000000" to "12." and loses the point as well. A null value gives an empty field, not a zero.
QString Stock::fieldNumber(const QVariant& value, int maxDecimals, int minDecimals)
{
    if (value.isNull())
        return QString();
    const double number = value.toDouble();
    QString text = utils ? utils->numStr(number, maxDecimals) : QString::number(number, 'f', maxDecimals);
    const QString point = utils ? utils->locale.decimalPoint() : QStringLiteral(".");
    const int at = text.lastIndexOf(point);
    // Without a decimal point the zeros at the end belong to the whole number: 100 must not become
    // 1.
    if (at < 0)
        return text;
    const int keep = at + int(point.size()) + minDecimals;
    while (text.size() > keep && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(point))
        text.chop(int(point.size()));
    return text;
}

void Stock::emptyItemField()
{
    ItemComboBox->clear();
    ItemComboBox->clearEditText();
}

void Stock::clearEntry()
{
    itemValid = false;
    QuantityEdit->setText(QStringLiteral("1"));
    emptyItemField();
    batchEdit->clear();
    expiryEdit->clear();
    // Clearing mark-up or cost fires textChanged, and adjustPrice() may then write a new price, so
    // the price has to be cleared after both.
    markUpEdit->clear();
    costEdit->clear();
    priceEdit->clear();
    codeLabel->clear();
    schedule = 0;
    scheduleLabel->clear();
}

void Stock::categoryChanged(int)
{
    clearEntry();
}

// Searches only when the typed text differs from the current list entry; otherwise the entry's
// position picks the code from codeList. Either way the details are then read by code, the fields
// are filled and the item becomes valid for addItem(). removeItem() relies on the second path: it
// puts one item and its code in place, so no search runs.
void Stock::itemSelected(const QString& text)
{
    const QString table = currentTable();
    if (!StockTables::isStockTable(table))
        return;
    // The schedule condition applies to the Medication table alone; other tables are searched
    // without it.
    const QString filter = table == QLatin1String("Medication") ? scheduleFilter : QString();
    const int current = ItemComboBox->currentIndex();
    const QString typed = ItemComboBox->currentText();
    bool byCode = false;

    if (typed != (current >= 0 ? ItemComboBox->itemText(current) : QString())) {
        const QString t = typed.trimmed();
        QStringList descriptions;
        QStringList codes;
        // Exact: an active item by its code, or any item by its description; the operator's
        // schedules apply to both.
        StoreError error;
        if (!StockLookup::exactMatches(table, t, filter, &descriptions, &codes, &error)
            && utils->showDBError(error.error, error.statement))
            return;
        if (!codes.isEmpty()) {
            // An exact hit may come from the code or the description. If the code was typed, the
            // item is settled and the focus can go straight to the quantity.
            byCode = t == codes.first();
        } else if (!StockLookup::descriptionMatches(table, t, filter, &descriptions, &codes, &error)
                   && utils->showDBError(error.error, error.statement)) {
            return;
        }
        ItemComboBox->clear();
        codeList.clear();
        // Both lists are filled in step, because the position in the combo box is later used as
        // the index into codeList.
        for (int i = 0; i < descriptions.size(); ++i) {
            ItemComboBox->addItem(descriptions.at(i));
            codeList << codes.at(i);
        }
    }

    const int index = ItemComboBox->currentIndex();
    // The index is -1 when the combo box is empty, so codes left in codeList from an earlier
    // search are not used. Without a usable match the whole entry is reset.
    if (codeList.isEmpty() || index < 0 || index >= codeList.size()) {
        clearEntry();
        return;
    }

    const QString code = codeList.at(index);
    StockLookup::Details details;
    bool found = false;
    StoreError error;
    if (!StockLookup::details(table, code, &details, &found, &error) && utils->showDBError(error.error, error.statement))
        return;
    if (found) {
        unitsLabel->setText(details.unit);
        QuantityEdit->setText(fieldNumber(details.onOrder, QuantityText::maxDecimals, 0));
        schedule = details.schedule;
        // Setting mark-up and cost may make adjustPrice() compute a price, so the stored price is
        // written after them and replaces it.
        markUpEdit->setText(fieldNumber(details.markUp, 6, 0));
        costEdit->setText(fieldNumber(details.cost, 3, 2));
        priceEdit->setText(fieldNumber(details.price, 2, 2));
        codeLabel->setText(code);
        tax1Flag = details.tax1;
        tax2Flag = details.tax2;
        scheduleLabel->setText(table == QLatin1String("Goods") ? QString() : tr("S %1").arg(schedule));
    }

    itemValid = true;
    // Remembered for itemReturnPressed(), which moves on only if the shown text equals what was
    // looked up. If typing "asp" brings up a longer description, the focus stays so that another
    // match can be chosen; a second Return on that description leads to the quantity.
    lastItem = text;
    if (byCode) {
        lastItem.clear();
        QuantityEdit->setFocus();
        QuantityEdit->selectAll();
    }
}

void Stock::itemReturnPressed()
{
    if (ItemComboBox->currentText() == lastItem) {
        lastItem.clear();
        QuantityEdit->setFocus();
        QuantityEdit->selectAll();
    }
}

// The mark-up is a factor, not a percentage, and both taxes are taken on the net amount, not on
// each other. Cost 10, mark-up 1.5 and rates 0.1 and 0.05 give net 15 and a price of 15 + 1.5 +
// 0.75 = 17.25.
void Stock::adjustPrice()
{
    if (!priceAdjustCheckBox->isChecked() || !utils)
        return;
    const double net = utils->strNum(costEdit->text()) * utils->strNum(markUpEdit->text());
    double price = net;
    if (tax1Flag)
        price += net * utils->getTax1();
    if (tax2Flag)
        price += net * utils->getTax2();
    priceEdit->setText(utils->numStr(price, 2));
}

void Stock::warn(const QString& text)
{
    DialogSeam::warning(this, tr(caption), text);
}

// Compares the two-decimal texts instead of the doubles, so the tiny remainders of repeated adding
// do not count as a mismatch; ok() uses the same comparison.
void Stock::showReceived()
{
    const QString received = utils ? utils->numStr(receivedValue, 2) : QString::number(receivedValue, 'f', 2);
    const QString invoice = utils ? utils->numStr(invoiceValue, 2) : QString::number(invoiceValue, 'f', 2);
    lineEdit9->setText(received);
    lineEdit9->setPalette(received == invoice ? matchPalette : mismatchPalette);
}

// The checks come before the first change, so a refused entry leaves the list, the received total
// and the typed fields as they were.
void Stock::addItem()
{
    if (ItemComboBox->currentText().isEmpty()) {
        warn(tr("No valid items to receive."));
        return;
    }
    if (!itemValid) {
        warn(tr("You have not validated this item\nYou can not receive unknown stock\n\n"));
        return;
    }
    // The quantity as typed or not at all: "60,5" in a full-stop locale, or a fourth decimal
    // the quantity columns cannot keep, adds no line.
    double quantity = 0;
    const QString typed = QuantityEdit->text().trimmed();
    const NumberEntry::Separators seps = NumberEntry::separators();
    const qsizetype point = typed.indexOf(seps.decimal);
    if (!NumberEntry::readExact(typed, seps, &quantity)) {
        warn(tr("The quantity \"%1\" cannot be read as a number.\nType it with \"%2\" for the decimals, as in %3; "
                "nothing was added.")
                 .arg(typed, QString(seps.decimal), utils->numStr(1234.5, 2)));
        QuantityEdit->setFocus();
        QuantityEdit->selectAll();
        return;
    }
    // Counts the characters after the decimal separator: "1.2345" has length 6 and its point at 1,
    // so 6 - 1 - 1 = 4 decimals.
    if (point >= 0 && typed.size() - point - 1 > QuantityText::maxDecimals) {
        warn(tr("The quantity \"%1\" has more than %2 decimals.\nType it with at most %2 decimals; nothing was added.")
                 .arg(typed)
                 .arg(QuantityText::maxDecimals));
        QuantityEdit->setFocus();
        QuantityEdit->selectAll();
        return;
    }
    // A negative quantity is accepted for an adjustment, where stock may also go down, but not for
    // a supplier's delivery.
    if (quantity < 0 && !adjustment) {
        warn(tr("Check your quantity, negative values are not accepted.\n"));
        return;
    }

    // Withdrawn once the entry is used, so pressing Insert again adds nothing until another item
    // has been looked up.
    itemValid = false;
    QTreeWidgetItem* after = listView1->currentItem();
    OvListItem* row = after ? new OvListItem(listView1, after) : new OvListItem(listView1);
    // The untranslated table name is kept in the row: receipt() passes it on as the category, and
    // removeItem() translates it to find the combo box entry.
    row->setText(Type, currentTable());
    row->setText(Qty, QuantityEdit->text());
    row->setText(Uom, unitsLabel->text());
    row->setText(Item, ItemComboBox->currentText());
    row->setText(Cost, costEdit->text());
    row->setText(Schedule, QString::number(schedule));
    row->setText(Batch, batchEdit->text());
    row->setText(Expiry, expiryEdit->text());
    row->setText(Price, priceEdit->text());
    row->setText(Markup, markUpEdit->text());
    row->setText(Code, codeLabel->text());
    listView1->setCurrentItem(row);
    row->setSelected(true);
    listView1->scrollToItem(row);

    // A line of 3 at cost 2.50 adds 7.50; removeItem() later takes off the same product, worked
    // out from the row's texts.
    receivedValue += quantity * utils->strNum(costEdit->text());
    showReceived();

    emptyItemField();
    QuantityEdit->setText(QStringLiteral("1"));
    batchEdit->clear();
    expiryEdit->clear();
    markUpEdit->clear();
    costEdit->clear();
    priceEdit->clear(); // last: clearing the cost may have recomputed it
    codeLabel->clear();
    ItemComboBox->setFocus();
}

// Moves the current row back into the entry fields. The category must be set first, since
// itemSelected() takes its table from there, and setting it from code does not emit activated, so
// categoryChanged() clears nothing.
void Stock::removeItem()
{
    QTreeWidgetItem* row = listView1->currentItem();
    if (!row) {
        warn(tr("The recieved stock list is empty"));
        return;
    }
    const QString type = tr(row->text(Type).toLatin1().constData());
    for (int i = 0; i < CategoryComboBox->count(); ++i) {
        if (CategoryComboBox->itemText(i) == type) {
            CategoryComboBox->setCurrentIndex(i);
            break;
        }
    }
    unitsLabel->setText(row->text(Uom));
    ItemComboBox->clear();
    ItemComboBox->addItem(row->text(Item));
    codeList = QStringList{row->text(Code)};
    itemSelected(row->text(Item));

    // itemSelected() has just filled the fields with the stored details; the row's own values go
    // over them, so what the operator entered is kept.
    QuantityEdit->setText(row->text(Qty));
    costEdit->setText(row->text(Cost));
    schedule = row->text(Schedule).toInt();
    batchEdit->setText(row->text(Batch));
    expiryEdit->setText(row->text(Expiry));
    markUpEdit->setText(row->text(Markup));
    priceEdit->setText(row->text(Price)); // after the mark-up, which may recompute it
    codeLabel->setText(row->text(Code));

    receivedValue -= utils->strNum(QuantityEdit->text()) * utils->strNum(costEdit->text());
    showReceived();

    // The position is read while the row still exists. Afterwards the row above becomes current,
    // so removing row 2 selects row 1; removing row 0 selects the new first row.
    const int index = listView1->indexOfTopLevelItem(row);
    delete row;
    if (listView1->topLevelItemCount() > 0) {
        QTreeWidgetItem* next = listView1->topLevelItem(index > 0 ? index - 1 : 0);
        listView1->setCurrentItem(next);
        next->setSelected(true);
        listView1->scrollToItem(next);
    } else {
        itemSelected(QString());
    }
}

void Stock::cancel()
{
    if (listView1->topLevelItemCount() > 0) {
        const int answer = DialogSeam::question(this, tr(caption),
                                                tr("You have not processed this stock\nDo you want to abandon receiving stock ?"),
                                                QStringList{tr("Yes"), tr("No")}, 0, 1, QMessageBox::Warning);
        if (answer != 0)
            return;
    }
    listView1->clear();
    // Here 1 means abandoned and ok() ends with 0, while QDialog::Accepted is 1 and Rejected is 0,
    // so a test of the result has to go by these numbers.
    done(1);
}

StockReceipt Stock::receipt() const
{
    StockReceipt r;
    r.notes = notes;
    r.supplier = supplier;
    r.invoiceNumber = invoiceNumber;
    r.login = utils ? utils->getLogin() : QString();
    r.invoiceTotal = invoiceValue;
    r.adjustment = adjustment;
    // Follows checkBox2, which checkPermissions() leaves unchecked unless the operator has the
    // "Price Adjustment" right.
    r.adjustPrices = checkBox2->isChecked();
    r.date = Clock::today();
    for (int i = 0; i < listView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = listView1->topLevelItem(i);
        StockReceiptLine line;
        line.category = row->text(Type);
        line.code = row->text(Code);
        line.description = row->text(Item);
        line.uom = row->text(Uom);
        line.batch = row->text(Batch);
        line.expiry = row->text(Expiry);
        // The cells hold text in the operator's notation, so numbers are read back with strNum(),
        // the same way the cost was read for the received total.
        line.quantity = utils->strNum(row->text(Qty));
        line.cost = utils->strNum(row->text(Cost));
        line.price = utils->strNum(row->text(Price));
        line.markup = utils->strNum(row->text(Markup));
        line.schedule = row->text(Schedule).toInt();
        r.lines << line;
    }
    return r;
}

void Stock::ok()
{
    // The totals must agree to two decimals, except for an adjustment or an invoice total of zero,
    // where there is nothing to compare with.
    if (utils->numStr(invoiceValue, 2) != utils->numStr(receivedValue, 2) && !adjustment && invoiceValue != 0) {
        warn(tr("The received stock value does not match the Invoice value"));
        return;
    }
    if (listView1->topLevelItemCount() == 0) {
        warn(tr("The recieved stock list is empty"));
        return;
    }

    const TxResult stored = receipt().store();
    if (!stored) {
        // Nothing was written: the list stays as it is, so processing again counts nothing twice.
        QString why = stored.message;
        // Without a message of its own, the result is explained by the database text and the
        // statement that failed.
        if (why.isEmpty())
            why = stored.error.databaseText() + QLatin1Char('\n') + stored.statement;
        warn(tr("The stock was not received: nothing has been stored.\n\n%1").arg(why.trimmed()));
        return;
    }
    listView1->clear();
    done(0);
}

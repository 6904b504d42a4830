// The dispense page: construction, the column widths and splitter sizes, clearing, the
// operator's permissions and the client's discounts.
#include "dispense.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>

#include "decimalvalidator.h"
#include "dialogseam.h"
#include "limitvalidator.h"
#include "moneyvalidator.h"
#include "ovedit.h"
#include "ovlistdelegate.h"
#include "pricecategory.h"
#include "schedulefilter.h"
#include "setting.h"
#include "utility.h"

namespace {
// The name of a stored column width, appended to utils->appGroup, and the width in pixels to start
// from when none is stored.
struct WidthSetting {
    const char* key;
    int fallback;
};
// The position in this table is the column number, 0 to 3. The constructor, defaultWidth() and
// doSizeChanges() all index it that way, so the order must follow the visible columns.
const WidthSetting widthSettings[]
    = {{"DispenseVetWidth", 30}, {"DispenseQtyWidth", 35}, {"DispenseDescriptionWidth", 180}, {"DispenseAmountWidth", 70}};

// The width a column of the list needs to show the text whole in the list's font (the item
// view's text margins on both sides) and its own header.
int fittingWidth(const QTreeWidget* list, int column, const QString& text)
{
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    // With a margin of 3, a text 30 pixels wide needs 30 + 6 + 2 = 38 pixels, or more when the
    // header asks for more.
    return qMax(list->fontMetrics().horizontalAdvance(text) + 2 * margin + 2, list->header()->sectionSizeHint(column));
}

// A column's width when none was saved: at least the width the column needs for its longest
// value, so that the dispenser's initials (three letters) and a quantity with three decimals
// (up to 1000) show whole on any font.
int defaultWidth(const QTreeWidget* list, int column)
{
    // The column must be 0 to 3, as the table has no entry for the hidden ones.
    const int fallback = widthSettings[column].fallback;
    // W is among the widest letters, so room for three of them should hold other initials too.
    if (column == Dispense::VetColumn)
        return qMax(fallback, fittingWidth(list, column, QStringLiteral("WWW")));
    if (column == Dispense::QtyColumn) {
        // The decimal sign follows the operator's locale; with a point the sample is "0000.000",
        // as wide as 1000.000 in a font with even digits.
        const QString point = utils ? utils->locale.decimalPoint() : QStringLiteral(".");
        return qMax(fallback, fittingWidth(list, column, QStringLiteral("0000") + point + QStringLiteral("000")));
    }
    return fallback;
}

// The invoice list's rows, with an item margin of 2 pixels above and below.
class MarginDelegate : public OvListDelegate {
public:
    using OvListDelegate::OvListDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return OvListDelegate::sizeHint(option, index) + QSize(0, 4);
    }
};
} // namespace

// Needs utils to be set already, because palettes and settings are read from it at once. The base
// class has created the widgets by the time the body runs; the body sets them up, connects them
// and then resets the page.
Dispense::Dispense(QWidget* parent, const char* name)
    : DispenseGui(parent, name, Qt::WindowFlags())
    , itemEdit(nullptr)
    , qtyCheck(true)
    , editedNumber(-1)
    , validated(false)
    , busy(false)
{
    categories.reserve(17);

    clear_pb->setPalette(utils->redPalette);
    edit_pb->setPalette(utils->redPalette);
    quote_pb->setPalette(utils->bluePalette);
    refund_pb->setPalette(utils->pinkPalette);
    process_pb->setPalette(utils->lightGreenPalette);

    editedNumber = -1;
    item_combo->setValidator(
        new LimitValidator(item_combo, nullptr, Setting::value(QStringLiteral("/Global/DescriptionLength"), 38).toInt(), true));

    // The invoice list: four visible columns with their stored widths, eleven hidden ones.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    list->setRootIsDecorated(false);
    list->setItemDelegate(new MarginDelegate(list));
    QPalette listPalette = list->palette();
    listPalette.setColor(QPalette::Base, Qt::lightGray);
    list->setPalette(listPalette);
    list->setColumnCount(ColumnCount);
    list->setHeaderLabels({tr("Vet"), tr("Qty"), tr("Description"), tr("Amount"), QString(), QString(), QString(), QString(),
        QString(), QString(), QString(), QString(), QString(), QString(), QString()});
    QHeaderView* header = list->header();
    // The hidden columns are given width 0 further down, which a larger minimum section size would
    // not allow.
    header->setMinimumSectionSize(0);
    // The last section is a hidden column; stretching it would make it take up the free space and
    // show.
    header->setStretchLastSection(false);
    // The widths are restored before sectionResized is connected, so this does not write them
    // straight back to the settings.
    for (int i = 0; i < 4; ++i)
        header->resizeSection(
            i, Setting::value(utils->appGroup + QLatin1String(widthSettings[i].key), defaultWidth(list, i)).toInt());
    list->headerItem()->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 4; i < ColumnCount; ++i)
        header->resizeSection(i, 0);

    editor->setLineWrapMode(QTextEdit::WidgetWidth);
    editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    editor->autoCase = false;
    editor->lower();
    editor->hide();

    UOM_label->clear();
    validated = false;
    busy = false;
    emit guiLock(false);

    // lineEdit() is null unless the combo is editable, and the connections below and F2() use this
    // pointer directly.
    itemEdit = item_combo->lineEdit();
    // textChanged fires for changes made by code as well as for typing. Code that fills in an item
    // therefore has to set the text first and the price, quantity and other details after it, or
    // the cleanup wipes them.
    connect(itemEdit, &QLineEdit::textChanged, this, [this](const QString&) { itemCleanup(); });
    connect(item_combo, &QComboBox::textActivated, this, &Dispense::itemSelected);
    connect(itemEdit, &QLineEdit::returnPressed, this, &Dispense::itemReturnPressed);
    connect(quantity_tf, &QLineEdit::returnPressed, this, &Dispense::addItem);
    connect(discount_tf, &QLineEdit::returnPressed, this, &Dispense::addItem);
    connect(add_pb, &QPushButton::clicked, this, &Dispense::addItem);
    connect(remove_pb, &QPushButton::clicked, this, &Dispense::removeItem);
    // clicked is emitted for the user's action and not for setChecked(), so setTaxDefaults() does
    // not run taxChanged().
    connect(tax1_tb, &QCheckBox::clicked, this, &Dispense::taxChanged);
    connect(tax2_tb, &QCheckBox::clicked, this, &Dispense::taxChanged);
    // These three also react to setText(), so putting a discount into the field with setDiscount()
    // or refreshDiscount() runs itemChanged() when the text differs.
    connect(price_tf, &QLineEdit::textChanged, this, &Dispense::itemChanged);
    connect(quantity_tf, &QLineEdit::textChanged, this, &Dispense::itemChanged);
    connect(discount_tf, &QLineEdit::textChanged, this, &Dispense::itemChanged);
    // activated comes only from a choice by the user. selectWord() and selectEntryText() change
    // the index without it, so their callers must do themselves whatever else the new category
    // needs.
    connect(category_combo, qOverload<int>(&QComboBox::activated), this, &Dispense::categorySelected);
    connect(clear_pb, &QPushButton::clicked, this, &Dispense::clearInvoice);
    connect(process_pb, &QPushButton::clicked, this, &Dispense::processInvoice);
    connect(save_pb, &QPushButton::clicked, this, &Dispense::saveInvoice);
    connect(edit_pb, &QPushButton::clicked, this, &Dispense::editInvoice);
    connect(quote_pb, &QPushButton::clicked, this, &Dispense::quoteInvoice);
    connect(refund_pb, &QPushButton::clicked, this, &Dispense::refundInvoice);
    connect(header, &QHeaderView::sectionResized, this, &Dispense::doSizeChanges);

    add_pb->setShortcut(QKeySequence(tr("Ctrl+I")));
    remove_pb->setShortcut(QKeySequence(tr("Ctrl+R")));

    setTabOrder(category_combo, item_combo);
    setTabOrder(item_combo, quantity_tf);
    setTabOrder(quantity_tf, price_tf);
    setTabOrder(price_tf, discount_tf);

    quantity_tf->setValidator(new DecimalValidator(1000, 0, 3, this, nullptr));
    price_tf->setValidator(new MoneyValidator(this, 2, nullptr));
    discount_tf->setValidator(new DecimalValidator(100, 0, 2, this, nullptr));

    QList<int> sizes;
    // Reads DispenseSplit0, DispenseSplit1 and so on until a size is missing or not above 0.
    // Stored sizes of 300 and 120 with no third key give a list of two.
    for (int i = 0;; ++i) {
        const int size = Setting::value(utils->appGroup + QStringLiteral("DispenseSplit%1").arg(i), 0).toInt();
        if (size <= 0)
            break;
        sizes << size;
    }
    // With nothing stored, the splitter keeps the division it got from its layout.
    if (!sizes.isEmpty())
        splitter2->setSizes(sizes);

    add_pb->setToolTip(tr("Hint: Use Ctrl+I to activate Insert"));
    remove_pb->setToolTip(tr("Hint: Use Ctrl+R to activate Remove"));
    category_combo->setToolTip(tr("Hint: Use Alt+T to get keyboard focus\nPressing F4 or Space will drop down a\nlist of "
                                  "available selections\nRemarks appear on the Invoice\nNotes appear only in the histories"));
    item_combo->setToolTip(tr("Hint: Tab focus logically follows\nthe category combo box.\nPress Alt+T then Tab to get focus"));
    pending_lab->setToolTip(tr("Hint: This icon becomes visible when\nthere are pending items on invoice\nTo view those items "
                               "simply press\nProcess or use Ctrl+P"));
    vet_tf->setToolTip(tr("Enter the dispensers initials here"));
    quantity_tf->setToolTip(tr("Enter the quantity of items to be\ndispensed. This can be a fraction"));
    price_tf->setToolTip(tr("This will show the price of the item\nbeing dispensed. It can be overridden"));
    discount_tf->setToolTip(tr("Enter any discount if applicable here"));
    itemTotal_lab->setToolTip(tr("This indicates the total cost of\nthe item including tax"));
    clear_pb->setToolTip(tr("This will erase all data from this form\nit will not affect pending entries"));
    process_pb->setToolTip(tr("Hint: Pressing Ctrl+P will activate this"));
    edit_pb->setToolTip(tr("Use this button to edit an invoice that\nhas pending items"));
    quote_pb->setToolTip(tr("Use this button to print a quote\nrather than an invoice"));

    // Comes after the connections and itemEdit are in place, since the reset changes the same
    // fields and relies on their handlers.
    clearTheInvoice();
    qtyCheck = Setting::value(QStringLiteral("/Global/QtyCheck"), true).toBool();
    sched_label->hide();
}

Dispense::~Dispense()
{
    QSettings* s = Utility::store();
    // Either pointer can be null here, and then the sizes are simply not saved. The column widths
    // need no saving at this point, as doSizeChanges() stores them at each change.
    if (s && utils) {
        const QList<int> sizes = splitter2->sizes();
        for (int i = 0; i < sizes.size(); ++i)
            s->setValue(utils->appGroup + QStringLiteral("DispenseSplit%1").arg(i), sizes.at(i));
    }
}

// Called for every resized section; the hidden columns from 4 on have no stored width and are
// ignored.
void Dispense::doSizeChanges(int section, int, int)
{
    if (section > 3)
        return;
    QSettings* s = Utility::store();
    if (!s)
        return;
    // One change stores all four widths, so the settings hold a complete set after the first drag.
    for (int i = 0; i < 4; ++i)
        s->setValue(utils->appGroup + QLatin1String(widthSettings[i].key), list->columnWidth(i));
}

void Dispense::F2()
{
    item_combo->setFocus();
    itemEdit->selectAll();
}

void Dispense::F3()
{
    category_combo->setFocus();
}

// Judged by the text in the notes editor alone. The invoice lines in draft are not looked at here;
// clearInvoice() checks those.
bool Dispense::hasUnsavedLines() const
{
    return !editor->toPlainText().isEmpty();
}

bool Dispense::isBusy()
{
    return busy;
}

// The flag and the guiLock signal change together here, so use this instead of setting busy
// directly. The signal goes out even when the state stays the same.
void Dispense::setBusy(bool on)
{
    busy = on;
    emit guiLock(on);
}

// Takes the untranslated word and compares its translation, because the combo shows translated
// text. An empty combo matches nothing.
bool Dispense::entryIs(const char* word) const
{
    return category_combo->count() > 0 && category_combo->currentText() == tr(word);
}

bool Dispense::entryIsStock() const
{
    // The temporary from toLatin1() lives until the whole condition has been evaluated, so the
    // pointer stays valid during the call.
    for (const QString& word : PriceCategory::stockTables())
        if (entryIs(word.toLatin1().constData()))
            return true;
    return false;
}

// Goes from the shown text back to the untranslated right through categories, which
// checkPermissions() fills. Text that is not in the map gives an empty word.
QString Dispense::currentWord() const
{
    if (category_combo->count() == 0)
        return QString();
    return categories.value(category_combo->currentText());
}

// Returns what checkPermissions() last built, ready to append to a WHERE. An empty string means no
// condition, which is also the answer for a category without a schedule class.
QString Dispense::scheduleFilter(const QString& word) const
{
    if (word == QLatin1String("Medication"))
        return medicationFilter;
    if (word == QLatin1String("Proc"))
        return procFilter;
    if (word == QLatin1String("Hospital"))
        return hospitalFilter;
    return QString();
}

// Compares the untranslated words, so it works in any interface language; the first entry with the
// word wins. When none has it, the selection stays as it was.
bool Dispense::selectWord(const QString& word)
{
    for (int i = 0; i < category_combo->count(); ++i) {
        if (categories.value(category_combo->itemText(i)) == word) {
            category_combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Compares the shown, translated text, unlike selectWord(). Case must match, and a text that is
// not listed leaves the selection alone.
bool Dispense::selectEntryText(const QString& text)
{
    const int i = category_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return false;
    category_combo->setCurrentIndex(i);
    return true;
}

bool Dispense::confirmNoYes(const QString& caption, const QString& text)
{
    // The buttons are numbered from 0 in list order, so 1 is Yes and any other result counts as
    // No.
    return DialogSeam::question(this, caption, text, QStringList{tr("&No"), tr("&Yes")}, 0, 0) == 1;
}

// A box starts checked only when its tax has both a name and a rate above 0; a named tax at 0
// percent starts unchecked.
void Dispense::setTaxDefaults()
{
    tax1_tb->setChecked(!utils->tax1Name.isEmpty() && utils->getTax1() > 0);
    tax2_tb->setChecked(!utils->tax2Name.isEmpty() && utils->getTax2() > 0);
}

void Dispense::enableStoreButtons()
{
    utils->setQuoteMode(false);
    for (QPushButton* b : {quote_pb, refund_pb, process_pb, save_pb})
        b->setEnabled(true);
}

void Dispense::clearAll(bool all)
{
    clearPage(all, true);
}

// Resets the entry fields and the notes. With all set, it also drops the invoice lines, zeroes the
// three discount rates and ends the busy state; otherwise those stay. pendingMark decides whether
// checkPending() runs as well.
void Dispense::clearPage(bool all, bool pendingMark)
{
    if (!editor->toPlainText().isEmpty()) {
        if (!confirmNoYes(tr("Clear All"),
                tr("<b>Are you sure you wish to clear the active invoice ?</b><p>Current "
                   "Notes/Remarks will be removed permanently.")))
            return;
    }
    item_combo->clear();
    itemCleanup(); // quantity "1", price and amount 0.00, code, stock, batch, expiry, taxes
    if (all) {
        clearLines();
        setDiscount(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        setBusy(false);
    }
    // The total of the lines that stay (0.00 once they are gone).
    recomputeTotal();
    // setDiscount() shows the goods rate whatever the category, so the rate of the chosen category
    // is put in the field afterwards.
    refreshDiscount();
    item_combo->clear();
    item_combo->addItem(QString());
    // Emptied together with the combo's entries, so that no code outlives the entry it came with.
    itemCodes.clear();
    if (!editor->document()->isEmpty())
        editor->clear();
    if (pendingMark)
        checkPending();
    // Without stored initials, the field keeps what the dispenser last typed.
    const QString initials = Setting::value(utils->appGroup + QStringLiteral("Initials"), QString()).toString();
    if (!initials.isEmpty())
        vet_tf->setText(initials);
    UOM_label->clear();
}

void Dispense::clearTheInvoice()
{
    clearAll(true);
    clearLines();
    utils->poleDisplay(QString(), QString());
    // Has to follow clearAll(), because the item cleanup in there also touches the tax boxes.
    setTaxDefaults();
    UOM_label->clear();
}

// This question covers the invoice lines. Notes in the editor bring up a second one in
// clearPage(), so the user may be asked twice.
void Dispense::clearInvoice()
{
    if (!draft.isEmpty()) {
        if (!confirmNoYes(tr("Clear Invoice"),
                tr("<b>Are you sure you wish to clear the active invoice ?</b><p>All items "
                   "will be removed permanently.")))
            return;
    }
    clearTheInvoice();
}

void Dispense::checkPermissions()
{
    category_combo->clear();
    // Everything starts disabled and is enabled only by a right found below, so a field without
    // its right cannot be edited.
    for (QWidget* w : std::initializer_list<QWidget*>{tax1_tb, tax2_tb, price_tf, discount_tf})
        w->setEnabled(false);

    for (const QString& right : utils->rights(QStringLiteral("Dispense"))) {
        // Three rights control fields, and any other text becomes a category entry. The comparison
        // is exact, so "Overide" must stay spelled as it is in the stored rights.
        if (right == QLatin1String("Tax Controls")) {
            const struct {
                QCheckBox* box;
                double rate;
                QString name;
            } taxes[] = {{tax1_tb, utils->getTax1(), utils->tax1Name}, {tax2_tb, utils->getTax2(), utils->tax2Name}};
            for (const auto& tax : taxes) {
                // A tax with a rate of 0 is hidden and disabled even when the operator holds the
                // right.
                tax.box->setVisible(tax.rate != 0);
                tax.box->setEnabled(tax.rate != 0);
                if (tax.rate != 0)
                    tax.box->setText(tax.name);
            }
        } else if (right == QLatin1String("Price Overide")) {
            price_tf->setEnabled(true);
        } else if (right == QLatin1String("Discount Overide")) {
            discount_tf->setEnabled(true);
        } else {
            // The right itself is the key for the translation. The shown text goes into the combo
            // and the map leads back to the right, which currentWord() and selectWord() depend on.
            const QString text = tr(right.toUtf8().constData());
            category_combo->addItem(text);
            categories.insert(text, right);
        }
    }

    // The schedule classes: one condition per table, from the whole numbers 0 to 7 only.
    QHash<QString, QStringList> schedules;
    for (const QString& cls : {QStringLiteral("Schedule"), QStringLiteral("Procedure Schedule"), QStringLiteral("Hospital Schedule")})
        schedules[cls] = utils->rights(cls);
    // Rights "2" and "9" give " AND (Schedule=2)", since 9 is out of range. Without any rows the
    // filter is empty and every schedule is admitted.
    medicationFilter = ScheduleFilter::build(schedules.value(QStringLiteral("Schedule")));
    procFilter = ScheduleFilter::build(schedules.value(QStringLiteral("Procedure Schedule")));
    hospitalFilter = ScheduleFilter::build(schedules.value(QStringLiteral("Hospital Schedule")));
}

// Keeps the three rates as text for refreshDiscount() and shows the goods rate for now. A caller
// with another category selected should call refreshDiscount() afterwards.
void Dispense::setDiscount(QString goods, QString medical, QString service)
{
    goodsDiscount = goods;
    medicalDiscount = medical;
    serviceDiscount = service;
    discount_tf->setText(goods);
    // Also releases the lock, so a caller that wants the page to stay busy must set that again
    // after this call.
    setBusy(false);
}

// Looks up the group of the selected category and shows its rate: "Injection" takes
// medicalDiscount, "Consult" takes serviceDiscount.
void Dispense::refreshDiscount()
{
    const QString current = category_combo->currentText();
    const struct {
        const char* words[4];
        const QString* rate;
    } groups[] = {{{"Goods"}, &goodsDiscount}, {{"Medication", "Injection", "Vaccination"}, &medicalDiscount},
        {{"Hospital", "Consult", "Diagnosis", "Proc"}, &serviceDiscount}};
    if (category_combo->count() > 0) {
        for (const auto& group : groups) {
            for (const char* word : group.words) {
                // Groups with fewer than four words end in null pointers, which must be skipped
                // before tr() is called.
                if (word && current == tr(word)) {
                    discount_tf->setText(*group.rate);
                    return;
                }
            }
        }
    }
    // Reached with an empty combo or a category in none of the groups, so the rate of an earlier
    // category does not stay in the field.
    discount_tf->setText(QStringLiteral("0"));
}

// The window itself: construction, texts, set-up and the breeds page.
#include "admin.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSettings>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStatusBar>

#include "adminpictures.h"
#include "clock.h"
#include "decimalvalidator.h"
#include "dialogseam.h"
#include "limitvalidator.h"
#include "moneyvalidator.h"
#include "ovlistitem.h"
#include "permissionvocabulary.h"
#include "pricecategory.h"
#include "reportpage.h"
#include "utility.h"

// Builds the administration window, connects its signals to its slots and runs the breeds table.
// The constructor lays out the form, fills the combo boxes, makes the connections and then calls
// init(), so values that init() sets already reach the connected slots. languageChange() refills
// the combo boxes from the text tables and can run again later. Edits to breeds wait in the table
// model until storeBreeds() submits them or drops them. confirmed() asks the question that goes
// before a write, and setPalettes() compares the sales price with the one worked out from cost,
// markup and taxes.
Admin* adm = nullptr;

namespace {
// The texts of the combo boxes, in the order of their entries; each passes the window's
// translation (context "Admin").
const char* const categoryTexts[] = {QT_TRANSLATE_NOOP("Admin", "Goods"), QT_TRANSLATE_NOOP("Admin", "Hospital"),
    QT_TRANSLATE_NOOP("Admin", "Consult"), QT_TRANSLATE_NOOP("Admin", "Diagnosis"), QT_TRANSLATE_NOOP("Admin", "Injection"),
    QT_TRANSLATE_NOOP("Admin", "Lab"), QT_TRANSLATE_NOOP("Admin", "Medication"), QT_TRANSLATE_NOOP("Admin", "Proc"),
    QT_TRANSLATE_NOOP("Admin", "Vaccination")};
const char* const scheduleTexts[] = {QT_TRANSLATE_NOOP("Admin", "S0"), QT_TRANSLATE_NOOP("Admin", "S1"),
    QT_TRANSLATE_NOOP("Admin", "S2"), QT_TRANSLATE_NOOP("Admin", "S3"), QT_TRANSLATE_NOOP("Admin", "S4"),
    QT_TRANSLATE_NOOP("Admin", "S5"), QT_TRANSLATE_NOOP("Admin", "S6"), QT_TRANSLATE_NOOP("Admin", "S7")};
// makeConnections() hands classChanged() the position in this list, and init() starts it with
// position 0, "Dispense". Reordering the entries changes the number the slot receives for a text.
const char* const classTexts[] = {QT_TRANSLATE_NOOP("Admin", "Dispense"), QT_TRANSLATE_NOOP("Admin", "Utility"),
    QT_TRANSLATE_NOOP("Admin", "Schedule"), QT_TRANSLATE_NOOP("Admin", "Procedure Schedule"),
    QT_TRANSLATE_NOOP("Admin", "Hospital Schedule"), QT_TRANSLATE_NOOP("Admin", "Stock Schedule"),
    QT_TRANSLATE_NOOP("Admin", "Stock")};
// N is taken from the array itself, so a text added to a table needs no count elsewhere. Clearing
// first lets languageChange() fill the same box again; the choice then falls back to the first
// entry.
template <std::size_t N>
void fillCombo(QComboBox* combo, const char* const (&texts)[N])
{
    combo->clear();
    for (const char* text : texts)
        combo->addItem(QCoreApplication::translate("Admin", text));
}

// The list views' grey background.
void greyBackground(QAbstractItemView* view)
{
    // Base is the role item views paint behind their rows. The palette is copied, changed and set
    // back, so the view's other colours stay.
    QPalette p = view->palette();
    p.setColor(QPalette::Base, QColor(195, 195, 195));
    view->setPalette(p);
}

// A list that stays in the order its rows were added until a header is clicked; each click
// sorts by that column, a second click on it reverses the order.
void sortOnHeaderClick(QTreeWidget* view)
{
    QHeaderView* header = view->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 names no column, so the header starts without a sort arrow.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QObject::connect(header, &QHeaderView::sectionClicked, view, [view, header](int column) {
        const Qt::SortOrder order = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        header->setSortIndicator(column, order);
        // sortItems() sorts once, at the click. With setSortingEnabled() the tree would also move
        // rows added later into their sorted places.
        view->sortItems(column, order);
    });
}
} // namespace

// The order of the calls matters. setupUi() creates the widgets that the later steps use.
// languageChange() fills the combo boxes before any slot is connected, and init() comes last
// because it relies on both the widgets and the connections. languageChange() and init() are
// virtual, but called from here they run Admin's own versions, not those of a derived class.
Admin::Admin(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QMainWindow(parent, fl)
{
    image0 = AdminPictures::stockTrace();
    image1 = AdminPictures::remarksButton();
    setupUi(this);
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Admin"));
    pushButton29->setIcon(QIcon(image0));
    pushButton30->setIcon(QIcon(image1));
    for (QTreeWidget* view : {list, perms_list, report_list, supply_list, auto_list}) {
        greyBackground(view);
        OvListItem::prepareView(view);
    }
    languageChange();
    // The larger value wins for width and height separately: a hint of 900 by 500 gives a window
    // of 900 by 594.
    resize(minimumSizeHint().expandedTo(QSize(832, 594)));
    makeConnections();
    init();
}

Admin::~Admin()
{
    // Called from a destructor, the virtual destroy() runs Admin's own version; an override in a
    // derived class is out of reach by now.
    destroy();
    // The global pointer is cleared when it names this window, so destroying a second Admin leaves
    // the pointer to the first one intact.
    if (adm == this)
        adm = nullptr;
}

// Meant to run once: Qt does not recognise a repeated lambda connection, so a second run would
// call the slots twice for one signal. The lambdas call virtual slots, so an override in a derived
// class is honoured, and they drop signal arguments that a slot does not take.
void Admin::makeConnections()
{
    // The connection table of the window, in its order (the report page's buttons and its type
    // choice belong to the report writer, which connects them itself).
    connect(active_tb, &QCheckBox::clicked, this, [this] { active_tb_clicked(); });
    connect(rx_tb, &QCheckBox::clicked, this, [this] { rx_tb_clicked(); });
    // clicked comes from a click, not from setChecked(), which is why init() calls
    // alt_lang_tb_clicked() itself.
    connect(alt_lang_tb, &QCheckBox::clicked, this, [this] { alt_lang_tb_clicked(); });
    // The entry's position is turned into the category word, so the entries of auto_combo must
    // stand in the same order as PriceCategory::tables(). activated is sent for the user's choice
    // but not for setCurrentIndex(), so autoCategorySelected() can set the box without being
    // called again.
    connect(auto_combo, qOverload<int>(&QComboBox::activated), this,
        [this](int index) { autoCategorySelected(PriceCategory::tables().value(index)); });
    // An emptied selection is passed on as nullptr, which autoProcContSelected() ignores.
    connect(auto_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> chosen = auto_list->selectedItems();
        autoProcContSelected(chosen.isEmpty() ? nullptr : chosen.first());
    });
    connect(category_combo, &QComboBox::textActivated, this, [this](const QString& text) { categorySelected(text); });
    connect(class_combo, qOverload<int>(&QComboBox::activated), this, [this](int index) { classChanged(index); });
    connect(code_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    // Slots run in the order they were connected: a change of cost goes to updateSell() first and
    // then to dispense_entry_changed(), while markup_tf below has them the other way round.
    // textChanged also fires when code calls setText().
    connect(cost_tf, &QLineEdit::textChanged, this, [this](const QString& text) { updateSell(text); });
    connect(cost_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    connect(delete_pb, &QPushButton::clicked, this, [this] { deleteEntry(); });
    connect(description_A_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    connect(description_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    connect(edit_pb, &QPushButton::clicked, this, [this] { modifyEntry(); });
    connect(level_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> chosen = list->selectedItems();
        if (!chosen.isEmpty())
            itemSelected(chosen.first());
    });
    connect(markup_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    connect(markup_tf, &QLineEdit::textChanged, this, [this](const QString& text) { updateSell(text); });
    connect(new_pb, &QPushButton::clicked, this, [this] { newEntry(); });
    connect(onorder_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    // The row is -1 when the list loses its current entry, for example when it is emptied; there
    // is no procedure to load then.
    connect(proc_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            autoProcSelected(row);
    });
    connect(PushButton10, &QPushButton::clicked, this, [this] { newUser(); });
    connect(PushButton11, &QPushButton::clicked, this, [this] { deletePermission(); });
    connect(PushButton12, &QPushButton::clicked, this, [this] { newPermission(); });
    connect(PushButton17, &QPushButton::clicked, this, [this] { clearSupply(); });
    connect(PushButton26, &QPushButton::clicked, this, [this] { updateUserId(); });
    connect(PushButton27_2, &QPushButton::clicked, this, [this] { showHelp(); });
    connect(pushButton28, &QPushButton::clicked, this, [this] { seachDispense(); });
    connect(pushButton29, &QPushButton::clicked, this, [this] { stockLevelTrace(); });
    // The flag is read at the moment of the click, so blocking and releasing the button needs no
    // change to the connection.
    connect(pushButton30, &QPushButton::clicked, this, [this] {
        if (!remarksBlocked)
            noteEditor();
    });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_clicked(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { clear(); });
    connect(PushButton6_2, &QPushButton::clicked, this, [this] { deleteSupplier(); });
    connect(PushButton6_2_2, &QPushButton::clicked, this, [this] { deleteAutoProc(); });
    connect(PushButton6_2_2_3, &QPushButton::clicked, this, [this] { deleteAutoProcContents(); });
    connect(PushButton7_2, &QPushButton::clicked, this, [this] { newSupplier(); });
    connect(PushButton7_2_2, &QPushButton::clicked, this, [this] { newAutoProc(); });
    connect(PushButton7_2_2_3, &QPushButton::clicked, this, [this] { newAutoProcContents(); });
    connect(PushButton8_2, &QPushButton::clicked, this, [this] { updateSupplier(); });
    connect(PushButton8_2_2, &QPushButton::clicked, this, [this] { updateAutoProc(); });
    connect(PushButton8_2_2_3, &QPushButton::clicked, this, [this] { updateAutoProcContents(); });
    connect(PushButton9, &QPushButton::clicked, this, [this] { deleteUser(); });
    // With a validator set, as init() does for this field, returnPressed is sent only when the
    // text is acceptable, so forceSell() does not run on a half-typed price.
    connect(sell_tf, &QLineEdit::returnPressed, this, [this] { forceSell(); });
    connect(sell_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    connect(supplier_combo, qOverload<int>(&QComboBox::activated), this, [this] { dispense_entry_changed(); });
    connect(supply_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> chosen = supply_list->selectedItems();
        if (!chosen.isEmpty())
            supplierSelected(chosen.first());
    });
    // toggled, unlike clicked, also fires when code changes the box, so setChecked() reaches
    // taxingChanged() too if the state really changes.
    connect(Tax1_checkBox, &QCheckBox::toggled, this, [this] { taxingChanged(); });
    connect(Tax2_checkBox, &QCheckBox::toggled, this, [this] { taxingChanged(); });
    connect(toqty_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    connect(uom_A_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    connect(uom_tf, &QLineEdit::textChanged, this, [this] { dispense_entry_changed(); });
    // When the list has no current entry the signal still comes, with an empty name; the row test
    // keeps that from userSelected().
    connect(users_list, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (users_list->currentRow() >= 0)
            userSelected(name);
    });
    connect(checkBox9, &QCheckBox::toggled, this, [this](bool on) { stockLevelCheck(on); });
}

void Admin::languageChange()
{
    retranslateUi(this);
    // retranslateUi() sets the button texts again, and a text with "&" brings its shortcut back,
    // so the clearing has to follow it. The two texts below are emptied after it for the same
    // reason: those buttons show a picture only.
    buttonOk->setShortcut(QKeySequence());
    pushButton29->setText(QString());
    pushButton30->setText(QString());
    fillCombo(category_combo, categoryTexts);
    fillCombo(schedule_combo, scheduleTexts);
    fillCombo(class_combo, classTexts);
    ReportPage::fillTypeCombo(type_combo);
    fillCombo(auto_combo, categoryTexts);
}

void Admin::polish()
{
    ensurePolished();
}

// Needs utils to exist, since the palettes come from it before anything else is loaded. It adds
// validators, the breeds model and connections, so it is a one-time step after makeConnections()
// and not a way to refresh the window.
void Admin::init()
{
    // The price list's title carries the edit mark on its background.
    setTitleMark(false);

    // The colour tells what kind of slot a button runs: yellow for changes such as modifyEntry()
    // and updateSupplier(), red for deleting and clearing, green for new entries.
    for (QPushButton* b : {PushButton4, edit_pb, PushButton26, PushButton8_2, PushButton8_2_2, PushButton8_2_2_3})
        b->setPalette(utils->yellowPalette);
    for (QPushButton* b : {PushButton5, delete_pb, PushButton9, PushButton11, PushButton17, PushButton6_2, PushButton6_2_2,
             PushButton6_2_2_3})
        b->setPalette(utils->redPalette);
    for (QPushButton* b : {new_pb, PushButton10, PushButton12, PushButton7_2, PushButton7_2_2, PushButton7_2_2_3})
        b->setPalette(utils->greenPalette);
    pushButton28->setPalette(utils->bluePalette);

    alt_lang_tb_clicked();
    setUpBreeds();

    // A validator limits what the user can type. Text that code puts in with setText() is not
    // checked by it.
    cost_tf->setValidator(new MoneyValidator(this, 3, nullptr));
    sell_tf->setValidator(new MoneyValidator(this, 2, nullptr));
    markup_tf->setValidator(new DecimalValidator(9999, 0, 6, this, nullptr));
    lineEdit45->setValidator(new DecimalValidator(100, 0, 4, this, nullptr));
    // Whole days before the reminder, and composition quantities: numbers only.
    dtr_tf->setValidator(new DecimalValidator(99999, 0, 0, this, nullptr));
    auto_qty_tf->setValidator(new DecimalValidator(99999999, 0, 2, this, nullptr));

    // A tax without a name gets a disabled, unticked box, and setPalettes() counts 0 for an
    // unticked tax.
    Tax1_checkBox->setText(Tax1Name->text());
    Tax2_checkBox->setText(Tax2Name->text());
    Tax1_checkBox->setEnabled(!Tax1Name->text().isEmpty());
    Tax1_checkBox->setChecked(!Tax1Name->text().isEmpty());
    Tax2_checkBox->setEnabled(!Tax2Name->text().isEmpty());
    Tax2_checkBox->setChecked(!Tax2Name->text().isEmpty());

    // The sales price shows white on blue, red when it disagrees with the computed price.
    bluePal = sell_tf->palette();
    bluePal.setColor(QPalette::Button, Qt::white);
    bluePal.setColor(QPalette::Base, Qt::blue);
    bluePal.setColor(QPalette::Window, Qt::blue);
    bluePal.setColor(QPalette::Text, Qt::white);
    bluePal.setColor(QPalette::WindowText, Qt::white);
    // Copied once the text roles are white, so the two looks differ in their background alone.
    // setPalettes() switches between them, and a change to the shared text colours belongs above
    // this line.
    redPal = bluePal;
    redPal.setColor(QPalette::Base, Qt::red);
    redPal.setColor(QPalette::Window, Qt::red);
    sell_tf->setPalette(bluePal);
    QPalette stock = bluePal;
    quantity_tf->setPalette(stock);
    QPalette total = autoTotal_tf->palette();
    total.setColor(QPalette::Window, Qt::blue);
    total.setColor(QPalette::WindowText, Qt::white);
    autoTotal_tf->setPalette(total);
    QPalette warning = checkBox9->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    checkBox9->setPalette(warning);

    uom_tf->setValidator(new LimitValidator(uom_tf, nullptr, 10, false));
    // The permitted length is a setting; 38 applies both when there is no settings store and when
    // the store has no such key.
    description_tf->setValidator(new LimitValidator(
        description_tf, nullptr, Utility::store() ? Utility::store()->value(QStringLiteral("/Global/DescriptionLength"), 38).toInt() : 38,
        true));

    sortOnHeaderClick(list);
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    categorySelected(QStringLiteral("Goods"));

    reloadData();
    // Called directly, because filling class_combo by code does not send activated and the page
    // would not yet match the first class.
    classChanged(0);
    perms_list->setSortingEnabled(false);
    perms_list->setColumnWidth(0, 100);
    perms_list->setColumnWidth(1, 200);

    setUpReports();
    DateEdit1->setDate(Clock::today());
    DateEdit2->setDate(Clock::today());
    DateEdit2->setEnabled(false);

    supply_list->setColumnWidth(0, 270);
    supply_list->setColumnWidth(1, 200);
    supply_list->setColumnWidth(2, 120);
    supply_list->setColumnWidth(3, 120);
    // Hidden columns still hold their item texts, so code can go on reading columns 4 and 5 of a
    // row that shows neither.
    for (int i : {4, 5}) {
        supply_list->header()->setSectionResizeMode(i, QHeaderView::Interactive);
        supply_list->setColumnWidth(i, 0);
        supply_list->setColumnHidden(i, true);
    }
    supply_list->sortByColumn(0, Qt::AscendingOrder);
    refreshSuppliers();

    auto_list->setSortingEnabled(false);
    auto_list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    auto_list->headerItem()->setTextAlignment(6, Qt::AlignCenter);
    for (int i : {3, 4, 5})
        auto_list->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    autoCategorySelected(QStringLiteral("Goods"));
    reloadAutoProcs();

    connect(buttonOk, &QPushButton::clicked, qApp, &QCoreApplication::quit);
    clear();
}

void Admin::destroy()
{
}

// Sets up the model, then the view, then the two actions. The view must have its model before
// columns are hidden or sized, because without one it has no columns to apply that to.
void Admin::setUpBreeds()
{
    breeds = new QSqlTableModel(this, QSqlDatabase::database());
    breeds->setTable(QStringLiteral("breeds"));
    // Every edit is stored as soon as its editor closes, a new row with it.
    breeds->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // The columns are found by name, so their order in the database table does not matter.
    // setTable() has already read the field list, which makes record() usable before any row is
    // loaded.
    const int description = breeds->record().indexOf(QStringLiteral("Description"));
    const int alternative = breeds->record().indexOf(QStringLiteral("Description_A"));
    const int id = breeds->record().indexOf(QStringLiteral("id"));
    breeds->setHeaderData(description, Qt::Horizontal, tr("Description"));
    breeds->setHeaderData(alternative, Qt::Horizontal, tr("Alt Lang"));
    table->setModel(breeds);
    if (id >= 0)
        table->setColumnHidden(id, true);
    table->setColumnWidth(description, 256);
    table->setColumnWidth(alternative, 256);
    table->setSortingEnabled(true);
    table->sortByColumn(description, Qt::AscendingOrder);
    // Sorting the view also makes the model read the table, but reports nothing back; this
    // select() returns a result, so a failed read is shown from here.
    if (!breeds->select() && breeds->lastError().isValid())
        utils->showDBError(breeds->lastError(), breeds->query().lastQuery());

    // The table's own insert and delete, from its context menu or the Insert and Delete keys.
    auto* insert = new QAction(tr("&Insert"), table);
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    // WidgetShortcut makes the key work only while the table itself has the focus. While a cell is
    // being edited the editor has it, so Insert and Delete keep their meaning for the text there.
    insert->setShortcutContext(Qt::WidgetShortcut);
    connect(insert, &QAction::triggered, this, [this, description] {
        // The new row goes to the end and its description opens for typing at once. Nothing is
        // written yet: closing that editor calls storeBreeds(). description is captured by value
        // because it is a local of setUpBreeds().
        const int row = breeds->rowCount();
        if (!breeds->insertRow(row))
            return;
        const QModelIndex first = breeds->index(row, description);
        table->setCurrentIndex(first);
        table->edit(first);
    });
    auto* remove = new QAction(tr("&Delete"), table);
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, [this] {
        const QModelIndex current = table->currentIndex();
        if (!current.isValid())
            return;
        // Under manual submit this only marks the row for deletion. No editor closes here, so
        // storeBreeds() has to be called to carry it out.
        breeds->removeRow(current.row());
        storeBreeds();
    });
    // The delegate hands the typed text to the model before it sends closeEditor, so storeBreeds()
    // finds it there. The signal comes after Escape as well. The connection belongs to the present
    // delegate; one set on the table later would need its own.
    connect(table->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { storeBreeds(); });
    table->addAction(insert);
    table->addAction(remove);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(breeds, &QSqlTableModel::beforeInsert, this, [](QSqlRecord& record) {
        // NOT NULL columns get an empty text rather than NULL.
        for (const char* field : {"Description", "Description_A"}) {
            const int i = record.indexOf(QLatin1String(field));
            if (i >= 0 && record.value(i).isNull()) {
                record.setValue(i, QStringLiteral(""));
                // Fields not marked as generated are left out of the INSERT, so setting the value
                // alone would not send it.
                record.setGenerated(i, true);
            }
        }
    });
}

void Admin::storeBreeds()
{
    // A successful submitAll() also reads the table again, which replaces the model's rows; row
    // numbers and indexes kept from before are no longer valid.
    if (breeds->submitAll())
        return;
    // The error is copied before revertAll() touches the model. The revert drops every pending
    // edit, so a refused row does not come back at the next submit.
    const QSqlError error = breeds->lastError();
    breeds->revertAll();
    utils->showDBError(error, breeds->query().lastQuery());
}

// Both taxes are taken on the net price, not one on top of the other. Cost 10 and markup 1.5 give
// net 15; with getTax1() at 0.1 and the second box unticked the total is 15 + 1.5 = 16.5.
void Admin::setPalettes()
{
    const double cost = utils->strNum(cost_tf->text());
    const double markup = utils->strNum(markup_tf->text());
    const double net = cost * markup;
    const double tax1 = Tax1_checkBox->isChecked() ? utils->getTax1() * net : 0;
    const double tax2 = Tax2_checkBox->isChecked() ? utils->getTax2() * net : 0;
    const double total = tax1 + tax2 + net;
    // The comparison is between texts, with the total written to two decimals, so a price typed in
    // another form counts as different even when its value is equal.
    sell_tf->setPalette(utils->numStr(total, 2) != sell_tf->text() ? redPal : bluePal);
}

void Admin::showHelp()
{
    utils->showHelp();
}

bool Admin::confirmed(const QString& caption, const QString& text)
{
    // The answer is the button's position in the list: 0 is "&Yes", and the 1 passed in makes
    // "&No" the default.
    if (DialogSeam::message(QMessageBox::Information, this, caption, text, {tr("&Yes"), tr("&No")}, 1) == 0)
        return true;
    DialogSeam::information(this, caption, tr("Operation cancelled"));
    return false;
}

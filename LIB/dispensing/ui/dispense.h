// The dispense page: the invoice editor of both stations (tab "F2 &Dispense").
//
// The user builds one line at a time in the editor line (item lookup in the nine price-list
// tables, price, client discount, tax boxes, batch and expiry, automatic procedures, remarks
// parameters) and adds it to the invoice list; the lines are then saved as a pending invoice,
// processed (stored and printed), stored as a return or printed as a quote, lowering stock and
// printing Rx labels. A pending invoice can be taken back into the editor, and a stored quote
// pulled in at today's prices.
//
// The station window hears of the page through three signals: guiLock(true) while the page
// holds unsaved work and guiLock(false) once it is cleared or stored, processed() after a
// printed store and saved() after a save-only store. It calls checkPermissions() at every
// log-on, clearAll(bool) when it changes the client, setDiscount() with the client's rates,
// checkPending() when a patient is selected and pullQuote(n) when the account history page asks
// for quote n.
//
// The invoice is an InvoiceDraft (lines, total, sign rule): every edit goes to the draft first,
// and the list shows it, one row per line in the draft's order, in fifteen columns: 0 Vet, 1 Qty
// (as typed), 2 Description, 3 Amount (after discount, two decimals), then hidden: 4 category
// word, 5 code, 6 unit, 7 date ("yyyy-MM-dd"), 8 second-language description, 9 second-language
// unit, 10 discount, 11 and 12 the tax flags ("Y"/"N"), 13 batch, 14 expiry. The stores take the
// draft's lines; nothing is read back from the list's text.
//
// Definitions: dispense.cpp (construction, clearing, permissions, discounts),
// dispense_lookup.cpp (item lookup and the editor line), dispense_lines.cpp (the draft's lines
// in the list, adding and removing lines, automatic procedures, remarks), dispense_slots.cpp
// (the sign rule, storing, pending invoices, editing and pulling).
#ifndef DISPENSE_H
#define DISPENSE_H

#include <QHash>
#include <QStringList>

#include "dispensegui.h"
#include "invoicedraft.h"

class QLineEdit;
class QTreeWidgetItem;
struct StoreError;
namespace PriceLookup {
struct Item;
}

class Dispense : public DispenseGui {
    Q_OBJECT

public:
    // The columns of `list`.
    enum Column {
        VetColumn = 0,
        QtyColumn,
        DescriptionColumn,
        AmountColumn,
        CategoryColumn,
        CodeColumn,
        UnitColumn,
        DateColumn,
        DescriptionAltColumn,
        UnitAltColumn,
        DiscountColumn,
        Tax1Column,
        Tax2Column,
        BatchColumn,
        ExpiryColumn,
        ColumnCount
    };

    explicit Dispense(QWidget* parent = nullptr, const char* name = nullptr);
    ~Dispense() override;

    void F2();
    void F3();
    void clearAll(bool all);
    void clearTheInvoice();
    bool isBusy();
    // Text typed into the notes editor that has not become a line of the invoice yet.
    bool hasUnsavedLines() const;
    void checkPermissions();
    void setDiscount(QString goods, QString medical, QString service);
    void refreshDiscount();
    // Shows or hides the pending-invoice mark (and Edit) for the current patient.
    void checkPending();
    void setPending(bool on);
    // Copies the lines of the stored quote `quote` into the editor as new lines at today's
    // prices (the account history page asks for it through the station window).
    void pullQuote(int quote);
    void addAutoProcItems();
    void addRemarks();
    void addEditorContents();
    void removeIntoEditor();

    // The invoice being built, line by line as the list shows it.
    const InvoiceDraft& invoiceDraft() const { return draft; }
    // Puts the line into the invoice at the index (0 ... the number of lines) and shows it as the
    // list's row there; the row.
    QTreeWidgetItem* insertLine(int index, const InvoiceDraft::Line& line);

public slots:
    void itemCleanup();
    void itemSelected(const QString& text);
    void itemReturnPressed();
    void addItem();
    void removeItem();
    void taxChanged();
    void itemChanged(const QString& text);
    void categorySelected(int index);
    void clearInvoice();
    void processInvoice();
    void saveInvoice();
    void editInvoice();
    void quoteInvoice();
    void refundInvoice();
    void doInvoice();
    void doInvoice(bool stock);
    void doInvoice(bool stock, bool saveOnly);
    void doSizeChanges(int section, int oldSize, int newSize);

signals:
    void processed();
    void saved();
    void guiLock(bool locked);

public:
    QLineEdit* itemEdit;
    bool qtyCheck;
    int editedNumber;
    QStringList itemCodes;
    bool validated;
    bool busy;
    QString medicationFilter;
    QString procFilter;
    QString hospitalFilter;
    QHash<QString, QString> categories; // entry text of category_combo -> category word
    QString remarks;
    QString itemCode;
    QString itemUnit;
    QString itemDescriptionAlt;
    QString itemUnitAlt;
    QString goodsDiscount;
    QString medicalDiscount;
    QString serviceDiscount;
    QString itemDescription;

private:
    // The typed number of an entry field read as the user meant it (NumberEntry::readExact),
    // with at most maxDecimals decimals. False after a message naming the field and its text,
    // with the field kept as typed, focused and selected for correction.
    bool readTypedField(QLineEdit* field, const QString& what, int maxDecimals, double* value);
    // Whether the current entry of category_combo is the page's translation of the word.
    bool entryIs(const char* word) const;
    bool entryIsStock() const;
    // The category word of the current entry ("" when it has none).
    QString currentWord() const;
    // The schedule condition of a table ("" for tables without one).
    QString scheduleFilter(const QString& word) const;
    // Makes current the first entry whose word is `word` (by word) or whose text is the
    // translation of `word`; false when there is none.
    bool selectWord(const QString& word);
    bool selectEntryText(const QString& text);
    // clearAll, with the pending-invoice mark left to the caller when pendingMark is false.
    void clearPage(bool all, bool pendingMark);
    void setBusy(bool on);
    // A question with "&No" (the default and Escape) and "&Yes"; true for "&Yes".
    bool confirmNoYes(const QString& caption, const QString& text);
    // The price-list row of an item into the editor line: price, code, remarks, units, tax
    // boxes, stock level and schedule label (shown for a medication only); the level shows for
    // stock categories unless the re-order level is -1 (or, with needsTarget, the order-up-to
    // quantity is 0).
    void loadItem(const PriceLookup::Item& item, bool needsTarget);
    // A failed price-list read shown (Utility::showDBError); true when it was reported.
    bool showReadError(const StoreError& error);
    void setTaxDefaults();
    void resetEditorLine();
    void showStock(double quantity, double reOrder, bool show);
    void recomputeTotal();
    void enableStoreButtons();
    // The sign rule of the store buttons (InvoiceDraft::applySignRule), the changed rows shown
    // again; the total label stays as it was.
    void applySignRule(InvoiceDraft::Store store);
    // Save and Process: positive quantities, invoice mode, Quote and Return off.
    void prepareSale();
    // The store of doInvoice; true when the document was printed (or the lines saved).
    bool storeInvoice(bool stock, bool saveOnly);
    // A notes or remarks line with this word and text after the current row, made the current
    // row; its index.
    int addTextRow(const QString& word, const QString& text);
    // The index of the current row (-1 for none): the index of its line in the draft.
    int currentLine() const;
    // The row of a line shows the line's fifteen texts.
    void showLine(int index);
    // Takes the line out of the invoice and its row out of the list.
    void removeLine(int index);
    void clearLines();
    // Prints the Rx labels of the stored lines; their texts join invoice `number`.
    void printLabels(const QList<DispenseStore::Line>& lines, int number);
    bool lineAllowed(DbWork& work, const QString& category, const QString& code) const;
    // A quote whose preview was closed: its stored rows go, its lines stay.
    void closeQuote(int number, bool usedEdited);

    InvoiceDraft draft;
};

#endif

// The invoice being built on the dispense page, without widgets: its lines in the order the
// invoice lists them, each with everything it is stored with, the total, the tax the lines
// hold, and the sign rule of the store buttons. The page shows the draft in its invoice list (one
// row per line, in the same order) and edits the draft first; the store takes the draft's lines
// as they are (DispenseStore::store), so no amount or quantity is ever read back from a list's
// text.
//
// Amounts are the line amount after discount, (unit price − unit price × discount ÷ 100) ×
// quantity, held as the two-decimal figure the list shows and the invoice stores (lineAmount);
// a return's lines carry negative quantities and amounts. The quantity and the discount keep,
// beside their number, the text the dispenser typed, which the list shows as typed.
#ifndef INVOICEDRAFT_H
#define INVOICEDRAFT_H

#include <QList>
#include <QString>

#include "dispensestore.h"

class InvoiceDraft
{
public:
    // One line: what InvoiceItem stores (vet, quantity, description, the amount in `price`,
    // category word, code, units, date, second-language texts, discount, tax flags, batch,
    // expiry) and how the list shows its quantity and discount.
    struct Line : DispenseStore::Line {
        QString quantityText; // as typed ("" on notes and remarks lines)
        QString discountText; // as typed ("" on notes and remarks lines)
        bool lookedUp = true; // false: an item typed without a price-list lookup
        bool isText() const;  // a notes or remarks line
    };

    // The stores that start from the page, for the sign rule.
    enum Store { Sale, Quote, Return };

    int count() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QList<Line>& lines() const { return m_lines; }
    const Line& line(int index) const { return m_lines.at(index); }

    // Puts the line at the index (0 ... count()), the lines from there one further down.
    void insert(int index, const Line& line);
    void remove(int index);
    void clear();

    // The run of lines around the index that share its category word (the notes or remarks
    // that go back into the editor together): the first and the last index of the run.
    int runStart(int index) const;
    int runEnd(int index) const;

    // The sum of the amounts, in cents and in currency units.
    qint64 totalCents() const;
    double total() const;
    // The tax held in the amounts of the lines that bear it (tax flag "Y" of the first or second
    // tax), at the rate (a fraction): each amount less the amount without the tax, summed and
    // rounded to the nearest cent, as the invoice document states it.
    double includedTax(int tax, double rate) const;

    // The sign rule of the store buttons: Return makes every line negative (the lines whose
    // quantity is above zero), a sale or a quote makes every line positive again (those below
    // zero); quantity and amount change sign together, and the quantity's text becomes the plain
    // number in the station's locale. Lines with quantity 0 (notes, remarks) stay. The indexes
    // of the lines changed.
    QList<int> applySignRule(Store store);

    // The lines as the store writes them, in order.
    QList<DispenseStore::Line> storeLines() const;

    // A notes or remarks line (category word "Notes" or "Remarks") with the text.
    static Line textLine(const QString& vet, const QString& word, const QString& text, const QString& date);
    // A stored line taken back into the editor: quantity and amount positive, the quantity
    // shown as stored and the discount with two decimals (neither on notes and remarks).
    static Line takenBack(const DispenseStore::Line& stored);

    // The amount of a line, (price − price × discount ÷ 100) × quantity, as its two-decimal
    // figure (the text the list shows, read back as a number).
    static double lineAmount(double price, double discount, double quantity);
    // A value as its two-decimal figure.
    static double twoDecimals(double value);
    // A quantity as a plain number in the station's locale, every digit kept up to six decimals
    // ("2", "-0,5"), without group separators.
    static QString plainQuantity(double value);

private:
    QList<Line> m_lines;
};

#endif

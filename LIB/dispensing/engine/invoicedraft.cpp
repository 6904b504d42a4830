/*
 * Holds the lines of an invoice under construction in one ordered list and does the money
 * arithmetic on them. A line comes in through insert, and textLine and takenBack prepare the two
 * special kinds. applySignRule changes signs in place while storeLines copies the lines as they
 * stand, so the sign rule has to run before the copy is taken. Totals are computed from the held
 * numbers, not from the display texts.
 */
#include "invoicedraft.h"

#include <QLocale>
#include <QtMath>

#include "money.h"
#include "numbertext.h"
#include "pricecategory.h"
#include "quantitytext.h"

bool InvoiceDraft::Line::isText() const
{
    return PriceCategory::isText(category);
}

void InvoiceDraft::insert(int index, const Line& line)
{
    // An index outside the list is clamped: -1 puts the line first, 9 in a list of three appends
    // it. The cast gives qBound three arguments of one type.
    m_lines.insert(qBound(0, index, int(m_lines.size())), line);
}

void InvoiceDraft::remove(int index)
{
    if (index >= 0 && index < m_lines.size())
        m_lines.removeAt(index);
}

void InvoiceDraft::clear()
{
    m_lines.clear();
}

int InvoiceDraft::runStart(int index) const
{
    // Unlike remove, the run searches do not check the index, so it must name an existing line.
    // With categories Notes, Notes, Remarks, runStart(1) gives 0 and runEnd(0) gives 1.
    const QString word = m_lines.at(index).category;
    while (index > 0 && m_lines.at(index - 1).category == word)
        --index;
    return index;
}

int InvoiceDraft::runEnd(int index) const
{
    const QString word = m_lines.at(index).category;
    while (index + 1 < m_lines.size() && m_lines.at(index + 1).category == word)
        ++index;
    return index;
}

qint64 InvoiceDraft::totalCents() const
{
    qint64 cents = 0;
    // Each amount becomes whole cents before it is added, so binary fractions cannot pile up.
    // Rounding matters: 1.15 * 100 is slightly below 115 as a double, and cutting it off would
    // lose a cent.
    for (const Line& line : m_lines)
        cents += qRound64(line.price * 100.0);
    return cents;
}

double InvoiceDraft::total() const
{
    return double(totalCents()) / 100.0;
}

double InvoiceDraft::includedTax(int tax, double rate) const
{
    double held = 0;
    for (const Line& line : m_lines) {
        // At rate 0.15 an amount of 115 holds 115 - 115 / 1.15 = 15. Any tax number other than 1
        // reads the second flag.
        if ((tax == 1 ? line.tax1 : line.tax2) == QLatin1String("Y"))
            held += line.price - line.price / (rate + 1);
    }
    return Money::nearestCents(held);
}

QList<int> InvoiceDraft::applySignRule(Store store)
{
    QList<int> changed;
    for (int i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        // Applying the same store twice changes nothing the second time: Return turns quantity 2
        // into -2, which no longer meets the condition.
        if (store == Return ? line.quantity > 0 : line.quantity < 0) {
            line.quantity = -line.quantity;
            line.quantityText = plainQuantity(line.quantity);
            line.price = -line.price;
            changed << i;
        }
    }
    return changed;
}

QList<DispenseStore::Line> InvoiceDraft::storeLines() const
{
    QList<DispenseStore::Line> stored;
    stored.reserve(m_lines.size());
    // The cast copies only the stored part of the line; the display texts and lookedUp stay
    // behind.
    for (const Line& line : m_lines)
        stored << static_cast<const DispenseStore::Line&>(line);
    return stored;
}

InvoiceDraft::Line InvoiceDraft::textLine(const QString& vet, const QString& word, const QString& text,
                                          const QString& date)
{
    Line line;
    line.vet = vet;
    line.description = text;
    line.category = word;
    line.date = date;
    return line;
}

InvoiceDraft::Line InvoiceDraft::takenBack(const DispenseStore::Line& stored)
{
    Line line;
    static_cast<DispenseStore::Line&>(line) = stored;
    const bool text = PriceCategory::isText(stored.category);
    const double quantity = qAbs(stored.quantity);
    line.quantity = text ? 0 : QuantityText::plain(quantity).toDouble();
    line.quantityText = text ? QString() : QuantityText::shown(quantity);
    line.price = twoDecimals(qAbs(stored.price));
    line.discount = text ? 0 : twoDecimals(stored.discount);
    line.discountText = text ? QString() : NumberText::numStr(stored.discount, 2);
    return line;
}

double InvoiceDraft::lineAmount(double price, double discount, double quantity)
{
    return twoDecimals((price - price * discount / 100) * quantity);
}

double InvoiceDraft::twoDecimals(double value)
{
    // Both conversions use the C locale, whatever the station's. The exact binary value decides
    // the rounding: 2.675 lies just below the half and gives 2.67.
    return QString::number(value, 'f', 2).toDouble();
}

QString InvoiceDraft::plainQuantity(double value)
{
    QLocale locale = NumberText::stationLocale() ? *NumberText::stationLocale() : QLocale();
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 6);
    const QString point = locale.decimalPoint();
    // Zeros are cut only behind a decimal point: "2.000000" ends as "2" and "0.125000" as "0.125".
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

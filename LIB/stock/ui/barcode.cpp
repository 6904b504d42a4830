/*
 * Turns an item code into Code 128 values and paints them as bars with three texts around them.
 * draw() first measures the boxes for description and price, gives the bars the height between
 * them, then paints bars, code, description and price in that order, because the code's cleared
 * band must lie over the bars. The values come from symbolValues(), which looks each character up
 * through getIndex(), and the bar widths from the table by value. Each painting step adds its area
 * to the rectangle handed back to the caller.
 */
#include "barcode.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace {
// One table row; its index in the table is the Code 128 value, so the order of the rows must not
// change. The six widths add up to 11 modules in every row, which the width calculation in draw()
// relies on.
struct Symbol {
    int key;       // the character code that selects the value; -1: none
    int widths[6]; // bar, space, bar, space, bar, space (modules)
};

// Code 128 values 0 to 105. Values 0 to 95 are Code Set B's characters 32 to 127; the keys of
// 96 to 105 are this system's single-byte codes for FNC 3, FNC 2, SHIFT (none), CODE C, FNC 4,
// CODE A, FNC 1, START A, START B and START C.
const Symbol symbols[106] = {
    {32, {2, 1, 2, 2, 2, 2}},  {33, {2, 2, 2, 1, 2, 2}},  {34, {2, 2, 2, 2, 2, 1}},  {35, {1, 2, 1, 2, 2, 3}},
    {36, {1, 2, 1, 3, 2, 2}},  {37, {1, 3, 1, 2, 2, 2}},  {38, {1, 2, 2, 2, 1, 3}},  {39, {1, 2, 2, 3, 1, 2}},
    {40, {1, 3, 2, 2, 1, 2}},  {41, {2, 2, 1, 2, 1, 3}},  {42, {2, 2, 1, 3, 1, 2}},  {43, {2, 3, 1, 2, 1, 2}},
    {44, {1, 1, 2, 2, 3, 2}},  {45, {1, 2, 2, 1, 3, 2}},  {46, {1, 2, 2, 2, 3, 1}},  {47, {1, 1, 3, 2, 2, 2}},
    {48, {1, 2, 3, 1, 2, 2}},  {49, {1, 2, 3, 2, 2, 1}},  {50, {2, 2, 3, 2, 1, 1}},  {51, {2, 2, 1, 1, 3, 2}},
    {52, {2, 2, 1, 2, 3, 1}},  {53, {2, 1, 3, 2, 1, 2}},  {54, {2, 2, 3, 1, 1, 2}},  {55, {3, 1, 2, 1, 3, 1}},
    {56, {3, 1, 1, 2, 2, 2}},  {57, {3, 2, 1, 1, 2, 2}},  {58, {3, 2, 1, 2, 2, 1}},  {59, {3, 1, 2, 2, 1, 2}},
    {60, {3, 2, 2, 1, 1, 2}},  {61, {3, 2, 2, 2, 1, 1}},  {62, {2, 1, 2, 1, 2, 3}},  {63, {2, 1, 2, 3, 2, 1}},
    {64, {2, 3, 2, 1, 2, 1}},  {65, {1, 1, 1, 3, 2, 3}},  {66, {1, 3, 1, 1, 2, 3}},  {67, {1, 3, 1, 3, 2, 1}},
    {68, {1, 1, 2, 3, 1, 3}},  {69, {1, 3, 2, 1, 1, 3}},  {70, {1, 3, 2, 3, 1, 1}},  {71, {2, 1, 1, 3, 1, 3}},
    {72, {2, 3, 1, 1, 1, 3}},  {73, {2, 3, 1, 3, 1, 1}},  {74, {1, 1, 2, 1, 3, 3}},  {75, {1, 1, 2, 3, 3, 1}},
    {76, {1, 3, 2, 1, 3, 1}},  {77, {1, 1, 3, 1, 2, 3}},  {78, {1, 1, 3, 3, 2, 1}},  {79, {1, 3, 3, 1, 2, 1}},
    {80, {3, 1, 3, 1, 2, 1}},  {81, {2, 1, 1, 3, 3, 1}},  {82, {2, 3, 1, 1, 3, 1}},  {83, {2, 1, 3, 1, 1, 3}},
    {84, {2, 1, 3, 3, 1, 1}},  {85, {2, 1, 3, 1, 3, 1}},  {86, {3, 1, 1, 1, 2, 3}},  {87, {3, 1, 1, 3, 2, 1}},
    {88, {3, 3, 1, 1, 2, 1}},  {89, {3, 1, 2, 1, 1, 3}},  {90, {3, 1, 2, 3, 1, 1}},  {91, {3, 3, 2, 1, 1, 1}},
    {92, {3, 1, 4, 1, 1, 1}},  {93, {2, 2, 1, 4, 1, 1}},  {94, {4, 3, 1, 1, 1, 1}},  {95, {1, 1, 1, 2, 2, 4}},
    {96, {1, 1, 1, 4, 2, 2}},  {97, {1, 2, 1, 1, 2, 4}},  {98, {1, 2, 1, 4, 2, 1}},  {99, {1, 4, 1, 1, 2, 2}},
    {100, {1, 4, 1, 2, 2, 1}}, {101, {1, 1, 2, 2, 1, 4}}, {102, {1, 1, 2, 4, 1, 2}}, {103, {1, 2, 2, 1, 1, 4}},
    {104, {1, 2, 2, 4, 1, 1}}, {105, {1, 4, 2, 1, 1, 2}}, {106, {1, 4, 2, 2, 1, 1}}, {107, {2, 4, 1, 2, 1, 1}},
    {108, {2, 2, 1, 1, 1, 4}}, {109, {4, 1, 3, 1, 1, 1}}, {110, {2, 4, 1, 1, 1, 2}}, {111, {1, 3, 4, 1, 1, 1}},
    {112, {1, 1, 1, 2, 4, 2}}, {113, {1, 2, 1, 1, 4, 2}}, {114, {1, 2, 1, 2, 4, 1}}, {115, {1, 1, 4, 2, 1, 2}},
    {116, {1, 2, 4, 1, 1, 2}}, {117, {1, 2, 4, 2, 1, 1}}, {118, {4, 1, 1, 2, 1, 2}}, {119, {4, 2, 1, 1, 1, 2}},
    {120, {4, 2, 1, 2, 1, 1}}, {121, {2, 1, 2, 1, 4, 1}}, {122, {2, 1, 4, 1, 2, 1}}, {123, {4, 1, 2, 1, 2, 1}},
    {124, {1, 1, 1, 1, 4, 3}}, {125, {1, 1, 1, 3, 4, 1}}, {126, {1, 3, 1, 1, 4, 1}}, {127, {1, 1, 4, 1, 1, 3}},
    {0x84, {1, 1, 4, 3, 1, 1}}, // 96 FNC 3
    {0x83, {4, 1, 1, 1, 1, 3}}, // 97 FNC 2
    {-1, {4, 1, 1, 3, 1, 1}},   // 98 SHIFT
    {0x89, {1, 1, 3, 1, 4, 1}}, // 99 CODE C
    {0x85, {1, 1, 4, 1, 3, 1}}, // 100 FNC 4
    {0x87, {3, 1, 1, 1, 4, 1}}, // 101 CODE A
    {0x82, {4, 1, 1, 1, 3, 1}}, // 102 FNC 1
    {0x8A, {2, 1, 1, 4, 1, 2}}, // 103 START A
    {0x8B, {2, 1, 1, 2, 1, 4}}, // 104 START B
    {0x8C, {2, 1, 1, 2, 3, 2}}, // 105 START C
};

// Seven elements instead of six, 13 modules together: the stop character ends with a bar.
const int stopElements[7] = {2, 3, 3, 1, 1, 1, 2};

QFont arial(QFont::Weight weight, int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(weight);
    font.setItalic(false);
    // Qt refuses a pixel size of 0 or less, which a division of a very small label height could
    // give.
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}
} // namespace

// Searches the keys in order, and the index found is the symbol value: "A" (65) gives 33. The row
// with key -1 can never match, as a character code is not negative.
int BarCode::getIndex(QChar c)
{
    const int u = c.unicode();
    if (u > 255)
        return -1;
    for (int i = 0; i < 106; ++i) {
        if (symbols[i].key == u)
            return i;
    }
    return -1;
}

// The check value is the start value plus each value times its position, modulo 103. For "AB" the
// values are 33 and 34, the sum is 104 + 1 * 33 + 2 * 34 = 205 and the check 205 % 103 = 102, so
// the result is 104, 33, 34, 102. An empty code still gives a start and a check value.
QList<int> BarCode::symbolValues(const QString& code)
{
    BarCode table;
    QList<int> values{104};
    int sum = 104;
    int position = 0;
    for (const QChar c : code) {
        const int value = table.getIndex(c);
        // A skipped character does not advance the position, so the weights match the symbols that
        // are really drawn.
        if (value < 0)
            continue;
        values << value;
        sum += ++position * value;
    }
    values << sum % 103;
    return values;
}

// The value is not range-checked and must be 0 to 105; symbolValues() yields nothing else. The
// pointer leads into the static table and stays valid.
const int* BarCode::widths(int value)
{
    return symbols[value].widths;
}

const int* BarCode::stopWidths()
{
    return stopElements;
}

void BarCode::draw(QPainter* painter, const QRect& rect, const QString& code, const QString& top, const QString& bottom,
                   QRect* painted)
{
    painter->save();
    const int h = rect.height();
    QRect area = rect;
    // moveTop keeps the height, so a rectangle from 0 with height 700 becomes an area from 140 to
    // 839. The label therefore reaches below the given rectangle, and a caller needs the painted
    // area to know its true extent.
    area.moveTop(h / 5);

    // The top box: the size of a sample description.
    QFont normal = arial(QFont::Normal, top.isEmpty() ? h / 10 : h / 5);
    painter->setFont(normal);
    // A fixed sample is measured, not the description, so the bars start at the same height for
    // every description that is not empty. An empty one halves the font size and leaves the bars
    // more room.
    const QRect topBox = painter->boundingRect(area, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("APPLETISER 340 ML"));
    QRect bars = area;
    bars.setTop(topBox.bottom());

    // The bottom box; the bars end on its top edge, then it grows upwards by a third.
    const QFont bold = arial(QFont::Bold, bottom.isEmpty() ? h / 10 : h / 5);
    painter->setFont(bold);
    // The two strokes give the box some width beyond the price and a size even when there is no
    // price; they are never drawn.
    QRect bottomBox = painter->boundingRect(area, Qt::AlignHCenter | Qt::AlignBottom,
                                            QLatin1Char('|') + bottom + QLatin1Char('|'));
    bars.setBottom(bottomBox.top());
    bottomBox.setTop(bottomBox.top() - bottomBox.height() / 3);

    // The symbol: start, data, check, stop.
    const QList<int> values = symbolValues(code);
    // Start and check are taken off, which leaves the data symbols. Start, check and data have 11
    // modules each and the stop 13, so the total is 11 * (n + 2) + 13 = 11n + 35. Twelve
    // characters take 167 modules or 1002 units.
    const int n = int(values.size()) - 2;
    const int symbolWidth = moduleUnits * (11 * n + 35);
    int margin = (bars.width() - 10 - symbolWidth) / 2;
    // For a symbol wider than the area the centred margin would be negative; with the minimum it
    // runs over on the right instead.
    if (margin < minimumMargin)
        margin = minimumMargin;
    int x = bars.left() + margin;
    const int barsLeft = x;
    const int y = bars.top();
    const int barHeight = bars.height() - 10;
    const QPen pen(Qt::black, 1, Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(pen.color());
    // Draws a bar or leaves a space, then moves x on by the full nominal width. Only the drawn bar
    // is narrowed, so the shrinking never shifts the elements after it.
    auto element = [&](int modules, bool bar) {
        if (bar)
            painter->drawRect(QRect(x, y, moduleUnits * modules - barShrink, barHeight));
        x += moduleUnits * modules;
    };
    for (int value : values) {
        const int* w = widths(value);
        // Even elements are bars. Six elements end with a space, so the next symbol can begin with
        // a bar again.
        for (int i = 0; i < 6; ++i)
            element(w[i], i % 2 == 0);
    }
    for (int i = 0; i < 7; ++i)
        element(stopElements[i], i % 2 == 0);
    // x now stands at the nominal end of the last bar, so x less the shrink is the right edge that
    // its outline reaches.
    QRect covered(QPoint(barsLeft, y), QPoint(x - barShrink, y + barHeight));

    // The code under the bars, in a clear band one asterisk wider on each side.
    normal = arial(QFont::Normal, h / 8);
    painter->setFont(normal);
    const QRect band = painter->boundingRect(bars, Qt::AlignHCenter | Qt::AlignBottom,
                                             QLatin1Char('*') + code + QLatin1Char('*'));
    // The bars are already painted and reach into the text's height, so the band is cleared before
    // the code is written.
    painter->fillRect(band, painter->background());
    painter->drawText(bars, Qt::AlignHCenter | Qt::AlignBottom, code);
    covered |= band;

    // The description, shrunk until it fits the top box.
    const QString topText = top.isEmpty() ? QStringLiteral(" ") : top;
    // Tries h/8, h/9, h/10 and so on, for a height of 700 the sizes 87, 77, 70. The stop at size 1
    // ends the loop for a text that fits at no size.
    for (int divisor = 8;; ++divisor) {
        const int size = h / divisor;
        normal = arial(QFont::Normal, size);
        const QFontMetrics metrics(normal, painter->device());
        if (metrics.horizontalAdvance(topText) < topBox.width() || size <= 1)
            break;
    }
    painter->setFont(normal);
    QRect drawn;
    painter->drawText(topBox, Qt::AlignCenter, topText, &drawn);
    covered |= drawn;

    // The price, bold, in the grown bottom box.
    painter->setFont(arial(QFont::Bold, h / 5));
    painter->drawText(bottomBox, Qt::AlignCenter, bottom.isEmpty() ? QStringLiteral(" ") : bottom, &drawn);
    covered |= drawn;
    if (painted)
        *painted = covered;
    painter->restore();
}

// One price-list label: a Code 128 symbol (Code Set B) of an item code with the description
// above, the code under the bars and the price below, painted into a rectangle on any painter.
//
// Geometry in the painter's units: a module is 6 units; each bar is the rectangle of its nominal
// width less 4 units, drawn with a 1-unit black pen and a black brush, so that it covers 6w - 3
// units (3, 9, 15, 21 for 1 to 4 modules) and the space after it 3 units more than nominal;
// the left margin is at least 10 units. Characters 0x82 to 0x8C select the function, code-change
// and start characters (see the table in barcode.cpp); characters without a symbol are left out
// of the bars but shown in the code text.
#ifndef BARCODE_H
#define BARCODE_H

#include <QList>
#include <QRect>
#include <QString>

class QPainter;

class BarCode
{
public:
    // The Code 128 value (0 to 105) whose key is the character, or -1.
    int getIndex(QChar c);
    // painted, when given, receives the area the label covers, texts included (a QPicture's own
    // bounding rectangle leaves the texts out).
    void draw(QPainter* painter, const QRect& rect, const QString& code, const QString& top, const QString& bottom,
              QRect* painted = nullptr);

    // The symbol's values: START B (104), one per character that has a value, the check value.
    static QList<int> symbolValues(const QString& code);
    // The six element widths (bar first) of a value, in modules.
    static const int* widths(int value);
    // The stop character's seven widths.
    static const int* stopWidths();
    static constexpr int moduleUnits = 6;
    static constexpr int barShrink = 4;
    static constexpr int minimumMargin = 10;
};

#endif

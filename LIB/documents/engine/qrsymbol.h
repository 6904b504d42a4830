// A QR symbol as the encoder made it: its width in modules and one byte per module
// (row by row; bit 0 set means a dark module).
#ifndef QRSYMBOL_H
#define QRSYMBOL_H

#include <QByteArray>
#include <QString>

class QrSymbol
{
public:
    int version = 0;
    int width = 0;
    QByteArray modules;

    bool isNull() const { return width <= 0; }
    bool dark(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < width && column < width
            && (static_cast<unsigned char>(modules.at(row * width + column)) & 1);
    }
    // Encodes 8-bit text in 8-bit mode, level L, the smallest version that holds it.
    // Returns a null symbol when the encoder refuses the text.
    static QrSymbol encode(const QByteArray& text);
};

#endif

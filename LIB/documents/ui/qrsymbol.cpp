/*
 * Encodes text through libqrencode and copies the result into a QrSymbol, which stays as
 * constructed when encoding fails.
 */
#include "qrsymbol.h"

#include <qrencode.h>

QrSymbol QrSymbol::encode(const QByteArray& text)
{
    QrSymbol symbol;
    // Version 0 lets the library pick the smallest size that fits.
    QRcode* code = QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return symbol;
    symbol.version = code->version;
    symbol.width = code->width;
    // Copies the modules, so the library's symbol can be freed next.
    symbol.modules = QByteArray(reinterpret_cast<const char*>(code->data), code->width * code->width);
    QRcode_free(code);
    return symbol;
}

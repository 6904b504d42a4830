// The slip printer's byte stream: code lists of the "SlipCodes" / "Slip40Codes" settings,
// the printer tags, byte escapes, the payment QR as a bit image, INIT and EOP.
// Plain logic, no widgets.
#ifndef SLIPSTREAM_H
#define SLIPSTREAM_H

#include <QByteArray>
#include <QString>

#include "qrsymbol.h"

class QSettings;

class SlipStream
{
public:
    // The built-in bit-image encoding's setting value.
    static const char* bitImageEncoding();

    // Reads a code list: fields split at commas, an empty field ends the list, at most 31
    // fields, each field's low 8 bits (a field that is not a number gives 0). With
    // stopAtZero the bytes end before the first 0 (the drawer kick).
    static QByteArray codeList(const QString& text, bool stopAtZero = false);

    // The default code list of a name for a width ("LOGO", "BOLD" ... "KICK").
    static QString defaultCode(const QString& name, bool slip40);
    // The code setting of a name, read from the store with its default.
    static QString codeSetting(QSettings* store, const QString& name, bool slip40);

    // The QR bit image that replaces "<SNAPSCAN>".
    static QByteArray bitImage(const QrSymbol& symbol);

    // Converts the slip text into the printer's bytes. qr is the payment QR of the document,
    // or null when the QR is off. The images built are appended to images when given.
    static QByteArray convert(const QString& slipText, QSettings* store, bool slip40,
                              const QrSymbol* qr, QByteArray* lastImage = nullptr);
};

#endif

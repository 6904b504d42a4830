/*
 * Builds the bytes for a slip printer from filled slip text. The settings supply comma-separated
 * code lists, which codeList() turns into bytes that take the place of the tags; bitImage() draws
 * the QR symbol as raster bands. convert() holds it all together, and its order of steps matters:
 * line ends and byte escapes are settled before any printer codes enter the text. Until the end
 * each byte travels as one Latin-1 character of a QString.
 */
#include "slipstream.h"

#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include "sliptemplate.h"

const char* SlipStream::bitImageEncoding()
{
    return "ESC * m nL nH d1...dk";
}

QByteArray SlipStream::codeList(const QString& text, bool stopAtZero)
{
    QByteArray bytes;
    if (text.isEmpty())
        return bytes;
    const QStringList fields = text.split(QLatin1Char(','));
    int used = 0;
    for (const QString& field : fields) {
        // An empty field ends the list, so "27,,33" gives the single byte 27. A field of blanks is
        // not empty: it fails as a number and gives 0.
        if (field.isEmpty() || used >= 31)
            break;
        ++used;
        bool ok = false;
        const int number = field.trimmed().toInt(&ok);
        // Keeps the low 8 bits: 256 becomes 0 and -1 becomes 255.
        const char byte = ok ? char(number & 0xFF) : char(0);
        if (stopAtZero && byte == 0)
            break;
        bytes.append(byte);
    }
    return bytes;
}

QString SlipStream::defaultCode(const QString& name, bool slip40)
{
    static const QHash<QString, QString> codes40{
        {QStringLiteral("LOGO"), QStringLiteral("28,112,1,48")},
        {QStringLiteral("BOLD"), QStringLiteral("27,71,33")},
        {QStringLiteral("BOLDOFF"), QStringLiteral("27,71,32")},
        {QStringLiteral("DOUBLE"), QStringLiteral("27,104,1,14")},
        {QStringLiteral("DOUBLEOFF"), QStringLiteral("27,104,48,20")},
        {QStringLiteral("EMP"), QStringLiteral("27,69,33")},
        {QStringLiteral("EMPOFF"), QStringLiteral("27,69,32")},
        {QStringLiteral("CUT"), QStringLiteral("29,86,66,6")},
        {QStringLiteral("ICUT"), QStringLiteral("29,86,66,6")},
        {QStringLiteral("INIT"), QString()},
        {QStringLiteral("EOP"), QString()},
        {QStringLiteral("BitImage"), QString::fromLatin1(bitImageEncoding())},
        {QStringLiteral("KICK"), QStringLiteral("27,112,48,55,121")},
    };
    static const QHash<QString, QString> codes80{
        {QStringLiteral("LOGO"), QString()},
        {QStringLiteral("BOLD"), QStringLiteral("27,69")},
        {QStringLiteral("BOLDOFF"), QStringLiteral("27,70")},
        {QStringLiteral("DOUBLE"), QStringLiteral("27,119,1,14")},
        {QStringLiteral("DOUBLEOFF"), QStringLiteral("27,119,48,20")},
        {QStringLiteral("EMP"), QStringLiteral("27,52")},
        {QStringLiteral("EMPOFF"), QStringLiteral("27,53")},
        {QStringLiteral("CUT"), QString()},
        {QStringLiteral("ICUT"), QString()},
        {QStringLiteral("INIT"), QStringLiteral("27,120,48,27,67,33,27,106,216,26,106,85")},
        {QStringLiteral("EOP"), QStringLiteral("12")},
        {QStringLiteral("BitImage"), QString::fromLatin1(bitImageEncoding())},
        {QStringLiteral("KICK"), QStringLiteral("27,112,48,55,121")},
    };
    // An unknown name gives an empty text, and so no bytes.
    return (slip40 ? codes40 : codes80).value(name);
}

QString SlipStream::codeSetting(QSettings* store, const QString& name, bool slip40)
{
    const QString key = (slip40 ? QStringLiteral("/Slip40Codes/") : QStringLiteral("/SlipCodes/")) + name;
    const QString fallback = defaultCode(name, slip40);
    if (!store)
        return fallback;
    // The default applies only when the key is absent. A key stored with an empty text stays
    // empty, so its tag is dropped from the slip without sending a code.
    return store->value(key, fallback).toString();
}

// Each module becomes 8 by 8 dots. A band is 24 dots high and so carries three rows of modules,
// with three bytes for each dot column.
QByteArray SlipStream::bitImage(const QrSymbol& symbol)
{
    const int w = symbol.width;
    // Blanks that centre the symbol on a line of 512 dots: 25 modules take 200 dots, and 312 /
    // 25.4 gives 12 blanks. A symbol wider than the line gets none.
    int margin = int((512 - 8 * w) / 25.4);
    if (margin < 0)
        margin = 0;
    // Matches the number of passes of the loop below: 25 modules give 9 bands, the last holding
    // one row. With 21 modules there are 8, the last one blank.
    const int bands = w / 3 + 1;
    QByteArray image;
    image.reserve(28 + bands * (margin + 8) + bands * 24 * w);
    image.append("\x0A\x0A", 2);
    for (int y = 0; y < 3 * (w / 3) + 3; y += 3) {
        image.append(QByteArray(margin, ' '));
        image.append("\x1B\x2A\x21", 3);
        // The count of dot columns, low byte first: 33 modules are 264 columns, sent as 8 and 1.
        image.append(char((8 * w) % 256));
        image.append(char((8 * w) / 256));
        for (int c = 0; c < w; ++c) {
            char column[3];
            // Rows below the symbol count as light, which fills up the last band.
            for (int k = 0; k < 3; ++k)
                column[k] = (y + k < w && symbol.dark(y + k, c)) ? char(0xFF) : char(0x00);
            // The length is passed because a column may hold zero bytes, which would end a C
            // string.
            for (int repeat = 0; repeat < 8; ++repeat)
                image.append(column, 3);
        }
        image.append("\x1B\x4A\x03", 3);
    }
    image.append('\x0A');
    image.append("                SnapScan\n");
    return image;
}

QByteArray SlipStream::convert(const QString& slipText, QSettings* store, bool slip40,
                               const QrSymbol* qr, QByteArray* lastImage)
{
    // One character per byte: codes 0 to 255, anything above goes out as "?".
    QString data = slipText;
    // Must come before codes and image are inserted: a byte 10 among them would otherwise grow
    // into 13, 10 and spoil the command.
    data.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

    static const QRegularExpression escape(QStringLiteral("&(\\d+)&"));
    // The search starts again from the beginning after each replacement, because a new "&" may
    // open another escape: "&38&65&" becomes "&65&" and then "A". Each replacement shortens the
    // text, so the loop ends.
    for (QRegularExpressionMatch match = escape.match(data); match.hasMatch(); match = escape.match(data)) {
        const QString digits = match.captured(1);
        bool ok = false;
        qulonglong number = digits.toULongLong(&ok);
        if (!ok) // more digits than fit: 10^8 is a multiple of 256, so the last 8 digits
            number = digits.right(8).toULongLong(); // give the same low 8 bits
        data.replace(match.capturedStart(0), match.capturedLength(0), QChar(char16_t(number & 0xFF)));
    }
    // The "&" of values were kept apart until now: a value never makes a byte escape.
    data.replace(QChar(SlipTemplate::valueAmpersand), QLatin1Char('&'));

    // Follows the return of the "&", since an entity that came from a value can be recognised only
    // now.
    data.replace(QStringLiteral("&apos;"), QStringLiteral("'"));

    auto replaceTag = [&](const QString& tag, const QString& name) {
        // fromLatin1 here and toLatin1 at the end are exact opposites for 0 to 255, so code bytes
        // pass through the text unchanged.
        const QByteArray bytes = codeList(codeSetting(store, name, slip40));
        data.replace(tag, QString::fromLatin1(bytes), Qt::CaseInsensitive);
    };
    replaceTag(QStringLiteral("<LOGO>"), QStringLiteral("LOGO"));
    replaceTag(QStringLiteral("<B>"), QStringLiteral("BOLD"));
    replaceTag(QStringLiteral("</B>"), QStringLiteral("BOLDOFF"));
    replaceTag(QStringLiteral("<D>"), QStringLiteral("DOUBLE"));
    replaceTag(QStringLiteral("</D>"), QStringLiteral("DOUBLEOFF"));
    replaceTag(QStringLiteral("<EM>"), QStringLiteral("EMP"));
    replaceTag(QStringLiteral("</EM>"), QStringLiteral("EMPOFF"));

    const QString snap = QStringLiteral("<SNAPSCAN>");
    if (!qr || qr->isNull()) {
        // Without a symbol the tag is taken out, so that it does not print as text.
        data.remove(snap, Qt::CaseInsensitive);
    } else if (codeSetting(store, QStringLiteral("BitImage"), slip40) == QLatin1String(bitImageEncoding())) {
        if (data.contains(snap)) {
            const QByteArray image = bitImage(*qr);
            if (lastImage)
                *lastImage = image;
            data.replace(snap, QString::fromLatin1(image));
        }
    }

    replaceTag(QStringLiteral("<CUT>"), QStringLiteral("CUT"));
    replaceTag(QStringLiteral("<ICUT>"), QStringLiteral("ICUT"));

    // INIT and EOP are joined as bytes around the finished text, so none of the replacements above
    // touches them.
    QByteArray bytes = codeList(codeSetting(store, QStringLiteral("INIT"), slip40));
    bytes += data.toLatin1();
    bytes += codeList(codeSetting(store, QStringLiteral("EOP"), slip40));
    return bytes;
}

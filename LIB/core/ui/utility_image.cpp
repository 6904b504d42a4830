// Image text: pictures kept in the database as escaped PNG text.
//
// encodeImage writes each PNG byte as itself or as an escape that is safe inside a quoted SQL
// literal and in any 8-bit character set: 00 0A 0D 5C 27 22 78 become backslash, backslash and
// "0" to "6"; bytes 80 to FF become "x" and two lower-case hexadecimal digits.
//
// In the database such a value stands in one of two forms: a MySQL literal keeps one backslash
// of each pair, every other dialect (SQLite, PostgreSQL and ODBC with standard strings) and any
// bound parameter keep both. In the stored text a backslash is always followed by a digit or by
// the second backslash of its pair, so decodeImage recognises both forms by themselves: a value
// decodes the same whichever dialect stored it and however it reached the database.
#include "utility.h"

#include <QBuffer>
#include <QImageWriter>
#include <QStatusBar>

namespace {
QImage toDepth(const QImage& image, int depth)
{
    switch (depth) {
    case 1:
        return image.convertToFormat(QImage::Format_Mono);
    case 8:
        return image.convertToFormat(QImage::Format_Indexed8);
    case 16:
        return image.convertToFormat(QImage::Format_RGB16);
    case 24:
        return image.convertToFormat(QImage::Format_RGB888);
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

QByteArray Utility::escapeImageBytes(const QByteArray& bytes)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray text;
    text.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        char digit = 0;
        switch (b) {
        case 0x00: digit = '0'; break;
        case 0x0A: digit = '1'; break;
        case 0x0D: digit = '2'; break;
        case 0x5C: digit = '3'; break;
        case 0x27: digit = '4'; break;
        case 0x22: digit = '5'; break;
        case 0x78: digit = '6'; break;
        default: break;
        }
        if (digit) {
            text += "\\\\";
            text += digit;
        } else if (b >= 0x80) {
            text += 'x';
            text += hex[b >> 4];
            text += hex[b & 0x0f];
        } else {
            text += ch;
        }
    }
    return text;
}

QByteArray Utility::unescapeImageText(const char* data, int length, bool legacy)
{
    QByteArray bytes;
    if (!data || length <= 0)
        return bytes;
    bytes.reserve(length);
    int i = 0;
    while (i < length) {
        const char c = data[i++];
        if (c == '\\') {
            if (i < length && data[i] == '\\')
                ++i; // the second backslash of a pair
            if (i >= length)
                break; // a value cut inside an escape
            switch (data[i++]) {
            case '0': bytes += char(0x00); break;
            case '1': bytes += char(0x0A); break;
            case '2': bytes += char(0x0D); break;
            case '4': bytes += char(0x27); break;
            case '5': bytes += char(0x22); break;
            case '6': bytes += char(0x78); break;
            default: bytes += char(0x5C); break; // "3" and anything else
            }
        } else if (c == 'x' && !legacy) {
            const int high = i < length ? hexValue(data[i]) : -1;
            const int low = i + 1 < length ? hexValue(data[i + 1]) : -1;
            if (high < 0 || low < 0) {
                bytes += c; // no pair follows: the character itself
                continue;
            }
            bytes += char((high << 4) | low);
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

QByteArray Utility::encodeImage(const QImage& image, int depth)
{
    if (statusBar)
        statusBar->showMessage(tr("Processing images"));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        writer.setQuality(80);
        writer.write(toDepth(image, depth));
    }
    const QByteArray text = escapeImageBytes(png);
    if (statusBar)
        statusBar->clearMessage();
    return text;
}

QImage Utility::decodeImage(const char* data, int length, bool legacy)
{
    if (statusBar)
        statusBar->showMessage(tr("Processing images"));
    const QImage image = QImage::fromData(unescapeImageText(data, length, legacy));
    if (statusBar)
        statusBar->clearMessage();
    return image;
}

/*
 * Turns bytes into Base64 text, three bytes to four characters, and breaks the lines while it
 * writes. All characters, padding included, pass through one lambda that keeps the column count.
 */
#include "ovbase64.h"

OvBase64::OvBase64()
    : QObject(nullptr)
    , alphabet(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
{
}

OvBase64::~OvBase64() = default;

QString OvBase64::encode(const QByteArray& data)
{
    QString text;
    const qsizetype size = data.size();
    // 57 bytes fill one line of 76 characters, hence one line feed per 57; the 8 covers a short
    // last group.
    text.reserve(size / 3 * 4 + size / 57 + 8);
    int column = 0;
    auto put = [&](QChar c) {
        text += c;
        if (++column == 76) {
            text += QLatin1Char('\n');
            column = 0;
        }
    };
    for (qsizetype i = 0; i < size; i += 3) {
        const unsigned b0 = static_cast<unsigned char>(data.at(i));
        const bool has1 = i + 1 < size;
        const bool has2 = i + 2 < size;
        const unsigned b1 = has1 ? static_cast<unsigned char>(data.at(i + 1)) : 0u;
        const unsigned b2 = has2 ? static_cast<unsigned char>(data.at(i + 2)) : 0u;
        // A single last byte 77 gives index 19 (T), then 16 (Q), then two "=": "TQ==".
        put(alphabet.at(b0 >> 2));
        put(alphabet.at(((b0 & 0x03) << 4) | (b1 >> 4)));
        put(has1 ? alphabet.at(((b1 & 0x0f) << 2) | (b2 >> 6)) : QLatin1Char('='));
        put(has2 ? alphabet.at(b2 & 0x3f) : QLatin1Char('='));
    }
    return text;
}

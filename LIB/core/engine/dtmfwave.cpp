/*
 * Builds a WAV file in memory that dials a number: the digits are filtered out, a header is
 * written for their count, and one block of sound is appended for each. The header comes first, so
 * its sizes are right only if exactly blockSamples samples follow for every digit.
 */
#include "dtmfwave.h"

#include <QtEndian>
#include <cmath>

namespace {
void putU32(QByteArray& out, quint32 v)
{
    char b[4];
    // WAV fields are little-endian, so the bytes are ordered explicitly instead of copied as the
    // machine holds them.
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

void putU16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}
}

QString DtmfWave::digits(const QString& number)
{
    // Any character with a decimal digit value dials that digit (also digits of other scripts).
    QString out;
    for (QChar c : number) {
        const int v = c.digitValue();
        if (v >= 0 && v <= 9)
            out.append(QLatin1Char(char('0' + v)));
    }
    return out;
}

bool DtmfWave::tonePair(QChar digit, int* low, int* high)
{
    // Both tables are indexed by the digit: '5' gives 770 and 1336 Hz.
    static const int lows[10] = {941, 697, 697, 697, 770, 770, 770, 852, 852, 852};
    static const int highs[10] = {1336, 1209, 1336, 1477, 1209, 1336, 1477, 1209, 1336, 1477};
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
        return false;
    const int d = digit.unicode() - '0';
    *low = lows[d];
    *high = highs[d];
    return true;
}

QByteArray DtmfWave::header(int digitCount)
{
    const quint32 dataBytes = quint32(blockSamples) * 2u * quint32(digitCount);
    QByteArray h;
    h.reserve(headerSize);
    h.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // data.
    putU32(h, 36u + dataBytes);
    h.append("WAVEfmt ", 8);
    putU32(h, 16);          // format block size
    putU16(h, 1);           // PCM
    putU16(h, 1);           // one channel
    putU32(h, sampleRate);
    // Bytes per second: one channel at two bytes a sample.
    putU32(h, sampleRate * 2);
    putU16(h, 2);           // bytes per frame
    putU16(h, 16);          // bits per sample
    h.append("data", 4);
    putU32(h, dataBytes);
    return h;
}

void DtmfWave::fillBlock(QChar digit, QByteArray& block)
{
    block.resize(blockSamples * 2);
    // build() reuses one block, so clearing removes the previous tone and leaves silence in any
    // samples after toneSamples.
    block.fill('\0');
    int low = 0;
    int high = 0;
    if (!tonePair(digit, &low, &high))
        return;
    const double twoPi = 2.0 * M_PI;
    char* out = block.data();
    for (int n = 0; n < toneSamples; ++n) {
        // The two sines can peak together, so twice amplitude must fit in 16 bits, at most 32767.
        const double v = amplitude * std::sin(twoPi * n * low / sampleRate)
                       + amplitude * std::sin(twoPi * n * high / sampleRate);
        const qint16 s = qint16(std::trunc(v));
        qToLittleEndian<qint16>(s, out + 2 * n);
    }
}

QByteArray DtmfWave::build(const QString& number)
{
    const QString ds = digits(number);
    QByteArray file = header(int(ds.size()));
    QByteArray block;
    for (QChar d : ds) {
        fillBlock(d, block);
        file.append(block);
    }
    return file;
}

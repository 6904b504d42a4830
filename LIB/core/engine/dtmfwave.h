// The sound of a dialled telephone number: a RIFF/WAVE file (PCM, mono, 8000 samples per
// second, 16 bits) with one 250 ms block per digit, 175 ms of the digit's DTMF tone pair
// followed by 75 ms of silence. Characters other than the digits 0 to 9 are skipped.
#ifndef DTMFWAVE_H
#define DTMFWAVE_H

#include <QByteArray>
#include <QString>

class DtmfWave
{
public:
    static constexpr int sampleRate = 8000;
    static constexpr int blockSamples = 2000; // 250 ms per digit
    static constexpr int toneSamples = 1400;  // 175 ms of tone, then silence
    static constexpr int amplitude = 16387;   // of each of the two sines
    static constexpr int headerSize = 44;

    // The digits of the number that are dialled, in order.
    static QString digits(const QString& number);
    // The low and high frequency (Hz) of a digit; false for any other character.
    static bool tonePair(QChar digit, int* low, int* high);
    // The 44-byte header for a file of digitCount digits.
    static QByteArray header(int digitCount);
    // One digit's block of 2000 samples, little-endian (4000 bytes) into block (reused).
    static void fillBlock(QChar digit, QByteArray& block);
    // The whole file.
    static QByteArray build(const QString& number);
};

#endif

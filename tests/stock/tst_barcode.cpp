// The Code 128 painter: the symbol table, the values and check character, the geometry of the
// bars in the painter's units, and labels read back by zbarimg.
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtTest>

#include "../documents/qrreader.h"
#include "barcode.h"
#include "testsupport.h"

namespace {
// A label painted 1:1 into a white image (the rectangle of a 42 x 30 mm label at 600 dpi).
QImage paintLabel(const QString& code, const QString& top = QStringLiteral("APPLETISER 340 ML"),
                  const QString& bottom = QStringLiteral("12.50"), int width = 992, int height = 708)
{
    // Wide enough for a symbol that runs past the rectangle (66 units a character).
    QImage image(qMax(width, 66 * int(code.size()) + 240) + 200, height + height / 5 + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    BarCode().draw(&painter, QRect(0, 0, width, height), code, top, bottom);
    painter.end();
    return image;
}

bool dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// The row of the image with the most dark runs: a row through the bars.
int barRow(const QImage& image)
{
    int best = 0;
    int bestRuns = -1;
    for (int y = 0; y < image.height(); ++y) {
        int runs = 0;
        for (int x = 1; x < image.width(); ++x)
            runs += dark(image, x, y) && !dark(image, x - 1, y);
        if (runs > bestRuns) {
            bestRuns = runs;
            best = y;
        }
    }
    return best;
}

// The lengths of the dark runs along a row, with the first and last dark column.
QList<int> darkRuns(const QImage& image, int y, int* first, int* last)
{
    QList<int> runs;
    *first = -1;
    *last = -1;
    int start = -1;
    for (int x = 0; x <= image.width(); ++x) {
        const bool d = x < image.width() && dark(image, x, y);
        if (d && start < 0)
            start = x;
        if (!d && start >= 0) {
            runs << x - start;
            if (*first < 0)
                *first = start;
            *last = x - 1;
            start = -1;
        }
    }
    return runs;
}
} // namespace

class TestBarCode : public QObject
{
    Q_OBJECT
private slots:
    void table()
    {
        QSet<QString> patterns;
        for (int value = 0; value < 106; ++value) {
            const int* w = BarCode::widths(value);
            QCOMPARE(w[0] + w[1] + w[2] + w[3] + w[4] + w[5], 11);
            QCOMPARE((w[0] + w[2] + w[4]) % 2, 0); // Code 128's even bar parity
            patterns.insert(QStringLiteral("%1%2%3%4%5%6").arg(w[0]).arg(w[1]).arg(w[2]).arg(w[3]).arg(w[4]).arg(w[5]));
        }
        QCOMPARE(patterns.size(), 106);
        const int* stop = BarCode::stopWidths();
        QCOMPARE(stop[0] + stop[1] + stop[2] + stop[3] + stop[4] + stop[5] + stop[6], 13);
    }

    void index_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("value");
        QTest::newRow("space") << 32 << 0;
        QTest::newRow("A") << int('A') << 33;
        QTest::newRow("tilde") << int('~') << 94;
        QTest::newRow("delete") << 127 << 95;
        QTest::newRow("FNC 3") << 0x84 << 96;
        QTest::newRow("FNC 2") << 0x83 << 97;
        QTest::newRow("CODE C") << 0x89 << 99;
        QTest::newRow("FNC 4") << 0x85 << 100;
        QTest::newRow("CODE A") << 0x87 << 101;
        QTest::newRow("FNC 1") << 0x82 << 102;
        QTest::newRow("START A") << 0x8A << 103;
        QTest::newRow("START B") << 0x8B << 104;
        QTest::newRow("START C") << 0x8C << 105;
        QTest::newRow("unused 0x86") << 0x86 << -1;
        QTest::newRow("tab") << 9 << -1;
        QTest::newRow("accent") << 0xE9 << -1;
        QTest::newRow("beyond Latin-1") << 0x20AC << -1;
    }
    void index()
    {
        QFETCH(int, code);
        QFETCH(int, value);
        QCOMPARE(BarCode().getIndex(QChar(code)), value);
    }

    void values_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("ABC") << "ABC" << QList<int>{104, 33, 34, 35, 1};
        QList<int> zeros{104};
        for (int i = 0; i < 12; ++i)
            zeros << 16;
        QTest::newRow("twelve zeros") << "000000000000" << (zeros << 13);
        QTest::newRow("empty") << "" << QList<int>{104, 1};
        QTest::newRow("left out") << QStringLiteral("\u00e9\tA") << QList<int>{104, 33, 34};
    }
    void values()
    {
        QFETCH(QString, code);
        QFETCH(QList<int>, values);
        QCOMPARE(BarCode::symbolValues(code), values);
    }

    // Twelve characters: 1002 units wide from 10 units in; every bar covers 6w - 3 units.
    void geometry()
    {
        const QImage image = paintLabel(QStringLiteral("ABCDEFGHIJKL"));
        int first = 0;
        int last = 0;
        const QList<int> runs = darkRuns(image, barRow(image), &first, &last);
        QCOMPARE(first, 10);
        QCOMPARE(last, 10 + 1002 - 3 - 1); // the stop's last bar, 2 modules, covers 9 of its 12
        QCOMPARE(runs.mid(0, 3), QList<int>({9, 3, 3})); // START B: bars of 2, 1 and 1 modules
        for (int run : runs)
            QVERIFY2(run == 3 || run == 9 || run == 15 || run == 21, qPrintable(QString::number(run)));
        // Three bars in each of start, 12 data and check characters, four in the stop.
        QCOMPARE(runs.size(), 3 * 14 + 4);
    }

    void reads_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("read");
        QTest::newRow("ABC") << "ABC" << "ABC";
        QTest::newRow("twelve zeros") << "000000000000" << "000000000000";
        QTest::newRow("lower case") << "abcxyz" << "abcxyz";
        QTest::newRow("punctuation") << "!#$%&()*+,-./:;<=>?@[]^_{|}" << "!#$%&()*+,-./:;<=>?@[]^_{|}";
        QTest::newRow("tilde") << "~" << "~";
        QTest::newRow("CODE C") << QString(QChar(0x89)) + QStringLiteral(",B") << "1234";
        QTest::newRow("CODE A") << QStringLiteral("AB") + QChar(0x87) + QStringLiteral("a") << QStringLiteral("AB\u0001");
        QTest::newRow("empty texts") << "7012345" << "7012345";
    }
    void reads()
    {
        QFETCH(QString, code);
        QFETCH(QString, read);
        if (!QrReader::available())
            QSKIP("zbarimg is not installed");
        const bool plain = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("empty texts");
        const QImage image = plain ? paintLabel(code, QString(), QString()) : paintLabel(code);
        QCOMPARE(QrReader::decode(image), read);
    }

    // A long description shrinks step by step and stops at 1 pixel; tiny labels still paint.
    void smallAndLong()
    {
        const QImage longTop = paintLabel(QStringLiteral("123"), QString(400, QLatin1Char('W')), QString());
        QVERIFY(!longTop.isNull());
        QImage tiny(40, 40, QImage::Format_RGB32);
        tiny.fill(Qt::white);
        QPainter painter(&tiny);
        BarCode().draw(&painter, QRect(0, 0, 8, 6), QStringLiteral("1"), QString(), QString());
        QCOMPARE(painter.pen().color(), QColor(Qt::black)); // the default pen; the state was restored
        QCOMPARE(painter.brush().style(), Qt::NoBrush);
    }
};

CLINOVA_TEST_MAIN(TestBarCode)
#include "tst_barcode.moc"

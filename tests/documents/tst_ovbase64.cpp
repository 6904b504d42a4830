// Base64 of the mail pictures: RFC 2045 vectors, unsigned bytes, and the 76-character lines.
#include <QRandomGenerator>

#include "ovbase64.h"
#include "testsupport.h"

// Checks the encoder in two ways: fixed vectors pin the padding, the alphabet and the line feeds
// around the 76-character limit, and random blocks are compared with Qt's own Base64 once the line
// feeds are taken out. The rule behind both is that a line feed follows each full line, even the
// last, and no shorter one.
class TestOvBase64 : public QObject
{
    Q_OBJECT

private slots:
    void vectors_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("one byte") << QByteArray("f") << QStringLiteral("Zg==");
        QTest::newRow("two bytes") << QByteArray("fo") << QStringLiteral("Zm8=");
        QTest::newRow("three bytes") << QByteArray("foo") << QStringLiteral("Zm9v");
        QTest::newRow("foobar") << QByteArray("foobar") << QStringLiteral("Zm9vYmFy");
        // The length is given because the data ends in a zero byte, which would otherwise be taken
        // for the end of the string.
        QTest::newRow("high bytes") << QByteArray("\xff\xfe\x80\x00", 4) << QStringLiteral("//6AAA==");
        QTest::newRow("all 6-bit values")
            << QByteArray::fromHex("00108310518720928b30d38f41149351559761969b71d79f8218a39259a7a29aabb2dbafc31cb3d35db7e39ebbf3dfbf")
            << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        QTest::newRow("57 bytes: one full line and its line feed")
            << QByteArray(57, '\0') << QString(76, QLatin1Char('A')) + QLatin1Char('\n');
        QTest::newRow("58 bytes: the padding goes on the next line")
            << QByteArray(58, '\0') << QString(76, QLatin1Char('A')) + QStringLiteral("\nAA==");
        // 56 bytes are 18 groups of three and two bytes over: 72 characters, then three more and
        // one "=", which fills the line and so brings the line feed.
        QTest::newRow("56 bytes: padding counts towards the 76")
            << QByteArray(56, '\0') << QString(75, QLatin1Char('A')) + QStringLiteral("=\n");
        QTest::newRow("114 bytes: two lines")
            << QByteArray(114, '\xff') << QString(76, QLatin1Char('/')) + QLatin1Char('\n')
                   + QString(76, QLatin1Char('/')) + QLatin1Char('\n');
    }

    void vectors()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        // Encoding must leave the caller's bytes as they were; this copy keeps them for the
        // comparison.
        const QByteArray before = data;
        OvBase64 encoder;
        QCOMPARE(encoder.encode(data), expected);
        QCOMPARE(data, before);
    }

    // Any picture-sized block: the text is the standard Base64 cut into lines of 76, with
    // line feeds only, and the encoder can be used again for the next picture.
    void linesOfRandomData()
    {
        // One encoder serves all the sizes, so anything left over from one call would spoil the
        // next.
        OvBase64 encoder;
        for (int size : {1, 2, 3, 100, 1000, 4560, 4561, 20001}) {
            QByteArray data(size, Qt::Uninitialized);
            for (char& c : data)
                c = static_cast<char>(QRandomGenerator::global()->bounded(256));
            const QString text = encoder.encode(data);
            QVERIFY(!text.contains(QLatin1Char('\r')));
            QStringList lines = text.split(QLatin1Char('\n'));
            // A closing line feed makes split return an empty last item. It is taken off so that
            // the last line checked below is a real one.
            if (text.endsWith(QLatin1Char('\n')))
                QCOMPARE(lines.takeLast(), QString());
            for (int i = 0; i < lines.size(); ++i)
                QCOMPARE(lines.at(i).size(), i + 1 < lines.size() ? 76 : (lines.at(i).size()));
            QVERIFY(lines.last().size() <= 76);
            QString joined = text;
            joined.remove(QLatin1Char('\n'));
            // 4560 bytes give 6080 characters, exactly 80 lines, so the text ends with a line
            // feed; 4561 bytes give 6084, and the last line of four has none.
            QCOMPARE(text.endsWith(QLatin1Char('\n')), joined.size() % 76 == 0);
            QCOMPARE(joined, QString::fromLatin1(data.toBase64()));
        }
    }
};

CLINOVA_TEST_MAIN(TestOvBase64)
#include "tst_ovbase64.moc"

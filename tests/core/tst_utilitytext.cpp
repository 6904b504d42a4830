// Text, number and SQL helpers, and the image text, without a server: SQL literals per dialect
// family, document XML values, money text, marked names, image escapes.
#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>

#include "corefixture.h"

// Checks the conversions of Utility between text, numbers, SQL, XML and images, mostly by table: a
// method ending in _data fills the rows, and the method with the same name runs once for each. One
// SQLite database and one Utility are made at the start and serve all the tests, so changes to
// them carry over from test to test. For that reason escapeSQL sets the driver for each row, and
// the tests that change the locale put it back. The image tests go from the escapes of single
// bytes, through cut and legacy text, to whole pictures encoded and decoded again.
class TestUtilityText : public QObject
{
    Q_OBJECT

    TestDb db;

private slots:
    void initTestCase()
    {
        // The database is a member, not a local as in a single test, because it has to live as
        // long as the shared Utility.
        CORE_PREPARE(db, TestDb::SQLite);
        utils = new Utility(QStringLiteral("Reception"));
    }
    void cleanupTestCase()
    {
        CoreFixture::release();
    }

    void escapeSQL_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each text is tried with all five driver names, which makes fifty rows. The expected text
        // depends on the driver just for line feeds and backslashes.
        for (const char* d : {"QMYSQL3", "QSQLITE", "QSQLITE3", "QPSQL7", "QODBC3"}) {
            const QString driver = QLatin1String(d);
            // The backslash family: MySQL, and ODBC, whose server is unknown.
            const bool mysql = driver == QLatin1String("QMYSQL3") || driver == QLatin1String("QODBC3");
            QTest::addRow("%s apostrophe", d) << driver << false << "O'Brien" << "O''Brien";
            // The apostrophe is doubled because it would end the SQL literal; double quotes stay
            // as they are.
            QTest::addRow("%s both quotes", d) << driver << false << "say \"it's\"" << "say \"it''s\"";
            QTest::addRow("%s upper first", d) << driver << true << "o'brien" << "O''BRIEN";
            QTest::addRow("%s trimmed", d) << driver << false << " \n Smith \n " << "Smith";
            QTest::addRow("%s empty", d) << driver << false << "" << "";
            QTest::addRow("%s blank", d) << driver << false << "  \t\n " << "";
            // In the backslash family a line feed becomes two characters, a backslash and an n.
            // Elsewhere the line feed itself stays in the literal.
            QTest::addRow("%s line feed", d) << driver << false << "a\nb" << (mysql ? "a\\nb" : "a\nb");
            // Just the line feed is rewritten; the carriage return before it stays a real
            // character for both families.
            QTest::addRow("%s crlf", d) << driver << false << "a\r\nb" << (mysql ? "a\r\\nb" : "a\r\nb");
            // MySQL reads a backslash in a literal as the start of an escape, so it has to be
            // doubled there. For the other drivers it is an ordinary character, and doubling would
            // change the stored text.
            QTest::addRow("%s backslash", d) << driver << false << "a\\b" << (mysql ? "a\\\\b" : "a\\b");
            // The text stays Unicode; the driver writes its UTF-8 bytes.
            QTest::addRow("%s accent", d) << driver << false << QString::fromUtf8("Café Müller")
                                          << QString::fromUtf8("Café Müller");
        }
    }
    void escapeSQL()
    {
        QFETCH(QString, driver);
        QFETCH(bool, upper);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The setting changes after the Utility was made, so the rows hold only if escapeSQL goes
        // by the driver set at the time of the call.
        settings->setValue("/Global/DBDriver", driver);
        QCOMPARE(utils->escapeSQL(text, upper), expected);
    }

    // Stored text may come back as a byte array or as a string: bytes are decoded as UTF-8, a
    // string is taken as it is, and a null value gives an empty string.
    void storedBytesAreUtf8()
    {
        QCOMPARE(Utility::storedBytes(QString::fromUtf8("é")), QByteArray("\xc3\xa9"));
        QCOMPARE(Utility::storedText(QVariant(QByteArray("M\xc3\xbcller"))), QString::fromUtf8("Müller"));
        QCOMPARE(Utility::storedText(QVariant(QString::fromUtf8("Müller"))), QString::fromUtf8("Müller"));
        QCOMPARE(Utility::storedText(QVariant()), QString());
    }

    void escapeXML_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("expected");
        // In text without tags the less-than sign is escaped twice and the ampersand once. After
        // one XML reading the sign is therefore still an entity, which a rich text reader shows as
        // a character. The tag in the rich text row is escaped once and reads back as a tag.
        QTest::newRow("plain less-than and ampersand") << "a < b & c" << false << "a &amp;lt; b &amp; c";
        QTest::newRow("plain greater-than") << "x > y" << false << "x &amp;gt; y";
        QTest::newRow("quotes") << "Bob's \"dog\"" << false << "Bob&apos;s &quot;dog&quot;";
        QTest::newRow("rich text tag") << "<b>Bold</b> & co" << false << "&lt;b&gt;Bold&lt;/b&gt; &amp; co";
        QTest::newRow("line feed") << "one\ntwo" << false << "one\\ntwo";
        // The carriage return counts as white space and becomes a blank, while the line feed
        // becomes a backslash and an n.
        QTest::newRow("crlf") << "one\r\ntwo" << false << "one \\ntwo";
        QTest::newRow("tabs and runs") << "  a\t\tb    c  " << false << "a b c";
        // The letters are raised but the entity stays in lower case, so upper-casing must not
        // touch the escaped text.
        QTest::newRow("upper") << "rex & co" << true << "REX &amp; CO";
        QTest::newRow("empty") << "" << false << "";
        // Characters no XML document can hold are dropped; other characters stay.
        QTest::newRow("controls") << QString::fromUtf8("Re\x1bx\x01 \x1a<i>") << false << "Rex &lt;i&gt;";
        // These four bytes are one character above U+FFFF, which a QString holds as two
        // surrogates. Both must stay together, while a surrogate without its partner is dropped,
        // as the next row shows.
        QTest::newRow("pair kept") << QString::fromUtf8("Rex \xf0\x9f\x90\xb6") << false << QString::fromUtf8("Rex \xf0\x9f\x90\xb6");
        QTest::newRow("lone surrogate") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << false << "ab";
    }
    void escapeXML()
    {
        QFETCH(QString, text);
        QFETCH(bool, upper);
        QFETCH(QString, expected);
        QCOMPARE(utils->escapeXML(text, upper), expected);
    }

    void rot13_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unmarked") << "Smith" << "Smith";
        // The three-character marker counts at the start of the text; anywhere else the text is
        // returned unchanged.
        QTest::newRow("marker inside") << "Sm#@#ith" << "Sm#@#ith";
        QTest::newRow("marker alone") << "#@#" << "";
        // After the marker every second character is filler: nxoxp leaves n, o and p, and moving
        // each by 13 letters gives abc.
        QTest::newRow("abc") << "#@#nxoxp" << "abc";
        // Case is kept and the alphabet wraps: N, Z, a and m become A, M, n and z.
        QTest::newRow("upper and wrap") << "#@#N.Z.a.m" << "AMnz";
        QTest::newRow("digits and punctuation") << "#@#1-'-,-q" << "1',d";
        QTest::newRow("odd tail") << "#@#nxo" << "ab";
    }
    void rot13()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(utils->rot13(text), expected);
    }

    void numStr_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("C two and a half") << "C" << 2.5 << 2 << "2.50";
        QTest::newRow("de two and a half") << "de_DE" << 2.5 << 2 << "2,50";
        QTest::newRow("C negative") << "C" << -12.3 << 2 << "-12.30";
        QTest::newRow("C no decimals") << "C" << 1234.0 << 0 << "1234";
        // Cutting after two decimals would give 2.34; rounding gives 2.35.
        QTest::newRow("C rounds, never cuts") << "C" << 2.349 << 2 << "2.35";
        QTest::newRow("en grouping") << "en_US" << 12345.678 << 2 << "12,345.68";
    }
    void numStr()
    {
        QFETCH(QString, localeName);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        // Sets just the locale of the Utility, not the application default, so the default is
        // still there to put back after the comparison.
        utils->locale = QLocale(localeName);
        QCOMPARE(utils->numStr(value, decimals), expected);
        utils->locale = QLocale();
    }

    void strNum_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("C") << "C" << "12.50" << 12.5 << true;
        QTest::newRow("de") << "de_DE" << "12,50" << 12.5 << true;
        QTest::newRow("empty") << "C" << "" << 0.0 << false;
        QTest::newRow("no number") << "C" << "abc" << 0.0 << false;
        QTest::newRow("negative") << "C" << "-3.25" << -3.25 << true;
    }
    void strNum()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, text);
        QFETCH(double, expected);
        QFETCH(bool, ok);
        utils->locale = QLocale(localeName);
        // The flag starts as the opposite of the expected result, so a strNum that never wrote it
        // would fail the check.
        bool flag = !ok;
        QCOMPARE(utils->strNum(text, &flag), expected);
        QCOMPARE(flag, ok);
        QCOMPARE(utils->strNum(text), expected); // no flag passed
        utils->locale = QLocale();
    }

    void setLocaleSetsTheDefaultToo()
    {
        // Copies the default locale before setLocale replaces it. Both the default and the locale
        // of the Utility are put back at the end, so that later tests do not work with German
        // numbers.
        const QLocale before;
        utils->setLocale(QStringLiteral("de_DE"));
        QCOMPARE(utils->numStr(2.5, 2), QStringLiteral("2,50"));
        QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
        QLocale::setDefault(before);
        utils->locale = before;
    }

    // Image text: the escapes of single bytes.
    void imageEscapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        // The length is given because the first byte is zero and would otherwise end the array at
        // once. The letter x, byte 78, needs an escape of its own because a plain x introduces a
        // hex pair.
        QTest::newRow("seven escapes") << QByteArray("\x00\x0a\x0d\x5c\x27\x22\x78", 7)
                                       << QByteArray("\\\\0\\\\1\\\\2\\\\3\\\\4\\\\5\\\\6");
        // A byte from 80 up becomes x and two lower-case hex digits, with no backslash. The
        // highest byte that stands for itself is 7f.
        QTest::newRow("80") << QByteArray("\x80") << QByteArray("x80");
        QTest::newRow("ff") << QByteArray("\xff") << QByteArray("xff");
        QTest::newRow("7f") << QByteArray("\x7f") << QByteArray("\x7f");
        QTest::newRow("plain") << QByteArray("PNG IHDR") << QByteArray("PNG IHDR");
        QTest::newRow("a9 c3") << QByteArray("\xa9\xc3") << QByteArray("xa9xc3");
    }
    void imageEscapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        const QByteArray escaped = Utility::escapeImageBytes(bytes);
        QCOMPARE(escaped, text);
        // Each of the seven special bytes takes three characters, two backslashes and a digit,
        // which makes 21.
        if (bytes.size() == 7)
            QCOMPARE(escaped.size(), 21);
        // Both stored forms (one backslash kept by a MySQL literal, both kept elsewhere).
        QByteArray single = escaped;
        // A backslash in the picture is itself written as an escape ending in 3, so backslashes
        // stand in the text in pairs before a digit and each pair shrinks cleanly to one.
        single.replace("\\\\", "\\");
        QCOMPARE(Utility::unescapeImageText(escaped.constData(), escaped.size(), false), bytes);
        QCOMPARE(Utility::unescapeImageText(single.constData(), single.size(), false), bytes);
    }

    void imageHexPairsAndLegacy()
    {
        // The decoder takes a pair below 80 as well: x41 is the letter A. With the legacy flag
        // set, x is an ordinary letter and the text stays as it is.
        const QByteArray stored("ax41b");
        QCOMPARE(Utility::unescapeImageText(stored.constData(), stored.size(), false), QByteArray("aAb"));
        QCOMPARE(Utility::unescapeImageText(stored.constData(), stored.size(), true), QByteArray("ax41b"));
        // Legacy form: high bytes stand as themselves.
        const QByteArray legacy("\xc3\xa9x");
        QCOMPARE(Utility::unescapeImageText(legacy.constData(), legacy.size(), true), legacy);
    }

    void imageCutEscapesReadNothingBeyond()
    {
        // The bytes after the given length must not be read: give a longer buffer, a short length.
        const QByteArray buffer("ab\\\\0x4");
        // Lengths 3 and 4 end after the first and the second backslash, with the digit outside.
        // The unfinished escape is dropped and ab remains.
        QCOMPARE(Utility::unescapeImageText(buffer.constData(), 3, false), QByteArray("ab"));
        QCOMPARE(Utility::unescapeImageText(buffer.constData(), 4, false), QByteArray("ab"));
        // A hex pair that is cut short is kept as text instead of being dropped.
        QCOMPARE(Utility::unescapeImageText(buffer.constData() + 5, 2, false), QByteArray("x4"));
        QCOMPARE(Utility::unescapeImageText(buffer.constData() + 5, 1, false), QByteArray("x"));
        QVERIFY(utils->decodeImage(buffer.constData(), 0, false).isNull());
    }

    void encodeImageIsSafeText()
    {
        QImage noise(48, 40, QImage::Format_ARGB32);
        // The fixed seed gives the same picture on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate());
        const QByteArray text = utils->encodeImage(noise, 32);
        QVERIFY(!text.isEmpty());
        for (int i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text.at(i));
            QVERIFY2(c != 0 && c != '\n' && c != '\r' && c != '\'' && c != '"' && c < 0x80,
                     qPrintable(QStringLiteral("byte %1 at %2").arg(c).arg(i)));
            // An x in the picture's bytes is written as a backslash escape, so an x in the text
            // has to begin a hex pair. Its two digits are checked and then stepped over.
            if (c == 'x') {
                QVERIFY(i + 2 < text.size());
                QVERIFY(QByteArray("0123456789abcdef").contains(text.at(i + 1)));
                QVERIFY(QByteArray("0123456789abcdef").contains(text.at(i + 2)));
                i += 2;
            }
        }
        // The text holds the PNG that the writer makes at quality 80.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        // The PNG writer derives its compression from the quality, so another value could give
        // different bytes for the same picture and fail the exact comparison.
        writer.setQuality(80);
        QVERIFY(writer.write(noise));
        QCOMPARE(Utility::unescapeImageText(text.constData(), text.size(), false), png);

        const QImage back = utils->decodeImage(text.constData(), text.size(), false);
        // QImage compares formats as well as pixels, and the decoded picture may have another
        // format, so it is converted first.
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), noise);
        // Read as the legacy form, the "x" pairs are not decoded and the picture is lost.
        QVERIFY(utils->decodeImage(text.constData(), text.size(), true).isNull());
    }

    void encodeImageConvertsDepth()
    {
        QImage colour(10, 6, QImage::Format_RGB32);
        colour.fill(QColor(200, 30, 90));
        // A single pixel of another colour makes the test notice a picture that comes back shifted
        // or with one colour.
        colour.setPixel(2, 2, qRgb(1, 2, 3));
        const QByteArray text = utils->encodeImage(colour, 8);
        const QImage back = utils->decodeImage(text.constData(), text.size(), false);
        QCOMPARE(back.size(), colour.size());
        // Going to 8 bits may change colours, so the expected picture takes the same way through
        // the indexed format instead of being the original.
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), colour.convertToFormat(QImage::Format_Indexed8)
                                                                   .convertToFormat(QImage::Format_RGB32));
    }
};

CLINOVA_TEST_MAIN(TestUtilityText)
#include "tst_utilitytext.moc"

// Slip byte stream, slip template columns, template filling and lookup: plain logic, no window.
#include <QDomDocument>
#include <QSettings>

#include "doctemplate.h"
#include "paths.h"
#include "paymentqr.h"
#include "qrreader.h"
#include "qrsymbol.h"
#include "settingsfile.h"
#include "slipstream.h"
#include "sliptemplate.h"
#include "testsupport.h"

namespace {
// Takes ints so that rows can list values above 127 and zero bytes, which a string literal handles
// badly. char(v) keeps the low 8 bits, so 0xD8 goes in as that one byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The attribute text goes through the XML parser, which decodes it once: a row's &amp;apos;
// reaches the code under test as the six characters &apos;, and &lt;!--$a--&gt; as a placeholder.
// The rows must therefore be well-formed XML.
QDomElement element(const QString& xmlAttributes)
{
    // Holds a handle on each parsed document until the program ends, so that the document behind a
    // returned element outlives the local variable.
    static QList<QDomDocument> keep;
    QDomDocument doc;
    doc.setContent(QStringLiteral("<e ") + xmlAttributes + QStringLiteral("/>"));
    keep.append(doc);
    return doc.documentElement();
}

// Turns the printer's bit-image bands back into a picture: one pixel per dot.
QImage imageFromBands(const QByteArray& image, int w, int* bandsRead, bool* wellFormed)
{
    *wellFormed = false;
    *bandsRead = 0;
    // Same formula as the bitImage tests expect: width 25 gives (512 - 200) / 25.4 = 12.28, cut to
    // 12. From width 64 on the difference is zero or negative and qMax keeps the margin at 0.
    const int margin = qMax(0, int((512 - 8 * w) / 25.4));
    if (!image.startsWith(QByteArray("\n\n", 2)))
        return QImage();
    int at = 2;
    QList<QByteArray> bands;
    // A line feed where a band would start marks the closing caption. Dot data that happens to
    // hold 0x0A cannot end the loop, because each band is skipped as a whole by its computed
    // length.
    while (at < image.size() && image.at(at) != '\n') {
        // mid() past the end returns fewer bytes, so a stream that is cut short fails one of these
        // comparisons and gives a null image with wellFormed still false.
        if (image.mid(at, margin) != QByteArray(margin, ' '))
            return QImage();
        at += margin;
        // The last two bytes are the count of dot columns, low byte first: width 25 gives 200 and
        // 0, width 40 gives 320, sent as 64 and 1.
        if (image.mid(at, 5) != bytes({0x1B, 0x2A, 0x21, (8 * w) % 256, (8 * w) / 256}))
            return QImage();
        at += 5;
        // 8 * w dot columns of 3 bytes each. The three bytes checked next must sit right behind
        // them, so an accepted band is complete and the at() calls further down stay in range.
        bands.append(image.mid(at, 24 * w));
        at += 24 * w;
        if (image.mid(at, 3) != bytes({0x1B, 0x4A, 0x03}))
            return QImage();
        at += 3;
    }
    // Compares everything that is left, so extra bytes after the caption fail too.
    if (image.mid(at) != QByteArray("\n                SnapScan\n"))
        return QImage();
    QImage picture(8 * w, 24 * int(bands.size()), QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int b = 0; b < bands.size(); ++b) {
        for (int x = 0; x < 8 * w; ++x) {
            for (int k = 0; k < 3; ++k) {
                // Three bytes make one column, from top to bottom, with the highest bit uppermost.
                // In band 1, the top bit of byte x * 3 + 2 is picture row 24 + 16 = 40.
                const unsigned char dots = static_cast<unsigned char>(bands[b].at(x * 3 + k));
                for (int bit = 0; bit < 8; ++bit) {
                    if (dots & (0x80 >> bit))
                        picture.setPixel(x, b * 24 + k * 8 + bit, qRgb(0, 0, 0));
                }
            }
        }
    }
    *bandsRead = int(bands.size());
    *wellFormed = true;
    return picture;
}
} // namespace

// Most tests come in pairs: the _data slot lists named rows, and the slot of the same name runs
// once for each row. Expected values are written out as literal bytes or text, so a change in the
// stream or the filling shows up as a row that differs.
class TestSlipStream : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every row, so each row works with a store obtained anew; tests
    // such as codeSettingsOverride write into it.
    void init()
    {
        store = TestSupport::freshSettings();
    }

    // The rows fix how a comma-separated decimal setting becomes bytes, with stopAtZero as the
    // variant for the drawer kick.
    void codeList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stopAtZero");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("kick default") << "27,112,48,55,121" << false << bytes({0x1B, 0x70, 0x30, 0x37, 0x79});
        QTest::newRow("space after comma") << "27, 112" << false << bytes({0x1B, 0x70});
        // A field that is no number counts as 0 and the list goes on, whereas an empty field ends
        // it, as the next row shows.
        QTest::newRow("letter field gives 0") << "27,x,48" << false << bytes({0x1B, 0x00, 0x30});
        QTest::newRow("empty field ends") << "27,,48" << false << bytes({0x1B});
        QTest::newRow("empty setting") << "" << false << QByteArray();
        // 300 - 256 = 44, which is 0x2C; 256 leaves 0. Without stopAtZero that zero is sent like
        // any other byte.
        QTest::newRow("low 8 bits") << "300,256" << false << bytes({0x2C, 0x00});
        // The zero ends the list and is not sent itself, so the 55 behind it is dropped.
        QTest::newRow("kick stops at zero") << "27,112,0,55" << true << bytes({0x1B, 0x70});
        QString forty;
        QByteArray thirtyOne;
        // Builds "1,2,...,40" and, next to it, the bytes 1 to 31 that may come out of it.
        for (int i = 1; i <= 40; ++i) {
            forty += (i > 1 ? QStringLiteral(",") : QString()) + QString::number(i);
            if (i <= 31)
                thirtyOne.append(char(i));
        }
        QTest::newRow("at most 31 fields") << forty << false << thirtyOne;
        QTest::newRow("kick of 40 fields") << forty << true << thirtyOne;
    }
    void codeList()
    {
        QFETCH(QString, text);
        QFETCH(bool, stopAtZero);
        QFETCH(QByteArray, expected);
        QCOMPARE(SlipStream::codeList(text, stopAtZero), expected);
    }

    // The symbol is null in these rows, so a SnapScan tag has no image to take. The bool picks the
    // 40-column printer, which has its own codes and gets neither INIT nor EOP.
    void convert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("slip40");
        QTest::addColumn<QByteArray>("expected");
        // The default INIT code of the 80-column printer, written out here so that a changed
        // default makes the rows fail.
        const QByteArray init = bytes({0x1B, 0x78, 0x30, 0x1B, 0x43, 0x21, 0x1B, 0x6A, 0xD8, 0x1A, 0x6A, 0x55});
        const QByteArray eop = bytes({0x0C});
        QTest::newRow("80: INIT, CR LF, EOP") << "Total\n" << false << init + "Total\r\n" + eop;
        QTest::newRow("40: no INIT or EOP") << "Total\n" << true << QByteArray("Total\r\n");
        // A number between two ampersands is one byte: 27 gives 0x1B, the A between the escapes
        // stays text, and 300 keeps its low 8 bits, 0x2C.
        QTest::newRow("byte escapes") << "&27&A&300&" << true << bytes({0x1B, 0x41, 0x2C});
        // A number too large to hold still gives exactly one byte, 0xFF, and its digits are not
        // printed.
        QTest::newRow("escape beyond 64 bits") << "&99999999999999999999999&" << true << bytes({0xFF});
        QTest::newRow("bold any case, 80") << "<b>Ann</B>" << false << init + bytes({0x1B, 0x45}) + "Ann" + bytes({0x1B, 0x46}) + eop;
        QTest::newRow("bold 40") << "<B>Ann</b>" << true << bytes({0x1B, 0x47, 0x21}) + "Ann" + bytes({0x1B, 0x47, 0x20});
        QTest::newRow("logo removed on 80") << "<LOGO>x" << false << init + "x" + eop;
        QTest::newRow("logo on 40") << "<logo>x" << true << bytes({0x1C, 0x70, 0x01, 0x30}) + "x";
        QTest::newRow("double and emphasis 40") << "<D>1</D><EM>2</em>" << true
                                                << bytes({0x1B, 0x68, 0x01, 0x0E}) + "1" + bytes({0x1B, 0x68, 0x30, 0x14})
                + bytes({0x1B, 0x45, 0x21}) + "2" + bytes({0x1B, 0x45, 0x20});
        QTest::newRow("cut 40") << "<CUT><icut>" << true << bytes({0x1D, 0x56, 0x42, 0x06, 0x1D, 0x56, 0x42, 0x06});
        // Only the apostrophe entity is turned into its character; the other two are sent as they
        // are spelled.
        QTest::newRow("apos only") << "O&apos;N &amp; &quot;" << true << QByteArray("O'N &amp; &quot;");
        QTest::newRow("snapscan without QR removed") << "a<SnapScan>b" << true << QByteArray("ab");
        QTest::newRow("other tags pass") << "<X>" << true << QByteArray("<X>");
        // The stream has one byte per character: the euro sign lies above 255 and becomes a
        // question mark, while 0xE9 fits and passes unchanged.
        QTest::newRow("character above 255") << QString(QChar(0x20AC)) + QChar(0xE9) << true << bytes({'?', 0xE9});
    }
    void convert()
    {
        QFETCH(QString, text);
        QFETCH(bool, slip40);
        QFETCH(QByteArray, expected);
        QCOMPARE(SlipStream::convert(text, store, slip40, nullptr), expected);
    }

    void codeSettingsOverride()
    {
        store->setValue(QStringLiteral("/SlipCodes/BOLD"), QStringLiteral("1,2"));
        // A key that is present but empty means no code at all, unlike a missing key, which gives
        // the default. With INIT and EOP emptied, the output is just the two bytes of the BOLD
        // setting.
        store->setValue(QStringLiteral("/SlipCodes/INIT"), QString());
        store->setValue(QStringLiteral("/SlipCodes/EOP"), QString());
        QCOMPARE(SlipStream::convert(QStringLiteral("<B>"), store, false, nullptr), bytes({1, 2}));
        // The 40-column group is separate.
        QCOMPARE(SlipStream::convert(QStringLiteral("<B>"), store, true, nullptr), bytes({0x1B, 0x47, 0x21}));
    }

    void bitImageGolden()
    {
        // A 3 x 3 symbol with its diagonal dark: margin (512 - 24) / 25.4 = 19, two bands.
        QrSymbol symbol;
        symbol.width = 3;
        // One byte per module, row after row, with nonzero for dark; the size must be width *
        // width.
        symbol.modules = bytes({1, 0, 0, 0, 1, 0, 0, 0, 1});
        QByteArray expected("\n\n");
        expected += QByteArray(19, ' ') + bytes({0x1B, 0x2A, 0x21, 24, 0});
        // A module is 8 dots wide and 8 high, so a band holds three module rows, one byte for
        // each. Module column 0 is dark in row 0 only, hence 0xFF, 0, 0, repeated for its 8 dot
        // columns.
        for (const QByteArray& column : {bytes({0xFF, 0, 0}), bytes({0, 0xFF, 0}), bytes({0, 0, 0xFF})})
            expected += column.repeated(8);
        expected += bytes({0x1B, 0x4A, 0x03});
        // The band count is width / 3 + 1, so three rows that fill the first band are still
        // followed by a blank one of 24 * 3 = 72 zero bytes.
        expected += QByteArray(19, ' ') + bytes({0x1B, 0x2A, 0x21, 24, 0}) + QByteArray(72, '\0') + bytes({0x1B, 0x4A, 0x03});
        expected += "\n                SnapScan\n";
        QCOMPARE(SlipStream::bitImage(symbol), expected);
        // 28 is the two opening line feeds plus the 26 bytes of the caption line; 8 is the 5 bytes
        // before and the 3 bytes after the dots of a band. The total is 28 + 54 + 144 = 226.
        QCOMPARE(expected.size(), 28 + 2 * (19 + 8) + 2 * 24 * 3);
    }

    void bitImageOfRealSymbol_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::newRow("short") << QByteArray("https://pos.example.test/qr/M1?id=7&amount=12345&strict=true");
        // This many characters need a symbol far wider than 64 modules, which is the case where
        // the margin drops to 0.
        QTest::newRow("long: no margin") << QByteArray("https://pos.example.test/qr/M1?") + QByteArray(900, 'x');
    }
    // Checks size and structure first, then turns the bands back into a picture and reads it. The
    // reading step needs an external program, so without it the test is skipped only after the
    // structural checks have passed.
    void bitImageOfRealSymbol()
    {
        QFETCH(QByteArray, link);
        const QrSymbol symbol = QrSymbol::encode(link);
        QVERIFY(!symbol.isNull());
        const QByteArray image = SlipStream::bitImage(symbol);
        const int w = symbol.width;
        const int margin = qMax(0, int((512 - 8 * w) / 25.4));
        const int bands = w / 3 + 1;
        QCOMPARE(image.size(), 28 + bands * (margin + 8) + bands * 24 * w);
        if (w >= 64)
            QCOMPARE(margin, 0);
        int bandsRead = 0;
        bool wellFormed = false;
        const QImage picture = imageFromBands(image, w, &bandsRead, &wellFormed);
        QVERIFY(wellFormed);
        QCOMPARE(bandsRead, bands);
        if (!QrReader::available())
            QSKIP("zbarimg not installed");
        // Each module is 8 x 8 dots; the bands read back as the symbol.
        QCOMPARE(QrReader::decode(picture), QString::fromLatin1(link));
    }

    void qrOfWidth25()
    {
        QrSymbol symbol;
        symbol.width = 25;
        // All 625 modules are dark, so each dot byte that belongs to a real row must be 0xFF.
        symbol.modules = QByteArray(625, '\1');
        const QByteArray image = SlipStream::bitImage(symbol);
        // 25 / 3 + 1 = 9 bands: 28 + 9 * (12 + 8) + 9 * 24 * 25 = 28 + 180 + 5400 = 5608.
        QCOMPARE(image.size(), 5608);
        QCOMPARE(image.mid(2, 12), QByteArray(12, ' '));
        QCOMPARE(image.mid(14, 5), bytes({0x1B, 0x2A, 0x21, 0xC8, 0x00}));
        // The last band carries row 24 only.
        const int lastBand = 2 + 8 * 620;
        // A band takes 12 + 5 + 600 + 3 = 620 bytes and eight of them come before this one. The 17
        // skips the margin and the 5 code bytes. Eight bands cover rows 0 to 23, so only the first
        // byte of the column is set.
        QCOMPARE(image.mid(lastBand + 17, 3), bytes({0xFF, 0, 0}));
    }

    void qrImageReplacesTagInPlace()
    {
        const QrSymbol symbol = QrSymbol::encode("https://pos.example.test/qr/M?a=1");
        const QByteArray out = SlipStream::convert(QStringLiteral("Before\n<SNAPSCAN>After<CUT>"), store, false, &symbol);
        const QByteArray init = SlipStream::codeList(SlipStream::defaultCode(QStringLiteral("INIT"), false));
        QVERIFY(out.startsWith(init + "Before\r\n"));
        // The 8 is the length of "Before" with CR LF. The image has to arrive byte for byte: its
        // own line feeds get no CR, and its dot bytes are not read as tags or escapes.
        QCOMPARE(out.mid(init.size() + 8, SlipStream::bitImage(symbol).size()), SlipStream::bitImage(symbol));
        QVERIFY(out.endsWith(QByteArray("After") + bytes({0x0C}))); // no CUT code on 80 columns
        // Only the upper-case tag takes the image; another BitImage value leaves the tag.
        QVERIFY(SlipStream::convert(QStringLiteral("<snapscan>"), store, true, &symbol) == "<snapscan>");
        store->setValue(QStringLiteral("/Slip40Codes/BitImage"), QStringLiteral("other"));
        QCOMPARE(SlipStream::convert(QStringLiteral("<SNAPSCAN>"), store, true, &symbol), QByteArray("<SNAPSCAN>"));
    }

    // [n] sets a value to the right in n columns and [-n] to the left. A value that is too long
    // loses its end in both cases, and 0 means no fixed width.
    void fixedColumns_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right") << "[5]<!--$v-->|" << "v=\"12\"" << "   12|";
        QTest::newRow("left") << "[-5]<!--$v-->|" << "v=\"12\"" << "12   |";
        QTest::newRow("cut") << "[3]<!--$v-->|" << "v=\"12345\"" << "123|";
        QTest::newRow("cut left") << "[-3]<!--$v-->|" << "v=\"12345\"" << "123|";
        QTest::newRow("zero") << "[0]<!--$v-->" << "v=\"12345\"" << "12345";
        // The value is the 11 characters O&apos;Neil but prints as 6. The column grows by the 5
        // extra characters, so the entity is not cut in half and the printed width is still 6.
        QTest::newRow("entity widens") << "[6]<!--$v-->|" << "v=\"O&amp;apos;Neil\"" << "O&apos;Neil|";
        QTest::newRow("two columns") << "[-4]<!--$a-->[4]<!--$b-->" << "a=\"x\" b=\"y\"" << "x      y";
        QTest::newRow("same twice") << "<!--$a-->-<!--$a-->" << "a=\"x\"" << "x-x";
        // A field the document lacks is filled with blanks to its width, so the columns after it
        // keep their place.
        QTest::newRow("missing attribute") << "[3]<!--$zz-->|" << "a=\"x\"" << "   |";
        QTest::newRow("line break") << "a\\nb\\Nc" << "" << "a\nb\nc";
        // The wrap marker has a meaning in fillItemLine only; the fixed filler leaves it in the
        // text.
        QTest::newRow("wrap marker kept in head") << "{5}<!--$a-->" << "a=\"x\"" << "{5}x";
        // A value that names its own placeholder keeps it as text; filling it again would never
        // end.
        QTest::newRow("own placeholder ends") << "<!--$a-->" << "a=\"&lt;!--$a--&gt;!\"" << "<!--$a-->!";
    }
    void fixedColumns()
    {
        QFETCH(QString, line);
        QFETCH(QString, attributes);
        QFETCH(QString, expected);
        // A value's "&" is carried apart until the byte escapes are read.
        QString filled = SlipTemplate::fillFixedLine(line, element(attributes));
        QCOMPARE(filled.replace(QChar(SlipTemplate::valueAmpersand), QLatin1Char('&')), expected);
    }

    // An ampersand from the template may start a byte escape, but one from a document value must
    // print as text. Otherwise patient or item data could send commands to the printer.
    void valueEscapesAreText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QByteArray>("expected"); // the bytes between INIT and EOP
        // A surname that would kick the cash drawer; the template's own escape is a byte.
        QTest::newRow("drawer kick in a surname")
            << "&27&&64&<!--$a-->" << "a=\"&amp;27&amp;&amp;112&amp;&amp;48&amp;&amp;55&amp;&amp;121&amp;Smith\""
            << QByteArray("\x1b\x40&27&&112&&48&&55&&121&Smith\r\n");
        // A cut and a reset in a wrapped item value.
        QTest::newRow("cut in a wrapped value") << "{-20}<!--$d-->" << "d=\"&amp;29&amp;&amp;86&amp;&amp;66&amp;\""
                                                << QByteArray("&29&&86&&66&        \r\n");
        QTest::newRow("entity still one character") << "[8]<!--$a-->" << "a=\"O&amp;apos;Neil\""
                                                   << QByteArray("  O'Neil\r\n");
    }
    void valueEscapesAreText()
    {
        QFETCH(QString, line);
        QFETCH(QString, attributes);
        QFETCH(QByteArray, expected);
        // fillItemLine ends its rows with a line feed itself and fillFixedLine does not, so one is
        // added here to make both cases end in CR LF.
        const QString text = line.contains(QLatin1Char('{')) ? SlipTemplate::fillItemLine(line, element(attributes))
                                                              : SlipTemplate::fillFixedLine(line, element(attributes)) + "\n";
        // This local store hides the member of the same name. Its empty INIT and EOP leave just
        // the bytes of the line to compare.
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tst"), QStringLiteral("none"));
        store.setValue(QStringLiteral("/SlipCodes/INIT"), QString());
        store.setValue(QStringLiteral("/SlipCodes/EOP"), QString());
        QCOMPARE(SlipStream::convert(text, &store, false, nullptr), expected);
        // The preview shows the value's text and drops the template's escape.
        const QString preview = SlipTemplate::previewText(text, false);
        QVERIFY(!preview.contains(QChar(SlipTemplate::valueAmpersand)));
        // Only the first row has escapes in the template. Both of them vanish from the preview,
        // while the number groups of the surname stay visible. The blank line comes from the
        // text's own line feed plus the one before the closing tag.
        if (line.startsWith(QLatin1String("&27&")))
            QCOMPARE(preview, QStringLiteral("<pre>\n&27&&112&&48&&55&&121&Smith\n\n</pre>"));
    }

    void slipFillingStaysBounded()
    {
        // Head values that hold each other's placeholders, each twice.
        QString attrs;
        // Each value names the next one twice, so full expansion would double at every step: 30
        // values would give about 2^30 pieces.
        for (int i = 0; i < 30; ++i)
            attrs += QStringLiteral("v%1=\"&lt;!--$v%2--&gt;&lt;!--$v%2--&gt;\" ").arg(i).arg(i + 1);
        QElapsedTimer timer;
        timer.start();
        const QString head = SlipTemplate::fillFixedLine(QStringLiteral("[-40]<!--$v0--> <!--$v1-->"), element(attrs));
        const QString item = SlipTemplate::fillItemLine(QStringLiteral("<!--$v0-->{-20}<!--$v1--> <!--$v2-->"), element(attrs));
        // Time is checked apart from size, since a filler could cut its result short and still do
        // the exponential work.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(head.size() <= DocTemplate::sizeBudget);
        // The item line is allowed twice the budget that holds for the fixed line.
        QVERIFY(item.size() <= 2 * DocTemplate::sizeBudget);
    }

    // {n} wraps a value at blanks in n columns. The first row is padded and carries the rest of
    // the template line; later rows are indented to the column's start and are neither padded nor
    // followed by that rest.
    void itemLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrap with continuation") << "|{10}<!--$d-->|" << "d=\"one two three four\""
                                                << "|one two   |\n three four\n";
        QTest::newRow("left short") << "{-10}<!--$d-->|" << "d=\"abc\"" << "abc       |\n";
        QTest::newRow("right short") << "{10}<!--$d-->|" << "d=\"abc\"" << "       abc|\n";
        // A word longer than the column has no blank to break at, so it is cut every 4 characters.
        QTest::newRow("hard cut of a long word") << "{4}<!--$d-->" << "d=\"abcdefghij\"" << "abcd\nefgh\nij\n";
        QTest::newRow("break inside first row") << "{10}<!--$d-->|" << "d=\"ab\\ncdefghijkl\""
                                                << "ab        |\ncdefghijkl\n";
        // The wrapped column starts after 3 + 1 characters, so "cc" gets 4 blanks. The price
        // stands on the first row only.
        QTest::newRow("fixed and wrapped") << "[3]<!--$q--> {-6}<!--$d-->[5]<!--$p-->" << "q=\"2\" d=\"aa bb cc\" p=\"9.50\""
                                           << "  2 aa bb  9.50\n    cc\n";
        QTest::newRow("plain") << "x<!--$a-->y" << "a=\"1\"" << "x1y\n";
        QTest::newRow("own placeholder ends") << "{-12}<!--$a-->|" << "a=\"&lt;!--$a--&gt;\"" << "<!--$a-->   |\n";
    }
    void itemLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, attributes);
        QFETCH(QString, expected);
        QCOMPARE(SlipTemplate::fillItemLine(line, element(attributes)), expected);
    }

    void escapedCodeSize()
    {
        // Counts the characters an entity has beyond the one it prints: &amp; has 5, so 4 extra.
        // The upper-case &AMP; is not taken as an entity and adds nothing. This is the amount by
        // which a fixed column has to grow.
        QCOMPARE(SlipTemplate::escapedCodeSize(QStringLiteral("&amp;&apos;&quot;&lt;&gt;&AMP;")), 4 + 5 + 5 + 3 + 3);
    }

    void slipPreview()
    {
        // The preview drops byte escapes, accepts tags in either case, and shows the QR image only
        // when the second argument is true; with false the tag disappears.
        const QString preview = SlipTemplate::previewText(QStringLiteral("&27&<D>Big</d>\n<snapscan>"), true);
        QCOMPARE(preview, QStringLiteral("<pre>\n<font size=\"+3\">Big</font>\n"
                                         "<center><img src=SnapScanQR><br>SnapScan</center>\n</pre>"));
        QCOMPARE(SlipTemplate::previewText(QStringLiteral("<SNAPSCAN>x"), false), QStringLiteral("<pre>\nx\n</pre>"));
    }

    void htmlFilling_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("twice on a line") << "<!--$a--> and <!--$a-->" << "a=\"x\"" << "x and x";
        // A dash is not allowed in a placeholder name, so the text stays in the output as an
        // ordinary HTML comment.
        QTest::newRow("dash name not a placeholder") << "<!--$a-b-->" << "a=\"x\"" << "<!--$a-b-->";
        QTest::newRow("line break") << "<!--$a-->" << "a=\"one\\ntwo\"" << "one <BR> two";
        QTest::newRow("entity text kept") << "<!--$a-->" << "a=\"&amp;quot;\"" << "&quot;";
        // Placeholders inside a value are filled as well, which is why the next rows need a rule
        // that ends the recursion.
        QTest::newRow("value with another placeholder") << "<!--$a--> <!--$b-->" << "a=\"a\" b=\"see &lt;!--$a--&gt;\""
                                                        << "a see a";
        QTest::newRow("value with its own placeholder") << "<!--$a-->" << "a=\"x&lt;!--$a--&gt;y\"" << "x<!--$a-->y";
        // a leads to b and b back to a. The filling stops at the name that is already being
        // expanded and leaves that placeholder as text inside the brackets.
        QTest::newRow("cycle through two values") << "<!--$a-->" << "a=\"&lt;!--$b--&gt;\" b=\"[&lt;!--$a--&gt;]\""
                                                  << "[<!--$a-->]";
        // A template line that starts with # produces no output.
        QTest::newRow("comment line") << "#<!--$a-->" << "a=\"x\"" << QString();
    }
    void htmlFilling()
    {
        QFETCH(QString, line);
        QFETCH(QString, attributes);
        QFETCH(QString, expected);
        QCOMPARE(DocTemplate::fillLine(line, element(attributes), DocTemplate::Html), expected);
    }

    // The HTML counterpart of slipFillingStaysBounded: the same doubling values must finish in
    // time and stay within 1 << 21 = 2097152 characters.
    void exponentialValuesStayBounded()
    {
        QString attrs;
        for (int i = 0; i < 30; ++i)
            attrs += QStringLiteral("v%1=\"&lt;!--$v%2--&gt;&lt;!--$v%2--&gt;\" ").arg(i).arg(i + 1);
        QElapsedTimer timer;
        timer.start();
        const QString out = DocTemplate::fillLine(QStringLiteral("<!--$v0-->"), element(attrs), DocTemplate::Html);
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(out.size() <= (1 << 21));
    }

    void longWordsBreak_data()
    {
        // A zero-width space: invisible, but a place where a line may break. The limit in these
        // rows is 4 characters.
        const QString z(QChar(0x200B));
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("long run") << "abcdefghij" << "abcd" + z + "efgh" + z + "ij";
        QTest::newRow("blanks reset") << "abc defg hij" << "abc defg hij";
        QTest::newRow("tags untouched") << "<a href=\"http://x.example/abcdefgh\">abcdef</a>"
                                        << "<a href=\"http://x.example/abcdefgh\">abcd" + z + "ef</a>";
        // a, b, the entity and c make four characters, so the break falls after c and never inside
        // the entity.
        QTest::newRow("entity is one character") << "ab&amp;cdef" << "ab&amp;c" + z + "def";
        // Tags do not reset the count: ab and cd are four characters together, so the break comes
        // before ef.
        QTest::newRow("runs across tags") << "ab<b>cd</b>ef" << "ab<b>cd</b>" + z + "ef";
        QTest::newRow("pre never wraps") << "<pre>abcdefghij</pre>abcdef" << "<pre>abcdefghij</pre>abcd" + z + "ef";
        QTest::newRow("quoted >") << "<img alt=\"a>b\">abcdef" << "<img alt=\"a>b\">abcd" + z + "ef";
    }
    void longWordsBreak()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(DocTemplate::breakLongWords(html, 4), expected);
    }

    // The type becomes part of a file path, so only letters, digits and underscore pass, with a
    // single alt/ in front. The test also requires that a refused type gives an empty prefix.
    void allowedTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain") << "Invoice" << true;
        QTest::newRow("digits underscore") << "Cashup_1" << true;
        QTest::newRow("alt") << "alt/Invoice" << true;
        QTest::newRow("parent folder") << "../x" << false;
        QTest::newRow("alt parent") << "alt/../../etc/passwd" << false;
        QTest::newRow("absolute") << "/etc/x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "In voice" << false;
        QTest::newRow("double alt") << "alt/alt/X" << false;
    }
    void allowedTypes()
    {
        QFETCH(QString, type);
        QFETCH(bool, allowed);
        QCOMPARE(DocTemplate::isAllowedType(type), allowed);
        if (!allowed)
            QVERIFY(DocTemplate::lookupPrefix(type, QStringLiteral("Clinova"), false, QStringLiteral(".html")).isEmpty());
    }

    void lookup()
    {
        QTemporaryDir install;
        store->setValue(QStringLiteral("/Global/InstallDir"), install.path());
        // Without this key no forms folder takes part, so the first checks see only the share and
        // custom folders.
        store->remove(QStringLiteral("/Global/attachmentDir"));
        const QString share = install.path() + QStringLiteral("/share/Clinova/");
        const QString custom = install.path() + QStringLiteral("/custom/Clinova/");
        QDir().mkpath(share + QStringLiteral("alt"));
        QDir().mkpath(custom);
        // The lookup depends on whether a file exists, so empty files are enough. QVERIFY returns
        // from this lambda only, not from the test.
        auto touch = [](const QString& path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        touch(share + QStringLiteral("InvoiceHead.html"));
        touch(custom + QStringLiteral("InvoiceHead.html"));
        touch(custom + QStringLiteral("OwnHead.html"));
        touch(share + QStringLiteral("ReceiptHead.slip"));
        QString after;
        // The third argument prefers the custom folder. With both heads present, false gives the
        // share folder and true the custom one.
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("Invoice"), QStringLiteral("Clinova"), false, QStringLiteral(".html")),
                 share + QStringLiteral("Invoice"));
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("Invoice"), QStringLiteral("Clinova"), true, QStringLiteral(".html")),
                 custom + QStringLiteral("Invoice"));
        // No second-language head: the main language, from the share folder.
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("alt/Invoice"), QStringLiteral("Clinova"), false,
                                           QStringLiteral(".html"), &after),
                 share + QStringLiteral("Invoice"));
        // The output argument reports the type that was really used, here without alt/ because the
        // main language took over.
        QCOMPARE(after, QStringLiteral("Invoice"));
        touch(share + QStringLiteral("alt/InvoiceHead.html"));
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("alt/Invoice"), QStringLiteral("Clinova"), false, QStringLiteral(".html")),
                 share + QStringLiteral("alt/Invoice"));
        // The result is a path prefix and no proof of a file: nothing was created under
        // custom/alt, yet the prefix points there.
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("alt/Invoice"), QStringLiteral("Clinova"), true, QStringLiteral(".html")),
                 custom + QStringLiteral("alt/Invoice"));
        // The preference gives way when the head exists in one place only: Own is in the custom
        // folder alone and is found there although the argument is false.
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("alt/Own"), QStringLiteral("Clinova"), false, QStringLiteral(".html")),
                 custom + QStringLiteral("Own"));
        // A practice's own sheet spelled with a small first letter is found although the
        // engine names the type with a capital one.
        touch(custom + QStringLiteral("dischargeHead.html"));
        touch(custom + QStringLiteral("dischargeHead.slip"));
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("Discharge"), QStringLiteral("Clinova"), true, QStringLiteral(".html")),
                 custom + QStringLiteral("discharge"));
        QCOMPARE(DocTemplate::lookupSlipPrefix(QStringLiteral("Discharge"), QStringLiteral("Clinova"), true),
                 custom + QStringLiteral("discharge"));
        // When no head is found anywhere, the prefix still comes back, with the name as it was
        // asked for.
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("Nosuch"), QStringLiteral("Clinova"), true, QStringLiteral(".html")),
                 custom + QStringLiteral("Nosuch"));
        // The forms folder of the attachment folder wins when it exists.
        QTemporaryDir attachments;
        QDir().mkpath(attachments.path() + QStringLiteral("/Forms"));
        store->setValue(QStringLiteral("/Global/attachmentDir"), attachments.path());
        // The same type was found in the custom folder before. The Forms folder is empty, so its
        // existence alone decides, not a file in it.
        QCOMPARE(DocTemplate::lookupPrefix(QStringLiteral("Own"), QStringLiteral("Clinova"), false, QStringLiteral(".html")),
                 attachments.path() + QStringLiteral("/Forms/Own"));
        // Slips have no forms folder.
        QCOMPARE(DocTemplate::lookupSlipPrefix(QStringLiteral("alt/Receipt"), QStringLiteral("Clinova"), false),
                 share + QStringLiteral("Receipt"));
        QCOMPARE(DocTemplate::lookupSlipPrefix(QStringLiteral("Receipt"), QStringLiteral("Clinova"), true),
                 custom + QStringLiteral("Receipt"));
    }

    void paymentLink()
    {
        // The query is appended as given, without further encoding. An empty host gives an empty
        // link instead of an incomplete address.
        QCOMPARE(PaymentQr::link(QStringLiteral("pos.example.test"), QStringLiteral("M1"), QStringLiteral("a=1&b=2")),
                 QStringLiteral("https://pos.example.test/qr/M1?a=1&b=2"));
        QVERIFY(PaymentQr::link(QString(), QStringLiteral("M1"), QStringLiteral("a=1")).isEmpty());
        QVERIFY(PaymentQr::link(store, QStringLiteral("a=1")).isEmpty()); // no built-in host
    }

private:
    // Set by init() before each row and passed on to the code under test, which reads the printer
    // codes and folders from it.
    QSettings* store = nullptr;
};

CLINOVA_TEST_MAIN(TestSlipStream)
#include "tst_slipstream.moc"

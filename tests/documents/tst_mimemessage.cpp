// The mail body of a document without a window: quoted-printable, the cid references of the
// pictures and the exact layout of the multipart body.
#include <QPixmap>

#include "mimemessage.h"
#include "ovbase64.h"
#include "testsupport.h"

namespace {
// Decodes quoted-printable text (soft breaks, =XX) back to bytes.
QByteArray decodeQp(const QString& text)
{
    QByteArray out;
    const QByteArray in = text.toLatin1();
    // The soft break is tested first, so an equals sign before a line feed is dropped with it and
    // not read as an escape. Otherwise the next two characters are taken as hex: "=C3" gives the
    // single byte 0xC3. An equals sign too near the end for either case is copied as it stands.
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '=' && i + 1 < in.size() && in.at(i + 1) == '\n') {
            ++i;
        } else if (in.at(i) == '=' && i + 2 < in.size()) {
            out += static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in.at(i);
        }
    }
    return out;
}
} // namespace

// Checks the static functions of MimeMessage one by one and then the whole mail body they
// contribute to. The pieces have to agree: the cid names put into the HTML must equal the
// Content-ID names in the body, and a picture arrives as Base64 text that may or may not end with
// its own line feed. The tests share no state, so their order does not matter.
class TestMimeMessage : public QObject
{
    Q_OBJECT

private slots:
    void quotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain ascii") << QByteArray("<p class=x>Hi</p>") << QStringLiteral("<p class=3Dx>Hi</p>");
        QTest::newRow("utf-8 accent") << QByteArray("Caf\xc3\xa9") << QStringLiteral("Caf=C3=A9");
        QTest::newRow("line ends stay") << QByteArray("a\nb\n") << QStringLiteral("a\nb\n");
        QTest::newRow("crlf becomes one line end") << QByteArray("a\r\nb") << QStringLiteral("a\nb");
        QTest::newRow("tab and lone cr encoded") << QByteArray("a\tb\rc") << QStringLiteral("a=09b=0Dc");
        // A blank is encoded before a line feed and also at the very end of the text, because mail
        // transport may strip trailing blanks.
        QTest::newRow("blank before line end encoded") << QByteArray("a \nb ") << QStringLiteral("a=20\nb=20");
        QTest::newRow("inner blanks stay") << QByteArray("a b") << QStringLiteral("a b");
        QTest::newRow("76 characters fit one line") << QByteArray(76, 'x') << QString(76, QLatin1Char('x'));
        // The equals sign of the soft break counts towards the limit: 75 characters and the sign
        // make 76, and the other two go on the next line.
        QTest::newRow("77 characters take a soft break")
            << QByteArray(77, 'x') << QString(75, QLatin1Char('x')) + QStringLiteral("=\nxx");
        // 74 characters and the three of "=3D" would make 77, so the break comes before the escape
        // and leaves a line of 75. Filling the line to 76 would cut the escape in two.
        QTest::newRow("an escape is not split")
            << QByteArray(74, 'x') + "=" + "y"
            << QString(74, QLatin1Char('x')) + QStringLiteral("=\n=3Dy");
    }

    void quotedPrintable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(MimeMessage::quotedPrintable(bytes), expected);
    }

    // A long document with accents, "=" and blanks: every line within 76, and it decodes back.
    void quotedPrintableRoundTrip()
    {
        QString html;
        for (int i = 0; i < 60; ++i)
            html += QStringLiteral("<td align=right>M\u00fcller & S\u00f8n \u20ac %1</td> ").arg(i);
        html += QStringLiteral("\n<p>end</p>\n");
        const QByteArray bytes = html.toUtf8();
        const QString encoded = MimeMessage::quotedPrintable(bytes);
        for (const QString& line : encoded.split(QLatin1Char('\n'))) {
            QVERIFY2(line.size() <= 76, qPrintable(line));
            // Only printable ASCII may remain, which also rules out tabs and carriage returns; the
            // euro sign, for one, has to appear as =E2=82=AC.
            for (QChar c : line)
                QVERIFY(c.unicode() >= 32 && c.unicode() < 127);
        }
        // The input comes back unchanged only because it has bare line feeds. A CRLF would be
        // encoded as one line feed and return a byte shorter.
        QByteArray expected = bytes;
        QCOMPARE(decodeQp(encoded), expected);
    }

    void htmlDocument()
    {
        // The fragment follows the body tag directly and gets one line feed after it. bodyLayout
        // expects the same wrapper in encoded form, so a change here changes that list too.
        QCOMPARE(MimeMessage::htmlDocument(QStringLiteral("<b>x</b>")),
                 QStringLiteral("<html><head>\n"
                                "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">\n"
                                "</head>\n<body><b>x</b>\n</body>\n</html>\n"));
    }

    void cidReferences_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Quotes are added where the template has none, and the closing SnapScan stays as text
        // because only the longer SnapScanQR is a placeholder.
        QTest::newRow("unquoted, as the templates write them")
            << QStringLiteral("<img src=PrintLogo><img src=PrintCenterLogo><img src=SnapScanQR><br>SnapScan")
            << QStringLiteral("<img src=\"cid:Logo\"><img src=\"cid:CLogo\"><img src=\"cid:SnapScan\"><br>SnapScan");
        QTest::newRow("already quoted")
            << QStringLiteral("<img src=\"PrintLogo\" width=10>")
            << QStringLiteral("<img src=\"cid:Logo\" width=10>");
        QTest::newRow("twice") << QStringLiteral("PrintLogo PrintLogo")
                               << QStringLiteral("\"cid:Logo\" \"cid:Logo\"");
    }

    void cidReferences()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(MimeMessage::cidReferences(html), expected);
    }

    // The body, line by line, for a small document and three small pictures.
    void bodyLayout()
    {
        const QString outer = QStringLiteral("--------------090904000900050707080002");
        // A delimiter line is two hyphens and then the boundary value, hence two hyphens more than
        // in the boundary parameter expected below. Two more at its end close the multipart.
        const QString inner = QStringLiteral("------=_NextPart_001_006C_01CDEFF4.E4C4BDD0");
        const QString body = MimeMessage::body(QStringLiteral("<p>A=B</p>"), QStringLiteral("TE9HTw=="),
                                               QStringLiteral("Q0xPR08="), QString());
        // The META line shows a soft break: with its three escapes it reaches 75 characters at
        // "iso-8859-", and the equals sign makes 76. The third picture is empty yet keeps its part
        // and headers; its text gets no line feed added, so two empty lines stand before the
        // closing delimiter, not three.
        const QStringList expected{
            QStringLiteral("This is a multi-part message in MIME format."),
            QString(),
            outer,
            QStringLiteral("Content-Type: multipart/alternative;"),
            QStringLiteral("    boundary=\"----=_NextPart_001_006C_01CDEFF4.E4C4BDD0\""),
            QString(),
            inner,
            QStringLiteral("Content-Type: text/html; charset=\"utf-8\""),
            QStringLiteral("Content-Transfer-Encoding: quoted-printable"),
            QString(),
            QStringLiteral("<html><head>"),
            QStringLiteral("<META HTTP-EQUIV=3D\"Content-Type\" CONTENT=3D\"text/html; charset=3Diso-8859-="),
            QStringLiteral("1\">"),
            QStringLiteral("</head>"),
            QStringLiteral("<body><p>A=3DB</p>"),
            QStringLiteral("</body>"),
            QStringLiteral("</html>"),
            QString(),
            inner + QStringLiteral("--"),
            QString(),
            outer,
            QStringLiteral("Content-Type: image/png;"),
            QStringLiteral(" name=\"logo.png\""),
            QStringLiteral("Content-Transfer-Encoding: base64"),
            QStringLiteral("Content-ID: <Logo>"),
            QStringLiteral("Content-Disposition: inline;"),
            QStringLiteral(" filename=\"logo.png\""),
            QString(),
            QStringLiteral("TE9HTw=="),
            QString(),
            outer,
            QStringLiteral("Content-Type: image/png;"),
            QStringLiteral(" name=\"clogo.png\""),
            QStringLiteral("Content-Transfer-Encoding: base64"),
            QStringLiteral("Content-ID: <CLogo>"),
            QStringLiteral("Content-Disposition: inline;"),
            QStringLiteral(" filename=\"clogo.png\""),
            QString(),
            QStringLiteral("Q0xPR08="),
            QString(),
            outer,
            QStringLiteral("Content-Type: image/png;"),
            QStringLiteral(" name=\"snap.png\""),
            QStringLiteral("Content-Transfer-Encoding: base64"),
            QStringLiteral("Content-ID: <SnapScan>"),
            QStringLiteral("Content-Disposition: inline;"),
            QStringLiteral(" filename=\"snap.png\""),
            QString(),
            QString(),
            outer + QStringLiteral("--"),
            QString(),
        };
        QCOMPARE(body.split(QLatin1Char('\n')), expected);
    }

    // Base64 text that ends with its own line feed (a multiple of 76) gets no second one.
    void pictureEndingOnFullLine()
    {
        OvBase64 encoder;
        const QString full = encoder.encode(QByteArray(57, 'p'));
        QVERIFY(full.endsWith(QLatin1Char('\n')));
        const QString body = MimeMessage::body(QString(), full, full, full);
        // The line feed added here makes the one empty line before the delimiter. Only the first
        // two pictures can match, as the third is followed by the closing delimiter; the next
        // check covers all three.
        QVERIFY(body.contains(full + QStringLiteral("\n--------------090904000900050707080002\n")));
        QVERIFY(!body.contains(full + QStringLiteral("\n\n")));
    }

    void pngBase64()
    {
        QCOMPARE(MimeMessage::pngBase64(QPixmap()), QString());
        QPixmap blank(8, 8);
        // A new pixmap has undefined content, so it is filled first. The transparent fill lets the
        // last check show that alpha survives the PNG.
        blank.fill(Qt::transparent);
        const QString text = MimeMessage::pngBase64(blank);
        QImage back;
        QVERIFY(back.loadFromData(QByteArray::fromBase64(text.toLatin1()), "PNG"));
        QCOMPARE(back.size(), QSize(8, 8));
        QCOMPARE(qAlpha(back.pixel(3, 3)), 0);
    }
};

CLINOVA_TEST_MAIN(TestMimeMessage)
#include "tst_mimemessage.moc"

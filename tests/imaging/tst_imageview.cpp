// The viewer: its form, the mailed body line by line, the address history, a mail received by
// a real SMTP server on 127.0.0.1 and read back with Python's email package, a refusal, and
// printing to PDF read with pdfinfo and pdftoppm.
#include <QJsonArray>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>

#include "clock.h"
#include "imagemarker.h"
#include "imageview.h"
#include "imagingfixture.h"
#include "mimemessage.h"
#include "ovbase64.h"
#include "smtp.h"
#include "smtptestserver.h"

using namespace ClientDocFixture;
using namespace ImagingFixture;

namespace {
// Checks the picture viewer by its widgets, by the mail it sends and by the page it prints. The
// mail tests start an SMTP server on this machine, point the settings at it with useServer(),
// queue the answer to the address prompt and call email(); the received message is then compared
// with what mailHtml() and mailBody() build. The print test sends the page to a PDF and judges it
// by the output of two command-line tools. Answers must be queued before the call that asks for
// them, and the clock stands still because its time appears in the viewer's title.
QString pdfInfo(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // If the tool is missing or takes longer than ten seconds, the text stays empty or incomplete,
    // and the caller's check of the title fails and prints it.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page at 20 dots per inch.
bool near(QRgb pixel, const QColor& colour)
{
    const QColor c(pixel);
    // Rendering may shift a colour slightly, so each channel may be off by up to 7: a red of 248
    // still counts as 255, 247 does not.
    return qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8 && qAbs(c.blue() - colour.blue()) < 8;
}

// Renders the first page into the given folder and loads it. With -singlefile the tool adds no
// page number to the name, so the result is always page.png. If the tool fails, the image is null
// and the size check in print() catches it.
QImage pdfPage(const QString& pdf, const QString& folder)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"),
                                          QStringLiteral("-singlefile"), pdf, folder + QStringLiteral("/page")});
    p.waitForFinished(20000);
    return QImage(folder + QStringLiteral("/page.png"));
}
} // namespace

class TestImageView : public QObject
{
    Q_OBJECT

private:
    // Has to run before email(). The sender set here is the one mailReceived() expects in the
    // envelope.
    void useServer(quint16 port)
    {
        settings->setValue(QStringLiteral("/Global/SmtpServer"), QStringLiteral("127.0.0.1"));
        settings->setValue(QStringLiteral("/Global/SmtpPort"), port);
        settings->setValue(QStringLiteral("/Global/FromEmail"), QStringLiteral("desk@clinic.example"));
    }
    // Writes Email0, Email1 and so on, and leaves higher entries as they are. An empty string in
    // the list becomes an empty entry.
    void storeHistory(const QStringList& addresses)
    {
        for (int i = 0; i < addresses.size(); ++i)
            settings->setValue(QStringLiteral("/Global/Email%1").arg(i), addresses.at(i));
    }
    // Reads twelve entries although the history keeps ten, so an eleventh written by mistake would
    // show up.
    QStringList storedHistory()
    {
        QStringList list;
        for (int i = 0; i < 12; ++i)
            list << settings->value(QStringLiteral("/Global/Email%1").arg(i)).toString();
        // Only empty entries at the end are dropped. A gap in the middle stays, so {"a", "", "z"}
        // comes back whole.
        while (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
        return list;
    }
    // The caller owns the viewer, so result(), the title and the text can still be read after
    // email() or print() has closed it.
    static std::unique_ptr<ImageView> viewerOf(const QImage& picture, const QString& remarks = QStringLiteral("Remarks"))
    {
        auto viewer = std::make_unique<ImageView>();
        viewer->setRemarks(remarks, QStringLiteral("Rex - 2024-03-05"));
        viewer->setImage(picture);
        viewer->show();
        return viewer;
    }

private slots:
    void init()
    {
        Smtp::setTimeLimit(0);
        // The seconds are set as well, because the title shows them after mailing: "09:30:15".
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15)));
    }
    void cleanup()
    {
        release();
        Clock::reset();
    }

    void form()
    {
        ImageView viewer;
        QCOMPARE(viewer.objectName(), QStringLiteral("Form1"));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Clinova"));
        QVERIFY(!viewer.isModal());
        QVERIFY(viewer.width() >= 664 && viewer.height() >= 792);
        QVERIFY(viewer.textEdit1->isReadOnly());
        QCOMPARE(viewer.textEdit1->maximumHeight(), 110);
        // The viewer only displays a picture, so unlike the acquisition dialog it takes no drops.
        QVERIFY(!viewer.imageMarker1->acceptDrops());
        QCOMPARE(viewer.pushButton2->text(), QStringLiteral("Print"));
        QCOMPARE(viewer.pushButton3->text(), QStringLiteral("Email"));
        QCOMPARE(viewer.pushButton1->text(), QStringLiteral("Close"));
        viewer.setRemarks(QStringLiteral("<b>Bold</b> text"), QStringLiteral("Rex - 2024-03-05"));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Rex - 2024-03-05"));
        // The remarks are set as HTML, so the tags are gone from the plain text.
        QCOMPARE(viewer.textEdit1->toPlainText(), QStringLiteral("Bold text"));
        viewer.setImage(filled(300, 200, Qt::red));
        // The window is the picture plus 28 by 136, so 300 x 200 gives 328 x 336, unless the
        // layout needs more.
        QCOMPARE(viewer.size(), QSize(328, 336).expandedTo(viewer.minimumSizeHint()));
        viewer.show();
        viewer.pushButton1->click();
        QVERIFY(!viewer.isVisible());
    }

    // The body as the mailer gets it: the thirty lines (the HTML in quoted-printable, the
    // picture text on its lines), one more empty line for a picture text that ends with its
    // line feed.
    void bodyLines()
    {
        const QString html = ImageView::mailHtml(QStringLiteral("A Picture of <b>Rex</b>"));
        // The added img tag names the picture part by its Content-ID, <Picture>. The two must stay
        // the same, or the reader cannot place the picture in the text.
        QCOMPARE(html, QStringLiteral("A \"cid:Picture\" of <b>Rex</b><br><img src=\"cid:Picture\">"));
        const QString body = ImageView::mailBody(html, QStringLiteral("AAAA\nBBBB"));
        QStringList lines = body.split(QLatin1Char('\n'));
        QCOMPARE(lines.takeLast(), QString()); // the last line's own line feed
        // Two multiparts are nested. The outer one holds the alternative part and the picture, the
        // inner one only the HTML. A separator line is the boundary with "--" in front, and the
        // last one of each part has "--" at its end as well. In the HTML every "=" is written as
        // =3D, since quoted-printable uses that character as its escape.
        const QStringList expected{
            QStringLiteral("This is a multi-part message in MIME format."),
            QString(),
            QStringLiteral("--------------090904000900050707080002"),
            QStringLiteral("Content-Type: multipart/alternative;"),
            QStringLiteral("    boundary=\"----=_NextPart_001_006C_01CDEFF4.E4C4BDD0\""),
            QString(),
            QStringLiteral("------=_NextPart_001_006C_01CDEFF4.E4C4BDD0"),
            QStringLiteral("Content-Type: text/html; charset=\"utf-8\""),
            QStringLiteral("Content-Transfer-Encoding: quoted-printable"),
            QString(),
            QStringLiteral("<html><head>"),
            // Quoted-printable keeps lines within 76 characters with a soft break.
            QStringLiteral("<META HTTP-EQUIV=3D\"Content-Type\" CONTENT=3D\"text/html; charset=3Diso-8859-="),
            QStringLiteral("1\">"),
            QStringLiteral("</head>"),
            QStringLiteral("<body>A \"cid:Picture\" of <b>Rex</b><br><img src=3D\"cid:Picture\">"),
            QStringLiteral("</body>"),
            QStringLiteral("</html>"),
            QString(),
            QStringLiteral("------=_NextPart_001_006C_01CDEFF4.E4C4BDD0--"),
            QString(),
            QStringLiteral("--------------090904000900050707080002"),
            QStringLiteral("Content-Type: image/png;"),
            QStringLiteral(" name=\"picture.png\""),
            QStringLiteral("Content-Transfer-Encoding: base64"),
            QStringLiteral("Content-ID: <Picture>"),
            QStringLiteral("Content-Disposition: inline;"),
            QStringLiteral(" filename=\"picture.png\""),
            QString(),
            QStringLiteral("AAAA"),
            QStringLiteral("BBBB"),
            QString(),
            QStringLiteral("--------------090904000900050707080002--"),
        };
        QCOMPARE(lines, expected);
        QStringList longer = ImageView::mailBody(html, QStringLiteral("AAAA\n")).split(QLatin1Char('\n'));
        // Index 28 is the first line of the picture text, after the 28 lines before it. The line
        // feed at the end of "AAAA" gives one empty line and the separator's own gives the second.
        QCOMPARE(longer.mid(28, 4), (QStringList{QStringLiteral("AAAA"), QString(), QString(),
                                                 QStringLiteral("--------------090904000900050707080002--")}));
    }

    void history_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("after");
        // Ten addresses fill the history completely.
        const QStringList ten{"m0@x.example", "m1@x.example", "m2@x.example", "m3@x.example", "m4@x.example",
                              "m5@x.example", "m6@x.example", "m7@x.example", "m8@x.example", "m9@x.example"};
        QTest::newRow("new address") << QStringList{"a@x.example", "b@x.example"} << QStringList{"a@x.example", "b@x.example"}
                                     << "c@x.example" << QStringList{"a@x.example", "b@x.example", "c@x.example"};
        // An address that is already stored is not added a second time.
        QTest::newRow("known address") << QStringList{"a@x.example", "b@x.example"} << QStringList{"a@x.example", "b@x.example"}
                                       << "b@x.example" << QStringList{"a@x.example", "b@x.example"};
        // The oldest entry makes room: the other nine move down by one, so Email0 becomes m1, and
        // the new address goes last.
        QTest::newRow("ten and a new one") << ten << ten << "n@x.example" << (ten.mid(1) << QStringLiteral("n@x.example"));
        // Reading ends at the first empty entry, so the address behind the gap is not offered. The
        // chosen one is already known, so the stored entries stay as they were, gap included.
        QTest::newRow("stops at an empty one") << QStringList{"a@x.example", "", "z@x.example"} << QStringList{"a@x.example"}
                                               << "a@x.example" << QStringList{"a@x.example", "", "z@x.example"};
        QTest::newRow("empty history") << QStringList{} << QStringList{} << "first@x.example" << QStringList{"first@x.example"};
    }
    void history()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, offered);
        QFETCH(QString, chosen);
        QFETCH(QStringList, after);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        useServer(server.port());
        storeHistory(stored);
        auto viewer = viewerOf(filled(20, 10, Qt::red));
        // The prompt opens inside email(), so its answer must be waiting already.
        DialogSeam::queue(chosen);
        viewer->email();
        // If no prompt was shown, value(0) gives an empty record and the next comparison fails.
        const DialogSeam::Record asked = shown(QStringLiteral("getItem")).value(0);
        QCOMPARE(asked.caption, QStringLiteral("Clinova Document Email"));
        QCOMPARE(asked.text, QStringLiteral("Enter the required Email address"));
        // For this prompt the record keeps the offered addresses in its list of buttons.
        QCOMPARE(asked.buttons, offered);
        QCOMPARE(storedHistory(), after);
        QVERIFY(server.waitForMessages(1));
        // Once the mail has been sent, the viewer closes itself as accepted.
        QCOMPARE(viewer->result(), 1);
        QVERIFY(!viewer->isVisible());
    }

    // A cancelled prompt and a mistyped address change nothing and send nothing.
    void cancelAndBadAddress()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        useServer(server.port());
        storeHistory({QStringLiteral("a@x.example")});
        auto viewer = viewerOf(filled(20, 10, Qt::red));
        // An invalid variant stands for a cancelled prompt, which must stay without a message; the
        // single one counted below belongs to the second call.
        DialogSeam::queue(QVariant());
        viewer->email();
        // The line break would start a header of its own in the message, so the address must be
        // refused before anything is sent or stored.
        DialogSeam::queue(QStringLiteral("bad address@x.example\r\nBcc: other@x.example"));
        viewer->email();
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().caption, QStringLiteral("Email Error"));
        QCOMPARE(storedHistory(), QStringList{QStringLiteral("a@x.example")});
        // Nothing may arrive, so this waits half a second in vain on purpose; a longer limit would
        // only slow the test down.
        QVERIFY(!server.waitForMessages(1, 500));
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->isEnabled());
    }

    // The mail as received: headers, the HTML decoded from quoted-printable as labelled, the
    // picture equal to the background, every body line as built.
    void mailReceived()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        useServer(server.port());
        // Noise makes any changed, lost or shifted pixel visible in the comparison below.
        const QImage picture = noise(64, 48);
        auto viewer = viewerOf(picture, QStringLiteral("Picture of <b>Zo\u00eb</b> = 5 &amp; more<hr><b>Client:</b>&nbsp;Mr"));
        DialogSeam::queue(QStringLiteral("owner@home.example"));
        viewer->email();
        QVERIFY(server.waitForMessages(1));
        QCOMPARE(viewer->result(), 1);
        QVERIFY(viewer->isEnabled());
        // The title shows the address and the time of the fixed clock.
        QCOMPARE(viewer->windowTitle(), QStringLiteral("owner@home.example - 09:30:15"));

        const QString file = server.messageFiles().first();
        QCOMPARE(server.envelope(file).value(QStringLiteral("mail_from")).toString(), QStringLiteral("desk@clinic.example"));
        QCOMPARE(server.envelope(file).value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("owner@home.example")});
        QString why;
        const QJsonObject parsed = server.parse(file, &why);
        QVERIFY2(!parsed.isEmpty(), qPrintable(why));
        QCOMPARE(SmtpTestServer::header(parsed, QStringLiteral("Subject")), QStringLiteral("Personal Document"));
        QCOMPARE(SmtpTestServer::header(parsed, QStringLiteral("To")), QStringLiteral("owner@home.example"));
        // SMTP requires each line to end with CR LF, so no line feed may stand alone.
        QVERIFY(!parsed.value(QStringLiteral("bare_lf")).toBool());
        // MIME allows at most 76 characters on a line, in quoted-printable and in base64 alike.
        QVERIFY(parsed.value(QStringLiteral("longest_line")).toInt() <= 76);

        const QJsonObject root = parsed.value(QStringLiteral("root")).toObject();
        QCOMPARE(root.value(QStringLiteral("content_type")).toString(), QStringLiteral("multipart/related"));
        QCOMPARE(root.value(QStringLiteral("defects")).toArray().size(), 0);
        const QJsonArray parts = root.value(QStringLiteral("parts")).toArray();
        QCOMPARE(parts.size(), 2);
        // The HTML is one level deeper than the picture: the first part is the
        // multipart/alternative, and the text is its first child.
        const QJsonObject html = parts.at(0).toObject().value(QStringLiteral("parts")).toArray().at(0).toObject();
        QCOMPARE(html.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/html"));
        QCOMPARE(html.value(QStringLiteral("cte")).toString(), QStringLiteral("quoted-printable"));
        QString text = html.value(QStringLiteral("text")).toString();
        // Lines travel with CR LF but are built with a bare line feed, so they are aligned before
        // the comparison.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Built from the text field's own HTML, which is a whole document written by Qt and not
        // the short string passed to setRemarks().
        const QString expected = MimeMessage::htmlDocument(ImageView::mailHtml(viewer->textEdit1->toHtml()));
        QCOMPARE(text, expected);
        QVERIFY(text.contains(QStringLiteral("Zo\u00eb")));
        QVERIFY(text.contains(QStringLiteral("\"cid:Picture\" of")));
        QVERIFY(text.contains(QStringLiteral("<img src=\"cid:Picture\">")));

        const QJsonObject image = parts.at(1).toObject();
        QCOMPARE(image.value(QStringLiteral("content_type")).toString(), QStringLiteral("image/png"));
        QCOMPARE(image.value(QStringLiteral("content_id")).toString(), QStringLiteral("<Picture>"));
        QCOMPARE(image.value(QStringLiteral("filename")).toString(), QStringLiteral("picture.png"));
        QCOMPARE(image.value(QStringLiteral("disposition")).toString(), QStringLiteral("inline"));
        QImage received;
        QVERIFY(received.loadFromData(QByteArray::fromBase64(image.value(QStringLiteral("payload_base64")).toString().toLatin1()), "PNG"));
        // Loading a PNG may give another pixel format, and QImage treats that as a difference, so
        // it is converted first.
        QVERIFY(received.convertToFormat(QImage::Format_RGB32) == picture);

        // The body on the wire is the built body, line for line.
        QStringList raw;
        for (const QJsonValue& line : parsed.value(QStringLiteral("raw_lines")).toArray())
            raw << line.toString();
        // The first empty line ends the headers, so the body begins one line after it.
        const int start = int(raw.indexOf(QString())) + 1;
        // Encoding the same background again must give the same text, or the line-by-line
        // comparison could not hold.
        const QString picturePng = MimeMessage::pngBase64(viewer->imageMarker1->canvas()->backgroundPixmap());
        QStringList built = ImageView::mailBody(ImageView::mailHtml(viewer->textEdit1->toHtml()), picturePng).split(QLatin1Char('\n'));
        // Only as many lines as were built are compared, so anything that follows them does not
        // matter here.
        QCOMPARE(raw.mid(start, built.size()), built);
    }

    // A refusing server: the mailer's error shows, the viewer stays open and enabled.
    void refused()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::RefuseRecipient);
        useServer(server.port());
        auto viewer = viewerOf(filled(20, 10, Qt::red));
        DialogSeam::queue(QStringLiteral("owner@home.example"));
        viewer->email();
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().caption, QStringLiteral("Email Error"));
        // The server's reply code for a refused recipient has to reach the user in the message.
        QVERIFY(shown().first().text.contains(QLatin1String("550")));
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->isEnabled());
        QVERIFY(viewer->windowTitle().startsWith(QLatin1String("owner@home.example")));
        // The address joins the history even though the mail was refused, so it can be chosen
        // again for the next try.
        QCOMPARE(storedHistory(), QStringList{QStringLiteral("owner@home.example")});
        // The waiting cursor must be taken back on the failing path too, or it would stay for the
        // whole application.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Printing to PDF: the job's name carries the account (-1 without a client); the picture
    // alone, enlarged to the page with its aspect kept; a cancelled set-up prints nothing.
    void print_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("title");
        QTest::newRow("no client") << -1 << "Clinova_acc_-1_document";
        QTest::newRow("client") << 42 << "Clinova_acc_42_document";
    }
    void print()
    {
        QFETCH(int, account);
        QFETCH(QString, title);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        // The account in the job's name comes from these details; -1 appears in the title as it
        // is.
        utils->setDetails(account, -1);
        QTemporaryDir out;
        const QString pdf = out.path() + QStringLiteral("/viewer.pdf");
        auto viewer = viewerOf(filled(40, 20, Qt::red));

        // The refused set-up comes first, while no PDF exists, so the missing file proves that
        // nothing was printed.
        DialogSeam::queue(false);
        viewer->print();
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(viewer->isVisible());

        // A queued answer could only say yes or no. The responder also gets the viewer's printer
        // and turns it to a PDF file before accepting. It captures local variables by reference,
        // so it may be called only while this test runs.
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            r.printer->setOutputFormat(QPrinter::PdfFormat);
            r.printer->setOutputFileName(pdf);
            r.printer->setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
        viewer->print();
        QCOMPARE(viewer->result(), 1);
        QVERIFY(!viewer->isVisible());
        const QString info = pdfInfo(pdf);
        // pdfinfo pads its labels with blanks, so the pattern allows any number of them before the
        // title.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+") + title)), qPrintable(info));
        // The line end in the pattern keeps 1 from matching 10 or more pages.
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // At 20 dots per inch an A4 page is 165 x 234; the 2:1 picture fills the width.
        const QImage page = pdfPage(pdf, out.path());
        // 210 mm / 25.4 * 20 = 165.4 and 297 mm / 25.4 * 20 = 233.9; one dot either way allows for
        // rounding.
        QVERIFY2(qAbs(page.width() - 165) <= 1 && qAbs(page.height() - 234) <= 1, qPrintable(QStringLiteral("%1x%2").arg(page.width()).arg(page.height())));
        // At 165 wide the picture is about 82 high and starts at the top of the page. Row 40
        // therefore crosses its middle, and columns 3 and 161 show that it reaches both edges.
        QVERIFY(near(page.pixel(82, 40), Qt::red));
        QVERIFY(near(page.pixel(3, 40), Qt::red));
        QVERIFY(near(page.pixel(161, 40), Qt::red));
        // Row 100 lies below the picture. White here means that the aspect was kept and that
        // neither remarks nor a stretched picture were printed.
        QVERIFY(near(page.pixel(82, 100), Qt::white));
        QVERIFY(!QApplication::overrideCursor());
    }
};

CLINOVA_TEST_MAIN(TestImageView)
#include "tst_imageview.moc"

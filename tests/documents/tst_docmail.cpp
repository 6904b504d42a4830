// Mailing a document from the preview, received by a real SMTP server on 127.0.0.1 and read
// back with Python's email package: the message's headers and boundaries, the HTML in
// quoted-printable, the three inline pictures; the remembered addresses; refusals, silence.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSettings>
#include <QTcpServer>

#include "dialogseam.h"
#include "docfixture.h"
#include "docprint.h"
#include "paths.h"
#include "settingsfile.h"
#include "smtp.h"
#include "smtptestserver.h"
#include "testsupport.h"

namespace {
// The result is a copy, so it stays as it was when later dialogs add to the history. An empty list
// means no dialog of that kind was opened.
QList<DialogSeam::Record> ofKind(const QString& kind)
{
    QList<DialogSeam::Record> found;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == kind)
            found << r;
    return found;
}

// Decodes the base64 payload of a parsed part, accepting PNG data only. An empty or damaged
// payload gives a null image, whose size then fails the comparison.
QImage pictureOf(const QJsonObject& part)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(part.value(QStringLiteral("payload_base64")).toString().toLatin1()), "PNG");
    return image;
}
} // namespace

// A test starts its own SMTP server, points the settings at its port, parses a document and then
// reads what the server received. The order matters: a document with auto="email" is mailed inside
// parseXml(), so the server, the settings and the dialog answers must be ready before that call,
// and exec() afterwards just reports the outcome. Documents without it are mailed by emailPage(),
// with the email choice and the address queued as answers.
class TestDocMail : public QObject
{
    Q_OBJECT

private:
    // Owned here and shared with DocPrint through SettingsFile; cleared before each row, so each
    // test must name its server again.
    QSettings* store = nullptr;
    DocFixture* fixture = nullptr;

    // The port differs from run to run, so this can only be called once the server is listening or
    // a free port has been picked.
    void useServer(quint16 port)
    {
        store->setValue(QStringLiteral("/Global/SmtpServer"), QStringLiteral("127.0.0.1"));
        store->setValue(QStringLiteral("/Global/SmtpPort"), port);
    }
    // Fills the slots from Email0 without gaps, in the same keys that storedAddresses() reads
    // back.
    void storeAddresses(int count)
    {
        for (int i = 0; i < count; ++i)
            store->setValue(QStringLiteral("/Global/Email%1").arg(i), QStringLiteral("stored%1@home.example").arg(i));
    }
    QStringList storedAddresses()
    {
        QStringList list;
        // Twenty slots are read, not ten, because the memory can hold more: in addressMemory the
        // document's address, ten stored ones and a new one make twelve. A shorter loop would miss
        // the last two.
        for (int i = 0; i < 20; ++i) {
            const QString v = store->value(QStringLiteral("/Global/Email%1").arg(i)).toString();
            if (!v.isEmpty())
                list << v;
        }
        return list;
    }

private slots:
    void initTestCase()
    {
        store = TestSupport::freshSettings();
        SettingsFile::setShared(store);
    }

    void init()
    {
        store->clear();
        DialogSeam::reset();
        // The limit is shared by the whole program, so the 400 set in silentServerTimesOut would
        // otherwise carry over into the tests that follow it.
        Smtp::setTimeLimit(0);
        delete fixture;
        fixture = new DocFixture;
        fixture->writeStandard();
        // Comes after the clear above, which would otherwise remove what the fixture sets.
        fixture->configure(store);
    }

    void cleanupTestCase()
    {
        delete fixture;
        // The shared pointer goes first, so nothing can reach the store through SettingsFile once
        // it is deleted.
        SettingsFile::setShared(nullptr);
        delete store;
    }

    // A statement with auto "email" and an address: no dialog at all, exec gives 1, and the
    // server holds a message of the documented shape.
    void unattendedMailArrivesWhole()
    {
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        useServer(server.port());

        DocPrint doc(QStringLiteral("Clinova"));
        // The client's name carries what the encoding has to survive: letters that take two bytes
        // in UTF-8, an equals sign, which is the escape character of quoted-printable, and quote
        // entities.
        QString xml = DocFixture::statement(QStringLiteral("    auto=\"email\"\n    email=\"owner@home.example\"\n"),
                                            QStringLiteral("Zo\u00eb M\u00fcller = VIP &quot;A&quot;"));
        doc.parseXml(xml, false);
        QCOMPARE(doc.exec(), 1);
        // An empty history also rules out the preview itself, since showing it through exec()
        // leaves a "dialog" record.
        QVERIFY(DialogSeam::history().isEmpty());
        // Must precede messageFiles().first(), which needs at least one entry.
        QVERIFY(server.waitForMessages(1));

        const QString file = server.messageFiles().first();
        // SMTP delivers by the envelope and not by the header lines, so sender and recipient are
        // checked in both places.
        QCOMPARE(server.envelope(file).value(QStringLiteral("mail_from")).toString(), QStringLiteral("desk@clinic.example"));
        QCOMPARE(server.envelope(file).value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("owner@home.example")});
        QString why;
        const QJsonObject parsed = server.parse(file, &why);
        QVERIFY2(!parsed.isEmpty(), qPrintable(why));

        QCOMPARE(SmtpTestServer::header(parsed, QStringLiteral("From")), QStringLiteral("desk@clinic.example"));
        QCOMPARE(SmtpTestServer::header(parsed, QStringLiteral("To")), QStringLiteral("owner@home.example"));
        QCOMPARE(SmtpTestServer::header(parsed, QStringLiteral("Subject")), QStringLiteral("statement - Riverside Vets"));
        QCOMPARE(SmtpTestServer::header(parsed, QStringLiteral("MIME-Version")), QStringLiteral("1.0"));
        QCOMPARE(SmtpTestServer::header(parsed, QStringLiteral("Content-Transfer-Encoding")), QStringLiteral("7bit"));
        QCOMPARE(SmtpTestServer::header(parsed, QStringLiteral("X-Mailer")), QStringLiteral("Orlenda"));
        // The six headers above and Content-Type, which is checked through the root part below. A
        // doubled or extra header changes the count.
        QCOMPARE(parsed.value(QStringLiteral("headers")).toArray().size(), 7);
        // SMTP lines end in CR LF; a line feed on its own anywhere in the message would break
        // that.
        QVERIFY(!parsed.value(QStringLiteral("bare_lf")).toBool());
        // 76 characters is the longest encoded line that MIME allows for quoted-printable and
        // base64. The figure covers the whole message, headers and boundaries included.
        QVERIFY(parsed.value(QStringLiteral("longest_line")).toInt() <= 76);

        const QJsonObject root = parsed.value(QStringLiteral("root")).toObject();
        QCOMPARE(root.value(QStringLiteral("content_type")).toString(), QStringLiteral("multipart/related"));
        // The outer and inner boundaries are fixed strings and must differ, or a reader would take
        // the end of the inner multipart for the end of the outer one.
        QCOMPARE(root.value(QStringLiteral("boundary")).toString(), QStringLiteral("------------090904000900050707080002"));
        QCOMPARE(root.value(QStringLiteral("defects")).toArray().size(), 0);
        const QJsonArray parts = root.value(QStringLiteral("parts")).toArray();
        // The alternative part with the text, then the three pictures.
        QCOMPARE(parts.size(), 4);

        const QJsonObject alternative = parts.at(0).toObject();
        QCOMPARE(alternative.value(QStringLiteral("content_type")).toString(), QStringLiteral("multipart/alternative"));
        QCOMPARE(alternative.value(QStringLiteral("boundary")).toString(), QStringLiteral("----=_NextPart_001_006C_01CDEFF4.E4C4BDD0"));
        const QJsonArray inner = alternative.value(QStringLiteral("parts")).toArray();
        // The alternative part holds the HTML alone; there is no plain-text version beside it.
        QCOMPARE(inner.size(), 1);
        const QJsonObject html = inner.at(0).toObject();
        QCOMPARE(html.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/html"));
        QCOMPARE(html.value(QStringLiteral("params")).toObject().value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
        QCOMPARE(html.value(QStringLiteral("cte")).toString(), QStringLiteral("quoted-printable"));
        // Text lines travel as CR LF, the canonical form; the document's own were line feeds.
        QString text = html.value(QStringLiteral("text")).toString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // After the replacement above, a carriage return still present would be one without its
        // line feed.
        QVERIFY(!text.contains(QLatin1Char('\r')));
        QVERIFY2(text.startsWith(QStringLiteral("<html><head>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                                "charset=iso-8859-1\">\n</head>\n<body>")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\n</body>\n</html>\n")));
        QVERIFY(text.contains(QStringLiteral("<img src=\"cid:Logo\"><img src=\"cid:CLogo\">")));
        // The accents and the equals sign come back as they were, so the text was encoded and
        // decoded as UTF-8 without loss.
        QVERIFY(text.contains(QStringLiteral("<h1>statement for Zo\u00eb M\u00fcller = VIP &quot;A&quot;</h1>")));
        QVERIFY(text.contains(QStringLiteral("<tr><td>Vaccine, rabies</td><td>120.50</td></tr>")));
        QVERIFY(!text.contains(QStringLiteral("PrintLogo")));

        // Names and ids are in the order the parts are sent. An id stands in angle brackets in the
        // part's header, while the HTML refers to it without them: <Logo> is found by cid:Logo.
        const QStringList names{QStringLiteral("logo.png"), QStringLiteral("clogo.png"), QStringLiteral("snap.png")};
        const QStringList ids{QStringLiteral("<Logo>"), QStringLiteral("<CLogo>"), QStringLiteral("<SnapScan>")};
        for (int i = 0; i < 3; ++i) {
            // Part 0 is the text, so picture i is part i + 1.
            const QJsonObject picture = parts.at(i + 1).toObject();
            QCOMPARE(picture.value(QStringLiteral("content_type")).toString(), QStringLiteral("image/png"));
            QCOMPARE(picture.value(QStringLiteral("params")).toObject().value(QStringLiteral("name")).toString(), names.at(i));
            QCOMPARE(picture.value(QStringLiteral("cte")).toString(), QStringLiteral("base64"));
            QCOMPARE(picture.value(QStringLiteral("content_id")).toString(), ids.at(i));
            QCOMPARE(picture.value(QStringLiteral("disposition")).toString(), QStringLiteral("inline"));
            QCOMPARE(picture.value(QStringLiteral("filename")).toString(), names.at(i));
            QCOMPARE(picture.value(QStringLiteral("defects")).toArray().size(), 0);
        }
        // The logo at the left, the transparent stand-in for the centred one, no payment QR.
        const QImage logo = pictureOf(parts.at(1).toObject());
        // The fixture's logo is recognised by its size and one red pixel; the 8 by 8 picture is
        // the transparent one, so the two can't be mistaken for each other.
        QCOMPARE(logo.size(), QSize(40, 20));
        QCOMPARE(QColor(logo.pixel(5, 5)), QColor(200, 30, 30));
        const QImage centre = pictureOf(parts.at(2).toObject());
        QCOMPARE(centre.size(), QSize(8, 8));
        QCOMPARE(qAlpha(centre.pixel(4, 4)), 0);
        // The part is still sent, with an empty payload, so the message has the same four parts
        // with or without the QR.
        QCOMPARE(parts.at(3).toObject().value(QStringLiteral("payload_base64")).toString(), QString());
    }

    // With the payment QR on, the SnapScan part carries its picture; with the centred logo,
    // the two logo parts swap.
    void qrAndCentredLogo()
    {
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        useServer(server.port());
        // These go in after init() has configured the store and before parsing, which is when the
        // QR picture is made.
        store->setValue(QStringLiteral("/Global/SnapScan/Enabled"), true);
        store->setValue(QStringLiteral("/Global/SnapScan/Host"), QStringLiteral("pos.snapscan.example"));
        store->setValue(QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("M1"));
        store->setValue(QStringLiteral("/Global/PrintLogoCenter"), true);

        DocPrint doc(QStringLiteral("Clinova"));
        QString xml = DocFixture::statement(QStringLiteral("    auto=\"email\"\n    email=\"owner@home.example\"\n"));
        // The &amp; is needed inside an XML attribute; the parsed value reads
        // id=1042&amount=45050.
        xml.replace(QStringLiteral("total=\"450.50\""), QStringLiteral("total=\"450.50\" snapinfo=\"id=1042&amp;amount=45050\""));
        doc.parseXml(xml, false);
        // Filled before exec() is called, which shows that parsing builds the picture.
        QVERIFY(!doc.qrImageBase64.isEmpty());
        QCOMPARE(doc.exec(), 1);
        QVERIFY(server.waitForMessages(1));
        QString why;
        const QJsonObject parsed = server.parse(server.messageFiles().first(), &why);
        QVERIFY2(!parsed.isEmpty(), qPrintable(why));
        const QJsonArray parts = parsed.value(QStringLiteral("root")).toObject().value(QStringLiteral("parts")).toArray();
        // Part 1, the left logo, is now the small transparent picture and part 2, the centred one,
        // the real logo.
        QCOMPARE(pictureOf(parts.at(1).toObject()).size(), QSize(8, 8));
        QCOMPARE(pictureOf(parts.at(2).toObject()).size(), QSize(40, 20));
        const QImage qr = pictureOf(parts.at(3).toObject());
        QVERIFY(!qr.isNull());
        // A QR symbol is square, so unequal sides would mean a distorted or wrong picture.
        QCOMPARE(qr.width(), qr.height());
        // Part 0 of the root is the alternative part, and its own part 0 is the HTML.
        const QString text = parts.at(0).toObject().value(QStringLiteral("parts")).toArray().at(0).toObject()
                                 .value(QStringLiteral("text")).toString();
        QVERIFY(text.contains(QStringLiteral("src=\"cid:SnapScan\"")));
    }

    // A refused recipient: the server's reply in a box, then the preview is shown with the
    // automatic action and the address emptied; the e-mail button then offers only the
    // stored addresses.
    void refusedUnattendedMailShowsPreview()
    {
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::RefuseRecipient);
        useServer(server.port());
        storeAddresses(2);

        DocPrint doc(QStringLiteral("Clinova"));
        QString xml = DocFixture::statement(QStringLiteral("    auto=\"email\"\n    email=\"owner@home.example\"\n"));
        doc.parseXml(xml, false);
        // The attempt was made during parsing: the error box is already there although exec() has
        // not been called.
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Email Error"));
        // 550 is the SMTP reply for a permanent refusal; the text after the code is not pinned
        // here.
        QVERIFY(DialogSeam::last().text.startsWith(QStringLiteral("Error SMTP server:\n\n550 ")));
        QVERIFY(doc.autoMode.isEmpty());
        QVERIFY(doc.emailAddress.isEmpty());

        QStringList offered;
        // Called for each dialog as it opens, including those that emailPage() opens while the
        // "dialog" call is still running. It holds doc and offered by reference, so it is valid
        // only while this function runs.
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("dialog")) {
                doc.emailPage(); // the user presses the e-mail button
                // The value returned for the "dialog" record becomes the result of exec(), here 0
                // because nothing was mailed.
                return doc.result();
            }
            if (r.kind == QLatin1String("message") && r.text.startsWith(QLatin1String("Please choose")))
                return QStringLiteral("&Email");
            if (r.kind == QLatin1String("getItem")) {
                // For a getItem record the buttons field holds the entries of the list. The
                // refused address must not be among them, since it was emptied after the failure.
                offered = r.buttons;
                return QVariant(); // cancel
            }
            return QVariant();
        });
        QCOMPARE(doc.exec(), 0);
        QCOMPARE(ofKind(QStringLiteral("dialog")).size(), 1);
        QCOMPARE(offered, (QStringList{QStringLiteral("stored0@home.example"), QStringLiteral("stored1@home.example")}));
        // The server refused the recipient before a message was transferred, and the cancelled
        // second try sent none.
        QCOMPARE(server.messageFiles().size(), 0);
    }

    // Chosen from the preview: the address dialog, then the mail; the dialog closes with 1.
    // A refusal of the message leaves it open.
    void mailFromPreview_data()
    {
        // The server mode goes through the table as an int and is cast back when the server
        // starts.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sent");
        QTest::newRow("accepted") << int(SmtpTestServer::Accept) << true;
        QTest::newRow("message refused") << int(SmtpTestServer::RefuseData) << false;
    }

    void mailFromPreview()
    {
        QFETCH(int, mode);
        QFETCH(bool, sent);
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Mode(mode));
        useServer(server.port());
        DocPrint doc(QStringLiteral("Clinova"));
        // An address without auto="email" is not mailed while parsing; it is only offered in the
        // list.
        QString xml = DocFixture::statement(QStringLiteral("    email=\"owner@home.example\"\n"));
        doc.parseXml(xml, false);
        doc.show();
        // Answers in the order of the questions: the email-or-CSV box, then the address.
        DialogSeam::queue(QVariantList{QStringLiteral("&Email"), QStringLiteral("owner@home.example")});
        doc.emailPage();
        const QList<DialogSeam::Record> items = ofKind(QStringLiteral("getItem"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().caption, QStringLiteral("Clinova Document Email"));
        QCOMPARE(items.first().text, QStringLiteral("Enter the required Email address"));
        // The store holds no addresses here, so the list is the document's own address alone.
        QCOMPARE(items.first().buttons, QStringList{QStringLiteral("owner@home.example")});
        QCOMPARE(doc.isVisible(), !sent);
        // Accepted or refused, the window must be usable again once the sending is over.
        QVERIFY(doc.isEnabled());
        // The title takes the address whether or not the message was accepted, which is why the
        // next document has to reset it.
        QVERIFY(doc.windowTitle().startsWith(QStringLiteral("owner@home.example")));
        if (sent) {
            QCOMPARE(doc.result(), 1);
            QVERIFY(server.waitForMessages(1));
        } else {
            QCOMPARE(DialogSeam::last().caption, QStringLiteral("Email Error"));
            // The reply is shown as the server sent it, down to its closing CR LF.
            QCOMPARE(DialogSeam::last().text, QStringLiteral("Error SMTP server:\n\n550 5.7.1 Message refused\r\n"));
            QVERIFY(doc.emailAddress.isEmpty());
        }
        // Picking an address of the list (here the document's own) remembers nothing.
        QCOMPARE(storedAddresses(), QStringList());
        // The next document, another client's, has the preview's own caption: the address of
        // the client mailed before is not shown over it.
        QString next = DocFixture::statement(QString(), QStringLiteral("Piet Botha"));
        doc.parseXml(next, false);
        QCOMPARE(doc.windowTitle(), QStringLiteral("Preview"));
    }

    // A server that accepts the connection and never answers: the wait ends with the time
    // limit, the box, and the preview open.
    void silentServerTimesOut()
    {
        QTcpServer silent;
        // Port 0 lets the system pick a free port. The system completes the connection for a
        // listening socket by itself, so the client connects and then waits in vain for the
        // greeting.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        useServer(silent.serverPort());
        // Must be set before parseXml(), which does the sending and the waiting.
        Smtp::setTimeLimit(400);
        DocPrint doc(QStringLiteral("Clinova"));
        QString xml = DocFixture::statement(QStringLiteral("    auto=\"email\"\n    email=\"owner@home.example\"\n"));
        QElapsedTimer clock;
        clock.start();
        doc.parseXml(xml, false);
        // The bound is far above the limit of 400, so a slow machine doesn't fail the test while
        // an endless wait still does.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed()))); // not waiting for ever
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Email Error"));
        QVERIFY(doc.emailAddress.isEmpty());
        QVERIFY(doc.isEnabled());
        // The failed attempt must not count as mailed: exec() shows the preview and gives 0, not
        // 1.
        QCOMPARE(doc.exec(), 0); // the preview is shown (and closed by the script)
        QCOMPARE(ofKind(QStringLiteral("dialog")).size(), 1);
    }

    // The remembered addresses (no server needed: the send fails at once).
    void addressMemory_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("documentAddress");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("remembered");
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QStringLiteral("stored%1@home.example").arg(i);
        // Nothing stored and no address in the document: the list is empty, and the typed address
        // becomes the first one remembered.
        QTest::newRow("first address") << 0 << QString() << QVariant(QStringLiteral("new@home.example"))
                                       << QStringList() << QStringList{QStringLiteral("new@home.example")};
        // stored0 goes and the new address is added at the end, so stored1 to stored9 and the new
        // one make ten again.
        QTest::newRow("ten stored: the first drops out")
            << 10 << QString() << QVariant(QStringLiteral("new@home.example")) << ten
            << ten.mid(1) + QStringList{QStringLiteral("new@home.example")};
        // The order stays as well: a known address is not moved to the end.
        QTest::newRow("known address stores nothing") << 10 << QString() << QVariant(QStringLiteral("stored4@home.example"))
                                                      << ten << ten;
        // The document's address leads the list, eleven entries in all. Typing a new one stores
        // the whole list and the new address, 1 + 10 + 1 = 12, and nothing drops out.
        QTest::newRow("document address and ten stored")
            << 10 << QStringLiteral("doc@home.example") << QVariant(QStringLiteral("new@home.example"))
            << QStringList{QStringLiteral("doc@home.example")} + ten
            << QStringList{QStringLiteral("doc@home.example")} + ten + QStringList{QStringLiteral("new@home.example")};
        // An invalid variant means the address dialog was cancelled; an empty string would be an
        // answer.
        QTest::newRow("cancelled") << 2 << QString() << QVariant() << ten.mid(0, 2) << ten.mid(0, 2);
        QTest::newRow("mistyped address is not remembered")
            << 2 << QString() << QVariant(QStringLiteral("owner at home")) << ten.mid(0, 2) << ten.mid(0, 2);
    }

    void addressMemory()
    {
        QFETCH(int, stored);
        QFETCH(QString, documentAddress);
        QFETCH(QVariant, answer);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, remembered);
        // A free port with nothing listening: the connection is refused at once, so the mail fails
        // without waiting for the time limit.
        useServer(SmtpTestServer::freePort());
        storeAddresses(stored);
        DocPrint doc(QStringLiteral("Clinova"));
        QString xml = DocFixture::statement(documentAddress.isEmpty() ? QString()
                                                                      : QStringLiteral("    email=\"%1\"\n").arg(documentAddress));
        doc.parseXml(xml, false);
        doc.show();
        DialogSeam::queue(QStringLiteral("&Email"));
        DialogSeam::queue(answer);
        doc.emailPage();
        const QList<DialogSeam::Record> items = ofKind(QStringLiteral("getItem"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().buttons, offered);
        // A new address is remembered even though the sending failed, so storing it doesn't depend
        // on the mail getting through.
        QCOMPARE(storedAddresses(), remembered);
        // The dialog stays open: cancelled, refused as mistyped, or not sent (no server); a
        // failed send empties the address.
        QVERIFY(doc.isVisible());
        // A mistyped address is rejected before the server is contacted and stays in the document,
        // unlike one whose sending failed. The last branch is the cancelled row, whose document
        // had no address to begin with.
        if (answer.toString() == QLatin1String("owner at home")) {
            QVERIFY(DialogSeam::last().text.startsWith(QStringLiteral("Invalid email address")));
            QCOMPARE(doc.emailAddress, answer.toString());
        } else if (answer.isValid()) {
            QVERIFY(DialogSeam::last().text.startsWith(QStringLiteral("Could not contact SMTP server 127.0.0.1")));
            QVERIFY(doc.emailAddress.isEmpty());
        } else {
            QVERIFY(doc.emailAddress.isEmpty());
        }
    }

    // A slip document goes out as the HTML of its page templates, and the preview then shows
    // that HTML.
    void slipDocumentMailsHtml()
    {
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        useServer(server.port());
        // Slip output needs this setting as well as printer="Receipt" in the document, and both
        // must be there before parsing.
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        // The word SLIP occurs in these templates so that slip output can be told from the HTML,
        // in the preview and in the mail.
        for (const char* part : {"Head", "Item", "Tail"})
            DocFixture::write(Paths::installDir(store) + QStringLiteral("/custom/Clinova/Statement%1.slip").arg(QLatin1String(part)),
                              "SLIP <!--$client-->\n");
        DocPrint doc(QStringLiteral("Clinova"));
        QString xml = DocFixture::statement(QStringLiteral("    printer=\"Receipt\"\n"));
        doc.parseXml(xml, false);
        QVERIFY(doc.slipMode);
        // Before mailing, the preview shows the slip text, so the heading found later can only
        // have come from the switch to the page templates.
        QVERIFY(!doc.previewText().contains(QStringLiteral("<h1>")));
        doc.show();
        DialogSeam::clearHistory();
        DialogSeam::queue(QVariantList{QStringLiteral("&Email"), QStringLiteral("owner@home.example")});
        doc.emailPage();
        // The mail was accepted and the dialog closed; its preview text can still be read
        // afterwards.
        QVERIFY(!doc.isVisible());
        QVERIFY(doc.previewText().contains(QStringLiteral("<h1>statement for Jane Smith</h1>")));
        QVERIFY(server.waitForMessages(1));
        QString why;
        const QJsonObject parsed = server.parse(server.messageFiles().first(), &why);
        // If the parse failed, these lookups give empty values and not a crash, and the check for
        // the heading below fails.
        const QString text = parsed.value(QStringLiteral("root")).toObject().value(QStringLiteral("parts")).toArray().at(0)
                                 .toObject().value(QStringLiteral("parts")).toArray().at(0).toObject()
                                 .value(QStringLiteral("text")).toString();
        QVERIFY2(text.contains(QStringLiteral("<h1>statement for Jane Smith</h1>")), qPrintable(text));
        // The heading alone would not rule out a mail carrying both forms; the missing marker
        // does.
        QVERIFY(!text.contains(QStringLiteral("SLIP")));
    }
};

CLINOVA_TEST_MAIN(TestDocMail)
#include "tst_docmail.moc"

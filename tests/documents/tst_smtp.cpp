// The SMTP client against a real SMTP server on 127.0.0.1 (aiosmtpd with our handler), and
// against small scripted peers for the replies a real server rarely gives (split multi-line
// replies, silence, a dropped connection).
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPointer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "dialogseam.h"
#include "settingsfile.h"
#include "smtp.h"
#include "smtptestserver.h"
#include "testsupport.h"

namespace {
// Keeps the event loop running while the status is 0, as the callers do, within a limit.
bool waitForStatus(Smtp& smtp, int msecs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (smtp.status == 0 && clock.elapsed() < msecs)
        QTest::qWait(10);
    return smtp.status != 0;
}

// A peer that answers each command line from a script; a reply may be sent in pieces.
class ScriptedPeer : public QObject
{
public:
    // greeting: sent on connect (pieces); replies: one entry per command line received.
    QList<QByteArrayList> replies;
    QByteArrayList greeting;
    QByteArrayList received; // command lines, and the message text as one entry after DATA
    bool closeOnConnect = false;
    bool silent = false;
    // Sent on connect instead of the greeting, again and again (each 5 ms, for at most 20 s or
    // until the client hangs up): a server that never ends its reply.
    QByteArray flood;

    bool listen()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            socket = server.nextPendingConnection();
            if (closeOnConnect) {
                socket->disconnectFromHost();
                return;
            }
            connect(socket, &QTcpSocket::readyRead, this, [this] { onRead(); });
            if (!flood.isEmpty()) {
                floodClock.start();
                connect(&floodTimer, &QTimer::timeout, this, [this] {
                    if (!socket || socket->state() != QAbstractSocket::ConnectedState || floodClock.elapsed() > 20000) {
                        floodTimer.stop();
                        return;
                    }
                    if (socket->bytesToWrite() < (1 << 20))
                        socket->write(flood);
                    floodSent += flood.size();
                });
                floodTimer.start(5);
            } else if (!silent) {
                sendPieces(greeting);
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server.serverPort(); }
    qint64 floodSent = 0;
    bool hadConnection() const { return socket != nullptr || server.hasPendingConnections(); }

private:
    void sendPieces(const QByteArrayList& pieces)
    {
        // Each piece goes out on its own, 30 ms apart, so the client sees partial replies.
        // (No waiting inside the socket's readyRead: the signal is not emitted again there.)
        int delay = 0;
        for (const QByteArray& piece : pieces) {
            QTimer::singleShot(delay, this, [this, piece] {
                if (socket) {
                    socket->write(piece);
                    socket->flush();
                }
            });
            delay += 30;
        }
    }
    void onRead()
    {
        buffer += socket->readAll();
        while (true) {
            if (inData) {
                const int end = buffer.indexOf("\r\n.\r\n");
                if (end < 0)
                    return;
                received << buffer.left(end + 2);
                buffer.remove(0, end + 5);
                inData = false;
            } else {
                const int end = buffer.indexOf("\r\n");
                if (end < 0)
                    return;
                const QByteArray line = buffer.left(end);
                buffer.remove(0, end + 2);
                received << line;
                if (line == "DATA")
                    inData = true;
            }
            if (!replies.isEmpty())
                sendPieces(replies.takeFirst());
        }
    }

    QTcpServer server;
    QTimer floodTimer;
    QElapsedTimer floodClock;
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool inData = false;
};
} // namespace

class TestSmtp : public QObject
{
    Q_OBJECT

private:
    QSettings* store = nullptr;

    void useServer(const QString& host, quint16 port)
    {
        store->setValue(QStringLiteral("/Global/SmtpServer"), host);
        store->setValue(QStringLiteral("/Global/SmtpPort"), port);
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
        Smtp::setTimeLimit(0);
    }

    void cleanupTestCase()
    {
        SettingsFile::setShared(nullptr);
        delete store;
    }

    // The prepared message: the headers of the mail, CR LF line ends, dot transparency, and
    // no line breaks smuggled in through a header value.
    void prepareMessage_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("MIME-Version: 1.0\r\n"
                                            "Content-Type: multipart/related;\r\n"
                                            " boundary=\"------------090904000900050707080002\"\r\n"
                                            "Content-Transfer-Encoding: 7bit\r\n"
                                            "X-Mailer: Orlenda\r\n\r\n");
        QTest::newRow("plain") << "vet@clinic.example" << "owner@home.example" << "Statement - Clinic"
                               << "line 1\nline 2"
                               << "From: vet@clinic.example\r\nTo: owner@home.example\r\nSubject: Statement - Clinic\r\n"
                                      + head + "line 1\r\nline 2\r\n";
        QTest::newRow("dot lines get a second dot") << "" << "a@b.example" << "s" << ".\n.x\nx.\n..\n"
                                                     << "From: \r\nTo: a@b.example\r\nSubject: s\r\n" + head
                                                            + "..\r\n..x\r\nx.\r\n...\r\n\r\n";
        QTest::newRow("line breaks removed from the header values")
            << "vet@clinic.example\r\nBcc: x@evil.example" << "own\ner@home.example"
            << "Invoice\r\nBcc: x@evil.example" << "b"
            << "From: vet@clinic.exampleBcc: x@evil.example\r\nTo: owner@home.example\r\n"
                   "Subject: InvoiceBcc: x@evil.example\r\n" + head + "b\r\n";
        QTest::newRow("crlf in the body stays one line end") << "" << "a@b.example" << "s" << "a\r\nb"
                                                             << "From: \r\nTo: a@b.example\r\nSubject: s\r\n" + head
                                                                    + "a\r\nb\r\n";
    }

    void prepareMessage()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(Smtp::prepareMessage(from, to, subject, body), expected);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "owner@home.example" << true;
        QTest::newRow("plus and dots") << "first.last+vet@mail.home-net.example" << true;
        QTest::newRow("local host") << "root@localhost" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at") << "owner.home.example" << false;
        QTest::newRow("two ats") << "a@b@c.example" << false;
        QTest::newRow("blank") << "own er@home.example" << false;
        QTest::newRow("angle bracket") << "a@b.example>" << false;
        QTest::newRow("command smuggled") << "a@b.exampleRCPT TO:<x@evil.example" << false;
        QTest::newRow("comma list") << "a@b.example,c@d.example" << false;
        QTest::newRow("domain ends in dot") << "a@b." << false;
        QTest::newRow("domain with underscore") << "a@b_c.example" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(Smtp::isValidAddress(address), valid);
    }

    // A message accepted by the server: the envelope, the greeting name and the message as
    // received, a lone dot line included.
    void sendsToRealServer()
    {
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        useServer(QStringLiteral("127.0.0.1"), server.port());

        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home\n.example"),
                  QStringLiteral("Statement - Clinic"), QStringLiteral("first\n.\n.second\nlast"));
        QCOMPARE(smtp.status, 0);
        QVERIFY(waitForStatus(smtp));
        QCOMPARE(smtp.status, 1);
        QVERIFY(DialogSeam::history().isEmpty());
        QVERIFY(server.waitForMessages(1));

        const QString file = server.messageFiles().first();
        const QJsonObject envelope = server.envelope(file);
        QCOMPARE(envelope.value(QStringLiteral("mail_from")).toString(), QStringLiteral("vet@clinic.example"));
        QCOMPARE(envelope.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("owner@home.example")});
        QCOMPARE(envelope.value(QStringLiteral("helo")).toString(), QStringLiteral("there"));

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray data = raw.readAll();
        QVERIFY(data.startsWith("From: vet@clinic.example\r\nTo: owner@home.example\r\n"
                                "Subject: Statement - Clinic\r\nMIME-Version: 1.0\r\n"));
        QVERIFY(data.endsWith("\r\n\r\nfirst\r\n.\r\n.second\r\nlast\r\n"));
    }

    void emptySenderIsEmptyReversePath()
    {
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        useServer(QStringLiteral("127.0.0.1"), server.port());
        Smtp smtp(QString(), QStringLiteral("owner@home.example"), QStringLiteral("s"), QStringLiteral("b"));
        QVERIFY(waitForStatus(smtp));
        QCOMPARE(smtp.status, 1);
        QVERIFY(server.waitForMessages(1));
        const QString file = server.messageFiles().first();
        // aiosmtpd shows the null reverse path as "<>".
        QCOMPARE(server.envelope(file).value(QStringLiteral("mail_from")).toString(), QStringLiteral("<>"));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().startsWith("From: \r\nTo: owner@home.example\r\n"));
    }

    // A 550 to the recipient or to the message: the server's reply in a warning, status 2.
    void refusals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reply");
        QTest::newRow("recipient refused") << int(SmtpTestServer::RefuseRecipient)
                                           << QStringLiteral("550 5.1.1 <owner@home.example>: Recipient address rejected");
        QTest::newRow("message refused") << int(SmtpTestServer::RefuseData) << QStringLiteral("550 5.7.1 Message refused");
    }

    void refusals()
    {
        QFETCH(int, mode);
        QFETCH(QString, reply);
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Mode(mode));
        useServer(QStringLiteral("127.0.0.1"), server.port());
        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home.example"), QStringLiteral("s"),
                  QStringLiteral("b"));
        QVERIFY(waitForStatus(smtp));
        QCOMPARE(smtp.status, 2);
        QCOMPARE(DialogSeam::history().size(), 1);
        const DialogSeam::Record box = DialogSeam::last();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.caption, QStringLiteral("Email Error"));
        QCOMPARE(box.text, QStringLiteral("Error SMTP server:\n\n") + reply + QStringLiteral("\r\n"));
        QTest::qWait(100);
        QCOMPARE(server.messageFiles().size(), 0);
    }

    // No server there, or none configured: the connection box, status 2 on return.
    void noConnection_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("nothing listening") << QStringLiteral("127.0.0.1") << int(SmtpTestServer::freePort());
        QTest::newRow("no server set") << QString() << 0;
    }

    void noConnection()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        if (port)
            useServer(host, quint16(port));
        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home.example"), QStringLiteral("s"),
                  QStringLiteral("b"));
        QCOMPARE(smtp.status, 2);
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Critical);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Email Error"));
        QCOMPARE(DialogSeam::last().text,
                 QStringLiteral("Could not contact SMTP server %1 or Port %2").arg(host).arg(port ? port : 25));
    }

    // A bad address never reaches the network.
    void badAddressIsRefusedBeforeConnecting()
    {
        ScriptedPeer peer;
        QVERIFY(peer.listen());
        useServer(QStringLiteral("127.0.0.1"), peer.port());
        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home.example>\nRCPT TO:<x@evil.example"),
                  QStringLiteral("s"), QStringLiteral("b"));
        QCOMPARE(smtp.status, 2);
        QTest::qWait(50);
        QVERIFY(!peer.hadConnection());
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Email Error"));
        QVERIFY(DialogSeam::last().text.startsWith(QStringLiteral("Invalid email address")));
    }

    // A server that answers nothing, or stops answering midway, or hangs up: status 2 within
    // the time limit, with a box, instead of a wait without end.
    void stalledDialogue_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("answered"); // replies given before it goes quiet
        QTest::newRow("silent from the start") << true << false << 0;
        QTest::newRow("silent after HELO") << false << false << 1;
        QTest::newRow("silent after DATA") << false << false << 4;
        QTest::newRow("hangs up at once") << false << true << 0;
    }

    void stalledDialogue()
    {
        QFETCH(bool, silent);
        QFETCH(bool, closes);
        QFETCH(int, answered);
        ScriptedPeer peer;
        peer.silent = silent;
        peer.closeOnConnect = closes;
        peer.greeting = {"220 ready\r\n"};
        const QList<QByteArrayList> all{{"250 hi\r\n"}, {"250 ok\r\n"}, {"250 ok\r\n"}, {"354 go\r\n"}, {"250 ok\r\n"}};
        peer.replies = all.mid(0, answered);
        QVERIFY(peer.listen());
        useServer(QStringLiteral("127.0.0.1"), peer.port());
        Smtp::setTimeLimit(300);

        QElapsedTimer clock;
        clock.start();
        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home.example"), QStringLiteral("s"),
                  QStringLiteral("b"));
        QVERIFY(waitForStatus(smtp, 60000));
        QCOMPARE(smtp.status, 2);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed()))); // not waiting for ever
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Email Error"));
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
        // Nothing more is sent after the failure.
        const int sent = peer.received.size();
        QTest::qWait(100);
        QCOMPARE(peer.received.size(), sent);
    }

    // Multi-line replies, whole or in pieces, are one reply and one step each; a 4xx to the
    // message ends without QUIT.
    void multiLineRepliesInPieces()
    {
        ScriptedPeer peer;
        peer.greeting = {"220-mail.example ESMTP\r\n220-", "second line\r\n", "220 ", "ready\r\n"};
        peer.replies = {{"250-mail.example\r\n250-PIPELINING\r\n250 8BITMIME\r\n"},
                        {"250 ", "2.1.0 Ok\r\n"},
                        {"250 2.1.5 Ok\r\n"},
                        {"354 End data with <CR><LF>.<CR><LF>\r\n"},
                        {"250-2.0.0 Ok: queued\r\n", "250 as 12345\r\n"}};
        QVERIFY(peer.listen());
        useServer(QStringLiteral("127.0.0.1"), peer.port());
        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home.example"), QStringLiteral("s"),
                  QStringLiteral("body\n.\n"));
        QVERIFY(waitForStatus(smtp));
        QCOMPARE(smtp.status, 1);
        QTest::qWait(100);
        QCOMPARE(peer.received.size(), 6);
        QCOMPARE(peer.received.at(0), QByteArray("HELO there"));
        QCOMPARE(peer.received.at(1), QByteArray("MAIL FROM: <vet@clinic.example>"));
        QCOMPARE(peer.received.at(2), QByteArray("RCPT TO: <owner@home.example>"));
        QCOMPARE(peer.received.at(3), QByteArray("DATA"));
        QVERIFY(peer.received.at(4).endsWith("\r\n\r\nbody\r\n..\r\n\r\n"));
        QCOMPARE(peer.received.at(5), QByteArray("QUIT"));
        QVERIFY(DialogSeam::history().isEmpty());
    }

    // Misbehaving peers: a reply that never ends, a line that never ends, and replies sent
    // before the commands they answer.
    void misbehavingPeer_data()
    {
        QTest::addColumn<QByteArray>("flood");
        QTest::addColumn<QByteArrayList>("greeting");
        QTest::addColumn<QString>("why");
        QByteArray lines;
        for (int i = 0; i < 100; ++i)
            lines += "220-still greeting you, line after line after line\r\n";
        QTest::newRow("220- lines forever") << lines << QByteArrayList() << "sent a reply longer than 65536 bytes";
        QTest::newRow("a line without end") << QByteArray(4096, '2') << QByteArrayList()
                                            << "sent a reply line longer than 1000 bytes";
        // Every reply at once, before the commands; the answer to the message is a refusal.
        QTest::newRow("replies before the commands")
            << QByteArray() << QByteArrayList{"220 ready\r\n250 hi\r\n250 ok\r\n250 ok\r\n354 go\r\n250 ok\r\n"}
            << "answered before the command was sent";
    }

    void misbehavingPeer()
    {
        QFETCH(QByteArray, flood);
        QFETCH(QByteArrayList, greeting);
        QFETCH(QString, why);
        ScriptedPeer peer;
        peer.flood = flood;
        peer.greeting = greeting;
        peer.replies = {{"550 5.7.1 rejected\r\n"}};
        QVERIFY(peer.listen());
        useServer(QStringLiteral("127.0.0.1"), peer.port());
        Smtp::setTimeLimit(5000);
        QElapsedTimer clock;
        clock.start();
        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home.example"), QStringLiteral("s"),
                  QStringLiteral("b"));
        QVERIFY(waitForStatus(smtp, 60000));
        QCOMPARE(smtp.status, 2);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(DialogSeam::history().size(), 1);
        const DialogSeam::Record box = DialogSeam::last();
        QCOMPARE(box.caption, QStringLiteral("Email Error"));
        QVERIFY2(box.text.contains(why), qPrintable(box.text.right(200)));
        QVERIFY(box.text.size() <= Smtp::maxShownReply + 200);
        // Nothing went out after the failure: no message, no QUIT.
        QTest::qWait(100);
        QVERIFY(!peer.received.contains("QUIT"));
        QVERIFY(!peer.received.contains("DATA"));
    }

    // A reply may take the time limit in all, however many lines it has.
    void slowReplyHasOneLimit()
    {
        ScriptedPeer peer;
        QByteArrayList pieces;
        // One line each 30 ms (or slower on a loaded machine): 12 s in all, far beyond the
        // limit of 0.5 s that the whole reply has.
        for (int i = 0; i < 400; ++i)
            pieces << "220-slowly\r\n";
        pieces << "220 ready\r\n";
        peer.greeting = pieces;
        QVERIFY(peer.listen());
        useServer(QStringLiteral("127.0.0.1"), peer.port());
        Smtp::setTimeLimit(500);
        QElapsedTimer clock;
        clock.start();
        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home.example"), QStringLiteral("s"),
                  QStringLiteral("b"));
        QVERIFY(waitForStatus(smtp, 60000));
        QCOMPARE(smtp.status, 2);
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(DialogSeam::last().text.contains(QStringLiteral("No reply from")));
    }

    void temporaryFailureToMessage()
    {
        ScriptedPeer peer;
        peer.greeting = {"220 ready\r\n"};
        peer.replies = {{"250 hi\r\n"}, {"250 ok\r\n"}, {"250 ok\r\n"}, {"354 go\r\n"}, {"451 4.3.0 try later\r\n"}};
        QVERIFY(peer.listen());
        useServer(QStringLiteral("127.0.0.1"), peer.port());
        Smtp smtp(QStringLiteral("vet@clinic.example"), QStringLiteral("owner@home.example"), QStringLiteral("s"),
                  QStringLiteral("b"));
        QVERIFY2(waitForStatus(smtp), peer.received.join(" | ").constData());
        QCOMPARE(smtp.status, 2);
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Error SMTP server:\n\n451 4.3.0 try later\r\n"));
        QTest::qWait(100);
        QCOMPARE(peer.received.size(), 5); // no QUIT
    }
};

CLINOVA_TEST_MAIN(TestSmtp)
#include "tst_smtp.moc"

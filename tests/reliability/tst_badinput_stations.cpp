// Bad input at the stations' entry points, a table per entry point (the library's own entry
// points are in tst_badinput):
//   - the reception window's client searches: quotes, backslashes, "%", "_", NUL, 64 KB of text
//     and right-to-left characters typed into the surname, pet name, telephone and account
//     fields, on each dialect. No database error box, a client holding the typed text is found,
//     and a search that finds nothing keeps what was typed in its field.
//   - the payment service's replies to the payment page, from an HTTPS peer on 127.0.0.1 (a
//     Python `ssl` server, certificate made by openssl here): bytes that are no JSON, a reply
//     cut off mid-body, a connection dropped before any reply, a body over the reply limit, a
//     slow peer within the time limit and one that never answers. Each ends with the page's
//     message (or the receipt when the payment is confirmed), no receipt stored otherwise, and
//     the amount typed kept.
//   - the SMS sender (an outside program): texts with quotes, NUL, right-to-left characters and
//     64 KB, and programs that fail, crash, flood their output, never end or are missing. A
//     message counts as sent only when the program ran and exited with status 0.
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "patient.h"
#include "receipt.h"
#include "receiptgui.h"
#include "receptionfixture.h"
#include "outsideprogram.h"
#include "smssender.h"
#include "snapscanservice.h"

using namespace ReceptionFixture;

namespace {
enum SearchField { BySurname, ByPetName, ByPhone, ByAccount };

const QString noClient = QStringLiteral("Could not find any match for search");
const QString noPatient = QStringLiteral("Could not locate a match");

// The messages shown other than the search's own "nothing found".
QStringList otherMessages()
{
    QStringList out;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message") && r.text != noClient && r.text != noPatient)
            out << r.caption + QStringLiteral(": ") + r.text.left(200);
    return out;
}

// The payment-service peer: answers every request as its plan says ("mode": whole, cut (the
// declared length longer than what is sent, then the connection closed), drop (closed before
// any reply), slow (the body a few bytes at a time over about a second), stall (no answer for
// two minutes)).
const char* servicePeer = R"PY(
import http.server, json, ssl, sys, time
cert, key, plan_file = sys.argv[1:4]
plan = json.load(open(plan_file))
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        mode, body = plan['mode'], bytes.fromhex(plan['body'])
        if mode == 'drop':
            self.close_connection = True
            self.connection.close()
            return
        if mode == 'stall':
            time.sleep(120)
            return
        self.send_response(200)
        self.send_header('Content-Length', str(len(body) + (1000 if mode == 'cut' else 0)))
        self.end_headers()
        if mode == 'slow':
            step = max(1, len(body) // 10)
            for i in range(0, len(body), step):
                self.wfile.write(body[i:i + step])
                self.wfile.flush()
                time.sleep(0.1)
        else:
            self.wfile.write(body)
        self.wfile.flush()
        if mode == 'cut':
            self.close_connection = True
            self.connection.close()
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

QByteArray completedReply()
{
    return QByteArrayLiteral("{\"status\":\"completed\",\"total_amount\":100,\"auth_code\":\"AB12\"}");
}
} // namespace

class TestBadInputStations : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { release(); }
    void clientSearches_data();
    void clientSearches();
    void paymentServiceReplies_data();
    void paymentServiceReplies();
    void smsSenderOutcomes_data();
    void smsSenderOutcomes();
};

void TestBadInputStations::clientSearches_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // the client's value that the typed text must find; empty: none
    const QString rtl = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627");
    const QString nul = QStringLiteral("Ab") + QChar(0) + QStringLiteral("cd");
    const QString big(64 * 1024, QLatin1Char('x'));
    const struct {
        const char* name;
        SearchField field;
        QString typed;
        QString stored;
    } cases[] = {
        {"surname apostrophe", BySurname, QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
        {"surname quotes", BySurname, QStringLiteral("Say \"hi\""), QStringLiteral("Say \"hi\"")},
        {"surname backslash", BySurname, QStringLiteral("Back\\slash"), QStringLiteral("Back\\slash")},
        {"surname trailing backslash", BySurname, QStringLiteral("Slash\\"), QStringLiteral("Slash\\")},
        {"surname percent", BySurname, QStringLiteral("100%"), QStringLiteral("100% Pets")},
        {"surname underscore", BySurname, QStringLiteral("A_c"), QStringLiteral("Abc")},
        {"surname injection", BySurname, QStringLiteral("x'); DROP TABLE Owner; --"), QStringLiteral("x'); DROP TABLE Owner; --")},
        {"surname NUL", BySurname, nul, QStringLiteral("Abcd")},
        {"surname 64 KB", BySurname, big, QString()},
        {"surname right-to-left", BySurname, rtl, rtl},
        {"pet apostrophe", ByPetName, QStringLiteral("D'Artagnan"), QStringLiteral("D'Artagnan")},
        {"pet backslash", ByPetName, QStringLiteral("Rex\\2"), QStringLiteral("Rex\\2")},
        {"pet percent", ByPetName, QStringLiteral("Be%"), QStringLiteral("Bella")},
        {"pet underscore", ByPetName, QStringLiteral("B_lla"), QStringLiteral("Bella")},
        {"pet NUL", ByPetName, nul, QStringLiteral("Abcd")},
        {"pet 64 KB", ByPetName, big, QString()},
        {"pet right-to-left", ByPetName, rtl, rtl},
        {"phone apostrophe", ByPhone, QStringLiteral("555'1"), QStringLiteral("555'1")},
        {"phone backslash", ByPhone, QStringLiteral("555\\1"), QStringLiteral("555\\1")},
        {"phone percent", ByPhone, QStringLiteral("%12"), QStringLiteral("5551 2345")},
        {"phone underscore", ByPhone, QStringLiteral("555_ 2"), QStringLiteral("5551 2345")},
        {"phone NUL", ByPhone, QStringLiteral("555") + QChar(0) + QStringLiteral("1"), QStringLiteral("5551 2345")},
        {"phone 64 KB", ByPhone, big, QString()},
        {"phone right-to-left", ByPhone, rtl, rtl},
        {"account apostrophe", ByAccount, QStringLiteral("20'"), QString()},
        {"account backslash", ByAccount, QStringLiteral("20\\"), QString()},
        {"account percent", ByAccount, QStringLiteral("2%"), QString()},
        {"account NUL", ByAccount, QStringLiteral("2") + QChar(0), QString()},
        {"account 64 KB", ByAccount, QString(64 * 1024, QLatin1Char('9')), QString()},
        {"account right-to-left", ByAccount, rtl, QString()},
    };
    for (const TestDb::Dialect d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
        for (const auto& c : cases)
            QTest::addRow("%s %s", qPrintable(TestDb::dialectName(d)), c.name) << int(d) << int(c.field) << c.typed << c.stored;
}

void TestBadInputStations::clientSearches()
{
    QFETCH(int, dialect);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    // The client that holds the value, and one that must not be found by it.
    QVariantMap more;
    if (!stored.isEmpty() && field == ByPhone)
        more.insert(QStringLiteral("TelHome"), stored);
    QVERIFY(owner(20, !stored.isEmpty() && field == BySurname ? stored : QStringLiteral("Holder"), more));
    QVERIFY(journal(20, QStringLiteral("CR"), QStringLiteral("0.00")));
    QVERIFY(patient(201, 20, !stored.isEmpty() && field == ByPetName ? stored : QStringLiteral("Holderpet")));
    QVERIFY(owner(21, QStringLiteral("Zed"), {{QStringLiteral("TelHome"), QStringLiteral("777")}}));
    QVERIFY(journal(21, QStringLiteral("CR"), QStringLiteral("0.00")));
    QVERIFY(patient(211, 21, QStringLiteral("Zedpet")));

    const int owners = count(QStringLiteral("Owner"));
    Reception window;
    window.checkBox2->setChecked(false);
    DialogSeam::clearHistory();
    QLineEdit* edit = nullptr;
    QString held;
    switch (SearchField(field)) {
    case BySurname:
        window.surname_combo->setEditText(typed);
        held = window.surname_combo->currentText();
        window.searchField(ClientSearch::Surname);
        break;
    case ByPetName:
        edit = window.patientPage->name_tf;
        edit->setText(typed);
        held = edit->text();
        window.searchMode = 1;
        window.searchByPatient(edit->text());
        break;
    case ByPhone:
        edit = window.telh_tf;
        edit->setText(typed);
        held = edit->text();
        window.searchField(ClientSearch::TelHome);
        break;
    case ByAccount:
        edit = window.accNo_tf;
        edit->setText(typed);
        held = edit->text();
        window.searchField(ClientSearch::Account);
        break;
    }
    const QStringList boxes = otherMessages();
    qInfo().noquote() << "outcome:" << (window.accountList.isEmpty() ? QStringLiteral("nothing found") : QStringLiteral("found ") + window.accountList.join(QLatin1Char(',')))
                      << (boxes.isEmpty() ? QStringLiteral("no other box") : boxes.join(QLatin1Char('|')));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    QCOMPARE(count(QStringLiteral("Owner")), owners);
    if (!stored.isEmpty()) {
        QVERIFY2(window.accountList.contains(QStringLiteral("20")), qPrintable(window.accountList.join(QLatin1Char(','))));
        QVERIFY(!window.accountList.contains(QStringLiteral("21")));
    } else {
        QVERIFY(!window.accountList.contains(QStringLiteral("20")) && !window.accountList.contains(QStringLiteral("21")));
        // Nothing found: told so, and the field searched by keeps what was typed.
        QVERIFY(!DialogSeam::history().isEmpty());
        QVERIFY(DialogSeam::last().text == noClient || DialogSeam::last().text == noPatient);
        QVERIFY(held == typed || (held.size() == 32767 && typed.startsWith(held)));
        QCOMPARE(edit ? edit->text() : window.surname_combo->currentText(), held);
    }
}

void TestBadInputStations::paymentServiceReplies_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // empty: the payment is confirmed and received
    QTest::addColumn<int>("limit");       // the check's time limit, ms
    // Every peer that answers does so within a second or two, far inside the check's own limit
    // of 40 s however loaded the machine; the peer that never answers meets a short limit of 3 s
    // (it would stay silent for two minutes), so each outcome is the same at any speed.
    const int full = SnapScanService::timeoutSeconds() * 1000;
    const int shortLimit = 3000;
    const QString error = QStringLiteral("SnapScan Communication Error, payment not verified (%1)");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 37 + 11) % 256));
    QTest::newRow("bytes that are no text") << QStringLiteral("whole") << binary << error.arg(200) << full;
    QTest::newRow("html page") << QStringLiteral("whole") << QByteArrayLiteral("<html><body>ok</body></html>") << error.arg(200) << full;
    QTest::newRow("json array") << QStringLiteral("whole") << QByteArrayLiteral("[\"completed\"]") << error.arg(200) << full;
    QTest::newRow("json cut off") << QStringLiteral("whole") << completedReply().left(30) << error.arg(200) << full;
    QTest::newRow("amount as text") << QStringLiteral("whole")
                                    << QByteArrayLiteral("{\"status\":\"completed\",\"total_amount\":\"100\",\"auth_code\":\"A\"}")
                                    << error.arg(200) << full;
    QTest::newRow("NUL in the body") << QStringLiteral("whole") << QByteArray("{\"status\":\0\"completed\"}", 24) << error.arg(200) << full;
    QTest::newRow("connection dropped mid-reply") << QStringLiteral("cut") << completedReply() << error.arg(200) << full;
    QTest::newRow("connection dropped before a reply") << QStringLiteral("drop") << QByteArray() << error.arg(0) << full;
    QTest::newRow("oversized body") << QStringLiteral("whole")
                                    << completedReply() + QByteArray(SnapScanService::replyLimit(), ' ') << error.arg(200) << full;
    QTest::newRow("slow peer within the limit") << QStringLiteral("slow") << completedReply() << QString() << full;
    QTest::newRow("peer that never answers") << QStringLiteral("stall") << QByteArray() << error.arg(0) << shortLimit;
}

void TestBadInputStations::paymentServiceReplies()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(int, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The waits for the helper programs have no deadline of their own that a loaded machine
    // could miss: a program that hangs is ended by the test's time limit.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir.filePath(QStringLiteral("peer.key")),
                   QStringLiteral("-out"), dir.filePath(QStringLiteral("peer.pem")), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    QVERIFY(openssl.waitForFinished(-1) && openssl.exitCode() == 0);
    QFile script(dir.filePath(QStringLiteral("peer.py")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(servicePeer);
    script.close();
    QFile plan(dir.filePath(QStringLiteral("plan.json")));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write(QJsonDocument(QJsonObject{{QStringLiteral("mode"), mode}, {QStringLiteral("body"), QString::fromLatin1(body.toHex())}})
                   .toJson());
    plan.close();
    QProcess peer;
    peer.start(QStringLiteral("python3"), {script.fileName(), dir.filePath(QStringLiteral("peer.pem")),
                                           dir.filePath(QStringLiteral("peer.key")), plan.fileName()});
    QVERIFY(peer.waitForStarted(-1) && peer.waitForReadyRead(-1));
    const int port = peer.readLine().trimmed().toInt();
    QVERIFY(port > 0);
    auto stopPeer = qScopeGuard([&peer] {
        peer.kill();
        peer.waitForFinished(-1);
    });

    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    SnapScanService::setCaFile(dir.filePath(QStringLiteral("peer.pem")));
    auto forgetCa = qScopeGuard([] { SnapScanService::setCaFile(QString()); });
    SnapScanService::setTimeLimitMs(limit);
    auto fullLimit = qScopeGuard([] { SnapScanService::setTimeLimitMs(0); });
    settings->setValue(QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("clinic"));
    settings->setValue(QStringLiteral("/Global/SnapScan/Host"), QStringLiteral("127.0.0.1:%1").arg(port));
    QVERIFY(owner(20, QStringLiteral("Smith")) && patient(201, 20, QStringLiteral("Rex")));
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("10.00"), QDate(2024, 6, 1), 31));
    Reception window;
    receptionWindow = &window;
    auto noWindow = qScopeGuard([] { receptionWindow = nullptr; });
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    // The check lets the window's events run while it waits; the station's clock, whose first
    // tick logs the operator off, plays no part here.
    window.timer->stop();
    Receipt* page = window.receiptPage;
    page->EFTAmountEdit->setText(QStringLiteral("1.00"));
    DialogSeam::clearHistory();
    QElapsedTimer took;
    took.start();
    page->pushButton15->click();
    const qint64 ms = took.elapsed();
    qInfo().noquote() << "outcome:" << (DialogSeam::history().isEmpty() ? QString() : DialogSeam::last().text)
                      << "receipts" << count(QStringLiteral("Receipt")) << "after" << ms << "ms";
    // The check ends at its limit, long before the silent peer would answer.
    QVERIFY2(ms < limit + 60000, qPrintable(QString::number(ms)));
    if (message.isEmpty()) {
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT PayRef FROM Receipt"))), QStringLiteral("SnapScan Auth: AB12"));
        return;
    }
    QCOMPARE(DialogSeam::last().text, message);
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Error"));
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
    QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='R'")), 0);
    QCOMPARE(page->EFTAmountEdit->text(), QStringLiteral("1.00"));
}

void TestBadInputStations::smsSenderOutcomes_data()
{
    QTest::addColumn<QString>("script"); // the sender's shell script; empty: no program there
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("limit"); // the sender's time limit, ms
    // A program that ends does so well inside a minute however loaded the machine (the flood
    // writes 40 MB); the one that never ends meets a limit of 2 s and would run for five minutes.
    const int ends = 60000;
    const QString keeps = QStringLiteral("printf '%s' \"$2\" > \"$0.text\"\nexit 0\n");
    const QString odd = QStringLiteral("O'Brien \"x\" \\ 100% a_b ") + QChar(0) + QString::fromUtf8(" \u05e9\u05dc\u05d5\u05dd");
    QTest::newRow("quotes, backslash, NUL, right-to-left") << keeps << odd << true << ends;
    QTest::newRow("64 KB of letters") << keeps << QString(64 * 1024, QLatin1Char('x')) << true << ends;
    // Encoded, the text is over the system's limit for one argument: the program cannot start.
    QTest::newRow("64 KB of blanks") << keeps << QString(64 * 1024, QLatin1Char(' ')) << false << ends;
    QTest::newRow("program fails") << QStringLiteral("exit 3\n") << QStringLiteral("hello") << false << ends;
    QTest::newRow("program crashes") << QStringLiteral("kill -SEGV $$\n") << QStringLiteral("hello") << false << ends;
    QTest::newRow("program floods its output") << QStringLiteral("head -c 20000000 /dev/zero\nhead -c 20000000 /dev/zero >&2\nexit 0\n")
                                               << QStringLiteral("hello") << true << ends;
    QTest::newRow("program never ends") << QStringLiteral("exec sleep 300\n") << QStringLiteral("hello") << false << 2000;
    QTest::newRow("program missing") << QString() << QStringLiteral("hello") << false << ends;
}

void TestBadInputStations::smsSenderOutcomes()
{
    QFETCH(QString, script);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    QFETCH(int, limit);
    TestDb db;
    CLIENTDOC_START(db, TestDb::SQLite);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("sender.sh"));
    if (!script.isEmpty()) {
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script.toUtf8());
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    settings->setValue(QStringLiteral("/Global/InstallDir"), dir.path());
    settings->setValue(QStringLiteral("/Global/smsApp"), program);
    OutsideProgram::setTimeLimit(limit);
    auto defaultLimit = qScopeGuard([] { OutsideProgram::setTimeLimit(0); });
    QElapsedTimer took;
    took.start();
    const bool ok = SmsSender::send(QStringLiteral("27821234567"), text, 5);
    qInfo().noquote() << "outcome:" << (ok ? "sent" : "failed") << "after" << took.elapsed() << "ms";
    QCOMPARE(ok, sent);
    // A program that never ends is stopped at the limit, long before it would end by itself.
    QVERIFY2(took.elapsed() < limit + 60000, qPrintable(QString::number(took.elapsed())));
    QFile received(program + QStringLiteral(".text"));
    if (sent && received.exists()) {
        QVERIFY(received.open(QIODevice::ReadOnly));
        QCOMPARE(received.readAll(), SmsSender::encode(text));
    }
    ClientDocFixture::release();
}

QTEST_MAIN(TestBadInputStations)
#include "tst_badinput_stations.moc"

// The payment-service check of the payment page against a real HTTPS peer on 127.0.0.1: a
// Python `ssl` server with a self-signed certificate made by openssl here, trusted through the
// transport's CA-file setter; the peer answers from a script and logs every request.
#include "receiptstore.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "receipt.h"
#include "receiptgui.h"
#include "receptionfixture.h"
#include "snapscanservice.h"

using namespace ReceptionFixture;

namespace {
// Takes four arguments: certificate, key, plan and log file. Each request pops the next plan step
// until one is left, and that last step answers all further requests: a plan of 404, 200 gives one
// 404 and then 200 for good. A request is logged before its delay, so requests() also sees one
// whose answer the client didn't wait for. Port 0 lets the system pick a free port, which is
// printed once the TLS socket listens. The server handles one connection at a time.
const char* peerScript = R"PY(
import http.server, json, ssl, sys, time
cert, key, plan_file, log_file = sys.argv[1:5]
plan = json.load(open(plan_file))
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        step = plan.pop(0) if len(plan) > 1 else plan[0]
        with open(log_file, 'a') as log:
            log.write(json.dumps({'path': self.path, 'headers': dict(self.headers)}) + '\n')
        time.sleep(step.get('delay', 0))
        body = step['body'].encode()
        self.send_response(step['status'])
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// Writes name.key and name.pem into dir. The certificate names the address as a subjectAltName
// because the client connects to an IP address, and -nodes leaves the key without a passphrase, so
// the Python peer can load it unattended. On failure why receives openssl's error output, so it
// must not be null.
bool makeCertificate(const QString& dir, const QString& name, QString* why)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir + QLatin1Char('/') + name + QStringLiteral(".key"),
                   QStringLiteral("-out"), dir + QLatin1Char('/') + name + QStringLiteral(".pem"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished() is also false when openssl can't be started or takes longer than 30
    // seconds, so the exit code is read only after a finished run.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        *why = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}

// One scripted answer of the peer. It stays an aggregate, so a plan can be written as nested
// braces, with delay left out where the peer answers at once.
struct Step {
    int status;
    QString body;
    double delay = 0; // seconds the peer keeps silent before it answers
};
} // namespace

// Certificates and the peer script are made once in the temporary directory, while init() and
// cleanup() give each test, and each data row, a new database and window. A test starts the peer
// with its plan, presses pushButton15, which runs the whole check before click() returns, and then
// compares the peer's request log, the last dialog and the database rows.
class TestSnapScan : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QProcess peer;
    int port = 0;

    // Starts the peer with its answers.
    bool startPeer(const QList<Step>& plan)
    {
        // A QProcess can't be started while it still runs, and an old peer would go on appending
        // to the same log.
        stopPeer();
        QJsonArray steps;
        for (const Step& s : plan)
            steps.append(QJsonObject{{QStringLiteral("status"), s.status}, {QStringLiteral("body"), s.body},
                                     {QStringLiteral("delay"), s.delay}});
        QFile f(dir.filePath(QStringLiteral("plan.json")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QJsonDocument(steps).toJson());
        // Closing flushes the plan to disk before the peer, which reads it once at its start, is
        // launched.
        f.close();
        // The peer appends to its log, so the old one is removed to let requests() count this
        // peer's requests alone.
        QFile::remove(dir.filePath(QStringLiteral("requests.log")));
        peer.start(QStringLiteral("python3"), {dir.filePath(QStringLiteral("peer.py")), dir.filePath(QStringLiteral("peer.pem")),
                                               dir.filePath(QStringLiteral("peer.key")), f.fileName(),
                                               dir.filePath(QStringLiteral("requests.log"))});
        // The peer's first output is its port number, printed when the socket is already
        // listening; waiting for it means that the check can connect without retries.
        if (!peer.waitForStarted(5000) || !peer.waitForReadyRead(10000))
            return false;
        port = peer.readLine().trimmed().toInt();
        // The port differs from one start to the next, so the Host setting is rewritten here. A
        // test that needs another Host must change it after this call.
        settings->setValue(QStringLiteral("/Global/SnapScan/Host"), QStringLiteral("127.0.0.1:%1").arg(port));
        return port > 0;
    }

    // May be called with no peer running, as in tests that never start one. A peer that ignores
    // terminate() for 3 seconds is killed, so that one asleep in a long delay can't hold up the
    // next test.
    void stopPeer()
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.terminate();
            if (!peer.waitForFinished(3000)) {
                peer.kill();
                peer.waitForFinished(3000);
            }
        }
    }

    // Returns the logged requests in order of arrival. The list is empty when there is no log
    // file, that is, when no request got as far as the peer's handler. The log ends in a newline,
    // so the split leaves an empty last piece, which is skipped.
    QList<QJsonObject> requests()
    {
        QList<QJsonObject> out;
        QFile f(dir.filePath(QStringLiteral("requests.log")));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object();
        return out;
    }

    // Builds the body of a paid invoice with the amount in cents: completed(12345, "AB12") carries
    // total_amount 12345, receipted as 123.45. The code goes in without JSON escaping, so it must
    // hold no quotes or backslashes.
    static QString completed(int cents, const QString& code)
    {
        return QStringLiteral("{\"status\":\"completed\",\"total_amount\":%1,\"auth_code\":\"%2\"}").arg(cents).arg(code);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { stopPeer(); }
    void secondInvoiceCompleted();
    void answersThatStop_data();
    void answersThatStop();
    void untrustedCertificate();
    void noHost();
    void paymentTakenOnce();
    void leftoverReceiptDoesNotCount();
    void requestIsEncoded();
    void silentPeerCancelled();
    void oneLimitForAllInvoices();

private:
    TestDb* m_db = nullptr;
    Reception* window = nullptr;
    // Belongs to window and is destroyed with it; init() sets it anew for each test.
    Receipt* page = nullptr;
};

void TestSnapScan::initTestCase()
{
    QVERIFY(dir.isValid());
    QString why;
    QVERIFY2(makeCertificate(dir.path(), QStringLiteral("peer"), &why), qPrintable(why));
    // A second certificate for the same address that the peer doesn't use. Trusting it instead of
    // the peer's makes trust the one thing that differs in untrustedCertificate().
    QVERIFY2(makeCertificate(dir.path(), QStringLiteral("stranger"), &why), qPrintable(why));
    QFile script(dir.filePath(QStringLiteral("peer.py")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The QFile destructor closes and flushes the script when this function returns, before a test
    // starts the peer.
    script.write(peerScript);
}

void TestSnapScan::init()
{
    m_db = new TestDb;
    QString why;
    if (m_db->open(TestDb::SQLite, &why) != TestDb::Ok || !ReceptionFixture::start(*m_db, &why))
        QFAIL(qPrintable(why));
    // The setting is static and not tied to a window, so it is set for each test and put back in
    // cleanup().
    SnapScanService::setCaFile(dir.filePath(QStringLiteral("peer.pem")));
    settings->setValue(QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("clinic"));
    QVERIFY(owner(20, QStringLiteral("Smith")) && patient(201, 20, QStringLiteral("Rex")));
    // Two open invoices on account 20: number 31 over 100.00 and number 32 over 123.45. The tests
    // rely on these amounts and on 31 being asked first.
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("100.00"), QDate(2024, 6, 1), 31));
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("123.45"), QDate(2024, 6, 2), 32));
    window = new Reception;
    // The check lets the window's events run while it waits; the station's clock, whose first
    // tick logs the operator off, plays no part here.
    window->timer->stop();
    receptionWindow = window;
    window->accNo_tf->setText(QStringLiteral("20"));
    window->searchField(ClientSearch::Account);
    page = window->receiptPage;
    // Confirms that both invoices are listed, in this order, before a test presses the button; the
    // expected request ids and the allocation of a payment follow from it.
    QCOMPARE(column(page->PayListView, 0), (QStringList{QStringLiteral("31"), QStringLiteral("32")}));
}

void TestSnapScan::cleanup()
{
    // The peer goes first, then the window, and the database last, so that the window isn't left
    // standing on a deleted database.
    stopPeer();
    delete window;
    window = nullptr;
    receptionWindow = nullptr;
    SnapScanService::setCaFile(QString());
    // Replaces the limit that silentPeerCancelled() and oneLimitForAllInvoices() set; being
    // static, it would otherwise carry over into the next test.
    SnapScanService::setTimeLimitMs(0);
    release();
    delete m_db;
    m_db = nullptr;
}

void TestSnapScan::secondInvoiceCompleted()
{
    // The 404 for invoice 31 must not end the check: it goes on to invoice 32, whose answer
    // reports 12345 cents.
    QVERIFY(startPeer({{404, QString()}, {200, completed(12345, QStringLiteral("AB12"))}}));
    page->pushButton15->click();
    const QList<QJsonObject> asked = requests();
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked.at(0).value(QStringLiteral("path")).toString().endsWith(QStringLiteral("&id=31")));
    QVERIFY(asked.at(1).value(QStringLiteral("path")).toString().endsWith(QStringLiteral("&id=32")));
    QCOMPARE(previews(), 1);
    QCOMPARE(money(value(QStringLiteral("SELECT EFTAmount FROM Receipt"))), QStringLiteral("123.45"));
    QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT PayRef FROM Receipt"))), QStringLiteral("SnapScan Auth: AB12"));
    QCOMPARE(money(value(QStringLiteral("SELECT Amount FROM Journal WHERE Description='R'"))), QStringLiteral("-123.45"));
    // 123.45 covers the first item (100.00) in list order.
    QVERIFY(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE MyNumber=31")).toInt() > 0);
    // The service reported invoice 32 as paid, but the money is allocated by list order: 123.45
    // less 100.00 for item 31 leaves 23.45, too little for the 123.45 of item 32, which stays
    // open.
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE MyNumber=32")).toInt(), 0);
}

// The requests column tells whether an answer ends the check. With 1 the first answer stops it and
// invoice 32 isn't asked; in this table 404 alone moves on to the next invoice, hence 2.
void TestSnapScan::answersThatStop_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("message");
    const QString error = QStringLiteral("SnapScan Communication Error, payment not verified (%1)");
    QTest::newRow("400") << 400 << QString() << 1
                         << QStringLiteral("SnapScan your Merchant information is incorrect\nPlease check preferences");
    QTest::newRow("500 html") << 500 << QStringLiteral("<html><body>down</body></html>") << 1 << error.arg(500);
    // The body claims a completed payment, but the HTTP status decides first, so nothing may be
    // receipted from it.
    QTest::newRow("500 completed") << 500 << completed(100, QStringLiteral("X")) << 1 << error.arg(500);
    QTest::newRow("pending") << 200 << QStringLiteral("{\"status\":\"pending\"}") << 1
                             << QStringLiteral("SnapScan payment pending please try again shortly");
    QTest::newRow("failed") << 200 << QStringLiteral("{\"status\":\"declined\"}") << 1
                            << QStringLiteral("SnapScan payment failed, please try again shortly");
    // A completed payment without an auth_code is treated as a communication error, although the
    // status in the message is 200.
    QTest::newRow("no auth code") << 200 << QStringLiteral("{\"status\":\"completed\",\"total_amount\":100}") << 1
                                  << error.arg(200);
    QTest::newRow("404 for all") << 404 << QString() << 2 << QStringLiteral("SnapScan no selected Invoice is yet paid");
}

void TestSnapScan::answersThatStop()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    // A plan of one step is repeated by the peer, so in the "404 for all" row both invoices get
    // the same answer.
    QVERIFY(startPeer({{status, body}}));
    // Typed in beforehand to show that a check that stops leaves the operator's entry as it was
    // and writes no payment reference.
    page->EFTAmountEdit->setText(QStringLiteral("1.00"));
    page->pushButton15->click();
    // QTEST needs the same type as the data column, so the list size is cast to int.
    QTEST(int(requests().size()), "requests");
    QTEST(DialogSeam::last().text, "message");
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Error"));
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
    QCOMPARE(page->EFTAmountEdit->text(), QStringLiteral("1.00"));
    QCOMPARE(page->PayRefEdit->text(), QString());
}

// The peer would report a completed payment, so a receipt here would mean that its certificate was
// accepted without being trusted. The 0 in the message stands where an HTTP status would be, as
// none was received.
void TestSnapScan::untrustedCertificate()
{
    QVERIFY(startPeer({{200, completed(100, QStringLiteral("X"))}}));
    // Must come before the press, as it overrides the trusted file that init() set.
    SnapScanService::setCaFile(dir.filePath(QStringLiteral("stranger.pem")));
    page->pushButton15->click();
    QCOMPARE(DialogSeam::last().text, QStringLiteral("SnapScan Communication Error, payment not verified (0)"));
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
}

// Without a Host the check ends in the same message as a failed connection, with 0 for the status,
// and posts nothing.
void TestSnapScan::noHost()
{
    settings->remove(QStringLiteral("/Global/SnapScan/Host"));
    page->pushButton15->click();
    QCOMPARE(DialogSeam::last().text, QStringLiteral("SnapScan Communication Error, payment not verified (0)"));
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
}

void TestSnapScan::paymentTakenOnce()
{
    // The service keeps answering "completed" for the first invoice with the same payment.
    QVERIFY(startPeer({{200, completed(5000, QStringLiteral("PART1"))}}));
    page->pushButton15->click();
    QCOMPARE(count(QStringLiteral("Receipt")), 1);
    QCOMPARE(money(value(QStringLiteral("SELECT EFTAmount FROM Receipt"))), QStringLiteral("50.00"));
    // A part payment: both items are listed again; a second press finds the payment receipted.
    QCOMPARE(page->PayListView->topLevelItemCount(), 2);
    page->pushButton15->click();
    QCOMPARE(count(QStringLiteral("Receipt")), 1);
    // Both invoices now answer with the PART1 payment that is already receipted. It is passed over
    // for each of them, so the check ends as if none were paid.
    QCOMPARE(DialogSeam::last().text, QStringLiteral("SnapScan no selected Invoice is yet paid"));
    // Once the receipt is voided, the payment may be receipted again.
    const int number = value(QStringLiteral("SELECT MyNumber FROM Receipt")).toInt();
    // Voiding changes the Journal line from R to VR and leaves the Receipt row in place, which is
    // why the count below is 2 and not 1.
    QVERIFY(run(QStringLiteral("UPDATE Journal SET Description='VR' WHERE Description='R' AND MyNumber=?"), {number}));
    window->updateReceipt();
    page->pushButton15->click();
    QCOMPARE(count(QStringLiteral("Receipt")), 2);
}

// A station killed while it showed the receipt of this payment (an older version posted after
// the preview) left the Receipt row without its posting: it never counted as paid, so the
// payment is receipted, and once.
void TestSnapScan::leftoverReceiptDoesNotCount()
{
    // The row has the account, amount and reference that the check would store for this payment,
    // but no Journal line. A search for earlier payments that looked at Receipt alone would take
    // it for a duplicate.
    QVERIFY(run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,EFTAmount,PayRef,Cashier) "
                               "VALUES (77,'2024-06-10',20,'50.00','SnapScan Auth: PART1','sue')")));
    QVERIFY(startPeer({{200, completed(5000, QStringLiteral("PART1"))}}));
    page->pushButton15->click();
    QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='R'")), 1);
    QCOMPARE(money(value(QStringLiteral("SELECT Amount FROM Journal WHERE Description='R'"))), QStringLiteral("-50.00"));
    // The history is tested first, since there may have been no dialog at all and then there is no
    // last text to compare.
    QVERIFY(DialogSeam::history().isEmpty() || DialogSeam::last().text != QStringLiteral("SnapScan no selected Invoice is yet paid"));
    // The next station that starts removes the leftover; the payment taken stays.
    QCOMPARE(ReceiptStore::clearUnposted(), 1);
    QCOMPARE(count(QStringLiteral("Receipt")), 1);
    QCOMPARE(money(value(QStringLiteral("SELECT EFTAmount FROM Receipt"))), QStringLiteral("50.00"));
}

void TestSnapScan::requestIsEncoded()
{
    // Unencoded, this value would add a parameter of its own, merchant=m&id=9&id=31, and the
    // service could look up invoice 9. Encoded, it stays a single value.
    settings->setValue(QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("m&id=9"));
    // A 400 ends the check after one request, so the log holds exactly the one to compare.
    QVERIFY(startPeer({{400, QString()}}));
    page->pushButton15->click();
    const QList<QJsonObject> asked = requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).value(QStringLiteral("path")).toString(),
             QStringLiteral("/snapscan/verify?merchant=m%26id%3D9&id=31"));
    const QJsonObject headers = asked.at(0).value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("User-Agent")).toString(), QStringLiteral("Clinova"));
    QCOMPARE(headers.value(QStringLiteral("Accept")).toString(), QStringLiteral("*/*"));
    QCOMPARE(headers.value(QStringLiteral("Content-Type")).toString(), QStringLiteral("application/x-www-form-urlencoded"));
}

void TestSnapScan::silentPeerCancelled()
{
    // A peer that keeps silent: the window's events go on while the check waits (its progress
    // dialog shows), and Cancel ends the check at once with nothing changed.
    QVERIFY(startPeer({{200, completed(100, QStringLiteral("X")), 120}}));
    page->EFTAmountEdit->setText(QStringLiteral("1.00"));
    int ticks = 0;
    // click() doesn't return until the check ends, so ticks counted in between can come only from
    // events handled during the wait.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    bool dialogShown = false;
    // Has to be armed before the press, because it fires inside click(). At 1.5 seconds it looks
    // for the visible progress dialog and presses its button; if there is no dialog, dialogShown
    // stays false and the test fails below.
    QTimer::singleShot(1500, [this, &dialogShown] {
        auto* progress = page->findChild<QProgressDialog*>(QStringLiteral("snapScanProgress"));
        dialogShown = progress && progress->isVisible();
        if (QPushButton* cancel = progress ? progress->findChild<QPushButton*>() : nullptr)
            cancel->click(); // what the receptionist does
    });
    DialogSeam::clearHistory();
    QElapsedTimer took;
    took.start();
    page->pushButton15->click();
    const qint64 ms = took.elapsed();
    ticker.stop();
    qInfo("cancelled after %lld ms, %d timer ticks during the check", ms, ticks);
    QVERIFY(dialogShown);
    QVERIFY2(ms < 60000, qPrintable(QString::number(ms))); // the peer would answer after 120 s
    // About 30 ticks of 50 ms fit into the 1.5 seconds before the cancel; asking for 5 leaves room
    // for a slow machine.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks))); // the event loop ran throughout
    QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(DialogSeam::last().text)); // cancelled: no message box
    // The peer logs before it sleeps, so the cancelled request is counted although it got no
    // answer.
    QCOMPARE(requests().size(), 1);
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
    QCOMPARE(page->EFTAmountEdit->text(), QStringLiteral("1.00"));
    QCOMPARE(page->PayRefEdit->text(), QString());
    auto* progress = page->findChild<QProgressDialog*>(QStringLiteral("snapScanProgress"));
    // The dialog may be deleted or merely hidden after a cancel; both are accepted.
    QVERIFY(!progress || !progress->isVisible());

    // Without a cancel the check ends at the limit with the Communication Error.
    SnapScanService::setTimeLimitMs(2000);
    took.restart();
    page->pushButton15->click();
    qInfo("silent peer, no cancel: ended after %lld ms", took.elapsed());
    QVERIFY2(took.elapsed() < 60000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(DialogSeam::last().text, QStringLiteral("SnapScan Communication Error, payment not verified (0)"));
}

void TestSnapScan::oneLimitForAllInvoices()
{
    // Each answer takes 5 s and the whole check may take 9 s: the first invoice gets its 404
    // with 4 s to spare, the second runs out of the check's time (a loaded machine only makes
    // the answers later). Per request limits would have asked both.
    SnapScanService::setTimeLimitMs(9000);
    // The answers add up to 10 seconds against a limit of 9, while each of them alone would fit.
    QVERIFY(startPeer({{404, QString(), 5}, {404, QString(), 5}}));
    DialogSeam::clearHistory();
    QElapsedTimer took;
    took.start();
    page->pushButton15->click();
    const qint64 ms = took.elapsed();
    qInfo("two invoices, 5 s answers, 9 s limit: ended after %lld ms", ms);
    QVERIFY2(ms < 9000 + 30000, qPrintable(QString::number(ms)));
    // The second request is logged before its 5 seconds of silence, so 2 is right even though its
    // answer comes too late.
    QCOMPARE(requests().size(), 2);
    // This tells a shared limit from one per request: with 9 seconds for each, both 404 answers
    // would arrive and the message would be that no selected invoice is yet paid.
    QCOMPARE(DialogSeam::last().text, QStringLiteral("SnapScan Communication Error, payment not verified (0)"));
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
}

CLINOVA_TEST_MAIN(TestSnapScan)
#include "tst_snapscan.moc"

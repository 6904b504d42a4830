// The way of an invoice and of a receipt from build to the books, through the real preview on the
// offscreen platform, on each dialect: what the user does in the preview (F5 Process, F8 Print on
// a page printer or a slip printer that fails, the unattended print that fails, a mail the server
// never takes, Close with or without the copy offered on closing) gives the outcome, and the
// outcome what is stored: an invoice completed once or left pending; a payment kept after any
// attempt to print, withdrawn only when closed before one, and kept when a cash-up read it
// meanwhile. The Rx label of a dispensed line gives only the instructions of a label shown.
#include <QLabel>
#include <QPrinter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <functional>

#include "cashupqueries.h"
#include "clientdocdata.h"
#include "clock.h"
#include "docprint.h"
#include "documentflow.h"
#include "invariants.h"
#include "label.h"
#include "receiptstore.h"

using namespace ClientDocData;
using ClientDocFixture::count;
using ClientDocFixture::value;
using Outcome = DocumentFlow::Outcome;

Q_DECLARE_METATYPE(DocumentFlow::Outcome)

namespace {
// What the user does in the shown preview.
enum class Act { Process, Print, Mail, Close, CloseWithCopy };

QString text(const QVariant& v)
{
    return Utility::storedText(v).trimmed();
}

bool shown(const QString& part)
{
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.text.contains(part))
            return true;
    return false;
}

int previews()
{
    int n = 0;
    for (const DialogSeam::Record& r : DialogSeam::history())
        n += r.kind == QLatin1String("dialog");
    return n;
}
} // namespace

class TestDocumentFlow : public QObject
{
    Q_OBJECT

    QTemporaryDir out;
    Act act = Act::Close;
    std::function<void()> whileShown; // another station's work while the preview is open

    void script()
    {
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("getItem"))
                return QStringLiteral("client42@example.com");
            if (r.kind == QLatin1String("message")) {
                if (r.text.startsWith(QLatin1String("Please choose email")))
                    return 0; // mail, not CSV
                // The copy offered on closing; any other question keeps its escape button.
                return r.text.startsWith(QLatin1String("Would you like to print a preview"))
                        && act == Act::CloseWithCopy
                    ? QVariant(0)
                    : QVariant();
            }
            if (r.kind != QLatin1String("dialog"))
                return QVariant();
            auto* engine = qobject_cast<DocPrint*>(r.object);
            if (!engine)
                return 0;
            if (whileShown)
                whileShown();
            const Act doing = act;
            QTimer::singleShot(0, engine, [engine, doing] {
                if (doing == Act::Process)
                    engine->pushButton2->click();
                else if (doing == Act::Print)
                    engine->pushButton1->click();
                else if (doing == Act::Mail)
                    engine->pushButton3->click();
                if (engine->isVisible())
                    engine->pushButton4->click(); // Close
            });
            return engine->exec();
        });
    }

    bool start(TestDb& db)
    {
        QString why;
        if (!ClientDocFixture::start(db, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        script();
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        settings->setValue(QStringLiteral("/LabelPrinter/PrinterName"), out.filePath(QStringLiteral("label.pdf")));
        Clock::set(QDateTime(QDate(2024, 6, 10), QTime(9, 30)));
        // Page printing into a PDF file that cannot be made: the page printer fails.
        for (QPrinter* printer : {utils->docPrint->invoicePrinter, utils->docPrint->receiptPrinter}) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out.filePath(QStringLiteral("missing/page.pdf")));
        }
        return clients() && invoiceSeven();
    }

    // A mail server that never answers: a port of this machine with nobody listening.
    static int closedPort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return 0;
        const int port = probe.serverPort();
        probe.close();
        return port;
    }

    // A payment of 316.35 for invoice 7 (completed: 316.37 less 0.02 rounding), stored as the
    // payment page stores it.
    int storedPayment()
    {
        if (!journal(42, QStringLiteral("I"), QStringLiteral("316.37"), 7, QStringLiteral("0.02"))
            || !ClientDocFixture::run(QStringLiteral("UPDATE Invoice SET Status='C' WHERE MyNumber=7")))
            return -1;
        ReceiptStore::Request r;
        r.account = 42;
        r.today = QStringLiteral("2024-06-10");
        r.cash = r.tendered = 316.35;
        r.cashier = QStringLiteral("Sue");
        r.links << ReceiptStore::OpenRow{QStringLiteral("I"), 7, 316.35, true};
        const ReceiptStore::Result stored = ReceiptStore::store(r);
        return stored.committed() ? stored.number : -1;
    }

private slots:
    void init()
    {
        act = Act::Close;
        whileShown = nullptr;
    }
    void cleanup()
    {
        Clock::reset();
        ClientDocFixture::release();
    }

    void invoice_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("doing");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("status");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QByteArray n = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
            QTest::newRow(n + " processed") << d << int(Act::Process) << Outcome::Printed << "C";
            QTest::newRow(n + " print fails") << d << int(Act::Print) << Outcome::PrintFailed << "P";
            QTest::newRow(n + " closed") << d << int(Act::Close) << Outcome::Closed << "P";
            QTest::newRow(n + " closed, copy offered") << d << int(Act::CloseWithCopy) << Outcome::PrintFailed << "P";
        }
    }
    // An invoice is completed only when its document went out; otherwise it stays pending.
    void invoice()
    {
        QFETCH(int, dialect);
        QFETCH(int, doing);
        QFETCH(Outcome, outcome);
        QFETCH(QString, status);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        utils->setDetails(43, 430);
        act = Act(doing);
        const DocumentFlow::Result result = DocumentFlow(utils).invoice(7, false, ClientDocuments::InvoiceMode);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(previews(), 1);
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7"))), status);
        QCOMPARE(count(QStringLiteral("Journal")), status == QLatin1String("C") ? 1 : 0);
        // The selection is the caller's throughout.
        QCOMPARE(utils->accountNumber, 43);
        QCOMPARE(utils->patientNumber, 430);
        if (outcome == Outcome::Printed) {
            // Once only: processed again it is shown and posts nothing more.
            QCOMPARE(DocumentFlow(utils).invoice(7, true, ClientDocuments::InvoiceMode).outcome, Outcome::Printed);
            QCOMPARE(count(QStringLiteral("Journal")), 1);
        }
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

        // An invoice that is not there is not shown and completes nothing.
        DialogSeam::clearHistory();
        QCOMPARE(DocumentFlow(utils).invoice(999, false, ClientDocuments::InvoiceMode).outcome, Outcome::Cancelled);
        QCOMPARE(previews(), 0);
        QVERIFY(shown(QStringLiteral("Invoice # 999 could not be found.")));
    }

    // Another station stores a line into the invoice while it is shown: the completion bills
    // only what a document showed, so the invoice is built again and the second document is
    // what is posted; the outcome is that of the second preview.
    void invoiceChangedWhileShown_data() { addDialectRows(); }
    void invoiceChangedWhileShown()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        utils->setDetails(42, 420);
        act = Act::Process;
        QSqlDatabase other = db.database();
        int shownCount = 0;
        whileShown = [&] {
            if (++shownCount == 1)
                QVERIFY(
                    Db::transact(
                        [](DbWork& w) {
                            return w.exec(QStringLiteral(
                                "INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                                "UnitOfMeasure,UnitOfMeasure_A,Price,Description,Description_A,Batch) "
                                "VALUES (7,420,'2024-06-10','bob',1,'Goods','G1','','',50.00,'Lead','','')"));
                        },
                        other)
                        .committed());
        };
        QCOMPARE(DocumentFlow(utils).invoice(7, false, ClientDocuments::InvoiceMode).outcome, Outcome::Printed);
        QCOMPARE(shownCount, 2);
        QVERIFY(shown(QStringLiteral("The invoice has changed since it was shown; it has been built again.")));
        QCOMPARE(count(QStringLiteral("Journal")), 1);
        QCOMPARE(ClientDocFixture::value(QStringLiteral("SELECT Amount FROM Journal WHERE MyNumber=7")).toDouble(),
                 366.37);
    }

    void receipt_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("doing");
        QTest::addColumn<QString>("mode");    // the receipt printer: "page" or "slip"
        QTest::addColumn<bool>("unattended"); // printed as the document is read
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("kept");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QByteArray n = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
            QTest::newRow(n + " processed") << d << int(Act::Process) << "page" << false << Outcome::Printed << true;
            QTest::newRow(n + " page print fails")
                << d << int(Act::Print) << "page" << false << Outcome::PrintFailed << true;
            QTest::newRow(n + " slip print fails")
                << d << int(Act::Print) << "slip" << false << Outcome::PrintFailed << true;
            QTest::newRow(n + " unattended print fails")
                << d << int(Act::Close) << "slip" << true << Outcome::PrintFailed << true;
            QTest::newRow(n + " mail fails") << d << int(Act::Mail) << "page" << false << Outcome::PrintFailed << true;
            QTest::newRow(n + " closed") << d << int(Act::Close) << "page" << false << Outcome::Closed << false;
        }
    }
    // A payment stays on the books after any attempt to print or mail its receipt; only one
    // closed before any attempt is withdrawn, with its posting and its link.
    void receipt()
    {
        QFETCH(int, dialect);
        QFETCH(int, doing);
        QFETCH(QString, mode);
        QFETCH(bool, unattended);
        QFETCH(Outcome, outcome);
        QFETCH(bool, kept);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        if (mode == QLatin1String("slip")) {
            settings->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
            settings->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("/nonexistent/lp0"));
        }
        if (unattended)
            settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("OFF"));
        settings->setValue(QStringLiteral("/Global/SmtpServer"), QStringLiteral("127.0.0.1"));
        settings->setValue(QStringLiteral("/Global/SmtpPort"), closedPort());
        utils->setDetails(42, 420);
        const int number = storedPayment();
        QVERIFY(number > 0);
        DialogSeam::clearHistory();
        act = Act(doing);

        const DocumentFlow::Result result = DocumentFlow(utils).receipt(number, true, 316.35, 0);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.kept, kept);
        QCOMPARE(previews(), 1);
        QCOMPARE(count(QStringLiteral("Receipt")), kept ? 1 : 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='R'")), kept ? 1 : 0);
        QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE MyNumber=7 AND Description='I'")).toInt(),
                 kept ? number : 0);
        QCOMPARE(shown(QStringLiteral("Receipt # %1 was not printed, but the payment is taken").arg(number)),
                 outcome == Outcome::PrintFailed);
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

        // Shown again (a reprint), whatever is done there, nothing changes.
        if (kept) {
            QCOMPARE(DocumentFlow(utils).receipt(number, false, 0, 0).kept, false);
            QCOMPARE(count(QStringLiteral("Receipt")), 1);
            QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='R'")), 1);
        }
    }

    // The daily cash-up of another station holds the day's receipts while this receipt is shown;
    // closed without printing, it is not withdrawn: a message says so and the payment stays.
    void receiptHeldByACashUp_data() { addDialectRows(); }
    void receiptHeldByACashUp()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        utils->setDetails(42, 420);
        const int number = storedPayment();
        QVERIFY(number > 0);
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db.database(), QStringLiteral("cashup_desk"));
        QVERIFY(other.open());
        whileShown = [&] {
            QVERIFY(Db::transact([](DbWork& w) { return CashUpQueries::holdReceipts(w, QDate(2024, 6, 10)); }, other)
                        .committed());
        };
        const DocumentFlow::Result result = DocumentFlow(utils).receipt(number, true, 316.35, 0);
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("cashup_desk"));
        QCOMPARE(result.outcome, Outcome::Closed);
        QVERIFY(result.kept);
        QVERIFY(shown(QStringLiteral("Receipt # %1 was taken into a cash-up or voided while it was shown, so it stays.")
                          .arg(number)));
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='R'")), 1);
    }

    // The labels of a completed invoice reviewed while another client is selected name the
    // invoice's own client and patient, and the selection stays the caller's.
    void labelsOfAnotherClientsInvoice()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        QVERIFY(ClientDocFixture::run(QStringLiteral("UPDATE Invoice SET Status='C' WHERE MyNumber=7")));
        QVERIFY(ClientDocFixture::run(QStringLiteral(
                                          "INSERT INTO Labels (MyDate, Description, InvoiceNumber) VALUES (?,?,?)"),
                                      {QStringLiteral("2024-05-01"), QStringLiteral("1 tablet daily"), 7}));
        utils->setDetails(43, 430);
        QString heading;
        DialogSeam::setResponder([&heading](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("message"))
                return QStringLiteral("&Yes"); // review the labels
            if (r.kind != QLatin1String("dialog"))
                return QVariant();
            if (auto* label = qobject_cast<Label*>(r.object)) {
                heading = label->TextLabel4->text();
                return 0;
            }
            auto* engine = qobject_cast<DocPrint*>(r.object);
            if (!engine)
                return 0;
            QTimer::singleShot(0, engine, [engine] { engine->pushButton2->click(); });
            return engine->exec();
        });
        QCOMPARE(DocumentFlow(utils).invoice(7, true, ClientDocuments::InvoiceMode).outcome, Outcome::Printed);
        QCOMPARE(heading, QStringLiteral("Mrs A Smith & \"Sons\", Rex : 2024-05-01"));
        QCOMPARE(utils->accountNumber, 43);
        QCOMPARE(utils->patientNumber, 430);
        QVERIFY(utils->isAltLang());                   // client 43 reads the second language
        QCOMPARE(count(QStringLiteral("Journal")), 0); // completed before: nothing posted
    }

    // A label whose dialog never came up (the client could not be read) gives no instructions,
    // not those of the label before it.
    void rxLabelOnlyWhatWasShown()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        utils->setDetails(42, 420);
        DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
            auto* label = qobject_cast<Label*>(r.object);
            if (r.kind != QLatin1String("dialog") || !label)
                return QVariant();
            label->TextEdit1->setPlainText(label->TextEdit1->toPlainText() + QStringLiteral(" with food"));
            return 1;
        });
        QCOMPARE(DocumentFlow(utils).rxLabel(QStringLiteral("1 tablet daily"), QDate(2024, 6, 10), 7),
                 QStringLiteral("1 tablet daily with food"));
        QVERIFY(ClientDocFixture::run(QStringLiteral("ALTER TABLE Owner RENAME TO OwnerAway")));
        DialogSeam::clearHistory();
        QCOMPARE(DocumentFlow(utils).rxLabel(QStringLiteral("2 tablets"), QDate(2024, 6, 10), 7), QString());
        QCOMPARE(previews(), 0);
        QVERIFY(!DialogSeam::history().isEmpty()); // the failed read is shown
        QCOMPARE(count(QStringLiteral("Labels")), 1);
    }
};

CLINOVA_TEST_MAIN(TestDocumentFlow)
#include "tst_documentflow.moc"

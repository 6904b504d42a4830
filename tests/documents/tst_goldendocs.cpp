// The client documents byte for byte against the copies kept in golden/: the document head (a
// client with a VAT number, a second-language client, no client), the invoice (first print,
// unattended, viewed again, built while another client is selected, a second-language client),
// the quote, the return, the receipts (cash and card with a reference, a reprint, the two
// refunds, a card payment whose change came off the cash, a bad-debt write-off), the previews of
// a processed invoice and receipt, and an invoice's Rx label as its dialog showed it and recorded
// it. Each dialect builds the same bytes from the same rows.
//
// CLINOVA_WRITE_GOLDEN=1 writes the copies anew from SQLite (only after a deliberate change of
// a document).
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "clientdocdata.h"
#include "clock.h"
#include "docprint.h"
#include "label.h"

using namespace ClientDocData;

namespace {
QString goldenDir()
{
    return QStringLiteral(CLINOVA_TEST_DIR "/golden");
}

// Receipts 3 (cash and card with a reference, tendered and change stored), 4 (a cash refund), 5
// (a card refund), 6 (a card of 500.00 with 70.00 change off the cash) and 9 (cash and a
// bad-debt write-off with a reference that looks like markup); invoice 8 (a return) and 10 (of
// the second-language client).
bool documents()
{
    return clients() && invoiceSeven() && journal(42, QStringLiteral("I"), QStringLiteral("100.00"), 5)
        && receipt(3, 42, QStringLiteral("100.00"), QStringLiteral("20.00"), QStringLiteral("EFT <9>"),
                   QStringLiteral("110.00"), QStringLiteral("10.00"), QStringLiteral("180.00"))
        && receipt(4, 42, QStringLiteral("-20.00"), QStringLiteral("0.00"))
        && receipt(5, 42, QStringLiteral("0.00"), QStringLiteral("-15.00"))
        && receipt(6, 42, QStringLiteral("-70.00"), QStringLiteral("500.00"), QString(), QStringLiteral("500.00"),
                   QStringLiteral("70.00"), QStringLiteral("0.00"))
        && receipt(9, 42, QStringLiteral("10.00"), QStringLiteral("0.00"), QStringLiteral("<img src=\"x.png\">"))
        && ClientDocFixture::run(QStringLiteral("UPDATE Receipt SET BadDebtAmount=? WHERE MyNumber=9"),
                                 {QStringLiteral("5.00")})
        && invoice(8, 42, 420, QStringLiteral("P"))
        && line({81, 8, "Medication", "Tablets", "", "-2", "-12.37", "Y", "0", "TAB", "tab", ""})
        && line({82, 8, "Goods", "Collar", "", "-1", "-20.00", "N", "0", "COL", "", ""})
        && invoice(10, 43, 430, QStringLiteral("P"))
        && line({101, 10, "Medication", "Tablets", "Pille", "2", "1.87", "Y", "0", "TAB", "tab", "tbl"})
        && line({102, 10, "Goods", "Lead", "", "1", "50.00", "Y", "0", "LD", "each", "elk"});
}

QString dateOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")) : v.toString().left(10);
}
} // namespace

class TestGoldenDocs : public QObject
{
    Q_OBJECT

    QMap<QString, QByteArray> built; // file name to bytes

    void keep(const QString& name, const QString& text) { built.insert(name, text.toUtf8()); }

private slots:
    void cleanup()
    {
        Clock::reset();
        ClientDocFixture::release();
    }

    void sameBytes_data() { addDialectRows(); }
    void sameBytes()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QTemporaryDir out;
        QVERIFY(out.isValid());
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
        settings->setValue(QStringLiteral("/Global/Rounding"), QStringLiteral("5"));
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        settings->setValue(QStringLiteral("/LabelPrinter/PrinterName"), out.filePath(QStringLiteral("label.pdf")));
        Clock::set(QDateTime(QDate(2024, 6, 10), QTime(9, 30)));
        QVERIFY(documents());
        built.clear();

        // The head.
        utils->setDetails(42, 420);
        keep(QStringLiteral("head-42.xml"),
             utils->buildHeader(QStringLiteral("Invoice"), QStringLiteral("Invoice"), 7, QStringLiteral("2024-05-01"),
                                true, true));
        utils->setDetails(43, 430);
        keep(QStringLiteral("head-43.xml"),
             utils->buildHeader(QStringLiteral("receipt"), QStringLiteral("Receipt"), 3, QStringLiteral("x"), false,
                                false));
        utils->setDetails(-1, 0);
        keep(QStringLiteral("head-none.xml"),
             utils->buildHeader(QStringLiteral("x"), QStringLiteral("Mail"), 1, QString(), false, false));

        // Invoices, the quote and the return.
        utils->setDetails(42, 0);
        keep(QStringLiteral("invoice-7.xml"), utils->buildInvoice(7, false));
        keep(QStringLiteral("invoice-7-review.xml"), utils->buildInvoice(7, true));
        utils->setDetails(43, 430);
        keep(QStringLiteral("invoice-7-other-client.xml"), utils->buildInvoice(7, false));
        settings->remove(QStringLiteral("/InvoicePrinter/Preview"));
        utils->setDetails(42, 420);
        keep(QStringLiteral("invoice-7-unattended.xml"), utils->buildInvoice(7, false));
        keep(QStringLiteral("invoice-10.xml"), utils->buildInvoice(10, false));
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        utils->setQuoteMode(true);
        keep(QStringLiteral("quote-7.xml"), utils->buildInvoice(7, false));
        utils->setReturnMode(true);
        keep(QStringLiteral("return-8.xml"), utils->buildInvoice(8, false));
        utils->setReturnMode(false);

        // Receipts.
        utils->setDetails(42, 420);
        keep(QStringLiteral("receipt-3.xml"), utils->buildReceipt(3, true, 150.00, 50.00));
        keep(QStringLiteral("receipt-3-reprint.xml"), utils->buildReceipt(3, false, 0, 0));
        keep(QStringLiteral("refund-4.xml"), utils->buildReceipt(4, true, 0, 0));
        keep(QStringLiteral("refund-5.xml"), utils->buildReceipt(5, true, 0, 0));
        keep(QStringLiteral("receipt-6-card-change.xml"), utils->buildReceipt(6, true, 500.00, 70.00));
        keep(QStringLiteral("receipt-6-card-change-reprint.xml"), utils->buildReceipt(6, false, 0, 0));
        settings->remove(QStringLiteral("/ReceiptPrinter/Preview"));
        keep(QStringLiteral("receipt-9-bad-debt.xml"), utils->buildReceipt(9, true, 15.00, 0));
        settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
        QVERIFY(DialogSeam::history().isEmpty());

        // What the previews showed, and the label of the completed invoice offered again.
        QString preview;
        QString labelShown;
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("message"))
                return QStringLiteral("&Yes"); // review the labels
            if (r.kind != QLatin1String("dialog"))
                return QVariant();
            if (auto* label = qobject_cast<Label*>(r.object)) {
                labelShown =
                    QStringList{label->TextLabel1->text(), label->TextLabel2->text(), label->TextLabel3->text(),
                                label->TextLabel4->text(), label->TextEdit1->toPlainText()}
                        .join(QLatin1Char('\n'));
                return 1;
            }
            auto* engine = qobject_cast<DocPrint*>(r.object);
            if (!engine)
                return 0;
            QTimer::singleShot(0, engine, [engine, &preview] {
                preview = engine->previewText();
                engine->pushButton2->click(); // "F5 Process"
            });
            return engine->exec();
        });
        utils->setDetails(42, 420);
        QCOMPARE(utils->processInvoice(7, false), 1);
        keep(QStringLiteral("invoice-7-preview.html"), preview);
        QVERIFY(ClientDocFixture::run(QStringLiteral(
                                          "INSERT INTO Labels (MyDate, Description, InvoiceNumber) VALUES (?,?,?)"),
                                      {QStringLiteral("2024-06-10"), QStringLiteral("1 tablet daily\nWith food"), 7}));
        QCOMPARE(utils->processInvoice(7, true), 1);
        QSqlQuery labels;
        QVERIFY(
            labels.exec(QStringLiteral("SELECT MyDate, Description, InvoiceNumber FROM Labels ORDER BY Description")));
        QStringList rows;
        while (labels.next())
            rows << dateOf(labels.value(0)) + QLatin1Char('|') + Utility::storedText(labels.value(1)) + QLatin1Char('|')
                    + QString::number(labels.value(2).toInt());
        keep(QStringLiteral("label-7.txt"),
             labelShown + QStringLiteral("\n--\n") + rows.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QCOMPARE(utils->processReceipt(3, false, 0, 0), 0);
        keep(QStringLiteral("receipt-3-preview.html"), preview);

        const bool write = qEnvironmentVariableIsSet("CLINOVA_WRITE_GOLDEN") && dialect == TestDb::SQLite;
        if (write)
            QVERIFY(QDir().mkpath(goldenDir()));
        for (auto it = built.cbegin(); it != built.cend(); ++it) {
            QFile file(goldenDir() + QLatin1Char('/') + it.key());
            if (write) {
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(it.value());
                continue;
            }
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(it.key()));
            const QByteArray golden = file.readAll();
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
            QVERIFY2(it.value() == golden,
                     qPrintable(it.key() + QStringLiteral(":\n") + QString::fromUtf8(it.value())));
        }
        QCOMPARE(QDir(goldenDir()).entryList(QDir::Files).size(), built.size());
    }
};

CLINOVA_TEST_MAIN(TestGoldenDocs)
#include "tst_goldendocs.moc"

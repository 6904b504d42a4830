// Rx labels: the label dialog filled from the practice, the client, the patient and the date;
// the Labels row written only for an accepted first label of an invoice; the label printed (to a
// PDF file here) unless the dialog was cancelled or the record failed.
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <functional>

#include "clientdocdata.h"
#include "clock.h"
#include "label.h"

using namespace ClientDocData;
using ClientDocFixture::count;
using ClientDocFixture::value;

// Drives printLabel and processInvoice with a scripted user in place of the dialogs, then looks at
// what is left behind: the Labels rows, the PDF file, the headings shown and the history of
// dialogs. Each test opens its database first and then calls start, which fills it and installs
// the responder; after that it sets onLabel to choose what the user does. The PDF is removed
// between steps, since its presence is the proof of printing.
class TestRxLabel : public QObject
{
    Q_OBJECT

    QTemporaryDir out;
    QString pdf;
    std::function<int(Label*)> onLabel; // the user at the dialog: returns 1 (Print) or 0 (Cancel)
    QStringList headings;               // the four heading lines as the dialog showed them

    bool start(TestDb& db)
    {
        QString why;
        // Failure is returned and not checked here, because a QVERIFY in a helper would leave only
        // the helper; the caller's QVERIFY(start(db)) ends the test.
        if (!ClientDocFixture::start(db, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        // The data tag gives each dialect its own file. Tests without data rows have no tag and
        // share one name in the same directory, so a file left by an earlier test is removed.
        pdf = out.filePath(QStringLiteral("label-%1.pdf").arg(QTest::currentDataTag()));
        QFile::remove(pdf);
        settings->setValue(QStringLiteral("/LabelPrinter/PrinterName"), pdf);
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind != QLatin1String("dialog"))
                return QVariant();
            auto* label = qobject_cast<Label*>(r.object);
            // A dialog other than the label is answered with 0, so it cannot hold up the test.
            if (!label)
                return 0;
            // The headings are copied before onLabel runs, so they show what the dialog offered
            // and not what the scripted user changed.
            headings = QStringList{label->TextLabel1->text(), label->TextLabel2->text(), label->TextLabel3->text(),
                                   label->TextLabel4->text()};
            return onLabel ? onLabel(label) : 0;
        });
        // Invoice 7 goes in with status C. reprintFromCompletedInvoice relies on this when it
        // expects no Journal row.
        return clients() && invoiceSeven(QStringLiteral("C"));
    }

private slots:
    void init()
    {
        // Without an action the responder answers 0, so a test that sets none cancels its labels.
        // Clearing the headings keeps those of an earlier test from passing a check.
        onLabel = nullptr;
        headings.clear();
    }
    void cleanup() { ClientDocFixture::release(); }

    void recordedAndPrinted_data() { addDialectRows(); }
    void recordedAndPrinted()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QCOMPARE(utils->getLastLabel(), QString()); // before any label
        utils->setDetails(42, 420);

        // The vet edits the proposed text; an apostrophe is stored as typed.
        const QString typed = QStringLiteral("Give 1 tablet twice daily\nDon't give with milk");
        // The text and the number of copies are changed before accepting, so the checks below can
        // tell the edited label from the proposed "1 tablet".
        onLabel = [typed](Label* label) {
            label->TextEdit1->setPlainText(typed);
            label->spinBox1->setValue(2);
            return 1;
        };
        utils->printLabel(QStringLiteral("1 tablet"), QDate(2024, 6, 10), 7, false);
        QCOMPARE(headings, QStringList({QStringLiteral("Riverside Vets"), QStringLiteral("Tel 021 555 1234"),
                                        QStringLiteral("Dr Vos BVSc"),
                                        QStringLiteral("Mrs A Smith & \"Sons\", Rex : 2024-06-10")}));
        QCOMPARE(count(QStringLiteral("Labels")), 1);
        QCOMPARE(ClientDocFixture::value(QStringLiteral("SELECT Description FROM Labels WHERE InvoiceNumber=7")).toString(), typed);
        const QVariant date = value(QStringLiteral("SELECT MyDate FROM Labels"));
        // The date may come back as a QDate or as text, depending on the driver. The first ten
        // characters of the text drop any time of day.
        QCOMPARE(date.typeId() == QMetaType::QDate ? date.toDate().toString(Qt::ISODate) : date.toString().left(10),
                 QStringLiteral("2024-06-10"));
        QCOMPARE(utils->getLastLabel(), typed);
        QCOMPARE(utils->lastLabel->getNumLabels(), 2);
        QVERIFY(QFileInfo(pdf).size() > 0);

        // The one dialog is kept; a reprint and a free label record nothing but print.
        Label* dialog = utils->lastLabel;
        onLabel = [](Label*) { return 1; };
        QFile::remove(pdf);
        // The reprint flag alone stops the record here, as the invoice number is still 7. In the
        // free label below the flag is false and invoice number 0 stops it.
        utils->printLabel(typed, QDate(2024, 6, 10), 7, true);
        QCOMPARE(utils->lastLabel, dialog);
        QCOMPARE(count(QStringLiteral("Labels")), 1);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QFile::remove(pdf);
        utils->printLabel(QStringLiteral("Free text"), QDate(2024, 6, 11), 0, false);
        QCOMPARE(count(QStringLiteral("Labels")), 1);
        QVERIFY(QFileInfo(pdf).size() > 0);
        // Three calls gave three entries, one dialog each, so no message box came up on the way.
        QVERIFY(DialogSeam::history().size() == 3);

        // Cancelled: nothing recorded or printed, and no last label.
        QFile::remove(pdf);
        onLabel = [](Label*) { return 0; };
        utils->printLabel(QStringLiteral("Other"), QDate(2024, 6, 12), 7, false);
        QCOMPARE(count(QStringLiteral("Labels")), 1);
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(utils->getLastLabel(), QString());
    }

    void linesAndFailures()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        onLabel = [](Label*) { return 1; };

        // A second-language client gets the second-language label lines.
        utils->setDetails(43, 430);
        utils->printLabel(QStringLiteral("x"), QDate(2024, 6, 10), 0, false);
        // The client's language selects the telephone and vet lines, the second and third
        // headings.
        QCOMPARE(headings.mid(1, 2), QStringList({QStringLiteral("Tel 021 555 1234 (A)"), QStringLiteral("Dr Vos BVSc (A)")}));
        QCOMPARE(headings.at(3), QStringLiteral("Mnr B Botha, Bles : 2024-06-10"));

        // Lines put into the settings win.
        settings->setValue(QStringLiteral("/LabelPrinter/Line1"), QStringLiteral("Branch Vets"));
        settings->setValue(QStringLiteral("/LabelPrinter/Line3"), QStringLiteral("Open 24 hours"));
        utils->printLabel(QStringLiteral("x"), QDate(2024, 6, 10), 0, false);
        QCOMPARE(headings.at(0), QStringLiteral("Branch Vets"));
        // Line2 was not set, so this heading still comes from the practice in the client's
        // language: the settings replace single lines, not the whole block.
        QCOMPARE(headings.at(1), QStringLiteral("Tel 021 555 1234 (A)"));
        QCOMPARE(headings.at(2), QStringLiteral("Open 24 hours"));

        // A failed record prevents printing.
        QFile::remove(pdf);
        // The call after this needs an invoice number and no reprint flag, since only then is a
        // row written. With invoice number 0 the missing table would go unnoticed and the label
        // would print.
        QVERIFY(run(QStringLiteral("DROP TABLE Labels")));
        utils->printLabel(QStringLiteral("x"), QDate(2024, 6, 10), 7, false);
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("message"));
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);

        // A failed client statement prevents the label: no dialog at all.
        DialogSeam::clearHistory();
        QVERIFY(run(QStringLiteral("ALTER TABLE Owner RENAME TO OwnerAway")));
        utils->printLabel(QStringLiteral("x"), QDate(2024, 6, 10), 0, false);
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("message"));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void reprintFromCompletedInvoice()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        QVERIFY(run(QStringLiteral("INSERT INTO Labels (MyDate, Description, InvoiceNumber) VALUES (?,?,?)"),
                    {QStringLiteral("2024-06-01"), QStringLiteral("1 tablet daily"), 7}));
        QVERIFY(run(QStringLiteral("INSERT INTO Labels (MyDate, Description, InvoiceNumber) VALUES (?,?,?)"),
                    {QStringLiteral("2024-06-01"), QStringLiteral("Drops: 2 in each ear"), 7}));
        utils->setDetails(42, 420);
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        QStringList shown;
        int labelsShown = 0;
        // This responder replaces the one from start, so onLabel and headings play no part here.
        // Messages are answered with Yes, labels are accepted and noted, and what remains is
        // treated as the invoice preview.
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("message"))
                return QStringLiteral("&Yes");
            if (auto* label = qobject_cast<Label*>(r.object)) {
                ++labelsShown;
                shown << label->TextEdit1->toPlainText();
                return 1;
            }
            auto* engine = qobject_cast<QDialog*>(r.object);
            // The timer is set before exec because exec blocks: it fires inside the dialog's own
            // event loop and closes it with 1. Without it the test would wait for a user.
            QTimer::singleShot(0, engine, [engine] { engine->done(1); });
            return engine->exec();
        });
        QCOMPARE(utils->processInvoice(7, true), 1);
        QCOMPARE(labelsShown, 2);
        // Both recorded labels are offered, each with its stored text and in the order they were
        // inserted.
        QCOMPARE(shown, QStringList({QStringLiteral("1 tablet daily"), QStringLiteral("Drops: 2 in each ear")}));
        QCOMPARE(count(QStringLiteral("Labels")), 2); // reprints record nothing
        QCOMPARE(count(QStringLiteral("Journal")), 0); // the invoice was complete already
    }
};

CLINOVA_TEST_MAIN(TestRxLabel)
#include "tst_rxlabel.moc"

// Filing a shown document: the dated title (cut to fit the column on every dialect), the
// category, the operator's initials, the current patient and the preview's text.
#include <QSqlQuery>

#include "clientdocfixture.h"
#include "clock.h"
#include "docprint.h"

using namespace ClientDocFixture;

// Checks filing from the title rule up to the stored row. A document is first rendered by
// docPrint, and addDocumentRecord() then files whatever the preview holds, so parseXml() has to
// come before it. The clock is fixed in the tests that file, because the date becomes part of the
// title.
class TestFiling : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        release();
        Clock::reset();
    }

    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("stored");
        // The day has no leading zero, while month and year have two digits each. With an empty
        // title the space before the date remains.
        QTest::newRow("hospital") << "Hospital" << QDate(2024, 3, 5) << "Hospital 5/03/24";
        QTest::newRow("month end") << "" << QDate(2024, 1, 31) << " 31/01/24";
        QTest::newRow("first") << "" << QDate(2024, 2, 1) << " 1/02/24";
        // The title gives way, not the date: " 1/02/24" takes 8 characters, so 56 of the 70 are
        // kept and the result is 64 long.
        QTest::newRow("long") << QString(70, QLatin1Char('x')) << QDate(2024, 2, 1)
                              << QString(56, QLatin1Char('x')) + QStringLiteral(" 1/02/24");
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QDate, date);
        QFETCH(QString, stored);
        QCOMPARE(Utility::documentTitle(title, date), stored);
        // Fails if the column width ever drops below the longest expected title.
        QVERIFY(stored.size() <= Utility::documentTitleWidth());
    }

    void fileRow_data() { addDialectRows(); }
    void fileRow()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString())); // the templates
        // The value expected in the Vet column below.
        settings->setValue(QStringLiteral("/Admin/Initials"), QStringLiteral("JvW"));
        utils->setDetails(42, 420);
        // The header ends inside an open element. The added text closes it, then adds the tail and
        // the closing root tag, which makes the XML complete.
        QString xml = utils->buildHeader(QStringLiteral("Invoice"), QStringLiteral("Mail"), 0, QStringLiteral("x"), false, false)
            + QStringLiteral("  />\n  <tail\n  />\n</orlenda>\n");
        utils->docPrint->parseXml(xml, false);
        const QString shown = utils->docPrint->previewText();
        QVERIFY(shown.contains(QLatin1String("Invoice")));
        DialogSeam::clearHistory();

        // A long custom sheet name with an apostrophe: cut before the date, stored intact.
        const QString name = QStringLiteral("O'Brien consent ") + QString(60, QLatin1Char('z'));
        utils->addDocumentRecord(name, QStringLiteral("Patient"));
        utils->addDocumentRecord(QStringLiteral("Order-x"), QStringLiteral("General"));
        // Prints any message to the log first, since the check after it would only say that the
        // history is not empty.
        for (const auto& r : DialogSeam::history())
            qWarning("shown: %s %s", qPrintable(r.caption), qPrintable(r.text));
        QVERIFY(DialogSeam::history().isEmpty()); // no error shown

        QSqlQuery q;
        // Ordering by id returns the rows as they were filed.
        QVERIFY(q.exec(QStringLiteral("SELECT Title, Category, Vet, PetNumber, Contents FROM Documents ORDER BY id")));
        QVERIFY(q.next());
        QCOMPARE(Utility::storedText(q.value(0)), Utility::documentTitle(name, QDate(2024, 3, 5)));
        QVERIFY(Utility::storedText(q.value(0)).startsWith(QLatin1String("O'Brien consent zz")));
        QVERIFY(Utility::storedText(q.value(0)).endsWith(QLatin1String(" 5/03/24")));
        QCOMPARE(Utility::storedText(q.value(1)), QStringLiteral("Patient"));
        QCOMPARE(Utility::storedText(q.value(2)), QStringLiteral("JvW"));
        QCOMPARE(q.value(3).toInt(), 420);
        // The preview is stored without leading and trailing white space, hence the trimmed copy.
        QCOMPARE(Utility::storedText(q.value(4)), shown.trimmed());
        QVERIFY(q.next());
        QCOMPARE(Utility::storedText(q.value(0)), QStringLiteral("Order-x 5/03/24"));
        // Two calls, two rows: neither filed anything twice.
        QVERIFY(!q.next());
    }

    // In concatenation mode the row holds every document rendered since the mode was switched
    // on, joined by "<hr><hr>"; an empty preview files an empty text.
    void concatenation()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString())); // the templates
        utils->setDetails(42, 420);
        utils->setConcatDocuments(true);
        // The two numbers serve as markers that can be found again in the stored text.
        for (int number : {111111, 222222}) {
            QString xml = utils->buildHeader(QStringLiteral("Invoice"), QStringLiteral("Mail"), number, QStringLiteral("x"), false, false)
                + QStringLiteral("  />\n  <tail\n  />\n</orlenda>\n");
            utils->docPrint->parseXml(xml, false);
        }
        utils->addDocumentRecord(QStringLiteral("Reminder"), QStringLiteral("Patient"));
        // Switching the mode off must leave the preview as it is, since it is compared with the
        // stored row after this.
        utils->setConcatDocuments(false);
        const QString stored = Utility::storedText(value(QStringLiteral("SELECT Contents FROM Documents")));
        QCOMPARE(stored, utils->docPrint->previewText().trimmed());
        // Two documents need one separator between them, with none before the first or after the
        // last. The positions checked next show that they were joined in the order they were
        // rendered.
        QCOMPARE(stored.count(QLatin1String("<hr><hr>")), 1);
        QVERIFY(stored.indexOf(QLatin1String("111111")) < stored.indexOf(QLatin1String("<hr><hr>")));
        QVERIFY2(stored.indexOf(QLatin1String("222222")) > stored.indexOf(QLatin1String("<hr><hr>")), qPrintable(stored));
        QCOMPARE(value(QStringLiteral("SELECT Title FROM Documents")).toString(), QStringLiteral("Reminder 5/03/24"));
    }
};

CLINOVA_TEST_MAIN(TestFiling)
#include "tst_filing.moc"

// Bad input at the entry points, a table per entry point. Each case ends with the Part's message
// or a clear one, loses nothing that was typed, and never crashes or hangs (the sanitizer run
// of the test command runs these tables too). Each row prints its outcome.
//   - document XML into the engine: deep nesting, a huge attribute, bytes that are not UTF-8,
//     NUL and right-to-left text in values;
//   - templates: missing, a value naming a placeholder, bytes that are no text;
//   - backup lines: a row line, an image line and the closing line, each cut at every position
//     in the middle of a backup, restored;
//   - remarks parameters: every text of up to eight characters of "?" and "a", answered with
//     what is offered (as Enter does);
//   - text fields: quotes, backslashes, "%", "_", NUL, 64 KB of text and right-to-left
//     characters stored as invoice lines, notes and stock-receipt notes (read back unchanged or
//     refused whole with the database's message), and typed into the dispense page's item search.
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "backupformat.h"
#include "backuprestore.h"
#include "backupwriter.h"
#include "dbschema.h"
#include "dialogseam.h"
#include "dispense.h"
#include "docprint.h"
#include "remarkstext.h"
#include "schematables.h"
#include "stationlines.h"

using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

namespace {

const QString notValid = QStringLiteral("<b>Not a valid Orlenda Document</b>");

// Under the sanitizers (the test command's second run) the tables run smaller: the same cases,
// fewer nesting levels and cut positions, so that the run keeps to its time.
#if defined(__SANITIZE_ADDRESS__)
constexpr int scale = 10;
#else
constexpr int scale = 1;
#endif

QString document(const QString& itemAttributes)
{
    return QStringLiteral("<orlenda>\n  <head\n    type=\"invoice\"\n    printer=\"Mail\"\n  />\n  <item\n%1  />\n"
                          "  <tail\n    total=\"1.00\"\n  />\n</orlenda>\n")
        .arg(itemAttributes);
}

QString rightToLeft(int size)
{
    const QString word = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 ");
    QString text;
    while (text.size() < size)
        text += word;
    text.truncate(size);
    return text;
}

QStringList boxes()
{
    QStringList shown;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message"))
            shown << r.caption + QLatin1Char('|') + DialogSeam::plainText(r.text).simplified().left(160);
    return shown;
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void init() { DialogSeam::reset(); }
    void cleanup()
    {
        if (utils)
            ClientDocFixture::release();
        Clock::reset();
        DialogSeam::reset();
    }

    void documentXml_data()
    {
        QTest::addColumn<QString>("text");
        QString deep = QStringLiteral("<orlenda>");
        for (int i = 0; i < 100000; ++i)
            deep += QStringLiteral("<a>");
        QTest::newRow("nesting 100000 deep, never closed") << deep;
        QString closed = QStringLiteral("<orlenda>\n  <head\n    type=\"invoice\"\n  />\n");
        for (int i = 0; i < 20000 / scale; ++i)
            closed += QStringLiteral("<item>");
        for (int i = 0; i < 20000 / scale; ++i)
            closed += QStringLiteral("</item>");
        QTest::addRow("nesting %d deep, well-formed", 20000 / scale) << closed + QStringLiteral("</orlenda>\n");
        QTest::newRow("attribute of 64 KB, one word") << document(QStringLiteral("    description=\"%1\"\n").arg(QString(65536, QLatin1Char('x'))));
        QString words;
        while (words.size() < (256 << 10) / scale)
            words += QStringLiteral("Amoxicillin 250mg ");
        QTest::addRow("attribute of %d KB, words", 256 / scale) << document(QStringLiteral("    description=\"%1\"\n").arg(words));
        QTest::newRow("bytes that are not UTF-8")
            << document(QStringLiteral("    description=\"%1\"\n").arg(QString::fromUtf8("M\xc3\x28ller \xff\xfe \xed\xa0\x80")));
        QTest::newRow("NUL in a value") << document(QStringLiteral("    description=\"a") + QChar(0) + QStringLiteral("b\"\n"));
        QTest::newRow("64 KB of right-to-left text") << document(QStringLiteral("    description=\"%1\"\n").arg(rightToLeft(65536)));
        QTest::newRow("empty text") << QString();
    }
    void documentXml()
    {
        QFETCH(QString, text);
        QSettings* store = TestSupport::freshSettings();
        store->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        DocPrint* engine = new DocPrint(QStringLiteral("Clinova"));
        QString xml = text;
        engine->parseXml(xml, false);
        QCOMPARE(xml, text); // the caller's text is kept
        const bool valid = engine->isValidDocument();
        if (!valid)
            QCOMPARE(engine->previewText(), notValid);
        QCOMPARE(engine->exec(), 0); // the preview closed: nothing processed
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        qInfo("document XML | %s | %s", QTest::currentDataTag(), valid ? "shown as a document" : "\"Not a valid Orlenda Document\"");
        delete engine;
        delete store;
    }

    // Templates of the invoice document: missing, a value that names a placeholder (again and
    // again), bytes that are no text. The preview shows what it can or the box names the
    // missing file; a value is put in once and never filled again. (The engine takes attribute
    // values as markup, as the head's logo attributes need: the builders escape user text.)
    void templates_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected"); // in the preview text, or in the box
        QTest::newRow("missing") << QByteArray() << QStringLiteral("Pills") << QStringLiteral("InvoiceHead.html not found");
        QString loop;
        for (int i = 0; i < 12; ++i)
            loop += QStringLiteral("<!--$description-->");
        QTest::newRow("placeholder in a value") << QByteArray("<p><!--$description--></p>\n") << loop << loop; // in place, not filled again
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary += char((i * 37 + 11) % 256);
        QTest::newRow("binary head") << binary << QStringLiteral("Pills") << QString();
    }
    void templates()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QTemporaryDir install;
        const QString share = install.filePath(QStringLiteral("share/Clinova/"));
        QVERIFY(QDir().mkpath(share));
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(share + name);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        if (!head.isEmpty())
            QVERIFY(write(QStringLiteral("InvoiceHead.html"), head));
        QVERIFY(write(QStringLiteral("InvoiceItem.html"), "<p><!--$description--></p>\n"));
        QVERIFY(write(QStringLiteral("InvoiceTail.html"), "<p><!--$total--></p>\n"));
        QSettings* store = TestSupport::freshSettings();
        store->setValue(QStringLiteral("/Global/InstallDir"), install.path());
        DocPrint* engine = new DocPrint(QStringLiteral("Clinova"));
        QString xml = document(QStringLiteral("    description=\"%1\"\n").arg(description.toHtmlEscaped()));
        engine->parseXml(xml, false);
        QCOMPARE(engine->exec(), 0);
        const QString shown = engine->previewText() + QLatin1Char('\n') + boxes().join(QLatin1Char('\n'));
        if (!expected.isEmpty())
            QVERIFY2(shown.contains(expected), qPrintable(shown.left(400)));
        QVERIFY(shown.size() < (1 << 20)); // a value is not expanded again
        qInfo("templates | %s | %s", QTest::currentDataTag(),
            qPrintable(boxes().isEmpty() ? QStringLiteral("preview shown (%1 characters)").arg(engine->previewText().size())
                                         : boxes().value(0).left(120)));
        delete engine;
        delete store;
    }

    // A backup of a practice whose texts hold quotes, backslashes, line breaks and a picture; one
    // line of each form cut at every position, the rest of the file kept: the restore either
    // refuses the line (a box naming it) and reports the closing count as not matching, or takes
    // a shorter line whose rows are then missing from the count (a box); never silently fewer
    // rows, never a crash. (A line cut to nothing is an empty line, which the format allows
    // between tables: an image piece lost that way is not counted by the closing line.)
    void backupLines_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("row line") << QStringLiteral("REPLACE INTO Owner");
        QTest::newRow("image line") << QStringLiteral("UPDATE ImageBlobs");
        QTest::newRow("closing line") << QStringLiteral("-- Clinova backup complete");
    }
    void backupLines()
    {
        QFETCH(QString, form);
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(StationLines::start(db));
        QVERIFY(StationLines::owner(44, QStringLiteral("O'Neil \\ \"Quote\"\nsecond line")));
        QVERIFY(run(QStringLiteral("INSERT INTO ImageBlobs (id,Image1,Image2,Image3,Image4,Image5) VALUES (7,'a''1','b\\2','c','d','e')")));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BackupWriter writer(db.database());
        QCOMPARE(int(writer.write(&buffer)), int(BackupWriter::Ok));
        const QList<QByteArray> lines = buffer.data().split('\n');
        int chosen = -1;
        for (int i = 0; i < lines.size() && chosen < 0; ++i)
            if (lines.at(i).startsWith(form.toUtf8()))
                chosen = i;
        QVERIFY2(chosen >= 0, qPrintable(form));
        const QByteArray line = lines.at(chosen);
        const QHash<QString, int> source = StationLines::tableCounts(db.database());

        TestDb target;
        TESTDB_OPEN(target, TestDb::SQLite);
        QSqlDatabase t = target.database();
        QString why;
        QVERIFY2(DbSchema::createTables(t, target.driver(), &why), qPrintable(why));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.cbk"));
        int refused = 0, shorter = 0, failed = 0;
        for (int cut = 0; cut < line.size(); cut += scale) {
            QVERIFY(StationLines::empty(t));
            QList<QByteArray> damaged = lines;
            damaged[chosen] = line.left(cut);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged.join('\n'));
            file.close();
            DialogSeam::reset();
            BackupRestore restore(t, target.driver());
            const BackupRestore::Result r = restore.run(path);
            const QStringList shown = boxes();
            int restored = 0, whole = 0;
            const QHash<QString, int> now = StationLines::tableCounts(t);
            for (auto it = source.begin(); it != source.end(); ++it) {
                restored += now.value(it.key());
                whole += it.value();
            }
            if (r == BackupRestore::Failed) {
                ++failed;
                QCOMPARE(restored, 0); // nothing half restored
            } else if (restore.failures() > 0) {
                ++refused;
            } else {
                ++shorter;
            }
            // A shorter line, a refused line or a cut closing line is never silent.
            if (restored != whole || cut > 0)
                QVERIFY2(!shown.isEmpty(), qPrintable(QStringLiteral("cut at %1: %2 of %3 rows restored without a box").arg(cut).arg(restored).arg(whole)));
        }
        qInfo("backup line | %s cut at each of %d positions (every %d.) | %d refused with a box, %d read shorter with a box, %d restores "
              "failed whole",
            QTest::currentDataTag(), int(line.size()), scale, refused, shorter, failed);
    }

    // Remarks parameters: no text makes the dispenser answer for ever.
    void remarksParameters()
    {
        int texts = 0, asked = 0, longest = 0;
        for (int length = 0; length <= 8; ++length) {
            for (int bits = 0; bits < (1 << length); ++bits) {
                QString remarks;
                for (int i = 0; i < length; ++i)
                    remarks += (bits >> i) & 1 ? QLatin1Char('?') : QLatin1Char('a');
                const QString original = remarks;
                int questions = 0;
                RemarksText::expand(
                    &remarks,
                    [&](const QString&, const QString& offered, QString* answer) {
                        ++questions;
                        *answer = offered;
                        return questions < 1000;
                    },
                    QStringLiteral("n/a"));
                QVERIFY2(questions < 1000, qPrintable(QStringLiteral("\"%1\" asks without end").arg(original)));
                ++texts;
                asked += questions;
                longest = qMax(longest, questions);
            }
        }
        // An answer that holds a parameter is asked again (the Part's rescan), once per answer.
        QString remarks = QStringLiteral("Give ??dose??5?? daily");
        QStringList answers{QStringLiteral("??ml??"), QStringLiteral("2")};
        QVERIFY(RemarksText::expand(
            &remarks,
            [&](const QString&, const QString&, QString* answer) {
                *answer = answers.isEmpty() ? QString() : answers.takeFirst();
                return true;
            },
            QStringLiteral("n/a")));
        QCOMPARE(remarks, QStringLiteral("Give 2 daily"));
        qInfo("remarks parameters | %d texts of up to 8 characters of \"?\" and \"a\" | every one ends, at most %d questions", texts,
            longest);
        Q_UNUSED(asked);
    }

    void texts_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("text");
        const QList<QPair<const char*, QString>> texts{
            {"apostrophes and quotes", QStringLiteral("O'Brien's \"best\" `x`")},
            {"backslashes", QStringLiteral("C:\\new\\table \\' \\\\")},
            {"percent and underscore", QStringLiteral("100% _under_ %_%")},
            {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
            {"64 KB", QString(65536, QLatin1Char('w'))},
            {"right-to-left", rightToLeft(40)},
            {"SQL", QStringLiteral("x'); DROP TABLE Owner; --")},
        };
        for (TestDb::Dialect d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
            for (const auto& t : texts)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(t.first), TestDb::dialectName(d)))) << int(d) << t.second;
    }
    void texts()
    {
        QFETCH(int, dialect);
        QFETCH(QString, text);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        QStringList outcome;
        const int owners = count(QStringLiteral("Owner"));

        // An invoice line and a notes line.
        DispenseStore::Request request = StationLines::request(42, 420);
        request.upperCase = false;
        QList<DispenseStore::Line> lines{StationLines::line("Goods", "G1", "", 1, 22.50), StationLines::line("Notes", "", "", 0, 0)};
        lines[0].description = text;
        lines[1].description = text;
        const int invoiceLines = count(QStringLiteral("InvoiceItem"));
        const DispenseStore::Result stored = DispenseStore::store(request, lines);
        if (stored.committed()) {
            QSqlQuery q;
            q.prepare(QStringLiteral("SELECT Description FROM InvoiceItem WHERE InvoiceNumber=? ORDER BY MyNumber"));
            q.addBindValue(stored.number);
            QVERIFY(q.exec());
            int n = 0;
            // PostgreSQL text holds no NUL: the rest of the text is kept.
            const QString kept = db.dialect() == TestDb::PostgreSQL ? QString(text).remove(QChar(0)) : text;
            while (q.next()) {
                QCOMPARE(Utility::storedText(q.value(0)), kept.trimmed());
                ++n;
            }
            QCOMPARE(n, 2);
            outcome << (kept == text ? QStringLiteral("invoice lines stored and read back unchanged")
                                     : QStringLiteral("invoice lines stored without the NUL"));
        } else {
            QCOMPARE(count(QStringLiteral("InvoiceItem")), invoiceLines); // refused whole
            QVERIFY(!stored.tx.error.databaseText().isEmpty());
            utils->showTxError(stored.tx);
            QVERIFY(!boxes().isEmpty());
            outcome << QStringLiteral("invoice refused whole: \"%1\"").arg(boxes().value(0).left(100));
            DialogSeam::clearHistory();
        }

        // Stock-receipt notes and supplier.
        StockReceipt receipt = StationLines::stockReceipt(QStringLiteral("x"));
        receipt.notes = text;
        receipt.supplier = text;
        const int traces = count(QStringLiteral("StockTrace"));
        int number = 0;
        const TxResult received = receipt.store(&number);
        if (received.committed()) {
            const QString kept = db.dialect() == TestDb::PostgreSQL ? QString(text).remove(QChar(0)) : text;
            QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Notes FROM StockTrace WHERE MyNumber=?"), {number})), kept);
            QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Supplier FROM StockTrace WHERE MyNumber=?"), {number})), kept);
            outcome << (kept == text ? QStringLiteral("stock receipt stored and read back unchanged")
                                     : QStringLiteral("stock receipt stored without the NUL"));
        } else {
            QCOMPARE(count(QStringLiteral("StockTrace")), traces);
            outcome << QStringLiteral("stock receipt refused whole: \"%1\"").arg(received.error.databaseText().left(100));
        }

        // The item search of the dispense page: wildcards stay wildcards, nothing breaks.
        {
            utils->setDetails(42, 420);
            Dispense page;
            page.checkPermissions();
            const int i = page.category_combo->findText(QStringLiteral("Goods"));
            QVERIFY(i >= 0);
            page.category_combo->setCurrentIndex(i);
            page.categorySelected(i);
            DialogSeam::clearHistory();
            page.itemEdit->setText(text);
            page.itemReturnPressed();
            for (const QString& box : boxes())
                QVERIFY2(!box.contains(QLatin1String("QMYSQL")) && !box.contains(QLatin1String("QSQLITE"))
                             && !box.contains(QLatin1String("QPSQL")) && !box.contains(QLatin1String("syntax")),
                    qPrintable(box));
            outcome << QStringLiteral("item search: %1").arg(page.validated ? QStringLiteral("an item found")
                                                                             : boxes().isEmpty() ? QStringLiteral("nothing found, no box")
                                                                                                 : boxes().value(0).left(80));
        }
        QCOMPARE(count(QStringLiteral("Owner")), owners); // nothing else changed
        qInfo("text fields | %s | %s", QTest::currentDataTag(), qPrintable(outcome.join(QStringLiteral("; "))));
    }
};

CLINOVA_TEST_MAIN(TestBadInput)
#include "tst_badinput.moc"

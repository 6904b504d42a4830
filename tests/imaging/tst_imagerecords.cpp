// Storing and reading pictures on each dialect: the record and its five chunks in one
// transaction, the exact split, thumbnails, failures that store nothing, a stale blob row, and
// the viewer's remarks and caption.
#include <QSqlQuery>
#include <QTextEdit>

#include "clock.h"
#include "image.h"
#include "imagemarker.h"
#include "imagerecords.h"
#include "imageview.h"
#include "imagingfixture.h"

using namespace ClientDocFixture;
using namespace ImagingFixture;

namespace {
// Stores pictures and reads them back on SQLite, MySQL and PostgreSQL. A picture goes in through
// Image::saveImage() or directly through ImageRecords::store(), and becomes a row in Images with
// its thumbnail and a row in ImageBlobs under the same id with the full picture as text in five
// columns. The tests look at both tables with plain SQL, then take the picture back with
// readChunks() or the viewer that showImage() opens. Every test opens its own database, and the
// clock stands still at this date, which therefore appears in the stored rows and the viewers'
// captions.
const QDate today(2024, 3, 5);

// Turns the text of an image column back into a picture. The bytes are held in a local variable
// because decodeImage() gets only a pointer and a length, which must stay valid during the call.
QImage decoded(const QVariant& value)
{
    const QByteArray text = value.toByteArray();
    return utils->decodeImage(text.constData(), int(text.size()), false);
}

// A trigger that refuses the update of Image4 (the fourth chunk).
bool refuseFourthChunk(const TestDb& db)
{
    switch (db.dialect()) {
    case TestDb::SQLite:
        // ABORT undoes only the failing statement and leaves the transaction open, so the rows
        // written before it disappear only if the storing code rolls back.
        return run(QStringLiteral("CREATE TRIGGER refuse_chunk BEFORE UPDATE OF Image4 ON ImageBlobs "
                                  "BEGIN SELECT RAISE(ABORT, 'chunk refused'); END"));
    case TestDb::MySQL:
        // A MySQL trigger cannot be tied to one column, so this one counts the updates. It relies
        // on the first chunk arriving with the INSERT and each later one with its own UPDATE:
        // Image2 makes n = 1, Image3 makes 2, Image4 makes 3 and is refused. The counter row must
        // exist beforehand, since the UPDATE would otherwise change nothing and the comparison
        // would never hold.
        return run(QStringLiteral("CREATE TABLE ChunkCount (n INT NOT NULL)"))
            && run(QStringLiteral("INSERT INTO ChunkCount VALUES (0)"))
            && run(QStringLiteral("CREATE TRIGGER refuse_chunk BEFORE UPDATE ON ImageBlobs FOR EACH ROW BEGIN "
                                  "UPDATE ChunkCount SET n = n + 1; "
                                  "IF (SELECT n FROM ChunkCount) = 3 THEN "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'chunk refused'; END IF; END"));
    case TestDb::PostgreSQL:
        // The function has to exist before the trigger that names it; && stops at the first
        // statement that fails.
        return run(QStringLiteral("CREATE FUNCTION refuse_chunk() RETURNS trigger AS $$ BEGIN "
                                  "RAISE EXCEPTION 'chunk refused'; END $$ LANGUAGE plpgsql"))
            && run(QStringLiteral("CREATE TRIGGER refuse_chunk BEFORE UPDATE OF Image4 ON ImageBlobs "
                                  "FOR EACH ROW EXECUTE FUNCTION refuse_chunk()"));
    }
    return false;
}
} // namespace

class TestImageRecords : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::set(QDateTime(today, QTime(9, 30))); }
    // Viewers are windows of their own that outlive the Image that opened them, so those a test
    // leaves open are deleted here, before the fixture is released. topLevelWidgets() returns its
    // list by value, so deleting inside the loop does not disturb the iteration.
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ImageView*>(w))
                delete w;
        release();
        Clock::reset();
    }

    void chunks_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("empty") << 0 << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("10") << 10 << QList<int>{10, 0, 0, 0, 0};
        QTest::newRow("one chunk") << 16777000 << QList<int>{16777000, 0, 0, 0, 0};
        // One character past the limit: 16777001 - 16777000 leaves 1 for the second chunk.
        QTest::newRow("one more") << 16777001 << QList<int>{16777000, 1, 0, 0, 0};
        // Five full chunks, 5 * 16777000 = 83885000.
        QTest::newRow("full") << 83885000 << QList<int>{16777000, 16777000, 16777000, 16777000, 16777000};
    }
    void chunks()
    {
        QFETCH(int, length);
        QFETCH(QList<int>, sizes);
        const QByteArray text(length, 'a');
        // The list has five entries for any of these lengths, so each column gets a value even
        // when the text is empty.
        const QStringList list = ImageRecords::chunks(text);
        QCOMPARE(list.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(int(list.at(i).size()), sizes.at(i));
            // An unused chunk must be empty but not null, because Qt binds a null string as SQL
            // NULL.
            QVERIFY(!list.at(i).isNull());
        }
    }

    void sizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("shown");
        // The stored thumbnail fits into 100 x 77 with its aspect kept, and the shown one is
        // scaled to 77 high. 1200 x 924 divided by 12 meets both limits exactly.
        QTest::newRow("1200x924") << QSize(1200, 924) << QSize(100, 77) << QSize(100, 77);
        // A width of 100 would make this one 154 high, so the height decides and the width becomes
        // 600 / 12 = 50.
        QTest::newRow("600x924") << QSize(600, 924) << QSize(50, 77) << QSize(50, 77);
        // Stored at a tenth, 100 x 60. Shown at 77 high its width is 100 * 77 / 60 = 128.3, cut to
        // 128.
        QTest::newRow("wide") << QSize(1000, 600) << QSize(100, 60) << QSize(128, 77);
        // Small pictures are enlarged: ten times for storing, then from 50 to 77 high, which makes
        // 154 wide.
        QTest::newRow("tiny") << QSize(10, 5) << QSize(100, 50) << QSize(154, 77);
        // At 100 wide the height would be 0.02, so it is held at 1. Shown 77 times larger, the
        // width grows to 7700, as it has no limit of its own.
        QTest::newRow("line") << QSize(5000, 1) << QSize(100, 1) << QSize(7700, 77);
    }
    void sizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, stored);
        QFETCH(QSize, shown);
        QCOMPARE(ImageRecords::thumbnailSize(picture), stored);
        // The input is the expected stored size, not the result above, so each function is checked
        // on its own numbers.
        QCOMPARE(ImageRecords::shownSize(stored), shown);
    }

    // A patient's x-ray and a client's picture: owner, date, kind, remarks, thumbnail and the
    // whole canvas with its marker.
    void storesCanvas_data() { addDialectRows(); }
    void storesCanvas()
    {
        QFETCH(int, dialect);
        TestDb db;
        IMAGING_START(db, TestDb::Dialect(dialect));
        utils->setDetails(5, 50);
        Image page;
        // The test owns the canvas and saveImage() only borrows it, so the same one serves both
        // saves.
        std::unique_ptr<MarkerCanvas> canvas(canvasOf(filled(1200, 924, Qt::white), {QPointF(10, 15)}));
        // The outer blanks must go, while the quote, the backslash and the markup must reach the
        // database unchanged.
        page.saveImage(QLatin1Char('X'), canvas.get(), QStringLiteral("  O'Brien's <b>left</b> \\ leg  "));
        // -1 stands for no patient, so the second picture belongs to the client.
        utils->setDetails(5, -1);
        page.saveImage(QLatin1Char('O'), canvas.get(), QString());
        // value(0) gives a default record for an empty list, where first() would not be allowed;
        // the message may be evaluated even when the check passes.
        QVERIFY2(shown().isEmpty(), qPrintable(shown().value(0).text));

        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT id, PetNumber, AccountNumber, DateDone, ImageType, Remarks, Image "
                                      "FROM Images ORDER BY id")));
        QVERIFY(q.next());
        const int xray = q.value(0).toInt();
        // Just one of the two owner columns is filled: 50 and 0 for the patient's picture, 0 and 5
        // for the client's.
        QCOMPARE(q.value(1).toInt(), 50);
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(Utility::storedText(q.value(3)), QStringLiteral("2024-03-05"));
        QCOMPARE(Utility::storedText(q.value(4)), QStringLiteral("X"));
        QCOMPARE(Utility::storedText(q.value(5)), QStringLiteral("O'Brien's <b>left</b> \\ leg"));
        const QImage thumbnail = decoded(q.value(6));
        QCOMPARE(thumbnail.size(), QSize(100, 77));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toInt(), 5);
        QCOMPARE(Utility::storedText(q.value(4)), QStringLiteral("O"));
        QCOMPARE(Utility::storedText(q.value(5)), QString());
        QVERIFY(!q.next());

        QCOMPARE(count(QStringLiteral("ImageBlobs")), 2);
        const QImage full = decoded(value(QStringLiteral("SELECT Image1 FROM ImageBlobs WHERE id=?"), {xray}));
        QCOMPARE(full.size(), QSize(1200, 924));
        // The marker is part of the stored picture. It is centred at (10, 15) with a radius of 5,
        // so x = 14 is still red and x = 16 is background again.
        QCOMPARE(QColor(full.pixel(10, 15)), QColor(255, 0, 0));
        QCOMPARE(QColor(full.pixel(14, 15)), QColor(255, 0, 0));
        QCOMPARE(QColor(full.pixel(16, 15)), QColor(Qt::white));
        QCOMPARE(QColor(full.pixel(600, 400)), QColor(Qt::white));
        // A plain white canvas fits into the first column, so the other four must be empty.
        for (int n = 2; n <= 5; ++n)
            QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Image%1 FROM ImageBlobs WHERE id=?").arg(n), {xray})),
                     QString());
    }

    // The exact split on each dialect: every chunk has its length, the last character lands
    // in the second chunk.
    void splitStored_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("length");
        // Three lengths on three dialects make nine rows: well inside the first chunk, filling it
        // exactly, and one character over.
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)})
            for (int length : {10, 16777000, 16777001})
                QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QStringLiteral(" %1").arg(length)))
                    << d << length;
    }
    void splitStored()
    {
        QFETCH(int, dialect);
        QFETCH(int, length);
        TestDb db;
        IMAGING_START(db, TestDb::Dialect(dialect));
        QByteArray text(length, 'a');
        // A different last character shows where the end of the text lands; lengths alone would
        // not reveal characters in the wrong order.
        text[length - 1] = 'z';
        ImageRecords::NewPicture picture;
        picture.kind = QLatin1Char('P');
        picture.pet = 9;
        picture.account = 3;
        picture.date = QStringLiteral("2024-03-05");
        // store() takes the thumbnail as finished text and does not decode it, so any word will
        // do.
        picture.thumbnail = "thumb";
        picture.full = text;
        qint64 id = 0;
        const TxResult result = ImageRecords::store(picture, &id);
        QVERIFY2(result.committed(), qPrintable(result.error.text()));
        QVERIFY(id > 0);
        QSqlQuery q;
        // SUBSTR counts from 1, so this takes characters 16776999 and 16777000, the last two of a
        // full first chunk.
        q.prepare(QStringLiteral("SELECT LENGTH(Image1), LENGTH(Image2), LENGTH(Image3), LENGTH(Image4), LENGTH(Image5), "
                                 "SUBSTR(Image1, 16776999, 2), Image2 FROM ImageBlobs WHERE id=?"));
        q.addBindValue(id);
        QVERIFY(q.exec());
        QVERIFY(q.next());
        // For 16777001 characters this is 16777000, with 1 left for Image2; for 10 it is 10, with
        // 0 left.
        const int first = qMin(length, ImageRecords::chunkSize);
        QCOMPARE(q.value(0).toInt(), first);
        QCOMPARE(q.value(1).toInt(), length - first);
        for (int n = 2; n < 5; ++n)
            QCOMPARE(q.value(n).toInt(), 0);
        // Only at this length is the final 'z' the last character of the first chunk. One
        // character more puts it into Image2, which the next check covers.
        if (length == 16777000)
            QCOMPARE(Utility::storedText(q.value(5)), QStringLiteral("az"));
        QCOMPARE(Utility::storedText(q.value(6)), length > ImageRecords::chunkSize ? QStringLiteral("z") : QString());
        QVERIFY(!q.next());
        // Joining the columns again must give the very text that was split.
        QCOMPARE(ImageRecords::readChunks(int(id)), text);
    }

    // A refused fourth chunk: nothing at all remains, and the error is shown once.
    void failingChunkStoresNothing_data() { addDialectRows(); }
    void failingChunkStoresNothing()
    {
        QFETCH(int, dialect);
        TestDb db;
        IMAGING_START(db, TestDb::Dialect(dialect));
        // The trigger needs the ImageBlobs table, so it can be created only after the database has
        // been set up.
        QVERIFY(refuseFourthChunk(db));
        utils->setDetails(5, 50);
        Image page;
        std::unique_ptr<MarkerCanvas> canvas(canvasOf(filled(120, 90, Qt::blue)));
        // Forgets dialogs from the set-up, so the count below covers this save alone.
        DialogSeam::clearHistory();
        page.saveImage(QLatin1Char('X'), canvas.get(), QStringLiteral("lost"));
        QCOMPARE(shown().size(), 1);
        QVERIFY2(shown().first().text.contains(QLatin1String("chunk refused")), qPrintable(shown().first().text));
        // By the time the fourth chunk is refused, the record and the earlier chunks have been
        // written in the same transaction. Empty tables therefore prove that it was rolled back.
        QCOMPARE(count(QStringLiteral("Images")), 0);
        QCOMPARE(count(QStringLiteral("ImageBlobs")), 0);
    }

    // A blob row already carrying the new id is replaced, so the new picture is the one shown.
    void staleBlobNeverShows_data() { addDialectRows(); }
    void staleBlobNeverShows()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(owner(5, QStringLiteral("Mr"), QStringLiteral("J"), QStringLiteral("Smith")));
        QVERIFY(patient(50, 5, QStringLiteral("Rex"), QStringLiteral("Canine")));
        // A valid picture in another colour: if the old row survived, the viewer would show green
        // instead of failing to decode.
        const QByteArray green = utils->encodeImage(filled(40, 30, Qt::green), 32);
        QVERIFY(run(QStringLiteral("INSERT INTO ImageBlobs (id, Image1, Image2, Image3, Image4, Image5) VALUES (1, ?, '', '', '', '')"),
                    {QString::fromLatin1(green)}));
        utils->setDetails(5, 50);
        Image page;
        std::unique_ptr<MarkerCanvas> canvas(canvasOf(filled(40, 30, Qt::red)));
        page.saveImage(QLatin1Char('P'), canvas.get(), QString());
        const int id = value(QStringLiteral("SELECT id FROM Images")).toInt();
        // The test means something only if the new record really gets the id planted above, so
        // this is checked first.
        QCOMPARE(id, 1);
        QCOMPARE(count(QStringLiteral("ImageBlobs"), QStringLiteral("id=?"), {id}), 1);
        QPointer<ImageView> viewer = page.showImage(id, false);
        QVERIFY(viewer);
        const QImage picture = viewer->imageMarker1->canvas()->backgroundPixmap().toImage();
        QCOMPARE(picture.size(), QSize(40, 30));
        QCOMPARE(QColor(picture.pixel(20, 15)), QColor(Qt::red));
    }

    // The id cannot be read (the sequence is not found by its name): nothing is stored.
    void unreadableIdStoresNothing()
    {
        TestDb db;
        IMAGING_START(db, TestDb::PostgreSQL);
        // The column's default refers to the sequence itself and not to its name, so the INSERT
        // still gets an id. Only looking the id up by name fails, and that after the Images row
        // has been written, so the row has to be rolled back.
        QVERIFY(run(QStringLiteral("ALTER SEQUENCE images_id_seq RENAME TO images_id_other")));
        utils->setDetails(5, 50);
        Image page;
        std::unique_ptr<MarkerCanvas> canvas(canvasOf(filled(40, 30, Qt::red)));
        page.saveImage(QLatin1Char('X'), canvas.get(), QString());
        QCOMPARE(shown().size(), 1);
        QCOMPARE(count(QStringLiteral("Images")), 0);
        QCOMPARE(count(QStringLiteral("ImageBlobs")), 0);
        QCOMPARE(count(QStringLiteral("ImageBlobs"), QStringLiteral("id=-1")), 0);
    }

    // Text past the five chunks is refused before anything is written, with a message.
    void oversizeRefused()
    {
        TestDb db;
        IMAGING_START(db, TestDb::SQLite);
        ImageRecords::NewPicture picture;
        picture.kind = QLatin1Char('X');
        picture.account = 5;
        picture.pet = 50;
        picture.date = QStringLiteral("2024-03-05");
        // One character more than five chunks can hold, the smallest text that must be refused.
        picture.full = QByteArray(ImageRecords::maxText + 1, 'a');
        const TxResult result = ImageRecords::store(picture);
        QVERIFY(!result.committed());
        QVERIFY(result.message.contains(QLatin1String("too large")));
        // No try means that no transaction was even started.
        QCOMPARE(result.tries, 0);
        // store() only returns its error; the message appears when the caller passes the result
        // on, hence exactly one here.
        utils->showTxError(result);
        QCOMPARE(shown().size(), 1);
        QCOMPARE(count(QStringLiteral("Images")), 0);
        // Without the extra character the text is exactly at the limit, which is still accepted.
        picture.full.chop(1);
        QVERIFY(ImageRecords::store(picture).committed());
        QCOMPARE(count(QStringLiteral("Images")), 1);
    }

    void lastInsertId_data() { addDialectRows(); }
    void lastInsertId()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(run(QStringLiteral("INSERT INTO Images (PetNumber, ImageType, Image, AccountNumber, Remarks) VALUES (1, 'X', '', 0, '')")));
        // A second row, so that the newest id differs from the first one the table gave out.
        QVERIFY(run(QStringLiteral("INSERT INTO Images (PetNumber, ImageType, Image, AccountNumber, Remarks) VALUES (1, 'X', '', 0, '')")));
        // The id is read straight after the INSERT, before anything else is inserted on this
        // connection.
        QCOMPARE(Image::getLastInsertId(), value(QStringLiteral("SELECT MAX(id) FROM Images")).toInt());
    }

    // The viewer's remarks and caption: stored names plain, values as typed, the remarks'
    // own markup kept and backslash-n as a break.
    void viewerText_data() { addDialectRows(); }
    void viewerText()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        // The name is stored scrambled and contains markup characters. The viewer has to restore
        // it first and escape it afterwards, so it appears as &lt;b&gt;&amp; in the remarks.
        QVERIFY(owner(7, QStringLiteral("Mr"), QStringLiteral("J"), scrambled(QStringLiteral("<b>&"))));
        QVERIFY(patient(70, 7, scrambled(QStringLiteral("Rex")), QStringLiteral("Canine"), QStringLiteral("12.25"),
                        QStringLiteral("Black & Tan"), QStringLiteral("Male"), QStringLiteral("<i>Collie</i>")));
        utils->setDetails(7, 70);
        Image page;
        std::unique_ptr<MarkerCanvas> canvas(canvasOf(filled(60, 40, Qt::yellow)));
        page.saveImage(QLatin1Char('X'), canvas.get(), QStringLiteral("a\\nb <i>x</i>"));
        page.saveImage(QLatin1Char('O'), canvas.get(), QStringLiteral("c"));
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT id FROM Images ORDER BY id")));
        QVERIFY(q.next());
        const int xray = q.value(0).toInt();
        QVERIFY(q.next());
        const int client = q.value(0).toInt();
        DialogSeam::clearHistory();

        // A QPointer, because the viewer deletes itself after closing and the pointer then becomes
        // null.
        QPointer<ImageView> viewer = page.showImage(xray, false);
        QVERIFY(viewer);
        // The typed remarks come first, then a rule, the client's line and, for a patient's
        // picture, the patient's line. Names and values are escaped, the remarks are not.
        QCOMPARE(viewer->remarks,
                 QStringLiteral("a<br>b <i>x</i><hr><b>Client:</b>&nbsp;Mr&nbsp;J&nbsp;&lt;b&gt;&amp;&nbsp;&nbsp;<b>Acc:</b>&nbsp;7"
                                "<br><b>Patient:</b>&nbsp;<em>Rex</em>&nbsp;12.25Kg&nbsp;Black &amp; Tan&nbsp;Male&nbsp;"
                                "&lt;i&gt;Collie&lt;/i&gt;&nbsp;<b>B/Day:</b>2019-05-01"));
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Rex - 2024-03-05"));
        QVERIFY(viewer->isVisible());
        // In the rendered text the escaped name reads as typed again, which shows that it was not
        // taken for a tag.
        QVERIFY(viewer->textEdit1->toPlainText().contains(QStringLiteral("Mr J <b>&")));
        QCOMPARE(viewer->imageMarker1->canvas()->size(), QSize(60, 40));

        // The first viewer has already built its text with Kg. A client's picture has no patient
        // line, so the text below carries no weight in either unit.
        settings->setValue(QStringLiteral("/Global/Weight"), QStringLiteral("lb"));
        QPointer<ImageView> clientViewer = page.showImage(client, true);
        QVERIFY(clientViewer);
        QCOMPARE(clientViewer->remarks,
                 QStringLiteral("c<hr><b>Client:</b>&nbsp;Mr&nbsp;J&nbsp;&lt;b&gt;&amp;&nbsp;&nbsp;<b>Acc:</b>&nbsp;7"));
        QCOMPARE(clientViewer->windowTitle(), QStringLiteral("Mr - 2024-03-05"));
        QVERIFY(viewer != clientViewer);

        // An id without a record gives no viewer and no message.
        QVERIFY(!page.showImage(client + 100, false));
        QVERIFY(DialogSeam::history().isEmpty());

        // Closing releases a viewer.
        clientViewer->close();
        // The viewer is deleted later, from the event loop, so the check has to keep processing
        // events until the pointer is null.
        QTRY_VERIFY(!clientViewer);
    }

    // A picture without its blob row: the viewer opens with its remarks and no picture, and
    // nothing is reported.
    void missingChunks()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        utils->setDetails(5, 50);
        // Inserted directly, so no ImageBlobs row is written. In the new table this record gets id
        // 1, which is used below.
        QVERIFY(run(QStringLiteral("INSERT INTO Images (PetNumber, ImageType, Image, AccountNumber, Remarks, DateDone) "
                                   "VALUES (50, 'X', '', 0, 'none', '2024-01-02')")));
        Image page;
        QPointer<ImageView> viewer = page.showImage(1, false);
        QVERIFY(viewer);
        QVERIFY(viewer->imageMarker1->canvas()->backgroundPixmap().isNull());
        QVERIFY(viewer->remarks.startsWith(QLatin1String("none<hr>")));
        QVERIFY(DialogSeam::history().isEmpty());
    }

    // A noise picture of two chunks comes back pixel for pixel on each dialect (1754 x 1240
    // noise without an alpha channel gives about 13.4 million characters, one chunk; 1754 x
    // 1600 gives two).
    void realBlobs_data() { addDialectRows(); }
    void realBlobs()
    {
        QFETCH(int, dialect);
        TestDb db;
        IMAGING_START(db, TestDb::Dialect(dialect));
        utils->setDetails(5, 50);
        // Noise hardly compresses, which makes the text long enough to need a second chunk.
        const QImage picture = noise(1754, 1600);
        Image page;
        std::unique_ptr<MarkerCanvas> canvas(canvasOf(picture));
        page.saveImage(QLatin1Char('X'), canvas.get(), QStringLiteral("noise"));
        QVERIFY2(shown().isEmpty(), qPrintable(shown().value(0).text));
        const int id = value(QStringLiteral("SELECT id FROM Images")).toInt();
        const int first = value(QStringLiteral("SELECT LENGTH(Image1) FROM ImageBlobs WHERE id=?"), {id}).toInt();
        const int second = value(QStringLiteral("SELECT LENGTH(Image2) FROM ImageBlobs WHERE id=?"), {id}).toInt();
        // The second chunk may be used only once the first is full.
        QCOMPARE(first, ImageRecords::chunkSize);
        QVERIFY(second > 0);
        QCOMPARE(value(QStringLiteral("SELECT LENGTH(Image3) FROM ImageBlobs WHERE id=?"), {id}).toInt(), 0);
        qInfo("image text of the noise canvas: %d characters", first + second);
        QPointer<ImageView> viewer = page.showImage(id, false);
        QVERIFY(viewer);
        // QImage compares the format along with the pixels, so the picture from the pixmap is
        // converted before it is compared.
        const QImage back = viewer->imageMarker1->canvas()->backgroundPixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(back.size(), picture.size());
        QVERIFY(back == picture);
    }
};

CLINOVA_TEST_MAIN(TestImageRecords)
#include "tst_imagerecords.moc"

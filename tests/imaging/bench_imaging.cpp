// Imaging speed on generated data: the listing of Image::update() for a patient selection and
// the five chunk reads of showImage, each as the bare statement and through the page, with the
// indexes Images(PetNumber, AccountNumber) and ImageBlobs(id) of the schema. A benchmark: it
// prints medians (environment CLINOVA_BENCH_IMAGES sets the number of records, default 20000).
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>

#include "image.h"
#include "imagerecords.h"
#include "imagingfixture.h"

using namespace ClientDocFixture;
using namespace ImagingFixture;

namespace {
// Odd on purpose of the median: with 101 values sorted, index 50 has 50 values on either side.
constexpr int runs = 101;

// Takes the list by value because sorting reorders it, and the caller's list keeps its run order.
// The list must not be empty; for an even count it gives the upper of the two middle values.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// An unset, non-numeric, zero or negative variable falls back to 20000, as the Qt call gives 0
// when it cannot read a number.
int recordCount()
{
    const int n = qEnvironmentVariableIntValue("CLINOVA_BENCH_IMAGES");
    return n > 0 ? n : 20000;
}
} // namespace

class BenchImaging : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every data row, so each dialect is released before the next one
    // starts.
    void cleanup() { release(); }

    void listingAndChunks_data()
    {
        QTest::addColumn<int>("dialect");
        // The dialect travels as an int and is cast back after QFETCH, so the enum needs no
        // metatype registration.
        QTest::newRow("SQLite") << int(TestDb::SQLite);
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
    }
    void listingAndChunks()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        const int records = recordCount();
        const int patients = records / 5;
        // Five pictures a patient on average, one in ten a client picture; a real thumbnail
        // and a small full picture.
        const QString thumbnail = QString::fromLatin1(utils->encodeImage(noise(100, 77), 32));
        const QString full = QString::fromLatin1(utils->encodeImage(noise(40, 30), 32));
        QElapsedTimer load;
        load.start();
        // The fixed seed makes the data and the later picks repeatable for a given record count,
        // so the dialects are measured on the same rows.
        QRandomGenerator random(11);
        // All rows go in under one transaction; a failed insert leaves it uncommitted and the
        // check below ends the test before any timing.
        const TxResult filled = Db::transact([&](DbWork& w) {
            QSqlQuery image(w.database());
            image.prepare(QStringLiteral("INSERT INTO Images (PetNumber, DateDone, ImageType, Remarks, Image, AccountNumber) "
                                         "VALUES (?, ?, ?, '', ?, ?)"));
            QSqlQuery blob(w.database());
            blob.prepare(QStringLiteral("INSERT INTO ImageBlobs (id, Image1, Image2, Image3, Image4, Image5) "
                                        "VALUES (?, ?, '', '', '', '')"));
            for (int i = 1; i <= records; ++i) {
                const bool client = random.bounded(10) == 0;
                const int pet = 1 + int(random.bounded(patients));
                image.addBindValue(client ? 0 : pet);
                image.addBindValue(QStringLiteral("2024-01-02"));
                image.addBindValue(QString(QLatin1Char("XPLDO"[client ? 4 : random.bounded(4)])));
                image.addBindValue(thumbnail);
                // A client picture has PetNumber 0 and an account instead. Pets 6 and 7 both give
                // account 4, so two patients share its pictures; with 20000 records a selection
                // lists about 4.5 own pictures plus one of the client.
                image.addBindValue(client ? pet / 2 + 1 : 0);
                if (!image.exec())
                    return w.failQuery(image);
                // The counter is the blob id, so ids 1 to records exist without gaps and any
                // random pick below finds a row.
                blob.addBindValue(i);
                blob.addBindValue(full);
                if (!blob.exec())
                    return w.failQuery(blob);
            }
            return true;
        });
        QVERIFY2(filled.committed(), qPrintable(filled.error.text()));
        qInfo("%s: %d records, %d patients loaded in %.1f s", QTest::currentDataTag(), records, patients,
              load.nsecsElapsed() / 1e9);

        QList<double> listing, update, chunks, chunkSql;
        Image page;
        for (int run = 0; run < runs; ++run) {
            const int pet = 1 + int(random.bounded(patients));
            // Must stay the same formula as in the loading loop, or the client pictures would not
            // match.
            const int account = pet / 2 + 1;
            QElapsedTimer timer;
            timer.start();
            QSqlQuery q;
            q.prepare(QStringLiteral("SELECT DateDone, ImageType, id FROM Images "
                                     "WHERE PetNumber=? OR (PetNumber=0 AND AccountNumber=?) ORDER BY id"));
            q.addBindValue(pet);
            q.addBindValue(account);
            QVERIFY(q.exec());
            int rows = 0;
            // Walking the whole result puts the fetching of the rows into the measured time.
            while (q.next())
                ++rows;
            listing << timer.nsecsElapsed() / 1e6;

            // The selection reaches update() through utils, set before the timer restarts.
            utils->accountNumber = account;
            utils->patientNumber = pet;
            timer.restart();
            page.update();
            update << timer.nsecsElapsed() / 1e6;

            const int id = 1 + int(random.bounded(records));
            timer.restart();
            for (int n = 1; n <= 5; ++n) {
                QSqlQuery chunk;
                // A column name cannot be bound, so each chunk needs its own statement and its
                // prepare is timed too.
                chunk.prepare(QStringLiteral("SELECT Image%1 FROM ImageBlobs WHERE id=?").arg(n));
                chunk.addBindValue(id);
                QVERIFY(chunk.exec());
                chunk.next();
            }
            chunkSql << timer.nsecsElapsed() / 1e6;
            timer.restart();
            const QByteArray joined = ImageRecords::readChunks(id);
            chunks << timer.nsecsElapsed() / 1e6;
            // Image2 to Image5 were stored empty, so the joined chunks must be exactly as long as
            // the one full picture.
            QCOMPARE(joined.size(), qsizetype(full.size()));
        }
        qInfo("%s listing statement: median %.3f ms; Image::update() (listing, thumbnails read and decoded): "
              "median %.3f ms",
              QTest::currentDataTag(), median(listing), median(update));
        qInfo("%s five chunk statements: median %.3f ms; ImageRecords::readChunks: median %.3f ms (%d runs)",
              QTest::currentDataTag(), median(chunkSql), median(chunks), runs);
    }
};

CLINOVA_TEST_MAIN(BenchImaging)
#include "bench_imaging.moc"

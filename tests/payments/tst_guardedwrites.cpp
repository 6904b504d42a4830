// The writes that store a row naming a client or a patient, each after a second station (its own
// connection) merged the client into another or purged it, between the station's reading of
// the client and its write, on each dialect: the diary booking, the queue entry with its weight,
// the vaccination, the client's and the patient's picture, the label and the label's remarks
// lines added to the pending invoice, and the patient purge. The write is refused with the
// message to load the client again and stores nothing, or (a label of an invoice that moved with
// its client) goes to the invoice where it is now; no row is left naming a client or patient
// that is gone, and the books agree.
#include <QtTest>

#include "accountguard.h"
#include "clientdocuments.h"
#include "dbtransaction.h"
#include "diarybook.h"
#include "imagerecords.h"
#include "invariants.h"
#include "purgerun.h"
#include "queuekind.h"
#include "queuestore.h"
#include "recordmerge.h"
#include "secondstation.h"
#include "stationlines.h"
#include "utility.h"
#include "vaccinationstore.h"

using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

namespace {
// The second station: its own connection to the test's database.
struct SecondStation : SecondConnection {
    using SecondConnection::SecondConnection;
    // Client 42 folded into 43, or purged (its patient purged first, as the tools panel does).
    bool change(const QString& what)
    {
        if (what == QLatin1String("merge"))
            return Db::transact([](DbWork& w) { return RecordMerge::mergeClients(w, 42, 43); }, db).committed();
        return Db::transact(
                   [](DbWork& w) {
                       return w.exec(QStringLiteral("UPDATE Patient SET Status='X' WHERE AccountNumber=42"));
                   },
                   db)
                   .committed()
            && PurgeRun::purge(42, db).committed();
    }
};

// The rows that name a client or a patient without its Owner or Patient row.
QStringList orphans()
{
    struct Named {
        const char* table;
        const char* account; // null: the table names no client
    };
    const Named tables[] = {{"Diary", "AccountNumber"},     {"ConsultQ", "AccountNumber"},
                            {"HospitalQ", "AccountNumber"}, {"TheatreQ", "AccountNumber"},
                            {"RxQ", "AccountNumber"},       {"MiscQ", "AccountNumber"},
                            {"Images", "AccountNumber"},    {"Invoice", "AccountNumber"},
                            {"VacHistory", nullptr},        {"WeightHistory", nullptr},
                            {"InvoiceItem", nullptr}};
    QStringList found;
    for (const Named& t : tables) {
        QString where =
            QStringLiteral("(x.PetNumber > 0 AND NOT EXISTS (SELECT 1 FROM Patient p WHERE p.PetNumber=x.PetNumber))");
        if (t.account)
            where += QStringLiteral(" OR (x.AccountNumber > 0 AND NOT EXISTS "
                                    "(SELECT 1 FROM Owner o WHERE o.AccountNumber=x.AccountNumber))");
        const int rows =
            value(QStringLiteral("SELECT COUNT(*) FROM %1 x WHERE %2").arg(QLatin1String(t.table), where)).toInt();
        if (rows != 0)
            found << QStringLiteral("%1: %2 rows").arg(QLatin1String(t.table)).arg(rows);
    }
    return found;
}

DispenseStore::Line remarks(const QString& text)
{
    DispenseStore::Line line;
    line.vet = QStringLiteral("AB");
    line.description = text;
    line.category = QStringLiteral("Remarks");
    line.date = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    return line;
}
} // namespace

class TestGuardedWrites : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ClientDocFixture::release();
        Clock::reset();
    }

    // The page shows client 42 with Rex (420); another station merges 42 into 43 or purges 42;
    // then the station writes for 42 and Rex.
    void writeAfterAMergeOrPurge_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("refused");
        const QPair<const char*, TestDb::Dialect> dialects[] = {{"SQLite", TestDb::SQLite},
                                                                {"MariaDB", TestDb::MySQL},
                                                                {"PostgreSQL", TestDb::PostgreSQL}};
        const char* const writes[] = {"diary booking",   "queue entry", "vaccination",   "client picture",
                                      "patient picture", "label",       "label remarks", "patient purge"};
        for (const auto& d : dialects)
            for (const char* write : writes)
                for (const char* other : {"merge", "purge"}) {
                    // A label of the pending invoice goes with the invoice, which the merge moved.
                    const bool moved = QByteArray(write).startsWith("label") && QByteArray(other) == "merge";
                    QTest::addRow("%s %s after a %s", d.first, write, other)
                        << int(d.second) << QString::fromLatin1(write) << QString::fromLatin1(other) << !moved;
                }
    }
    void writeAfterAMergeOrPurge()
    {
        QFETCH(int, dialect);
        QFETCH(QString, write);
        QFETCH(QString, other);
        QFETCH(bool, refused);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        // Rex's pending invoice, stored before (a consultation: no stock).
        const DispenseStore::Result pending =
            DispenseStore::store(StationLines::request(42, 420),
                                 {StationLines::line("Consult", "C1", "Consultation", 1, 0)});
        QVERIFY(pending.committed());
        const int items = count(QStringLiteral("InvoiceItem"));

        SecondStation station(db);
        QVERIFY(station.change(other));
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=42")), 0);

        DialogSeam::clearHistory();
        TxResult result;
        if (write == QLatin1String("diary booking")) {
            result = DiaryBook::book(QDate(2026, 12, 2), {QTime(9, 0), QTime(9, 15)}, 42, 420, QStringLiteral("AB"),
                                     QStringLiteral("Yearly check-up"));
            QCOMPARE(count(QStringLiteral("Diary")), refused ? 0 : 2);
        } else if (write == QLatin1String("queue entry")) {
            QueueStore::NewEntry e;
            e.kind = QueueKind::Consult;
            e.vet = QStringLiteral("AB");
            e.surname = QStringLiteral("Smith");
            e.account = 42;
            e.petName = QStringLiteral("Rex");
            e.pet = 420;
            e.complaint = QStringLiteral("Limping");
            e.weight = QStringLiteral("31.5");
            e.today = today;
            result = QueueStore::add(e);
            QCOMPARE(count(QStringLiteral("ConsultQ")), 0);
            QCOMPARE(count(QStringLiteral("WeightHistory")), 0);
        } else if (write == QLatin1String("vaccination")) {
            VaccinationStore::Entry e;
            e.done = today;
            e.vaccine = QStringLiteral("SPECULATIVE");
            result = VaccinationStore::insert(42, 420, e);
            QCOMPARE(count(QStringLiteral("VacHistory")), 0);
        } else if (write.endsWith(QLatin1String("picture"))) {
            ImageRecords::NewPicture picture;
            picture.kind = write.startsWith(QLatin1String("client")) ? QLatin1Char('O') : QLatin1Char('X');
            picture.account = 42;
            picture.pet = 420;
            picture.date = today;
            picture.thumbnail = "thumbnail";
            picture.full = "picture";
            result = ImageRecords::store(picture);
            QCOMPARE(count(QStringLiteral("Images")), 0);
            QCOMPARE(count(QStringLiteral("ImageBlobs")), 0);
        } else if (write == QLatin1String("label")) {
            result =
                ClientDocuments::recordLabel(Clock::today(), QStringLiteral("One tablet twice a day"), pending.number);
            QCOMPARE(count(QStringLiteral("Labels")), refused ? 0 : 1);
        } else if (write == QLatin1String("label remarks")) {
            result =
                DispenseStore::append(pending.number, 420, {remarks(QStringLiteral("One tablet twice a day"))}, true);
            QCOMPARE(count(QStringLiteral("InvoiceItem")), refused ? 0 : items + 1);
        } else {
            QVERIFY(write == QLatin1String("patient purge"));
            DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
                if (r.text.contains(QLatin1String("Confirm that you will purge Patient")))
                    return 0; // "&Yes"
                if (r.text.contains(QLatin1String("print a history first")))
                    return 1; // "&No"
                return QVariant();
            });
            utils->setDetails(42, 420);
            utils->purgePatient();
            const bool told = !DialogSeam::history().isEmpty() && DialogSeam::last().text == AccountGuard::goneText();
            QVERIFY2(told,
                     qPrintable(DialogSeam::history().isEmpty() ? QStringLiteral("nothing shown")
                                                                : DialogSeam::last().text));
            // Rex, now 43's after a merge, keeps his status.
            QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("PetNumber=420 AND Status='X'")), 0);
            result.outcome = TxResult::Failed;
            result.message = AccountGuard::goneText();
        }
        if (refused) {
            QVERIFY(!result.committed());
            QCOMPARE(result.message, AccountGuard::goneText());
        } else {
            QVERIFY2(result.committed(), qPrintable(result.error.text() + result.message));
            QCOMPARE(
                value(QStringLiteral("SELECT AccountNumber FROM Invoice WHERE MyNumber=?"), {pending.number}).toInt(),
                43);
        }
        const QStringList left = orphans();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }
};

CLINOVA_TEST_MAIN(TestGuardedWrites)
#include "tst_guardedwrites.moc"

// Benchmark of the appointment book's refresh and of opening the document manager, on ten years
// of generated rows (300k Diary rows of six vets, 200k Documents), SQLite and MariaDB. Prints
// medians: the page's own call and the bare statements it runs (the floor).
//
// A CTest test with the label "bench", which the default test run leaves out. The scale
// can be lowered with BENCH_SCALE (a fraction, default 1).
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>

#include "diary.h"
#include "diarybook.h"
#include "diaryfixture.h"
#include "documentmanager.h"

using namespace ClientDocFixture;
using namespace DiaryFixture;

namespace {
// The list is taken by value, so sorting leaves the caller's untouched. An even count gives the
// upper of the two middle values: of 20 runs the eleventh smallest, index 10. An empty list gives
// 0 instead of a read past its end.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Times each call of body by itself, in nanoseconds turned into fractions of a millisecond. The
// first call counts like the others; if cold caches make it slow, the median hardly moves, as a
// mean would.
template <typename F>
double medianMs(int runs, F body)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        times << t.nsecsElapsed() / 1e6;
    }
    return median(times);
}

// Inserts rows in batches of multi-row statements inside one transaction.
bool insertRows(const QString& head, int columns, int rows, const std::function<QVariantList(int)>& row)
{
    // One transaction spans all batches, because a commit for each statement would slow the
    // loading down badly. A failed batch returns before the commit at the end.
    DbTransaction tx;
    if (!tx.isActive())
        return false;
    // The widest caller has 12 columns, so a statement binds at most 6000 values. Databases limit
    // the placeholders of one statement; check that before raising the batch.
    const int batch = 500;
    for (int first = 0; first < rows; first += batch) {
        const int n = qMin(batch, rows - first);
        QStringList groups;
        // For 5 columns this is (?,?,?,?,?). Values are bound by position, so row() must return
        // exactly that many, in the column order of head.
        const QString one = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        for (int i = 0; i < n; ++i)
            groups << one;
        QSqlQuery q;
        q.prepare(head + groups.join(QLatin1Char(',')));
        for (int i = 0; i < n; ++i)
            for (const QVariant& v : row(first + i))
                q.addBindValue(v);
        if (!q.exec()) {
            qWarning("%s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return tx.commit();
}
} // namespace

class BenchDiary : public QObject
{
    Q_OBJECT
private slots:
    void tenYears_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("SQLite") << int(TestDb::SQLite);
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
    }
    void tenYears()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        // Only the Diary and Documents rows are scaled. The scale must leave at least one day:
        // text that is not a number reads as 0, no booking is made and the count check further
        // down fails.
        const double scale = qEnvironmentVariableIsSet("BENCH_SCALE") ? qgetenv("BENCH_SCALE").toDouble() : 1.0;
        const QStringList vets{"AB", "CD", "EF", "GH", "IJ", "KL"};
        for (const QString& v : vets)
            QVERIFY(addOperator(v.toLower(), v, QStringLiteral("Y")));
        // Accounts run from 100 to 5099, patients from 1000 to 8999. Patient i belongs to account
        // 100 + i % 5000, so the first 3000 clients have two patients. The 5000 is written out in
        // the generators below and has to follow a change here.
        const int clients = 5000, patients = 8000;
        QElapsedTimer made;
        made.start();
        QVERIFY(insertRows(QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,TelWork,Cell,Notes) VALUES "),
                           12, clients, [](int i) {
                               return QVariantList{i + 100, QStringLiteral("Surname%1").arg(i), QStringLiteral("A"), QStringLiteral("Mr"),
                                                   QString(""), QString(""), QString(""), QString(""), QString(""), QString(""), QString(""), QString("")};
                           }));
        QVERIFY(insertRows(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) VALUES "),
                           9, patients, [](int i) {
                               return QVariantList{i + 1000, 100 + i % 5000, QStringLiteral("Pet%1").arg(i), QString(""), QString(""),
                                                   QString("Canine"), QString(""), QString(""), QString("A")};
                           }));
        // Diary: 3652 days x 6 vets x 14 bookings = 306768 rows at the day's 15-minute slots.
        const QDate first(2017, 1, 1);
        const int days = int(3652 * scale);
        const int perVetDay = 14;
        const int diaryRows = days * int(vets.size()) * perVetDay;
        QVERIFY(insertRows(QStringLiteral("INSERT INTO Diary (Entry,AccountNumber,PetNumber,Vet,Complaint) VALUES "), 5, diaryRows,
                           [&](int i) {
                               // The running row number is split with the slot changing fastest.
                               // Row 100 is slot 2 of vet 1 (CD) on day 1, because 100 = 84 + 14 +
                               // 2. The 6 must stay the number of vets.
                               const int slot = i % perVetDay;
                               const int vet = (i / perVetDay) % 6;
                               const int day = i / (perVetDay * 6);
                               // The account is worked out from the patient by the same rule as in
                               // the Patient rows, so each booking names a patient with its own
                               // client.
                               const int pet = int(QRandomGenerator::global()->bounded(patients));
                               // Slots 0 to 9 run from 07:30 to 09:45. From slot 10 on five hours
                               // are added, which gives 15:00 to 15:45.
                               return QVariantList{DiaryBook::entryText(first.addDays(day), QTime(7, 30).addSecs(slot * 15 * 60 + (slot >= 10 ? 5 * 3600 : 0))),
                                                   100 + pet % 5000, 1000 + pet, vets[vet], QStringLiteral("Annual vaccination and check-up")};
                           }));
        // Documents: 200k rows, 1% "General", 3% "PATIENT" (sent SMS), the rest "Patient", ~500 bytes each.
        const int documentRows = int(200000 * scale);
        const QString body = QStringLiteral("<html><body><h2>Hospital sheet</h2><p>") + QString(420, QLatin1Char('x')) + QStringLiteral("</p></body></html>");
        QVERIFY(insertRows(QStringLiteral("INSERT INTO Documents (Title,Category,PetNumber,Vet,Context,Contents) VALUES "), 6, documentRows,
                           [&](int i) {
                               // The General test comes first, so row 3300, a multiple of both 100
                               // and 33, is General. The two spellings of Patient make the
                               // case-blind comparison matter.
                               const char* category = i % 100 == 0 ? "General" : i % 33 == 0 ? "PATIENT" : "Patient";
                               return QVariantList{QStringLiteral("Hospital %1").arg(i), QString::fromLatin1(category), 1000 + i % patients,
                                                   QStringLiteral("AB"), QString(""), body};
                           }));
        // Fresh statistics after the bulk load let the planner choose its indexes by the real row
        // counts, so that the timings are of a realistic plan.
        if (dialect == TestDb::SQLite)
            run(QStringLiteral("ANALYZE"));
        else
            run(QStringLiteral("ANALYZE TABLE Diary, Documents, Owner, Patient"));
        std::printf("%s: generated %d Diary and %d Documents rows in %.1f s\n", qPrintable(TestDb::dialectName(TestDb::Dialect(dialect))),
                    diaryRows, documentRows, made.elapsed() / 1000.0);

        // The appointment book's refresh on a full day of the vet, as the stations run it.
        settings->setValue(QStringLiteral("/Global/Initials"), QStringLiteral("CD"));
        Diary page;
        page.diaryDate = first.addDays(days / 2);
        page.vetChanged();
        const double refresh = medianMs(200, [&] { page.updateDiaryDisplay(); });
        QList<DiaryBooking> bookings;
        const double refreshFloor = medianMs(200, [&] { DiaryBook::readDay(QStringLiteral("CD"), page.diaryDate, &bookings); });
        // The same list is passed to all 200 runs, so 14 also shows that readDay replaces the old
        // contents; appending would give 2800. It proves too that the timed day was a full one.
        QCOMPARE(bookings.size(), perVetDay);

        // Opening the document manager for a patient (caption, tree, no Contents).
        utils->setDetails(100 + 4321 % 5000, 1000 + 4321);
        int shown = 0;
        // A run covers building the dialog, counting its rows and destroying it. The count
        // restarts in each run, so it ends as that of the last one and not as a sum.
        const double open = medianMs(20, [&] {
            DocumentManager dialog;
            shown = 0;
            for (QTreeWidgetItem* b : {dialog.generalBranch, dialog.clinicalBranch, dialog.patientBranch})
                shown += b->childCount();
        });
        // The tree's two statements, each alone: the patient's rows (PetNumber index) and the
        // "General" and "Clinical" rows of every patient (the category index; MySQL compares
        // without regard to case).
        const char* const tree[2] = {"SELECT Category, Title, Vet, id FROM Documents WHERE PetNumber = ? AND UPPER(Category) = 'PATIENT'",
                                     dialect == TestDb::MySQL
                                         ? "SELECT Category, Title, Vet, id FROM Documents WHERE Category IN ('GENERAL', 'CLINICAL')"
                                         : "SELECT Category, Title, Vet, id FROM Documents WHERE UPPER(Category) IN ('GENERAL', 'CLINICAL')"};
        double treeFloor[2];
        for (int part = 0; part < 2; ++part) {
            treeFloor[part] = medianMs(20, [&] {
                QSqlQuery q;
                q.setForwardOnly(true);
                q.prepare(QString::fromLatin1(tree[part]));
                if (part == 0)
                    q.addBindValue(1000 + 4321);
                q.exec();
                // Reading to the end makes fetching part of the time; SQLite finds its rows only
                // as they are stepped through.
                while (q.next()) {
                }
            });
        }
        const double openFloor = treeFloor[0] + treeFloor[1];
        std::printf("%s: updateDiaryDisplay median %.3f ms (readDay statement alone %.3f ms)\n",
                    qPrintable(TestDb::dialectName(TestDb::Dialect(dialect))), refresh, refreshFloor);
        std::printf("%s: DocumentManager open median %.2f ms for %d rows shown (tree statements alone %.2f ms: "
                    "patient's rows %.2f ms, General and Clinical rows %.2f ms)\n",
                    qPrintable(TestDb::dialectName(TestDb::Dialect(dialect))), open, shown, openFloor, treeFloor[0], treeFloor[1]);
        std::fflush(stdout);
    }
};

CLINOVA_TEST_MAIN(BenchDiary)
#include "bench_diary.moc"

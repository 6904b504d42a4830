// Benchmark of the merges and the log-on rights on generated data, on each dialect: the median
// of a confirmed client merge and patient merge of a typical client (about 20 Journal rows, 3
// invoices) through Utility::mergeClients / Utility::mergePatients (both clicks, the boxes
// answered through the seam), of a client merge of an account with 3,000 Journal rows, and of
// Tools::checkPermissions; each beside the median of its bare statements (the floor). The merges
// are measured twice: on the schema as it is, and with indexes on Diary(AccountNumber),
// Diary(PetNumber) and Images(AccountNumber) added for the run, since those tables have none for
// these columns and the merges' updates then read the whole table.
// Scale: CLINOVA_BENCH_CLIENTS clients (default 10000, two patients each, 20 Journal rows and 3
// invoices each), CLINOVA_BENCH_DIARY appointments (default 300000) and CLINOVA_BENCH_IMAGES
// pictures (default 100000). Prints; asserts only that the operations worked.
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPushButton>
#include <algorithm>

#include "../clinical/clinicalfixture.h"
#include "benchrows.h"
#include "recordmerge.h"
#include "tools.h"

using namespace ClinicalFixture;

namespace {
// Reads a positive scale from the environment. qEnvironmentVariableIntValue gives 0 for a variable
// that is unset or not a number, so those cases, and zero or a negative number, all end at the
// fallback.
int setting(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

// The two merge rounds in mergesAndRights() use up clients 0 to 337 (169 a round) and the last
// client is the large account, so a scale below 339 would make the typical pairs run into it.
int clients()
{
    return setting("CLINOVA_BENCH_CLIENTS", 10000);
}

// The total for the large account, not an addition: generate() gives it the usual 20 rows first
// and then inserts largeJournal - 20 = 2980 more.
constexpr int largeJournal = 3000;

// Account numbers 1000 + i, pet numbers 100000 + 2i and + 2i + 1, invoice numbers 1000000 + 3i
// + k; the large account is the last one, with 3,000 Journal rows.
struct Practice {
    int first = 1000;
    // With the default 10000 clients this is account 10999. It follows the scale, so generate()
    // and merges() agree on it only while the environment stays unchanged during the run.
    int large() const { return first + clients() - 1; }
    int account(int i) const { return first + i; }
    // The first of the client's two patients. The invoices, appointments, pictures and histories
    // hang on this one; the second, at pet(i) + 1, is the "Merchandise" row.
    int pet(int i) const { return 100000 + 2 * i; }
};

// Fills the empty tables inside one transaction. Every step is chained with &&, so the first
// failure skips all later ones, the COMMIT included, and the caller gets false. The row generators
// compute each key from the row index alone, which keeps the tables consistent without reading
// anything back.
bool generate(TestDb::Dialect dialect, const Practice& p)
{
    const int n = clients();
    const int diary = setting("CLINOVA_BENCH_DIARY", 300000);
    const int images = setting("CLINOVA_BENCH_IMAGES", 100000);
    bool ok = run(QStringLiteral("BEGIN"));
    ok = ok
        && BenchRows::insert(QStringLiteral("INSERT INTO Owner (AccountNumber, Surname, Initials, Title, PhysAddr, PostalAddr, "
                                     "Email, IDno, TelHome, TelWork, Cell, Notes, VatNo) VALUES "),
                      n,
                      [&](int i) {
                          return QStringLiteral("(%1, 'Client%2', 'A', 'Mr', '', '', '', '', '', '', '', '', '')")
                              .arg(p.account(i))
                              .arg(i);
                      })
        && BenchRows::insert(QStringLiteral("INSERT INTO Patient (PetNumber, AccountNumber, Name, IDno, Breed, Species, Sex, "
                                     "Colour, Status) VALUES "),
                      2 * n,
                      [&](int i) {
                          // Two consecutive rows share a client through i / 2: row 7 is pet 100007
                          // of client 3 (account 1003), and being odd it is named "Merchandise";
                          // row 6 is that client's "Pet6".
                          return QStringLiteral("(%1, %2, '%3', '', '', '', '', '', 'A')")
                              .arg(100000 + i)
                              .arg(p.account(i / 2))
                              .arg(i % 2 ? QStringLiteral("Merchandise") : QStringLiteral("Pet%1").arg(i));
                      })
        // 3 invoices per client, two lines each, on the first pet.
        && BenchRows::insert(QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, PetNumber, AccountNumber, Status) VALUES "),
                      3 * n,
                      [&](int i) {
                          return QStringLiteral("(%1, '%2', %3, %4, 'C')")
                              .arg(1000000 + i)
                              .arg(BenchRows::day(i))
                              .arg(p.pet(i / 3))
                              .arg(p.account(i / 3));
                      })
        && BenchRows::insert(QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, PetNumber, Vet, Quantity, "
                                     "Category, Code, UnitOfMeasure, UnitOfMeasure_A, Price, Discount, Description, "
                                     "Description_A, Tax1, Tax2, Batch, Expiry) VALUES "),
                      6 * n,
                      [&](int i) {
                          // Six rows per client: i / 2 picks the invoice and i / 6 the client. Row
                          // 20 belongs to invoice 1000010 and pet(3), and that invoice was given
                          // to client 10 / 3 = 3 as well. The two divisions must stay in step with
                          // the three invoices per client above.
                          return QStringLiteral("('%1', %2, %3, 'JvW', 1, 'Consult', 'C1', 'ea', '', 50.25, 0, "
                                                "'Consultation', '', 'Y', 'N', '', '')")
                              .arg(BenchRows::day(i / 2))
                              .arg(1000000 + i / 2)
                              .arg(p.pet(i / 6));
                      })
        // 20 Journal rows per client: the 3 invoices, receipts and interest.
        && BenchRows::insert(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, "
                                     "Rounding, Status) VALUES "),
                      20 * n,
                      [&](int i) {
                          // k is the row's place within its client and c the client. Places 0 to 2
                          // are the invoices and reuse their numbers; of the rest, the multiples
                          // of 3 (3, 6, up to 18) become "IA" and the others "R". Client 2 at
                          // place 1 is row 41, code "I", number 1000007.
                          const int k = i % 20;
                          const int c = i / 20;
                          const char* code = k < 3 ? "I" : k % 3 ? "R" : "IA";
                          const int number = k < 3 ? 1000000 + 3 * c + k : 3000000 + i;
                          return QStringLiteral("(%1, '%2', '%3', %4, %5, 0, 'C')")
                              .arg(p.account(c))
                              .arg(QLatin1String(code))
                              .arg(BenchRows::day(i))
                              .arg(k < 3 ? QStringLiteral("100.25") : QStringLiteral("-10.00"))
                              .arg(number);
                      })
        && BenchRows::insert(QStringLiteral("INSERT INTO Receipt (MyNumber, MyDate, AccountNumber, CashAmount, PayRef) VALUES "),
                      n,
                      [&](int i) {
                          // The + 4 points at place 4 of the client's Journal rows, an "R" row
                          // since 4 % 3 is not 0, so the receipt and that row carry the same
                          // number: for client 1, 3000024. If the Journal pattern above changes,
                          // this offset has to change with it.
                          return QStringLiteral("(%1, '%2', %3, 10.00, '')").arg(3000000 + 20 * i + 4).arg(BenchRows::day(i)).arg(p.account(i));
                      })
        // The large account: 3,000 Journal rows more.
        && BenchRows::insert(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, "
                                     "Rounding, Status) VALUES "),
                      largeJournal - 20,
                      [&](int i) {
                          return QStringLiteral("(%1, '%2', '%3', 12.50, %4, 0, 'C')")
                              .arg(p.large())
                              .arg(i % 2 ? QStringLiteral("R") : QStringLiteral("I"))
                              .arg(BenchRows::day(i))
                              .arg(5000000 + i);
                      })
        && BenchRows::insert(QStringLiteral("INSERT INTO Diary (Entry, AccountNumber, PetNumber, Vet, Complaint) VALUES "), diary,
                      [&](int i) {
                          // Appointments lie 15 minutes apart, so 96 of them make a day. The
                          // product is taken in 64 bits because a larger CLINOVA_BENCH_DIARY, from
                          // about 2.4 million, would overflow an int.
                          const QDateTime at = QDateTime(QDate(2014, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 900);
                          return QStringLiteral("('%1', %2, %3, 'V%4', 'Check-up')")
                              .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                              .arg(p.account(i % n))
                              .arg(p.pet(i % n))
                              .arg(i % 6);
                      })
        && BenchRows::insert(QStringLiteral("INSERT INTO Images (AccountNumber, PetNumber, ImageType, DateDone, Remarks, Image) "
                                     "VALUES "),
                      images,
                      [&](int i) {
                          return QStringLiteral("(%1, %2, 'P', '%3', '', '%4')")
                              .arg(p.account(i % n))
                              .arg(p.pet(i % n))
                              .arg(BenchRows::day(i))
                              .arg(QString(400, QLatin1Char('A')));
                      })
        && BenchRows::insert(QStringLiteral("INSERT INTO VacHistory (PetNumber, Code, DateDone, DateDue, Status) VALUES "), 3 * n,
                      [&](int i) { return QStringLiteral("(%1, 'V1', '%2', '%2', 'N')").arg(p.pet(i % n)).arg(BenchRows::day(i)); })
        && BenchRows::insert(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES "), 5 * n,
                      [&](int i) { return QStringLiteral("(%1, 20.5, '%2')").arg(p.pet(i % n)).arg(BenchRows::day(i)); })
        && BenchRows::insert(QStringLiteral("INSERT INTO Documents (Title, Category, PetNumber, Vet, Contents) VALUES "), 2 * n,
                      [&](int i) { return QStringLiteral("('Sheet', 'Patient', %1, 'JvW', '')").arg(p.pet(i % n)); })
        && BenchRows::insert(QStringLiteral("INSERT INTO Interest (AccountNumber, MyDate, D30) VALUES "), n,
                      [&](int i) { return QStringLiteral("(%1, '%2', 1.50)").arg(p.account(i)).arg(BenchRows::day(i)); })
        && BenchRows::insert(QStringLiteral("INSERT INTO ConsultQ (Vet, Surname, AccountNumber, PetName, PetNumber, Danger, "
                                     "Complaint, Status, MyDate) VALUES "),
                      40,
                      [&](int i) {
                          // These rows belong to clients 0 to 39, which the first round of
                          // merges() uses for its first twenty client merges.
                          return QStringLiteral("('JVW', 'Client%1', %2, 'Pet', %3, 'N', 'Limping', 'O', '2024-03-05')")
                              .arg(i)
                              .arg(p.account(i))
                              .arg(p.pet(i));
                      });
    // Ten operators with the full grant of every class (38 "Utility" rows among 91).
    ok = ok
        && BenchRows::insert(QStringLiteral("INSERT INTO Permissions (Operator, Class, Description) VALUES "), 10 * 91,
                      [&](int i) {
                          // Row 300 is operator 300 / 91 = 3 with k = 27, hence ('Vet3',
                          // 'Utility', 'Backup'). All 38 "Utility" rows of an operator repeat that
                          // one description, and the other 53 are "Dispense".
                          const int k = i % 91;
                          return QStringLiteral("('Vet%1', '%2', 'Right %3')")
                              .arg(i / 91)
                              .arg(k < 38 ? QStringLiteral("Utility") : QStringLiteral("Dispense"))
                              .arg(k < 38 ? QStringLiteral("Backup") : QString::number(k));
                      });
    // The rows are committed before the statistics are gathered, so that the planner works from
    // the filled tables during the timed runs. MySQL needs its tables named; the other two
    // dialects analyze the whole database with the bare statement.
    ok = ok && run(QStringLiteral("COMMIT"));
    if (dialect == TestDb::PostgreSQL)
        ok = ok && run(QStringLiteral("ANALYZE"));
    else if (dialect == TestDb::MySQL)
        ok = ok && run(QStringLiteral("ANALYZE TABLE Journal, Invoice, InvoiceItem, Patient, Receipt, Diary, Images"));
    else
        ok = ok && run(QStringLiteral("ANALYZE"));
    return ok;
}

// Both values are in milliseconds.
struct Timing {
    double median = 0;
    double p90 = 0;
};

// Runs `runs` timed runs, `prepare` untimed before each.
Timing measure(int runs, const std::function<void(int)>& prepare, const std::function<void(int)>& operation)
{
    // One entry per run, in milliseconds. The list is read by index after sorting, so runs must be
    // at least 1.
    QList<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        // An empty function, passed as nullptr, means no preparation. The clock starts after this
        // call, which keeps the preparation out of the time.
        if (prepare)
            prepare(i);
        clock.start();
        operation(i);
        times << clock.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    // For 21 runs the median is entry 10 and the p90 entry 18 (21 * 9 / 10, rounded down); for 11
    // runs they are entries 5 and 9. An even count would give the upper of the two middle values.
    return Timing{times.at(times.size() / 2), times.at(qMin(times.size() - 1, times.size() * 9 / 10))};
}

// The two clicks of a merge with the boxes answered.
void clickTwice(void (Utility::*operation)(), int fromAccount, int fromPet, int toAccount, int toPet)
{
    // The record selected at the first click is the one that disappears, and the one selected at
    // the second receives its rows. Each answer is queued before its click because the box is
    // answered while the operation runs. The selecting and queuing are part of the measured time.
    utils->setDetails(fromAccount, fromPet);
    DialogSeam::queue(QStringLiteral("Ok"));
    (utils->*operation)();
    utils->setDetails(toAccount, toPet);
    DialogSeam::queue(QStringLiteral("&Yes"));
    (utils->*operation)();
}

// The bare statements of a merge in one transaction.
void bareMerge(const QStringList& tables, const QString& column, const QString& owner, int from, int to)
{
    // The table name and column go in together, then the target and source numbers, so a round
    // reads like UPDATE Journal SET AccountNumber=1043 WHERE AccountNumber=1042. One commit covers
    // all the updates and the delete, so the floor pays for a single transaction.
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery q;
    for (const QString& table : tables)
        q.exec(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2=%4").arg(table, column).arg(to).arg(from));
    q.exec(QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(owner, column).arg(from));
    db.commit();
}

// Puts back just the Owner row a merge deleted, under its old number. The rows that were moved
// stay with the other account, which is what lets the next merge carry them back.
bool ownerBack(int account)
{
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber, Surname, Initials, Title, PhysAddr, PostalAddr, Email, "
                              "IDno, TelHome, TelWork, Cell, Notes, VatNo) VALUES (?, 'Again', 'A', 'Mr', '', '', '', "
                              "'', '', '', '', '', '')"),
               {account});
}
} // namespace

class BenchTools : public QObject
{
    Q_OBJECT

    void report(const char* what, const Timing& t, const Timing& floor)
    {
        // Only the floor's median is printed; its p90 is not shown.
        qInfo("  %-62s median %8.3f ms  p90 %8.3f ms; floor %8.3f ms", what, t.median, t.p90, floor.median);
    }

    // Typical client merges (distinct pairs from `next`), the patient merges, the large account.
    void merges(const Practice& p, int* next)
    {
        // The floor takes its table lists from RecordMerge instead of keeping copies here, so it
        // follows when a table is added there.
        const QStringList& clientTables = RecordMerge::clientTables();
        const QStringList& petTables = RecordMerge::patientTables();
        const int runs = 21;
        // A merge uses up its source, so no pair may serve twice. Starting from 0, the client
        // merges take clients 0 to 41, their floor 42 to 83, the patient merges 84 to 125 and
        // their floor 126 to 167; client 168 becomes the partner of the large account. *next then
        // stands at 169 for the following round.
        const int start = *next;
        const Timing client = measure(runs, nullptr, [&](int i) {
            const int from = start + 2 * i, to = from + 1;
            clickTwice(&Utility::mergeClients, p.account(from), p.pet(from), p.account(to), p.pet(to));
        });
        // Samples the first pair: its source Owner must be gone, otherwise the clicks were timed
        // without a merge taking place.
        QCOMPARE(count("Owner", "AccountNumber=?", {p.account(start)}), 0);
        const Timing clientFloor = measure(runs, nullptr, [&](int i) {
            const int from = start + 2 * runs + 2 * i;
            bareMerge(clientTables, "AccountNumber", "Owner", p.account(from), p.account(from + 1));
        });
        *next += 4 * runs;
        const int petStart = *next;
        const Timing pet = measure(runs, nullptr, [&](int i) {
            const int from = petStart + 2 * i, to = from + 1;
            clickTwice(&Utility::mergePatients, p.account(from), p.pet(from), p.account(to), p.pet(to));
        });
        QCOMPARE(count("Patient", "PetNumber=?", {p.pet(petStart)}), 0);
        const Timing petFloor = measure(runs, nullptr, [&](int i) {
            const int from = petStart + 2 * runs + 2 * i;
            bareMerge(petTables, "PetNumber", "Patient", p.pet(from), p.pet(from + 1));
        });
        *next += 4 * runs;
        // The large account, to and fro with a typical one (its Owner row put back, untimed).
        const int partner = p.account(*next);
        *next += 1;
        const int largeRuns = 11;
        // Taken before any merge of this pair, as the number of rows that must survive. It is 3000
        // + 20 = 3020 in the first round; the large account keeps all of them, so the second
        // round, with a new partner, counts 3040.
        const int total = count("Journal", "AccountNumber=? OR AccountNumber=?", {partner, p.large()});
        // Even runs merge the large account into its partner and odd runs merge back. After run 0
        // all the rows travel together, so every run moves about 3,000 Journal rows without
        // needing a new large account.
        auto pair = [&](int i, int* from, int* to) {
            *from = i % 2 ? partner : p.large();
            *to = i % 2 ? p.large() : partner;
        };
        // The source of run i - 1 is the target of run i and has just lost its Owner row, so that
        // row is restored first. Run 0 needs nothing, as both accounts still exist.
        const Timing large = measure(
            largeRuns, [&](int i) { if (i) { int f, t; pair(i - 1, &f, &t); ownerBack(f); } },
            [&](int i) {
                int from, to;
                pair(i, &from, &to);
                clickTwice(&Utility::mergeClients, from, -1, to, -1);
            });
        // The last of the 11 runs has index 10, which is even, so the partner must now hold every
        // row. The choice by largeRuns % 2 keeps this right if the number of runs changes.
        QCOMPARE(count("Journal", "AccountNumber=?", {largeRuns % 2 ? partner : p.large()}), total);
        QVERIFY(total >= largeJournal);
        // The floor's own preparation skips its first run, so the Owner row deleted by the last
        // measured merge is restored here.
        ownerBack(largeRuns % 2 ? p.large() : partner);
        const Timing largeFloor = measure(
            largeRuns, [&](int i) { if (i) { int f, t; pair(largeRuns + i - 1, &f, &t); ownerBack(f); } },
            [&](int i) {
                int from, to;
                // The index continues from largeRuns, so the direction keeps alternating: the
                // first floor run is number 11, odd, and moves the rows from the partner, where
                // the measured merges left them. Starting again at 0 would time updates that find
                // no Journal rows.
                pair(largeRuns + i, &from, &to);
                bareMerge(clientTables, "AccountNumber", "Owner", from, to);
            });
        // The last floor run is number 21, partner into large, so it is the partner's Owner row
        // that is missing. The large account ends with all the rows, ready for the next round.
        ownerBack((2 * largeRuns) % 2 ? p.large() : partner);
        report("Utility::mergeClients, typical client (20 Journal, 3 invoices)", client, clientFloor);
        report("Utility::mergePatients, typical patient (3 invoices, 6 lines)", pet, petFloor);
        report("Utility::mergeClients, 3,000 Journal rows", large, largeFloor);
    }

private slots:
    // Debug messages of the default category are switched off so that printing them does not count
    // in the timings.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    // QtTest calls this after each dialect's row, also when a failed assertion ended the test
    // early.
    void cleanup() { release(); }

    void mergesAndRights_data() { addDialectRows(); }
    void mergesAndRights()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        TestDb db;
        CLIENTDOC_START(db, d);
        const Practice p;
        QElapsedTimer made;
        made.start();
        QVERIFY(generate(d, p));
        qInfo("%s: %d clients, %d Journal rows, %d appointments, %d pictures generated in %.1f s",
              qPrintable(TestDb::dialectName(d)), clients(), 20 * clients() + largeJournal - 20,
              setting("CLINOVA_BENCH_DIARY", 300000), setting("CLINOVA_BENCH_IMAGES", 100000), made.elapsed() / 1000.0);

        // Rights at log-on.
        Tools tools;
        // One of the generated operators Vet0 to Vet9. The floor query below binds the same name,
        // so both sides look up the same grants.
        utils->login = QStringLiteral("Vet3");
        const Timing rights = measure(51, nullptr, [&](int) { tools.checkPermissions(); });
        QVERIFY(tools.findChild<QPushButton*>(QStringLiteral("backupButton"))->isEnabled());
        QSqlQuery select;
        // Set before the query runs, so that the driver need not cache rows for moving backwards.
        // Preparing once outside measure() leaves binding, executing and fetching in the floor.
        select.setForwardOnly(true);
        select.prepare(QStringLiteral("SELECT Description FROM Permissions WHERE Class='Utility' AND Operator=?"));
        const Timing rightsFloor = measure(51, nullptr, [&](int) {
            select.bindValue(0, QStringLiteral("Vet3"));
            select.exec();
            // Fetches the 38 matching rows and drops them; without this the floor could leave out
            // the cost of reading the result.
            while (select.next()) { }
        });
        report("Tools::checkPermissions (10 operators, 910 rows)", rights, rightsFloor);

        // Shared by both rounds: the second starts at client 169, because the sources of the first
        // no longer exist.
        int next = 0;
        qInfo(" the schema as it is:");
        merges(p, &next);
        // Created only after the first round, so that round runs without them. A failure stops the
        // chain, and the check below then ends the test before a second round could be reported as
        // indexed.
        const bool indexed = run("CREATE INDEX bench_diary_account ON Diary (AccountNumber)")
            && run("CREATE INDEX bench_diary_pet ON Diary (PetNumber)")
            && run("CREATE INDEX bench_images_account ON Images (AccountNumber)");
        QVERIFY(indexed);
        qInfo(" with Diary(AccountNumber), Diary(PetNumber), Images(AccountNumber):");
        merges(p, &next);
    }
};

CLINOVA_TEST_MAIN(BenchTools)
#include "bench_tools.moc"

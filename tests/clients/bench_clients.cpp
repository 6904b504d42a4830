// Benchmark of the client, patient and vaccination pages on generated data: the plans of their
// statements on each dialect and the median time of each operation that has a speed target.
// Scale: CLINOVA_BENCH_CLIENTS clients (default 2000), two patients, three vaccinations and
// five weighings per client. Prints; asserts only that the operations worked.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTreeWidget>
#include <algorithm>

#include "client.h"
#include "clientsfixture.h"
#include "clock.h"
#include "ovedit.h"
#include "patient.h"
#include "vaccination.h"

using namespace ClientsFixture;

namespace {
// Fills a new database with generated clients and their dependent rows, prints the plans of the
// pages' statements, then times the page classes themselves on that data. Keys are worked out, not
// looked up: the lowest account and pet number are read back once, and client i and pet i are
// taken to follow them without gaps, so the inserts must stay in index order. Plans come before
// the timings, because EXPLAIN changes no rows while the timed stores do. Each dialect repeats the
// whole sequence on its own database.
int clients()
{
    // Gives 0 when the variable is unset or not a number, so those cases, like zero and negative
    // values, fall back to 2000.
    const int n = qEnvironmentVariableIntValue("CLINOVA_BENCH_CLIENTS");
    return n > 0 ? n : 2000;
}

// Inserts rows in statements of many rows each.
bool bulk(const QString& head, int rows, const std::function<QString(int)>& row)
{
    // Bounds the length of one statement. With 1200 rows the loop sends 500, 500 and 200; with 0
    // rows it sends nothing and returns true.
    const int chunk = 500;
    for (int start = 0; start < rows; start += chunk) {
        QStringList values;
        for (int i = start; i < qMin(rows, start + chunk); ++i)
            values << row(i);
        if (!run(head + values.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

// Everything is inserted in one transaction, which spares a commit per statement. Owners go first,
// then patients, then the rows that refer to them, because each step needs the numbers the
// database gave in the step before. Once a step fails, ok stays false and the short-circuit skips
// the remaining inserts.
bool generate(TestDb::Dialect dialect, int n)
{
    // Gives each client a number of its own that can be rebuilt from the index: client 5 has "021
    // 1000005". The plans and the home number search rely on this.
    const auto tel = [](int i) { return QStringLiteral("021 %1").arg(1000000 + i); };
    if (!run(QStringLiteral("BEGIN")))
        return false;
    bool ok = bulk(QStringLiteral("INSERT INTO Owner (Surname, Initials, Title, PhysAddr, PostalAddr, Email, IDno, TelHome, "
                                  "TelWork, Cell, Notes, VatNo, Created) VALUES "),
                   n, [&](int i) {
                       // One arg() call replaces every %1, so the index fills surname, addresses
                       // and email together. The ID number has 13 digits and needs the LL suffix,
                       // as it doesn't fit in an int.
                       return QStringLiteral("('Client%1', 'A', 'Mr', '%1 Main Road', 'PO Box %1', 'c%1@example.org', "
                                             "'%2', '%3', '', '', '', '', '2015-01-01')")
                           .arg(i)
                           .arg(7000000000000LL + i)
                           .arg(tel(i));
                   });
    // Accounts start after the installer's rows.
    const int first = value(QStringLiteral("SELECT MIN(AccountNumber) FROM Owner WHERE Surname='Client0'")).toInt();
    // Integer division gives each client two neighbouring pets: Pet0 and Pet1 go to first, Pet2
    // and Pet3 to first + 1.
    ok = ok && bulk(QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, BirthDay, "
                                   "Danger, Status, Weight) VALUES "),
                    2 * n, [&](int i) {
                        return QStringLiteral("(%1, 'Pet%2', '', 'Beagle', 'Canine', 'Male', 'Brown', '2018-01-01', 'N', 'A', 12.5)")
                            .arg(first + i / 2)
                            .arg(i);
                    });
    // Read back rather than assumed to be 1, as the table may already hold patients.
    const int firstPet = value(QStringLiteral("SELECT MIN(PetNumber) FROM Patient WHERE Name='Pet0'")).toInt();
    ok = ok && bulk(QStringLiteral("INSERT INTO VacHistory (PetNumber, Code, DateDone, DateDue, NoSent, Status, Info) VALUES "),
                    3 * n, [&](int i) {
                        // Spreads 3n vaccinations over 2n pets, two and one in turn: i = 0, 1 fall
                        // on pet 0, i = 2 on pet 1, i = 3, 4 on pet 2. The last i, 3n - 1, falls
                        // on pet 2n - 1, so no pet is left without an entry. The due date is 365
                        // days after the date done.
                        return QStringLiteral("(%1, '5', '%2', '%3', 0, 'U', 'O')")
                            .arg(firstPet + (i * 2) / 3)
                            .arg(QDate(2015, 1, 1).addDays(i % 3000).toString(Qt::ISODate))
                            .arg(QDate(2016, 1, 1).addDays(i % 3000).toString(Qt::ISODate));
                    });
    ok = ok && bulk(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES "), 5 * n, [&](int i) {
        // Spreads 5n weighings over 2n pets, three and two in turn: i = 0 to 2 fall on pet 0, i =
        // 3 and 4 on pet 1. Weights run from 10 to 39.
        return QStringLiteral("(%1, %2, '%3')")
            .arg(firstPet + (i * 2) / 5)
            .arg(10 + i % 30)
            .arg(QDate(2015, 1, 1).addDays(i % 3600).toString(Qt::ISODate));
    });
    for (const char* table : {"ConsultQ", "HospitalQ", "MiscQ", "TheatreQ"})
        ok = ok && bulk(QStringLiteral("INSERT INTO %1 (Vet, Surname, AccountNumber, PetName, PetNumber, Danger, Complaint, "
                                       "Status, MyDate) VALUES ").arg(QLatin1String(table)),
                        200, [&](int i) {
                            // Pet 2i is the first pet of client i, so the account and the patient
                            // of a queue entry belong together.
                            return QStringLiteral("('JvW', 'Client', %1, 'Pet', %2, 'N', '', 'C', '2024-01-01')")
                                .arg(first + i)
                                .arg(firstPet + 2 * i);
                        });
    // Code '5' is the one the vaccination histories above carry, so looking up the vaccine name
    // finds a row.
    ok = ok && run(QStringLiteral("INSERT INTO Vaccination (Code, Description, Description_A, UnitOfMeasure, UnitOfMeasure_A, "
                                  "Supplier, Remarks) VALUES ('5', 'Rabies', '', '', '', '', '')"));
    ok = ok && run(QStringLiteral("COMMIT"));
    // Refreshes the planner's statistics after the bulk load; without them the printed plans could
    // rest on row counts from before it. MySQL wants its tables named, while the other two take a
    // bare ANALYZE for the whole database.
    if (dialect == TestDb::SQLite)
        ok = ok && run(QStringLiteral("ANALYZE"));
    else if (dialect == TestDb::MySQL)
        ok = ok && run(QStringLiteral("ANALYZE TABLE Owner, Patient, VacHistory, WeightHistory, Journal, ConsultQ"));
    else
        ok = ok && run(QStringLiteral("ANALYZE"));
    return ok;
}

// Asks for the plan without executing the statement, so the INSERT, UPDATE and DELETE texts passed
// in leave the data as it was. A statement that can't be explained is printed with its error and
// doesn't fail the benchmark.
void printPlan(TestDb::Dialect dialect, const QString& name, const QString& statement)
{
    // On SQLite a bare EXPLAIN lists bytecode; QUERY PLAN gives the readable scan and index lines.
    const QString explain = (dialect == TestDb::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + statement;
    QSqlQuery q;
    if (!q.exec(explain)) {
        qInfo("  %s: (no plan: %s)", qPrintable(name), qPrintable(q.lastError().text()));
        return;
    }
    qInfo("  %s: %s", qPrintable(name), qPrintable(statement));
    while (q.next()) {
        QStringList cells;
        if (dialect == TestDb::SQLite) {
            // Column 3 is the description; the columns before it only number the steps of the plan
            // tree.
            cells << q.value(3).toString();
        } else if (dialect == TestDb::PostgreSQL) {
            cells << q.value(0).toString();
        } else {
            // id, select_type, table, type, possible_keys, key, key_len, ref, rows, Extra
            for (int c : {2, 3, 5, 7, 8, 9})
                cells << q.record().fieldName(c) + QLatin1Char('=') + q.value(c).toString();
        }
        qInfo("      %s", qPrintable(cells.join(QStringLiteral(" "))));
    }
}

// Sorts its own copy, so the caller's list keeps its order. With an even count it takes the upper
// of the two middle values: for 200 runs that is index 100, the 101st smallest. An empty list
// gives 0.
double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.isEmpty() ? 0 : times.at(times.size() / 2);
}

// Runs the operation `runs` times and prints its median in milliseconds.
void measure(const char* name, int runs, const std::function<void(int)>& operation)
{
    QList<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        // Restarted for every run, so the time spent storing the previous result isn't counted.
        // The operation gets the run number to vary its input.
        clock.start();
        operation(i);
        times << clock.nsecsElapsed() / 1e6;
    }
    qInfo("  %-44s median %.3f ms (%d runs)", name, median(times), runs);
}
} // namespace

class BenchClients : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every data row, also when a failed QVERIFY has left the test
    // function early.
    void cleanup() { release(); }

    void pages_data() { addDialectRows(); }
    void pages()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        TestDb db;
        CLIENTDOC_START(db, d);
        const int n = clients();
        QElapsedTimer made;
        made.start();
        QVERIFY(generate(d, n));
        // Looked up again because generate() returns only success or failure.
        const int first = value(QStringLiteral("SELECT MIN(AccountNumber) FROM Owner WHERE Surname='Client0'")).toInt();
        const int firstPet = value(QStringLiteral("SELECT MIN(PetNumber) FROM Patient WHERE Name='Pet0'")).toInt();
        qInfo("%s: %d clients, %d patients, %d vaccinations, %d weighings generated in %.1f s", qPrintable(TestDb::dialectName(d)),
              n, 2 * n, 3 * n, 5 * n, made.elapsed() / 1000.0);

        // Account, pet and telephone number all belong to the client in the middle: with n = 2000
        // that is client 1000, and Pet2000 is its first pet because 2000 / 2 = 1000.
        const int account = first + n / 2;
        const int pet = firstPet + n;
        const QString tel = QStringLiteral("021 %1").arg(1000000 + n / 2);
        qInfo("Plans:");
        printPlan(d, QStringLiteral("client page"),
                  QStringLiteral("SELECT Surname, Initials, Title, PhysAddr, PostalAddr, Email, IDno, TelHome, TelWork, Notes, "
                                 "BadDebt, Language, Discount, MedDiscount, ServDiscount, Cell, VatNo, Interest, Statement, "
                                 "Popia, HandOver FROM Owner WHERE AccountNumber=%1").arg(account));
        printPlan(d, QStringLiteral("telephone test"),
                  QStringLiteral("SELECT Title, Initials, Surname, AccountNumber FROM Owner WHERE TelHome='%1' LIMIT 1").arg(tel));
        printPlan(d, QStringLiteral("patient page"),
                  QStringLiteral("SELECT PetNumber, Name, IDno, Species, Breed, Sex, Colour, BirthDay, Status, Danger, Weight "
                                 "FROM Patient WHERE PetNumber=%1").arg(pet));
        printPlan(d, QStringLiteral("vaccination list"), QStringLiteral("SELECT id, DateDone FROM VacHistory WHERE PetNumber=%1").arg(pet));
        // Uses the id of an entry this pet really has, so the plan is made for a lookup that finds
        // its row.
        printPlan(d, QStringLiteral("vaccination entry"),
                  QStringLiteral("SELECT Code, DateDone, DateDue, LastSent, NoSent, Status FROM VacHistory WHERE id=%1 AND PetNumber=%2")
                      .arg(value(QStringLiteral("SELECT MIN(id) FROM VacHistory WHERE PetNumber=?"), {pet}).toInt())
                      .arg(pet));
        printPlan(d, QStringLiteral("vaccine name"), QStringLiteral("SELECT Description FROM Vaccination WHERE Code='5'"));
        printPlan(d, QStringLiteral("new client"),
                  QStringLiteral("INSERT INTO Owner (Surname, Initials, Title, PhysAddr, PostalAddr, Email, IDno, TelHome, TelWork, "
                                 "Cell, Notes, BadDebt, Language, Discount, MedDiscount, ServDiscount, Satellite, Created, VatNo, "
                                 "Interest, Statement, Popia, HandOver) VALUES ('X', 'A', 'Mr', '', '', '', '', '', '', '', '', "
                                 "' ', ' ', '0', '0', '0', 'N', '2024-03-05', '', 'Y', 'E', 'Y', 'N')"));
        printPlan(d, QStringLiteral("pseudo-patient"),
                  QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, BirthDay, Danger, "
                                 "Status) VALUES (%1, 'Merchandise', '', ' ', ' ', ' ', ' ', '2024-03-05', 'N', 'A')").arg(account));
        // PostgreSQL has no CURDATE(), so the expression for today depends on the dialect.
        printPlan(d, QStringLiteral("opening row"),
                  QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, MyNumber, Status) VALUES (%1, 'CR', %2, %3, 'P')")
                      .arg(account)
                      .arg(d == TestDb::PostgreSQL ? QStringLiteral("CURRENT_DATE") : QStringLiteral("CURDATE()"))
                      .arg(pet));
        printPlan(d, QStringLiteral("patient change"),
                  QStringLiteral("UPDATE Patient SET Name='Rex', IDno='', Breed='', Species='', Sex='', Colour='x', "
                                 "BirthDay='2018-01-01', Danger='N', Status='A', Weight='12.50', Satellite='N' WHERE PetNumber=%1").arg(pet));
        printPlan(d, QStringLiteral("weight of the day (delete)"),
                  QStringLiteral("DELETE FROM WeightHistory WHERE PetNumber=%1 AND DateDone='2024-03-05'").arg(pet));
        printPlan(d, QStringLiteral("weight of the day (insert)"),
                  QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (%1, '12.50', '2024-03-05')").arg(pet));
        printPlan(d, QStringLiteral("queue entries"), QStringLiteral("UPDATE ConsultQ SET PetName='Rex', Danger='N' WHERE PetNumber=%1").arg(pet));
        // The id and the pet needn't belong together here, as only the plan is read.
        printPlan(d, QStringLiteral("vaccination update"),
                  QStringLiteral("UPDATE VacHistory SET Code='5', DateDone='2024-01-01', DateDue=NULL, LastSent=NULL, NoSent=0, "
                                 "Status='U', Info='O' WHERE id=1 AND PetNumber=%1").arg(pet));

        qInfo("Medians:");
        // The global generator is seeded by the system, so each run of the benchmark visits other
        // rows; the median over 200 calls evens this out.
        auto* random = QRandomGenerator::global();
        const int runs = 200;
        Client client(nullptr, nullptr);
        // Random accounts spread the reads over the whole table instead of fetching one row that
        // is already cached.
        measure("Client::fillInDetails", runs, [&](int) { client.fillInDetails(first + int(random->bounded(n))); });
        // Every generated surname starts with "Client", so this shows that the timed calls really
        // filled the page.
        QCOMPARE(client.surname_tf->text().left(6), QStringLiteral("Client"));
        measure("Client::findHomeNumber (found)", runs, [&](int) {
            Client::HomeNumberHolder holder;
            bool found = false;
            Client::findHomeNumber(QStringLiteral("021 %1").arg(1000000 + int(random->bounded(n))), &holder, &found);
        });
        // Generated numbers all start with 021, so these are never found and the time is that of a
        // search without a match.
        measure("Client::findHomeNumber (new number)", runs, [&](int i) {
            Client::HomeNumberHolder holder;
            bool found = false;
            Client::findHomeNumber(QStringLiteral("044 %1").arg(i), &holder, &found);
        });
        // The other fields still hold the last client loaded above, and the new clients are stored
        // from them; only the home number is replaced, by one that no generated client has.
        client.telh_tf->setText(QStringLiteral("044 555"));
        int added = 0;
        // Counts the calls that returned a positive number. The check after it makes sure the
        // median doesn't come from stores that failed early.
        measure("Client::storeNewClient (3 rows, 1 transaction)", runs, [&](int) { added += client.storeNewClient() > 0; });
        QCOMPARE(added, runs);

        utils->setDetails(first, pet);
        Patient patient(nullptr, nullptr);
        measure("Patient::fillInDetails", runs, [&](int) { patient.fillInDetails(firstPet + int(random->bounded(2 * n))); });
        // The timed calls left a random patient on the page. Loading pet again keeps
        // storePatient(pet) from writing another patient's details over it.
        patient.fillInDetails(pet);
        int stored = 0;
        measure("Patient::storePatient (weight, queues)", runs, [&](int i) {
            // Moves through 10 to 29, so each store has a weight different from the one before.
            patient.weightEdit->setText(QString::number(10 + i % 20));
            stored += patient.storePatient(pet);
        });
        QCOMPARE(stored, runs);
        Vaccination vaccination(nullptr, nullptr);
        measure("Vaccination::fillInDetails (with the entry)", runs, [&](int) {
            // Each pet has at least one vaccination from generate(), so whichever is drawn has an
            // entry to load. The setDetails() call is part of the measured time.
            const int p = firstPet + int(random->bounded(2 * n));
            utils->setDetails(first, p);
            vaccination.fillInDetails(p);
        });
        // The page-filling calls return nothing that is checked here, so a message raised during
        // any operation has to fail the run.
        QCOMPARE(messages().size(), 0);
    }
};

CLINOVA_TEST_MAIN(BenchClients)
#include "bench_clients.moc"

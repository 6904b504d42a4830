// Benchmark of the queue refresh and the histories on generated data, on each dialect: the
// median of Complaint::checkQueues (50 entries, 30 of them closed) and of the history of a
// patient with 40 invoices, 200 lines and 20 Rx labels built up to DocPrint::parseXml (and with
// the preview rendered), each beside the median of its bare statements (the floor).
// Scale: CLINOVA_BENCH_JOURNAL Journal rows (default 200000) over 2000 clients, and half as
// many InvoiceItem rows of other patients. Prints; asserts only that the operations worked.
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlRecord>
#include <QTreeWidget>
#include <algorithm>

#include "benchrows.h"
#include "clinicalfixture.h"
#include "clock.h"
#include "complaint.h"
#include "docprint.h"

using namespace ClinicalFixture;

namespace {
constexpr int clientCount = 2000;
constexpr int historyPet = 900000;
constexpr int firstInvoice = 5000001;

int journalRows()
{
    const int n = qEnvironmentVariableIntValue("CLINOVA_BENCH_JOURNAL");
    return n > 0 ? n : 200000;
}

// Clients with Journal rows, other patients' invoice lines, the queue and the history patient.
bool generate(TestDb::Dialect dialect, int* firstAccount)
{
    const int journal = journalRows();
    bool ok = run(QStringLiteral("BEGIN"));
    ok = ok
        && BenchRows::insert(
            QStringLiteral("INSERT INTO Owner (Surname, Initials, Title, PhysAddr, PostalAddr, Email, IDno, TelHome, "
                           "TelWork, Cell, Notes, VatNo) VALUES "),
            clientCount,
            [](int i) { return QStringLiteral("('Client%1', 'A', 'Mr', '', '', '', '', '', '', '', '', '')").arg(i); });
    *firstAccount = value(QStringLiteral("SELECT MIN(AccountNumber) FROM Owner WHERE Surname='Client0'")).toInt();
    const int first = *firstAccount;
    // Codes as a ledger has them; numbers unique per code.
    const char* const codes[] = { "I", "R", "I", "R", "IA", "Q", "I", "R" };
    ok = ok
        && BenchRows::insert(
            QStringLiteral(
                "INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, Rounding, Status) VALUES "),
            journal, [&](int i) {
                const bool payment = QLatin1String(codes[i % 8]) == QLatin1String("R");
                return QStringLiteral("(%1, '%2', '%3', %4, %5, 0, 'C')")
                    .arg(first + i % clientCount)
                    .arg(QLatin1String(codes[i % 8]))
                    .arg(BenchRows::day(i))
                    .arg(payment ? QStringLiteral("-100.00") : QStringLiteral("100.25"))
                    .arg(i + 1);
            });
    ok = ok
        && BenchRows::insert(
            QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, PetNumber, Vet, Quantity, Category, Code, "
                           "UnitOfMeasure, UnitOfMeasure_A, Price, Discount, Description, Description_A, Tax1, Tax2, "
                           "Batch, Expiry) VALUES "),
            journal / 2, [&](int i) {
                return QStringLiteral("('%1', %2, %3, 'JvW', 1, 'Consult', 'C1', 'ea', '', 100.25, 0, "
                                      "'Consultation', '', 'Y', 'N', '', '')")
                    .arg(BenchRows::day(i))
                    .arg(i / 5 + 1)
                    .arg(1000 + i / 10);
            });
    // The patient of the histories: 40 processed invoices of 5 lines, 20 with an Rx label.
    const char* const categories[] = { "Consult", "Medicine", "Goods", "Vaccination", "Lab" };
    ok = ok
        && BenchRows::insert(
            QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, PetNumber, Vet, Quantity, Category, Code, "
                           "UnitOfMeasure, UnitOfMeasure_A, Price, Discount, Description, Description_A, Tax1, Tax2, "
                           "Batch, Expiry) VALUES "),
            200, [&](int i) {
                return QStringLiteral("('%1', %2, %3, 'JvW', 2, '%4', 'C1', 'tab', '', 45.50, 0, "
                                      "'Line %5 & more', '', 'Y', 'N', '', '')")
                    .arg(BenchRows::day(i * 17))
                    .arg(firstInvoice + i / 5)
                    .arg(historyPet)
                    .arg(QLatin1String(categories[i % 5]))
                    .arg(i);
            });
    ok = ok
        && BenchRows::insert(
            QStringLiteral(
                "INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, Rounding, Status) VALUES "),
            40, [&](int i) {
                return QStringLiteral("(%1, 'I', '%2', 227.50, %3, 0, 'C')")
                    .arg(first)
                    .arg(BenchRows::day(i * 85))
                    .arg(firstInvoice + i);
            });
    ok = ok
        && BenchRows::insert(
            QStringLiteral("INSERT INTO Labels (MyDate, InvoiceNumber, Description) VALUES "), 20, [&](int i) {
                return QStringLiteral("('2024-01-01', %1, 'Give one tablet twice a day for %2 days')")
                    .arg(firstInvoice + 2 * i)
                    .arg(i + 3);
            });
    // The queue: 20 open entries and 30 closed ones of clients with Journal rows.
    ok = ok
        && BenchRows::insert(
            QStringLiteral("INSERT INTO ConsultQ (Vet, Surname, AccountNumber, PetName, PetNumber, Danger, Complaint, "
                           "Status, MyDate) VALUES "),
            50, [&](int i) {
                const char* const open[] = { "O", "B", "P", "A" };
                return QStringLiteral("('JVW', 'Client%1', %2, 'Pet', %3, 'N', 'Vomiting since yesterday', '%4', "
                                      "'2024-03-05')")
                    .arg(i)
                    .arg(first + i)
                    .arg(1000 + i)
                    .arg(i < 30 ? QStringLiteral("C") : QLatin1String(open[i % 4]));
            });
    ok = ok && run(QStringLiteral("COMMIT"));
    if (dialect == TestDb::MySQL)
        ok = ok && run(QStringLiteral("ANALYZE TABLE Journal, InvoiceItem, Labels, ConsultQ"));
    else
        ok = ok && run(QStringLiteral("ANALYZE"));
    return ok;
}

// Median in milliseconds of `runs` runs (after one that is not counted).
double medianMs(int runs, const std::function<void()>& operation)
{
    operation();
    QList<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        clock.start();
        operation();
        times << clock.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Runs a statement and reads every row; false when it failed.
bool readAll(QSqlQuery& query)
{
    if (!query.exec())
        return false;
    while (query.next()) { }
    return true;
}
} // namespace

class BenchClinical : public QObject {
    Q_OBJECT
private slots:
    // The histories' debug line per Rx label would fill the log.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    void cleanup()
    {
        release();
        Clock::reset();
    }

    void queueAndHistories_data() { addDialectRows(); }
    void queueAndHistories()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        TestDb db;
        CLIENTDOC_START(db, d);
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        QElapsedTimer made;
        made.start();
        int first = 0;
        QVERIFY(generate(d, &first));
        qInfo("%s: %d Journal rows, %d invoice lines generated in %.1f s", qPrintable(TestDb::dialectName(d)),
            journalRows(), journalRows() / 2 + 200, made.elapsed() / 1000.0);

        // The queue refresh and its floor: the queue statement and one balance per closed entry.
        Complaint page(nullptr, nullptr);
        page.refreshTimer->stop();
        page.checkQueues();
        const int shown = page.queueList->topLevelItemCount();
        QVERIFY(shown >= 20);
        const double refresh = medianMs(31, [&] { page.checkQueues(); });
        QSqlQuery queue;
        queue.setForwardOnly(true);
        queue.prepare(
            QStringLiteral("SELECT UPPER(Vet),QNumber,Surname,PetName,Complaint, AccountNumber, PetNumber,MyDate, "
                           "Danger,Status FROM ConsultQ ORDER BY QNumber"));
        // Its statements: the queue and one grouped balance of the closed entries' accounts;
        // beside them, one balance statement per closed entry.
        const QString conditions
            = QStringLiteral(" AND Description != 'Q' AND Description != 'VF' AND Description != 'VR' "
                             "AND Description != 'VI'");
        QStringList marks;
        for (int i = 0; i < 30; ++i)
            marks << QStringLiteral("?");
        QSqlQuery grouped;
        grouped.setForwardOnly(true);
        grouped.prepare(
            QStringLiteral("SELECT AccountNumber, SUM(Amount-Rounding) FROM Journal WHERE AccountNumber IN (%1)%2 "
                           "GROUP BY AccountNumber")
                .arg(marks.join(QLatin1Char(',')), conditions));
        QSqlQuery balance;
        balance.setForwardOnly(true);
        balance.prepare(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=?") + conditions);
        const double refreshFloor = medianMs(31, [&] {
            readAll(queue);
            for (int i = 0; i < 30; ++i)
                grouped.bindValue(i, first + i);
            readAll(grouped);
        });
        const double oneByOne = medianMs(31, [&] {
            readAll(queue);
            for (int i = 0; i < 30; ++i) {
                balance.bindValue(0, first + i);
                readAll(balance);
            }
        });
        qInfo("  Complaint::checkQueues (50 entries, 30 closed, %d shown)  median %.3f ms; floor %.3f ms "
              "(30 balance statements: %.3f ms)",
            shown, refresh, refreshFloor, oneByOne);

        // The histories of a patient with 40 invoices, 200 lines, 20 labels.
        utils->setDetails(first, historyPet);
        const QString medical = utils->buildHistory(QStringLiteral("MedHistory"));
        QCOMPARE(medical.count(QLatin1String("<item")), 160 + 20);
        QCOMPARE(utils->buildHistory(QStringLiteral("History")).count(QLatin1String("<item")), 200 + 20);
        const double build = medianMs(21, [&] { utils->buildHistory(QStringLiteral("MedHistory")); });
        const double buildFull = medianMs(21, [&] { utils->buildHistory(QStringLiteral("History")); });
        const double shownHistory = medianMs(11, [&] { utils->processMedHistory(); });
        // Its statements: the lines of the processed invoices and their labels, read from
        // InvoiceItem itself.
        auto readLines = [&] {
            QSqlQuery q;
            q.setForwardOnly(true);
            q.prepare(
                QStringLiteral("SELECT t.MyDate, t.Vet, t.Category, t.Description, t.Quantity, t.UnitOfMeasure, "
                               "t.Description_A, t.UnitOfMeasure_A, t.InvoiceNumber, t.Price FROM InvoiceItem t "
                               "WHERE t.PetNumber=? AND t.Category!='Goods' AND EXISTS "
                               "(SELECT 1 FROM Journal j WHERE j.MyNumber=t.InvoiceNumber AND j.Description='I') "
                               "ORDER BY t.MyDate DESC, t.InvoiceNumber DESC, t.MyNumber ASC"));
            q.addBindValue(historyPet);
            readAll(q);
            q.prepare(QStringLiteral("SELECT InvoiceNumber, Description FROM Labels WHERE InvoiceNumber IN "
                                     "(SELECT DISTINCT t.InvoiceNumber FROM InvoiceItem t WHERE t.PetNumber=? AND "
                                     "t.Category!='Goods')"));
            q.addBindValue(historyPet);
            readAll(q);
        };
        const double historyFloor = medianMs(21, readLines);
        qInfo("  Utility::buildHistory(\"MedHistory\") (160 lines, 20 labels)   median %.3f ms; floor %.3f ms "
              "(lines and labels read)",
            build, historyFloor);
        qInfo("  Utility::buildHistory(\"History\") (200 lines, 20 labels)      median %.3f ms", buildFull);
        qInfo("  Utility::processMedHistory (with DocPrint::parseXml)        median %.3f ms", shownHistory);
    }
};

CLINOVA_TEST_MAIN(BenchClinical)
#include "bench_clinical.moc"

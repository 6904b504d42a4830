// Speed of the report writer's builders on generated data (CTest label "bench"; runs only with
// CLINOVA_BENCH=1, otherwise it reports itself skipped).
//
// A seeded generator fills a fresh database of each dialect (SQLite and MariaDB; PostgreSQL too
// with CLINOVA_BENCH_PG=1) with a practice of CLINOVA_BENCH_CLIENTS clients (default 10000),
// two patients each, CLINOVA_BENCH_LINES invoice lines (default 100000) over the ten years
// 2015 to 2024 on about a third as many invoices, two ledger rows per line (invoices, receipts,
// returns, quotes, voids), a price list of 1800 active goods and 200 items in each other
// category, their stock records, and ten operators. Each report is then timed through its
// builder and with the rows put into a report list, beside the bare-SQL floor of the same
// question (one grouped pass). Medians of CLINOVA_BENCH_RUNS runs (default 3).
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "clientdocfixture.h"
#include "clock.h"
#include "reportbuilder.h"
#include "reportsheet.h"

namespace {
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

// Multi-row inserts of generated values (numbers and fixed words only).
class Batch
{
public:
    explicit Batch(QString head, int size = 500)
        : m_head(std::move(head))
        , m_size(size)
    {
    }
    ~Batch() { flush(); }
    void add(const QString& row)
    {
        m_rows << row;
        if (m_rows.size() >= m_size)
            flush();
    }
    void flush()
    {
        if (m_rows.isEmpty())
            return;
        QSqlQuery q;
        if (!q.exec(m_head + m_rows.join(QLatin1Char(','))))
            qFatal("generator: %s", qPrintable(q.lastError().text()));
        m_rows.clear();
    }

private:
    QString m_head;
    int m_size;
    QStringList m_rows;
};

QString q(const QString& s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString money(double v)
{
    return QString::number(v, 'f', 2);
}

const QDate firstDay(2015, 1, 1);
const int days = 3653; // 2015 to 2024

void generate(int clients, int lines)
{
    QRandomGenerator random(4711);
    QSqlDatabase::database().transaction();
    {
        Batch owners(QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                                    "TelWork,Cell,Notes,Created,BadDebt) VALUES "));
        for (int a = 2; a < clients + 2; ++a) {
            const QString created = firstDay.addDays(int(random.bounded(days))).toString(QStringLiteral("yyyy-MM-dd"));
            owners.add(QStringLiteral("(%1,'Surname%2','A','Mr','%1 Long Street','PO Box %1','c%1@mail.example','ID%1','021 %1',"
                                      "'','082 %1','',%3,%4)")
                           .arg(a)
                           .arg(a % 997)
                           .arg(q(created), q(a % 50 == 0 ? QStringLiteral("Y") : QStringLiteral("N"))));
        }
    }
    {
        Batch patients(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status,Weight) VALUES "));
        for (int p = 2; p < 2 * clients + 2; ++p)
            patients.add(QStringLiteral("(%1,%2,'Pet%1','','Collie','Canine','M','','A',%3)").arg(p).arg(2 + (p - 2) / 2).arg(money(1 + p % 40)));
    }
    const QStringList categories{QStringLiteral("Goods"),      QStringLiteral("Hospital"), QStringLiteral("Consult"),
                                 QStringLiteral("Diagnosis"),  QStringLiteral("Injection"), QStringLiteral("Lab"),
                                 QStringLiteral("Medication"), QStringLiteral("Proc"),      QStringLiteral("Vaccination")};
    QList<int> itemsOf;
    for (const QString& category : categories) {
        const int count = category == QLatin1String("Goods") ? 1800 : 200;
        itemsOf << count;
        Batch items(QStringLiteral("INSERT INTO %1 (Code,Active,Description,Description_A,Schedule,UnitOfMeasure,UnitOfMeasure_A,Price,"
                                   "MarkUp,Cost,Quantity,ReOrder,Supplier,Remarks) VALUES ")
                        .arg(category));
        for (int i = 0; i < count; ++i) {
            items.add(QStringLiteral("('%1%2','Y','%1 item %2','',%3,'each','',%4,'1.500000',%5,%6,'0.00','','')")
                          .arg(category.left(2))
                          .arg(i)
                          .arg(i % 8)
                          .arg(money(5 + i % 90), QString::number(3 + i % 60, 'f', 3), money(i % 50)));
        }
    }
    {
        Batch traces(QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Category,Code,Quantity,UnitOfMeasure,Description,Batch) VALUES "));
        for (int c : {0, 1, 5, 6, 4, 8}) {
            for (int i = 0; i < itemsOf.at(c); ++i) {
                for (int t = 0; t < 5; ++t)
                    traces.add(QStringLiteral("(%1,'%2','%3%4',%5,'each','','')")
                                   .arg(t)
                                   .arg(categories.at(c), categories.at(c).left(2))
                                   .arg(i)
                                   .arg(money(10 + t)));
            }
        }
    }
    {
        Batch staff(QStringLiteral("INSERT INTO Operators (Operator,Initials,Commission,id) VALUES "));
        for (int s = 0; s < 10; ++s)
            staff.add(QStringLiteral("('Vet %1','V%1','%2','h%1')").arg(s).arg(money(5 + s)));
    }
    {
        Batch invoices(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status) VALUES "));
        Batch items(QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,UnitOfMeasure,"
                                   "UnitOfMeasure_A,Price,Description,Description_A,Batch) VALUES "));
        Batch ledger(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding) VALUES "));
        int invoice = 0;
        int receipt = 1000000;
        int written = 0;
        while (written < lines) {
            ++invoice;
            const int pet = 2 + int(random.bounded(2 * clients));
            const int account = 2 + (pet - 2) / 2;
            const QDate date = firstDay.addDays(int(random.bounded(days)));
            const QString day = q(date.toString(QStringLiteral("yyyy-MM-dd")));
            const int roll = int(random.bounded(100));
            const QString code = roll < 85 ? QStringLiteral("I") : roll < 90 ? QStringLiteral("Q") : roll < 95 ? QStringLiteral("RF")
                                                                                                          : QStringLiteral("VI");
            const bool pending = roll == 99;
            invoices.add(QStringLiteral("(%1,%2,%3,%4,'%5')").arg(invoice).arg(day).arg(pet).arg(account).arg(pending ? 'P' : 'C'));
            double total = 0;
            const int count = 1 + int(random.bounded(5));
            for (int l = 0; l < count && written < lines; ++l, ++written) {
                const int c = int(random.bounded(100)) < 45 ? 0 : int(random.bounded(9));
                const int i = int(random.bounded(itemsOf.at(c)));
                const double price = 5 + random.bounded(200);
                total += price;
                items.add(QStringLiteral("(%1,%2,%3,'V%4',%5,'%6','%7%8','each','',%9,'%6 item %8','','')")
                              .arg(day)
                              .arg(invoice)
                              .arg(pet)
                              .arg(random.bounded(10))
                              .arg(money(1 + random.bounded(3)), categories.at(c), categories.at(c).left(2))
                              .arg(i)
                              .arg(money(code == QLatin1String("RF") ? -price : price)));
            }
            if (!pending)
                ledger.add(QStringLiteral("(%1,'%2',%3,%4,%5,'0.00')").arg(account).arg(code, day, money(code == QLatin1String("RF") ? -total : total)).arg(invoice));
            // Receipts and interest: about two ledger rows per line in all.
            const int extra = count * 2 - 1;
            for (int r = 0; r < extra; ++r) {
                const QString rday = q(date.addDays(int(random.bounded(60))).toString(QStringLiteral("yyyy-MM-dd")));
                ledger.add(QStringLiteral("(%1,'%2',%3,%4,%5,'0.01')")
                               .arg(account)
                               .arg(r % 7 == 6 ? QStringLiteral("IA") : QStringLiteral("R"), rday,
                                    money(r % 7 == 6 ? 2.5 : -total / extra))
                               .arg(++receipt));
            }
        }
    }
    QSqlDatabase::database().commit();
    if (Db::isPostgres(Db::driverOf(QSqlDatabase::database())) || Db::isMySql(Db::driverOf(QSqlDatabase::database()))) {
        QSqlQuery analyse;
        for (const char* table : {"Owner", "Patient", "Invoice", "InvoiceItem", "Journal", "Goods", "StockTraceItem", "Operators"})
            analyse.exec(QStringLiteral("ANALYZE %1 %2")
                             .arg(Db::isMySql(Db::driverOf(QSqlDatabase::database())) ? QStringLiteral("TABLE") : QString(),
                                  QLatin1String(table)));
    } else {
        QSqlQuery(QStringLiteral("ANALYZE"));
    }
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Milliseconds of one run of body.
double timed(const std::function<void()>& body)
{
    QElapsedTimer t;
    t.start();
    body();
    return double(t.nsecsElapsed()) / 1e6;
}

// The bare statement read to its end.
void bare(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        qFatal("floor: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    while (query.next())
        query.value(0);
}

void quiet(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

struct Case {
    const char* name;
    std::function<void(ReportBuilder&, ReportSheet&)> build;
    QString floor;
    QVariantList floorValues;
};
} // namespace

int main(int argc, char** argv)
{
    TestSupport::isolate();
    QApplication app(argc, argv);
    if (qEnvironmentVariable("CLINOVA_BENCH") != QLatin1String("1")) {
        printf("bench_reportwriter: skipped (set CLINOVA_BENCH=1)\n");
        return 77;
    }
    const int clients = envInt("CLINOVA_BENCH_CLIENTS", 10000);
    const int lines = envInt("CLINOVA_BENCH_LINES", 100000);
    const int runs = envInt("CLINOVA_BENCH_RUNS", 3);
    // CLINOVA_BENCH_DIALECTS picks dialects ("sqlite,mysql,postgresql"); CLINOVA_BENCH_ONLY a
    // pattern of report names; CLINOVA_BENCH_SAVE a file for a copy of the SQLite practice.
    QList<TestDb::Dialect> dialects{TestDb::SQLite, TestDb::MySQL};
    if (qEnvironmentVariable("CLINOVA_BENCH_PG") == QLatin1String("1"))
        dialects << TestDb::PostgreSQL;
    const QString picked = qEnvironmentVariable("CLINOVA_BENCH_DIALECTS").toLower();
    if (!picked.isEmpty()) {
        dialects.clear();
        if (picked.contains(QLatin1String("sqlite")))
            dialects << TestDb::SQLite;
        if (picked.contains(QLatin1String("mysql")) || picked.contains(QLatin1String("mariadb")))
            dialects << TestDb::MySQL;
        if (picked.contains(QLatin1String("postgres")))
            dialects << TestDb::PostgreSQL;
    }
    const QRegularExpression only(qEnvironmentVariable("CLINOVA_BENCH_ONLY"), QRegularExpression::CaseInsensitiveOption);

    const QDate yearStart(2024, 1, 1);
    const QDate yearEnd(2024, 12, 31);
    const QString stock = QStringLiteral("('Goods','Hospital','Lab','Medication','Injection','Vaccination')");
    const QList<Case> cases{
        {"Goods Performance (monthly)", [](ReportBuilder& b, ReportSheet& s) { b.dispenseTotals(s, QStringLiteral("Goods"), true, QDate(2024, 6, 15), false); },
         QStringLiteral("SELECT Code,SUM(Quantity) FROM InvoiceItem WHERE Category='Goods' AND MyDate>=? AND MyDate<? GROUP BY Code"),
         {QStringLiteral("2024-01-01"), QStringLiteral("2024-07-01")}},
        {"New Clients History", [](ReportBuilder& b, ReportSheet& s) { b.newOwners(s, QDate(2024, 6, 15)); }, QString(), {}},
        {"New Clients Detailed (year)", [=](ReportBuilder& b, ReportSheet& s) { b.newOwnersDetailed(s, yearStart, yearEnd); }, QString(), {}},
        {"Client Purchases (year)", [=](ReportBuilder& b, ReportSheet& s) { b.productSales(s, yearStart, yearEnd); },
         QStringLiteral("SELECT Patient.AccountNumber,InvoiceItem.Description,SUM(InvoiceItem.Quantity) FROM InvoiceItem "
                        "JOIN Journal ON Journal.MyNumber=InvoiceItem.InvoiceNumber JOIN Patient ON Patient.PetNumber=InvoiceItem.PetNumber "
                        "WHERE InvoiceItem.Category IN ") + stock
             + QStringLiteral(" AND InvoiceItem.MyDate>=? AND InvoiceItem.MyDate<? AND Journal.Description IN ('I','RF') "
                              "GROUP BY Patient.AccountNumber,InvoiceItem.Description"),
         {QStringLiteral("2024-01-01"), QStringLiteral("2025-01-01")}},
        {"Monthly Client Expenditure", [](ReportBuilder& b, ReportSheet& s) { b.ownerExpenditure(s, QDate(2024, 6, 15)); },
         QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding) FROM Journal WHERE Description IN ('I','RF') AND MyDate>=? AND MyDate<? "
                        "GROUP BY AccountNumber"),
         {QStringLiteral("2024-06-01"), QStringLiteral("2024-07-01")}},
        {"Full Client Expenditure", [](ReportBuilder& b, ReportSheet& s) { b.fullOwnerExpenditure(s, QDate(2024, 6, 15)); },
         QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding) FROM Journal GROUP BY AccountNumber"), {}},
        {"Client Debt/Credit", [](ReportBuilder& b, ReportSheet& s) { b.ownerDebt(s, QDate(2024, 12, 31)); },
         QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding) FROM Journal GROUP BY AccountNumber"), {}},
        {"Bad Debtors", [](ReportBuilder& b, ReportSheet& s) { b.badDebtors(s); }, QString(), {}},
        {"Stock Levels (Goods, checked)", [](ReportBuilder& b, ReportSheet& s) { b.stockLevels(s, QStringLiteral("Goods"), true); },
         QStringLiteral("SELECT Code,SUM(Quantity) FROM InvoiceItem WHERE Category='Goods' GROUP BY Code"), {}},
        {"Stock Values", [](ReportBuilder& b, ReportSheet& s) { b.stockValues(s); }, QString(), {}},
        {"Daily Activity (month)", [](ReportBuilder& b, ReportSheet& s) { b.dailyActivity(s, QDate(2024, 6, 1), QDate(2024, 6, 30)); },
         QStringLiteral("SELECT InvoiceItem.InvoiceNumber,InvoiceItem.Description FROM InvoiceItem JOIN Invoice "
                        "ON Invoice.MyNumber=InvoiceItem.InvoiceNumber WHERE Invoice.MyDate>=? AND Invoice.MyDate<?"),
         {QStringLiteral("2024-06-01"), QStringLiteral("2024-07-01")}},
        {"Pending Invoices", [](ReportBuilder& b, ReportSheet& s) { b.pendingInvoices(s); }, QString(), {}},
        {"All Clients", [](ReportBuilder& b, ReportSheet& s) { b.allOwners(s); },
         QStringLiteral("SELECT AccountNumber,MAX(MyDate) FROM Journal GROUP BY AccountNumber"), {}},
        {"Commission (year)", [=](ReportBuilder& b, ReportSheet& s) { b.commission(s, yearStart, yearEnd); },
         QStringLiteral("SELECT InvoiceItem.Vet,SUM(InvoiceItem.Price) FROM InvoiceItem JOIN Journal ON Journal.MyNumber=InvoiceItem.InvoiceNumber "
                        "WHERE InvoiceItem.Category='Goods' AND InvoiceItem.MyDate>=? AND InvoiceItem.MyDate<? "
                        "AND Journal.Description IN ('I','RF') GROUP BY InvoiceItem.Vet"),
         {QStringLiteral("2024-01-01"), QStringLiteral("2025-01-01")}},
        {"Personnel Performance (year)", [=](ReportBuilder& b, ReportSheet& s) { b.personnelPerformance(s, yearStart, yearEnd); },
         QStringLiteral("SELECT InvoiceItem.Vet,InvoiceItem.Category,SUM(InvoiceItem.Price) FROM InvoiceItem JOIN Journal "
                        "ON Journal.MyNumber=InvoiceItem.InvoiceNumber WHERE InvoiceItem.MyDate>=? AND InvoiceItem.MyDate<? "
                        "AND Journal.Description IN ('I','RF') GROUP BY InvoiceItem.Vet,InvoiceItem.Category"),
         {QStringLiteral("2024-01-01"), QStringLiteral("2025-01-01")}},
        {"Drug Levels", [](ReportBuilder& b, ReportSheet& s) { b.drugs(s, 0); }, QString(), {}},
    };

    for (TestDb::Dialect dialect : dialects) {
        TestDb db;
        QString why;
        if (db.open(dialect, &why) != TestDb::Ok || !ClientDocFixture::start(db, &why)) {
            printf("%s: not available (%s)\n", qPrintable(TestDb::dialectName(dialect)), qPrintable(why));
            if (TestSupport::inCI())
                return 1;
            continue;
        }
        QElapsedTimer made;
        made.start();
        generate(clients, lines);
        printf("\n%s: %d clients, %d invoice lines, %d ledger rows, generated in %.1f s\n", qPrintable(TestDb::dialectName(dialect)),
               clients, lines, ClientDocFixture::count(QStringLiteral("Journal")), made.elapsed() / 1000.0);
        const QString save = qEnvironmentVariable("CLINOVA_BENCH_SAVE");
        if (dialect == TestDb::SQLite && !save.isEmpty()) {
            QFile::remove(save);
            QSqlQuery copy;
            if (!copy.exec(QStringLiteral("VACUUM INTO '%1'").arg(save.toHtmlEscaped().replace(QLatin1Char('\''), QString()))))
                printf("no copy: %s\n", qPrintable(copy.lastError().text()));
        }
        printf("%-32s %12s %12s %12s %8s\n", "report", "builder ms", "+list ms", "floor ms", "rows");
        const QtMessageHandler previous = qInstallMessageHandler(quiet);
        for (const Case& c : cases) {
            if (!only.pattern().isEmpty() && !only.match(QLatin1String(c.name)).hasMatch())
                continue;
            QList<double> build;
            QList<double> shown;
            QList<double> floor;
            int rows = 0;
            for (int r = 0; r < runs; ++r) {
                ReportSheet sheet;
                build << timed([&] {
                    ReportBuilder builder(utils);
                    c.build(builder, sheet);
                });
                QTreeWidget list;
                ReportSheet::prepareList(&list);
                ReportSheet::sortByFirstFigure(&list);
                shown << build.last() + timed([&] { sheet.fill(&list); });
                rows = sheet.rowCount();
                if (!c.floor.isEmpty())
                    floor << timed([&] { bare(c.floor, c.floorValues); });
            }
            printf("%-32s %12.1f %12.1f %12s %8d\n", c.name, median(build), median(shown),
                   floor.isEmpty() ? "-" : qPrintable(QString::number(median(floor), 'f', 1)), rows);
            fflush(stdout);
        }
        qInstallMessageHandler(previous);
        ClientDocFixture::release();
    }
    return 0;
}

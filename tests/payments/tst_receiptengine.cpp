// The engine library on its own: this program links ClinovaEngine and the engine part of the
// test harness only (no QtWidgets, no QtGui; a widget header does not compile here), runs under
// a QCoreApplication, makes its database with the installer's schema function and stores
// payments through ReceiptStore on each dialect.
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include "accountguard.h"
#include "enginesupport.h"
#include "invariants.h"
#include "receiptstore.h"
#include "secondstation.h"
#include "storedtext.h"

namespace {
bool exec(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s", qPrintable(sql));
        return false;
    }
    return true;
}

QVariant value(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

int count(const QString& table, const QString& where = QStringLiteral("1=1"))
{
    return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

bool owner(int account, const QString& surname)
{
    return exec(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,"
                               "TelHome,TelWork,Cell,Notes,VatNo,Language,Discount) "
                               "VALUES (?,'Mr','A',?,'','','','','','','','','','N','0')"),
                {account, surname});
}

// A completed invoice of one line (a consultation: no stock), its ledger row "I" open.
bool invoice(int number, int account, const QString& amount)
{
    return exec(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                               "VALUES (?,?,0,'C','2026-11-20',0,0,'admin')"),
                {number, account})
        && exec(QStringLiteral(
                    "INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                    "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                    "VALUES (?,0,'2026-11-20','AB',1,'Consult','C1','each','each',?,0,'Consultation','','N','N',"
                    "'','')"),
                {number, amount})
        && exec(QStringLiteral(
                    "INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber,CrossRef) "
                    "VALUES (?,'I','2026-11-20',?,0,?,0)"),
                {account, amount, number});
}

QString balance(int account, QSqlDatabase db = QSqlDatabase::database())
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=? "
                             "AND Description NOT IN ('Q','VI','VR','VF')"));
    q.addBindValue(account);
    return q.exec() && q.next() ? QString::number(q.value(0).toDouble(), 'f', 2) : QStringLiteral("?");
}

// The second station: its own connection to the test's database.
struct SecondStation : SecondConnection {
    using SecondConnection::SecondConnection;
};

ReceiptStore::Request cash(int account, double amount)
{
    ReceiptStore::Request r;
    r.account = account;
    r.today = QStringLiteral("2026-12-01");
    r.cash = amount;
    r.tendered = amount;
    r.cashier = QStringLiteral("admin");
    return r;
}

// A fresh database of the dialect, made as an install makes it, as the default connection.
#define ENGINE_DB(db)                                                                         \
    QFETCH(int, dialect);                                                                     \
    TestDb db;                                                                                \
    TESTDB_INSTALLED(db, TestDb::Dialect(dialect), nullptr)
} // namespace

class TestReceiptEngine : public QObject
{
    Q_OBJECT

private slots:
    // Neither the widget nor the picture library is in the process.
    void noWidgets()
    {
        QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        QVERIFY(loaded.contains("libQt6Core"));
        QVERIFY(loaded.contains("libQt6Sql"));
        QVERIFY2(!loaded.contains("libQt6Widgets"), "QtWidgets is loaded");
        QVERIFY2(!loaded.contains("libQt6Gui"), "QtGui is loaded");
    }

    // A cash payment: the Receipt row and its posting "R" in one transaction, the account's
    // balance down by what was paid; closed without printing, the whole of it goes again.
    void storeAndWithdraw_data() { addDialectRows(); }
    void storeAndWithdraw()
    {
        ENGINE_DB(db);
        QVERIFY(owner(20, QStringLiteral("Smith")));

        const ReceiptStore::Result paid = ReceiptStore::store(cash(20, 25.50));
        QVERIFY2(paid.committed(), qPrintable(paid.tx.message));
        QVERIFY(paid.number > 0);
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
        QCOMPARE(QString::number(value(QStringLiteral("SELECT Amount FROM Journal WHERE AccountNumber=20 AND "
                                                      "Description='R' AND MyNumber=?"),
                                       {paid.number})
                                     .toDouble(),
                                 'f', 2),
                 QStringLiteral("-25.50"));
        bool ok = false;
        QVERIFY(ReceiptStore::isPosted(paid.number, &ok));
        QVERIFY(ok);
        QCOMPARE(Db::storedText(value(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=20"))),
                 QStringLiteral("Smith"));
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

        bool kept = true;
        QVERIFY(ReceiptStore::withdraw(paid.number, &kept).committed());
        QVERIFY(!kept);
        QCOMPARE(count(QStringLiteral("Receipt")), 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='R'")), 0);
    }

    // Links the store is handed that come to more than the payment, one row or all together,
    // are refused whatever the caller computed: nothing is stored. Links within it are stored.
    void linksWithinThePayment_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QStringList>("rows"); // the amounts of the rows linked, invoices 31, 32 ...
        QTest::addColumn<bool>("stored");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QByteArray n = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
            QTest::newRow(n + " nothing paid, 122.50 linked") << d << 0.0 << QStringList{"122.50"} << false;
            QTest::newRow(n + " 100.00 paid, 60.00 and 50.00 linked")
                << d << 100.0 << QStringList{"60.00", "50.00"} << false;
            QTest::newRow(n + " 150.00 linked beside a credit of 60.00")
                << d << 100.0 << QStringList{"150.00", "-60.00"} << false;
            QTest::newRow(n + " 110.00 paid, 60.00 and 50.00 linked")
                << d << 110.0 << QStringList{"60.00", "50.00"} << true;
        }
    }
    void linksWithinThePayment()
    {
        QFETCH(double, paid);
        QFETCH(QStringList, rows);
        QFETCH(bool, stored);
        ENGINE_DB(db);
        QVERIFY(owner(20, QStringLiteral("Smith")));
        ReceiptStore::Request r = cash(20, paid);
        for (int i = 0; i < rows.size(); ++i) {
            QVERIFY(invoice(31 + i, 20, rows.at(i)));
            r.links << ReceiptStore::OpenRow{QStringLiteral("I"), 31 + i, rows.at(i).toDouble(), true};
        }
        const ReceiptStore::Result result = ReceiptStore::store(r);
        QCOMPARE(result.committed(), stored);
        QCOMPARE(count(QStringLiteral("Receipt")), stored ? 1 : 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("CrossRef<>0")), stored ? int(rows.size()) : 0);
        if (!stored) {
            QVERIFY2(result.tx.message.contains(QLatin1String("more than the payment")), qPrintable(result.tx.message));
            QVERIFY(!result.linksChanged);
        }
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // Two reception desks show the client owing 815.00 and both take the full amount: the first
    // stores its payment and its link; the second (its own connection) is refused with the
    // message to show the account again and stores nothing, so the account ends settled, not in
    // credit. A payment on account (no links) at the second desk is stored as before.
    void twoDesksPayOneInvoice_data() { addDialectRows(); }
    void twoDesksPayOneInvoice()
    {
        ENGINE_DB(db);
        QVERIFY(owner(20, QStringLiteral("Smith")));
        QVERIFY(invoice(41, 20, QStringLiteral("815.00")));
        // Both pages read the open rows.
        QList<ReceiptStore::OpenRow> first, second;
        QVERIFY(ReceiptStore::openRows(20, &first) && ReceiptStore::openRows(20, &second));
        QCOMPARE(first.size(), 1);
        SecondStation other(db);
        QVERIFY(other.db.isOpen());

        ReceiptStore::Request a = cash(20, 815.00);
        a.links = ReceiptStore::covered(first, 815.00);
        const ReceiptStore::Result paid = ReceiptStore::store(a);
        QVERIFY2(paid.committed(), qPrintable(paid.tx.message));

        ReceiptStore::Request b = cash(20, 815.00);
        b.links = ReceiptStore::covered(second, 815.00);
        QCOMPARE(b.links.size(), 1);
        const ReceiptStore::Result twice = ReceiptStore::store(b, other.db);
        QVERIFY(!twice.committed());
        QVERIFY(twice.linksChanged);
        QCOMPARE(twice.tx.message, ReceiptStore::paidElsewhereText());
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
        QCOMPARE(balance(20), QStringLiteral("0.00"));
        QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE MyNumber=41 AND Description='I'")).toInt(),
                 paid.number);
        QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

        // Money on account, linking nothing: stored, the account in credit.
        const ReceiptStore::Result onAccount = ReceiptStore::store(cash(20, 50.00), other.db);
        QVERIFY2(onAccount.committed(), qPrintable(onAccount.tx.message));
        QCOMPARE(balance(20), QStringLiteral("-50.00"));
        violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // An account that no longer exists (merged or purged at another station) refuses the
    // payment with AccountGuard's message; nothing is stored.
    void goneAccountRefused_data() { addDialectRows(); }
    void goneAccountRefused()
    {
        ENGINE_DB(db);
        const ReceiptStore::Result paid = ReceiptStore::store(cash(99, 10.00));
        QVERIFY(!paid.committed());
        QCOMPARE(paid.tx.message, AccountGuard::goneText());
        QCOMPARE(count(QStringLiteral("Receipt")), 0);
        QCOMPARE(count(QStringLiteral("Journal")), 0);
    }
};

CLINOVA_ENGINE_TEST_MAIN(TestReceiptEngine)
#include "tst_receiptengine.moc"

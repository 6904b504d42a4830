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

// An operator's rights of a class: exact names only, in keynum order, on every dialect
// (MariaDB compares text without regard to case).
#include "clientdocfixture.h"

using namespace ClientDocFixture;

// One dialect per row: the test fills Permissions with near misses, switches utils->login between
// three operators and compares what utils->rights() gives back. release() runs after each row,
// even when a failed check has left the test early.
class TestRights : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { release(); }

    void exactOperatorAndClass_data() { addDialectRows(); }
    void exactOperatorAndClass()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        // The rows stray from admin and Dispense by case, by a trailing blank or by class, and
        // each has its own Description, so a wrong match shows by name. For admin only Goods and
        // Price Overide may remain.
        const char* const rows[][3] = {
            {"admin", "Dispense", "Goods"},   {"Admin", "Dispense", "Medication"}, {"ADMIN", "Dispense", "Lab"},
            {"admin ", "Dispense", "Proc"},   {"admin", "dispense", "Hospital"},   {"admin", "Dispense", "Price Overide"},
            {"admin", "Stock", "Cost Price View"},
        };
        for (const auto& r : rows)
            QVERIFY(run(QStringLiteral("INSERT INTO Permissions (Operator, Class, Description) VALUES (?, ?, ?)"),
                        {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])}));
        utils->login = QStringLiteral("admin");
        bool ok = false;
        QCOMPARE(utils->rights(QStringLiteral("Dispense"), &ok), (QStringList{"Goods", "Price Overide"}));
        QVERIFY(ok);
        utils->login = QStringLiteral("Admin");
        QCOMPARE(utils->rights(QStringLiteral("Dispense")), (QStringList{"Medication"}));
        utils->login = QStringLiteral("nobody");
        // An operator without rows is an empty list with ok true, not a failed query.
        QCOMPARE(utils->rights(QStringLiteral("Dispense"), &ok), QStringList());
        QVERIFY(ok);
    }
};

CLINOVA_TEST_MAIN(TestRights)
#include "tst_rights.moc"

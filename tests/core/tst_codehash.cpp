// Salted code hashes: the PBKDF2 vectors, the stored form, verification and legacy codes.
#include <thread>
#include <QElapsedTimer>

#include "codehash.h"
#include "testsupport.h"

class TestCodeHash : public QObject
{
    Q_OBJECT
private slots:
    void pbkdf2Vectors_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("hex");
        // PBKDF2-HMAC-SHA256 test vectors (RFC 7914 section 11 and the common SHA-256 set).
        QTest::newRow("1 iteration") << QByteArray("password") << QByteArray("salt") << 1 << 32
                                     << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("2 iterations") << QByteArray("password") << QByteArray("salt") << 2 << 32
                                      << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
        QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                                         << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        QTest::newRow("two blocks") << QByteArray("passwd") << QByteArray("salt") << 1 << 64
                                    << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                                  "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    }
    void pbkdf2Vectors()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(int, length);
        QFETCH(QByteArray, hex);
        QCOMPARE(CodeHash::pbkdf2Sha256(password, salt, iterations, length).toHex(), hex);
    }

    void storedForm()
    {
        const QString a = CodeHash::hash("1234");
        const QString b = CodeHash::hash("1234");
        QVERIFY(a != b); // a new salt each time
        QVERIFY(a.startsWith("pbkdf2-sha256$10000$"));
        QVERIFY(a.size() <= 100);
        QVERIFY(!a.contains("1234"));
        QVERIFY(CodeHash::isHash(a));
        QVERIFY(CodeHash::verify("1234", a));
        QVERIFY(CodeHash::verify(" 1234 ", a)); // blanks around a code do not count
        QVERIFY(!CodeHash::verify("12345", a));
        QVERIFY(!CodeHash::verify("", a));
        const QByteArray salt("0123456789abcdef");
        QCOMPARE(CodeHash::hashWithSalt("1234", salt, 3), CodeHash::hashWithSalt("1234", salt, 3));
        QCOMPARE(CodeHash::hashWithSalt("1234", salt, 3).section('$', 3),
                 QString::fromLatin1(CodeHash::pbkdf2Sha256("1234", salt, 3, 32).toBase64()));
    }

    // Hashes stored by the suite's earlier PBKDF2 of its own, kept as they were written: the
    // stored format and its values do not change with the implementation.
    void storedHashesStillVerify_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");
        QTest::newRow("given salt") << QString::fromUtf8("Désk 7 o'neil")
                                    << "pbkdf2-sha256$10000$Y2xpbm92YS1maXhlZC0wMQ==$5BvnqhKQIjDSdoaqUkLULlMG34KV+cULHFbeT8J1MH4=";
        QTest::newRow("random salt") << "mary1"
                                     << "pbkdf2-sha256$10000$XuJjAeO3U5rFP9sBt85r8g==$YyuTtwYCwMOKxDgkM+lRRC54IEiYNkadw6MJCCxkG7o=";
    }
    void storedHashesStillVerify()
    {
        QFETCH(QString, code);
        QFETCH(QString, stored);
        QVERIFY(CodeHash::isHash(stored));
        QVERIFY(CodeHash::verify(code, stored));
        QVERIFY(!CodeHash::verify(code + QLatin1Char('x'), stored));
        const QByteArray salt = QByteArray::fromBase64(stored.section(QLatin1Char('$'), 2, 2).toLatin1());
        QCOMPARE(CodeHash::hashWithSalt(code, salt), stored);
    }

    void blankCodes()
    {
        QVERIFY(CodeHash::isBlank(""));
        QVERIFY(CodeHash::isBlank(" \t "));
        QVERIFY(CodeHash::hash("   ").isEmpty());
        QVERIFY(!CodeHash::verify("   ", "   "));
        QVERIFY(!CodeHash::verify("", ""));
    }

    void legacyCodes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << "abc1" << "abc1" << true;
        QTest::newRow("case differs") << "abc1" << "ABC1" << false;
        QTest::newRow("prefix") << "abc1" << "abc" << false;
        QTest::newRow("accent") << QString::fromUtf8("é1") << QString::fromUtf8("é1") << true;
        QTest::newRow("bad hash form") << "pbkdf2-sha256$x$y$z" << "pbkdf2-sha256$x$y$z" << true;
    }
    void legacyCodes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, code);
        QFETCH(bool, match);
        QVERIFY(!CodeHash::isHash(stored));
        QCOMPARE(CodeHash::verify(code, stored), match);
    }

    // The first matching value wins, as when verifying one after the other, however many
    // values (more than the machine's cores) and wherever the matches stand.
    void firstMatchAmongMany_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("matching");
        QTest::addColumn<int>("expected");
        const int many = 3 * int(std::max(1u, std::thread::hardware_concurrency())) + 1;
        QTest::newRow("none of one") << 1 << QList<int>{} << -1;
        QTest::newRow("the only one") << 1 << QList<int>{0} << 0;
        QTest::newRow("none of many") << many << QList<int>{} << -1;
        QTest::newRow("the first") << many << QList<int>{0} << 0;
        QTest::newRow("the last") << many << QList<int>{many - 1} << many - 1;
        QTest::newRow("two: the earlier") << many << QList<int>{many - 2, 3} << 3;
        QTest::newRow("a clear code among hashes") << many << QList<int>{-5} << 5;
    }
    void firstMatchAmongMany()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, matching);
        QFETCH(int, expected);
        QStringList stored;
        for (int i = 0; i < count; ++i)
            stored << CodeHash::hash(QStringLiteral("other%1").arg(i), 1000);
        for (int m : matching) {
            if (m >= 0)
                stored[m] = CodeHash::hash(QStringLiteral("4711"), 1000);
            else
                stored[-m] = QStringLiteral("4711"); // a legacy clear code
        }
        QCOMPARE(CodeHash::firstMatch(QStringLiteral("4711"), stored), expected);
        QCOMPARE(CodeHash::firstMatch(QStringLiteral(" "), stored), -1);
        QCOMPARE(CodeHash::firstMatch(QStringLiteral("4711"), QStringList()), -1);
    }

    void verifyTakesLittleTime()
    {
        const QString h = CodeHash::hash("code");
        QElapsedTimer t;
        t.start();
        QVERIFY(CodeHash::verify("code", h));
        qInfo("one verification: %lld ms", t.elapsed());
        QVERIFY(t.elapsed() < 500);
    }
};

CLINOVA_TEST_MAIN(TestCodeHash)
#include "tst_codehash.moc"

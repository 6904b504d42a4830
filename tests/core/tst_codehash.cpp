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

    // The tags find the same operator as verifying every hash: all tagged, none, some, stale
    // tags (the hash changed without the tag), tags of another form, two tag salts in one
    // database, two operators with one code (the earlier wins).
    void findOperatorAsFirstMatch_data()
    {
        QTest::addColumn<QString>("layout"); // per operator: t tagged, u untagged, s stale, b bogus, c clear
        QTest::addColumn<QList<int>>("matching");
        QTest::addColumn<int>("expected");
        const QString many = QStringLiteral("tttttttttttttttttttttttttttttt"); // 30
        QTest::newRow("all tagged, none") << many << QList<int>{} << -1;
        QTest::newRow("all tagged, the last") << many << QList<int>{29} << 29;
        QTest::newRow("all tagged, the first") << many << QList<int>{0} << 0;
        QTest::newRow("all tagged, two with one code") << many << QList<int>{20, 7} << 7;
        QTest::newRow("none tagged") << QStringLiteral("uuuuuuuuuu") << QList<int>{6} << 6;
        QTest::newRow("mixed, the untagged") << QStringLiteral("ttuttuttut") << QList<int>{5} << 5;
        QTest::newRow("mixed, the tagged") << QStringLiteral("ttuttuttut") << QList<int>{4} << 4;
        QTest::newRow("mixed, one code untagged before tagged") << QStringLiteral("ttuttuttut") << QList<int>{9, 2} << 2;
        QTest::newRow("stale tag") << QStringLiteral("ttsttt") << QList<int>{2} << 2;
        QTest::newRow("bogus tag") << QStringLiteral("ttbttt") << QList<int>{2} << 2;
        QTest::newRow("clear code") << QStringLiteral("ttcttt") << QList<int>{2} << 2;
        QTest::newRow("two tag salts") << QStringLiteral("ttTTtt") << QList<int>{3} << 3;
        QTest::newRow("two tag salts, none") << QStringLiteral("ttTTtt") << QList<int>{} << -1;
    }
    void findOperatorAsFirstMatch()
    {
        QFETCH(QString, layout);
        QFETCH(QList<int>, matching);
        QFETCH(int, expected);
        const QByteArray salt = CodeHash::newTagSalt();
        const QByteArray otherSalt = CodeHash::newTagSalt();
        QList<CodeHash::Operator> operators;
        QStringList stored;
        for (int i = 0; i < layout.size(); ++i) {
            const QString code = matching.contains(i) ? QStringLiteral("4711") : QStringLiteral("other%1").arg(i);
            CodeHash::Operator op;
            op.stored = CodeHash::hash(code, 1000);
            switch (layout.at(i).toLatin1()) {
            case 't':
                op.tag = CodeHash::tag(code, op.stored, salt);
                QVERIFY(CodeHash::tagBelongsTo(op.tag, op.stored));
                break;
            case 'T':
                op.tag = CodeHash::tag(code, op.stored, otherSalt);
                break;
            case 's': {
                // The tag of an earlier code; the hash is of the code now.
                const QString earlier = CodeHash::hash(QStringLiteral("earlier"), 1000);
                op.tag = CodeHash::tag(QStringLiteral("earlier"), earlier, salt);
                QVERIFY(!CodeHash::tagBelongsTo(op.tag, op.stored));
                break;
            }
            case 'b':
                op.tag = QStringLiteral("tag1$1000$!!$??$x");
                break;
            case 'c':
                op.stored = code;
                break;
            default:
                break;
            }
            QVERIFY(!op.tag.contains(code));
            operators << op;
            stored << op.stored;
        }
        QCOMPARE(CodeHash::firstMatch(QStringLiteral("4711"), stored), expected);
        QCOMPARE(CodeHash::findOperator(QStringLiteral("4711"), operators), expected);
        QCOMPARE(CodeHash::findOperator(QStringLiteral(" 4711 "), operators), expected);
        QCOMPARE(CodeHash::findOperator(QStringLiteral("4712"), operators), -1);
        QCOMPARE(CodeHash::findOperator(QStringLiteral(" "), operators), -1);
        QCOMPARE(CodeHash::findOperator(QStringLiteral("4711"), {}), -1);
        // The database's salt: the one most tags share.
        if (layout.contains(QLatin1Char('t')))
            QCOMPARE(CodeHash::databaseTagSalt(operators), salt);
    }

    // A tag is as slow as the hash (same iterations), holds neither the code nor a fast hash of
    // it, and is bound to its hash.
    void tagForm()
    {
        const QString stored = CodeHash::hash(QStringLiteral("front desk"), 1234);
        const QByteArray salt = CodeHash::newTagSalt();
        QCOMPARE(salt.size(), 16);
        QVERIFY(CodeHash::newTagSalt() != salt);
        const QString tag = CodeHash::tag(QStringLiteral("front desk"), stored, salt);
        const QStringList parts = tag.split(QLatin1Char('$'));
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts.at(0), QStringLiteral("tag1"));
        QCOMPARE(parts.at(1), QStringLiteral("1234"));
        QCOMPARE(QByteArray::fromBase64(parts.at(2).toLatin1()), salt);
        QCOMPARE(QByteArray::fromBase64(parts.at(3).toLatin1()),
                 CodeHash::pbkdf2Sha256(QByteArray("front desk"), salt, 1234, 32));
        QCOMPARE(parts.at(4), stored.split(QLatin1Char('$')).at(2));
        QVERIFY(tag.size() <= 128);
        QCOMPARE(CodeHash::tagSalt(tag), salt);
        // Same code, same database: the same key; another database: another.
        const QString again = CodeHash::tag(QStringLiteral("front desk"), stored, salt);
        QCOMPARE(again, tag);
        QVERIFY(CodeHash::tag(QStringLiteral("front desk"), stored, CodeHash::newTagSalt()).split('$').at(3) != parts.at(3));
        // No tag for a blank code, a clear code or without a salt.
        QVERIFY(CodeHash::tag(QStringLiteral("  "), stored, salt).isEmpty());
        QVERIFY(CodeHash::tag(QStringLiteral("front desk"), QStringLiteral("front desk"), salt).isEmpty());
        QVERIFY(CodeHash::tag(QStringLiteral("front desk"), stored, QByteArray()).isEmpty());
        QVERIFY(CodeHash::tagBelongsTo(tag, stored));
        QVERIFY(!CodeHash::tagBelongsTo(tag, CodeHash::hash(QStringLiteral("front desk"), 1234)));
        QVERIFY(!CodeHash::tagBelongsTo(QString(), stored));
        QVERIFY(CodeHash::tagSalt(QStringLiteral("tag1$x$y$z$w")).isEmpty());
    }

    void verifyTakesLittleTime()
    {
        const QString h = CodeHash::hash("code");
        QElapsedTimer t;
        t.start();
        QVERIFY(CodeHash::verify("code", h));
        qInfo("one verification: %lld ms", t.elapsed());
        // Its speed is the benchmarks' to show; here only a cost out of all proportion (a
        // verification that tries every iteration count, say) fails, at any load.
        QVERIFY(t.elapsed() < 10000);
    }
};

CLINOVA_TEST_MAIN(TestCodeHash)
#include "tst_codehash.moc"

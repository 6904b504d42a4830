// Log-on cost: the median time of Utility::validateLoginId (the operator look-up against the
// stored code hashes) on a SQLite database of the suite's schema with 1, 10 and 30 operators,
// without and with their log-on lookup tags (CodeTag), for an unknown code and for the code of
// the operator read last; and the median time of one hash verification. A benchmark: it prints figures and checks only the log-on results.
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>

#include "codehash.h"
#include "dialogseam.h"
#include "testsupport.h"
#include "utility.h"

namespace {
constexpr int runs = 15;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

QString operatorCode(int i)
{
    return QStringLiteral("desk-%1-code").arg(i);
}
} // namespace

class BenchLogin : public QObject
{
    Q_OBJECT

private slots:
    void oneHash()
    {
        const QString stored = CodeHash::hash(QStringLiteral("front desk"));
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            QVERIFY(CodeHash::verify(QStringLiteral("front desk"), stored));
            times << timer.nsecsElapsed() / 1e6;
        }
        qInfo("one hash verification (%d iterations): median %.2f ms over %d runs", CodeHash::defaultIterations,
              median(times), runs);
    }

    void logOn_data()
    {
        QTest::addColumn<int>("operators");
        QTest::addColumn<bool>("tagged");
        for (bool tagged : {false, true}) {
            QTest::newRow(tagged ? "1 operator, tagged" : "1 operator") << 1 << tagged;
            QTest::newRow(tagged ? "10 operators, tagged" : "10 operators") << 10 << tagged;
            QTest::newRow(tagged ? "30 operators, tagged" : "30 operators") << 30 << tagged;
        }
    }
    void logOn()
    {
        QFETCH(int, operators);
        QFETCH(bool, tagged);
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        settings = TestSupport::freshSettings();
        QVERIFY(db.makeDefault(settings));
        QString why;
        QVERIFY2(db.applySchema(&why), qPrintable(why));
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Operators")));
        const QByteArray salt = CodeHash::newTagSalt();
        for (int i = 1; i <= operators; ++i) {
            const QString hash = CodeHash::hash(operatorCode(i));
            q.prepare(QStringLiteral("INSERT INTO Operators (Operator,Initials,id,CodeTag) VALUES (?,?,?,?)"));
            q.addBindValue(QStringLiteral("Operator %1").arg(i));
            q.addBindValue(QStringLiteral("O%1").arg(i));
            q.addBindValue(hash);
            q.addBindValue(tagged ? CodeHash::tag(operatorCode(i), hash, salt) : QStringLiteral(""));
            QVERIFY(q.exec());
        }
        // The operator whose row the look-up reads last.
        QVERIFY(q.exec(QStringLiteral("SELECT Operator FROM Operators")));
        QString lastName;
        while (q.next())
            lastName = q.value(0).toString();
        q.finish();
        const QString lastCode = operatorCode(lastName.section(QLatin1Char(' '), 1).toInt());

        utils = new Utility(QStringLiteral("Reception"));
        DialogSeam::reset();
        struct Case {
            const char* name;
            QString code;
            int result;
        };
        const QList<Case> cases{{"unknown code", QStringLiteral("no-such-code"), 1},
                                {"last operator's code", lastCode, 0}};
        for (const Case& c : cases) {
            // Untagged, every run as the first log-on of an operator without a tag.
            if (!tagged)
                QVERIFY(q.exec(QStringLiteral("UPDATE Operators SET CodeTag=''")));
            QList<double> times;
            for (int i = 0; i < runs; ++i) {
                DialogSeam::queue(c.code);
                QElapsedTimer timer;
                timer.start();
                const int result = utils->validateLoginId();
                times << timer.nsecsElapsed() / 1e6;
                QCOMPARE(result, c.result);
                if (!tagged)
                    QVERIFY(q.exec(QStringLiteral("UPDATE Operators SET CodeTag=''")));
            }
            qInfo("log-on, %2d operator(s), %-8s %-20s median %7.2f ms over %d runs", operators, tagged ? "tagged" : "untagged",
                  c.name, median(times), runs);
        }
        delete utils;
        utils = nullptr;
        settings = nullptr;
        DialogSeam::reset();
    }
};

CLINOVA_TEST_MAIN(BenchLogin)
#include "bench_login.moc"

// Day, month and period ranges on a date column: the bounds, and the same rows as a LIKE on the
// date text, a SQLite time part included, on each dialect (PostgreSQL reads the text of its
// dates for the LIKE, which it refuses on a date itself).
#include <QSqlError>
#include <QSqlQuery>

#include "daterange.h"
#include "testsupport.h"

// Checks that a half-open pair of day texts picks the same rows from a date column as a LIKE on
// the date text. The bounds test needs no database: each data row gives a kind, its dates and the
// two texts that must come out. The row test fills a small table on each dialect and asks each
// question in both forms through one helper, which returns ids in order, so the two answers can be
// compared as lists.
class TestDateRange : public QObject
{
    Q_OBJECT

    static QStringList rows(QSqlDatabase db, const QString& where, const QVariantList& values = QVariantList())
    {
        QSqlQuery q(db);
        // Placeholders are filled by position, so values must follow the order of the question
        // marks in where. The sort keeps the lists comparable whichever plan the database picks,
        // with or without the index.
        q.prepare(QStringLiteral("SELECT id FROM Dated WHERE ") + where + QStringLiteral(" ORDER BY id"));
        for (const QVariant& v : values)
            q.addBindValue(v);
        // A failed statement comes back as a single text starting with ERROR, so a failed
        // comparison shows the database's own message and a caller can test for a refusal.
        if (!q.exec())
            return {QStringLiteral("ERROR: ") + q.lastError().text()};
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    }

private slots:
    void bounds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The upper bound is exclusive, hence the day after the last one wanted.
        QTest::newRow("day") << "day" << QDate(2024, 3, 4) << QDate() << "2024-03-04" << "2024-03-05";
        QTest::newRow("last of the year") << "day" << QDate(2023, 12, 31) << QDate() << "2023-12-31" << "2024-01-01";
        QTest::newRow("leap day") << "day" << QDate(2024, 2, 29) << QDate() << "2024-02-29" << "2024-03-01";
        // The day within the month does not matter: 14 February gives the first of February and
        // the first of March.
        QTest::newRow("month") << "month" << QDate(2024, 2, 14) << QDate() << "2024-02-01" << "2024-03-01";
        QTest::newRow("december") << "month" << QDate(2026, 12, 31) << QDate() << "2026-12-01" << "2027-01-01";
        QTest::newRow("period") << "days" << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "2024-03-01" << "2024-04-01";
        // Reversed dates are not swapped: at or after 2024-03-10 and before 2024-03-03 is a range
        // that no date satisfies.
        QTest::newRow("backwards") << "days" << QDate(2024, 3, 10) << QDate(2024, 3, 2) << "2024-03-10" << "2024-03-03";
    }
    void bounds()
    {
        QFETCH(QString, kind);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const DateRange::Bounds b = kind == QLatin1String("day") ? DateRange::day(first)
            : kind == QLatin1String("month")                     ? DateRange::month(first)
                                                                 : DateRange::days(first, last);
        QCOMPARE(b.from, from);
        QCOMPARE(b.to, to);
        // The lower bound must come first, because the condition has its >= placeholder before the
        // < one.
        QCOMPARE(b.values(), QVariantList({from, to}));
        QCOMPARE(DateRange::condition(QStringLiteral("Journal.MyDate")),
                 QStringLiteral("Journal.MyDate>=? AND Journal.MyDate<?"));
    }

    void sameRowsAsLike_data() { addDialectRows(); }
    void sameRowsAsLike()
    {
        QFETCH(int, dialect);
        TestDb t;
        TESTDB_OPEN(t, TestDb::Dialect(dialect));
        QSqlDatabase db = t.database();
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("CREATE TABLE Dated (id INT, MyDate DATE)")), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("CREATE INDEX ix_dated ON Dated (MyDate)")));
        // Ids are the list positions plus one. SQLite keeps a time part as text, and "2024-03-04
        // 23:59:59" still sorts before "2024-03-05"; a server's DATE column keeps the day alone.
        // Ids 3, 4 and 5 therefore all count as 4 March, while id 9 is the same day a year
        // earlier.
        const QStringList dates{"2024-02-29", "2024-03-01", "2024-03-04", "2024-03-04 10:15:00", "2024-03-04 23:59:59",
                                "2024-03-05", "2024-03-31", "2024-04-01", "2023-03-04"};
        for (int i = 0; i < dates.size(); ++i) {
            q.prepare(QStringLiteral("INSERT INTO Dated (id, MyDate) VALUES (?, ?)"));
            q.addBindValue(i + 1);
            q.addBindValue(dates.at(i));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // NULL satisfies neither a comparison nor a LIKE, so id 99 must not turn up in a result.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Dated (id, MyDate) VALUES (99, NULL)")));
        const QString text = dialect == TestDb::PostgreSQL ? QStringLiteral("CAST(MyDate AS VARCHAR(32))") : QStringLiteral("MyDate");
        for (const QDate& day : {QDate(2024, 3, 4), QDate(2024, 2, 29), QDate(2024, 4, 1)}) {
            const QStringList like = rows(db, text + QStringLiteral(" LIKE '") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("%'"));
            // Two empty lists would compare equal and prove nothing, so each day has to find a
            // row.
            QVERIFY(!like.isEmpty());
            QCOMPARE(rows(db, DateRange::condition(QStringLiteral("MyDate")), DateRange::day(day).values()), like);
        }
        const QStringList march = rows(db, text + QStringLiteral(" LIKE '2024-03-%'"));
        QCOMPARE(march, QStringList({"2", "3", "4", "5", "6", "7"}));
        QCOMPARE(rows(db, DateRange::condition(QStringLiteral("MyDate")), DateRange::month(QDate(2024, 3, 18)).values()), march);
        // Both end days count: the upper bound becomes 2024-03-06, which takes in id 6 and leaves
        // out id 7 of 31 March.
        QCOMPARE(rows(db, DateRange::condition(QStringLiteral("MyDate")),
                      DateRange::days(QDate(2024, 3, 4), QDate(2024, 3, 5)).values()),
                 QStringList({"3", "4", "5", "6"}));
        // PostgreSQL refuses the LIKE on the date itself: the reason for the ranges.
        if (dialect == TestDb::PostgreSQL)
            QVERIFY(rows(db, QStringLiteral("MyDate LIKE '2024-03-%'")).first().startsWith(QLatin1String("ERROR")));
    }
};

CLINOVA_TEST_MAIN(TestDateRange)
#include "tst_daterange.moc"

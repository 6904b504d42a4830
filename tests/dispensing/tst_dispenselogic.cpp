// The dispense page's plain logic: schedule conditions, category words, the remarks
// parameters and the number text of the store.
#include <QtTest>

#include "dispensestore.h"
#include "pricecategory.h"
#include "remarkstext.h"
#include "schedulefilter.h"
#include "testsupport.h"

class TestDispenseLogic : public QObject {
    Q_OBJECT

private slots:
    void scheduleFilter_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("filter");
        QTest::newRow("no rows") << QStringList() << QString();
        QTest::newRow("0 2 3") << QStringList{"0", "2", "3"} << " AND (Schedule=0 OR Schedule=2 OR Schedule=3)";
        QTest::newRow("one") << QStringList{"5"} << " AND (Schedule=5)";
        QTest::newRow("blanks around") << QStringList{" 7 "} << " AND (Schedule=7)";
        // A row counts only if it is a whole number from 0 to 7 once blanks are trimmed; anything
        // else is dropped and never becomes part of the SQL. If rows were given but none counts,
        // the condition is 1=0 and matches nothing, whereas an empty list adds no condition at
        // all.
        QTest::newRow("injection left out") << QStringList{"1) OR (1=1", "2"} << " AND (Schedule=2)";
        QTest::newRow("none counts") << QStringList{"1) OR (1=1"} << " AND (1=0)";
        QTest::newRow("out of range") << QStringList{"8", "-1", "2.5", "", "x"} << " AND (1=0)";
        QTest::newRow("leading zero") << QStringList{"04"} << " AND (Schedule=4)";
    }
    void scheduleFilter()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, filter);
        QCOMPARE(ScheduleFilter::build(rows), filter);
    }

    void categories()
    {
        // The six stock words and the three others below make up these nine.
        QCOMPARE(PriceCategory::tables().size(), 9);
        for (const char* word : {"Goods", "Hospital", "Lab", "Medication", "Injection", "Vaccination"}) {
            QVERIFY(PriceCategory::isStock(QLatin1String(word)));
            QCOMPARE(PriceCategory::lookupTable(QLatin1String(word)), QLatin1String(word));
        }
        for (const char* word : {"Consult", "Diagnosis", "Proc"}) {
            QVERIFY(PriceCategory::isTable(QLatin1String(word)));
            QVERIFY(!PriceCategory::isStock(QLatin1String(word)));
        }
        // AutoProc can be looked up but is not one of the nine tables, so lookupTable accepts a
        // word that isTable refuses.
        QCOMPARE(PriceCategory::lookupTable(QStringLiteral("AutoProc")), QStringLiteral("AutoProc"));
        QVERIFY(!PriceCategory::isTable(QStringLiteral("AutoProc")));
        // The match is exact: a small first letter or a trailing blank is enough to refuse a word,
        // and a refused word gives an empty table name.
        for (const char* word : {"Notes", "Remarks", "goods", "Goods ", "Goods; DROP TABLE Goods", "Owner", ""}) {
            QVERIFY(!PriceCategory::isTable(QLatin1String(word)));
            QCOMPARE(PriceCategory::lookupTable(QLatin1String(word)), QString());
        }
        QVERIFY(PriceCategory::isText(QStringLiteral("Notes")));
        QVERIFY(PriceCategory::isText(QStringLiteral("Remarks")));
        QVERIFY(!PriceCategory::isText(QStringLiteral("Goods")));
    }

    void remarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("answers"); // "!" is Cancel
        QTest::addColumn<QStringList>("asked"); // prompt=offered
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << "Keep dry\nat all times" << QStringList() << QStringList() << "Keep dry\nat all times" << true;
        QTest::newRow("default") << "Give ??QUANTITY (ML)??5?? daily" << QStringList{"5"} << QStringList{"QUANTITY (ML)=5"}
                                 << "Give 5 daily" << true;
        QTest::newRow("cancel on default") << "Give ??Q??5?? daily" << QStringList{"!"} << QStringList{"Q=5"} << "" << false;
        QTest::newRow("without default, cancel")
            << "Rate ??HEART RATE?? bpm" << QStringList{"!"} << QStringList{"HEART RATE="} << "Rate n/a bpm" << true;
        QTest::newRow("defaults before the others")
            << "??A?? and ??B??x??" << QStringList{"1", "2"} << QStringList{"A= and ", "x="} << "1B2" << true;
        QTest::newRow("same twice") << "??N??1?? of ??N??1??" << QStringList{"3"} << QStringList{"N=1"} << "3 of 3" << true;
        QTest::newRow("over lines") << "a ??Dose\nin ml??2\n?? b" << QStringList{"4"} << QStringList{"Dose\nin ml=2\n"} << "a 4 b"
                                    << true;
        QTest::newRow("answer with a parameter")
            << "??A??1??" << QStringList{"??B??", "b"} << QStringList{"A=1", "B="} << "b" << true;
        QTest::newRow("single marker") << "What? Really??" << QStringList() << QStringList() << "What? Really??" << true;
    }
    void remarks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, result);
        QFETCH(bool, kept);
        QStringList shown;
        const bool answered = RemarksText::expand(
            &text,
            [&](const QString& prompt, const QString& offered, QString* answer) {
                shown << prompt + QLatin1Char('=') + offered;
                // When the answers run out, an empty text is accepted; only "!" counts as Cancel.
                const QString a = answers.isEmpty() ? QString() : answers.takeFirst();
                if (a == QLatin1String("!"))
                    return false;
                *answer = a;
                return true;
            },
            QStringLiteral("n/a"));
        QCOMPARE(shown, asked);
        QCOMPARE(text, result);
        QCOMPARE(answered, kept);
    }

    void sqlNumbers_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("fraction") << 0.125 << "0.125";
        QTest::newRow("negative") << -100.5 << "-100.5";
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("large") << 12345678.9 << "12345678.9";
        // As a double, 0.1 + 0.2 is 0.30000000000000004, so the text must be rounded. The same
        // rounding turns 1e-9 into 0.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("tiny") << 1e-9 << "0";
    }
    void sqlNumbers()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        QCOMPARE(DispenseStore::sqlNumber(number), text);
    }

    void pendingCondition()
    {
        QVariantList values;
        QCOMPARE(DispenseStore::pendingCondition(42, 420, &values), QStringLiteral("PetNumber=? AND Status='P'"));
        QCOMPARE(values, QVariantList({420}));
        // A patient number of 0 or below names no single patient, so the account is added to the
        // condition. The list still holds the bindings of the call before, which must be replaced,
        // not added to.
        for (int pet : {0, -1}) {
            QCOMPARE(DispenseStore::pendingCondition(42, pet, &values),
                QStringLiteral("PetNumber=? AND Status='P' AND AccountNumber=?"));
            QCOMPARE(values, QVariantList({pet, 42}));
        }
    }
};

CLINOVA_TEST_MAIN(TestDispenseLogic)
#include "tst_dispenselogic.moc"

// Numbers typed into the discount and weight fields: read in the notation of the number
// locale, written as plain decimals, refused where the columns cannot hold them.
#include <QLocale>

#include "testsupport.h"
#include "typednumber.h"

class TestTypedNumber : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void weight_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "C" << "" << true << "0";
        QTest::newRow("blank") << "C" << "  " << true << "0";
        QTest::newRow("whole") << "C" << "12" << true << "12.00";
        QTest::newRow("horse") << "C" << "450.5" << true << "450.50";
        QTest::newRow("comma decimal") << "de_DE" << "12,5" << true << "12.50";
        QTest::newRow("comma grouped") << "de_DE" << "1.234,5" << true << "1234.50";
        QTest::newRow("english grouped") << "en_US" << "1,234.5" << true << "1234.50";
        QTest::newRow("largest") << "C" << "99999999.99" << true << "99999999.99";
        QTest::newRow("rounds to the cent") << "C" << "3.456" << true << "3.46";
        QTest::newRow("beyond the column") << "C" << "100000000" << false << "";
        QTest::newRow("rounds beyond") << "C" << "99999999.996" << false << "";
        QTest::newRow("exponent") << "C" << "1e9" << false << "";
        QTest::newRow("negative") << "C" << "-1" << false << "";
        QTest::newRow("not a number") << "C" << "heavy" << false << "";
    }
    void weight()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        QLocale::setDefault(QLocale(locale));
        QString out;
        QString message;
        QCOMPARE(TypedNumber::weight(typed, &out, &message), accepted);
        if (accepted) {
            QCOMPARE(out, stored);
            QVERIFY(message.isEmpty());
        } else {
            QVERIFY(message.contains(typed.trimmed()));
            QVERIFY2(message.contains(QLocale().toString(99999999.99, 'f', 2)), qPrintable(message));
        }
    }

    void discount_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty is 0") << "C" << "" << true << "0.00";
        QTest::newRow("one decimal") << "C" << "12.5" << true << "12.50";
        QTest::newRow("comma") << "de_DE" << "12,5" << true << "12.50";
        QTest::newRow("hundred") << "C" << "100" << true << "100.00";
        QTest::newRow("unreadable is 0") << "C" << "x" << true << "0.00";
        QTest::newRow("beyond") << "C" << "100.01" << false << "";
        QTest::newRow("negative") << "C" << "-5" << false << "";
    }
    void discount()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        QLocale::setDefault(QLocale(locale));
        QString out;
        QString message;
        QCOMPARE(TypedNumber::discount(typed, &out, &message), accepted);
        if (accepted)
            QCOMPARE(out, stored);
        else
            QVERIFY(message.contains(typed));
    }

    void plainText()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QCOMPARE(TypedNumber::plain(1234567.891, 2), QStringLiteral("1234567.89"));
        QCOMPARE(TypedNumber::plain(-0.001, 2), QStringLiteral("0.00"));
        QCOMPARE(TypedNumber::plain(1e9, 2), QStringLiteral("1000000000.00"));
        QCOMPARE(TypedNumber::largest(10, 2), 99999999.99);
        QCOMPARE(TypedNumber::largest(5, 2), 999.99);
    }
};

CLINOVA_TEST_MAIN(TestTypedNumber)
#include "tst_typednumber.moc"

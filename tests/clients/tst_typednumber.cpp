// Numbers typed into the discount and weight fields: read in the notation of the number
// locale, written as plain decimals, refused where the columns cannot hold them.
#include <QLocale>

#include "testsupport.h"
#include "typednumber.h"

// Checks the conversion rules on plain strings, without a page or a database. rules() makes the
// row's locale the default before it calls TypedNumber, because the functions take no locale
// argument, and cleanup() sets the C locale back so that no row inherits another's notation. An
// accepted text must give the stored form and no message, a refused one a message that quotes it.
// The two rules differ on unreadable text: a weight is refused, a discount counts as 0.
class TestTypedNumber : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The rule ("weight" or "discount") on a typed text under a number locale.
    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        // An empty or blank weight gives a bare "0", while an empty discount further down gives
        // "0.00".
        QTest::newRow("weight empty") << "weight" << "C" << "" << true << "0";
        QTest::newRow("weight blank") << "weight" << "C" << "  " << true << "0";
        QTest::newRow("weight whole") << "weight" << "C" << "12" << true << "12.00";
        QTest::newRow("horse") << "weight" << "C" << "450.5" << true << "450.50";
        QTest::newRow("weight comma decimal") << "weight" << "de_DE" << "12,5" << true << "12.50";
        // The point groups thousands here and the comma marks the decimals; under en_US the two
        // change places for the same 1234.50.
        QTest::newRow("weight comma grouped") << "weight" << "de_DE" << "1.234,5" << true << "1234.50";
        QTest::newRow("weight english grouped") << "weight" << "en_US" << "1,234.5" << true << "1234.50";
        QTest::newRow("weight largest") << "weight" << "C" << "99999999.99" << true << "99999999.99";
        QTest::newRow("weight to the cent") << "weight" << "C" << "3.456" << true << "3.46";
        QTest::newRow("weight beyond the column") << "weight" << "C" << "100000000" << false << "";
        // Lies below 100000000, but rounding to two decimals makes it 100000000.00, which no
        // longer fits. The limit therefore has to hold for the rounded value.
        QTest::newRow("weight rounds beyond") << "weight" << "C" << "99999999.996" << false << "";
        QTest::newRow("weight exponent") << "weight" << "C" << "1e9" << false << "";
        QTest::newRow("weight negative") << "weight" << "C" << "-1" << false << "";
        QTest::newRow("weight not a number") << "weight" << "C" << "heavy" << false << "";
        QTest::newRow("discount empty is 0") << "discount" << "C" << "" << true << "0.00";
        QTest::newRow("discount one decimal") << "discount" << "C" << "12.5" << true << "12.50";
        QTest::newRow("discount comma") << "discount" << "de_DE" << "12,5" << true << "12.50";
        QTest::newRow("discount hundred") << "discount" << "C" << "100" << true << "100.00";
        QTest::newRow("discount unreadable is 0") << "discount" << "C" << "x" << true << "0.00";
        QTest::newRow("discount beyond") << "discount" << "C" << "100.01" << false << "";
        QTest::newRow("discount negative") << "discount" << "C" << "-5" << false << "";
    }
    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        QLocale::setDefault(QLocale(locale));
        QString out;
        QString message;
        const bool weight = rule == QLatin1String("weight");
        QCOMPARE(weight ? TypedNumber::weight(typed, &out, &message) : TypedNumber::discount(typed, &out, &message), accepted);
        if (accepted) {
            QCOMPARE(out, stored);
            QVERIFY(message.isEmpty());
            return;
        }
        // The message quotes the text without its outer blanks, so the comparison trims it as
        // well.
        QVERIFY(message.contains(QLatin1Char('"') + typed.trimmed() + QLatin1Char('"')));
        if (weight) // the largest weight in the locale's notation
            QVERIFY2(message.contains(QLocale().toString(99999999.99, 'f', 2)), qPrintable(message));
    }

    void plainText()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QCOMPARE(TypedNumber::plain(1234567.891, 2), QStringLiteral("1234567.89"));
        // Rounding would leave a negative zero; the text must not read "-0.00".
        QCOMPARE(TypedNumber::plain(-0.001, 2), QStringLiteral("0.00"));
        QCOMPARE(TypedNumber::plain(1e9, 2), QStringLiteral("1000000000.00"));
        // Ten digits with two of them decimals leave eight before the point; five digits leave
        // three, which gives 999.99.
        QCOMPARE(TypedNumber::largest(10, 2), 99999999.99);
        QCOMPARE(TypedNumber::largest(5, 2), 999.99);
    }
};

CLINOVA_TEST_MAIN(TestTypedNumber)
#include "tst_typednumber.moc"

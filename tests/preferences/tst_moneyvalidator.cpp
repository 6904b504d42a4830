// The money validator of the bank-note value fields.
#include <QLineEdit>

// The preferences program has its own validator; the shared library's header of the same
// name is on the include path too, so name this one by its folder.
#include "../../preferences/moneyvalidator.h"
#include "testsupport.h"

// Table-driven checks of the validator at two levels. The validate and fixup tests call it
// directly with a text and, for validate, a cursor position. The typing test sends keys to a real
// line edit, where a refused key shows up as a missing character. Qt Test runs each test once per
// row of its _data function, so a new case needs only a new row.
class TestMoneyValidator : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void fixup_data();
    void fixup();
    void typing_data();
    void typing();
};

void TestMoneyValidator::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("state");
    // Intermediate is not expected in any row: an unfinished entry such as "5." must already count
    // as Acceptable.
    const int ok = QValidator::Acceptable, bad = QValidator::Invalid;
    QTest::newRow("empty field") << "" << 0 << ok;
    // At position 0 no character stands before the cursor, so even letters are expected to pass.
    QTest::newRow("cursor at the start") << "abc" << 0 << ok;
    QTest::newRow("zero alone") << "0" << 1 << bad;
    QTest::newRow("point alone") << "." << 1 << bad;
    QTest::newRow("digit") << "5" << 1 << ok;
    QTest::newRow("digit and point") << "5." << 2 << ok;
    QTest::newRow("two decimals") << "5.55" << 4 << ok;
    QTest::newRow("third decimal") << "5.555" << 5 << bad;
    QTest::newRow("second point") << "5.5." << 4 << bad;
    QTest::newRow("second point in front") << ".5.5" << 1 << bad;
    QTest::newRow("letter typed") << "5a" << 2 << bad;
    QTest::newRow("minus typed") << "-" << 1 << bad;
    QTest::newRow("largest amount") << "999999.99" << 9 << ok;
    QTest::newRow("one more digit") << "9999999" << 7 << bad;
    QTest::newRow("over the limit by a cent") << "1000000" << 7 << bad;
    // The character before the cursor is the digit 5, and 1e5 reads as 100000, which is within the
    // limit.
    QTest::newRow("pasted exponent") << "1e5" << 3 << ok;
    QTest::newRow("pasted negative") << "-5" << 2 << bad;
    QTest::newRow("first character deleted") << ".5" << 0 << ok;
    QTest::newRow("leading point with decimals") << ".55" << 3 << ok;
    QTest::newRow("only the typed character is checked") << "12x3" << 4 << bad; // not a number
    QTest::newRow("cursor past the end") << "5" << 3 << bad;
}

void TestMoneyValidator::validate()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(int, state);
    MoneyValidator validator(nullptr, "money");
    QCOMPARE(validator.objectName(), QStringLiteral("money"));
    QString input = text;
    int cursor = pos;
    // Both arguments go in by reference, so the two comparisons below make sure that validating
    // changes neither the text nor the cursor.
    QCOMPARE(int(validator.validate(input, cursor)), state);
    QCOMPARE(input, text);
    QCOMPARE(cursor, pos);
}

void TestMoneyValidator::fixup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fixed");
    // A whole number without a point stays as it is; "7.5" and "12." below, which have one, are
    // filled to two decimals.
    QTest::newRow("whole number") << "25" << "25";
    QTest::newRow("one decimal") << "7.5" << "7.50";
    QTest::newRow("negative") << "-3" << "3";
    QTest::newRow("too large") << "91000000" << "1e+06";
    QTest::newRow("point and nothing") << "12." << "12.00";
    QTest::newRow("many digits") << "1234567" << "234567";
}

void TestMoneyValidator::fixup()
{
    QFETCH(QString, text);
    QFETCH(QString, fixed);
    MoneyValidator validator;
    QString input = text;
    validator.fixup(input);
    QCOMPARE(input, fixed);
}

void TestMoneyValidator::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // The 0 is refused in the empty field, so the 5 arrives as the first character.
    QTest::newRow("leading zero refused") << "05" << "5";
    QTest::newRow("leading point refused") << ".5" << "5";
    QTest::newRow("amount") << "120.75" << "120.75";
    QTest::newRow("third decimal refused") << "3.141" << "3.14";
    QTest::newRow("second point refused") << "1.2.3" << "1.23";
    QTest::newRow("letters refused") << "1a2b" << "12";
    QTest::newRow("limit") << "9999999" << "999999";
}

void TestMoneyValidator::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QLineEdit field;
    // QLineEdit does not take ownership of a validator; the parent makes the field delete it.
    field.setValidator(new MoneyValidator(&field));
    field.show();
    // The line edit keeps its previous text when a key gives Invalid, and the next key builds on
    // that: after "1.2" the second point is dropped and 3 makes "1.23".
    QTest::keyClicks(&field, keys);
    QCOMPARE(field.text(), shown);
}

CLINOVA_TEST_MAIN(TestMoneyValidator)
#include "tst_moneyvalidator.moc"

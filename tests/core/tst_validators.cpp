// The input validators, typed into real line edits (the line edit undoes an edit that the
// validator calls Invalid and takes the text the validator rewrote).
#include "testsupport.h"

#include <QLineEdit>
#include <QSettings>

#include "clock.h"
#include "datevalidator.h"
#include "decimalvalidator.h"
#include "hexvalidator.h"
#include "limitvalidator.h"
#include "moneyvalidator.h"
#include "utility.h"

namespace {
QString typed(QValidator* validator, const QString& keys)
{
    QLineEdit edit;
    edit.setValidator(validator);
    validator->setParent(&edit);
    edit.show();
    QTest::keyClicks(&edit, keys);
    return edit.text();
}

QLocale localeNamed(const QString& name)
{
    return name == QLatin1String("de") ? QLocale(QLocale::German, QLocale::Germany)
                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}
}

class TestValidators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        settings = TestSupport::freshSettings();
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    void cleanupTestCase()
    {
        Clock::reset();
        QLocale::setDefault(QLocale::c());
    }
    void init()
    {
        settings->remove(QStringLiteral("Global"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void limit_data()
    {
        QTest::addColumn<QString>("autoCaseSetting"); // empty: key missing
        QTest::addColumn<bool>("capitals");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("first letter") << "" << true << 30 << "john" << "John";
        QTest::newRow("blank typed at the end stays once") << "Yes" << true << 30 << "john  " << "John ";
        QTest::newRow("two words") << "Yes" << true << 30 << "john smith" << "John Smith";
        QTest::newRow("runs of blanks") << "Yes" << true << 30 << "van  der  merwe" << "Van Der Merwe";
        QTest::newRow("leading blank refused") << "Yes" << true << 30 << " john" << "John";
        QTest::newRow("setting No") << "No" << true << 30 << "john  smith " << "john  smith ";
        QTest::newRow("setting yes") << "yes" << true << 30 << "john" << "john";
        QTest::newRow("capitals off") << "Yes" << false << 30 << "john  smith" << "john  smith";
        QTest::newRow("leading blank refused without capitals") << "No" << false << 30 << " a" << "a";
        QTest::newRow("length limit") << "Yes" << true << 5 << "abcdefg" << "Abcde";
    }
    void limit()
    {
        QFETCH(QString, autoCaseSetting);
        QFETCH(bool, capitals);
        QFETCH(int, max);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        if (!autoCaseSetting.isEmpty())
            settings->setValue("/Global/AutoCase", autoCaseSetting);
        QCOMPARE(typed(new LimitValidator(nullptr, nullptr, max, capitals), keys), text);
    }

    void limitPastedWordsKeepCase()
    {
        LimitValidator v(nullptr, nullptr, 30, true);
        QString text = "hello world";
        int pos = 11;
        QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
        QCOMPARE(text, QString("hello world"));
        // A trailing blank that was not just typed goes.
        text = "hello world ";
        pos = 3;
        QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
        QCOMPARE(text, QString("hello world"));
        text.clear();
        pos = 0;
        QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
    }

    void date_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("3 years") << "3y" << QDate(2024, 3, 15).addDays(-1095).toString("yyyy-MM-dd");
        QTest::newRow("10 months") << "10m" << QDate(2024, 3, 15).addDays(-304).toString("yyyy-MM-dd");
        QTest::newRow("2 weeks") << "2W" << "2024-03-01";
        QTest::newRow("today") << "d" << "2024-03-15";
        QTest::newRow("one and a half years") << "1.5y" << QDate(2024, 3, 15).addDays(-547).toString("yyyy-MM-dd");
        QTest::newRow("typed date") << "2023-12-24" << "2023-12-24";
        QTest::newRow("partial date") << "2023-1" << "2023-1";
        QTest::newRow("eleventh character") << "2023-12-245" << "2023-12-24";
        QTest::newRow("slash at 4") << "2023/12" << "2023";
        QTest::newRow("letter in the month") << "2023-x1" << "2023-1";
    }
    void date()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QCOMPARE(typed(new DateValidator(nullptr, nullptr), keys), text);
    }

    void dateStates()
    {
        DateValidator v(nullptr, nullptr);
        QString text = "1.";
        int pos = 2;
        QCOMPARE(v.validate(text, pos), QValidator::Intermediate);
        text = "anything";
        pos = 0;
        QCOMPARE(v.validate(text, pos), QValidator::Intermediate);
        text = "2023-12-24x";
        pos = 11;
        QCOMPARE(v.validate(text, pos), QValidator::Invalid);
    }

    void hex_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("lower case a") << 8 << "a" << "A";
        QTest::newRow("code") << 8 << "1b3d0f" << "1B3D0F";
        QTest::newRow("not hex") << 8 << "1g2" << "12";
        QTest::newRow("limit") << 2 << "abc" << "AB";
    }
    void hex()
    {
        QFETCH(int, max);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QCOMPARE(typed(new HexValidator(nullptr, nullptr, max), keys), text);
    }

    void money_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("third decimal") << "en" << "12.345" << "12.34";
        QTest::newRow("second point") << "en" << "1.2.3" << "1.23";
        QTest::newRow("minus") << "en" << "-5" << "5";
        QTest::newRow("grouped") << "en" << "1,234.567" << "1,234.56";
        QTest::newRow("letters") << "en" << "1a2" << "12";
        QTest::newRow("german third decimal") << "de" << "12,345" << "12,34";
        QTest::newRow("german grouped") << "de" << "1.234,5" << "1.234,5";
        QTest::newRow("german second comma") << "de" << "1,2,3" << "1,23";
    }
    void money()
    {
        QFETCH(QString, locale);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QLocale::setDefault(localeNamed(locale));
        QCOMPARE(typed(new MoneyValidator(nullptr, 2, nullptr), keys), text);
    }

    void moneyAtStartAcceptsAnything()
    {
        MoneyValidator v(nullptr, 2, nullptr);
        QString text = "-x";
        int pos = 0;
        QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
    }

    void decimal_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("101 refused") << "101" << "10";
        QTest::newRow("100 accepted") << "100" << "100";
        QTest::newRow("1000 refused") << "1000" << "100";
        QTest::newRow("decimals not limited") << "55.555" << "55.555";
        QTest::newRow("grouped value above maximum") << "1,50" << "1,5";
    }
    void decimal()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QCOMPARE(typed(new DecimalValidator(100, 0, 2, nullptr, nullptr), keys), text);
    }

    void fixup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("one decimal") << "en" << 2 << "12.5" << "12.50";
        QTest::newRow("whole number stays") << "en" << 2 << "12" << "12";
        QTest::newRow("grouped keeps its value") << "en" << 2 << "1,234.50" << "1,234.50";
        QTest::newRow("grouped without decimals") << "en" << 2 << "1,234" << "1,234.00";
        QTest::newRow("sign dropped") << "en" << 2 << "-12.5" << "12.50";
        QTest::newRow("six significant digits") << "en" << 2 << "1234567" << "1.23457e+06";
        QTest::newRow("three decimals") << "en" << 3 << "2.5" << "2.500";
        QTest::newRow("german comma keeps its value") << "de" << 2 << "12,5" << "12,50";
        QTest::newRow("german grouped") << "de" << 2 << "1.234,5" << "1.234,50";
        QTest::newRow("german whole number") << "de" << 2 << "12" << "12";
    }
    void fixup()
    {
        QFETCH(QString, locale);
        QFETCH(int, decimals);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QLocale::setDefault(localeNamed(locale));
        QString money = input;
        MoneyValidator(nullptr, decimals, nullptr).fixup(money);
        QCOMPARE(money, output);
        QString number = input;
        DecimalValidator(1e9, -1e9, decimals, nullptr, nullptr).fixup(number);
        QCOMPARE(number, output);
    }
};

CLINOVA_TEST_MAIN(TestValidators)
#include "tst_validators.moc"

// The input validators, typed into real line edits (the line edit undoes an edit that the
// validator calls Invalid and takes the text the validator rewrote).
#include "testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>

#include "clock.h"
#include "datevalidator.h"
#include "decimalvalidator.h"
#include "hexvalidator.h"
#include "limitvalidator.h"
#include "moneyvalidator.h"
#include "utility.h"

namespace {
// Checks the validators for names, dates, hex codes, money and decimal numbers by the text that is
// left in a line edit after a run of keys. This helper sends the keys to a new edit and takes over
// the validator by making it a child of that edit, so callers pass one made with new and must not
// use it afterwards. Other tests call validate or fixup directly, to choose the cursor position or
// look at the returned state. Results depend on the clock, the default locale and the Global
// settings, so the clock is fixed for the run and the other two are put back before each test.
QString typed(QValidator* validator, const QString& keys)
{
    QLineEdit edit;
    edit.setValidator(validator);
    validator->setParent(&edit);
    edit.show();
    QTest::keyClicks(&edit, keys);
    return edit.text();
}

// Any name other than de gives US English.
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
        // The date shortcuts count back from today, so their expected dates hold only with a fixed
        // clock.
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    void cleanupTestCase()
    {
        Clock::reset();
        QLocale::setDefault(QLocale::c());
    }
    void init()
    {
        // Removing the group removes the keys under it, so an AutoCase value from one row does not
        // reach the next. The row that needs the key to be missing relies on this.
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
        // The first blank after the word is kept, since another word may follow; the second one is
        // not.
        QTest::newRow("blank typed at the end stays once") << "Yes" << true << 30 << "john  " << "John ";
        QTest::newRow("two words") << "Yes" << true << 30 << "john smith" << "John Smith";
        QTest::newRow("runs of blanks") << "Yes" << true << 30 << "van  der  merwe" << "Van Der Merwe";
        // The blank is refused while the field is empty, so j is still the first letter and
        // becomes a capital.
        QTest::newRow("leading blank refused") << "Yes" << true << 30 << " john" << "John";
        QTest::newRow("setting No") << "No" << true << 30 << "john  smith " << "john  smith ";
        // The value is compared with its case: yes in lower case does not switch the capitals on,
        // while a missing key does.
        QTest::newRow("setting yes") << "yes" << true << 30 << "john" << "john";
        QTest::newRow("capitals off") << "Yes" << false << 30 << "john  smith" << "john  smith";
        // A leading blank is refused whatever the setting and the capitals flag say.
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
        // The cursor stands at the end, as after a paste. Just the last character counts as newly
        // typed, and d does not begin a word, so the words keep their lower case.
        int pos = 11;
        QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
        QCOMPARE(text, QString("hello world"));
        // A trailing blank that was not just typed goes.
        text = "hello world ";
        // With the cursor at 3, the blank at the end cannot be the character just typed, so it is
        // removed.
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
        // A year is a fixed number of days, not a calendar step: 1095 days back from 2024-03-15 is
        // 2021-03-16, a day later than the calendar would give because of the leap day.
        QTest::newRow("3 years") << "3y" << QDate(2024, 3, 15).addDays(-1095).toString("yyyy-MM-dd");
        QTest::newRow("10 months") << "10m" << QDate(2024, 3, 15).addDays(-304).toString("yyyy-MM-dd");
        // The unit may be a capital letter; two weeks are 14 days.
        QTest::newRow("2 weeks") << "2W" << "2024-03-01";
        // A unit without a number counts as zero days and gives today.
        QTest::newRow("today") << "d" << "2024-03-15";
        // The part of a day is dropped: one and a half years are 547 days.
        QTest::newRow("one and a half years") << "1.5y" << QDate(2024, 3, 15).addDays(-547).toString("yyyy-MM-dd");
        QTest::newRow("typed date") << "2023-12-24" << "2023-12-24";
        QTest::newRow("partial date") << "2023-1" << "2023-1";
        QTest::newRow("eleventh character") << "2023-12-245" << "2023-12-24";
        // The fifth character has to be a hyphen, so the slash is refused, and so are the 1 and
        // the 2 that follow it.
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
        // Not a date yet, but it can still grow into an amount such as 1.5y, so it must not be
        // refused.
        QString text = "1.";
        int pos = 2;
        QCOMPARE(v.validate(text, pos), QValidator::Intermediate);
        // With the cursor at 0 the text is not judged, and even a word is let through as
        // unfinished.
        text = "anything";
        pos = 0;
        QCOMPARE(v.validate(text, pos), QValidator::Intermediate);
        // A date has ten characters; the eleventh makes the text invalid, which is what lets the
        // line edit undo the key.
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
        // The g is refused and the cursor stays, so the 2 lands right after the 1.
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
        // The second point is refused, so the 3 becomes the second decimal of 1.2.
        QTest::newRow("second point") << "en" << "1.2.3" << "1.23";
        QTest::newRow("minus") << "en" << "-5" << "5";
        QTest::newRow("grouped") << "en" << "1,234.567" << "1,234.56";
        QTest::newRow("letters") << "en" << "1a2" << "12";
        QTest::newRow("german third decimal") << "de" << "12,345" << "12,34";
        // In German the point groups and the comma starts the decimals, so this is 1234.5 and has
        // one decimal.
        QTest::newRow("german grouped") << "de" << "1.234,5" << "1.234,5";
        QTest::newRow("german second comma") << "de" << "1,2,3" << "1,23";
    }
    void money()
    {
        QFETCH(QString, locale);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        // A validator takes the default locale when it is made, so the default has to be set
        // before the constructor runs.
        QLocale::setDefault(localeNamed(locale));
        QCOMPARE(typed(new MoneyValidator(nullptr, 2, nullptr), keys), text);
    }

    // The whole text is judged wherever the cursor stands: a sign or a letter is refused at
    // position 0 too.
    void moneyAtStartJudgesTheText()
    {
        MoneyValidator v(nullptr, 2, nullptr);
        QString text = "-x";
        int pos = 0;
        QCOMPARE(v.validate(text, pos), QValidator::Invalid);
        text = "12.50";
        QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
        // Empty text is accepted, so a field can be cleared.
        text = QString();
        QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
    }

    // Edits as a user makes them on a real line edit: typing, Home, End, Delete, Backspace,
    // pasting (with Ctrl+V), selecting all. Whatever the order, the text left is one the field
    // takes: the range, the sign and the decimals hold for the whole text.
    void wholeText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("text");
        // The dispense page's fields: discount 0 to 100, quantity 0 to 1000 with three
        // decimals, the unit price (money, no sign); the payment page's amounts are money too.
        QTest::newRow("discount .150, Home, Delete") << "discount" << ".150<Home><Del>" << ".150";
        // The paste is refused as a whole, which leaves the field empty and the two keys after it
        // without effect.
        QTest::newRow("discount pasted 1-50, Home, Delete") << "discount" << "<Paste:1-50><Home><Del>" << "";
        QTest::newRow("discount 50, Home, 1") << "discount" << "50<Home>1" << "50";
        QTest::newRow("discount 100, Home, minus") << "discount" << "100<Home>-" << "100";
        // This deletion is allowed, because 0.5 is still in the range.
        QTest::newRow("discount 10.5, Home, Delete") << "discount" << "10.5<Home><Del>" << "0.5";
        QTest::newRow("discount 15, Backspace to 1") << "discount" << "15<Back>" << "1";
        // When the paste is refused, the selected text that it would have replaced comes back.
        QTest::newRow("discount pasted over a selection") << "discount" << "50<SelectAll><Paste:150>" << "50";
        QTest::newRow("discount pasted 75 over a selection") << "discount" << "50<SelectAll><Paste:75>" << "75";
        QTest::newRow("price pasted 1-5, Home, Delete") << "price" << "<Paste:1-5><Home><Del>" << "";
        QTest::newRow("price typed 1-5") << "price" << "1-5" << "15";
        QTest::newRow("price minus at the start") << "price" << "5<Home>-" << "5";
        // A paste is not cut to fit: typing the same characters would leave 12.34, pasting them
        // leaves nothing.
        QTest::newRow("price pasted with three decimals") << "price" << "<Paste:12.345>" << "";
        // The cursor stands right after the point, so the 5 would give 12.534 with three decimals.
        QTest::newRow("price third decimal in the middle") << "price" << "12.34<Left><Left>5" << "12.34";
        QTest::newRow("price pasted letters") << "price" << "<Paste:12a>" << "";
        QTest::newRow("price pasted exponent") << "price" << "<Paste:1e5>" << "";
        QTest::newRow("price a second point at the start") << "price" << "1.5<Home>." << "1.5";
        QTest::newRow("price group after the point") << "price" << "1.5<End>," << "1.5";
        // Five decimals are accepted here because DecimalValidator does not limit them while
        // typing. Deleting the point would give 99999, above 1000.
        QTest::newRow("quantity .99999, Home, Delete") << "quantity" << ".99999<Home><Del>" << ".99999";
        QTest::newRow("quantity 1000, Home, 1") << "quantity" << "1000<Home>1" << "1000";
        QTest::newRow("quantity 0.125") << "quantity" << "0.125" << "0.125";
        QTest::newRow("quantity pasted 5000") << "quantity" << "<Paste:5000>" << "";
        QTest::newRow("quantity pasted minus") << "quantity" << "<Paste:-1>" << "";
        // A field whose range has negative values takes one leading sign.
        QTest::newRow("signed pasted -5") << "signed" << "<Paste:-5>" << "-5";
        QTest::newRow("signed minus at the start") << "signed" << "5<Home>-" << "-5";
        QTest::newRow("signed second minus") << "signed" << "-5<End>-" << "-5";
        QTest::newRow("signed minus inside") << "signed" << "55<Left>-" << "55";
        // The text -1 is in the range, but the 0 would make it -10, below the minimum of -9.
        QTest::newRow("signed below the range") << "signed" << "-10" << "-1";
        // Free text: never a leading blank, however it came about.
        QTest::newRow("text first letter deleted") << "text" << "a b<Home><Del>" << "b";
        QTest::newRow("text pasted with a leading blank") << "text" << "<Paste: john>" << "john";
        // Eleven characters against a limit of ten: the paste is refused, not shortened.
        QTest::newRow("text too long pasted") << "text" << "<Paste:abcdefghijk>" << "";
    }
    void wholeText()
    {
        QFETCH(QString, field);
        QFETCH(QString, steps);
        QFETCH(QString, text);
        settings->setValue("/Global/AutoCase", "No");
        QLineEdit edit;
        // The edit is the parent of the validator, so both end together. DecimalValidator takes
        // the maximum before the minimum and then the decimals. A field name that matches none of
        // the others gets the free text validator.
        QValidator* v = nullptr;
        if (field == "discount")
            v = new DecimalValidator(100, 0, 2, &edit, nullptr);
        else if (field == "quantity")
            v = new DecimalValidator(1000, 0, 3, &edit, nullptr);
        else if (field == "signed")
            v = new DecimalValidator(100, -9, 2, &edit, nullptr);
        else if (field == "price")
            v = new MoneyValidator(&edit, 2, nullptr);
        else
            v = new LimitValidator(&edit, nullptr, 10, false);
        edit.setValidator(v);
        edit.show();
        // Matches either a whole token in angle brackets or one single character, so 50, Home and
        // 1 are played as four steps: 5, 0, the Home key, 1.
        static const QRegularExpression token(QStringLiteral("<[^>]+>|[^<]"));
        for (auto it = token.globalMatch(steps); it.hasNext();) {
            const QString t = it.next().captured();
            if (t == "<Home>")
                QTest::keyClick(&edit, Qt::Key_Home);
            else if (t == "<End>")
                QTest::keyClick(&edit, Qt::Key_End);
            else if (t == "<Left>")
                QTest::keyClick(&edit, Qt::Key_Left);
            else if (t == "<Del>")
                QTest::keyClick(&edit, Qt::Key_Delete);
            else if (t == "<Back>")
                QTest::keyClick(&edit, Qt::Key_Backspace);
            else if (t == "<SelectAll>")
                QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
            else if (t.startsWith("<Paste:")) {
                // Seven characters are dropped at the front, up to the colon, and the closing
                // bracket at the end; blanks after the colon stay part of the pasted text.
                QGuiApplication::clipboard()->setText(t.mid(7).chopped(1));
                // The clipboard text arrives as one edit, so the validator judges the complete
                // result and not one character after another.
                QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
            } else
                QTest::keyClicks(&edit, t);
        }
        QCOMPARE(edit.text(), text);
    }

    void decimal_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        // The text 10 is in the range, and the last 1 would make it 101, so that key alone is
        // refused.
        QTest::newRow("101 refused") << "101" << "10";
        QTest::newRow("100 accepted") << "100" << "100";
        QTest::newRow("1000 refused") << "1000" << "100";
        QTest::newRow("decimals not limited") << "55.555" << "55.555";
        // The comma groups digits in English, so 1,5 reads as 15 and is allowed, while 1,50 would
        // be 150.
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
        // A number without a separator is left alone, while the grouped whole number two rows
        // below gets its decimals.
        QTest::newRow("whole number stays") << "en" << 2 << "12" << "12";
        QTest::newRow("grouped keeps its value") << "en" << 2 << "1,234.50" << "1,234.50";
        QTest::newRow("grouped without decimals") << "en" << 2 << "1,234" << "1,234.00";
        QTest::newRow("sign dropped") << "en" << 2 << "-12.5" << "12.50";
        QTest::newRow("six significant digits") << "en" << 2 << "1234567" << "1.23457e+06";
        QTest::newRow("three decimals") << "en" << 3 << "2.5" << "2.500";
        // The comma must be read as the decimal sign of the locale; read as grouping, it would
        // turn 12,5 into 125.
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
        // fixup rewrites the string it is given, so each validator gets its own copy of the input.
        QString money = input;
        MoneyValidator(nullptr, decimals, nullptr).fixup(money);
        QCOMPARE(money, output);
        QString number = input;
        // The range is wide enough for the values in all the rows, so just the formatting is
        // compared, and it has to match that of the money validator.
        DecimalValidator(1e9, -1e9, decimals, nullptr, nullptr).fixup(number);
        QCOMPARE(number, output);
    }
};

CLINOVA_TEST_MAIN(TestValidators)
#include "tst_validators.moc"

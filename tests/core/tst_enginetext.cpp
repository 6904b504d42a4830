// The text helpers the engine's stores and document builders use in place of the Utility
// object's, without widgets: the marked names decoded, document attribute text, and numbers in
// the station's number locale (the one the widget library registers) or, without a station,
// the default locale.
#include <QCoreApplication>
#include <QLocale>
#include <QTest>

#include "enginesupport.h"
#include "numbertext.h"
#include "quantitytext.h"
#include "storedtext.h"
#include "xmltext.h"

namespace {
const QLocale* german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return &locale;
}
} // namespace

class TestEngineText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication")); }
    void cleanup() { NumberText::setLocaleSource(nullptr); }

    // A name stored marked ("#@#", each letter rot13 and followed by a filler) reads decoded;
    // any other text, also one that only begins like it, as it is.
    void rot13_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("marked") << "#@#Fqzqvqgquq" << "Smith";
        QTest::newRow("marked, other characters kept") << "#@#Nq-qOq qnq" << "A-B a";
        QTest::newRow("marked, empty") << "#@#" << "";
        QTest::newRow("plain") << "Smith" << "Smith";
        QTest::newRow("not at the start") << "x#@#Fq" << "x#@#Fq";
    }
    void rot13()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(Db::rot13(stored), shown);
    }

    // Attribute text: the characters XML cannot hold dropped, "<" and ">" escaped before "&"
    // (so the templates show them), quotes escaped, a line break written as "\n", blanks run
    // together; upper case on request.
    void escapeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("markup") << "Vet  <Supplies> & \"Co\"" << false << "Vet &amp;lt;Supplies&amp;gt; &amp; &quot;Co&quot;";
        QTest::newRow("apostrophe, line") << "O'Brien\nline" << false << "O&apos;Brien\\nline";
        QTest::newRow("controls") << QString(QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xFFFE)) << false
                                  << "ab";
        QTest::newRow("upper") << "rex & co" << true << "REX &amp; CO";
    }
    void escapeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, upper);
        QFETCH(QString, escaped);
        QCOMPARE(XmlText::escapeText(text, upper), escaped);
    }

    // Without a station the default locale writes the numbers (quantities in plain notation);
    // with one its locale does, and the separators and typed amounts follow it.
    void numbers()
    {
        QVERIFY(!NumberText::stationLocale());
        QCOMPARE(NumberText::numStr(1234.5, 2), QLocale().toString(1234.5, 'f', 2));
        QCOMPARE(QuantityText::shown(0.125), QStringLiteral("0.125"));
        QCOMPARE(QuantityText::shown(-0.0), QStringLiteral("0.00"));

        NumberText::setLocaleSource(german);
        QCOMPARE(NumberText::stationLocale(), german());
        QCOMPARE(NumberText::numStr(1234.5, 2), QStringLiteral("1.234,50"));
        const NumberText::Separators seps = NumberText::separators();
        QCOMPARE(seps.decimal, QLatin1Char(','));
        QCOMPARE(seps.group, QLatin1Char('.'));
        bool ok = false;
        QCOMPARE(NumberText::readTyped(QStringLiteral("1.234,50"), seps, &ok), 1234.5);
        QVERIFY(ok);
        QCOMPARE(NumberText::strNum(QStringLiteral("12,5"), &ok), 12.5);
        QVERIFY(ok);
        QCOMPARE(NumberText::strNum(QStringLiteral("twelve"), &ok), 0.0);
        QVERIFY(!ok);
        QCOMPARE(QuantityText::shown(0.125), QStringLiteral("0,125"));
        QCOMPARE(QuantityText::shown(9), QStringLiteral("9,00"));
    }
};

CLINOVA_ENGINE_TEST_MAIN(TestEngineText)
#include "tst_enginetext.moc"

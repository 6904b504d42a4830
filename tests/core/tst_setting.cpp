// The settings accessor: which store it reads (the library's object first, then the registered
// one), the fallbacks without a store or a key, the two ways of reading a number, writing.
#include "enginesupport.h"

#include <QSettings>

#include "setting.h"
#include "settingsfile.h"

// Exercises the static Setting calls against two places a store can come from: this global pointer
// and the object given to SettingsFile::setShared(). Each test sets up the stores it needs, and
// cleanup() empties both places afterwards, so no test sees the store of the one before.
extern QSettings* settings;

class TestSetting : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void withoutStore();
    void storeChosen();
    void numbers_data();
    void numbers();
    void writeAndFile();
};

void TestSetting::cleanup()
{
    // Deleting null is harmless, so this also serves the tests that set no store or have already
    // deleted theirs.
    delete settings;
    settings = nullptr;
    SettingsFile::setShared(nullptr);
}

void TestSetting::withoutStore()
{
    QVERIFY(!Setting::store());
    QCOMPARE(Setting::value(QStringLiteral("/Consult/left"), 2).toInt(), 2);
    QCOMPARE(Setting::text(QStringLiteral("/Global/smsPrefix"), QStringLiteral("+27")), QStringLiteral("+27"));
    QCOMPARE(Setting::flag(QStringLiteral("/Reception/agedOn"), true), true);
    QCOMPARE(Setting::number(QStringLiteral("/Consult/top"), 26), 26);
    QCOMPARE(Setting::numberOr(QStringLiteral("/Global/LabelWidth"), 42), 42);
    Setting::write(QStringLiteral("/Consult/left"), 5); // nothing to write to, nothing happens
    // Read without a fallback, the key gives an invalid QVariant, which shows that the 5 was not
    // kept anywhere.
    QVERIFY(!Setting::value(QStringLiteral("/Consult/left")).isValid());
}

void TestSetting::storeChosen()
{
    QSettings* registered = TestSupport::freshSettings();
    // The same key holds 11 here, 22 in the global object, and the fallback is 2, so the number
    // read tells which source answered.
    registered->setValue(QStringLiteral("/Consult/left"), 11);
    SettingsFile::setShared(registered);
    QCOMPARE(Setting::store(), registered);
    QCOMPARE(Setting::number(QStringLiteral("/Consult/left"), 2), 11);

    // The library's object comes first.
    settings = new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ClinovaTest"),
                             QStringLiteral("setting"));
    // The ini file outlives the process, so keys left by an earlier run are dropped first.
    settings->clear();
    settings->setValue(QStringLiteral("/Consult/left"), 22);
    QCOMPARE(Setting::store(), settings);
    QCOMPARE(Setting::number(QStringLiteral("/Consult/left"), 2), 22);
    QCOMPARE(Setting::number(QStringLiteral("/Consult/top"), 26), 26); // a missing key: the fallback
    // Unregistered before it is deleted, so the shared pointer never points to a dead object. The
    // test owns this one; cleanup() deletes only the global.
    SettingsFile::setShared(nullptr);
    delete registered;
}

void TestSetting::numbers_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("number");   // Setting::number, fallback 7
    QTest::addColumn<int>("numberOr"); // Setting::numberOr, fallback 7
    QTest::newRow("number") << QVariant(QStringLiteral("30")) << 30 << 30;
    QTest::newRow("spaces") << QVariant(QStringLiteral(" 30 ")) << 30 << 30;
    // The key exists, so number() does not use its fallback and gives 0 for the unreadable text;
    // numberOr() gives the fallback 7 instead.
    QTest::newRow("no number") << QVariant(QStringLiteral("wide")) << 0 << 7;
    QTest::newRow("empty") << QVariant(QString()) << 0 << 7;
    QTest::newRow("negative") << QVariant(QStringLiteral("-3")) << -3 << -3;
}

void TestSetting::numbers()
{
    QFETCH(QVariant, stored);
    QFETCH(int, number);
    QFETCH(int, numberOr);
    settings = TestSupport::freshSettings();
    settings->setValue(QStringLiteral("/Global/LabelWidth"), stored);
    QCOMPARE(Setting::number(QStringLiteral("/Global/LabelWidth"), 7), number);
    QCOMPARE(Setting::numberOr(QStringLiteral("/Global/LabelWidth"), 7), numberOr);
}

void TestSetting::writeAndFile()
{
    settings = TestSupport::freshSettings();
    Setting::write(QStringLiteral("/Reception/agedOn"), false);
    Setting::write(QStringLiteral("/Reception/split0"), 120);
    // Each fallback differs from the value written (true against false, 0 against 120), so a lost
    // write can't pass.
    QCOMPARE(Setting::flag(QStringLiteral("/Reception/agedOn"), true), false);
    QCOMPARE(Setting::number(QStringLiteral("/Reception/split0"), 0), 120);
    // Brings the pending changes to the file before the object goes, since the reads below depend
    // on the file alone.
    settings->sync();

    // Without a store, valueOrFile reads the settings file itself.
    delete settings;
    settings = nullptr;
    QCOMPARE(Setting::valueOrFile(QStringLiteral("/Reception/split0"), 0).toInt(), 120);
    QCOMPARE(Setting::valueOrFile(QStringLiteral("/Reception/split1"), 9).toInt(), 9);
    // value() does not look into the file: without a store it gives the fallback 0, though the
    // file holds 120.
    QCOMPARE(Setting::value(QStringLiteral("/Reception/split0"), 0).toInt(), 0);
}

CLINOVA_ENGINE_TEST_MAIN(TestSetting)
#include "tst_setting.moc"

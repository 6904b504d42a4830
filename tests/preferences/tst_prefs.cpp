// The preferences dialog over a real settings store in the isolated home: what "OK" writes,
// what "Cancel" leaves alone, how stored values come back, and the actions that write at once.
#include <QButtonGroup>
#include <QColorDialog>
#include <QFile>
#include <QFontDialog>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <memory>

#include "dialogseam.h"
#include "paths.h"
#include "prefs.h"
#include "settingsfile.h"
#include "testsupport.h"

namespace {
using Table = QList<QPair<QString, QString>>;

// Returns the file's rows in order, or an empty table when the file cannot be opened, so callers
// check the row count or content. Empty lines and lines starting with "#" are skipped. The key is
// the text before the first tab and the value everything after it, further tabs included. A line
// with no tab gives indexOf() = -1, and then both key and value are the whole line.
Table readTable(const QString& file, const QMap<QString, QString>& replace)
{
    Table table;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        QString value = line.mid(tab + 1);
        // Placeholders are filled in only after the split, so they work in values and never in
        // keys. They are applied one after another in the map's key order.
        for (auto it = replace.begin(); it != replace.end(); ++it)
            value.replace(it.key(), it.value());
        table.append({line.left(tab), value});
    }
    return table;
}

// Opens the store anew instead of using the dialog's own object, so the result is what really
// reached the settings file. Keys come back with their group, such as "Global/Currency", and each
// value as text, so a boolean compares as "true" or "false" like the rows of the tables.
QMap<QString, QString> storeContents()
{
    std::unique_ptr<QSettings> store(SettingsFile::open());
    store->sync();
    QMap<QString, QString> map;
    for (const QString& key : store->allKeys())
        map.insert(key, store->value(key).toString());
    return map;
}

// Starts from freshSettings(), so the rows become the whole content of the store rather than an
// addition to it. If a key occurs twice the later row wins. Call it before building a Prefs, since
// the dialog's widgets already show the stored values once it is constructed.
void writeStore(const Table& table)
{
    std::unique_ptr<QSettings> store(TestSupport::freshSettings());
    for (const auto& row : table)
        store->setValue(row.first, row.second);
    // Flushes the rows to the file now, so that a store opened separately afterwards finds them.
    store->sync();
}

// One-row form of the function above; it replaces the earlier content in the same way, so two
// calls in a row leave only the second key.
void writeStore(const QString& key, const QString& value)
{
    writeStore(Table{{key, value}});
}

// The default "<absent>" keeps a missing key apart from one stored with an empty text. The chooser
// tests need that difference: removing a bank note leaves its key present but empty.
QString storedValue(const QString& key)
{
    std::unique_ptr<QSettings> store(SettingsFile::open());
    return store->value(key, QStringLiteral("<absent>")).toString();
}

// Returns false when the file cannot be written, for example because the folder does not exist, so
// callers wrap it in QVERIFY. The fill is needed because a new QImage has uninitialised pixels.
bool makePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 60));
    return image.save(path, "PNG");
}

// Compares the store with the expected table: same keys, same values.
QString differences(const QMap<QString, QString>& actual, const Table& expected)
{
    QStringList out;
    // Turning the rows into a map drops their order and collapses repeated keys to the last row,
    // so only content is compared.
    QMap<QString, QString> want;
    for (const auto& row : expected)
        want.insert(row.first, row.second);
    // The first pass finds keys that are missing or differ; the second, over the actual store,
    // finds keys nobody expected. Both are needed: a dialog that wrote one key too many would pass
    // the first alone. An empty result means the two sides are equal, otherwise there is one line
    // per difference.
    for (auto it = want.begin(); it != want.end(); ++it) {
        if (!actual.contains(it.key()))
            out << QStringLiteral("missing %1 (want \"%2\")").arg(it.key(), it.value());
        else if (actual.value(it.key()) != it.value())
            out << QStringLiteral("%1: \"%2\", want \"%3\"").arg(it.key(), actual.value(it.key()), it.value());
    }
    for (auto it = actual.begin(); it != actual.end(); ++it)
        if (!want.contains(it.key()))
            out << QStringLiteral("unexpected %1 = \"%2\"").arg(it.key(), it.value());
    return out.join(QLatin1Char('\n'));
}

// Picks the message boxes out of the recorded dialogs and leaves out file, print and other
// choosers. Each entry reads "caption: text", so a test can compare title and wording in one
// string. The history covers everything since the last DialogSeam::reset().
QStringList messages()
{
    QStringList out;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message"))
            out << r.caption + QStringLiteral(": ") + r.text;
    return out;
}
} // namespace

// Qt Test runs the private slots in the order declared, and uses a slot ending in _data to supply
// the rows of the slot with the same name. The tests work directly on the dialog's widgets and
// click its real buttons: PushButton5 is "OK" and PushButton6 is "Cancel".
class TestPrefs : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void emptyStoreOkWritesEveryDefault();
    void cancelWritesNothing();
    void storedValuesRoundTrip();
    void clampingAndMapping_data();
    void clampingAndMapping();
    void disabledPageSkipsItsBlock();
    void failedWriteKeepsDialogOpen();
    void passwordMaskedAndFileOwnerOnly();

    void captionsAndLists();
    void bankNotePictures();
    void shippedBankNotes();
    void bankNoteChoosersWriteAtOnce();
    void printerSetupWritesFiveKeys();
    void printerSetupCancelledWritesNothing();
    void titleFontAndColourChoosers();
    void logoPreviewFits_data();
    void logoPreviewFits();
    void typedInputIsFiltered();
};

// Qt Test calls this before each test function and before each row of a data-driven one, so no
// test sees the dialogs or stored keys of the one before. freshSettings() hands over an object the
// caller must delete; here only its effect on the store is wanted.
void TestPrefs::init()
{
    DialogSeam::reset();
    delete TestSupport::freshSettings();
}

// Checks the defaults twice: first as the widgets show them when nothing is stored, then as the
// complete set of keys that "OK" writes. Changing a default in the dialog therefore also means
// changing defaults.txt, and perhaps the checks at the top.
void TestPrefs::emptyStoreOkWritesEveryDefault()
{
    // What the empty store shows.
    Prefs dialog;
    QCOMPARE(dialog.TimeEdit1->time(), QTime(7, 30));
    QCOMPARE(dialog.comboBox6->currentText(), QStringLiteral("9600"));
    QCOMPARE(dialog.comboBox7->currentText(), QStringLiteral("1200"));
    QVERIFY(!dialog.groupBoxSnapScan->isChecked());
    QVERIFY(!dialog.snapScanServer->isEnabled());
    QVERIFY(dialog.radioButton10->isChecked() && dialog.radioButton11->isChecked() && dialog.radioButton12->isChecked());
    QVERIFY(!dialog.checkBox27->isChecked() && !dialog.checkBox28->isChecked());
    QVERIFY(dialog.radioButton14->isChecked() && !dialog.radioButton13->isChecked());
    QVERIFY(dialog.butColRadio1->isChecked());
    QCOMPARE(dialog.SpinBox4->value(), 3);
    QVERIFY(dialog.InvoicePr->text().isEmpty() && dialog.LabelPr->text().isEmpty());

    dialog.PushButton5->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // A failed save is reported in a message box, so an empty list means none was reported. The
    // texts are passed along to show up in the test output.
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join(QLatin1Char('\n'))));

    // Every key of every page with its default, and nothing else (no printer set-up keys).
    std::unique_ptr<QSettings> store(SettingsFile::open());
    // Some defaults depend on the machine, so defaults.txt holds placeholders for them: the
    // install folder and the values of notes 1 to 5.
    QMap<QString, QString> replace{{QStringLiteral("${INSTALL}"), Paths::defaultInstallDir()}};
    const int values[5] = {10, 20, 50, 100, 200};
    const char* files[5] = {"ZA10.png", "ZA20.png", "ZA50.png", "ZA100.png", "ZA200.png"};
    for (int n = 0; n < 5; ++n) {
        // A note gets its value only if its picture can be loaded. With ZA50.png present (n = 2)
        // "${NOTE3}" becomes "50"; if the file is missing or unreadable it becomes "0".
        const bool installed = !QPixmap(Paths::join(Prefs::bankNoteFolder(*store), QLatin1String(files[n]))).isNull();
        replace.insert(QStringLiteral("${NOTE%1}").arg(n + 1), QString::number(installed ? values[n] : 0));
    }
    const Table golden = readTable(QStringLiteral(CLINOVA_TEST_DIR "/defaults.txt"), replace);
    // Guards the comparison itself: readTable() returns an empty table if defaults.txt cannot be
    // opened. The number has to be adjusted whenever a row is added or removed.
    QCOMPARE(golden.size(), 128);
    const QString diff = differences(storeContents(), golden);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Edits a text, a spin box, a check box and a further text field before cancelling. Because init()
// left the store empty, a single key found afterwards is enough to show that something was
// written; the message lists such keys.
void TestPrefs::cancelWritesNothing()
{
    Prefs dialog;
    dialog.LineEdit10->setText(QStringLiteral("$"));
    dialog.SpinBox6->setValue(1000);
    dialog.checkBox27->setChecked(true);
    dialog.lineEdit32->setText(QStringLiteral("lb"));
    dialog.PushButton6->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY2(storeContents().isEmpty(), qPrintable(QStringList(storeContents().keys()).join(QLatin1Char(' '))));
}

// Loads a full set of stored values, changes nothing and presses "OK": the store must end up
// identical. That works only for values the dialog keeps as they are, so rows for stored.txt must
// lie within the ranges and use the spelling the dialog writes. Altered values belong in
// clampingAndMapping_data().
void TestPrefs::storedValuesRoundTrip()
{
    QTemporaryDir pictures;
    QVERIFY(pictures.isValid());
    // Creates note1.png to note6.png in a temporary folder, whose path then replaces "${DIR}" in
    // the stored table.
    for (int n = 1; n <= 6; ++n)
        QVERIFY(makePicture(pictures.filePath(QStringLiteral("note%1.png").arg(n)), 120, 60));
    const Table stored = readTable(QStringLiteral(CLINOVA_TEST_DIR "/stored.txt"),
                                   {{QStringLiteral("${DIR}"), pictures.path()}});
    // Fails early if stored.txt could not be read, and demands more rows than the 128 that an
    // empty store yields.
    QVERIFY(stored.size() > 130);
    writeStore(stored);

    Prefs dialog;
    // A few of the values as the pages show them.
    QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("QPSQL7"));
    QCOMPARE(dialog.ComboBox1->currentIndex(), 1);
    QCOMPARE(dialog.TimeEdit1->time(), QTime(8, 15));
    QCOMPARE(dialog.Value2Edit->text(), QStringLiteral("12.5"));
    QCOMPARE(dialog.Value5Edit->text(), QStringLiteral("999999.99"));
    QVERIFY(dialog.radioButton4->isChecked());
    QVERIFY(dialog.radioButton8->isChecked());
    QVERIFY(dialog.radioButton13->isChecked());
    QVERIFY(dialog.butColRadio0->isChecked());
    // QFont::family() returns the family that was asked for, not the one the system substitutes,
    // so this holds even where the font is not installed.
    QCOMPARE(dialog.TextLabel26->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(dialog.TextLabel26->font().pointSize(), 14);
    QCOMPARE(dialog.TextLabel32->font().weight(), int(QFont::Bold));
    QCOMPARE(dialog.InvoicePr->text(), QStringLiteral("Front_Laser"));
    QCOMPARE(dialog.LabelPr->text(), QStringLiteral("Zebra"));
    QCOMPARE(dialog.comboBox10->currentText(), QStringLiteral("GS v 0"));
    // The path is kept although the file does not exist. Clearing it on a failed load would make
    // "OK" overwrite the user's setting, and the comparison below would then report the
    // difference.
    QCOMPARE(dialog.logoPath, pictures.filePath(QStringLiteral("missing-logo.png")));
    QVERIFY(dialog.logoPixmapLabel->pixmap().isNull()); // no such file: an empty preview

    dialog.PushButton5->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QString diff = differences(storeContents(), stored);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPrefs::clampingAndMapping_data()
{
    // Each row stands for one run with a single key in the store: the key, the text stored before
    // the dialog opens, and the text found after "OK" with no edits.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");

    // Spin boxes clamp to their ranges.
    QTest::newRow("print lines below range") << "Admin/QueryPrintLines" << "5" << "10";
    QTest::newRow("preview width above range") << "Reception/PreviewWidth" << "4000" << "2048";
    QTest::newRow("max statement above range") << "Global/MaxStatementDays" << "400" << "365";
    QTest::newRow("aged client below range") << "Global/ClientAgeThreshold" << "3" << "7";
    QTest::newRow("label width above range") << "LabelPrinter/PixWidth" << "1200" << "1000";
    QTest::newRow("label height below range") << "LabelPrinter/PixHeight" << "100" << "200";
    // Only the range limits a spin box, not its step: 45 is within the range and so is kept, not
    // rounded to a value the arrows could reach.
    QTest::newRow("rotate off the arrow steps") << "LabelPrinter/Rotate" << "45" << "45";
    QTest::newRow("reminders above range") << "Global/ReminderCount" << "150" << "99";
    // Text that is no number is not treated as 0 and then clamped; the key's default, 25, takes
    // its place.
    QTest::newRow("unreadable number takes the default") << "Global/SmtpPort" << "twenty" << "25";
    // Button colour mode: an unknown number leaves no button checked.
    QTest::newRow("button mode unknown") << "Global/ButtonColourMode" << "7" << "-1";
    // A known mode is written back as it was, in contrast to 7 above, which ends as -1, the id
    // QButtonGroup reports when no button is checked.
    QTest::newRow("button mode 2") << "Global/ButtonColourMode" << "2" << "2";
    // Handshake flags: anything but "No" checks the box.
    QTest::newRow("DSR lower-case no") << "Global/DisplayDSR" << "no" << "Yes";
    QTest::newRow("DSR Off") << "Global/CashDrawDSR" << "Off" << "Yes";
    QTest::newRow("DSR No") << "Global/CashDrawDSR" << "No" << "No";
    // Auto Case and UCase Items: only exactly "Yes" checks.
    QTest::newRow("auto case lower-case yes") << "Global/AutoCase" << "yes" << "No";
    QTest::newRow("ucase items Yes") << "Global/UCaseItems" << "Yes" << "Yes";
    // Printer modes.
    QTest::newRow("mode page") << "InvoicePrinter/Mode" << "page" << "page";
    // The mode names are matched with their exact case, and anything unrecognised ends as
    // "slip40". So "Page" and "SLIP" both turn into "slip40", while "page" and "slip" survive.
    QTest::newRow("mode Page") << "InvoicePrinter/Mode" << "Page" << "slip40";
    QTest::newRow("mode SLIP") << "ReceiptPrinter/Mode" << "SLIP" << "slip40";
    QTest::newRow("mode slip") << "MailPrinter/Mode" << "slip" << "slip";
    QTest::newRow("mode slip40") << "MailPrinter/Mode" << "slip40" << "slip40";
    // Preview switches.
    QTest::newRow("preview on") << "InvoicePrinter/Preview" << "on" << "OFF";
    // Here too case counts: only "ON" switches the preview on, and the stored "on" above is
    // written back as "OFF".
    QTest::newRow("preview ON") << "ReceiptPrinter/Preview" << "ON" << "ON";
    // Unlisted entries of fixed lists are shown and written back unchanged.
    QTest::newRow("driver QSQLITE") << "Global/DBDriver" << "QSQLITE" << "QSQLITE";
    QTest::newRow("driver QODBC3") << "Global/DBDriver" << "QODBC3" << "QODBC3";
    QTest::newRow("pole port COM3") << "Global/DisplayPole" << "COM3" << "COM3";
    QTest::newRow("drawer speed 300") << "Global/CashDrawSpeed" << "300" << "300";
    QTest::newRow("unlisted style") << "Consult/GUIStyle" << "Motif" << "Motif";
    QTest::newRow("bit image form") << "Slip40Codes/BitImage" << "ESC K" << "ESC K";
    // Texts.
    QTest::newRow("empty slip code stays empty") << "SlipCodes/BOLD" << "" << "";
    // The leading blank, the inner blanks and even the "x" that is no number must survive. Codes
    // are kept as typed and are neither tidied up nor checked when saved.
    QTest::newRow("slip code as typed") << "SlipCodes/KICK" << " 27, 112 ,x" << " 27, 112 ,x";
    // The colour passes through a QColor, whose name() uses lower-case digits, so the same colour
    // comes back in a different spelling.
    QTest::newRow("colour upper case") << "Global/RedBg" << "#F8EDEF" << "#f8edef";
    // A text that is no colour gives way to the default for this key.
    QTest::newRow("colour no colour name") << "Global/BlueBg" << "bluish" << "#ebedff";
    // Times are parsed and written with two-digit hours, so "7:05" returns as "07:05". A text that
    // cannot be parsed, as in the next row, is replaced by the default end, 19:00.
    QTest::newRow("one-digit hour") << "Global/AppointmentStart" << "7:05" << "07:05";
    QTest::newRow("time no time") << "Global/AppointmentEnd" << "late" << "19:00";
    QTest::newRow("bool not a bool") << "Global/QtyCheck" << "maybe" << "true";
    QTest::newRow("weight unit") << "Global/Weight" << "lb" << "lb";
    QTest::newRow("chip scanner") << "Reception/IDScanner" << "reader -x" << "reader -x";
}

// The row must be stored before the dialog is built, because that is when values are read. For
// example, a PreviewWidth of "4000" is cut to 2048 by the spin box on loading, and "OK" then
// writes "2048".
void TestPrefs::clampingAndMapping()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, written);
    writeStore(key, stored);
    Prefs dialog;
    dialog.PushButton5->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(storedValue(key), written);
}

// Disabling a tab makes "OK" leave out the keys belonging to it while the other pages are still
// saved. The group in a key's name does not tell which page writes it: "Global/" keys occur on
// both sides in each half of the test.
void TestPrefs::disabledPageSkipsItsBlock()
{
    {
        Prefs dialog;
        dialog.tab4->setEnabled(false);
        dialog.PushButton5->click();
        const QMap<QString, QString> store = storeContents();
        QVERIFY(store.contains(QStringLiteral("Global/Currency")));
        QVERIFY(store.contains(QStringLiteral("Personal/Lang")));
        for (const char* key : {"Global/BackupCmd", "Global/QtyCheck", "Global/DBUTF8", "Global/AnalyseProcessStock",
                                "InvoicePrinter/Mode", "SlipCodes/BOLD", "Global/TextColor", "LabelPrinter/Rotate"})
            QVERIFY2(!store.contains(QLatin1String(key)), key);
    }
    // The first half has just written keys such as Global/Currency and Personal/Lang, which the
    // second half expects to be absent, so the store must be emptied in between.
    delete TestSupport::freshSettings();
    {
        Prefs dialog;
        dialog.tab3->setEnabled(false);
        dialog.tab2->setEnabled(false);
        dialog.PushButton5->click();
        const QMap<QString, QString> store = storeContents();
        for (const char* key : {"Global/BackupCmd", "Global/QtyCheck", "Global/AutoBatch", "Global/ForceEmail",
                                "Global/ForceID", "Global/MultiQueue", "Global/ReverseHistory",
                                "Global/AllowZeroTotal", "Global/AnalyseProcessStock"})
            QVERIFY2(store.contains(QLatin1String(key)), key);
        for (const char* key : {"Global/Currency", "Global/HMRC", "Global/DBPassword", "Global/ReminderCount",
                                "Global/Weight", "Personal/Lang", "Consult/IDScanner", "Global/ButtonColourMode"})
            QVERIFY2(!store.contains(QLatin1String(key)), key);
    }
}

void TestPrefs::failedWriteKeepsDialogOpen()
{
    // The store is opened only to learn the file's path and is closed again before the file is
    // taken away.
    std::unique_ptr<QSettings> probe(SettingsFile::open());
    const QString file = probe->fileName();
    probe.reset();

    Prefs dialog;
    dialog.show();
    dialog.LineEdit10->setText(QStringLiteral("$"));
    // Something that cannot be replaced by a file stands where the settings file goes.
    QFile::remove(file);
    // mkpath() creates a folder under the settings file's own name, with "blocked" inside it so
    // that it is not empty. A file cannot be renamed over such a folder. Taking away write
    // permission instead would not stop a test run as root.
    QVERIFY(QDir().mkpath(file + QStringLiteral("/blocked")));
    dialog.PushButton5->click();
    QVERIFY(dialog.isVisible());
    // result() is already Rejected before the dialog is closed, so this only rules out acceptance;
    // the visibility check above shows that the dialog stayed open.
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    const QStringList shown = messages();
    // Exactly one message for the whole save, not one for each key or page, and it has to name the
    // file concerned.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("Clinova Preferences: ")), qPrintable(shown.first()));
    QVERIFY(shown.first().contains(file));
    // What the user typed must still be there, so that another "OK" can save it.
    QCOMPARE(dialog.LineEdit10->text(), QStringLiteral("$"));

    // Once the file can be written again, OK saves and closes.
    QVERIFY(QDir(file).removeRecursively());
    // Drops the recorded failure message; otherwise the check for no messages after the second
    // attempt would find the first one.
    DialogSeam::reset();
    dialog.PushButton5->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(messages().isEmpty());
    QCOMPARE(storedValue(QStringLiteral("Global/Currency")), QStringLiteral("$"));
}

void TestPrefs::passwordMaskedAndFileOwnerOnly()
{
    writeStore(QStringLiteral("Global/DBPassword"), QStringLiteral("hunter2"));
    std::unique_ptr<QSettings> probe(SettingsFile::open());
    const QString file = probe->fileName();
    // Opens the file to group and others on purpose. The check after "OK" then shows that saving
    // takes these rights away again, rather than merely finding a file that was private from the
    // start.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    Prefs dialog;
    QCOMPARE(dialog.LineEdit7->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.LineEdit7->text(), QStringLiteral("hunter2"));
    // text() holds the real password, while displayText() is what appears on screen, so the two
    // are checked separately.
    QVERIFY(!dialog.LineEdit7->displayText().contains(QStringLiteral("hunter2")));
    dialog.LineEdit7->setText(QStringLiteral("n3w pass"));
    dialog.PushButton5->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Masks out the read and write bits of group and others and expects none of them to be left;
    // the owner's bits do not matter here.
    QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFileDevice::Permissions());
    QCOMPARE(storedValue(QStringLiteral("Global/DBPassword")), QStringLiteral("n3w pass"));
    // The new password must not turn up in the text of any recorded dialog either.
    for (const DialogSeam::Record& r : DialogSeam::history())
        QVERIFY(!r.text.contains(QStringLiteral("n3w pass")));
}

void TestPrefs::captionsAndLists()
{
    Prefs dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("Prefs"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Clinova"));
    QCOMPARE(dialog.TabWidget2->count(), 4);
    QCOMPARE(dialog.TabWidget2->tabText(0), QStringLiteral("Info"));
    QCOMPARE(dialog.TabWidget2->tabText(1), QStringLiteral("Personal"));
    QCOMPARE(dialog.TabWidget2->tabText(2), QStringLiteral("Global"));
    // In a tab caption "&&" shows as a single "&"; one alone would mark a keyboard shortcut.
    // tabText() returns the text as set, with both.
    QCOMPARE(dialog.TabWidget2->tabText(3), QStringLiteral("Printers && Email"));
    QCOMPARE(dialog.tabWidget3->tabText(0), QStringLiteral("Slip40 Codes"));
    QCOMPARE(dialog.tabWidget3->tabText(1), QStringLiteral("Slip80 Codes"));
    QVERIFY(dialog.width() >= 803 && dialog.height() >= 632);
    QCOMPARE(dialog.TextLabel27->text(), QStringLiteral("Preview Font Size"));
    QCOMPARE(dialog.TextLabel33->text(), QStringLiteral("Preview font Size"));

    // Style lists: the run-time styles in their order, then "Default".
    QStringList expected = QStyleFactory::keys();
    expected << QStringLiteral("Default");
    for (QComboBox* combo : {dialog.ComboBox2, dialog.ComboBox3}) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, expected);
        QCOMPARE(combo->currentText(), QStringLiteral("Default"));
    }
    QStringList drawer;
    for (int i = 0; i < dialog.comboBox5->count(); ++i)
        drawer << dialog.comboBox5->itemText(i);
    QCOMPARE(drawer, QStringList({"None", "COM1", "COM2", "SLIP40", "SLIP80"}));
    QCOMPARE(dialog.ComboBox1->count(), 3);
    // The documents folder differs from one user and system to the next, so the expected caption
    // is put together with the same Paths helpers.
    QCOMPARE(dialog.textLabel1_15->text(),
             QStringLiteral("CSV: %1").arg(Paths::join(Paths::documentsDir(), QStringLiteral("hmrc_*"))));
    QVERIFY(dialog.checkBox7->toolTip().startsWith(QStringLiteral("<h2>Qty Check</h2>")));
    QCOMPARE(dialog.lineEdit55->text(), Paths::join(Paths::defaultInstallDir(), QStringLiteral("android_pelmo.bat")));
    QVERIFY(dialog.InvoicePr->isReadOnly());
}

// Builds an install folder of its own and points Global/InstallDir at it, so the result does not
// depend on which pictures are installed on the machine. The picture sizes are chosen to hit
// different cases of the button's size.
void TestPrefs::bankNotePictures()
{
    QTemporaryDir install;
    QVERIFY(install.isValid());
    const QString folder = install.filePath(QStringLiteral("share/BankNotes"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(makePicture(folder + QStringLiteral("/ZA10.png"), 300, 100));
    QVERIFY(makePicture(folder + QStringLiteral("/ZA20.png"), 150, 400));
    QVERIFY(makePicture(folder + QStringLiteral("/ZA50.png"), 176, 80));
    QVERIFY(makePicture(folder + QStringLiteral("/ZA100.png"), 100, 50));
    // ZA200.png is missing: note 5 shows no picture and no value.
    writeStore(QStringLiteral("Global/InstallDir"), install.path());

    Prefs dialog;
    // A picture wider than 176 gets a button of fixed size: 300x100 gives 176x96, not a size in
    // proportion. Narrower pictures, and those exactly 176 wide, give the button their own size,
    // even when as tall as the 150x400 of note 2.
    QCOMPARE(dialog.bankNoteButton1->size(), QSize(176, 96));
    QCOMPARE(dialog.bankNoteButton2->size(), QSize(150, 400));
    QCOMPARE(dialog.bankNoteButton3->size(), QSize(176, 80));
    QCOMPARE(dialog.Value1Edit->text(), QStringLiteral("10"));
    QCOMPARE(dialog.Value4Edit->text(), QStringLiteral("100"));
    // Without its picture note 5 shows an empty field, not its usual 200, and "OK" below turns the
    // empty field into "0". Note 6 behaves the same way.
    QVERIFY(dialog.Value5Edit->text().isEmpty());
    QVERIFY(dialog.Value6Edit->text().isEmpty());
    QVERIFY(dialog.bankNoteButton5->icon().isNull());
    QVERIFY(dialog.bankNoteButton1->icon().availableSizes().size() > 0);
    // Must come before the next check, which uses the validator's pointer and would crash on null.
    // The class is compared by name, so its declaration is not needed here.
    QVERIFY(qobject_cast<const QValidator*>(dialog.Value3Edit->validator()));
    QCOMPARE(dialog.Value3Edit->validator()->metaObject()->className(), "MoneyValidator");

    dialog.PushButton5->click();
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote1Value")), QStringLiteral("10"));
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote2Value")), QStringLiteral("20"));
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote5Value")), QStringLiteral("0"));
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote6Value")), QStringLiteral("0"));
    // The pictures' paths are not written by OK.
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote1Logo")), QStringLiteral("<absent>"));
}

// The pictures the build draws into its share/BankNotes, with the build folder as the install
// folder: notes 1 to 5 show them with their values and "OK" writes those values.
void TestPrefs::shippedBankNotes()
{
    const QString install = QStringLiteral(CLINOVA_BINARY_DIR);
    writeStore(QStringLiteral("Global/InstallDir"), install);
    const char* files[5] = {"ZA10.png", "ZA20.png", "ZA50.png", "ZA100.png", "ZA200.png"};
    for (const char* file : files) {
        const QImage picture(install + QStringLiteral("/share/BankNotes/") + QLatin1String(file));
        QVERIFY2(!picture.isNull(), file);
        // 176x96 is also the size the buttons are expected to take below.
        QCOMPARE(picture.size(), QSize(176, 96));
    }

    Prefs dialog;
    // The two arrays put button and field of note n + 1 at index n, so the loops can treat the
    // notes alike. Index 5 is note 6, which has neither picture nor value.
    QPushButton* buttons[6] = {dialog.bankNoteButton1, dialog.bankNoteButton2, dialog.bankNoteButton3,
                               dialog.bankNoteButton4, dialog.bankNoteButton5, dialog.bankNoteButton6};
    QLineEdit* fields[6] = {dialog.Value1Edit, dialog.Value2Edit, dialog.Value3Edit,
                            dialog.Value4Edit, dialog.Value5Edit, dialog.Value6Edit};
    const QStringList shown{"10", "20", "50", "100", "200", ""};
    for (int n = 0; n < 6; ++n) {
        QCOMPARE(fields[n]->text(), shown.at(n));
        QCOMPARE(buttons[n]->icon().isNull(), n == 5);
        if (n < 5)
            QCOMPARE(buttons[n]->size(), QSize(176, 96));
    }

    dialog.PushButton5->click();
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join(QLatin1Char('\n'))));
    // Same as the shown texts except for the last one: the empty field of note 6 is written as
    // "0".
    const QStringList written{"10", "20", "50", "100", "200", "0"};
    for (int n = 0; n < 6; ++n)
        QCOMPARE(storedValue(QStringLiteral("Global/BankNote%1Value").arg(n + 1)), written.at(n));
}

// Picking or removing a note's picture is saved by the click itself, unlike the note's value,
// which waits for "OK". The tests read the store straight after each click, with the dialog still
// open.
void TestPrefs::bankNoteChoosersWriteAtOnce()
{
    QTemporaryDir install;
    QVERIFY(install.isValid());
    const QString picture = install.filePath(QStringLiteral("fifty.png"));
    QVERIFY(makePicture(picture, 200, 120));
    writeStore(QStringLiteral("Global/InstallDir"), install.path());

    Prefs dialog;
    // Cancelling the chooser of note 3 changes nothing; it opened in the bank-note folder.
    DialogSeam::queue(QString());
    // The queued empty string answers the file chooser as a cancel would. For note 3 that ends the
    // matter, with no question asked, unlike note 1 below.
    dialog.bankNoteButton3->click();
    QCOMPARE(DialogSeam::last().kind, QStringLiteral("open"));
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Choose a logo"));
    QCOMPARE(DialogSeam::last().value.section(QLatin1Char('|'), 0, 0).isEmpty(), false);
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote3Logo")), QStringLiteral("<absent>"));
    QVERIFY(messages().isEmpty());

    // Cancelling the chooser of note 1 asks before removing; "&No" keeps everything.
    DialogSeam::reset();
    // One click opens two dialogs, so two answers are queued in the order they are used: the empty
    // path for the file chooser, then the caption of the button to press in the question.
    DialogSeam::queue(QVariantList{QString(), QStringLiteral("&No")});
    dialog.bankNoteButton1->click();
    QCOMPARE(messages(), QStringList{QStringLiteral("Clinova: Do you wish to remove the Bank Note ?")});
    QCOMPARE(DialogSeam::last().buttons, QStringList({"&Yes", "&No"}));
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote1Logo")), QStringLiteral("<absent>"));

    // "&Yes" writes the empty path at once.
    DialogSeam::queue(QVariantList{QString(), QStringLiteral("&Yes")});
    dialog.bankNoteButton1->click();
    // Empty but present: had the key been missing or deleted, storedValue() would have returned
    // "<absent>".
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote1Logo")), QString());

    // A chosen picture is written at once and kept when the dialog is then cancelled.
    DialogSeam::queue(picture);
    dialog.bankNoteButton2->click();
    // The chosen picture is 200x120, wider than 176, so the button takes the fixed size just as it
    // does for pictures loaded at the start.
    QCOMPARE(dialog.bankNoteButton2->size(), QSize(176, 96));
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote2Logo")), picture);
    dialog.PushButton6->click();
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote2Logo")), picture);
    // "Cancel" has left the value unwritten, which shows that the chooser saved the path alone.
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote2Value")), QStringLiteral("<absent>"));
}

void TestPrefs::printerSetupWritesFiveKeys()
{
    // All four stored numbers differ from what the responder sets later, so each check after the
    // click shows that its key was really overwritten and not just left alone.
    writeStore(Table{{QStringLiteral("ReceiptPrinter/PrinterName"), QStringLiteral("Old_Slip")},
                     {QStringLiteral("ReceiptPrinter/Orientation"), QStringLiteral("1")},
                     {QStringLiteral("ReceiptPrinter/PageSize"), QStringLiteral("3")},
                     {QStringLiteral("ReceiptPrinter/ColorMode"), QStringLiteral("1")},
                     {QStringLiteral("ReceiptPrinter/NumCopies"), QStringLiteral("2")}});
    Prefs dialog;
    QCOMPARE(dialog.ReceiptPr->text(), QStringLiteral("Old_Slip"));

    // The platform keeps only names of real print queues (a test machine may have none): the
    // user "picks" the first queue there is, and whatever name the printer then reports is
    // what must be stored and shown.
    const QString queue = QPrinterInfo::availablePrinterNames().value(0);
    // These starting values cannot come from a real set-up, so they show up in the checks if the
    // print dialog was never opened.
    QString givenName, chosenName = QStringLiteral("<none>");
    int givenOrientation = -1, givenSize = -1, givenColour = -1, givenCopies = -1;
    // Plays the user in the print dialog: it first notes the settings the printer arrives with,
    // then changes them and accepts. Dialogs of another kind get an invalid QVariant. The lambda
    // refers to local variables, so it must not stay installed after this function ends.
    DialogSeam::setResponder([&](DialogSeam::Record& record) -> QVariant {
        if (record.kind != QLatin1String("print") || !record.printer)
            return QVariant();
        QPrinter* printer = record.printer;
        givenName = printer->printerName();
        givenOrientation = int(printer->pageLayout().orientation());
        givenSize = int(printer->pageLayout().pageSize().id());
        givenColour = int(printer->colorMode());
        givenCopies = printer->copyCount();
        if (!queue.isEmpty())
            printer->setPrinterName(queue);
        printer->setPageOrientation(QPageLayout::Portrait);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setColorMode(QPrinter::GrayScale);
        printer->setCopyCount(4);
        // Read back from the printer, not taken from the queue name, because QPrinter may not
        // accept a name or there may be no queue at all.
        chosenName = printer->printerName();
        return true;
    });
    dialog.PushButton20->click();
    // The dialog opened over the stored set-up.
    if (QPrinterInfo::availablePrinterNames().contains(QStringLiteral("Old_Slip")))
        QCOMPARE(givenName, QStringLiteral("Old_Slip"));
    // In Qt's enums orientation 1 is landscape and colour mode 1 is colour. The responder switches
    // both to 0, portrait and greyscale.
    QCOMPARE(givenOrientation, 1);
    QCOMPARE(givenSize, 3);
    QCOMPARE(givenColour, 1);
    QCOMPARE(givenCopies, 2);

    // Written at once, before OK.
    QVERIFY(chosenName != QLatin1String("<none>"));
    QCOMPARE(storedValue(QStringLiteral("ReceiptPrinter/PrinterName")), chosenName);
    QCOMPARE(storedValue(QStringLiteral("ReceiptPrinter/Orientation")), QStringLiteral("0"));
    // The expected number is taken from the enum, so it stays right if a Qt version numbers its
    // page sizes differently.
    QCOMPARE(storedValue(QStringLiteral("ReceiptPrinter/PageSize")), QString::number(int(QPageSize::Letter)));
    QCOMPARE(storedValue(QStringLiteral("ReceiptPrinter/ColorMode")), QStringLiteral("0"));
    QCOMPARE(storedValue(QStringLiteral("ReceiptPrinter/NumCopies")), QStringLiteral("4"));
    QCOMPARE(dialog.ReceiptPr->text(), chosenName);
    QCOMPARE(storedValue(QStringLiteral("InvoicePrinter/PrinterName")), QStringLiteral("<absent>"));

    // The label printer's set-up writes only its five set-up keys; Cancel undoes nothing.
    dialog.PushButton22->click();
    // The responder is still installed, so this click receives the same choices.
    // LabelPrinter/Rotate stays absent because it belongs to the page and is written by "OK", not
    // by the printer set-up.
    QCOMPARE(storedValue(QStringLiteral("LabelPrinter/PrinterName")), chosenName);
    QCOMPARE(storedValue(QStringLiteral("LabelPrinter/PageSize")), QString::number(int(QPageSize::Letter)));
    QCOMPARE(storedValue(QStringLiteral("LabelPrinter/Rotate")), QStringLiteral("<absent>"));
    dialog.PushButton6->click();
    QCOMPARE(storedValue(QStringLiteral("ReceiptPrinter/NumCopies")), QStringLiteral("4"));
    QCOMPARE(storedValue(QStringLiteral("LabelPrinter/NumCopies")), QStringLiteral("4"));
    DialogSeam::setResponder(nullptr);
}

void TestPrefs::printerSetupCancelledWritesNothing()
{
    Prefs dialog;
    // Stands for a print dialog that was cancelled. With the store empty beforehand, any key at
    // all would give a write away.
    DialogSeam::queue(false);
    dialog.PushButton21_2->click();
    QCOMPARE(DialogSeam::last().kind, QStringLiteral("print"));
    QVERIFY(storeContents().isEmpty());
    QVERIFY(dialog.MailPr->text().isEmpty());
}

void TestPrefs::titleFontAndColourChoosers()
{
    Prefs dialog;
    // A queued answer could only accept or reject; the responder can also set the font or colour
    // in the dialog before accepting. It tells the choosers apart by the type of the object in the
    // record.
    DialogSeam::setResponder([](DialogSeam::Record& record) -> QVariant {
        if (auto* fonts = qobject_cast<QFontDialog*>(record.object)) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(16);
            font.setWeight(QFont::Normal);
            fonts->setCurrentFont(font);
            return int(QDialog::Accepted);
        }
        if (auto* colours = qobject_cast<QColorDialog*>(record.object)) {
            colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
            return int(QDialog::Accepted);
        }
        return QVariant();
    });
    dialog.PushButton3->click();
    dialog.RedBg->click();
    // Taken out before the next two choosers, which are to be answered by the queued rejections
    // instead.
    DialogSeam::setResponder(nullptr);
    // Cancelled choosers change nothing.
    DialogSeam::queue(int(QDialog::Rejected));
    dialog.PushButton1->click();
    DialogSeam::queue(int(QDialog::Rejected));
    dialog.TextColor->click();

    dialog.PushButton5->click();
    QCOMPARE(storedValue(QStringLiteral("Reception/TitleFont")), QStringLiteral("DejaVu Sans"));
    QCOMPARE(storedValue(QStringLiteral("Reception/TitleFontSize")), QStringLiteral("16"));
    // Weights are stored on a scale where normal is 50 and bold is 75, whatever number the QFont
    // enum has in the Qt in use. Writing the enum's number directly would fail wherever it is
    // different.
    QCOMPARE(storedValue(QStringLiteral("Reception/TitleFontWeight")), QStringLiteral("50"));
    QCOMPARE(storedValue(QStringLiteral("Consult/TitleFont")), QStringLiteral("Arial"));
    QCOMPARE(storedValue(QStringLiteral("Consult/TitleFontWeight")), QStringLiteral("75"));
    QCOMPARE(storedValue(QStringLiteral("Global/RedBg")), QStringLiteral("#123456"));
    QCOMPARE(storedValue(QStringLiteral("Global/TextColor")), QStringLiteral("#000000"));
}

// The preview has to fit into 256x128 with its proportions kept. 1024x256 is scaled by 1/4 to
// 256x64; 200x400 is limited by its height, 128/400 = 0.32, and becomes 64x128. Smaller pictures
// are not enlarged.
void TestPrefs::logoPreviewFits_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("wide") << QSize(1024, 256) << QSize(256, 64);
    QTest::newRow("tall") << QSize(200, 400) << QSize(64, 128);
    QTest::newRow("exact") << QSize(256, 128) << QSize(256, 128);
    QTest::newRow("small") << QSize(100, 50) << QSize(100, 50);
}

// The path is queued before the click because the chooser needs its answer while the click is
// being handled. Besides the preview size, the test follows the chosen path and the centring
// option through "OK" into the store.
void TestPrefs::logoPreviewFits()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(makePicture(path, picture.width(), picture.height()));

    Prefs dialog;
    DialogSeam::queue(path);
    dialog.PushButton23->click();
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Choose a logo"));
    QCOMPARE(dialog.logoPath, path);
    QCOMPARE(dialog.logoPixmapLabel->pixmap().size(), shown);
    // The other button, radioButton14, is the default, so this also shows that the two exclude
    // each other and that the change is written as "true".
    dialog.radioButton13->click();
    QVERIFY(dialog.radioButton13->isChecked() && !dialog.radioButton14->isChecked());
    dialog.PushButton5->click();
    QCOMPARE(storedValue(QStringLiteral("Global/PrintLogo")), path);
    QCOMPARE(storedValue(QStringLiteral("Global/PrintLogoCenter")), QStringLiteral("true"));
}

void TestPrefs::typedInputIsFiltered()
{
    Prefs dialog;
    dialog.show();
    // Prefix: at most five digits, "+" or "-".
    dialog.lineEdit56->clear();
    dialog.lineEdit56->setFocus();
    dialog.lineEdit56->setCursorPosition(0);
    // The "a" is refused, so "+", "4", "4", "-" and "1" fill the five places, and the remaining
    // "299" no longer fits.
    QTest::keyClicks(dialog.lineEdit56, QStringLiteral("+4a4-1299"));
    QCOMPARE(dialog.lineEdit56->text(), QStringLiteral("+44-1"));
    // Arrears interest: no negative numbers.
    dialog.LineEdit9->clear();
    // Only the minus sign is dropped; the digits and the point typed after it are still accepted.
    QTest::keyClicks(dialog.LineEdit9, QStringLiteral("-2.5"));
    QCOMPARE(dialog.LineEdit9->text(), QStringLiteral("2.5"));
    // Bank-note value: the money validator refuses a third decimal.
    dialog.Value6Edit->clear();
    QTest::keyClicks(dialog.Value6Edit, QStringLiteral("5.555"));
    QCOMPARE(dialog.Value6Edit->text(), QStringLiteral("5.55"));
    dialog.PushButton5->click();
    QCOMPARE(storedValue(QStringLiteral("Global/smsPrefix")), QStringLiteral("+44-1"));
    QCOMPARE(storedValue(QStringLiteral("Global/BankNote6Value")), QStringLiteral("5.55"));

    // On a desktop whose locale writes a decimal comma the rate still takes only a point, so
    // the stored text reads back as the same number.
    const QLocale before;
    // The default locale must be switched before the second dialog is built, so that everything
    // the dialog sets up sees the German one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Prefs german;
    german.show();
    german.LineEdit9->clear();
    german.LineEdit9->setFocus();
    QTest::keyClicks(german.LineEdit9, QStringLiteral("1,5"));
    // The comma is refused rather than turned into a point, so the two digits on either side of it
    // end up next to each other.
    QCOMPARE(german.LineEdit9->text(), QStringLiteral("15"));
    // The default locale applies to the whole process, so leaving it German would affect every
    // test that runs later.
    QLocale::setDefault(before);
}

// Supplies the program's main(). The .moc file is included below because the class with Q_OBJECT
// is declared in this source file and not in a header.
CLINOVA_TEST_MAIN(TestPrefs)
#include "tst_prefs.moc"

// Front-desk devices: the serial layer on a real pseudo-terminal pair, the pole display and the
// cash drawer bytes, speaker dialling (the WAV file and the number chosen).
#include "testsupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <cmath>

#include "dialogseam.h"
#include "dtmfwave.h"
#include "moneyvalidator.h"
#include "paths.h"
#include "ptypair.h"
#include "qtserialport.h"
#include "recordingserialport.h"
#include "serialport.h"
#include "soundplayer.h"
#include "utility.h"
#include "corefixture.h"

namespace {
// Blanks in the text only group the bytes for the reader: "1B3D00 1F58" becomes the five bytes 1B
// 3D 00 1F 58.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Twelve bytes that open each display text. The last two expect one more byte, the brightness,
// which the pole test appends itself because it differs between rows.
const QByteArray poleHead = hex("1B3D00 1B3D02 0C 1F4300 1F58");

// Strength of one frequency in a block of samples (Goertzel).
double power(const QVector<double>& s, double freq)
{
    // The angle the tone advances from one sample to the next; it is right only for samples taken
    // at DtmfWave::sampleRate.
    const double w = 2 * M_PI * freq / DtmfWave::sampleRate;
    const double c = 2 * std::cos(w);
    double a = 0, b = 0;
    for (double x : s) {
        const double n = x + c * a - b;
        b = a;
        a = n;
    }
    // The squared strength follows from the last two states alone. No root and no division by the
    // length are needed, since results are only compared with each other over blocks of equal
    // length.
    return a * a + b * b - c * a * b;
}

// The index counts samples after the header, not bytes: index 3 reads the two bytes at headerSize
// + 6. The caller must keep it inside the file, as nothing is checked here.
qint16 sampleAt(const QByteArray& wav, int index)
{
    return qFromLittleEndian<qint16>(wav.constData() + DtmfWave::headerSize + 2 * index);
}

// The digits a WAV file dials, found from the strongest low and high tone of each block.
QString heardDigits(const QByteArray& wav)
{
    const int lows[] = {697, 770, 852, 941};
    const int highs[] = {1209, 1336, 1477};
    // Rows follow the low tones and columns the high ones, so 770 with 1336 is row 1, column 1,
    // the '5'. A '?' marks a pair that belongs to no digit, so a wrongly built tone shows up in
    // the comparison.
    const char keys[4][3] = {{'1', '2', '3'}, {'4', '5', '6'}, {'7', '8', '9'}, {'?', '0', '?'}};
    QString out;
    // A file that is only a header gives no blocks and so an empty text. With blocks of 2000
    // samples, 8044 bytes give (8044 - 44) / 4000 = 2 digits.
    const int blocks = int((wav.size() - DtmfWave::headerSize) / (2 * DtmfWave::blockSamples));
    for (int b = 0; b < blocks; ++b) {
        QVector<double> s;
        // Only the sounding part of the block is measured; the pause after it carries no tone.
        for (int i = 0; i < DtmfWave::toneSamples; ++i)
            s << sampleAt(wav, b * DtmfWave::blockSamples + i);
        int li = 0, hi = 0;
        for (int i = 1; i < 4; ++i)
            if (power(s, lows[i]) > power(s, lows[li]))
                li = i;
        for (int i = 1; i < 3; ++i)
            if (power(s, highs[i]) > power(s, highs[hi]))
                hi = i;
        out += QLatin1Char(keys[li][hi]);
    }
    return out;
}
}

class TestDevices : public QObject
{
    Q_OBJECT

private:
    TestDb db;
    PtyPair pty;
    // Why the pair could not be started. The tests that need the terminal fail with this text,
    // while the others still run.
    QString ptyWhy;
    bool ptyOk = false;
    // Entry i here belongs to entry i of the contents list; both grow together and are emptied
    // before each test.
    QStringList played;      // files handed to the sound player
    // The contents have to be read during the call, because playDtmf leaves no file behind for a
    // later look.
    QList<QByteArray> sounds; // their contents at that moment

    // The sound player hands every file to the test, which keeps its contents.
    void recordSounds()
    {
        // The recorder refers to this test object, so it has to be taken out again before the
        // object goes. A file that cannot be opened is noted as "missing", which keeps the two
        // lists the same length.
        SoundPlayer::setRecorder([this](const QString& file) {
            played << file;
            QFile f(file);
            sounds << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing"));
        });
    }

    // Puts test ports into the application object, which owns them from then on; the next call
    // deletes them. A port that is already installed must not be passed in again, as it would be
    // deleted first.
    void usePorts(SerialPort* pole, SerialPort* drawer)
    {
        // The drawer may share the pole's port. Then both pointers name one object, which must be
        // deleted once, by the line for the pole.
        if (utils->drawerPort && utils->drawerPort != utils->polePort)
            delete utils->drawerPort;
        delete utils->polePort;
        utils->polePort = pole;
        utils->drawerPort = drawer;
    }

private slots:
    void initTestCase()
    {
        CORE_PREPARE(db, TestDb::SQLite);
        utils = new Utility(QStringLiteral("Reception"));
        recordSounds();
        ptyOk = pty.start(&ptyWhy);
    }

    void cleanupTestCase()
    {
        // Closes whatever port the last test left open while the terminal pair still exists.
        usePorts(nullptr, nullptr);
        SoundPlayer::setRecorder(SoundPlayer::Recorder());
        RecordingSerialPort::uninstall();
        CoreFixture::release();
    }

    // Runs before each test and each data row, so dialogs, sounds and settings from one case
    // cannot reach the next. The debug switch and the drawer setting live in the two groups
    // removed here.
    void init()
    {
        DialogSeam::reset();
        played.clear();
        sounds.clear();
        settings->remove(QStringLiteral("Zarn"));
        settings->remove(QStringLiteral("Global"));
    }

    // ---- serial layer ----

    void portNames_data()
    {
        // An empty device stands for a value that names no serial port; create() must then return
        // null.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << "COM1" << "/dev/ttyS0";
        QTest::newRow("COM2") << "COM2" << "/dev/ttyS1";
        QTest::newRow("usb path") << "/dev/ttyUSB0" << "/dev/ttyUSB0";
        QTest::newRow("slip printer") << "SLIP80" << "";
        QTest::newRow("lower case") << "com1" << "";
        QTest::newRow("COM3") << "COM3" << "";
        QTest::newRow("empty") << "" << "";
    }
    void portNames()
    {
        QFETCH(QString, value);
        QFETCH(QString, device);
        QCOMPARE(SerialPort::devicePath(value), device);
        // While the recording port is installed, create() opens no real device, so COM1 can be
        // tested on a machine without one. It is uninstalled at once because later tests need real
        // ports.
        RecordingSerialPort::install();
        std::unique_ptr<SerialPort> port(SerialPort::create(value, "9600", true));
        RecordingSerialPort::uninstall();
        QCOMPARE(port != nullptr, !device.isEmpty());
        if (port) {
            // The cast holds only because the port was created while the recording kind was
            // installed.
            auto* rec = static_cast<RecordingSerialPort*>(port.get());
            QCOMPARE(rec->device, device);
            QCOMPARE(rec->baud, 9600);
            QVERIFY(rec->hardwareFlow);
        }
    }

    void speeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("baud");
        for (int s : {1200, 2400, 4800, 9600, 19200, 38400, 57600})
            QTest::newRow(qPrintable(QString::number(s))) << QString::number(s) << s;
        QTest::newRow("115200") << "115200" << 115200;
        // A speed outside the list, or none at all, falls back to 115200 instead of being refused.
        QTest::newRow("300") << "300" << 115200;
        QTest::newRow("empty") << "" << 115200;
    }
    void speeds()
    {
        QFETCH(QString, text);
        QFETCH(int, baud);
        QCOMPARE(SerialPort::baudRate(text), baud);
    }

    void realPortCarriesBytes()
    {
        if (!ptyOk)
            QFAIL(qPrintable(ptyWhy));
        usePorts(nullptr, nullptr);
        std::unique_ptr<SerialPort> port(SerialPort::create(pty.writeEnd(), "9600", false));
        QVERIFY(port);
        QVERIFY(port->isOpen());
        // Every byte value is sent once, so a terminal setting that swallows or translates control
        // characters, such as a line feed turned into two bytes, would show in the comparison.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QVERIFY(port->putChar('\x1b'));
        QCOMPARE(port->write(all), qint64(256));
        // One byte from putChar and 256 from write, in the order they were sent.
        QCOMPARE(pty.read(257), QByteArray("\x1b") + all);
    }

    // create() still returns an object for a device that does not exist, so callers get a port
    // that is not open rather than null, and a write to it reports -1.
    void missingPortTakesBytesWithoutEffect()
    {
        std::unique_ptr<SerialPort> port(SerialPort::create("/dev/clinova-no-such-port", "1200", false));
        QVERIFY(port);
        QVERIFY(!port->isOpen());
        QCOMPARE(port->write("abc"), qint64(-1));
    }

    // ---- pole display ----

    void pole_data()
    {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<char>("brightness");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        const QByteArray blanks20(20, ' ');
        // Each line is pushed to the right edge of 20 columns: "Next Customer" has 13 characters
        // and gets 7 blanks before it, "Please" has 6 and gets 14.
        QTest::newRow("next customer") << "Next Customer" << "Please" << '\x04'
                                       << QByteArray("       Next Customer") << QByteArray("              Please");
        // poleDisplay is given only the two lines, so the brightness follows from the call itself:
        // 1 is expected for this text and 4 in the other rows.
        QTest::newRow("till closed") << "Till Closed" << "Clinova 4.20" << '\x01'
                                     << QByteArray("         Till Closed") << QByteArray("        Clinova 4.20");
        QTest::newRow("empty") << "" << "" << '\x04' << blanks20 << blanks20;
        // Of the 25 letters, 20 fill the first line and the remaining 5 move into the blanks
        // before the amount: 5 letters, 10 blanks and "12.50" make 20 again.
        QTest::newRow("overflow before amount")
            << "ABCDEFGHIJKLMNOPQRSTUVWXY" << "12.50" << '\x04'
            << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("UVWXY          12.50");
        // The second line fills all 20 columns and has no blank, so the five letters left over
        // have no room and are lost.
        QTest::newRow("overflow dropped without blank")
            << "ABCDEFGHIJKLMNOPQRSTUVWXY" << "abcdefghijklmnopqrst" << '\x04'
            << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("abcdefghijklmnopqrst");
        QTest::newRow("overflow up to an inner blank")
            << "ABCDEFGHIJKLMNOPQRSTUVWXY" << "Total due 1234567.89" << '\x04'
            << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("UVWXY  ue 1234567.89");
        QTest::newRow("long second line cut") << "Dog food" << "12345678901234567890XYZ" << '\x04'
                                              << QByteArray("            Dog food") << QByteArray("12345678901234567890");
        // The display gets one byte per character: é exists in Latin-1 as E9, the euro sign does
        // not and becomes '?'. The 7 characters therefore take 7 columns, after 13 blanks.
        QTest::newRow("outside latin-1") << QString::fromUtf8("Caf\u00e9 \u20ac5") << "" << '\x04'
                                         << QByteArray("             Caf\xe9 ?5") << blanks20;
    }
    void pole()
    {
        if (!ptyOk)
            QFAIL(qPrintable(ptyWhy));
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(char, brightness);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        usePorts(nullptr, nullptr); // a serial device is locked while a port holds it
        // This must be a second call: create() runs before usePorts deletes anything, so in a
        // single call the old port would still hold the device while the new one opens.
        usePorts(SerialPort::create(pty.writeEnd(), "1200", false), nullptr);
        QVERIFY(utils->polePort->isOpen());
        // Discards bytes left over from earlier, so that the read below starts with the first byte
        // of this call.
        pty.drain(50);
        utils->poleDisplay(line1, line2);
        const QByteArray expected = poleHead + brightness + first + second;
        QCOMPARE(pty.read(53), expected);
        // 12 opening bytes, 1 for the brightness and two lines of 20. This ties the length read
        // above to the length really expected.
        QCOMPARE(expected.size(), 53);
    }

    void poleWritesControlBytesSinglyAndLinesWhole()
    {
        auto* rec = new RecordingSerialPort("/dev/ttyS0", 1200, false);
        usePorts(rec, nullptr);
        utils->poleDisplay("Next Customer", "Please");
        // 12 opening bytes and the brightness go out one by one, then each line in one write: 13 +
        // 2 = 15.
        QCOMPARE(rec->writes.size(), 15);
        for (int i = 0; i < 13; ++i)
            QCOMPARE(rec->writes.at(i).size(), 1);
        QCOMPARE(rec->writes.at(13).size(), 20);
        QCOMPARE(rec->writes.at(14).size(), 20);
    }

    void poleDebugTrace()
    {
        usePorts(new RecordingSerialPort("/dev/ttyS0", 1200, false), nullptr);
        settings->setValue("/Zarn/Debug", "ON");
        // These two lines are the check itself: QTest fails a test in which an announced message
        // does not appear.
        QTest::ignoreMessage(QtDebugMsg, "POLE1 >       Next Customer<");
        QTest::ignoreMessage(QtDebugMsg, "POLE2 >              Please<");
        utils->poleDisplay("Next Customer", "Please");
    }

    void noPoleNoBytesNoTrace()
    {
        usePorts(nullptr, nullptr);
        settings->setValue("/Zarn/Debug", "ON");
        // A message handler is a plain function pointer, so the lambda can capture nothing; a
        // static counter is reachable without a capture.
        static int traced;
        traced = 0;
        auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.startsWith("POLE"))
                ++traced;
        });
        utils->poleDisplay("Next Customer", "Please");
        // The old handler goes back before the comparison, because a failing comparison leaves the
        // function at once and the counting handler would stay in place.
        qInstallMessageHandler(previous);
        QCOMPARE(traced, 0);
    }

    // ---- cash drawer ----

    void drawerOwnPort()
    {
        if (!ptyOk)
            QFAIL(qPrintable(ptyWhy));
        usePorts(nullptr, nullptr);
        usePorts(nullptr, SerialPort::create(pty.writeEnd(), "9600", false));
        QVERIFY(utils->drawerPort->isOpen());
        pty.drain(50);
        QVERIFY(utils->haveDrawer());
        utils->openDrawer();
        QCOMPARE(pty.read(6), hex("0D0D0D0D0D0D"));
        // Nothing may follow the six bytes, and nothing came before them: a drawer on its own port
        // needs no selecting sequence.
        QCOMPARE(pty.drain(100), QByteArray());
    }

    void drawerOnPolePassThrough()
    {
        if (!ptyOk)
            QFAIL(qPrintable(ptyWhy));
        usePorts(nullptr, nullptr);
        SerialPort* shared = SerialPort::create(pty.writeEnd(), "1200", false);
        // The same pointer twice is how the application object knows that the drawer hangs on the
        // display's port.
        usePorts(shared, shared);
        QVERIFY(shared->isOpen());
        pty.drain(50);
        utils->openDrawer();
        // Six bytes select the pass-through, then come the same six carriage returns that a drawer
        // on its own port receives.
        QCOMPARE(pty.read(12), hex("1B3D00 1B3D01 0D0D0D0D0D0D"));
        // The display is selected again by its own first bytes.
        utils->poleDisplay("Next Customer", "Please");
        // All 53 bytes are taken off the terminal although only the first six are compared.
        QCOMPARE(pty.read(53).left(6), hex("1B3D00 1B3D02"));
    }

    void haveDrawer_data()
    {
        QTest::addColumn<QString>("cashDraw");
        QTest::addColumn<bool>("have");
        // The slip printer names count as a drawer without any port, and only in this exact
        // spelling; COM1 counts only once a port is there.
        QTest::newRow("SLIP40") << "SLIP40" << true;
        QTest::newRow("SLIP80") << "SLIP80" << true;
        QTest::newRow("lower case") << "slip40" << false;
        QTest::newRow("COM1 without a port") << "COM1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void haveDrawer()
    {
        QFETCH(QString, cashDraw);
        QFETCH(bool, have);
        usePorts(nullptr, nullptr);
        settings->setValue("/Global/CashDraw", cashDraw);
        QCOMPARE(utils->haveDrawer(), have);
        if (!have)
            utils->openDrawer(); // does nothing, shows nothing
        // Checked for every row, so asking whether there is a drawer may not raise a dialog
        // either.
        QCOMPARE(DialogSeam::history().size(), 0);
    }

    // ---- speaker dialling ----

    void dtmfFile_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("digits");
        QTest::newRow("555 1234") << "555 1234" << "5551234";
        QTest::newRow("punctuation") << "(012) 345-6789" << "0123456789";
        // A number without digits is still played, as a file that holds only the 44-byte header.
        QTest::newRow("no digits") << "+*# abc" << "";
        // The Arabic-Indic digits five and zero are recognised by their value and dialled as 5 and
        // 0.
        QTest::newRow("digits of another script") << QString::fromUtf8("\u0665\u0660") << "50";
    }
    void dtmfFile()
    {
        QFETCH(QString, number);
        QFETCH(QString, digits);
        const int n = int(digits.size());
        utils->playDtmf(number);
        QCOMPARE(played.size(), 1);
        const QByteArray wav = sounds.first();

        // The file was private and is gone after playing.
        QCOMPARE(QFileInfo(played.first()).absolutePath(), QFileInfo(Paths::privateTempDir()).absoluteFilePath());
        QVERIFY(!played.first().contains("noone"));
        QVERIFY(!QFile::exists(played.first()));

        // The header has 44 bytes and each digit 2000 samples of 2 bytes, so seven digits give
        // 28044.
        QCOMPARE(wav.size(), 44 + 4000 * n);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // The RIFF length leaves out the 8 bytes up to and including itself: 44 - 8 = 36, plus the
        // samples.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(36 + 4000 * n));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 16), 16u);
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), 8000u);
        // Bytes per second: 8000 samples of 2 bytes on one channel.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 28), 16000u);
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 32), quint16(2));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(4000 * n));

        QCOMPARE(heardDigits(wav), digits);
        // A block starts at zero because both sines do. Its 1400 samples of tone last 175 ms and
        // the 600 of silence 75 ms, which keeps repeated digits such as 555 apart.
        for (int b = 0; b < n; ++b) {
            QCOMPARE(sampleAt(wav, b * 2000), qint16(0));
            for (int i = 1400; i < 2000; ++i)
                QCOMPARE(sampleAt(wav, b * 2000 + i), qint16(0));
        }
    }

    void dtmfSamples()
    {
        // Every tone pair, every sample: the two sines of amplitude 16387 cut toward zero,
        // never wrapped around the 16-bit range.
        const QByteArray wav = DtmfWave::build("1234567890");
        // Both tables follow the order of the string built above, so index 9 is the digit 0.
        const int lows[] = {697, 697, 697, 770, 770, 770, 852, 852, 852, 941};
        const int highs[] = {1209, 1336, 1477, 1209, 1336, 1477, 1209, 1336, 1477, 1336};
        int largest = 0;
        for (int d = 0; d < 10; ++d) {
            for (int i = 0; i < 1400; ++i) {
                const double v = 16387 * std::sin(2 * M_PI * i * lows[d] / 8000.0)
                               + 16387 * std::sin(2 * M_PI * i * highs[d] / 8000.0);
                const int s = sampleAt(wav, d * 2000 + i);
                QVERIFY2(s == int(std::trunc(v)), qPrintable(QString("digit %1 sample %2").arg(d).arg(i)));
                largest = qMax(largest, qAbs(s));
            }
        }
        // Two peaks together could reach 2 * 16387 = 32774, just past the 16-bit limit. No pair
        // meets its peaks on the same sample, so the largest value stays below it.
        QCOMPARE(largest, 32757); // cut toward zero; never wrapped past 32767
        QCOMPARE(sampleAt(wav, 1), qint16(std::trunc(16387 * std::sin(2 * M_PI * 697 / 8000.0)
                                                     + 16387 * std::sin(2 * M_PI * 1209 / 8000.0))));
    }

    void dialFileCannotBeMade()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizers' own runtime needs file descriptors, which this case takes away");
#endif
        // No file can be made: the process may open no further file.
        const QString dir = Paths::privateTempDir();
        // open() returns the lowest free descriptor. With the limit set to that number, all the
        // numbers below it are in use and the next open must fail.
        const int next = ::open("/dev/null", O_RDONLY);
        QVERIFY(next >= 0);
        ::close(next);
        struct rlimit old {};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &old), 0);
        // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
        // afterwards.
        struct rlimit none = old;
        none.rlim_cur = rlim_t(next);
        QTest::ignoreMessage(QtDebugMsg, "Speaker Dial failed..");
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
        utils->playDtmf("555 1234");
        // Restored before the remaining checks, since a failing check returns at once and would
        // leave the later tests unable to open files.
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &old), 0);
        QVERIFY(played.isEmpty());
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
        QCOMPARE(DialogSeam::last().caption, QString("File Create Error"));
        QVERIFY(DialogSeam::last().text.startsWith(dir + "/"));
    }

    void realSoundLoadsBeforeRemoval()
    {
        // The real player: returns once the sound is in memory (or could not be loaded), in
        // time, so the caller may remove the file at once.
        const QString file = Paths::privateTempFile("tst_devices_dial.wav");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(DtmfWave::build("12"));
        out.close();
        // Without a recorder play() goes to the real player; with it the file would only be noted.
        SoundPlayer::setRecorder(SoundPlayer::Recorder());
        QElapsedTimer clock;
        clock.start();
        const bool loaded = SoundPlayer::play(file);
        const qint64 took = clock.elapsed();
        QVERIFY(QFile::remove(file));
        // Put back before the timing check, so later tests record their sounds even if that check
        // fails.
        recordSounds();
        // Only the waiting time is judged. Whether the sound loaded depends on the machine's audio
        // output, so that is merely printed.
        QVERIFY2(took < SoundPlayer::loadTimeoutMs + 500, qPrintable(QString::number(took)));
        qDebug("sound %s in %lld ms", loaded ? "loaded" : "not loaded (no audio output)", took);
        QTest::qWait(50); // playback (if any) goes on from memory
    }

    void dialChoiceWithoutClient()
    {
        // -1 means that no client is selected.
        utils->accountNumber = -1;
        utils->dialChoice();
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
        QCOMPARE(DialogSeam::last().caption, QString("Clinova - Speaker Dial"));
        QCOMPARE(DialogSeam::last().text, QString("There is no Client selected, dialing impossible !"));
        QVERIFY(played.isEmpty());
    }

    void dialChoice_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("dialled");
        // An answer may be the button's text or its position counted from 0, so 1 is "&Work" and 2
        // is "&Cell".
        QTest::newRow("home") << QVariant(QString("&Home")) << "5551234";
        QTest::newRow("work") << QVariant(1) << "0219876543";
        QTest::newRow("cell") << QVariant(2) << "0821112222";
        // With nothing queued the dialog ends as if escaped, and the cell number is dialled just
        // as for the last button.
        QTest::newRow("escape") << QVariant() << "0821112222";
    }
    void dialChoice()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, dialled);
        QSqlQuery q;
        // Each data row inserts the same account again, so the one from the row before has to go
        // first.
        QVERIFY(q.exec("DELETE FROM Owner WHERE AccountNumber=77"));
        QVERIFY(q.prepare("INSERT INTO Owner (AccountNumber, Surname, TelHome, TelWork, Cell) VALUES (77,'Smith',?,?,?)"));
        q.addBindValue("555 1234");
        q.addBindValue("(021) 987-6543");
        q.addBindValue("082 111 2222");
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        utils->accountNumber = 77;
        if (answer.isValid())
            DialogSeam::queue(answer);
        utils->dialChoice();
        QCOMPARE(DialogSeam::history().size(), 1);
        const DialogSeam::Record r = DialogSeam::last();
        QCOMPARE(r.caption, QString("Speaker Dial"));
        QCOMPARE(r.text, QString("Select location to dial (h)555 1234 or (W)(021) 987-6543"));
        QCOMPARE(r.buttons, QStringList({"&Home", "&Work", "&Cell"}));
        QCOMPARE(played.size(), 1);
        // The digits are heard from the recorded tones, which proves the chosen number was dialled
        // and not just looked up.
        QCOMPARE(heardDigits(sounds.first()), dialled);
    }

    // ---- validators read the number locale of the application object ----

    void validatorsFollowUtilityLocale()
    {
        const QLocale before = utils->locale;
        utils->locale = QLocale(QLocale::German, QLocale::Germany);
        // One validator serves both halves of the test: it has to read the locale at each fixup,
        // since a copy kept from its construction would still write German in the second half.
        MoneyValidator money(nullptr, 2, nullptr);
        QString text = "1.234,5";
        money.fixup(text);
        QCOMPARE(text, QString("1.234,50"));
        utils->locale = QLocale(QLocale::English, QLocale::UnitedStates);
        text = "1,234.5";
        money.fixup(text);
        QCOMPARE(text, QString("1,234.50"));
        utils->locale = before;
    }
};

CLINOVA_TEST_MAIN(TestDevices)
#include "tst_devices.moc"

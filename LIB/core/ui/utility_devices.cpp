// Front-desk devices of the application object: the customer pole display, speaker dialling
// and the cash drawer.
#include "setting.h"
#include "utility.h"

#include <QApplication>
#include <QDebug>
#include <QSettings>
#include <QTemporaryFile>

#include "dialogseam.h"
#include "docprint.h"
#include "dtmfwave.h"
#include "paths.h"
#include "serialport.h"
#include "soundplayer.h"
#include "utilityrecords.h"

namespace {
const int poleWidth = 20;

// A display line: padded on the left to 20 characters, or cut to its first 20.
QString poleLine(const QString& text)
{
    if (text.size() >= poleWidth)
        return text.left(poleWidth);
    return text.rightJustified(poleWidth, QLatin1Char(' '));
}

void putBytes(SerialPort* port, std::initializer_list<char> bytes)
{
    for (char b : bytes)
        port->putChar(b);
}
}

void Utility::poleDisplay(const QString& line1, const QString& line2)
{
    if (!polePort)
        return;

    const char brightness = line1 == tr("Till Closed") ? 0x01 : 0x04;
    putBytes(polePort, {0x1B, 0x3D, 0x00,   // ESC = 0
                        0x1B, 0x3D, 0x02,   // ESC = 2: the display takes what follows
                        0x0C,               // clear
                        0x1F, 0x43, 0x00,   // cursor off
                        0x1F, 0x58, brightness});

    const QString first = poleLine(line1);
    QString second = poleLine(line2);

    // The rest of a long first line continues at the start of the second line, up to two
    // places before the second line's last blank.
    if (line1.size() > poleWidth) {
        const int p = int(second.lastIndexOf(QLatin1Char(' ')));
        if (p >= 0 && p - 2 > 0) {
            const int k = p - 2;
            const QString rest = line1.mid(poleWidth, k).leftJustified(k, QLatin1Char(' '));
            second.replace(0, k, rest);
        }
    }

    if (Setting::text(QStringLiteral("/Zarn/Debug")) == QLatin1String("ON")) {
        qDebug("POLE1 >%s<", qPrintable(first));
        qDebug("POLE2 >%s<", qPrintable(second));
    }

    // Latin-1 codes; a character outside Latin-1 goes out as a question mark.
    polePort->write(first.toLatin1());
    polePort->write(second.toLatin1());
}

void Utility::playDtmf(QString number)
{
    // The sound goes into a private temporary file of its own, removed after it was loaded.
    QTemporaryFile file(Paths::join(Paths::privateTempDir(), QStringLiteral("dialXXXXXX.wav")));
    if (!file.open()) {
        DialogSeam::warning(mainWidget(), QStringLiteral("File Create Error"), file.fileTemplate());
        qDebug("Speaker Dial failed..");
        return;
    }

    const QString digits = DtmfWave::digits(number);
    file.write(DtmfWave::header(int(digits.size())));
    QByteArray block; // one block of 2000 samples, reused for every digit
    for (QChar d : digits) {
        DtmfWave::fillBlock(d, block);
        file.write(block);
    }
    file.close();

    SoundPlayer::play(file.fileName());
    // The QTemporaryFile removes the file here.
}

void Utility::dialChoice()
{
    if (getAccountNumber() == -1) {
        DialogSeam::warning(mainWidget(), tr("Clinova - Speaker Dial"),
                            tr("There is no Client selected, dialing impossible !"));
        return;
    }

    UtilityRecords::Phones phones;
    bool found = false;
    StoreError failed;
    if (!UtilityRecords::dialPhones(getAccountNumber(), &phones, &found, &failed)) {
        showDBError(failed.error, failed.statement);
        return;
    }
    if (!found)
        return;
    const QString home = phones.home;
    const QString work = phones.work;
    const QString cell = phones.cell;

    const int choice = DialogSeam::message(
        QMessageBox::Information, mainWidget(), tr("Speaker Dial"),
        tr("Select location to dial (h)%1 or (W)%2").arg(home, work),
        QStringList{tr("&Home"), tr("&Work"), tr("&Cell")}, 0, 2);
    if (choice == 0)
        playDtmf(home);
    else if (choice == 1)
        playDtmf(work);
    else
        playDtmf(cell);
}

bool Utility::haveDrawer()
{
    if (drawerPort)
        return true;
    const QString drawer = Setting::text(QStringLiteral("/Global/CashDraw"));
    return drawer == QLatin1String("SLIP40") || drawer == QLatin1String("SLIP80");
}

void Utility::openDrawer()
{
    if (drawerPort) {
        if (drawerPort == polePort)
            putBytes(drawerPort, {0x1B, 0x3D, 0x00, 0x1B, 0x3D, 0x01}); // the pass-through port
        drawerPort->write(QByteArray(6, '\r'));
        return;
    }
    const QString drawer = Setting::text(QStringLiteral("/Global/CashDraw"));
    if ((drawer == QLatin1String("SLIP40") || drawer == QLatin1String("SLIP80")) && docPrint)
        docPrint->openDrawer();
}

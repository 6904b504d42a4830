/*
 * Turns a port setting and a speed text into a port object: devicePath() and baudRate() resolve
 * the two, then create() hands them to the installed factory or, without one, to QtSerialPort.
 */
#include "serialport.h"
#include "qtserialport.h"
#include "utility.h"

#include <QCoreApplication>

namespace {
SerialPort::Factory& factory()
{
    // Built on first use, so setFactory() also works while other static objects are still being
    // initialised.
    static SerialPort::Factory f;
    return f;
}
}

SerialPort::~SerialPort() = default;

bool SerialPort::putChar(char c)
{
    return write(QByteArray(1, c)) == 1;
}

QString SerialPort::devicePath(const QString& settingValue)
{
    // The port names map to the first and second serial device (the settings may move them).
    if (settingValue == QCoreApplication::translate("Utility", "COM1"))
        return Utility::serialDevice(QStringLiteral("COM1"));
    if (settingValue == QCoreApplication::translate("Utility", "COM2"))
        return Utility::serialDevice(QStringLiteral("COM2"));
    if (settingValue.startsWith(QLatin1Char('/')))
        return settingValue;
    return QString();
}

qint32 SerialPort::baudRate(const QString& speedText)
{
    static const qint32 speeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600};
    for (qint32 s : speeds) {
        // The whole text must match: "9600" gives 9600, while "14400" falls through to 115200.
        if (speedText == QString::number(s))
            return s;
    }
    return 115200;
}

SerialPort* SerialPort::create(const QString& settingValue, const QString& speedText, bool hardwareFlow)
{
    const QString device = devicePath(settingValue);
    if (device.isEmpty())
        return nullptr;
    const qint32 baud = baudRate(speedText);
    // The caller owns the port; Utility deletes its own in tearDownPorts().
    if (factory())
        return factory()(device, baud, hardwareFlow);
    return new QtSerialPort(device, baud, hardwareFlow);
}

void SerialPort::setFactory(Factory f)
{
    factory() = std::move(f);
}

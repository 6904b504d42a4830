#include "qtserialport.h"

#include <QDebug>
#include <QSerialPort>

QtSerialPort::QtSerialPort(const QString& devicePath, qint32 baud, bool hardwareFlow)
    : port(new QSerialPort), device(devicePath)
{
    port->setPortName(devicePath);
    port->setParity(QSerialPort::NoParity);
    port->setBaudRate(baud);
    port->setFlowControl(hardwareFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    if (!port->open(QIODevice::ReadWrite))
        qDebug("Serial port %s did not open: %s", qPrintable(devicePath), qPrintable(port->errorString()));
}

QtSerialPort::~QtSerialPort()
{
    if (port->isOpen()) {
        if (port->bytesToWrite() > 0)
            port->waitForBytesWritten(writeTimeoutMs);
        port->close();
    }
    delete port;
}

bool QtSerialPort::isOpen() const
{
    return port->isOpen();
}

QString QtSerialPort::deviceName() const
{
    return device;
}

qint64 QtSerialPort::write(const QByteArray& bytes)
{
    if (!port->isOpen())
        return -1;
    if (stalled && port->bytesToWrite() == 0)
        stalled = false;
    const qint64 n = port->write(bytes);
    if (n < 0)
        return -1;
    // The devices are driven from the GUI thread without an event loop turn between writes:
    // push the bytes out now. A line that stopped taking bytes (a device switched off under
    // hardware flow control) is not waited for again until it has caught up.
    while (!stalled && port->bytesToWrite() > 0) {
        if (!port->waitForBytesWritten(writeTimeoutMs))
            stalled = true;
    }
    return n;
}

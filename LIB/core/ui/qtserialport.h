// SerialPort over QSerialPort: the real serial line of a front-desk device.
#ifndef QTSERIALPORT_H
#define QTSERIALPORT_H

#include "serialport.h"

class QSerialPort;

class QtSerialPort : public SerialPort
{
public:
    // Sets the line up (speed, 8N1, hardware or no flow control) and opens it read-write.
    QtSerialPort(const QString& device, qint32 baud, bool hardwareFlow);
    ~QtSerialPort() override;

    bool isOpen() const override;
    QString deviceName() const override;
    qint64 write(const QByteArray& bytes) override;

    // How long write() waits for the bytes to leave.
    static constexpr int writeTimeoutMs = 1000;

private:
    QSerialPort* port;
    QString device;
    bool stalled = false;
};

#endif

// A SerialPort that keeps what it is sent; the test double of the front-desk devices.
//
//   RecordingSerialPort::install();     // every later SerialPort::create() records
//   ... RecordingSerialPort::last()->bytes ...
//   RecordingSerialPort::uninstall();
#ifndef RECORDINGSERIALPORT_H
#define RECORDINGSERIALPORT_H

#include "serialport.h"

#include <QList>

class RecordingSerialPort : public SerialPort
{
public:
    RecordingSerialPort(const QString& device, qint32 baud, bool hardwareFlow);
    ~RecordingSerialPort() override;

    bool isOpen() const override;
    QString deviceName() const override;
    qint64 write(const QByteArray& bytes) override;

    QString device;
    qint32 baud;
    bool hardwareFlow;
    bool open = true;        // set false to act as a port that did not open
    QByteArray bytes;        // everything written, in order
    QList<QByteArray> writes; // each write() call on its own

    // Makes SerialPort::create() build recording ports; created() lists the live ones.
    static void install();
    static void uninstall();
    static QList<RecordingSerialPort*> created();
    static RecordingSerialPort* last();
};

#endif

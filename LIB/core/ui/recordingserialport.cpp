/*
 * Keeps what is written to a serial port in memory instead of sending it. Ports enter the list
 * behind live() when constructed and leave it when destroyed, so created() and last() report only
 * ports that still exist.
 */
#include "recordingserialport.h"

namespace {
QList<RecordingSerialPort*>& live()
{
    static QList<RecordingSerialPort*> ports;
    return ports;
}
}

RecordingSerialPort::RecordingSerialPort(const QString& d, qint32 b, bool flow)
    : device(d), baud(b), hardwareFlow(flow)
{
    live().append(this);
}

RecordingSerialPort::~RecordingSerialPort()
{
    live().removeAll(this);
}

bool RecordingSerialPort::isOpen() const
{
    return open;
}

QString RecordingSerialPort::deviceName() const
{
    return device;
}

qint64 RecordingSerialPort::write(const QByteArray& data)
{
    // A closed port records nothing.
    if (!open)
        return -1;
    bytes.append(data);
    writes.append(data);
    return data.size();
}

void RecordingSerialPort::install()
{
    SerialPort::setFactory([](const QString& device, qint32 baud, bool flow) -> SerialPort* {
        return new RecordingSerialPort(device, baud, flow);
    });
}

void RecordingSerialPort::uninstall()
{
    SerialPort::setFactory(SerialPort::Factory());
}

QList<RecordingSerialPort*> RecordingSerialPort::created()
{
    // Returned as a copy, which does not follow ports made or destroyed later.
    return live();
}

RecordingSerialPort* RecordingSerialPort::last()
{
    return live().isEmpty() ? nullptr : live().last();
}

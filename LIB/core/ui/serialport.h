// Serial line of a front-desk device (pole display, cash drawer).
//
// The settings name a port "COM1" or "COM2" (the first and second serial port, /dev/ttyS0 and
// /dev/ttyS1 unless Utility::serialDevice maps them elsewhere) or give a device path of their
// own ("/dev/ttyUSB0"). create() opens the port
// read-write, 8 data bits, no parity, 1 stop bit. A port that does not open is still returned:
// it takes bytes without effect, as the devices expect.
//
// Tests replace the factory to record what the devices are sent (RecordingSerialPort).
#ifndef SERIALPORT_H
#define SERIALPORT_H

#include <QByteArray>
#include <QString>
#include <functional>

class SerialPort
{
public:
    virtual ~SerialPort();

    virtual bool isOpen() const = 0;
    // The device path the port was made for.
    virtual QString deviceName() const = 0;
    // Writes the bytes and waits (briefly) until they are sent; returns the bytes written,
    // -1 on failure.
    virtual qint64 write(const QByteArray& bytes) = 0;
    bool putChar(char c);

    // The device path for a port setting: "COM1" and "COM2" (as translated in context
    // "Utility") give their device (Utility::serialDevice), a value that starts with "/" is the path
    // itself; any other value gives an empty text (no port).
    static QString devicePath(const QString& settingValue);
    // Line speed for a speed setting: 1200 ... 57600 by their text, 115200 for any other text.
    static qint32 baudRate(const QString& speedText);
    // A new port for the setting value, opened; null when the value names no port.
    static SerialPort* create(const QString& settingValue, const QString& speedText, bool hardwareFlow);

    // Makes the port for a device path; the default opens a QSerialPort.
    using Factory = std::function<SerialPort*(const QString& device, qint32 baud, bool hardwareFlow)>;
    static void setFactory(Factory factory); // an empty factory restores the default
};

#endif

// Base64 content transfer encoding (RFC 2045) for the inline pictures of the mails: "="
// padding of a short last group and a line feed after every 76 characters.
#ifndef OVBASE64_H
#define OVBASE64_H

#include <QByteArray>
#include <QObject>
#include <QString>

class OvBase64 : public QObject
{
    Q_OBJECT

public:
    OvBase64();
    ~OvBase64() override;

    // The Base64 text of all the bytes; the bytes are not changed. A line feed follows every
    // 76th character, also when it is the last one.
    QString encode(const QByteArray& data);

private:
    QString alphabet;
};

#endif

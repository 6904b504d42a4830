// A real SMTP server on 127.0.0.1 for the mail tests: Debian's aiosmtpd with our handler
// (smtpsink.py), which writes every accepted message to a folder or refuses with 550.
// Each received message can be parsed by Python's email package (mailcheck.py).
#ifndef SMTPTESTSERVER_H
#define SMTPTESTSERVER_H

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SmtpTestServer
{
public:
    enum Mode { Accept, RefuseRecipient, RefuseData };

    SmtpTestServer();
    ~SmtpTestServer();

    // A Python with aiosmtpd (Debian's python3 first); empty when there is none.
    static QString python();
    // A free TCP port on 127.0.0.1.
    static quint16 freePort();

    // Starts the server and waits until it accepts connections. False with why set otherwise.
    bool start(Mode mode, QString* why);
    void stop();
    quint16 port() const { return m_port; }

    // The messages received so far, oldest first: the raw bytes and the envelope.
    QStringList messageFiles() const;
    // Waits up to msecs for the count of received messages to reach n.
    bool waitForMessages(int n, int msecs = 5000) const;
    QJsonObject envelope(const QString& messageFile) const;
    // mailcheck.py's view of a message (headers, parts, decoded bodies, raw lines).
    QJsonObject parse(const QString& messageFile, QString* why) const;
    // The value of a header in a parsed message ("<none>" when it has none).
    static QString header(const QJsonObject& parsed, const QString& name);

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
};

// Skips (or fails under CI=true) a test that needs the SMTP server when it is missing.
#define SMTP_SERVER_START(server, mode)                                                     \
    do {                                                                                    \
        QString why_;                                                                       \
        if (!(server).start((mode), &why_)) {                                               \
            if (SmtpTestServer::python().isEmpty() && !TestSupport::inCI())                 \
                QSKIP(qPrintable(why_));                                                    \
            QFAIL(qPrintable(why_));                                                        \
        }                                                                                   \
    } while (0)

#endif

// Sends one prepared e-mail message to one recipient over a plain TCP connection to the
// practice's mail server (HELO, MAIL FROM, RCPT TO, DATA, QUIT; no authentication). The
// caller builds the multipart/related body; Smtp adds the headers, connects, and runs the
// dialogue one step per server reply on the GUI thread. The caller polls `status` while it
// keeps the event loop running.
#ifndef SMTP_H
#define SMTP_H

#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;
class QTextStream;
class QTimer;

class Smtp : public QObject
{
    Q_OBJECT

public:
    // Sender, recipient, subject, body. Connects to "/Global/SmtpServer" on "/Global/SmtpPort"
    // (default 25) and returns once connected (status 0) or failed (status 2, user told).
    Smtp(const QString& from, const QString& to, const QString& subject, const QString& body);
    ~Smtp() override;

    // Waits, serving events without spinning, until the dialogue has ended (status 1 or 2; the
    // time limits of connection and replies bound it), calling eachPass before every pause.
    // Returns the status.
    int wait(const std::function<void()>& eachPass = std::function<void()>());

    // 0 while the dialogue runs, 1 once the server accepted the message, 2 when it failed.
    int status;

    // The boundary that the message header declares; every body uses it.
    static QString boundary();
    // The whole message as it goes after DATA: headers, body, CR LF line ends, dot-stuffed.
    static QString prepareMessage(const QString& from, const QString& to, const QString& subject,
                                  const QString& body);
    // The value with every carriage return and line feed removed (header values, addresses).
    static QString headerValue(QString value);
    // A plain mailbox "local@domain" with no blanks, controls, brackets, quotes or commas.
    static bool isValidAddress(const QString& address);

    // How long a connection attempt or a wait for a server reply may take (milliseconds).
    static int timeLimit();
    static void setTimeLimit(int msecs); // tests shorten it; 0 or less restores the default
    static constexpr int defaultTimeLimit = 30000;
    // A reply may take timeLimit() in all (not per line), hold lines of at most
    // maxReplyLine bytes and at most maxReplySize bytes in all; the box shows at most
    // maxShownReply characters of it.
    static constexpr int maxReplyLine = 1000;
    static constexpr int maxReplySize = 65536;
    static constexpr int maxShownReply = 2000;

public slots:
    void readyRead();

private:
    void send(const QString& text);
    void fail(const QString& text);
    void step(const QString& code);
    QString shownReply() const; // replyText, cut to maxShownReply characters

    QString message;
    QString sender;
    QString recipient;
    QTcpSocket* socket = nullptr;
    QTextStream* stream = nullptr;
    int dialogueState = 0;
    QString replyText;
    qint64 replyBytes = 0;
    QTimer* replyTimer = nullptr; // limits each wait for the server
    QString serverName;
    quint16 serverPort = 25;
};

#endif

#include "smtp.h"

#include <QApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <memory>

#include "dialogseam.h"
#include "setting.h"
#include "settingsfile.h"
#include "utility.h"

namespace {

int& limitValue()
{
    static int value = Smtp::defaultTimeLimit;
    return value;
}

// Wait cursor while the connection is made; only where there is a GUI.
class WaitCursor
{
public:
    WaitCursor()
        : on(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (on)
            QApplication::restoreOverrideCursor();
        on = false;
    }

private:
    bool on;
};

QWidget* activeWindow()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

} // namespace

int Smtp::timeLimit()
{
    return limitValue();
}

void Smtp::setTimeLimit(int msecs)
{
    limitValue() = msecs > 0 ? msecs : defaultTimeLimit;
}

QString Smtp::boundary()
{
    return QStringLiteral("------------090904000900050707080002");
}

QString Smtp::headerValue(QString value)
{
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

bool Smtp::isValidAddress(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[^\\s\\x00-\\x1f\\x7f<>()\\[\\]\\\\,;:\"@]+"
        "@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

QString Smtp::prepareMessage(const QString& from, const QString& to, const QString& subject, const QString& body)
{
    // No header value may break its line: a line end in the subject would add headers.
    QString text = QStringLiteral("From: ") + headerValue(from)
        + QStringLiteral("\nTo: ") + headerValue(to)
        + QStringLiteral("\nSubject: ") + headerValue(subject)
        + QStringLiteral("\nMIME-Version: 1.0")
        + QStringLiteral("\nContent-Type: multipart/related;\n boundary=\"") + boundary() + QLatin1Char('"')
        + QStringLiteral("\nContent-Transfer-Encoding: 7bit")
        + QStringLiteral("\nX-Mailer: Orlenda")
        + QStringLiteral("\n\n") + body + QLatin1Char('\n');
    // The bodies are written with line feeds; a CR LF already there stays one line end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Transparency for DATA: a line that begins with a dot gets one more.
    text.replace(QStringLiteral("\r\n."), QStringLiteral("\r\n.."));
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('.'));
    return text;
}

Smtp::Smtp(const QString& from, const QString& to, const QString& subject, const QString& body)
    : QObject(nullptr)
    , status(0)
{
    socket = new QTcpSocket(this);
    stream = new QTextStream(socket);
    stream->setEncoding(QStringConverter::System);
    connect(socket, &QTcpSocket::readyRead, this, &Smtp::readyRead);

    message = prepareMessage(from, to, subject, body);
    sender = headerValue(from);
    recipient = headerValue(to);
    dialogueState = 0;

    replyTimer = new QTimer(this);
    replyTimer->setSingleShot(true);
    connect(replyTimer, &QTimer::timeout, this, [this] {
        if (status == 0)
            fail(tr("Error SMTP server:\n\n") + shownReply()
                 + tr("No reply from %1 within %2 seconds.").arg(serverName).arg(timeLimit() / 1000.0));
    });

    // The addresses are checked before anything goes out; an empty sender is an empty
    // reverse path and allowed.
    if (!isValidAddress(recipient) || (!sender.isEmpty() && !isValidAddress(sender))) {
        status = 2;
        dialogueState = 6;
        const QString bad = isValidAddress(recipient) ? sender : recipient;
        DialogSeam::critical(activeWindow(), tr("Email Error"), tr("Invalid email address \"%1\"").arg(bad));
        return;
    }

    serverPort = static_cast<quint16>(Setting::valueOrFile(QStringLiteral("/Global/SmtpPort"), 25).toUInt());
    serverName = Setting::valueOrFile(QStringLiteral("/Global/SmtpServer"), QString()).toString();

    WaitCursor cursor;
    bool reached = false; // the connection was made, even if it is gone again already
    {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(socket, &QAbstractSocket::stateChanged, &loop, [&loop, &reached](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::ConnectedState)
                reached = true;
            if (s == QAbstractSocket::ConnectedState || s == QAbstractSocket::UnconnectedState)
                loop.quit();
        });
        connect(socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        socket->connectToHost(serverName, serverPort);
        const auto settled = [this] {
            return socket->state() == QAbstractSocket::ConnectedState
                || socket->state() == QAbstractSocket::UnconnectedState;
        };
        if (!settled()) {
            limit.start(timeLimit());
            loop.exec();
        }
        disconnect(socket, nullptr, &loop, nullptr);
        reached = reached || socket->state() == QAbstractSocket::ConnectedState;
    }
    if (!reached) {
        socket->abort();
        cursor.restore();
        status = 2;
        dialogueState = 6;
        DialogSeam::critical(activeWindow(), tr("Email Error"),
                             tr("Could not contact SMTP server %1 or Port %2").arg(serverName).arg(serverPort));
        return;
    }
    cursor.restore();
    if (socket->state() != QAbstractSocket::ConnectedState) {
        fail(tr("Error SMTP server:\n\n") + shownReply() + tr("The connection to %1 was closed.").arg(serverName));
        return;
    }

    // A connection that closes or fails before the message was accepted ends the dialogue.
    connect(socket, &QAbstractSocket::disconnected, this, [this] {
        if (status == 0)
            fail(tr("Error SMTP server:\n\n") + shownReply() + tr("The connection to %1 was closed.").arg(serverName));
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (status == 0)
            fail(tr("Error SMTP server:\n\n") + shownReply() + socket->errorString());
    });
    if (status == 0)
        replyTimer->start(timeLimit());
}

int Smtp::wait(const std::function<void()>& eachPass)
{
    while (status == 0) {
        if (eachPass)
            eachPass();
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return status;
}

Smtp::~Smtp()
{
    delete stream;
    stream = nullptr;
    delete socket;
    socket = nullptr;
}

void Smtp::send(const QString& text)
{
    *stream << text;
    stream->flush();
}

void Smtp::fail(const QString& text)
{
    dialogueState = 6;
    status = 2;
    replyTimer->stop();
    replyText.clear();
    replyBytes = 0;
    DialogSeam::warning(activeWindow(), tr("Email Error"), text);
}

QString Smtp::shownReply() const
{
    // A server's text is shown, but not without end.
    return replyText.size() > maxShownReply ? replyText.left(maxShownReply) + QStringLiteral("...\n") : replyText;
}

void Smtp::readyRead()
{
    if (!socket)
        return;
    if (dialogueState >= 6) {
        socket->readAll();
        return;
    }
    const QString error = tr("Error SMTP server:\n\n");
    while (dialogueState < 6) {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maxReplyLine)
                fail(error + shownReply() + tr("%1 sent a reply line longer than %2 bytes.").arg(serverName).arg(maxReplyLine));
            return; // the rest of this reply comes with the next call
        }
        const QByteArray raw = socket->readLine(maxReplyLine + 3);
        if (!raw.endsWith('\n')) {
            fail(error + shownReply() + tr("%1 sent a reply line longer than %2 bytes.").arg(serverName).arg(maxReplyLine));
            return;
        }
        replyBytes += raw.size();
        if (replyBytes > maxReplySize) {
            fail(error + shownReply() + tr("%1 sent a reply longer than %2 bytes.").arg(serverName).arg(maxReplySize));
            return;
        }
        const QString line = QString::fromLocal8Bit(raw);
        replyText += line;
        QString bare = line;
        while (bare.endsWith(QLatin1Char('\n')) || bare.endsWith(QLatin1Char('\r')))
            bare.chop(1);
        // The last line of a reply has a blank after its code, or is the bare code, which
        // servers may send (waiting for more would stall the dialogue).
        if (!(bare.size() == 3 || (bare.size() >= 4 && bare.at(3) == QLatin1Char(' '))))
            continue;
        // A reply is taken only after its command went out: text that is already waiting
        // behind this reply was sent before the next command, and answers nothing.
        if (dialogueState < 5 && socket->bytesAvailable() > 0) {
            fail(error + shownReply() + tr("%1 answered before the command was sent.").arg(serverName));
            return;
        }
        replyBytes = 0;
        step(bare.left(3));
    }
}

void Smtp::step(const QString& code)
{
    static const char expected[6] = {'2', '2', '2', '2', '3', '2'};
    if (dialogueState < 0 || dialogueState > 5)
        return;
    if (!code.startsWith(QLatin1Char(expected[dialogueState]))) {
        fail(tr("Error SMTP server:\n\n") + shownReply());
        return;
    }
    switch (dialogueState) {
    case 0:
        send(QStringLiteral("HELO there\r\n"));
        break;
    case 1:
        send(QStringLiteral("MAIL FROM: <") + sender + QStringLiteral(">\r\n"));
        break;
    case 2:
        send(QStringLiteral("RCPT TO: <") + recipient + QStringLiteral(">\r\n"));
        break;
    case 3:
        send(QStringLiteral("DATA\r\n"));
        break;
    case 4:
        send(message);
        send(QStringLiteral(".\r\n"));
        break;
    case 5:
        send(QStringLiteral("QUIT\r\n"));
        replyTimer->stop();
        status = 1;
        break;
    }
    ++dialogueState;
    replyText.clear();
    // The next reply has the whole time limit, counted from its command.
    if (dialogueState < 6)
        replyTimer->start(timeLimit());
}

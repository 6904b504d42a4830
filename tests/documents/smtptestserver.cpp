/*
 * Runs a mail server in a child Python process and reads back what it received. start() finds a
 * Python that has the modules, picks a port, launches aiosmtpd with the sink handler and returns
 * once the greeting has arrived. The handler leaves its output in the object's temporary folder,
 * and messageFiles(), waitForMessages() and envelope() work from that folder, so the folder is the
 * only channel between the two processes apart from SMTP. parse() hands a stored message to a
 * second Python script and takes its JSON answer.
 */
#include "smtptestserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#ifndef CLINOVA_TEST_DIR
#define CLINOVA_TEST_DIR "."
#endif

SmtpTestServer::SmtpTestServer() = default;

// The child is ended before the members are destroyed, so it does not outlive the temporary folder
// it writes to.
SmtpTestServer::~SmtpTestServer()
{
    stop();
}

QString SmtpTestServer::python()
{
    // The search runs once per process and its result is kept, an empty one too. A candidate
    // counts when it can import both modules and exits with 0.
    static const QString found = [] {
        for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess probe;
            probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd, email")});
            if (!probe.waitForFinished(10000)) {
                probe.kill();
                probe.waitForFinished(1000);
                continue;
            }
            if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

// Port 0 lets the system choose. The port is released again before the number is returned, so
// another process can take it in between; start() therefore makes up to three attempts, each with
// a new port.
quint16 SmtpTestServer::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool SmtpTestServer::start(Mode mode, QString* why)
{
    const QString py = python();
    if (py.isEmpty()) {
        *why = QStringLiteral("no python3 with aiosmtpd (Debian package python3-aiosmtpd)");
        return false;
    }
    if (!m_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        QStringList args{QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                         QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                         QStringLiteral("-c"), QStringLiteral("smtpsink.Sink"), m_dir.path()};
        if (mode == RefuseRecipient)
            args << QStringLiteral("rcpt550");
        else if (mode == RefuseData)
            args << QStringLiteral("data550");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The search path lets Python import the smtpsink module from the test folder; the next
        // variable keeps it from writing bytecode files there.
        env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(CLINOVA_TEST_DIR));
        env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(py, args);
        if (!m_process.waitForStarted(5000)) {
            *why = QStringLiteral("aiosmtpd did not start: ") + m_process.errorString();
            return false;
        }
        // Ready once it accepts a connection (and greets).
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            // A connection alone is not enough: the greeting line with code 220 shows that the
            // SMTP layer answers.
            if (probe.waitForConnected(200) && probe.waitForReadyRead(2000)
                && probe.readLine().startsWith("220")) {
                probe.write("QUIT\r\n");
                probe.waitForBytesWritten(500);
                probe.disconnectFromHost();
                return true;
            }
            QThread::msleep(50);
        }
        stop(); // port taken meanwhile, or the server died: try another port
    }
    *why = QStringLiteral("aiosmtpd did not come up on 127.0.0.1");
    return false;
}

void SmtpTestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QStringList SmtpTestServer::messageFiles() const
{
    QStringList files;
    const QDir dir(m_dir.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

bool SmtpTestServer::waitForMessages(int n, int msecs) const
{
    QDeadlineTimer deadline(msecs);
    while (messageFiles().size() < n) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QJsonObject SmtpTestServer::envelope(const QString& messageFile) const
{
    QString name = messageFile;
    // Cuts off ".eml", so "a.eml" leads to "a.json" beside it. A missing file gives an empty
    // object.
    name.chop(4);
    QFile file(name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject SmtpTestServer::parse(const QString& messageFile, QString* why) const
{
    QProcess checker;
    checker.start(python(), {QStringLiteral(CLINOVA_TEST_DIR "/mailcheck.py"), messageFile});
    if (!checker.waitForFinished(10000)) {
        checker.kill();
        checker.waitForFinished(1000);
        *why = QStringLiteral("mailcheck.py did not finish");
        return QJsonObject();
    }
    if (checker.exitCode() != 0) {
        *why = QString::fromLocal8Bit(checker.readAllStandardError());
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(checker.readAllStandardOutput(), &error);
    // Output that is not JSON gives an empty object with the parser's error in why.
    if (doc.isNull())
        *why = error.errorString();
    return doc.object();
}

QString SmtpTestServer::header(const QJsonObject& parsed, const QString& name)
{
    // The first pair with exactly this name wins; the comparison is case-sensitive.
    for (const QJsonValue& pair : parsed.value(QStringLiteral("headers")).toArray())
        if (pair.toArray().at(0).toString() == name)
            return pair.toArray().at(1).toString();
    return QStringLiteral("<none>");
}

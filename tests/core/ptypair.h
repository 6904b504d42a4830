// A pair of connected pseudo-terminals made by socat: what is written to one end can be read
// from the other. Used to check the bytes a serial device is sent.
#ifndef PTYPAIR_H
#define PTYPAIR_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class PtyPair
{
public:
    ~PtyPair()
    {
        if (readFd >= 0)
            ::close(readFd);
        if (socat.state() != QProcess::NotRunning) {
            socat.terminate();
            if (!socat.waitForFinished(2000)) {
                socat.kill();
                socat.waitForFinished(2000);
            }
        }
    }

    // Starts socat and opens the reading end; false (with the reason) when that fails.
    bool start(QString* why)
    {
        socat.setProgram(QStringLiteral("socat"));
        socat.setArguments({QStringLiteral("-d"), QStringLiteral("-d"),
                            QStringLiteral("pty,raw,echo=0"), QStringLiteral("pty,raw,echo=0")});
        socat.start();
        if (!socat.waitForStarted(3000)) {
            *why = QStringLiteral("socat did not start: ") + socat.errorString();
            return false;
        }
        QByteArray log;
        const QRegularExpression ptyLine(QStringLiteral("PTY is (\\S+)"));
        QElapsedTimer clock;
        clock.start();
        while (paths.size() < 2 && clock.elapsed() < 5000) {
            socat.waitForReadyRead(200);
            log += socat.readAllStandardError();
            paths.clear();
            auto it = ptyLine.globalMatch(QString::fromLocal8Bit(log));
            while (it.hasNext())
                paths << it.next().captured(1);
            if (log.contains("starting data transfer loop"))
                break;
        }
        if (paths.size() < 2) {
            *why = QStringLiteral("socat gave no pseudo-terminals: ") + QString::fromLocal8Bit(log);
            return false;
        }
        readFd = ::open(paths.at(1).toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (readFd < 0) {
            *why = QStringLiteral("cannot open ") + paths.at(1);
            return false;
        }
        return true;
    }

    QString writeEnd() const { return paths.value(0); }

    // Reads until `count` bytes came or nothing more arrives within the quiet time.
    QByteArray read(int count, int quietMs = 500)
    {
        QByteArray got;
        while (got.size() < count) {
            pollfd p{readFd, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            char buf[256];
            const ssize_t n = ::read(readFd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, int(n));
        }
        return got;
    }

    // Whatever arrives within the quiet time.
    QByteArray drain(int quietMs = 200) { return read(1 << 20, quietMs); }

private:
    QProcess socat;
    QStringList paths;
    int readFd = -1;
};

#endif

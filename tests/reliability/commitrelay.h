// A TCP relay on 127.0.0.1 in front of a database server, for the tests of a COMMIT whose answer
// is lost: it forwards every connection both ways, and when armed it cuts the next COMMIT that a
// client sends (MariaDB's COM_QUERY "COMMIT", PostgreSQL's simple query "COMMIT"): either it
// forwards the COMMIT and closes the client's side before the server's answer comes back (the
// server stores the work, the client never hears), or it closes both sides without forwarding it
// (the server rolls the work back). New connections after the cut are relayed again.
//
// The relay runs on a thread of its own with plain sockets: the test's thread is blocked in the
// driver's COMMIT while the relay cuts it.
#ifndef COMMITRELAY_H
#define COMMITRELAY_H

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class CommitRelay
{
public:
    enum Cut { None, AfterCommit, BeforeCommit };

    CommitRelay(const QString& host, int port)
        : m_serverPort(port)
    {
        m_serverHost = host.isEmpty() || host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host;
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0)
            return;
        socklen_t length = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        if (::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_thread = std::thread([this] { loop(); });
    }

    ~CommitRelay()
    {
        m_stop = true;
        if (m_wake[1] >= 0 && ::write(m_wake[1], "x", 1) < 0) {
        }
        if (m_thread.joinable())
            m_thread.join();
        for (Pair& p : m_pairs) {
            closeFd(p.client);
            closeFd(p.server);
        }
        closeFd(m_listen);
        closeFd(m_wake[0]);
        closeFd(m_wake[1]);
    }

    bool listening() const { return m_port > 0; }
    int port() const { return m_port; }
    void arm(Cut cut) { m_armed = cut; }
    // The next n connections are closed as soon as they are accepted, before the server's
    // greeting (a node dying behind the proxy while a station connects).
    void dropNext(int n) { m_drop = n; }
    int cuts() const { return m_cuts; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        bool draining = false; // the client's side is closed; the server's answer is read and dropped
        std::chrono::steady_clock::time_point until;
    };

    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    static bool writeAll(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    int connectServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(m_serverPort));
        ::inet_pton(AF_INET, m_serverHost.toLatin1().constData(), &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // A COMMIT of either protocol in a piece a client sent.
    static bool holdsCommit(const QByteArray& piece)
    {
        static const QByteArray mysql("\x07\x00\x00\x00\x03"
                                      "COMMIT",
                                      11);
        static const QByteArray postgres("Q\x00\x00\x00\x0b"
                                         "COMMIT\x00",
                                         12);
        return piece.contains(mysql) || piece.contains(postgres);
    }

    void loop()
    {
        char buffer[65536];
        while (!m_stop) {
            std::vector<pollfd> fds;
            fds.push_back({m_listen, POLLIN, 0});
            fds.push_back({m_wake[0], POLLIN, 0});
            for (const Pair& p : m_pairs) {
                fds.push_back({p.client, short(p.client >= 0 ? POLLIN : 0), 0});
                fds.push_back({p.server, short(p.server >= 0 ? POLLIN : 0), 0});
            }
            const size_t polled = m_pairs.size(); // a pair accepted below waits for the next poll
            if (::poll(fds.data(), nfds_t(fds.size()), 200) < 0)
                continue;
            if (fds[1].revents)
                break;
            if (fds[0].revents & POLLIN) {
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0 && m_drop > 0) {
                    --m_drop;
                    ::close(client);
                } else if (client >= 0) {
                    const int server = connectServer();
                    if (server < 0)
                        ::close(client);
                    else
                        m_pairs.push_back({client, server, false, {}});
                }
            }
            const auto now = std::chrono::steady_clock::now();
            for (size_t i = 0; i < polled; ++i) {
                Pair& p = m_pairs[i];
                const pollfd& c = fds[2 + 2 * i];
                const pollfd& s = fds[3 + 2 * i];
                if (p.client >= 0 && (c.revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::read(p.client, buffer, sizeof buffer);
                    if (n <= 0) {
                        closeFd(p.client);
                        closeFd(p.server);
                        continue;
                    }
                    const QByteArray piece(buffer, int(n));
                    const Cut cut = m_armed;
                    if (cut != None && holdsCommit(piece)) {
                        m_armed = None;
                        ++m_cuts;
                        if (cut == AfterCommit) {
                            writeAll(p.server, buffer, size_t(n));
                            closeFd(p.client);
                            p.draining = true;
                            p.until = now + std::chrono::seconds(3);
                        } else {
                            closeFd(p.client);
                            closeFd(p.server);
                        }
                        continue;
                    }
                    if (!writeAll(p.server, buffer, size_t(n))) {
                        closeFd(p.client);
                        closeFd(p.server);
                        continue;
                    }
                }
                if (p.server >= 0 && (s.revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::read(p.server, buffer, sizeof buffer);
                    if (n <= 0) {
                        closeFd(p.client);
                        closeFd(p.server);
                        continue;
                    }
                    if (!p.draining && !writeAll(p.client, buffer, size_t(n))) {
                        closeFd(p.client);
                        closeFd(p.server);
                        continue;
                    }
                }
                if (p.draining && now > p.until)
                    closeFd(p.server);
            }
            std::vector<Pair> open;
            for (const Pair& p : m_pairs)
                if (p.client >= 0 || p.server >= 0)
                    open.push_back(p);
            m_pairs.swap(open);
        }
    }

    QString m_serverHost;
    int m_serverPort = 0;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<Cut> m_armed{None};
    std::atomic<int> m_cuts{0};
    std::atomic<int> m_drop{0};
    std::vector<Pair> m_pairs;
};

#endif

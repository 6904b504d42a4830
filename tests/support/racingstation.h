// A second station that writes at the same moment as the test's own: one write of the suite run
// in a thread of its own, over a connection of its own to the test's database, while the test
// holds a transaction open on another connection. waitUntilWaitingOrDone() returns once the
// station has finished or is waiting for a lock, as the server itself reports its session
// (PostgreSQL's pg_stat_activity, MariaDB's InnoDB transactions), so what the test then does
// meets the station at that point however fast the machine is. SQLite reports no waits: there a
// writer waits for the file's write lock from its first statement on (BEGIN IMMEDIATE), so the
// outcome is the same whenever the station gets there, and the wait returns at once.
#ifndef RACINGSTATION_H
#define RACINGSTATION_H

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <functional>

#include "database.h"

class RacingStation : public QThread
{
public:
    // The write runs with the station's open connection.
    RacingStation(const Db::ConnectionSettings& connection, std::function<void(QSqlDatabase)> write)
        : m_connection(connection)
        , m_write(std::move(write))
        , m_name(QStringLiteral("racing_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
        QString why;
        if (!Db::isSqlite(connection.driver) && !Db::open(connection, &why, m_name + QStringLiteral("_observer")))
            qWarning("racing station: no observer: %s", qPrintable(why));
    }
    ~RacingStation() override
    {
        wait();
        if (QSqlDatabase::contains(m_name + QStringLiteral("_observer"))) {
            QSqlDatabase::database(m_name + QStringLiteral("_observer"), false).close();
            QSqlDatabase::removeDatabase(m_name + QStringLiteral("_observer"));
        }
    }

    bool opened() const { return m_opened.loadAcquire() == 1; }

    // True once the station has finished its write or waits for a lock; false when neither came
    // within the limit (the test fails then).
    bool waitUntilWaitingOrDone(int seconds = 120)
    {
        if (Db::isSqlite(m_connection.driver))
            return true;
        const QDeadlineTimer limit(seconds * 1000);
        QSqlDatabase observer = QSqlDatabase::database(m_name + QStringLiteral("_observer"), false);
        while (!limit.hasExpired()) {
            if (isFinished())
                return true;
            const qint64 session = m_session.loadAcquire();
            if (session > 0 && observer.isOpen() && waitsForALock(observer, session))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

private:
    bool waitsForALock(QSqlDatabase observer, qint64 session) const
    {
        QSqlQuery q(observer);
        if (!Db::isMySql(m_connection.driver)) {
            q.prepare(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid=? AND wait_event_type='Lock'"));
            q.addBindValue(session);
            return q.exec() && q.next();
        }
        // MariaDB's table of InnoDB transactions is a view refreshed at most every 0.1 s and not
        // while it is read more often; the engine's status is made afresh for each call.
        if (!q.exec(QStringLiteral("SHOW ENGINE INNODB STATUS")) || !q.next())
            return false;
        const QString thread = QStringLiteral(" thread id %1,").arg(session);
        for (const QString& block : q.value(2).toString().split(QStringLiteral("---TRANSACTION ")))
            if (block.contains(thread) && block.contains(QLatin1String("LOCK WAIT")))
                return true;
        return false;
    }

protected:
    void run() override
    {
        {
            QString why;
            if (!Db::open(m_connection, &why, m_name)) {
                qWarning("racing station: %s", qPrintable(why));
                return;
            }
            QSqlDatabase db = QSqlDatabase::database(m_name);
            if (!Db::isSqlite(m_connection.driver)) {
                QSqlQuery id(db);
                if (id.exec(Db::isMySql(m_connection.driver) ? QStringLiteral("SELECT CONNECTION_ID()")
                                                             : QStringLiteral("SELECT pg_backend_pid()"))
                    && id.next())
                    m_session.storeRelease(id.value(0).toLongLong());
            }
            m_opened.storeRelease(1);
            m_write(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

private:
    Db::ConnectionSettings m_connection;
    std::function<void(QSqlDatabase)> m_write;
    QString m_name;
    QAtomicInteger<qint64> m_session{0};
    QAtomicInteger<int> m_opened{0};
};

#endif

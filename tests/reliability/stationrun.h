// Starting the reliability station (station.cpp) on a test database and reading what it did.
#ifndef STATIONRUN_H
#define STATIONRUN_H

#include <QProcess>
#include <QStringList>

#include "testsupport.h"

namespace StationRun {

struct Outcome {
    bool started = false;
    bool killed = false;   // ended by its SIGKILL
    int exitCode = -1;
    int statements = 0;    // statements announced by the hook (the last one did not run when killed)
    bool inTransaction = false; // the last announced statement ran inside a transaction (or was its commit)
    QString done;          // the "done" result
    QStringList boxes;     // "caption|text" of the message boxes shown
    QStringList added;     // what an upgrade added, a line each
    QByteArray errors;
    QByteArray output; // all it wrote on standard output
};

inline QProcessEnvironment environment(const TestDb& db)
{
    const Db::ConnectionSettings c = db.connectionSettings();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CLINOVA_STATION_DRIVER"), c.driver);
    env.insert(QStringLiteral("CLINOVA_STATION_HOST"), c.host);
    env.insert(QStringLiteral("CLINOVA_STATION_PORT"), c.port < 0 ? QString() : QString::number(c.port));
    env.insert(QStringLiteral("CLINOVA_STATION_USER"), c.user);
    env.insert(QStringLiteral("CLINOVA_STATION_PASSWORD"), c.password);
    env.insert(QStringLiteral("CLINOVA_STATION_DATABASE"), c.database);
    // On a Galera cluster (tests/support/ongalera.sh) the stations of a MariaDB database go
    // through the cluster's round-robin proxy, spread over its nodes.
    const QString spread = qEnvironmentVariable("CLINOVA_STATION_SPREAD_PORT");
    if (!spread.isEmpty() && Db::isMySql(c.driver))
        env.insert(QStringLiteral("CLINOVA_STATION_PORT"), spread);
    return env;
}

inline QString program()
{
    return TestSupport::buildPath(QStringLiteral("tests/reliability/station"));
}

// Reads the station's output once it has ended.
inline Outcome read(QProcess& p)
{
    Outcome o;
    o.started = true;
    o.killed = p.exitStatus() == QProcess::CrashExit;
    o.exitCode = p.exitCode();
    o.errors = p.readAllStandardError();
    o.output = p.readAllStandardOutput();
    const QList<QByteArray> lines = o.output.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("done "))) {
            o.done = line.mid(5);
        } else if (line.startsWith(QLatin1String("box "))) {
            o.boxes << line.mid(4);
        } else if (line.startsWith(QLatin1String("added "))) {
            o.added << line.mid(6);
        } else {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() == 3 && parts.at(0).toInt() > 0) {
                o.statements = parts.at(0).toInt();
                o.inTransaction = parts.at(2) == QLatin1String("1") || parts.at(1) == QLatin1String("C");
            }
        }
    }
    return o;
}

// Runs one station to its end (or its kill).
inline Outcome run(const TestDb& db, const QStringList& arguments, int killAt)
{
    QProcess p;
    p.setProcessEnvironment(environment(db));
    p.start(program(), QStringList{arguments.value(0), QString::number(killAt)} + arguments.mid(1));
    if (!p.waitForStarted(10000))
        return Outcome();
    p.waitForFinished(120000);
    return read(p);
}

// Starts one station per argument list, each with its own kill point (0: none), lets them all
// go at one moment and waits for their end.
inline QList<Outcome> together(const TestDb& db, const QList<QStringList>& stations, const QList<int>& killAt)
{
    QProcessEnvironment env = environment(db);
    env.insert(QStringLiteral("CLINOVA_STATION_WAIT"), QStringLiteral("1"));
    QList<QProcess*> processes;
    QList<Outcome> outcomes;
    auto finish = [&processes]() {
        for (QProcess* p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
            delete p;
        }
    };
    for (int i = 0; i < stations.size(); ++i) {
        auto* p = new QProcess;
        processes << p;
        p->setProcessEnvironment(env);
        p->start(program(), QStringList{stations.at(i).value(0), QString::number(killAt.value(i))} + stations.at(i).mid(1));
    }
    for (QProcess* p : processes) {
        bool ready = p->waitForStarted(10000);
        while (ready && !p->canReadLine())
            ready = p->waitForReadyRead(30000);
        if (!ready || p->readLine().trimmed() != "ready") {
            finish();
            return {};
        }
    }
    for (QProcess* p : processes)
        p->write("go\n");
    for (QProcess* p : processes) {
        p->waitForBytesWritten(10000);
        p->waitForFinished(180000);
        outcomes << read(*p);
    }
    finish();
    return outcomes;
}

} // namespace StationRun

#endif

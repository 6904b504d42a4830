#include "sqlitebusy.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database.h"

namespace {

QAtomicInt limit(0);

QMutex statsMutex;
SqliteBusy::Stats& statsOf()
{
    static SqliteBusy::Stats s;
    return s;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the busy handler of one connection knows.
struct State {
    qint64 waitStart = 0;    // when the statement waiting now began to wait
    qint64 deadline = 0;     // a write transaction's end of waiting (0: none)
    int deadlines = 0;       // Deadline scopes open (nested transactions share the outer one)
    bool checkpoint = false; // a checkpoint that starts the log afresh: it waits only briefly
    qint64 heldSince = 0;    // this connection took the write lock then (0: it holds none)
    QString notePath;        // "<file>-writer"
    int noteFd = -1;
};

QMutex statesMutex;
QHash<sqlite3*, State*>& states()
{
    static QHash<sqlite3*, State*> s;
    return s;
}

QMutex operatorMutex;
QString& operatorName()
{
    static QString name;
    return name;
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !Db::isSqlite(Db::driverOf(db)))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

State* stateOf(const QSqlDatabase& db)
{
    sqlite3* raw = handleOf(db);
    if (!raw)
        return nullptr;
    QMutexLocker lock(&statesMutex);
    return states().value(raw);
}

int busyHandler(void* arg, int count)
{
    auto* s = static_cast<State*>(arg);
    const qint64 now = steadyMs();
    if (count == 0)
        s->waitStart = now;
    qint64 until = s->checkpoint ? s->waitStart + SqliteBusy::restartWaitMs()
        : s->deadline > 0        ? s->deadline
                                 : s->waitStart + SqliteBusy::limitMs();
    if (now >= until)
        return 0;
    // About a millisecond, a little more or less, so that waiting stations do not try in step.
    const qint64 pause = qMin<qint64>(800 + QRandomGenerator::global()->bounded(500), (until - now) * 1000);
    ::usleep(useconds_t(qMax<qint64>(pause, 100)));
    return 1;
}

// After every commit: the pages now in the log. Above the mark, first the plain checkpoint,
// which copies into the file what no reader still needs while the other stations go on writing
// (as SQLite's own would have). When it copied the whole log, one that starts the log afresh
// and truncates it: it takes the write lock, copies what came since (a commit or so), waits
// restartWaitMs() at most for the readers still reading from the log, and lets it be when they
// do not finish by then (a report that reads for long holds the log until it is done): a later
// commit tries again. So the log's upkeep holds the other stations off for milliseconds only.
int walHook(void* arg, sqlite3* raw, const char* name, int pages)
{
    auto* s = static_cast<State*>(arg);
    if (pages < SqliteBusy::checkpointPages())
        return SQLITE_OK;
    const qint64 started = steadyMs();
    int logged = 0, copied = 0;
    sqlite3_wal_checkpoint_v2(raw, name, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
    bool restarted = false;
    if (logged > 0 && copied >= logged) {
        s->checkpoint = true;
        restarted = sqlite3_wal_checkpoint_v2(raw, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
        s->checkpoint = false;
    }
    QMutexLocker lock(&statsMutex);
    SqliteBusy::Stats& st = statsOf();
    st.longestCheckpointMs = qMax(st.longestCheckpointMs, steadyMs() - started);
    ++(restarted ? st.restarts : st.passives);
    return SQLITE_OK;
}

// The note of the station that holds the write lock: "program|operator|process|ms since the epoch".
void writeNote(State* s, bool taken)
{
    if (s->notePath.isEmpty())
        return;
    if (s->noteFd < 0) {
        // Owner only, as the database file.
        s->noteFd = ::open(QFile::encodeName(s->notePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (s->noteFd < 0)
            return;
    }
    if (!taken) {
        if (::ftruncate(s->noteFd, 0) != 0)
            return;
        return;
    }
    QString login;
    {
        QMutexLocker lock(&operatorMutex);
        login = operatorName();
    }
    const QByteArray note = (QCoreApplication::applicationName().remove(QLatin1Char('|')) + QLatin1Char('|')
                             + QString(login).remove(QLatin1Char('|')) + QLatin1Char('|') + QString::number(::getpid())
                             + QLatin1Char('|') + QString::number(QDateTime::currentMSecsSinceEpoch()))
                                .toUtf8();
    if (::pwrite(s->noteFd, note.constData(), size_t(note.size()), 0) == note.size())
        (void)::ftruncate(s->noteFd, note.size());
}

} // namespace

void SqliteBusy::install(const QSqlDatabase& db)
{
    sqlite3* raw = handleOf(db);
    if (!raw)
        return;
    State* s = nullptr;
    {
        QMutexLocker lock(&statesMutex);
        // A handle freed and made again at the same address starts afresh.
        State*& slot = states()[raw];
        if (slot && slot->noteFd >= 0)
            ::close(slot->noteFd);
        delete slot;
        slot = new State;
        s = slot;
    }
    const QString file = db.databaseName();
    if (!file.isEmpty() && file != QLatin1String(":memory:") && !file.startsWith(QLatin1String("file:")))
        s->notePath = QFileInfo(file).absoluteFilePath() + QStringLiteral("-writer");
    sqlite3_busy_handler(raw, busyHandler, s);
    sqlite3_wal_hook(raw, walHook, s);
}

int SqliteBusy::limitMs()
{
    const int ms = limit.loadRelaxed();
    return ms > 0 ? ms : 10000;
}

void SqliteBusy::setLimitMs(int ms)
{
    limit.storeRelaxed(ms > 0 ? ms : 0);
}

SqliteBusy::Deadline::Deadline(const QSqlDatabase& db)
{
    State* s = stateOf(db);
    if (!s)
        return;
    m_state = s;
    if (s->deadlines++ == 0) {
        s->deadline = steadyMs() + limitMs();
        m_owner = true;
    }
}

SqliteBusy::Deadline::~Deadline()
{
    auto* s = static_cast<State*>(m_state);
    if (!s)
        return;
    if (--s->deadlines == 0)
        s->deadline = 0;
}

bool SqliteBusy::Deadline::passed() const
{
    const auto* s = static_cast<const State*>(m_state);
    return s && s->deadline > 0 && steadyMs() >= s->deadline;
}

void SqliteBusy::holding(const QSqlDatabase& db)
{
    if (State* s = stateOf(db)) {
        s->heldSince = steadyMs();
        writeNote(s, true);
    }
}

void SqliteBusy::released(const QSqlDatabase& db)
{
    if (State* s = stateOf(db)) {
        if (s->heldSince > 0) {
            QMutexLocker lock(&statsMutex);
            statsOf().longestHoldMs = qMax(statsOf().longestHoldMs, steadyMs() - s->heldSince);
            s->heldSince = 0;
        }
        writeNote(s, false);
    }
}

SqliteBusy::Stats SqliteBusy::stats()
{
    QMutexLocker lock(&statsMutex);
    return statsOf();
}

void SqliteBusy::setOperator(const QString& login)
{
    QMutexLocker lock(&operatorMutex);
    operatorName() = login;
}

QString SqliteBusy::holder(const QSqlDatabase& db)
{
    State* s = stateOf(db);
    if (!s || s->notePath.isEmpty())
        return QString();
    QFile file(s->notePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList parts = QString::fromUtf8(file.read(1024)).split(QLatin1Char('|'));
    if (parts.size() != 4)
        return QString();
    bool ok = false;
    const qint64 pid = parts.at(2).toLongLong(&ok);
    // A note of a process that is gone (a station killed while it held the lock, which the
    // system released) names nobody.
    if (!ok || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return QString();
    const QDateTime since = QDateTime::fromMSecsSinceEpoch(parts.at(3).toLongLong());
    QStringList name{parts.at(0).isEmpty() ? QStringLiteral("a station") : parts.at(0)};
    if (!parts.at(1).isEmpty())
        name << QStringLiteral("operator %1").arg(parts.at(1));
    name << QStringLiteral("process %1").arg(pid)
         << QStringLiteral("since %1").arg(since.toString(QStringLiteral("HH:mm:ss")));
    return name.join(QStringLiteral(", "));
}

QString SqliteBusy::busyMessage(const QSqlDatabase& db)
{
    const QString who = holder(db);
    const QString seconds = QString::number(limitMs() / 1000.0, 'g', 3);
    if (who.isEmpty())
        return QStringLiteral("The database is busy: another program has kept it locked for more than %1 s.\n"
                              "Nothing was stored; please try again in a moment.")
            .arg(seconds);
    return QStringLiteral("The database is busy: another station (%1) has kept it locked for more than %2 s.\n"
                          "Nothing was stored; please try again when that station has finished.")
        .arg(who)
        .arg(seconds);
}

QStringList SqliteBusy::openReads(const QSqlDatabase& db)
{
    QStringList open;
    sqlite3* raw = handleOf(db);
    for (sqlite3_stmt* stmt = raw ? sqlite3_next_stmt(raw, nullptr) : nullptr; stmt;
         stmt = sqlite3_next_stmt(raw, stmt))
        if (sqlite3_stmt_busy(stmt) && sqlite3_stmt_readonly(stmt))
            open << QString::fromUtf8(sqlite3_sql(stmt));
    return open;
}

int SqliteBusy::checkpointPages()
{
    return 1000;
}

int SqliteBusy::restartWaitMs()
{
    return 10;
}

qint64 SqliteBusy::walBytes(const QSqlDatabase& db)
{
    const QFileInfo wal(db.databaseName() + QStringLiteral("-wal"));
    return wal.exists() ? wal.size() : 0;
}

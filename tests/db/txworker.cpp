// A station in a child process: opens the SQLite file given as argument 1 and stores
// argument 2 transactions of two statements each through the transaction layer, tagged with
// argument 3. Exit 0 when every one committed.
#include <QCoreApplication>
#include <QSqlDatabase>

#include "database.h"
#include "dbtransaction.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    Db::ConnectionSettings c;
    c.driver = QStringLiteral("QSQLITE");
    c.database = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    const QString tag = QString::fromLocal8Bit(argv[3]);
    QString error;
    if (!Db::open(c, &error, QStringLiteral("worker")))
        return 3;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("worker"));
    for (int i = 0; i < count; ++i) {
        const TxResult r = Db::transact(
            [&](DbWork& w) {
                bool ok = false;
                const int total = w.value(QStringLiteral("SELECT Total FROM Counter WHERE id=1"), {}, &ok).toInt();
                if (!ok)
                    return false;
                return w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES (?, ?)"), {tag, i})
                    && w.exec(QStringLiteral("UPDATE Counter SET Total=? WHERE id=1"), {total + 1});
            },
            db);
        if (!r.committed()) {
            fprintf(stderr, "%s: %s\n", qPrintable(tag), qPrintable(r.error.text()));
            return 1;
        }
    }
    return 0;
}

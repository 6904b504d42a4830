// Debug window cost: the time of 1,000, 2,000 and 4,000 messages into the log window, shown
// as start-up shows it and hidden, and the time of the last 100 messages of each run (which
// shows whether a message costs more as the log grows). A benchmark: it prints figures and
// checks only that every message arrived.
#include "testsupport.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cstdio>

#include "dbg.h"

class BenchDbg : public QObject
{
    Q_OBJECT
private slots:
    void messages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("statements");
        for (bool longText : {false, true})
            for (int count : {1000, 2000, 4000})
                for (bool shown : {true, false})
                    QTest::addRow("%d %s%s", count, shown ? "shown" : "hidden", longText ? ", statements" : "")
                        << count << shown << longText;
    }
    void messages()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        QFETCH(bool, statements);
        // Start-up's messages include whole statements that wrap over several lines.
        const QByteArray statement = QByteArray("SELECT Owner.AccountNumber, Owner.Surname, Owner.Initials, Owner.Title, ")
                                     + "Owner.PhysAddr, Owner.PostalAddr FROM Owner WHERE Owner.TelHome LIKE ? ORDER BY Owner.Surname";
        Dbg dbg(nullptr, nullptr);
        if (shown)
            dbg.show();
        Dbg::setDebugWindow(&dbg);
        Dbg::installHandler(true);
        QElapsedTimer clock;
        clock.start();
        qint64 beforeLast = 0;
        for (int i = 0; i < count; ++i) {
            if (i == count - 100)
                beforeLast = clock.elapsed();
            if (i % 100 == 99)
                qWarning("warning %d", i);
            else if (statements)
                qDebug("message %d with some text after it: %s", i, statement.constData());
            else
                qDebug("message %d with some text after it", i);
        }
        const qint64 took = clock.elapsed();
        Dbg::installHandler(false);
        // Printed directly: the quiet handler that start-up leaves in place swallows messages.
        std::fprintf(stdout, "RESULT %d messages %s%s: %lld ms in all, last 100: %lld ms\n", count,
                     shown ? "shown" : "hidden", statements ? ", statements" : "", qint64(took), qint64(took - beforeLast));
        std::fflush(stdout);
        QVERIFY(dbg.view->toPlainText().contains(QStringLiteral("message %1 with").arg(count - 2)));
        Dbg::setDebugWindow(nullptr);
    }
};

CLINOVA_TEST_MAIN(BenchDbg)
#include "bench_dbg.moc"

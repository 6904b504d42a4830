// The frame of one period-report run: the wait cursor, the read statements with their error
// report, the hand-off of each finished document to the document engine, the status-bar text.
//
// The reports only read the database (the daily cash-up's ledger update and queue clean-up
// excepted). Every read goes through select(): prepared, values bound in order, forward only, on
// the default connection. A failed read is handed to Utility::showDBError once; when that
// reported an error it has also taken the wait cursor away, and the run knows it.
#ifndef REPORTRUN_H
#define REPORTRUN_H

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>

#include "reportreader.h"

class Utility;

class ReportRun : public ReportReader
{
public:
    // How a read ended (ReportReader::Read): Ok, rows to read (possibly none); Shown, failed and
    // the error was shown (showDBError returned true); Silent, failed without an error
    // (showDBError returned false): read as no rows.

    explicit ReportRun(Utility* utility);
    ~ReportRun() override; // the wait cursor off
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    Utility* utility() const { return m_utils; }
    // The suite's driver name of the default connection's settings ("QSQLITE", "QMYSQL3" ...).
    QString driver() const { return m_driver; }

    void busy() override; // the wait cursor on (once)
    void idle(); // and off
    // An error report outside select() (Utility::transact) took the wait cursor away.
    void cursorTaken() { m_busy = false; }

    Read select(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList()) override;

    // Hands a finished document to the engine: parsed under the wait cursor, the cursor off,
    // shown (exec's result is not used), the cursor on again when busyAgain.
    void handOff(QString& xml, bool busyAgain = true);

    void showStatus(const QString& text);
    void clearStatus();

    // The date a DateDialog with this caption shows when it closes (however it was closed).
    static QDate askDate(const QString& caption);

    // Tests and the benchmark: a function that sees every document as it is handed over; when it
    // returns true the document goes no further (the benchmark times a run up to the engine).
    static void setDocumentHook(std::function<bool(const QString& xml)> hook);

private:
    Read failed(const QSqlQuery& query);

    Utility* m_utils;
    QString m_driver;
    bool m_busy = false;
};

#endif

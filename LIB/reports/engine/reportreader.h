// The reads of a period report, as its queries see them (widget-free): every read is prepared,
// its values bound in order, forward only, on the default connection, and ends in one of three
// ways. ReportRun is the stations' reader (the wait cursor, the error shown once); the queries
// (CashUpQueries, MonthEndQueries) know only this interface.
#ifndef REPORTREADER_H
#define REPORTREADER_H

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class ReportReader
{
public:
    // How a read ended.
    enum Read {
        Ok,    // rows to read (possibly none)
        Shown, // failed; the error was shown
        Silent // failed without an error shown: read as no rows
    };

    virtual ~ReportReader() = default;

    virtual void busy() = 0; // the reads begin (the stations' wait cursor)
    virtual Read select(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList()) = 0;
};

#endif

// Generated rows for the benchmark programs: multi-row inserts of literal rows, and dates spread
// over ten years.
#ifndef BENCHROWS_H
#define BENCHROWS_H

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "clientdocfixture.h"

namespace BenchRows {
// Inserts `rows` rows, 500 to a statement: head ("INSERT INTO T (...) VALUES ") followed by
// row(i) ("(...)") for each i. False when a statement failed (with a warning).
inline bool insert(const QString& head, int rows, const std::function<QString(int)>& row)
{
    for (int start = 0; start < rows; start += 500) {
        QStringList values;
        for (int i = start; i < qMin(rows, start + 500); ++i)
            values << row(i);
        if (!ClientDocFixture::run(head + values.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

// Day i of ten years from 2014-01-01 (then again from the start), as "yyyy-MM-dd".
inline QString day(int i)
{
    return QDate(2014, 1, 1).addDays(i % 3650).toString(Qt::ISODate);
}
// The middle of the samples (0 without any).
inline double median(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.isEmpty() ? 0 : samples.at(samples.size() / 2);
}

// Median milliseconds of `runs` calls of call(run).
inline double time(int runs, const std::function<void(int)>& call)
{
    QList<double> samples;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        call(i);
        samples << t.nsecsElapsed() / 1e6;
    }
    return median(samples);
}

// Runs a statement on `q`; a failure is written to stderr with the statement's start.
inline bool exec(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
    return false;
}

inline bool exec(const QString& sql)
{
    QSqlQuery q;
    return exec(q, sql);
}

} // namespace BenchRows

#endif

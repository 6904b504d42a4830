// Generated rows for the benchmark programs: multi-row inserts of literal rows, and dates spread
// over ten years.
#ifndef BENCHROWS_H
#define BENCHROWS_H

#include <QDate>
#include <QStringList>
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
} // namespace BenchRows

#endif

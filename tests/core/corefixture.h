// A database with the few tables the application object reads (Owner, Patient, Operators,
// SysInfo, Supply), the settings store in `settings`, and the Utility object made over them.
#ifndef COREFIXTURE_H
#define COREFIXTURE_H

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "dialogseam.h"
#include "testsupport.h"
#include "utility.h"

namespace CoreFixture {

inline QStringList tableStatements()
{
    QStringList sysInfo;
    for (const char* c : {"ALINE1", "ALINE2", "ALINE3", "ALINE4", "ALINE5", "ALINE6", "ALINE7", "InvFooter",
                          "InvFooter1", "RecFooter", "StatementFooter1", "StatementFooter2", "StatementFooter3",
                          "Tax1Name", "Tax2Name", "HandOverFooter", "ALINE1_A", "ALINE2_A", "ALINE3_A", "ALINE4_A",
                          "ALINE5_A", "ALINE6_A", "ALINE7_A", "InvFooter_A", "InvFooter1_A", "RecFooter_A",
                          "StatementFooter1_A", "StatementFooter2_A", "StatementFooter3_A", "Tax1Name_A",
                          "Tax2Name_A", "HandOverFooter_A", "LABEL2", "LABEL3", "LABEL2_A", "LABEL3_A"})
        sysInfo << QStringLiteral("%1 TEXT").arg(QLatin1String(c));
    return {
        QStringLiteral("CREATE TABLE Owner (AccountNumber INTEGER PRIMARY KEY, Surname TEXT, Language TEXT, "
                       "TelHome TEXT, TelWork TEXT, Cell TEXT)"),
        QStringLiteral("CREATE TABLE Patient (PetNumber INTEGER PRIMARY KEY, AccountNumber INTEGER, Name TEXT)"),
        QStringLiteral("CREATE TABLE Operators (Operator VARCHAR(40), Initials VARCHAR(3), "
                       "id VARCHAR(128) NOT NULL PRIMARY KEY, CodeTag VARCHAR(128) NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE TABLE SysInfo (%1, Tax1 DECIMAL(10,4), Tax2 DECIMAL(10,4))").arg(sysInfo.join(", ")),
        // initClass makes the receive-stock dialog, which reads the supplier list.
        QStringLiteral("CREATE TABLE Supply (Company TEXT)"),
    };
}

inline bool exec(const QString& statement, QString* why = nullptr)
{
    QSqlQuery q;
    if (q.exec(statement))
        return true;
    if (why)
        *why = statement + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Fresh settings in `settings`, the database as the default connection, the tables made.
inline bool prepare(TestDb& db, QString* why)
{
    settings = TestSupport::freshSettings();
    if (!db.makeDefault(settings)) {
        *why = QStringLiteral("no default connection");
        return false;
    }
    for (const QString& s : tableStatements())
        if (!exec(s, why))
            return false;
    return true;
}

// Deletes the object (which deletes the settings store) and clears both globals.
inline void release()
{
    delete utils;
    utils = nullptr;
    settings = nullptr;
}

} // namespace CoreFixture

// Opens the dialect, prepares the tables and settings; skips or fails like TESTDB_OPEN.
#define CORE_PREPARE(db, dialect)                                                             \
    do {                                                                                      \
        TESTDB_OPEN(db, dialect);                                                             \
        QString prepareWhy_;                                                                  \
        if (!CoreFixture::prepare(db, &prepareWhy_))                                          \
            QFAIL(qPrintable(prepareWhy_));                                                   \
    } while (0)

#endif

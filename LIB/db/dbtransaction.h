// One transaction over several statements: rolled back on destruction unless commit() was
// called and succeeded.
#ifndef DBTRANSACTION_H
#define DBTRANSACTION_H

#include <QSqlDatabase>
#include <QString>

class DbTransaction
{
public:
    explicit DbTransaction(QSqlDatabase db = QSqlDatabase::database());
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    bool isActive() const { return m_active; } // false when the transaction could not start
    bool commit();
    void rollback();
    QString errorText() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};

#endif

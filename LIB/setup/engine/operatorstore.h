// The writes of the operators page, without widgets. Codes are stored only as CodeHash hashes and
// never read back into a field; a code is refused when it verifies against another operator's
// stored value. Rights belong to the operator's name, matched exactly on every dialect (MariaDB
// compares text without regard to case; its statements compare the bytes).
#ifndef OPERATORSTORE_H
#define OPERATORSTORE_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "dbtransaction.h"

class QSqlQuery;

class OperatorStore
{
public:
    // True when the code verifies against the stored code of an operator other than the row
    // whose stored value is `except` (empty: every operator). *ok false when the read failed
    // (its query in *failed).
    static bool codeInUse(const QString& code, const QString& except, bool* ok, QSqlQuery* failed = nullptr);

    // The name of an operator other than the row whose stored value is `except` (empty: every
    // operator) that already has these initials, compared without blanks around them and
    // without regard to case (the sales carry only the initials, and MariaDB compares them
    // without regard to case); empty when none has. *ok false when the read failed.
    static QString initialsHolder(const QString& initials, const QString& except, bool* ok, QSqlQuery* failed = nullptr);
    // The message that refuses initials held by `holder`.
    static QString initialsInUseText(const QString& initials, const QString& holder);

    struct Operator {
        QString name;
        QString initials;
        QString code; // as typed; stored as its hash
        bool diary = true;
        double commission = 0;
    };
    // The operator with its full grant ((class, description) pairs in order), in one transaction.
    // create and update refuse (DbWork::fail, caption "New User" / "Update User") initials
    // that another operator has; they lock every Operators row before they look, so two
    // operator writes at once pass the check one after the other and the second is refused.
    static TxResult create(const Operator& op, const QList<QPair<QString, QString>>& grant,
                           QSqlDatabase db = QSqlDatabase::database());
    // Rewrites the operator's row found by its stored code; an empty op.code keeps the code.
    static TxResult update(const QString& storedCode, const Operator& op, QSqlDatabase db = QSqlDatabase::database());
    // Deletes the rights of that name and the row of that stored code, in one transaction.
    static TxResult remove(const QString& name, const QString& storedCode);

    // The reads and writes of the page's lists. A failed statement leaves its query in *failed.
    // Every operator's name, as stored.
    static bool names(QStringList* names, QSqlQuery* failed = nullptr);
    // What the page shows of the operator of that name (never the code itself).
    struct Details {
        QString storedCode; // the stored hash: the row's key for update and remove
        QString initials;
        bool diary = false;
        QString commission; // as stored
    };
    // *found false when no operator has that name.
    static bool details(const QString& name, Details* details, bool* found, QSqlQuery* failed = nullptr);
    // The operator's rights ((class, description) pairs) in the order they were given.
    static bool rights(const QString& name, QList<QPair<QString, QString>>* rights, QSqlQuery* failed = nullptr);
    // Whether the operator has that right; *ok false when the read failed.
    static bool hasRight(const QString& name, const QString& cls, const QString& description, bool* ok,
                         QSqlQuery* failed = nullptr);
    // Gives the right (an operator name that is empty is refused, nothing stored) / takes it away.
    static bool grant(const QString& name, const QString& cls, const QString& description, QSqlQuery* failed = nullptr);
    static bool revoke(const QString& name, const QString& cls, const QString& description,
                       QSqlQuery* failed = nullptr);
};

#endif

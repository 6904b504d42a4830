// Tax, rounding and balances: the money operations over the practice's rates, the document
// mode, the cash-rounding setting and the account ledger (Journal). The arithmetic is Money's.
#include "utility.h"

#include <QSettings>
#include <QSqlQuery>
#include <QVariant>

#include "dbreconnect.h"
#include "money.h"
#include "utilityrecords.h"

double Utility::calcTax(double amount, double rate)
{
    return Money::calcTax(amount, rate, documentMode == 2);
}

double Utility::lessTax(double amount, double rate1, double rate2)
{
    return Money::lessTax(amount, rate1, rate2);
}

double Utility::getTax1()
{
    return tax1;
}

double Utility::getTax2()
{
    return tax2;
}

double Utility::getRounding(double* amount)
{
    QSettings* s = store();
    const QString step = s ? s->value(QStringLiteral("/Global/Rounding"), QStringLiteral("0")).toString()
                           : QStringLiteral("0");
    return Money::cashRounding(amount, Money::roundingStep(step), documentMode == 2);
}

double Utility::getBalBF(int account, bool withInterest)
{
    // A read that met a lost connection runs once more on the reopened one.
    QSqlQuery query;
    if (!Db::select(query, Money::balanceStatement(withInterest), {account})) {
        showDBError(query);
        return 0;
    }
    if (!query.next() || query.value(0).isNull())
        return 0;
    // The sum is cents; a dialect that adds binary doubles (SQLite) must not shift it.
    return Money::nearestCents(query.value(0).toDouble());
}

double Utility::getBalBF(int account, int invoice)
{
    const double balance = getBalBF(account, true);
    double amount = 0;
    double rounding = 0;
    bool found = false;
    StoreError failed;
    if (!UtilityRecords::invoiceEntry(account, invoice, &amount, &rounding, &found, &failed)) {
        showDBError(failed.error, failed.statement);
        return balance;
    }
    if (!found)
        return balance;
    return Money::nearestCents(balance - (amount - rounding));
}

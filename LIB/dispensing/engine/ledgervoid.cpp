#include "ledgervoid.h"

#include <QList>
#include <QSqlQuery>

#include "accountguard.h"
#include "dispensestore.h"
#include "ledgerrules.h"
#include "storedtext.h"

namespace {
// The conditional statement: changes the document's code while it is still live. False when it
// failed; *changed is false when the document was not live.
bool markVoid(DbWork& w, LedgerVoid::Kind kind, int number, bool* changed)
{
    int rows = 0;
    const LedgerCode::Code live = LedgerVoid::live(kind);
    if (!w.exec(QStringLiteral("UPDATE Journal SET Description=%1 WHERE MyNumber=? AND %2")
                    .arg(LedgerRules::literal(LedgerCode::voided(live)), LedgerRules::is(live)),
                {number}, &rows))
        return false;
    *changed = rows > 0;
    return true;
}
} // namespace

LedgerCode::Code LedgerVoid::live(Kind kind)
{
    return kind == InvoiceDocument ? LedgerCode::Invoice
        : kind == ReturnDocument   ? LedgerCode::Return
                                   : LedgerCode::Receipt;
}

QString LedgerVoid::liveCode(Kind kind)
{
    return LedgerCode::text(live(kind));
}

QString LedgerVoid::voidCode(Kind kind)
{
    return LedgerCode::text(LedgerCode::voided(live(kind)));
}

TxResult LedgerVoid::voidWithStock(Kind kind, int number)
{
    return Db::transact([&](DbWork& w) {
        // The document's ledger row first, then its account (held against a merge or purge).
        QSqlQuery row;
        if (!w.exec(row, w.forUpdate(QStringLiteral("SELECT AccountNumber FROM Journal WHERE MyNumber=? AND Description=?")),
                {number, liveCode(kind)}))
            return false;
        if (!row.next())
            return w.abort();
        const int account = row.value(0).toInt();
        row.finish();
        if (!AccountGuard::hold(w, account))
            return false;
        bool changed = false;
        if (!markVoid(w, kind, number, &changed))
            return false;
        if (!changed)
            return w.abort();
        // A voided invoice is paid by nobody: a receipt that paid it no longer names it, and
        // its money stays on the account as credit (as the balance, which leaves the voided row
        // out, already shows).
        if (kind == InvoiceDocument
            && !w.exec(QStringLiteral(
                           "UPDATE Journal SET CrossRef=0 WHERE MyNumber=? AND Description=? AND AccountNumber=?"),
                       {number, voidCode(kind), account}))
            return false;
        QSqlQuery items;
        if (!w.exec(items, QStringLiteral("SELECT Category,Code,Quantity FROM InvoiceItem WHERE InvoiceNumber=?"), {number}))
            return false;
        QList<DispenseStore::Line> lines;
        while (items.next()) {
            DispenseStore::Line line;
            line.category = Db::storedText(items.value(0)).trimmed();
            line.code = Db::storedText(items.value(1)).trimmed();
            line.quantity = items.value(2).toDouble();
            lines << line;
        }
        items.finish();
        return DispenseStore::changeStock(w, lines, +1, DispenseStore::EveryPriceList);
    });
}

TxResult LedgerVoid::voidReceipt(int number)
{
    return Db::transact([&](DbWork& w) {
        // The receipt's ledger row, locked, names the account whose rows it paid.
        QSqlQuery row;
        if (!w.exec(row,
                    w.forUpdate(QStringLiteral("SELECT AccountNumber FROM Journal WHERE MyNumber=? AND ")
                                + LedgerRules::is(LedgerCode::Receipt)),
                    {number}))
            return false;
        QList<int> accounts;
        while (row.next()) {
            const int account = row.value(0).toInt();
            if (!accounts.contains(account))
                accounts << account;
        }
        row.finish();
        if (accounts.isEmpty())
            return w.abort();
        for (const int account : accounts)
            if (!AccountGuard::hold(w, account))
                return false;
        bool changed = false;
        if (!markVoid(w, ReceiptDocument, number, &changed))
            return false;
        if (!changed)
            return w.abort();
        for (const int account : accounts) {
            if (!w.exec(QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE AccountNumber=? AND CrossRef=? AND ")
                            + LedgerRules::charge(),
                        {account, number}))
                return false;
        }
        return true;
    });
}

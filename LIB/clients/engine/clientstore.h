// The Owner row of one client, without widgets: read as a plain record, looked up by its home
// number, added with its "Merchandise" pseudo-patient and its opening journal row "CR", and
// corrected. The client page collects the fields into a Record, calls these and shows the
// outcome (Utility::showTxError for a failed write, DialogSeam for a refusal).
//
// Texts are plain: the surname is decoded on the way out (Utility::rot13) and stored as typed;
// every text is stored trimmed and never NULL. The three discounts travel in the notation of
// the page's discount fields (the number locale of Utility) and are stored as plain decimal text
// by the discount rule of TypedNumber; a discount outside 0 to 100 is refused before anything is
// written.
//
// Writes run in one transaction of the transaction layer (Db::transact, retried on deadlock or
// busy) on the default connection, and keep the lock order at the head of accountguard.h: an
// update first takes the Owner row (AccountGuard), so a client merged or purged at another
// station meanwhile is refused (nothing is stored) instead of the update passing with no row
// changed.
#ifndef CLIENTSTORE_H
#define CLIENTSTORE_H

#include <QString>

#include "dbtransaction.h"
#include "storeerror.h"

class ClientStore
{
public:
    struct Record {
        QString surname; // plain text
        QString initials, title, physical, postal, email, idno, telHome, telWork, cell, notes, vatNo;
        bool badDebt = false;
        bool altLanguage = false; // the statement in the second language
        bool interest = true;
        bool popia = true;
        bool handedOver = false;
        bool midMonth = false; // statements at mid month instead of the end of the month
        // As typed into the discount fields; a read gives them with two decimals.
        QString discount = QStringLiteral("0.00");
        QString medDiscount = QStringLiteral("0.00");
        QString servDiscount = QStringLiteral("0.00");
    };

    // The Owner row of the account. False when the statement failed (*error set); *found tells
    // whether the account has a row (the record is left alone when it has none).
    static bool read(int account, Record* record, bool* found, StoreError* error = nullptr);

    // The client already on file with a home number (the duplicate-telephone test): the stored
    // number equal to the trimmed text. False when the statement failed (*error set).
    struct HomeNumberHolder {
        QString title;
        QString initials;
        QString surname; // plain text
        int account = -1;
    };
    static bool findHomeNumber(const QString& number, HomeNumberHolder* holder, bool* found,
                               StoreError* error = nullptr);

    // The rules a record must pass before it is stored (the discounts); false with *message,
    // the text to show, when one is refused.
    static bool check(const Record& record, QString* message);

    // A new client (Owner, "Merchandise" patient and "CR" journal row in one transaction), dated
    // by the clock's today; *account gets its number (-1 unless committed). A refused record
    // comes back as a failed result with that message and tries 0, without a transaction.
    // `satellite`: the station's "/Global/DBSatellite" is "Y".
    static TxResult insert(const Record& record, bool satellite, int* account);
    // The Owner row of the account rewritten from the record; refused as above, and failed with
    // AccountGuard's caption and text when the account is gone.
    static TxResult update(int account, const Record& record, bool satellite);

    // True when the result is a refusal of check() (no transaction ran).
    static bool isRefusal(const TxResult& result) { return result.isRefusal(); }
};

#endif

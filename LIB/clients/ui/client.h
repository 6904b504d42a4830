// The client page: one client (a row of Owner) shown, corrected ("F6 Update") or added
// ("F7 New"). A new client is stored with its "Merchandise" pseudo-patient and its opening
// journal row "CR", all three in one transaction. The host hears of a change through
// updateDB() and of a new client through newUpdateDB(account).
#ifndef CLIENT_H
#define CLIENT_H

#include <QColor>

#include "clientgui.h"
#include "clientstore.h"

class Client : public ClientGui
{
    Q_OBJECT

public:
    explicit Client(QWidget* parent = nullptr, const char* name = nullptr);
    ~Client() override;

    // Shows the Owner row of the account; the page stays as it was when there is none.
    void fillInDetails(int account);
    // The fields as a record of the store, and a record shown in the fields.
    ClientStore::Record record() const;
    void showRecord(const ClientStore::Record& record);

    // The client already on file with a home number (the duplicate-telephone test).
    using HomeNumberHolder = ClientStore::HomeNumberHolder;
    // Looks the home number up as stored (exact equality of the trimmed text). False when the
    // statement failed (the error was shown); *found tells whether a client holds it.
    static bool findHomeNumber(const QString& number, HomeNumberHolder* holder, bool* found);

    // The stores behind "F7 New" and "F6 Update", without the checks and questions: the page's
    // fields become a new client (Owner, "Merchandise" and "CR" rows in one transaction; the
    // new account number, or -1 after a failure, which was shown), or the row of the account.
    // Neither emits a signal.
    int storeNewClient();
    bool storeClient(int account);

    // The e-mail test: the whole text is an address (letter case ignored).
    static bool isEmailAddress(const QString& text);
    // The background of a marked field, and whether a field shows it.
    static QColor markColour() { return QColor(255, 200, 200); }
    static bool isMarked(const QWidget* field);

    // "/Global/DBSatellite" is "Y" (read when the page is built).
    bool satellite = false;

public slots:
    void clearAll();
    void newClient();
    void updateClient();
    void validateEmail(const QString& text);

signals:
    void updateDB();
    void newUpdateDB(int account);

private:
    // The fields as a record; false (the message shown under the caption) when the store's
    // rules refuse it (a discount).
    bool readRecord(ClientStore::Record* record, const QString& caption);
    // A write's outcome shown: a refusal under the caption, a failure as the database gave it.
    void showFailure(const TxResult& result, const QString& caption);
    // The checks common to both stores (informal entry, required fields, e-mail address);
    // false when the operation stops (the message was shown).
    bool checkFields(bool isNew, const QString& caption);
    void mark(QWidget* field, bool on);
};

#endif

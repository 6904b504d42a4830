// The SMS sender: an outside program started once per message with exactly three arguments,
// the cleaned cell number, the URL-encoded text and the message id, in the install folder;
// exit status 0 means sent, anything else (also a program that cannot start, crashes or hangs
// past the time limit) means failed. What the program does with a message is not ours; the
// suite ships none.
//
// Number cleaning: the database removes every run of ASCII letters, ".", ",", "(", ")" and
// blanks from Owner.Cell (numberColumn()); the rest is done here (cleanNumber()).
#ifndef SMSSENDER_H
#define SMSSENDER_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

class SmsSender
{
public:
    // The select expression of the cleaned number column for the suite's driver name.
    // PostgreSQL's regexp_replace replaces only the first match unless told "g".
    static QString numberColumn(const QString& driver);
    static QString numberColumn(); // "/Global/DBDriver"

    // Steps after the database: fewer than 7 characters is no usable number (empty result);
    // a leading "0" becomes the prefix; blanks and "-" are removed.
    static QString cleanNumber(const QString& fromDatabase, const QString& prefix);
    static QString cleanNumber(const QString& fromDatabase); // prefix "/Global/smsPrefix"
    static constexpr int shortestNumber = 7;

    // The text as the sender receives it: UTF-8 bytes, everything but ASCII letters, digits and
    // "-._~" written as "%" and two upper-case hex digits.
    static QByteArray encode(const QString& text);
    // The send time in seconds since 1970 UTC followed by the key's digits.
    static QString messageId(const QDateTime& when, int key);

    // "/Global/smsApp" (default the install folder's "android_pelmo.bat"), read afresh.
    static QString program();

    // Sends one message now; true when the sender exited with status 0.
    static bool send(const QString& number, const QString& text, int key);

    // The station's beep after a failed message; tests count it.
    static void beep();
    static void setBeeper(std::function<void()> beeper); // empty: the system beep
};

#endif

// The payment service's verification request over HTTPS (libcurl's easy interface), and the
// reading of its reply; no widgets.
//
// One request asks whether a payment arrived for an invoice: GET https://<host>/snapscan/verify
// ?merchant=<merchant>&id=<invoice> (both values percent-encoded), with the headers
// "Accept: */*" and "Content-Type: application/x-www-form-urlencoded", the user agent
// "Clinova", no body; one check of several invoices takes at most 40 seconds in all, off the
// window's thread, and can be cancelled. The peer's certificate and its host name are always
// verified (against the system's certificates, or the CA file a test names). The reply body is
// kept up to 64 KiB; a longer reply ends the transfer.
//
// Statuses: 400 wrong merchant data; 404 no payment for the invoice; 200 a JSON object whose
// "status" is "pending", "completed" (with "total_amount" in cents and "auth_code") or another
// value (failed). Every other status, a transfer that failed (status 0) and a 200 body that
// cannot be used are communication errors.
#ifndef SNAPSCANSERVICE_H
#define SNAPSCANSERVICE_H

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>

class SnapScanService
{
public:
    struct Reply {
        long status = 0;
        QByteArray body;
    };
    enum Outcome { NoPayment, MerchantRefused, CommunicationError, Pending, Completed, Failed };
    struct Verdict {
        Outcome outcome = CommunicationError;
        long status = 0;
        double amount = 0;   // Completed: the amount paid in currency units (whole cents)
        QString authCode;    // Completed: the service's authorisation code
    };

    // The request address; an empty host gives an empty address.
    static QString requestUrl(const QString& host, const QString& merchant, int invoice);
    // Sends one request and waits for its reply (false when no transfer handle could be made),
    // at most until the deadline (a deadline already passed sends nothing: status 0) and
    // until *cancel turns true (checked while the transfer runs). Runs on any thread: every
    // call has its own transfer handle.
    static bool ask(const QString& url, Reply* reply, const QDeadlineTimer& deadline,
                    const std::atomic<bool>* cancel = nullptr);
    // As ask() with one limit of its own.
    static bool ask(const QString& url, Reply* reply);
    // As ask(), on a thread of its own, while the calling thread's events go on (the window
    // repaints and takes the Cancel of its progress dialog). Returns when the request ended.
    static bool askAside(const QString& url, Reply* reply, const QDeadlineTimer& deadline,
                         const std::atomic<bool>* cancel);
    static Verdict judge(const Reply& reply);

    // The one limit of a whole check, however many invoices it asks about: 40 seconds.
    static int timeoutSeconds() { return 40; }
    static int timeLimitMs();
    static void setTimeLimitMs(int msecs); // tests: a shorter limit; 0 or less restores 40 s
    static int replyLimit() { return 64 * 1024; }
    // Test side: the CA file to trust in place of the system's certificates (empty: the
    // system's).
    static void setCaFile(const QString& path);
    static QString caFile();
};

#endif

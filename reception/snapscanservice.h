// The payment service's verification request over HTTPS (libcurl's easy interface), and the
// reading of its reply; no widgets.
//
// One request asks whether a payment arrived for an invoice: GET https://<host>/snapscan/verify
// ?merchant=<merchant>&id=<invoice> (both values percent-encoded), with the headers
// "Accept: */*" and "Content-Type: application/x-www-form-urlencoded", the user agent
// "Clinova", no body, at most 40 seconds. The peer's certificate and its host name are always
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
#include <QString>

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
    // Sends one request and waits for its reply (false when no transfer handle could be made).
    static bool ask(const QString& url, Reply* reply);
    static Verdict judge(const Reply& reply);

    static int timeoutSeconds() { return 40; }
    static int replyLimit() { return 64 * 1024; }
    // Test side: the CA file to trust in place of the system's certificates (empty: the
    // system's).
    static void setCaFile(const QString& path);
    static QString caFile();
};

#endif

#include "snapscanservice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <curl/curl.h>

namespace {
QString& trustedCaFile()
{
    static QString path;
    return path;
}

struct Body {
    QByteArray data;
    bool tooLong = false;
};

size_t snapScanWriteCallback(char* data, size_t size, size_t count, void* target)
{
    auto* body = static_cast<Body*>(target);
    const size_t bytes = size * count;
    if (body->data.size() + qint64(bytes) > SnapScanService::replyLimit()) {
        body->tooLong = true;
        return 0; // ends the transfer
    }
    body->data.append(data, qsizetype(bytes));
    return bytes;
}
int snapScanProgressCallback(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(data);
    return cancel && *cancel ? 1 : 0; // non-zero ends the transfer
}

int& timeLimit()
{
    static int msecs = SnapScanService::timeoutSeconds() * 1000;
    return msecs;
}
} // namespace

void SnapScanService::setCaFile(const QString& path)
{
    trustedCaFile() = path;
}

QString SnapScanService::caFile()
{
    return trustedCaFile();
}

QString SnapScanService::requestUrl(const QString& host, const QString& merchant, int invoice)
{
    const QString server = host.trimmed();
    if (server.isEmpty())
        return QString();
    return QStringLiteral("https://") + server + QStringLiteral("/snapscan/verify?merchant=")
        + QString::fromLatin1(QUrl::toPercentEncoding(merchant)) + QStringLiteral("&id=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(invoice)));
}

int SnapScanService::timeLimitMs()
{
    return timeLimit();
}

void SnapScanService::setTimeLimitMs(int msecs)
{
    timeLimit() = msecs > 0 ? msecs : timeoutSeconds() * 1000;
}

bool SnapScanService::ask(const QString& url, Reply* reply)
{
    return ask(url, reply, QDeadlineTimer(timeLimitMs()));
}

bool SnapScanService::askAside(const QString& url, Reply* reply, const QDeadlineTimer& deadline,
                               const std::atomic<bool>* cancel)
{
    // libcurl's global set-up is done once, here on the calling thread, before any worker.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(curlReady);
    bool made = true;
    std::atomic<bool> done{false};
    QThread* worker = QThread::create([&] {
        made = ask(url, reply, deadline, cancel);
        done = true;
    });
    // The calling thread handles its events until the request ended: the worker's end wakes
    // it, and a short timer does so in any case. (Not a nested QEventLoop: one would return at
    // once once the application has been asked to quit.)
    QObject waker;
    QObject::connect(worker, &QThread::finished, &waker, [] {}, Qt::QueuedConnection);
    QTimer tick;
    tick.start(100);
    worker->start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    worker->wait();
    delete worker;
    return made;
}

bool SnapScanService::ask(const QString& url, Reply* reply, const QDeadlineTimer& deadline,
                          const std::atomic<bool>* cancel)
{
    reply->status = 0;
    reply->body.clear();
    const qint64 left = deadline.remainingTime();
    if (left == 0 || (cancel && *cancel))
        return true; // no time left: no reply, as a transfer that timed out
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    Body body;
    const QByteArray address = url.toUtf8();
    const QByteArray ca = QFile::encodeName(trustedCaFile());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Clinova");
    // What is left of the check's one limit (never 0, which would mean no limit).
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left < 0 ? timeLimitMs() : qMax<qint64>(left, 1)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(left < 0 ? timeLimitMs() : qMax<qint64>(left, 1)));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Cancel: the transfer asks about it at least once a second, also while the peer is silent.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, snapScanProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, snapScanWriteCallback);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTPS));
#endif
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    reply->status = status;
    // A reply that did not arrive whole (cut off, over the limit) is no reply to read.
    if (result == CURLE_OK && !body.tooLong)
        reply->body = body.data;
    return true;
}

SnapScanService::Verdict SnapScanService::judge(const Reply& reply)
{
    Verdict v;
    v.status = reply.status;
    if (reply.status == 400) {
        v.outcome = MerchantRefused;
        return v;
    }
    if (reply.status == 404) {
        v.outcome = NoPayment;
        return v;
    }
    v.outcome = CommunicationError;
    if (reply.status != 200)
        return v; // only a 200 body is an answer
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (!document.isObject())
        return v;
    const QJsonObject object = document.object();
    const QJsonValue status = object.value(QStringLiteral("status"));
    if (!status.isString())
        return v;
    const QString state = status.toString();
    if (state == QLatin1String("pending")) {
        v.outcome = Pending;
        return v;
    }
    if (state != QLatin1String("completed")) {
        v.outcome = Failed;
        return v;
    }
    const QJsonValue total = object.value(QStringLiteral("total_amount"));
    const QJsonValue code = object.value(QStringLiteral("auth_code"));
    if (!total.isDouble() || !std::isfinite(total.toDouble()))
        return v;
    if (code.isString() && !code.toString().isEmpty())
        v.authCode = code.toString();
    else if (code.isDouble())
        v.authCode = QString::number(qint64(code.toDouble()));
    else
        return v;
    v.amount = std::trunc(total.toDouble()) / 100.0;
    v.outcome = Completed;
    return v;
}

/*
 * Turns a code into one text holding the scheme, iteration count, salt and derived key, and checks
 * a code later by deriving again from those stored parts. Hashing and checking both go through
 * codeBytes() and pbkdf2Sha256(), so they work on the same bytes. A stored text that parse()
 * refuses is compared as plain text instead. firstMatch() spreads verify() over threads that share
 * two atomic numbers and gives the lowest matching index.
 */
#include "codehash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {
const QLatin1String scheme("pbkdf2-sha256");

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects every differing bit: 0x41 against 0x43 leaves 0x02 here, and no later pair can
    // clear it.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QByteArray codeBytes(const QString& code)
{
    // Changing the trimming or the encoding would make existing hashes fail for the codes it
    // affects.
    return code.trimmed().toUtf8();
}

struct Parsed {
    bool ok = false;
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

Parsed parse(const QString& stored)
{
    // Callers must test ok before reading the rest: a refused text can leave iterations already
    // set.
    Parsed p;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != scheme)
        return p;
    bool ok = false;
    p.iterations = parts.at(1).toInt(&ok);
    if (!ok || p.iterations < 1 || p.iterations > 10000000)
        return p;
    // Without the abort option the decoder skips bad characters, and a damaged text would yield a
    // different salt instead of being refused.
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.isEmpty())
        return p;
    p.salt = salt.decoded;
    p.key = key.decoded;
    p.ok = true;
    return p;
}
} // namespace

bool CodeHash::isBlank(const QString& code)
{
    return code.trimmed().isEmpty();
}

QByteArray CodeHash::pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength)
{
    if (iterations < 1 || keyLength < 1)
        return QByteArray();
    QByteArray out(keyLength, '\0');
    // OpenSSL writes keyLength bytes straight into out, so it must have its full size beforehand;
    // a result of 1 means success.
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), keyLength, reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

QString CodeHash::hashWithSalt(const QString& code, const QByteArray& salt, int iterations)
{
    if (isBlank(code) || salt.isEmpty() || iterations < 1)
        return QString();
    const QByteArray key = pbkdf2Sha256(codeBytes(code), salt, iterations, 32);
    if (key.isEmpty())
        return QString();
    return scheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

QString CodeHash::hash(const QString& code, int iterations)
{
    // bounded(256) gives 0 to 255, so a salt byte can take any value.
    QByteArray salt(16, '\0');
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < salt.size(); ++i)
        salt[i] = char(random->bounded(256));
    return hashWithSalt(code, salt, iterations);
}

bool CodeHash::isHash(const QString& stored)
{
    return parse(stored).ok;
}

bool CodeHash::verify(const QString& code, const QString& stored)
{
    if (isBlank(code))
        return false;
    const Parsed p = parse(stored);
    if (!p.ok) // a legacy clear code
        return !isBlank(stored) && sameBytes(codeBytes(code), codeBytes(stored));
    // Asks for as many bytes as the stored key has. A failed derivation gives an empty array,
    // which cannot equal p.key because parse() refuses empty keys.
    return sameBytes(pbkdf2Sha256(codeBytes(code), p.salt, p.iterations, p.key.size()), p.key);
}

int CodeHash::firstMatch(const QString& code, const QStringList& stored)
{
    const int count = int(stored.size());
    if (count == 0 || isBlank(code))
        return -1;
    // hardware_concurrency() may return 0 when the number is unknown; that counts as one core.
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = std::min(count, hardware);
    if (workers == 1) {
        for (int i = 0; i < count; ++i)
            if (verify(code, stored.at(i)))
                return i;
        return -1;
    }
    // Each worker takes the next unverified value; once a match is known, values after it
    // need no verifying, those before it still do (an earlier one may match too).
    std::atomic<int> next{0};
    std::atomic<int> found{count};
    auto work = [&] {
        for (;;) {
            const int i = next.fetch_add(1);
            if (i >= count || i >= found.load())
                return;
            if (verify(code, stored.at(i))) {
                int seen = found.load();
                // A failed exchange reloads seen, so the loop goes on only while i is still lower.
                // If 5 is recorded before 3, then 3 replaces it; if 3 came first, 5 gives up.
                while (i < seen && !found.compare_exchange_weak(seen, i)) {
                }
            }
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers - 1));
    for (int t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so all must end before it returns, and
    // before found is final.
    for (std::thread& t : threads)
        t.join();
    const int match = found.load();
    return match < count ? match : -1;
}

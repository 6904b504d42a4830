/*
 * Hashes and checks single codes, and also finds which of many operators a code belongs to with
 * few slow derivations. tag() derives a second key from the code with a salt that operators share.
 * findOperator() groups operators by that salt and iteration count, derives one key for each
 * group, and verifies the stored hash only where the tag key agrees or no valid tag exists. A tag
 * alone is thus never a match; verify() has the last word.
 */
#include "codehash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <QHash>

#include <algorithm>
#include <functional>
#include <atomic>
#include <thread>
#include <vector>

namespace {
const QLatin1String scheme("pbkdf2-sha256");

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Must come before the loop, which reads b at indexes bounded by the size of a.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QByteArray codeBytes(const QString& code)
{
    // Hashes, checks and tags all take their bytes from here, so " 12 " and "12" are the same code
    // to each of them.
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
    Parsed p;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != scheme)
        return p;
    bool ok = false;
    p.iterations = parts.at(1).toInt(&ok);
    // The upper limit bounds the work one stored text can ask of verify(); 10000000 itself still
    // passes.
    if (!ok || p.iterations < 1 || p.iterations > 10000000)
        return p;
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
    // 32 bytes is one full SHA-256 output. A longer key would need further PBKDF2 blocks, each
    // costing all the iterations again.
    const QByteArray key = pbkdf2Sha256(codeBytes(code), salt, iterations, 32);
    if (key.isEmpty())
        return QString();
    return scheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

QString CodeHash::hash(const QString& code, int iterations)
{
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
    return sameBytes(pbkdf2Sha256(codeBytes(code), p.salt, p.iterations, p.key.size()), p.key);
}

int CodeHash::firstMatch(const QString& code, const QStringList& stored)
{
    const int count = int(stored.size());
    if (count == 0 || isBlank(code))
        return -1;
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    // No more workers than values, so a single stored value is verified without starting a thread.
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
    // Starting at count means "no match yet": no valid index is held back by the test against
    // found.
    std::atomic<int> found{count};
    auto work = [&] {
        for (;;) {
            const int i = next.fetch_add(1);
            // Indexes are handed out in rising order and found only falls, so a worker past found
            // has nothing useful left to take and can end.
            if (i >= count || i >= found.load())
                return;
            if (verify(code, stored.at(i))) {
                int seen = found.load();
                while (i < seen && !found.compare_exchange_weak(seen, i)) {
                }
            }
        }
    };
    std::vector<std::thread> threads;
    // The calling thread is a worker too: 8 workers need 7 new threads.
    threads.reserve(size_t(workers - 1));
    for (int t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    const int match = found.load();
    return match < count ? match : -1;
}

namespace {
const QLatin1String tagScheme("tag1");

struct ParsedTag {
    bool ok = false;
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
    // The salt of the hash the tag was made for, which ties the two together without any
    // derivation.
    QByteArray hashSalt;
};

ParsedTag parseTag(const QString& tag)
{
    ParsedTag t;
    const QStringList parts = tag.split(QLatin1Char('$'));
    if (parts.size() != 5 || parts.at(0) != tagScheme)
        return t;
    bool ok = false;
    t.iterations = parts.at(1).toInt(&ok);
    if (!ok || t.iterations < 1 || t.iterations > 10000000)
        return t;
    // The order must follow the text: parts 2, 3 and 4 are the shared salt, the key and the hash's
    // salt.
    QByteArray* out[] = {&t.salt, &t.key, &t.hashSalt};
    for (int i = 0; i < 3; ++i) {
        const auto d = QByteArray::fromBase64Encoding(parts.at(i + 2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!d || d.decoded.isEmpty())
            return t;
        *out[i] = d.decoded;
    }
    t.ok = true;
    return t;
}

// Runs the jobs side by side on the machine's cores.
void runAll(const std::vector<std::function<void()>>& jobs)
{
    // Returns only when every job has ended, so callers may read the results at once. Jobs run in
    // no fixed order and must not write to the same place.
    const int count = int(jobs.size());
    const int workers = std::min(count, int(std::max(1u, std::thread::hardware_concurrency())));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            jobs[size_t(i)]();
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
}
} // namespace

QByteArray CodeHash::newTagSalt()
{
    QByteArray salt(16, '\0');
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < salt.size(); ++i)
        salt[i] = char(random->bounded(256));
    return salt;
}

QByteArray CodeHash::tagSalt(const QString& tag)
{
    const ParsedTag t = parseTag(tag);
    return t.ok ? t.salt : QByteArray();
}

QByteArray CodeHash::databaseTagSalt(const QList<Operator>& operators)
{
    QHash<QByteArray, int> counts;
    QByteArray best;
    int most = 0;
    for (const Operator& op : operators) {
        // A tag left over from an earlier hash has no say in which salt is chosen.
        if (!tagBelongsTo(op.tag, op.stored))
            continue;
        const QByteArray salt = tagSalt(op.tag);
        // A new salt starts at 0 in the hash table. On a tie the salt that reached the count first
        // stays: for A, B, B, A the result is B, since the second A only equals 2.
        const int n = ++counts[salt];
        if (n > most) {
            most = n;
            best = salt;
        }
    }
    return most > 0 ? best : newTagSalt();
}

QString CodeHash::tag(const QString& code, const QString& stored, const QByteArray& databaseSalt)
{
    const Parsed p = parse(stored);
    if (isBlank(code) || !p.ok || databaseSalt.isEmpty())
        return QString();
    // Uses the stored hash's iteration count, because tagBelongsTo() rejects a tag whose count
    // differs.
    const QByteArray key = pbkdf2Sha256(codeBytes(code), databaseSalt, p.iterations, 32);
    if (key.isEmpty())
        return QString();
    return tagScheme + QLatin1Char('$') + QString::number(p.iterations) + QLatin1Char('$')
        + QString::fromLatin1(databaseSalt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(p.salt.toBase64());
}

bool CodeHash::tagBelongsTo(const QString& tag, const QString& stored)
{
    if (tag.isEmpty())
        return false;
    const ParsedTag t = parseTag(tag);
    if (!t.ok)
        return false;
    const Parsed p = parse(stored);
    // hash() draws a new salt each time, so even storing the same code again leaves the old tag
    // without effect.
    return p.ok && p.salt == t.hashSalt && p.iterations == t.iterations;
}

int CodeHash::findOperator(const QString& code, const QList<Operator>& operators)
{
    const int count = int(operators.size());
    if (count == 0 || isBlank(code))
        return -1;
    // The operators with a valid tag, by (database salt, iterations); the others are verified
    // against their hash as firstMatch does.
    struct Group {
        QByteArray salt;
        int iterations = 0;
        // Runs parallel to keys: keys[k] is the tag key of the operator at index members[k].
        QList<int> members;
        QList<QByteArray> keys;
        QByteArray computed;
    };
    std::vector<Group> groups;
    QList<int> untagged;
    for (int i = 0; i < count; ++i) {
        const Operator& op = operators.at(i);
        const ParsedTag t = tagBelongsTo(op.tag, op.stored) ? parseTag(op.tag) : ParsedTag();
        if (!t.ok) {
            untagged << i;
            continue;
        }
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& x) { return x.salt == t.salt && x.iterations == t.iterations; });
        if (g == groups.end()) {
            groups.push_back(Group{t.salt, t.iterations, {}, {}, {}});
            // push_back may move the elements, so the iterator has to be taken again.
            g = groups.end() - 1;
        }
        g->members << i;
        g->keys << t.key;
    }
    // With no valid tag there is nothing to share. stored keeps the operators' order, so the index
    // from firstMatch() is also the operator's index.
    if (groups.empty()) {
        QStringList stored;
        for (const Operator& op : operators)
            stored << op.stored;
        return firstMatch(code, stored);
    }
    // First round, side by side: each group's key and each untagged operator's hash.
    const QByteArray bytes = codeBytes(code);
    // Elements are char because vector<bool> packs several flags into one byte, and threads
    // setting neighbouring flags would then collide.
    std::vector<char> matched(size_t(count), 0);
    std::vector<std::function<void()>> jobs;
    // The jobs keep references to the groups, so the vector must not grow from here on.
    for (Group& g : groups)
        jobs.push_back([&g, &bytes] { g.computed = pbkdf2Sha256(bytes, g.salt, g.iterations, 32); });
    // i is captured by value since it changes with each turn; the locals held by reference outlive
    // the jobs because runAll() waits.
    for (int i : std::as_const(untagged))
        jobs.push_back([&, i] { matched[size_t(i)] = verify(code, operators.at(i).stored) ? 1 : 0; });
    // Has to finish before the second round, which reads each computed key.
    runAll(jobs);
    // Second round: the hashes of the operators whose tag matched.
    jobs.clear();
    for (const Group& g : groups) {
        if (g.computed.isEmpty())
            continue;
        // With 40 operators in one group and one agreeing tag, this adds one verification to the
        // group's one derivation, instead of up to 40. Operators with the same code all agree and
        // are all verified.
        for (int k = 0; k < g.members.size(); ++k) {
            if (!sameBytes(g.computed, g.keys.at(k)))
                continue;
            const int i = g.members.at(k);
            jobs.push_back([&, i] { matched[size_t(i)] = verify(code, operators.at(i).stored) ? 1 : 0; });
        }
    }
    if (!jobs.empty())
        runAll(jobs);
    // Scanning in index order makes the lowest match win, whichever round or thread found it.
    for (int i = 0; i < count; ++i)
        if (matched[size_t(i)])
            return i;
    return -1;
}

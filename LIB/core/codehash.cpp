#include "codehash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {
const QLatin1String scheme("pbkdf2-sha256");

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QByteArray codeBytes(const QString& code)
{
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
    QByteArray out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        QByteArray index(4, '\0');
        index[0] = char((block >> 24) & 0xff);
        index[1] = char((block >> 16) & 0xff);
        index[2] = char((block >> 8) & 0xff);
        index[3] = char(block & 0xff);
        mac.reset();
        mac.addData(salt);
        mac.addData(index);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t.at(j) ^ u.at(j));
        }
        out += t;
    }
    return out.left(keyLength);
}

QString CodeHash::hashWithSalt(const QString& code, const QByteArray& salt, int iterations)
{
    if (isBlank(code) || salt.isEmpty() || iterations < 1)
        return QString();
    const QByteArray key = pbkdf2Sha256(codeBytes(code), salt, iterations, 32);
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

// Operator codes are kept only as salted hashes.
//
// Stored form (one text, at most 100 characters, fits Operators.id):
//   "pbkdf2-sha256$" <iterations> "$" <salt, Base64> "$" <key, Base64>
// with PBKDF2-HMAC-SHA256 (RFC 8018), a 16-byte random salt and a 32-byte key, e.g.
//   pbkdf2-sha256$10000$3q2+7w...==$kX0...=
// The code is taken without its leading and trailing blanks, as UTF-8 bytes; a code that is
// empty or all blank is never hashed or accepted.
//
// A stored value that is not of this form is a clear code from an old database: verify()
// compares it with the code as text, and the caller replaces it by hash() at its first
// successful use.
#ifndef CODEHASH_H
#define CODEHASH_H

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace CodeHash {
constexpr int defaultIterations = 10000;

// True when the code is empty or holds only white space.
bool isBlank(const QString& code);
// The stored form of the code with a new random salt; empty for a blank code.
QString hash(const QString& code, int iterations = defaultIterations);
// The stored form with a given salt (tests and checks).
QString hashWithSalt(const QString& code, const QByteArray& salt, int iterations = defaultIterations);
// True when the stored value is a hash of this format (as opposed to a legacy clear code).
bool isHash(const QString& stored);
// True when the code matches the stored value (hash or legacy clear code). Blank codes never match.
bool verify(const QString& code, const QString& stored);
// The index of the first stored value that the code matches, or -1. The values are verified
// side by side on the machine's cores, so a log-on among many operators costs about one
// verification; the answer is the same as verifying them one after the other.
int firstMatch(const QString& code, const QStringList& stored);
// PBKDF2-HMAC-SHA256 (OpenSSL's PKCS5_PBKDF2_HMAC); empty when it cannot be computed.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength);
}

#endif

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
#include <QList>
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

// Log-on lookup tags. Verifying the typed code against every operator's salted hash costs one
// slow verification per operator. Beside its hash (Operators.id) an operator may carry a tag
// (Operators.CodeTag):
//   "tag1$" <iterations> "$" <database salt, Base64> "$" <key, Base64> "$" <hash's salt, Base64>
// where key is PBKDF2-HMAC-SHA256 of the code with a random salt that all the tags of one
// database share (each tag carries it; a database's first tag draws it) and the same number of
// iterations as the hash. A log-on works the key out once for the database and compares it with
// every tag; only the operators whose tag matches have their own hash verified: two slow
// verifications whatever the number of operators. A tag is bound to the hash it was made with
// (the hash's salt): once the hash changes without the tag (a new code stored by any path) the
// tag counts as absent. Operators without a valid tag are verified against their hash, as
// before; the answer is the same as firstMatch's over the hashes.
// The tag is as slow to test as the hash; it only lets one guess be tested against every
// operator of the database at once (the database salt is shared), not across databases.
struct Operator {
    QString stored; // Operators.id
    QString tag;    // Operators.CodeTag (empty: none)
};
// A new random database salt for the first tag of a database.
QByteArray newTagSalt();
// The database salt of a valid tag (empty when the tag is not of the form).
QByteArray tagSalt(const QString& tag);
// The salt most of the operators' valid tags share, or a new one when none has a tag.
QByteArray databaseTagSalt(const QList<Operator>& operators);
// The tag of the code for the stored hash, with the database salt; empty for a blank code, a
// stored value that is not a hash or an empty salt.
QString tag(const QString& code, const QString& stored, const QByteArray& databaseSalt);
// True when the tag is of the form and was made for this stored hash.
bool tagBelongsTo(const QString& tag, const QString& stored);
// The index of the first operator whose code the typed code is, or -1 (the same answer as
// firstMatch over the stored values).
int findOperator(const QString& code, const QList<Operator>& operators);

// PBKDF2-HMAC-SHA256 (OpenSSL's PKCS5_PBKDF2_HMAC); empty when it cannot be computed.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength);
}

#endif

// The bank notes of the front desk: six notes, each a picture and a value. A fresh install ships
// the pictures of notes 1 to 5 in the install folder's "share/BankNotes"; until a picture is
// chosen for a note (its "/Global/BankNote<n>Logo" key is absent) the preferences editor and the
// payment page both take that note's installed picture and its default value.
#ifndef BANKNOTES_H
#define BANKNOTES_H

#include <QString>

namespace BankNotes {
constexpr int count = 6;
// "share/BankNotes" under the install folder.
QString folder(const QString& installDir);
// Note n (1 to 6): its installed picture ("ZA10.png" ... "ZA200.png"; note 6 has none, and a
// number out of range neither), and its default value (10, 20, 50, 100, 200, 0).
QString defaultPicture(int n, const QString& installDir);
double defaultValue(int n);
// The settings keys of note n: "/Global/BankNote<n>Logo" and "/Global/BankNote<n>Value".
QString logoKey(int n);
QString valueKey(int n);
}

#endif

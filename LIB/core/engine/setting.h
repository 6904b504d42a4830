// The one way to read and write a key of the program's settings store: the library's
// `settings` object when the program made one, else the store the program registered with
// SettingsFile::setShared(). Without a store a read gives its fallback and a write does
// nothing. Keys are full keys ("/Consult/left", or the program group and a name).
#ifndef SETTING_H
#define SETTING_H

#include <QString>
#include <QVariant>

class QSettings;

namespace Setting {
// The store, or null when there is none.
QSettings* store();
// The value under the key, or the fallback when the store has no such key (or there is none).
QVariant value(const QString& key, const QVariant& fallback = QVariant());
QString text(const QString& key, const QString& fallback = QString());
bool flag(const QString& key, bool fallback);
// The value as a number as QVariant::toInt() reads it: a text that is no number reads 0.
int number(const QString& key, int fallback);
// The value as a number, or the fallback when it reads as none (spaces around it allowed).
int numberOr(const QString& key, int fallback);
void write(const QString& key, const QVariant& value);
// The same on the store opened from the settings file when the program has none (a tool run
// without a station, the tests of a single document).
QVariant valueOrFile(const QString& key, const QVariant& fallback = QVariant());
}

#endif

// The demonstration practice that "dbsetup --install --demo" (and so the run command) makes: a
// small clinic in which every step of a day can be tried. Its rows follow the initial rows of a
// new database; its settings are written with the connection settings of the install.
//
// - "admin" holds every right of the permission vocabulary, so every station page and every
//   button of the tools panel is open to it; its initials are "ADM" and it keeps no diary.
// - Two vets, "Anna Pretorius" (AP) and "Sipho Dlamini" (SD), keep the diary. Their log-on
//   codes are random and known to nobody: the administrator gives them codes on the
//   administration program's "&Permissions" page.
// - Clients Botha (Rex, Luna), O'Neill (Whiskers) and Müller (Bella), each with an opening row
//   dated the day of the install; Bella's yearly vaccination falls due a week after it.
// - A price list in every dispensing category, each item with a drug schedule, a stock level,
//   a re-order level and a quantity to order up to; vaccines with numeric codes and the days to
//   their next dose; the cat food is below its re-order level, so an order form has a line.
// - Two suppliers: a wholesaler and a laboratory; a list of common dog and cat breeds.
// - Three bookings in the diary on the day of the install.
// - Settings: every document is previewed and printed on pages; the diary runs from 08:00 to
//   17:30 in 15-minute slots with a lunch break from 13:00 to 14:00.
#ifndef DEMOPRACTICE_H
#define DEMOPRACTICE_H

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include "dbschema.h"

class QSettings;

namespace DemoPractice {
// The statements of the demonstration rows, in order (after DbSchema::initialRows).
QList<DbSchema::Statement> rows();
// The settings of the demonstration practice, key and value, in the order they are written.
QList<QPair<QString, QVariant>> settings();
// Writes settings() into the store (the caller syncs it).
void writeSettings(QSettings* store);

// The names the demonstration uses (tests and the README's walk-through name them too).
QString wholesaler(); // "Vetmed Wholesale"
QString laboratory(); // "Zelmarton Veterinary Laboratory"
}

#endif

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
//   The stock comes in as a clinic's does: one opening stock receipt from each supplier,
//   stored by StockReceipt, so the stock of every item and the scheduled-drug register agree
//   with the receipts from the first day.
// - Two suppliers: a wholesaler and a laboratory; a list of common dog and cat breeds.
// - Three bookings in the diary on the day of the install.
// - Settings: every document is previewed and printed on pages; the diary runs from 08:00 to
//   17:30 in 15-minute slots with a lunch break from 13:00 to 14:00.
#ifndef DEMOPRACTICE_H
#define DEMOPRACTICE_H

#include <QList>
#include <QSqlDatabase>
#include <QPair>
#include <QString>
#include <QVariant>

#include "dbschema.h"
#include "stockreceipt.h"

class QSettings;
class QSqlError;

namespace DemoPractice {
// The statements of the demonstration rows, in order (after DbSchema::initialRows). The price
// list's items have no stock yet.
QList<DbSchema::Statement> rows();
// The opening stock receipts, one per supplier, in the order they are stored.
QList<StockReceipt> stockReceipts();
// Stores them on the database (after the rows are committed), each in its own transaction of
// the stock receipt. False at the first that failed, with its error and statement.
bool receiveStock(QSqlDatabase& db, QSqlError* error = nullptr, QString* statement = nullptr);
// The settings of the demonstration practice, key and value, in the order they are written.
QList<QPair<QString, QVariant>> settings();
// Writes settings() into the store (the caller syncs it).
void writeSettings(QSettings* store);

// The names the demonstration uses (tests and the README's walk-through name them too).
QString wholesaler(); // "Vetmed Wholesale"
QString laboratory(); // "Zelmarton Veterinary Laboratory"
}

#endif

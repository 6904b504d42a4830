/*
 * Builds a demonstration practice as data: rows() returns the SQL statements for clients,
 * patients, breeds, suppliers, price list, operators and diary without running them, and
 * DbSchema::demoRows() hands that list to the database build. Later statements find their parents
 * by surname, pet name or operator name, so the list has to run in its order and after the initial
 * rows. Stock takes a second path: rows() writes each price list item with quantity 0, and
 * receiveStock() then stores one opening receipt per supplier. Both paths read the same constant
 * item table, so codes, costs and prices agree. The settings for printers and diary hours stand
 * apart and touch no database.
 */
#include "demopractice.h"

#include <QByteArray>
#include <QDate>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlError>

#include "clock.h"
#include "codehash.h"
#include "ledgerrules.h"
#include "permissionvocabulary.h"

namespace {

using DbSchema::Statement;

// Literals with letters outside ASCII ("Müller", "Terriër") have to be decoded as UTF-8; a Latin-1
// conversion would turn each such letter into two characters.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// An empty text that binds as '' (a null QString would bind as NULL, which the NOT NULL text
// columns refuse).
QString blank()
{
    return QStringLiteral("");
}

// A log-on code nobody knows: the hash of 24 random bytes.
QString unknownCodeHash()
{
    // Each call draws a new secret and drops it after hashing, so the two vets get different ids
    // and two calls of rows() do not return identical values.
    QByteArray secret(24, '\0');
    // The upper bound of bounded() is exclusive, so 256 gives the full byte range 0 to 255.
    for (char& c : secret)
        c = char(QRandomGenerator::system()->bounded(256));
    // Base64 turns the 24 bytes into 32 printable ASCII characters, so the Latin-1 conversion
    // loses nothing and the hash is taken over ordinary text, as with a typed code.
    return CodeHash::hash(QString::fromLatin1(secret.toBase64()));
}

// One item of the price list. The numbers that go into decimal columns are kept as text, so rows()
// binds them exactly as written; stockReceipts() converts them to double for its sums.
struct Item {
    // The name of the table that receives the item. It is placed in the SQL text, since a table
    // name cannot be a bound value, and it also serves as the category of the receipt line.
    const char* table;
    const char* code;
    const char* description;
    const char* descriptionAlt;
    const char* unit;
    const char* unitAlt;
    int schedule;
    // Includes the tax, so a change of cost or markUp needs a new price too. For M001, 3.533 x 1.6
    // x 1.15 = 6.50.
    const char* price;
    const char* markUp;
    // The cost of one unit without tax, to three decimals, so that the price comes out on the
    // cent: for H001, 478.261 x 1.15 = 550.00.
    const char* cost;
    // The opening stock. rows() does not write it; stockReceipts() turns it into a receipt line,
    // and "0" means no line.
    const char* quantity;
    // Compare with quantity when changing either: cat food (G002) opens with 4 against 5 here, the
    // one stocked item that starts below this figure.
    const char* reOrder;
    const char* toQuantity;
    // An index for supplierName(), not a database key. The item's row stores the supplier's name.
    int supplier;        // 0 none (a service), 1 the wholesaler, 2 the laboratory
    // Written only for items of the Vaccination table, whose INSERT has the extra column; a value
    // on another item would be ignored.
    int daysToReminder;  // vaccines only
};

// Prices hold the first tax (VAT 15 %): price = cost x mark-up x 1.15, as the stock receipt
// computes it. Services have no cost and are never ordered (no supplier), but their sales are
// counted by the cash-up like every other item.
const Item items[] = {
    {"Consult", "C001", "Consultation", "Konsultasie", "each", "elk", 0, "450.00", "1.000000", "0.000", "0", "0", "1", 0, 0},
    {"Consult", "C002", "Follow-up consultation", "Opvolg konsultasie", "each", "elk", 0, "250.00", "1.000000", "0.000",
     "0", "0", "1", 0, 0},
    {"Consult", "C003", "After-hours consultation", "Na-ure konsultasie", "each", "elk", 0, "750.00", "1.000000",
     "0.000", "0", "0", "1", 0, 0},
    {"Diagnosis", "D001", "Otitis externa", "Otitis eksterna", "each", "elk", 0, "0.00", "1.000000", "0.000", "0", "0",
     "1", 0, 0},
    {"Diagnosis", "D002", "Gastroenteritis", "Gastro-enteritis", "each", "elk", 0, "0.00", "1.000000", "0.000", "0",
     "0", "1", 0, 0},
    {"Proc", "P001", "Sterilisation (cat)", "Sterilisasie (kat)", "each", "elk", 0, "1200.00", "1.000000", "0.000",
     "0", "0", "1", 0, 0},
    {"Proc", "P002", "Sterilisation (dog)", "Sterilisasie (hond)", "each", "elk", 0, "1650.00", "1.000000", "0.000",
     "0", "0", "1", 0, 0},
    {"Proc", "P003", "Dental scale and polish", "Tande skoonmaak en poleer", "each", "elk", 0, "950.00", "1.000000",
     "0.000", "0", "0", "1", 0, 0},
    {"Hospital", "H001", "Hospitalisation per day", "Hospitalisasie per dag", "day", "dag", 0, "550.00", "1.000000",
     "478.261", "30", "5", "30", 1, 0},
    {"Hospital", "H002", "Intravenous drip set", "Binneaarse drupstel", "set", "stel", 0, "185.00", "1.600000",
     "100.543", "24", "6", "36", 1, 0},
    {"Lab", "L001", "Blood smear", "Bloedsmeer", "test", "toets", 0, "280.00", "1.400000", "173.913", "40", "10", "50",
     2, 0},
    {"Lab", "L002", "Faecal flotation", "Mis-flottasie", "test", "toets", 0, "180.00", "1.500000", "104.348", "40",
     "10", "50", 2, 0},
    {"Injection", "I001", "Meloxicam injection 5mg/ml", "Meloksikam inspuiting 5mg/ml", "ml", "ml", 3, "38.00",
     "1.650000", "20.026", "100", "20", "200", 1, 0},
    {"Injection", "I002", "Amoxicillin injection 150mg/ml", "Amoksisillien inspuiting 150mg/ml", "ml", "ml", 4,
     "42.00", "1.650000", "22.134", "100", "20", "200", 1, 0},
    {"Medication", "M001", "Amoxicillin 250mg", "Amoksisillien 250mg", "tablet", "tablet", 4, "6.50", "1.600000",
     "3.533", "500", "100", "1000", 1, 0},
    {"Medication", "M002", "Meloxicam oral suspension 1.5mg/ml", "Meloksikam mondelinge suspensie 1.5mg/ml", "ml",
     "ml", 3, "4.20", "1.600000", "2.283", "300", "50", "500", 1, 0},
    {"Medication", "M003", "Deworming tablet (dog, 10kg)", "Ontwurmingstablet (hond, 10kg)", "tablet", "tablet", 0,
     "45.00", "1.500000", "26.087", "120", "30", "200", 1, 0},
    {"Vaccination", "101", "Rabies vaccination", "Hondsdolheid inenting", "dose", "dosis", 0, "180.00", "1.500000",
     "104.348", "50", "10", "60", 1, 365},
    {"Vaccination", "102", "Dog 5-in-1 vaccination", "Hond 5-in-1 inenting", "dose", "dosis", 0, "320.00",
     "1.500000", "185.507", "40", "10", "60", 1, 365},
    {"Vaccination", "103", "Cat 3-in-1 vaccination", "Kat 3-in-1 inenting", "dose", "dosis", 0, "290.00", "1.500000",
     "168.116", "30", "10", "50", 1, 365},
    {"Vaccination", "104", "Puppy booster", "Hondjie skraagdosis", "dose", "dosis", 0, "320.00", "1.500000",
     "185.507", "30", "10", "50", 1, 21},
    {"Goods", "G001", "Dog food 10kg", "Hondekos 10kg", "bag", "sak", 0, "650.00", "1.300000", "434.783", "20", "5",
     "30", 1, 0},
    {"Goods", "G002", "Cat food 2kg", "Kattekos 2kg", "bag", "sak", 0, "210.00", "1.300000", "140.468", "4", "5", "20",
     1, 0},
    {"Goods", "G003", "Flea and tick collar", "Vlooi- en bosluishalsband", "each", "elk", 0, "185.00", "1.400000",
     "114.907", "25", "5", "40", 1, 0},
};

// Maps the number in Item to the company name; anything but 1 or 2 gives an empty text, which
// still binds as '' for the services.
QString supplierName(int which)
{
    return which == 1 ? DemoPractice::wholesaler() : which == 2 ? DemoPractice::laboratory() : blank();
}

} // namespace

// The Supply row, the Supplier column of the items and the stock receipt all take the name from
// here, so the three match by text. The same holds for laboratory().
QString DemoPractice::wholesaler()
{
    return QStringLiteral("Vetmed Wholesale");
}

QString DemoPractice::laboratory()
{
    return QStringLiteral("Zelmarton Veterinary Laboratory");
}

// Returns the statements in the order they must run. An INSERT ... SELECT whose lookup finds
// nothing adds no row and still succeeds, so a misspelt surname or a wrong order shows up as
// missing rows, not as an error.
QList<Statement> DemoPractice::rows()
{
    QList<Statement> rows;
    // Read once, so the dates within one list agree even when the call runs past midnight. Bella's
    // vaccination hangs on it: done 358 days back and due 7 days ahead, which is 365 days apart,
    // the interval of item 102.
    const QDate today = Clock::today();
    // A fixed ISO form, independent of the locale; the bookings append their time of day to it.
    const auto day = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };

    // The clients, each with the "Merchandise" patient of its counter sales and its pets.
    const QString owner = QStringLiteral(
        "INSERT INTO Owner (Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,TelWork,Cell,Notes,Created) "
        "VALUES (?,?,?,?,?,?,'',?,'',?,'',?)");
    // Nine values for the nine placeholders; IDno, TelWork and Notes are fixed as '' in the
    // statement and must not be given here.
    rows << Statement{owner, {text("Botha"), text("J"), text("Mr"), text("12 Kerk Street\nZelmarton"),
                              text("P.O. Box 12"), text("jbotha@example.com"), text("021 555 0101"),
                              text("082 555 0101"), text("2024-01-15")}};
    // The apostrophe needs no escaping because the surname is a bound value, here and in each
    // later lookup.
    rows << Statement{owner, {text("O'Neill"), text("M"), text("Mrs"), text("3 Oak Lane"), blank(),
                              text("moneill@example.com"), text("021 555 0202"), text("083 555 0202"),
                              text("2024-02-03")}};
    rows << Statement{owner, {text("Müller"), text("K"), text("Dr"), text("Farm Rustig"), text("Private Bag 7"),
                              text("kmuller@example.com"), blank(), text("084 555 0303"), text("2024-03-20")}};
    // Drives both the "Merchandise" patients and the opening Journal rows. A new client must be
    // added here as well, or it gets neither. The surnames must differ, since they are the lookup
    // key for the generated account numbers.
    const QStringList surnames{text("Botha"), text("O'Neill"), text("Müller")};
    // The account number is generated by the database and unknown here, so the statement selects
    // it from the Owner row. The opening Journal rows further down join to these patients, which
    // therefore come first.
    for (const QString& surname : surnames)
        rows << Statement{QStringLiteral("INSERT INTO Patient (AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                                         "SELECT AccountNumber,'Merchandise','','','','',' ','A' FROM Owner WHERE Surname=?"),
                          {surname}};
    // The surname is bound last, after the weight, because its placeholder stands in the WHERE
    // clause. The status 'A' between birthday and weight is fixed and takes no value.
    const QString patient = QStringLiteral(
        "INSERT INTO Patient (AccountNumber,Name,IDno,Breed,Species,Sex,Colour,BirthDay,Status,Weight) "
        "SELECT AccountNumber,?,?,?,?,?,?,?,'A',? FROM Owner WHERE Surname=?");
    rows << Statement{patient, {text("Rex"), text("900118000123456"), text("Labrador Retriever"), text("Canine"),
                                text("Male"), text("Yellow"), text("2019-05-01"), text("32.50"), text("Botha")}};
    rows << Statement{patient, {text("Luna"), blank(), text("Siamese"), text("Feline"), text("Female"),
                                text("Seal point"), text("2022-04-18"), text("3.60"), text("Botha")}};
    rows << Statement{patient, {text("Whiskers"), blank(), text("Domestic Shorthair"), text("Feline"), text("Female"),
                                text("Tabby"), text("2021-09-12"), text("4.20"), text("O'Neill")}};
    rows << Statement{patient, {text("Bella"), blank(), text("Jack Russell Terrier"), text("Canine"), text("Female"),
                                text("White and tan"), text("2020-11-30"), text("6.80"), text("Müller")}};
    // Each client's opening row ("CR"), as the client page writes it, dated the day of the install:
    // the clients are active, so the stations find them with "Ignore Aged" on.
    for (const QString& surname : surnames)
        rows << Statement{QStringLiteral(
                              "INSERT INTO Journal (AccountNumber,Description,MyDate,MyNumber,Status) "
                              "SELECT Owner.AccountNumber,%1,?,Patient.PetNumber,%2 FROM Owner,Patient "
                              "WHERE Patient.AccountNumber=Owner.AccountNumber AND Patient.Name='Merchandise' "
                              "AND Owner.Surname=?")
                              .arg(LedgerRules::literal(LedgerCode::AccountCreated),
                                   LedgerRules::literal(LedgerCode::CashedUp)),
                          {day(today), surname}};

    // The breeds the patient page offers (a breed typed there is looked up in this list).
    const char* const breeds[][2] = {
        {"Labrador Retriever", "Labrador Retriever"}, {"Jack Russell Terrier", "Jack Russell Terriër"},
        {"German Shepherd", "Duitse Herdershond"}, {"Boerboel", "Boerboel"}, {"Dachshund", "Worshond"},
        {"Yorkshire Terrier", "Yorkshire Terriër"}, {"Staffordshire Bull Terrier", "Staffordshire Bulterriër"},
        {"Maltese", "Maltees"}, {"Border Collie", "Border Collie"}, {"Cross breed (dog)", "Kruisras (hond)"},
        {"Domestic Shorthair", "Korthaar huiskat"}, {"Domestic Longhair", "Langhaar huiskat"}, {"Siamese", "Siamees"},
        {"Persian", "Pers"}, {"Maine Coon", "Maine Coon"},
    };
    // Each pair is the English name and its Afrikaans counterpart. The breeds of the four
    // demonstration pets are spelled here exactly as in their Patient rows.
    for (const auto& breed : breeds)
        rows << Statement{QStringLiteral("INSERT INTO breeds (Description,Description_A) VALUES (?,?)"),
                          {text(breed[0]), text(breed[1])}};

    // The suppliers of the stock.
    const QString supply = QStringLiteral(
        "INSERT INTO Supply (Company,Contact,Tel,Fax,Cell,Email,PostalAddr,PhysicalAddr,Lab) VALUES (?,?,?,?,?,?,?,?,?)");
    rows << Statement{supply, {wholesaler(), text("Thandi Mokoena"), text("021 555 0400"), text("021 555 0401"),
                               text("082 555 0400"), text("orders@vetmed.example.com"), text("P.O. Box 400\nZelmarton"),
                               text("7 Industria Road\nZelmarton"), text("N")}};
    rows << Statement{supply, {laboratory(), text("Dr Lize Venter"), text("021 555 0500"), blank(),
                               text("083 555 0500"), text("results@zvl.example.com"), text("P.O. Box 500\nZelmarton"),
                               text("21 Hospital Street\nZelmarton"), text("Y")}};

    // The price list.
    for (const Item& item : items) {
        // Compares the characters; comparing the two pointers with == would not be reliable.
        const bool vaccine = qstrcmp(item.table, "Vaccination") == 0;
        // Only table and column text is substituted, all of it from constants in this function and
        // the item table. For a vaccine, %2 and %3 add one column and one placeholder at the end,
        // making 14 placeholders instead of 13.
        const QString sql = QStringLiteral(
            "INSERT INTO %1 (Code,Active,Description,Description_A,Schedule,UnitOfMeasure,UnitOfMeasure_A,Price,MarkUp,"
            "Cost,Quantity,ReOrder,OnOrder,ToQuantity,Tax1,Tax2,Supplier,Remarks%2) "
            "VALUES (?,'Y',?,?,?,?,?,?,?,?,?,?,'0',?,'Y','N',?,''%3)")
                                .arg(QLatin1String(item.table), vaccine ? QStringLiteral(",DaysToReminder") : QString(),
                                     vaccine ? QStringLiteral(",?") : QString());
        // No stock yet: it comes in through the opening stock receipts (stockReceipts()).
        QVariantList values{text(item.code), text(item.description), text(item.descriptionAlt), item.schedule,
                            text(item.unit), text(item.unitAlt), text(item.price), text(item.markUp), text(item.cost),
                            QStringLiteral("0"), text(item.reOrder), text(item.toQuantity),
                            supplierName(item.supplier)};
        // Must stay the last value, matching the placeholder that %3 appended.
        if (vaccine)
            values << item.daysToReminder;
        rows << Statement{sql, values};
    }

    // The operators: "admin" at the front desk, two vets who keep the diary. Each holds every
    // right, as the administration program grants a new operator.
    rows << Statement{QStringLiteral("UPDATE Operators SET Initials='ADM',Diary='N' WHERE Operator='admin'"), {}};
    // The initials given here are what the diary bookings store in their Vet column, so "AP" and
    // "SD" must stay the same in both places.
    const QString vet = QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,Commission,id) VALUES (?,?,'Y',0,?)");
    rows << Statement{vet, {text("Anna Pretorius"), text("AP"), unknownCodeHash()}};
    rows << Statement{vet, {text("Sipho Dlamini"), text("SD"), unknownCodeHash()}};
    // The practice names a first tax (VAT), so the tax rights are part of the grant.
    const QString right = QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES (?,?,?)");
    // One row for each operator and right. Permissions refers to the operator by name, so these
    // spellings must equal those in the Operators rows, including the "admin" of the initial rows.
    for (const QString& name : {text("admin"), text("Anna Pretorius"), text("Sipho Dlamini")})
        for (const auto& grant : PermissionVocabulary::fullGrant(true))
            rows << Statement{right, {name, grant.first, grant.second}};

    // The day's bookings in the diary.
    const QString booking = QStringLiteral(
        "INSERT INTO Diary (Entry,AccountNumber,PetNumber,Vet,Complaint) "
        "SELECT ?,Owner.AccountNumber,Patient.PetNumber,?,? FROM Owner,Patient "
        "WHERE Patient.AccountNumber=Owner.AccountNumber AND Owner.Surname=? AND Patient.Name=?");
    // The booking finds its patient by surname and pet name together, so a client may not have two
    // pets of the same name. The three times fall on the 15-minute grid and outside the lunch
    // break that settings() sets.
    rows << Statement{booking, {day(today) + QStringLiteral(" 09:00:00"), text("AP"),
                                text("Yearly check-up and rabies vaccination"), text("Botha"), text("Rex")}};
    rows << Statement{booking, {day(today) + QStringLiteral(" 10:30:00"), text("SD"),
                                text("Not eating, vomited twice since yesterday"), text("O'Neill"), text("Whiskers")}};
    rows << Statement{booking, {day(today) + QStringLiteral(" 14:30:00"), text("AP"),
                                text("Consultation before sterilisation"), text("Müller"), text("Bella")}};

    // Bella's yearly vaccination, done last year and due a week from the install.
    rows << Statement{QStringLiteral("INSERT INTO VacHistory (PetNumber,Code,DateDone,DateDue,NoSent,Status,Info,LastSent) "
                                     "SELECT Patient.PetNumber,'102',?,?,0,'U','O',? FROM Owner,Patient "
                                     "WHERE Patient.AccountNumber=Owner.AccountNumber AND Owner.Surname=? "
                                     "AND Patient.Name=?"),
                      {day(today.addDays(-358)), day(today.addDays(7)), day(today.addDays(-358)), text("Müller"),
                       text("Bella")}};
    return rows;
}

// Builds one receipt for each supplier from the item table, without touching the database.
// Services have supplier 0 and match neither pass of the loop.
QList<StockReceipt> DemoPractice::stockReceipts()
{
    QList<StockReceipt> receipts;
    for (int supplier : {1, 2}) {
        StockReceipt receipt;
        receipt.notes = QStringLiteral("Opening stock");
        receipt.supplier = supplierName(supplier);
        receipt.invoiceNumber = supplier == 1 ? QStringLiteral("VW-0001") : QStringLiteral("ZVL-0001");
        receipt.login = QStringLiteral("admin");
        receipt.date = Clock::today();
        // The total is summed in whole cents so that fractions of doubles do not build up over the
        // lines.
        qint64 cents = 0;
        for (const Item& item : items) {
            const double quantity = QString::fromLatin1(item.quantity).toDouble();
            if (item.supplier != supplier || quantity <= 0)
                continue;
            StockReceiptLine line;
            line.category = QLatin1String(item.table);
            line.code = text(item.code);
            line.description = text(item.description);
            line.uom = text(item.unit);
            line.quantity = quantity;
            line.cost = QString::fromLatin1(item.cost).toDouble();
            line.price = QString::fromLatin1(item.price).toDouble();
            line.markup = QString::fromLatin1(item.markUp).toDouble();
            line.schedule = item.schedule;
            receipt.lines << line;
            // Each line is rounded to the cent before it is added: cat food is 140.468 x 4 =
            // 561.872, which counts as 56187 cents.
            cents += qRound64(line.cost * quantity * 100);
        }
        // For the laboratory, 6956.52 for L001 and 4173.92 for L002 give 11130.44.
        receipt.invoiceTotal = cents / 100.0;
        // A supplier without any stocked item gets no receipt, so an empty one is never stored.
        if (!receipt.lines.isEmpty())
            receipts << receipt;
    }
    return receipts;
}

// Needs the rows of rows() in place, since the receipts name their items, suppliers and the
// "admin" login. It stops at the first receipt that does not commit and does not undo one stored
// before it. Both output pointers may be null, and on success they are left untouched.
bool DemoPractice::receiveStock(QSqlDatabase& db, QSqlError* error, QString* statement)
{
    for (const StockReceipt& receipt : stockReceipts()) {
        const TxResult stored = receipt.store(nullptr, db);
        if (stored.committed())
            continue;
        // A receipt can fail without a database error. Its caption and message are then packed
        // into a QSqlError of type UnknownError, so the caller gets a filled error in either case.
        if (error)
            *error = stored.error.type() != QSqlError::NoError
                ? stored.error
                : QSqlError(stored.caption, stored.message, QSqlError::UnknownError);
        if (statement)
            *statement = stored.statement;
        return false;
    }
    return true;
}

// Returns the keys with their values as a list, so they can be inspected or written to a store of
// the caller's choice.
QList<QPair<QString, QVariant>> DemoPractice::settings()
{
    QList<QPair<QString, QVariant>> keys;
    // Every document is shown in the preview first (F8 prints it, F5 records it without a
    // printout) and printed on pages: no slip printer is needed to try the day.
    for (const char* group : {"InvoicePrinter", "ReceiptPrinter", "MailPrinter"})
        keys.append({QStringLiteral("/%1/Mode").arg(QLatin1String(group)), QStringLiteral("page")});
    for (const char* group : {"InvoicePrinter", "ReceiptPrinter"})
        keys.append({QStringLiteral("/%1/Preview").arg(QLatin1String(group)), QStringLiteral("ON")});
    // The diary's day: 08:00 to 17:30 in 15-minute slots, lunch from 13:00 to 14:00.
    keys.append({QStringLiteral("/Global/AppointmentStart"), QStringLiteral("08:00")});
    // Stop and Resume bracket the lunch break, while Start and End bound the whole day. In
    // 15-minute steps that leaves 20 slots in the morning (300 minutes) and 14 in the afternoon
    // (210 minutes).
    keys.append({QStringLiteral("/Global/AppointmentStop"), QStringLiteral("13:00")});
    keys.append({QStringLiteral("/Global/AppointmentResume"), QStringLiteral("14:00")});
    keys.append({QStringLiteral("/Global/AppointmentEnd"), QStringLiteral("17:30")});
    keys.append({QStringLiteral("/Global/AppointmentPeriod"), QStringLiteral("15")});
    return keys;
}

// Overwrites these keys when the store already has them and leaves its other keys alone. A null
// store is accepted and nothing is written; the store stays the caller's.
void DemoPractice::writeSettings(QSettings* store)
{
    if (!store)
        return;
    for (const auto& key : settings())
        store->setValue(key.first, key.second);
}

// The demonstration rows of DbSchema (DbSchema::create and the installer run them).
QList<Statement> DbSchema::demoRows()
{
    // Covers the rows only; the opening stock needs a separate call of receiveStock() once these
    // are committed.
    return DemoPractice::rows();
}

/*
 * Builds a synthetic ten-year veterinary practice from a seed and a scale, then loads it into
 * SQLite, MySQL or PostgreSQL. Simulation fills one Practice in memory day by day, so that
 * invoices, payments, interest and stock agree with one another; Writer turns that Practice into
 * rows, table by table, through TableWriter's batched inserts. Both draw from a seeded Rng of
 * their own, so adding, removing or reordering a draw changes the data after it. Generator
 * simulates once, on first need, and its write makes the schema, rows, indexes, ledger summary and
 * statistics in that order.
 */
#include "practicegen.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "codehash.h"
#include "dbschema.h"
#include "ledgersummary.h"
#include "money.h"
#include "utility.h"

namespace {

// splitmix64: small, fast, and the same sequence on every platform.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Returns 0 to n - 1. For n of 1 or less it returns 0 without drawing, so a range of one value
    // leaves the sequence where it was.
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // Both ends are included: range(2, 3) gives 2 or 3.
    int range(int low, int high) { return low + below(high - low + 1); }
    // The top 53 bits divided by 2^53 fill a double's mantissa exactly, so the result is at least
    // 0 and below 1. makeInvoice counts on the value staying below 1.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Draws one number whatever p is, so changing a probability does not by itself shift the
    // sequence.
    bool chance(double p) { return unit() < p; }
    template <typename T>
    const T& pick(const QList<T>& list) { return list.at(below(int(list.size()))); }

private:
    quint64 m_state;
};

const char* const commonSurnames[] = {
    "Smith", "Botha", "Naidoo", "Van der Merwe", "Pretorius", "Nkosi", "Dlamini", "Jacobs", "Williams", "Johnson",
    "Brown", "Jones", "Du Plessis", "Fourie", "Venter", "Coetzee", "Khumalo", "Ndlovu", "Mokoena", "Mahlangu",
    "Steyn", "Nel", "Kruger", "Louw", "Le Roux", "Meyer", "Muller", "Taylor", "Wilson", "Davies", "Evans", "Thomas",
    "O'Brien", "Roberts", "Walker", "Wright", "Robinson", "Thompson", "White", "Hughes", "Edwards", "Green", "Hall",
    "Wood", "Harris", "Martin", "Jackson", "Clarke", "Lewis", "Morris", "Moodley", "Pillay", "Govender", "Reddy",
    "Adams", "Baker", "Hendricks", "Petersen", "Abrahams", "Isaacs"};
const char* const syllables[] = {"an", "ber", "cor", "dal", "el", "fen", "gor", "har", "is", "jan", "kel", "lin", "mor",
                                 "nes", "ol", "pit", "quin", "ros", "sten", "tor", "ul", "ven", "wes", "yor", "zan",
                                 "bra", "cla", "dre", "fro", "gla"};
const char* const initialsList[] = {"A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M", "N", "P", "R", "S", "T", "W",
                                    "AB", "JP", "MK", "SL", "TJ", "RW"};
const char* const titles[] = {"Mr", "Mrs", "Ms", "Dr", "Prof", "Miss"};
// makeClients draws from streets and towns with the literal sizes 10 and 6, so those numbers have
// to follow these two lists.
const char* const streets[] = {"Main Road", "Kerk Street", "Oak Lane", "Beach Road", "Hill Street", "Long Street",
                               "Station Road", "Church Street", "Park Avenue", "Voortrekker Road"};
const char* const towns[] = {"Zelmarton", "Rondebosch", "Claremont", "Durbanville", "Somerset West", "Stellenbosch"};
const char* const petNames[] = {"Rex", "Bella", "Max", "Luna", "Charlie", "Daisy", "Buddy", "Molly", "Rocky", "Lucy",
                                "Bailey", "Sadie", "Jack", "Maggie", "Toby", "Chloe", "Duke", "Sophie", "Bear", "Zoe",
                                "Tucker", "Lola", "Oliver", "Coco", "Milo", "Ruby", "Simba", "Nala", "Whiskers", "Tigger",
                                "Socks", "Shadow", "Misty", "Ginger", "Pepper", "Oscar", "Rosie", "Bruno", "Lady", "Sam"};
// The four breeds are a fixed count that makeClients draws with below(4); a species with fewer
// would leave null pointers that both the breeds and the Patient writers read.
struct SpeciesInfo {
    const char* species;
    const char* breeds[4];
    int minWeight, maxWeight; // tenths of a kilogram
};
const SpeciesInfo speciesList[] = {
    {"Canine", {"Labrador Retriever", "Jack Russell Terrier", "German Shepherd", "Boerboel"}, 40, 650},
    {"Feline", {"Domestic Shorthair", "Siamese", "Persian", "Maine Coon"}, 25, 75},
    {"Equine", {"Thoroughbred", "Arab", "Boerperd", "Shetland Pony"}, 2500, 6000},
    {"Avian", {"African Grey", "Budgerigar", "Cockatiel", "Lovebird"}, 1, 6},
    {"Lapine", {"Dwarf Lop", "Rex", "Angora", "Dutch"}, 10, 40},
};
// Percentages in the order of speciesList. They must add up to at least 100, since the pick in
// makeClients subtracts them from a roll of 0 to 99 and has no other end to its loop.
const int speciesWeights[] = {55, 33, 4, 4, 4};
const char* const colours[] = {"Black", "White", "Brown", "Tabby", "Ginger", "Grey", "Black and white", "Tan", "Brindle"};
const char* const complaints[] = {"Annual vaccination and check-up", "Limping on the right hind leg", "Vomiting since yesterday",
                                  "Skin rash and itching", "Not eating", "Dental check", "Sterilisation", "Ear infection",
                                  "Follow-up consultation", "Weight check", "Eye discharge", "Cough"};
// The Supply table marks the fifth entry as the laboratory by its position, and TraceRow::supplier
// is an index into this list.
const char* const suppliers[] = {"Afrivet Supplies", "Medivet Wholesale", "Petfood Direct", "Equine Health Traders",
                                 "Cape Lab Services", "Vetline Distributors"};

// The nine category tables: the word, whether it holds stock, its share of the price list, a
// prefix for codes, a unit, a price range in cents, the share of sales lines.
struct CategoryInfo {
    const char* table;
    bool stock;
    int itemShare;
    const char* prefix;
    const char* unit;
    int minPrice, maxPrice;
    int lineShare;
};
// The order matters: makeItems and addLines test positions directly, 1 for Diagnosis (no tax), 2
// for Goods and 6 for Medication (quantities, schedules). A row added in the middle moves those
// meanings. The item shares and the line shares each add up to 100 here, but the code sums them
// itself and needs no particular total.
const CategoryInfo categories[] = {
    {"Consult", false, 3, "C", "each", 25000, 65000, 30},
    {"Diagnosis", false, 4, "DX", "each", 0, 0, 2},
    {"Goods", true, 30, "G", "each", 1500, 150000, 18},
    {"Hospital", true, 6, "H", "day", 20000, 90000, 5},
    {"Injection", true, 12, "I", "ml", 2500, 40000, 12},
    {"Lab", true, 8, "L", "test", 15000, 120000, 5},
    {"Medication", true, 25, "M", "tablet", 150, 2500, 14},
    {"Proc", false, 7, "P", "each", 50000, 600000, 6},
    {"Vaccination", true, 5, "V", "dose", 12000, 35000, 8},
};
constexpr int categoryCount = int(sizeof(categories) / sizeof(categories[0]));

// Items sit in Practice::items grouped by category, and lines refer to them by their index there,
// not by code.
struct Item {
    int category;
    QString code;
    QString description;
    QString descriptionAlt;
    qint64 price; // cents
    // One digit finer than the price: 10.000 is held as 10000, while a price of 10.00 is 1000.
    qint64 cost;  // thousandths
    bool tax1;
    int schedule;
};

// The account number is the index in Practice::clients plus 2, because account 1 is the cash
// client and has no entry. The code goes from account to client with that subtraction, so the list
// must stay in order and without gaps.
struct Client {
    int account;
    QString surname, initials, title, physical, postal, email, idno, telHome, cell;
    int created; // day index
    int firstPet; // the Merchandise pet
    int pets;     // animals after it
    bool debtor;
    bool interest;
    bool language;
};

// The Merchandise pseudo-patient has species -1 and must be tested for before species is used as
// an index into speciesList.
struct Pet {
    int number;
    int account;
    QString name;
    int species;
    int breed;
    int colour;
    // A day index like the others, but negative for an animal born before the first day. Code that
    // needs a day of the simulation takes max(0, birthDay).
    int birthDay;
    bool male;
    bool deceased;
    bool chip;
    int weight = 0; // tenths of a kilogram, the last weighing
};

// The letters are held in Invoice::kind. They are separate from the journal codes that makeInvoice
// derives and from payOpen's how letters, where 'F' stands for a return paid back.
enum Kind : char { KInvoice = 'I', KQuote = 'Q', KReturn = 'R', KVoidInvoice = 'V', KVoidReturn = 'F', KPending = 'P' };

// The invoice owns the run of Practice::lines from firstLine on, lines long. The runs follow one
// another without gaps because addLines appends each invoice's lines in one go.
struct Invoice {
    int number;
    int day;
    int account;
    int pet;
    char kind;
    int firstLine;
    int lines;
    // Index into operators(), 0 to 9.
    int cashier;
};

struct Line {
    int invoice; // index
    int item;    // -1 a notes row, -2 a remarks row
    int quantity; // whole units, negative on a return
    qint64 price; // cents, the line amount
    int discount; // percent
    int vet;
    // Index into lineTexts, used on notes and remarks rows; 0 on item rows, where it is not read.
    int text;
};

// What a row does to the account is amount minus rounding: above 0 for a charge, below 0 for a
// payment. crossRef holds the receipt that paid the row, or 0 while it is open.
struct JournalRow {
    int account;
    // Two letters and the terminating null; longer codes are cut by qstrncpy.
    char code[3];
    int day;
    qint64 amount;   // cents
    qint64 rounding; // cents
    int number;
    int crossRef;
    char status;
};

struct ReceiptRow {
    int number;
    int day;
    int account;
    qint64 cash, cheque, card, eft, discount, badDebt, balance, change, tendered;
    int cashier;
    // 1 is a card, 2 an EFT and 3 a cheque; Writer::ledger makes the PayRef text from it and the
    // receipt number.
    int reference; // 0 none
};

struct InterestRow {
    int account;
    int day;
    qint64 d30, d60, d90, d120;
};

struct TraceRow {
    int number;
    int day;
    bool adjustment;
    int supplier;
    int cashier;
    qint64 total; // cents
};

struct TraceLine {
    int trace; // number
    int item;
    int quantity;
};

// Day 0 is firstDay(). A negative index gives an earlier date and an index past the end a later
// one, so it works for any day offset.
QString dayText(int day)
{
    return PracticeGen::firstDay().addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
}

// Takes hundredths, so it also formats whole quantities once they are multiplied by 100: 3 units
// go in as 300.
QString money(qint64 cents)
{
    return Money::sqlAmount(double(cents) / 100.0);
}

// Full-size count times the scale, rounded, but not under least, so that a tiny scale still gives
// a usable practice. With a base of 400000 and a least of 50, a scale of 0.01 gives 4000 and a
// scale of 0.00001 gives 50 instead of 4.
qint64 scaled(double base, double scale, qint64 least)
{
    return std::max<qint64>(least, std::llround(base * scale));
}

// The weighings of a practice: the table written last, so its count tells a complete one.
qint64 weighings(const PracticeGen::Options& options)
{
    return scaled(500000, options.scale, 50);
}

} // namespace

namespace PracticeGen {

// The whole result of a simulation and the sole input of Writer besides the options. References
// between the lists are indexes or numbers with a fixed offset, so nothing may be removed or
// reordered once it has been added; traceLines, which nothing points into, is the one list that
// gets sorted.
class Practice
{
public:
    QList<Item> items;
    QList<Client> clients;
    QList<Pet> pets; // index = PetNumber - 2 (pet 1 is the cash client's Merchandise)
    QList<Invoice> invoices;
    QVector<Line> lines;
    QVector<JournalRow> journal;
    QList<ReceiptRow> receipts;
    QList<InterestRow> interest;
    QList<TraceRow> traces;
    QVector<TraceLine> traceLines;
    QVector<qint64> stockLevel; // per item, whole units
    QStringList lineTexts;
    int days = 0;
    // Row counts alone: the rows themselves are drawn while Writer writes them, since nothing else
    // in the simulation depends on them.
    qint64 diaryRows = 0, vaccinations = 0, weighings = 0, documents = 0, images = 0;
    // Entries in each queue table, as counts() reports them; Writer::queues has the same 40 in its
    // loop and the two must agree.
    qint64 queueRows = 40;
    QList<int> owing; // accounts with a balance above 0 at the end (queue entries)
};

// A fixed date and not today's, so that the same options give the same data whenever the generator
// runs.
QDate lastDay()
{
    return QDate(2025, 6, 30);
}

// Ten whole years with both ends included: 2015-07-01 to 2025-06-30, which is 3653 days with three
// leap days.
QDate firstDay()
{
    return lastDay().addYears(-10).addDays(1);
}

// A Friday inside busiestMonth(). invoicesPerDay gives it a fixed number of invoices outside the
// weighting of the other days.
QDate busiestDay()
{
    return QDate(2025, 3, 14);
}

QDate busiestMonth()
{
    return QDate(2025, 3, 1);
}

QString roundingStep()
{
    return QStringLiteral("10");
}

// The order is a contract: 0 is the administrator, 1 to 6 are the vets and 7 to 9 the front desk.
// makeInvoice draws a cashier from all ten, payOpen from 7 to 9, and the vet index on a line
// counts within the six vets. Adding a person means changing those ranges too.
QList<Operator> operators()
{
    QList<Operator> list;
    list << Operator{QStringLiteral("admin"), QStringLiteral("ADM"), QStringLiteral("bench-admin-code"), false};
    const char* const vets[][2] = {{"anna", "AB"}, {"carl", "CD"}, {"emma", "EF"}, {"gert", "GH"}, {"ivan", "IJ"}, {"karin", "KL"}};
    for (const auto& v : vets)
        list << Operator{QString::fromLatin1(v[0]), QString::fromLatin1(v[1]),
                         QStringLiteral("bench-%1-code").arg(QString::fromLatin1(v[0])), true};
    const char* const desk[][2] = {{"mary", "MN"}, {"olga", "OP"}, {"rita", "RS"}};
    for (const auto& d : desk)
        list << Operator{QString::fromLatin1(d[0]), QString::fromLatin1(d[1]),
                         QStringLiteral("bench-%1-code").arg(QString::fromLatin1(d[0])), false};
    return list;
}

// Version, seed and scale together name the data, so different settings get databases of their
// own. The dot and the minus are replaced because neither can stand in an unquoted SQL name: a
// scale of 0.05 ends in x0_05, and 0.00001, which prints as 1e-05, ends in x1em05.
QString databaseName(const Options& options)
{
    QString scale = QString::number(options.scale, 'g', 6);
    scale.replace(QLatin1Char('.'), QLatin1Char('_'));
    scale.replace(QLatin1Char('-'), QLatin1Char('m'));
    return QStringLiteral("clinova_bench_v%1_s%2_x%3").arg(version).arg(options.seed).arg(scale);
}

// Keeps the options and does no more; the simulation waits until counts or write asks for it.
Generator::Generator(const Options& options) : m_options(options) {}

// Defined here, where Practice is a complete type, so that the smart pointer m_practice can delete
// it.
Generator::~Generator() = default;

namespace {

// The simulation: everything in memory, in the order the practice lived it.
class Simulation
{
public:
    // Keeps references to both arguments, so they must outlive the simulation. The seed formula
    // differs from Writer's, which gives the two stages different sequences for the same seed.
    Simulation(Practice& p, const Options& o) : p(p), o(o), rng(quint64(o.seed) * 0x100000001B3ULL + 0x5bd1e995) {}
    void run();

private:
    void makeItems();
    void makeClients();
    QVector<int> invoicesPerDay();
    void day(int d, int invoiceCount);
    void makeInvoice(int d);
    void addLines(Invoice& invoice, int count);
    int payOpen(int account, int d, const QVector<int>& rows, char how);
    void monthEnd(int d);
    void makeStock();
    void finish();

    // Appends one ledger row, moves the account's balance and returns the row's index. The caller
    // must then resize payable to the journal's length before it uses that index there. Charges
    // are passed as positive amounts, receipts and credits as negative ones.
    int journalAdd(int account, const char* code, int d, qint64 amount, qint64 rounding, int number, char status)
    {
        JournalRow row;
        row.account = account;
        qstrncpy(row.code, code, 3);
        row.day = d;
        row.amount = amount;
        row.rounding = rounding;
        row.number = number;
        row.crossRef = 0;
        row.status = status;
        p.journal.append(row);
        const int index = int(p.journal.size()) - 1;
        // qstrcmp is 0 on a match, so this runs for codes other than the four listed. Quotes and
        // voided documents are in the ledger but leave the balance alone.
        if (qstrcmp(code, "Q") && qstrcmp(code, "VI") && qstrcmp(code, "VR") && qstrcmp(code, "VF"))
            balance[account] += amount - rounding;
        return index;
    }
    // Rows of the final day keep a blank status, which the ledger writer stores as an empty text;
    // rows of earlier days get 'P'.
    char statusOf(int d) const { return d < p.days - 1 ? 'P' : ' '; }
    int clientOn(int d);

    Practice& p;
    const Options& o;
    Rng rng;
    // Targets for the whole run, set before the first day. makeInvoice compares them with what has
    // been made so far to work out how many lines to use.
    int totalLines = 0;
    int invoiceTotal = 0;
    int nextInvoice = 1;
    int nextReceipt = 1;
    int nextInterest = 1;
    std::map<int, qint64> balance;                 // account -> cents
    // Row indexes in journal order. An account whose last row is paid is taken out by payOpen,
    // which keeps monthEnd's walk over the map short.
    std::map<int, std::vector<int>> open;          // account -> open I/IA journal rows
    std::map<int, std::set<int>> due;              // day -> accounts whose scheduled rows fall due
    // Kept as long as the journal, new entries 0. Interest rows stay at 0, so a later payment does
    // not pick them up; the write-off in monthEnd closes them with the rest.
    std::vector<char> payable;                     // per journal row: will be paid when due
    QVector<int> clientsBy;                        // per day: clients created up to that day
    QVector<int> itemsOf[categoryCount];
    int lineShareTotal = 0;
};

// The order is needed: invoices pick from finished items and clients, stock is worked out from the
// quantities sold, and finish reads the final balances.
void Simulation::run()
{
    // daysTo counts the steps between the dates, so one is added to include both ends.
    p.days = int(firstDay().daysTo(lastDay())) + 1;
    makeItems();
    makeClients();
    const QVector<int> perDay = invoicesPerDay();
    invoiceTotal = std::accumulate(perDay.begin(), perDay.end(), 0);
    // At least one line per invoice, since the line count of the last invoices relies on there
    // being one left for each.
    totalLines = int(scaled(1000000, o.scale, invoiceTotal));
    p.invoices.reserve(invoiceTotal);
    p.lines.reserve(totalLines + 16);
    p.journal.reserve(int(scaled(2100000, o.scale, 100)));
    // In date order, so that invoice and receipt numbers rise with the date and a payment finds
    // the rows that earlier days left open.
    for (int d = 0; d < p.days; ++d)
        day(d, perDay.at(d));
    makeStock();
    finish();
}

// Divides the price list over the categories by share: 2000 items and a share of 30 in 100 give
// 600 Goods. Each category is rounded by itself and gets at least two items, so the sum can differ
// a little from the total, and no category's pool is empty when addLines or the vaccination
// history picks from it.
void Simulation::makeItems()
{
    const int total = int(scaled(2000, o.scale, categoryCount * 2));
    int shares = 0;
    for (const CategoryInfo& c : categories)
        shares += c.itemShare;
    for (int c = 0; c < categoryCount; ++c) {
        const CategoryInfo& info = categories[c];
        const int count = std::max(2, int(std::llround(double(total) * info.itemShare / shares)));
        for (int i = 0; i < count; ++i) {
            Item item;
            item.category = c;
            // Prefix and a number of at least four digits: the seventh Goods item is G0007.
            item.code = QStringLiteral("%1%2").arg(QLatin1String(info.prefix)).arg(i + 1, 4, 10, QLatin1Char('0'));
            const QString word = QString::fromLatin1(info.table);
            item.description = QStringLiteral("%1 item %2").arg(word).arg(i + 1);
            item.descriptionAlt = QStringLiteral("%1 artikel %2").arg(word).arg(i + 1);
            item.price = info.maxPrice ? rng.range(info.minPrice, info.maxPrice) : 0;
            // The price in thousandths divided by the mark-up of 1.65 that Writer puts in the
            // stock tables, in whole numbers: 1650 cents become 16500, and 16500 * 100 / 165 is
            // 10000, a cost of 10.000.
            item.cost = info.stock ? item.price * 10 * 100 / 165 : 0;
            item.tax1 = c != 1;
            item.schedule = c == 6 ? rng.range(0, 6) : 0;
            itemsOf[c] << int(p.items.size());
            p.items << item;
        }
        lineShareTotal += info.lineShare;
    }
}

// Makes the clients in the order they joined and gives each a Merchandise patient followed by its
// animals, with running pet numbers. The order by joining day is what lets clientOn turn a count
// of clients into a valid choice.
void Simulation::makeClients()
{
    const int clients = int(scaled(100000, o.scale, 20));
    const int animals = int(scaled(200000, o.scale, 40));
    // A fifth of the clients came with the practice; the rest joined evenly over the years.
    const int founders = clients / 5;
    // First the number of clients who joined on each day; the loop at the end turns it into
    // running totals.
    clientsBy.fill(0, p.days);
    // Pet 1 is the cash client's Merchandise, so numbering starts at 2 and a pet's index in
    // Practice::pets is its number minus 2.
    int pet = 2;
    // One animal each to begin with. The rest go to clients drawn at random, so some get several
    // and the sum is still exactly the number of animals.
    QVector<int> petsOf(clients, 1);
    for (int i = clients; i < animals; ++i)
        ++petsOf[rng.below(clients)];
    for (int i = 0; i < clients; ++i) {
        Client c;
        c.account = i + 2;
        if (rng.chance(0.45)) {
            c.surname = QString::fromUtf8(commonSurnames[rng.below(int(std::size(commonSurnames)))]);
        } else {
            QString s;
            const int parts = rng.range(2, 3);
            for (int k = 0; k < parts; ++k)
                s += QLatin1String(syllables[rng.below(int(std::size(syllables)))]);
            s[0] = s.at(0).toUpper();
            c.surname = s;
        }
        if (rng.chance(0.04))
            c.surname += QStringLiteral("-") + QString::fromUtf8(commonSurnames[rng.below(int(std::size(commonSurnames)))]);
        c.initials = QString::fromLatin1(initialsList[rng.below(int(std::size(initialsList)))]);
        c.title = QString::fromLatin1(titles[rng.below(int(std::size(titles)))]);
        c.physical = QStringLiteral("%1 %2\n%3").arg(rng.range(1, 250)).arg(QLatin1String(streets[rng.below(10)]),
                                                                          QLatin1String(towns[rng.below(6)]));
        c.postal = rng.chance(0.5) ? QStringLiteral("P.O. Box %1").arg(rng.range(1, 9999)) : QString();
        c.email = rng.chance(0.7) ? QStringLiteral("client%1@example.org").arg(c.account) : QString();
        // Spaced by 7919 per account, which makes the number different for each client.
        c.idno = rng.chance(0.6) ? QString::number(7000000000000LL + qint64(c.account) * 7919) : QString();
        c.telHome = QStringLiteral("021 %1").arg(5000000 + c.account);
        c.cell = rng.chance(0.8) ? QStringLiteral("08%1 %2").arg(rng.range(2, 4)).arg(1000000 + c.account) : QString();
        // Founders get day 0, the others an even spread: with 100000 clients and 20000 founders,
        // index 60000 gives 40000 * 3652 / 80000 = day 1826, about the middle. The product is
        // taken in 64 bits because large scales would overflow an int.
        c.created = i < founders ? 0 : int(qint64(i - founders) * (p.days - 1) / std::max(1, clients - founders));
        c.firstPet = pet;
        c.pets = petsOf.at(i);
        c.debtor = rng.chance(0.26);
        c.interest = rng.chance(0.93);
        c.language = rng.chance(0.1);
        // One number for Merchandise plus one per animal. The same number of pets is appended
        // below, which keeps index and number in step.
        pet += 1 + c.pets;
        ++clientsBy[c.created];
        p.clients << c;
        // The Merchandise pseudo-patient, then the animals.
        Pet m;
        m.number = c.firstPet;
        m.account = c.account;
        m.name = QStringLiteral("Merchandise");
        m.species = -1;
        m.breed = m.colour = 0;
        m.birthDay = c.created;
        m.male = m.deceased = m.chip = false;
        p.pets << m;
        for (int k = 0; k < c.pets; ++k) {
            Pet a;
            a.number = c.firstPet + 1 + k;
            a.account = c.account;
            a.name = QString::fromLatin1(petNames[rng.below(int(std::size(petNames)))]);
            // Weighted pick: a roll of 60 is not below 55, so 55 comes off, and the 5 left is
            // below 33, which gives index 1, Feline.
            int roll = rng.below(100), s = 0;
            while (roll >= speciesWeights[s]) {
                roll -= speciesWeights[s];
                ++s;
            }
            a.species = s;
            a.breed = rng.below(4);
            a.colour = rng.below(int(std::size(colours)));
            // Up to 3000 days before the client joined, hence negative for most animals of the
            // founders.
            a.birthDay = c.created - rng.range(0, 3000);
            a.male = rng.chance(0.5);
            a.deceased = rng.chance(0.06);
            a.chip = rng.chance(0.4);
            const SpeciesInfo& info = speciesList[s];
            a.weight = rng.range(info.minWeight, info.maxWeight);
            p.pets << a;
        }
    }
    // Running totals: clientsBy[d] is now the number of clients who joined on day d or before, and
    // these are the first ones in the list.
    for (int d = 1; d < p.days; ++d)
        clientsBy[d] += clientsBy[d - 1];
}

// Divides the year totals over the days: a weight for each day, then whole counts by largest
// remainder, with the busiest day set apart. The result adds up to the total exactly, which run
// relies on when it hands out the lines.
QVector<int> Simulation::invoicesPerDay()
{
    const int total = int(scaled(400000, o.scale, 50));
    const int busy = int(scaled(400, o.scale, 5));
    const int busyDay = int(firstDay().daysTo(busiestDay()));
    QVector<double> weight(p.days);
    double sum = 0;
    for (int d = 0; d < p.days; ++d) {
        const QDate date = firstDay().addDays(d);
        const int wd = date.dayOfWeek();
        // Trade grows from 0.6 on the first day to nearly 1.4 on the last. A Saturday gets 70 %
        // and a Sunday 15 % of a weekday.
        double w = (0.6 + 0.8 * d / p.days) * (wd == 7 ? 0.15 : wd == 6 ? 0.7 : 1.0);
        if (date.year() == busiestMonth().year() && date.month() == busiestMonth().month())
            w *= 1.5;
        // Weight 0 keeps this day out of the division; it gets its own number at the end.
        if (d == busyDay)
            w = 0;
        weight[d] = w;
        sum += w;
    }
    // Largest remainders, so that the days add up to the total exactly.
    QVector<int> count(p.days, 0);
    const int rest = total - busy;
    QVector<QPair<double, int>> remainders;
    int given = 0;
    for (int d = 0; d < p.days; ++d) {
        // At scale 1 rest is 399600. The fraction cut off here is kept as the day's remainder, and
        // the days with the largest remainders get one invoice more.
        const double exact = rest * weight[d] / sum;
        count[d] = int(exact);
        given += count[d];
        // The day is stored negated so that the descending sort puts the earlier of two equal days
        // first. Without a fixed rule for ties the counts could differ between platforms.
        remainders << qMakePair(exact - count[d], -d);
    }
    std::sort(remainders.begin(), remainders.end(), std::greater<>());
    // The sum of the fractions is less than the number of days, so one pass through the list is
    // enough.
    for (int k = 0; k < rest - given; ++k)
        ++count[-remainders.at(k).second];
    count[busyDay] = busy;
    return count;
}

// Returns an index into the clients, not an account number. As the list is in order of joining, an
// index below the running total is a client who already exists on day d.
int Simulation::clientOn(int d)
{
    return rng.below(std::max(1, clientsBy.at(d)));
}

// Runs one day: payments due, new invoices, then interest if the month ends. Payments come first,
// so a due date set while the last day's invoices are made is not acted on and those rows remain
// open at the end.
void Simulation::day(int d, int invoiceCount)
{
    // Payments that fall due today, account by account in order.
    auto found = due.find(d);
    if (found != due.end()) {
        // Copied and removed before anything is paid, because payOpen can add to due when it voids
        // a receipt.
        const std::set<int> accounts = found->second;
        due.erase(found);
        for (int account : accounts) {
            // Collected first, since payOpen removes rows from the same open list. Rows not marked
            // payable are left out and go on ageing towards interest.
            QVector<int> rows;
            for (int j : open[account])
                if (payable[j] && p.journal.at(j).day <= d)
                    rows << j;
            if (!rows.isEmpty())
                payOpen(account, d, rows, 'L');
        }
    }
    for (int k = 0; k < invoiceCount; ++k)
        makeInvoice(d);
    // The day is the last of its month when the next one is a first.
    if (firstDay().addDays(d + 1).day() == 1)
        monthEnd(d);
}

// Makes one invoice with its lines, posts it to the ledger and decides how it gets paid. Pending
// invoices stop before the ledger. The order of calls matters: addLines needs the invoice not yet
// in the list, and payOpen for a return needs the row just posted to be the last.
void Simulation::makeInvoice(int d)
{
    Invoice invoice;
    invoice.number = nextInvoice++;
    invoice.day = d;
    invoice.cashier = rng.below(10);
    const bool cash = rng.chance(0.12);
    // One roll decides the kind: 3 % quotes, 2 % returns, 1.2 % voided invoices and 0.3 % voided
    // returns. In the last 14 days the first 8 % are pending instead, which covers those ranges,
    // so the other invoices of that time are ordinary ones.
    const double roll = rng.unit();
    if (d >= p.days - 14 && roll < 0.08)
        invoice.kind = KPending;
    else if (roll < 0.03)
        invoice.kind = cash ? KInvoice : KQuote;
    else if (roll < 0.05)
        invoice.kind = KReturn;
    else if (roll < 0.062)
        invoice.kind = cash ? KInvoice : KVoidInvoice;
    else if (roll < 0.065)
        invoice.kind = cash ? KReturn : KVoidReturn;
    else
        invoice.kind = KInvoice;
    if (cash) {
        invoice.account = 1;
        invoice.pet = 0;
    } else {
        // One farm account buys far more than any other.
        const Client& c = rng.chance(0.004) ? p.clients.at(0) : p.clients.at(clientOn(d));
        invoice.account = c.account;
        // About one invoice in eight is for the Merchandise patient, otherwise for one of the
        // client's animals, whose numbers follow directly after it.
        invoice.pet = c.pets == 0 || rng.chance(0.12) ? c.firstPet : c.firstPet + 1 + rng.below(c.pets);
    }
    // The lines left spread over the invoices left (2.5 a piece at scale 1), so the total is exact.
    const int remainingInvoices = invoiceTotal - int(p.invoices.size());
    const int remainingLines = totalLines - int(p.lines.size());
    const double mean = double(remainingLines) / std::max(1, remainingInvoices);
    // An even draw from 1 to 2 * mean - 1 has the mean as its average: a mean of 2.5 gives 1 to 4.
    // The mean is taken afresh for each invoice, so long invoices early on are made up for later.
    int count = rng.range(1, std::max(1, int(std::lround(2 * mean - 1))));
    if (rng.chance(0.05) && mean > 2)
        count += rng.range(3, 7); // now and then a long invoice
    // The last invoice takes the lines that are left. Those before it leave at least one line for
    // each invoice still to come: with 10 lines left for 4 invoices, this one gets 7 at most.
    if (remainingInvoices <= 1)
        count = std::max(1, remainingLines);
    else
        count = std::clamp(count, 1, std::max(1, remainingLines - (remainingInvoices - 1)));
    addLines(invoice, count);
    p.invoices << invoice;
    const int index = int(p.invoices.size()) - 1;

    // Pending invoices have no ledger row and no payment, but makeStock still counts their
    // quantities as taken.
    if (invoice.kind == KPending)
        return;
    qint64 cents = 0;
    for (int l = invoice.firstLine; l < invoice.firstLine + invoice.lines; ++l)
        cents += p.lines.at(l).price;
    // The completion's rounding, as Utility::processInvoice posts it.
    double amount = double(cents) / 100.0;
    const bool returnMode = invoice.kind == KReturn || invoice.kind == KVoidReturn;
    // cashRounding changes amount through the pointer and returns the rounding. Both go on the
    // ledger row, and their difference is what the account owes.
    const double rounding = Money::cashRounding(&amount, Money::roundingStep(roundingStep()), returnMode);
    const qint64 amountCents = std::llround(amount * 100);
    const qint64 roundingCents = std::llround(rounding * 100);
    const char* code = invoice.kind == KInvoice ? "I"
        : invoice.kind == KQuote                ? "Q"
        : invoice.kind == KReturn               ? "RF"
        : invoice.kind == KVoidInvoice          ? "VI"
                                                : "VF";
    const int j = journalAdd(invoice.account, code, d, amountCents, roundingCents, invoice.number, statusOf(d));
    // payable must reach the new index before it is set below.
    payable.resize(p.journal.size(), 0);
    Q_UNUSED(index);
    if (invoice.kind == KInvoice) {
        open[invoice.account].push_back(j);
        const Client* client = invoice.account > 1 ? &p.clients.at(invoice.account - 2) : nullptr;
        // Chances of payment at the counter and after the statement. Debtors: 15 % and 35 %, so
        // half of their invoices stay unpaid; others: 27 % and 68 %, which leaves 5 %. For a cash
        // sale the value 1.0 is above any roll, so it is paid on the spot, and client, null in
        // that case, is not read.
        const double now = cash ? 1.0 : client->debtor ? 0.15 : 0.27;
        const double later = client && client->debtor ? 0.35 : 0.68;
        const double r = rng.unit();
        if (r < now) {
            payable[j] = 1;
            payOpen(invoice.account, d, QVector<int>{j}, 'N');
        } else if (r < now + later) {
            // Paid after the month's statement, all of the month's rows of the account at once.
            payable[j] = 1;
            const QDate date = firstDay().addDays(d);
            // The first of the next month plus 0 to 22 days by account. An invoice of 10 March for
            // account 30 is due on 8 April, as 30 % 23 is 7. The day is the same for a month's
            // invoices of one account, so they meet in a single entry of the set and are paid by
            // one receipt. Dates past the end are moved to the last day.
            const int statement = int(firstDay().daysTo(QDate(date.year(), date.month(), 1).addMonths(1)));
            due[std::min(p.days - 1, statement + invoice.account % 23)].insert(invoice.account);
        }
    } else if (invoice.kind == KReturn && (cash || rng.chance(0.5))) {
        // The credit paid back at once: a receipt with negative cash, linked to nothing.
        payOpen(invoice.account, d, QVector<int>{}, 'F');
        Q_UNUSED(amountCents);
    }
}

// Appends count lines and notes their place in the invoice. It must run before the invoice joins
// the list, because the index given to the lines is the list's size at this moment. One vet is
// drawn for the whole invoice.
void Simulation::addLines(Invoice& invoice, int count)
{
    invoice.firstLine = int(p.lines.size());
    invoice.lines = count;
    const int vet = rng.below(6);
    const bool negative = invoice.kind == KReturn || invoice.kind == KVoidReturn;
    for (int k = 0; k < count; ++k) {
        Line line;
        line.invoice = int(p.invoices.size());
        line.vet = vet;
        line.discount = 0;
        line.text = 0;
        // The first line is left out of this, so an invoice has at least one item. Notes and
        // remarks carry a text but no quantity or price.
        if (k > 0 && rng.chance(0.03)) {
            line.item = rng.chance(0.5) ? -1 : -2;
            line.quantity = 0;
            line.price = 0;
            line.text = rng.below(int(std::size(complaints)));
        } else {
            // Same weighted pick as for the species. The roll is below the sum of the shares, so
            // the loop ends inside the table.
            int roll = rng.below(lineShareTotal), c = 0;
            while (roll >= categories[c].lineShare) {
                roll -= categories[c].lineShare;
                ++c;
            }
            const QVector<int>& pool = itemsOf[c];
            // A few items sell far more than the rest.
            line.item = pool.at(rng.chance(0.5) ? rng.below(std::max(1, int(pool.size()) / 10)) : rng.below(int(pool.size())));
            const Item& item = p.items.at(line.item);
            line.quantity = c == 6 ? rng.range(1, 30) : c == 2 ? rng.range(1, 3) : 1;
            if (rng.chance(0.08))
                line.discount = rng.chance(0.5) ? 5 : 10;
            const double unit = double(item.price) / 100.0;
            // Discount first, then quantity: 3 units at 100.00 with 10 % off come to (100 - 10) *
            // 3 = 270.00, stored as 27000.
            const double amount = (unit - unit * line.discount / 100.0) * line.quantity;
            line.price = Money::cents(amount);
            // Returns carry both quantity and amount negative, so plain sums give the credit in
            // the ledger and put the goods back in stock.
            if (negative) {
                line.quantity = -line.quantity;
                line.price = -line.price;
            }
        }
        p.lines << line;
    }
}

// One receipt: pays the given open rows in full (linking them), or for a return ('F') pays
// the credit back in cash. how: 'N' at the counter, 'L' later, 'W' bad debt written off.
int Simulation::payOpen(int account, int d, const QVector<int>& rows, char how)
{
    // Adds up what the rows did to the balance, so a receipt for an account's rows takes exactly
    // that off again.
    qint64 amount = 0;
    for (int j : rows)
        amount += p.journal.at(j).amount - p.journal.at(j).rounding;
    if (how == 'F') {
        // Takes the amount from the newest ledger row, so for 'F' this must be called straight
        // after the return is posted, with no other row in between.
        const JournalRow& last = p.journal.last();
        amount = last.amount - last.rounding; // negative: money handed back
    }
    ReceiptRow r{};
    r.number = nextReceipt++;
    r.day = d;
    r.account = account;
    // Receipts are taken by the three front-desk operators.
    r.cashier = rng.range(7, 9);
    const double method = rng.unit();
    if (how == 'W') {
        r.badDebt = amount;
    } else if (how == 'F' || method < 0.5) {
        // Cash, tendered in notes with change.
        r.cash = amount;
        if (amount > 0 && rng.chance(0.6)) {
            // Rounds up to whole notes of 50.00, or of 200.00 from 200.00 on. For 123.50 that is
            // (12350 + 4999) / 5000 = 3 notes, 150.00 tendered and 26.50 change.
            const qint64 note = amount < 20000 ? 5000 : 20000;
            r.tendered = (amount + note - 1) / note * note;
            r.change = r.tendered - amount;
        } else {
            r.tendered = amount;
        }
    } else if (method < 0.75) {
        r.card = amount;
        r.tendered = amount;
        r.reference = 1;
    } else if (method < 0.92) {
        r.eft = amount;
        r.tendered = amount;
        r.reference = 2;
    } else {
        r.cheque = amount;
        r.tendered = amount;
        r.reference = 3;
    }
    // The amount credited, split by method; tendered and change are left out because they cancel
    // out.
    const qint64 paid = r.cash + r.cheque + r.card + r.eft + r.discount + r.badDebt;
    // Now and then a receipt is voided straight away: its rows stay open and are paid again.
    const bool voided = how == 'L' && rng.chance(0.01);
    const int j = journalAdd(account, voided ? "VR" : "R", d, -paid, 0, r.number, statusOf(d));
    payable.resize(p.journal.size(), 0);
    Q_UNUSED(j);
    // Read after the ledger row was added, so it is the balance with this payment taken off. A
    // voided receipt leaves it as it was.
    r.balance = balance[account];
    p.receipts << r;
    if (voided) {
        // The account comes up again a week later, day 100 on day 107, and no later than the last
        // day. Its rows are not linked and stay payable.
        due[std::min(p.days - 1, d + 7)].insert(account);
        return r.number;
    }
    std::vector<int>& list = open[account];
    // Links the rows to the receipt and takes them off the open list. For a return there are no
    // rows, and an empty list that the lookup above may have created is removed again.
    for (int row : rows) {
        p.journal[row].crossRef = r.number;
        list.erase(std::remove(list.begin(), list.end(), row), list.end());
    }
    if (list.empty())
        open.erase(account);
    return r.number;
}

// Charges interest on old invoices of the accounts that still have open rows, or now and then
// writes the debt off. It runs after the day's invoices and payments, so it sees the final state
// of the month.
void Simulation::monthEnd(int d)
{
    // Interest on arrears: 2 % a month on what is older than the previous month, by age.
    const QDate end = firstDay().addDays(d);
    // Going through the first of the next month avoids short months: 28 February becomes 1 March,
    // 1 February, 31 January. A month taken straight off 28 February would give 28 January.
    const QDate b1 = end.addDays(1).addMonths(-1).addDays(-1); // last day of the month before
    const int b1Day = int(firstDay().daysTo(b1));
    // The accounts are copied because the loop changes open: a write-off removes an entry and an
    // interest charge adds a row.
    std::vector<int> accounts;
    for (const auto& entry : open)
        accounts.push_back(entry.first);
    for (int account : accounts) {
        // The cash client has no entry in clients, so the index below would be negative.
        if (account == 1)
            continue;
        const Client& c = p.clients.at(account - 2);
        const auto it = open.find(account);
        if (it == open.end())
            continue;
        qint64 buckets[4] = {0, 0, 0, 0};
        int oldest = d;
        for (int j : it->second) {
            const JournalRow& row = p.journal.at(j);
            // Interest is charged on invoices and not on earlier interest. Rows dated on the last
            // day of the month before, or later, are still too young.
            if (qstrcmp(row.code, "I") || row.day >= b1Day)
                continue;
            const int age = d - row.day;
            // By age in days: below 60, below 90, below 120 and the rest. A row of 75 days goes to
            // the second, which becomes D60.
            buckets[age < 60 ? 0 : age < 90 ? 1 : age < 120 ? 2 : 3] += row.amount - row.rounding;
            oldest = std::min(oldest, row.day);
        }
        if (buckets[0] + buckets[1] + buckets[2] + buckets[3] <= 0)
            continue;
        // Old debts are written off now and then: a bad-debt receipt pays every open row.
        if (d - oldest > 900 && rng.chance(0.01)) {
            // A copy of the rows, since payOpen takes them out of the list that it points to and
            // then removes the entry. After that call the iterator must not be used.
            QVector<int> rows(it->second.begin(), it->second.end());
            payOpen(account, d, rows, 'W');
            continue;
        }
        // Tested after the write-off, so the debts of clients without interest can be written off
        // as well.
        if (!c.interest)
            continue;
        InterestRow row{account, d, 0, 0, 0, 0};
        qint64* target[4] = {&row.d30, &row.d60, &row.d90, &row.d120};
        qint64 total = 0;
        // Each age group is rounded by itself and the total is the sum of the rounded parts, so
        // the ledger row equals the four columns of the Interest row. 123.45 gives 2.47.
        for (int b = 0; b < 4; ++b) {
            *target[b] = std::llround(buckets[b] * 0.02);
            total += *target[b];
        }
        // Debts of a few cents round to nothing and get no row.
        if (total <= 0)
            continue;
        p.interest << row;
        // Interest rows are numbered -1, -2 ...: never an invoice's number, which the payment
        // page's links select by (with the code "I" or "IA"), and unique beside the code.
        const int j = journalAdd(account, "IA", d, total, 0, -(nextInterest++), 'C');
        payable.resize(p.journal.size(), 0);
        open[account].push_back(j);
    }
}

// Works backwards from the sales: picks a closing level for each stock item, receives what was
// sold plus that level, and splits it over the trace lines. This way the receipts, the sales and
// the level in the price list agree.
void Simulation::makeStock()
{
    // Sold: completed invoices and returns, and pending invoices; quotes and voids take nothing.
    QVector<qint64> sold(p.items.size(), 0);
    QVector<qint64> voided(p.items.size(), 0);
    for (const Line& line : p.lines) {
        if (line.item < 0)
            continue;
        const char kind = p.invoices.at(line.invoice).kind;
        if (kind == KInvoice || kind == KReturn || kind == KPending)
            sold[line.item] += line.quantity;
        else if (kind == KVoidInvoice || kind == KVoidReturn)
            voided[line.item] += line.quantity;
    }
    const int traceLineTotal = int(scaled(250000, o.scale, 20));
    QVector<int> stockItems;
    qint64 weightSum = 0;
    for (int i = 0; i < p.items.size(); ++i)
        if (categories[p.items.at(i).category].stock) {
            stockItems << i;
            weightSum += std::max<qint64>(1, sold.at(i));
        }
    // Lines per item by what it sold (at least one each).
    QVector<int> linesOf(p.items.size(), 0);
    int given = 0;
    for (int i : stockItems) {
        // One line for each item and a share of the rest by sales. Cutting off the fractions
        // leaves some lines over, which the next loop gives out in turn.
        linesOf[i] = 1 + int(double(traceLineTotal - stockItems.size()) * std::max<qint64>(1, sold.at(i)) / weightSum);
        given += linesOf[i];
    }
    for (int k = 0; given < traceLineTotal; ++k, ++given)
        ++linesOf[stockItems.at(k % stockItems.size())];
    // The opposite case: takes lines away in turn, but leaves each item the one it needs for its
    // receipt.
    for (int k = 0; given > traceLineTotal; ++k)
        if (linesOf[stockItems.at(k % stockItems.size())] > 1) {
            --linesOf[stockItems.at(k % stockItems.size())];
            --given;
        }
    // Receipts of about ten lines, and one adjustment in twenty.
    const int traceCount = std::max(2, traceLineTotal / 10);
    // The first adjustment is the twentieth trace, so with fewer than 20 there is none and the
    // search below would have nothing to find.
    const bool adjustments = traceCount >= 20;
    for (int t = 0; t < traceCount; ++t) {
        TraceRow row;
        row.number = t + 1;
        // Evenly spread and rising, so trace numbers follow the dates.
        row.day = int(qint64(t) * (p.days - 1) / traceCount);
        row.adjustment = t % 20 == 19;
        row.supplier = rng.below(int(std::size(suppliers)));
        row.cashier = rng.below(10);
        row.total = 0;
        p.traces << row;
    }
    p.stockLevel.fill(0, p.items.size());
    for (int i = 0; i < p.items.size(); ++i) {
        if (!categories[p.items.at(i).category].stock) {
            // A void puts every line's quantity back, also in tables that hold no stock.
            p.stockLevel[i] = voided.at(i);
            continue;
        }
        const qint64 level = rng.range(0, 60);
        // Where returns outweigh sales, sold is below 0 and nothing has to be received for it; the
        // returned units then come on top of the level.
        const qint64 received = std::max<qint64>(0, sold.at(i)) + level;
        const int n = linesOf.at(i);
        qint64 left = received;
        for (int k = 0; k < n; ++k) {
            TraceLine line;
            line.item = i;
            const bool adjustment = adjustments && n > 3 && rng.chance(0.04);
            // The last line takes what is left, so the lines add up to received whatever came
            // before. With 100 units in 4 lines and an adjustment of -2 as the second: 25, -2, 38,
            // 39.
            if (k == n - 1) {
                line.quantity = int(left);
            } else if (adjustment) {
                line.quantity = rng.range(-3, 3);
            } else {
                line.quantity = int(std::max<qint64>(0, left / (n - k)));
            }
            left -= line.quantity;
            int t = rng.below(traceCount);
            // The last line goes on an ordinary receipt even when it was drawn as an adjustment,
            // because its quantity can be large.
            const bool isAdjustment = adjustment && k != n - 1;
            // Steps on from a random trace, round the end if needed, to the next one of the right
            // sort. Trace 0 is an ordinary receipt, and adjustments exist when one is asked for,
            // so the search ends.
            while (p.traces.at(t).adjustment != isAdjustment)
                t = (t + 1) % traceCount;
            line.trace = t + 1;
            p.traceLines << line;
        }
        p.stockLevel[i] = received - sold.at(i);
    }
    // Groups the lines by trace; stable, so that the order within a trace is the item order on all
    // platforms.
    std::stable_sort(p.traceLines.begin(), p.traceLines.end(),
                     [](const TraceLine& a, const TraceLine& b) { return a.trace < b.trace; });
    // Thousandths times quantity, divided by 10, gives cents. Adjustments keep a total of 0.
    for (const TraceLine& line : p.traceLines) {
        TraceRow& row = p.traces[line.trace - 1];
        if (!row.adjustment)
            row.total += p.items.at(line.item).cost * line.quantity / 10;
    }
}

// Sets the sizes of the tables that the simulation does not model and takes the final balances.
// The weighings come from the same function that Generator::complete uses, so a finished load
// matches its check.
void Simulation::finish()
{
    const Options& opt = o;
    p.diaryRows = scaled(300000, opt.scale, 30);
    p.vaccinations = scaled(300000, opt.scale, 30);
    p.weighings = weighings(opt);
    p.documents = scaled(200000, opt.scale, 20);
    p.images = scaled(100000, opt.scale, 10);
    // The map is ordered, so owing rises by account. The cash client is left out because
    // Writer::queues looks each account up in clients.
    for (const auto& entry : balance)
        if (entry.first > 1 && entry.second > 0)
            p.owing << entry.first;
    for (const char* text : complaints)
        p.lineTexts << QString::fromLatin1(text);
}

// ---------------------------------------------------------------------------------------------
// Writing

// Multi-row INSERTs with bound values, a prepared statement per batch size.
class TableWriter
{
public:
    // The column list must not be empty, and why is kept as a pointer for the writer's lifetime.
    TableWriter(QSqlDatabase db, const QString& table, const QStringList& columns, QString* why)
        : m_db(db), m_table(table), m_columns(columns), m_why(why)
    {
        // At most 500 rows and at most 20000 values per statement, as databases limit the
        // placeholders in one statement. With 24 columns it is 500 rows; from 41 columns on the
        // second limit would apply.
        m_batch = std::max(1, std::min(500, 20000 / int(columns.size())));
        m_values.reserve(m_batch * columns.size());
    }
    // Queues one row and sends the batch once it is full, so a false result can be about rows
    // added earlier. The values must match the column list in number and order, since they are
    // bound by position.
    bool add(const QVariantList& row)
    {
        // A null text would bind as SQL NULL, which the NOT NULL text columns refuse.
        for (const QVariant& v : row)
            m_values << (v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
        ++m_rows;
        ++m_total;
        return m_rows < m_batch || flush();
    }
    // Sends the last, partly filled batch. Without this call those rows would be lost; with
    // nothing queued it does nothing.
    bool finish() { return m_rows == 0 || flush(); }
    qint64 total() const { return m_total; }

private:
    // For two columns and two rows this ends in VALUES (?,?),(?,?). Table and column names go in
    // as they are, so they have to be plain identifiers.
    QString statement(int rows) const
    {
        const QString one = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
            + QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(QLatin1Char(',')))
            + QStringList(rows, one).join(QLatin1Char(','));
    }
    bool flush()
    {
        QSqlQuery* q;
        // Declared outside the branch because q may point to it until exec has run.
        QSqlQuery partial(m_db);
        // Full batches share one prepared statement, made at the first of them. The remainder at
        // the end has another number of rows and so needs a statement of its own.
        if (m_rows == m_batch) {
            if (!m_full) {
                m_full.reset(new QSqlQuery(m_db));
                if (!m_full->prepare(statement(m_batch)))
                    return fail(*m_full);
            }
            q = m_full.get();
        } else {
            if (!partial.prepare(statement(m_rows)))
                return fail(partial);
            q = &partial;
        }
        for (int i = 0; i < m_values.size(); ++i)
            q->bindValue(i, m_values.at(i));
        if (!q->exec())
            return fail(*q);
        // Emptied after the insert has succeeded; a failure makes the callers stop, so the rows
        // are not sent again.
        m_values.clear();
        m_rows = 0;
        return true;
    }
    bool fail(const QSqlQuery& q)
    {
        if (m_why)
            *m_why = QStringLiteral("%1: %2").arg(m_table, q.lastError().text());
        return false;
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QString* m_why;
    int m_batch = 1;
    int m_rows = 0;
    qint64 m_total = 0;
    QVariantList m_values;
    std::unique_ptr<QSqlQuery> m_full;
};

bool exec(QSqlDatabase& db, const QString& sql, QString* why)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (why)
        *why = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

QString flag(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// Draws a simple PNG whose colour and line depend on the variant, and returns its bytes as escaped
// by Utility. Hues 47 degrees apart keep the eight variants in use distinct.
QByteArray picture(int variant, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((variant * 47) % 360, 120, 200));
    QPainter painter(&image);
    painter.setPen(QColor(30, 30, 30));
    painter.drawEllipse(width / 4, height / 4, width / 2, height / 2);
    painter.drawLine(0, variant % height, width - 1, height - 1 - variant % height);
    // The painter must be finished before the image is saved.
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Utility::escapeImageBytes(buffer.data());
}

class Writer
{
public:
    // The practice, the options and the progress function are held by reference and must outlive
    // the writer. why must not be null, because table assigns to it without a test. The separate
    // Rng keeps the rows drawn here independent of how many numbers the simulation used.
    Writer(const Practice& p, const Options& o, QSqlDatabase db, DbSchema::Dialect dialect, QString* why,
           const std::function<void(const QString&)>& progress)
        : p(p), o(o), db(db), dialect(dialect), why(why), progress(progress), rng(quint64(o.seed) * 7919 + 11)
    {
    }
    bool run();

private:
    bool table(const QString& name, const QStringList& columns, const std::function<bool(TableWriter&)>& rows);
    bool priceList();
    bool clientsAndPatients();
    bool sales();
    bool ledger();
    bool stock();
    bool diary();
    bool histories();
    bool documents();
    bool images();
    bool queues();
    bool setUp();

    const Practice& p;
    const Options& o;
    QSqlDatabase db;
    DbSchema::Dialect dialect;
    QString* why;
    const std::function<void(const QString&)>& progress;
    Rng rng;
    QStringList vetInitials;
    QStringList logins;
};

// Writes one table in one transaction: the callback adds the rows, finish sends the remainder, and
// then it commits. A false from either rolls the table back and leaves the reason in why. Tables
// committed before it stay.
bool Writer::table(const QString& name, const QStringList& columns, const std::function<bool(TableWriter&)>& rows)
{
    QElapsedTimer timer;
    timer.start();
    if (!db.transaction()) {
        *why = QStringLiteral("%1: %2").arg(name, db.lastError().text());
        return false;
    }
    TableWriter writer(db, name, columns, why);
    if (!rows(writer) || !writer.finish()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *why = QStringLiteral("%1: %2").arg(name, db.lastError().text());
        return false;
    }
    // progress may be an empty function, in which case nothing is reported.
    if (progress)
        progress(QStringLiteral("%1: %2 rows in %3 s").arg(name).arg(writer.total()).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return true;
}

// Fills the login and initials lists first, since the steps index into them. The steps then run in
// a fixed order and stop at the first failure. histories stays at the end because its last table
// marks a complete load; moving another step also changes the random rows after it.
bool Writer::run()
{
    for (const Operator& op : operators()) {
        logins << op.login;
        if (op.vet)
            vetInitials << op.initials;
    }
    return setUp() && priceList() && clientsAndPatients() && sales() && ledger() && stock() && diary() && documents()
        && images() && queues() && histories();
}

bool Writer::setUp()
{
    // Operators with hashed codes (a salt of their own, fixed by the seed).
    if (!table(QStringLiteral("Operators"), {"Operator", "Initials", "Diary", "Commission", "id"}, [&](TableWriter& w) {
            int n = 0;
            for (const Operator& op : operators()) {
                // Seed times 131 plus a running number, filled up with zeros to 16 digits: seed 1
                // gives 132 for the first operator. The same options therefore give the same
                // hashes.
                const QByteArray salt = QByteArray::number(quint64(o.seed) * 131 + quint64(++n)).rightJustified(16, '0');
                if (!w.add({op.login, op.initials, flag(op.vet), QStringLiteral("0.00"), CodeHash::hashWithSalt(op.code, salt)}))
                    return false;
            }
            return true;
        }))
        return false;
    // One row per breed with ids from 1 to 20, and the same word in both language columns.
    if (!table(QStringLiteral("breeds"), {"id", "Description", "Description_A"}, [&](TableWriter& w) {
            int id = 0;
            for (const SpeciesInfo& s : speciesList)
                for (const char* breed : s.breeds)
                    if (!w.add({++id, QString::fromLatin1(breed), QString::fromLatin1(breed)}))
                        return false;
            return true;
        }))
        return false;
    return table(QStringLiteral("Supply"), {"Company", "Contact", "Tel", "Fax", "Cell", "PostalAddr", "PhysicalAddr", "Email", "Lab"},
                 [&](TableWriter& w) {
                     int n = 0;
                     for (const char* s : suppliers) {
                         ++n;
                         if (!w.add({QString::fromLatin1(s), QStringLiteral("Sales desk"), QStringLiteral("021 444 %1").arg(1000 + n),
                                     QString(""), QString(""), QStringLiteral("P.O. Box %1").arg(n * 11), QString(""),
                                     QStringLiteral("orders%1@supplier.example").arg(n), flag(n == 5)}))
                             return false;
                     }
                     return true;
                 });
}

// Writes one table per category, going through the whole item list each time and skipping the
// other categories. The index i is needed for the stock level and for spreading the suppliers in
// turn.
bool Writer::priceList()
{
    for (int c = 0; c < categoryCount; ++c) {
        const CategoryInfo& info = categories[c];
        QStringList columns{"Code", "Active", "Description", "Description_A", "Schedule", "UnitOfMeasure", "UnitOfMeasure_A",
                            "Price", "MarkUp", "Cost", "Quantity", "ReOrder", "OnOrder", "ToQuantity", "OrderDate", "Tax1",
                            "Tax2", "Supplier", "Remarks"};
        // Two of the tables have a column more. The value must be appended to the row under the
        // same condition as the name to the column list, or the binding no longer fits.
        const bool medication = QLatin1String(info.table) == QLatin1String("Medication");
        const bool vaccination = QLatin1String(info.table) == QLatin1String("Vaccination");
        if (medication)
            columns << QStringLiteral("doRxLabel");
        if (vaccination)
            columns << QStringLiteral("DaysToReminder");
        if (!table(QString::fromLatin1(info.table), columns, [&](TableWriter& w) {
                for (int i = 0; i < p.items.size(); ++i) {
                    const Item& item = p.items.at(i);
                    if (item.category != c)
                        continue;
                    // Same order as columns above. The level is in whole units, so it is
                    // multiplied by 100 for money(); tables without stock are told apart by a
                    // reorder level of -1.00.
                    QVariantList row{item.code, QStringLiteral("Y"), item.description, item.descriptionAlt, item.schedule,
                                     QString::fromLatin1(info.unit), QString::fromLatin1(info.unit), money(item.price),
                                     info.stock ? QStringLiteral("1.650000") : QStringLiteral("1.000000"),
                                     QString::number(double(item.cost) / 1000.0, 'f', 3),
                                     money(p.stockLevel.at(i) * 100), info.stock ? QStringLiteral("10.00") : QStringLiteral("-1.00"),
                                     QStringLiteral("0.00"), info.stock ? QStringLiteral("60.00") : QStringLiteral("0.00"),
                                     QStringLiteral("2000-01-01"), flag(item.tax1), QStringLiteral("N"),
                                     info.stock ? QString::fromLatin1(suppliers[i % std::size(suppliers)]) : QString(""), QString("")};
                    if (medication)
                        row << QStringLiteral("N");
                    if (vaccination)
                        row << 365;
                    if (!w.add(row))
                        return false;
                }
                return true;
            }))
            return false;
    }
    return true;
}

// Writes the clients made by makeClients, then their patients. The cash client's account 1 and pet
// 1 are not in these lists, which is why counts adds one to both tables.
bool Writer::clientsAndPatients()
{
    if (!table(QStringLiteral("Owner"),
               {"AccountNumber", "Surname", "Initials", "Title", "PhysAddr", "PostalAddr", "Email", "IDno", "TelHome", "TelWork",
                "Cell", "Notes", "VatNo", "BadDebt", "Created", "Language", "Discount", "MedDiscount", "ServDiscount", "Satellite",
                "Interest", "Statement", "Popia", "HandOver"},
               [&](TableWriter& w) {
                   for (const Client& c : p.clients)
                       if (!w.add({c.account, c.surname, c.initials, c.title, c.physical, c.postal, c.email, c.idno, c.telHome,
                                   QString(""), c.cell, QString(""), QString(""), QString(""), dayText(c.created),
                                   c.language ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("0.00"),
                                   QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("N"), flag(c.interest),
                                   QStringLiteral("E"), QStringLiteral("Y"), QStringLiteral("N")}))
                           return false;
                   return true;
               }))
        return false;
    return table(QStringLiteral("Patient"),
                 {"PetNumber", "AccountNumber", "Name", "IDno", "Breed", "Species", "Sex", "Colour", "BirthDay", "Danger", "Status",
                  "Weight", "Satellite"},
                 [&](TableWriter& w) {
                     for (const Pet& a : p.pets) {
                         const bool merchandise = a.species < 0;
                         // Null for Merchandise, so the values below test for it before they use
                         // s. Such rows have a single space where an animal has its breed,
                         // species, sex and colour.
                         const SpeciesInfo* s = merchandise ? nullptr : &speciesList[a.species];
                         if (!w.add({a.number, a.account, a.name,
                                     a.chip ? QString::number(900118000000000LL + a.number) : QString(""),
                                     merchandise ? QStringLiteral(" ") : QString::fromLatin1(s->breeds[a.breed]),
                                     merchandise ? QStringLiteral(" ") : QString::fromLatin1(s->species),
                                     merchandise ? QStringLiteral(" ") : a.male ? QStringLiteral("Male") : QStringLiteral("Female"),
                                     merchandise ? QStringLiteral(" ") : QString::fromLatin1(colours[a.colour]),
                                     firstDay().addDays(a.birthDay).toString(QStringLiteral("yyyy-MM-dd")),
                                     rng.chance(0.02) ? QStringLiteral("Y") : QStringLiteral("N"),
                                     a.deceased ? QStringLiteral("Y") : QStringLiteral("A"),
                                     QString::number(a.weight / 10.0, 'f', 2), QStringLiteral("N")}))
                             return false;
                     }
                     return true;
                 });
}

// Invoices first, then their lines. Quotes and voids have the same completed status as sales here;
// what sets them apart is the code of their ledger row.
bool Writer::sales()
{
    if (!table(QStringLiteral("Invoice"), {"MyNumber", "MyDate", "PetNumber", "AccountNumber", "Status", "Tax1", "Tax2", "Cashier"},
               [&](TableWriter& w) {
                   for (const Invoice& i : p.invoices)
                       if (!w.add({i.number, dayText(i.day), i.pet, i.account,
                                   i.kind == KPending ? QStringLiteral("P") : QStringLiteral("C"), QStringLiteral("0.1500"),
                                   QStringLiteral("0.0000"), logins.at(i.cashier)}))
                           return false;
                   return true;
               }))
        return false;
    return table(QStringLiteral("InvoiceItem"),
                 {"MyNumber", "MyDate", "InvoiceNumber", "PetNumber", "Vet", "Quantity", "Category", "Code", "UnitOfMeasure",
                  "UnitOfMeasure_A", "Price", "Discount", "Description", "Description_A", "Tax1", "Tax2", "Batch", "Expiry"},
                 [&](TableWriter& w) {
                     // Numbered through over all invoices, in the order the lines were made.
                     int number = 0;
                     for (const Line& l : p.lines) {
                         const Invoice& i = p.invoices.at(l.invoice);
                         QVariantList row{++number, dayText(i.day), i.number, i.pet, vetInitials.at(l.vet),
                                          money(qint64(l.quantity) * 100)};
                         // Notes and remarks use their word as the category, have an empty code
                         // and amounts of zero, and carry their text in both description columns.
                         if (l.item < 0) {
                             row << (l.item == -1 ? QStringLiteral("Notes") : QStringLiteral("Remarks")) << QString("") << QString("")
                                 << QString("") << QStringLiteral("0.00") << QStringLiteral("0.00") << p.lineTexts.at(l.text)
                                 << p.lineTexts.at(l.text) << QStringLiteral("N") << QStringLiteral("N") << QString("") << QString("");
                         } else {
                             const Item& item = p.items.at(l.item);
                             const CategoryInfo& info = categories[item.category];
                             row << QString::fromLatin1(info.table) << item.code << QString::fromLatin1(info.unit)
                                 << QString::fromLatin1(info.unit) << money(l.price) << QStringLiteral("%1.00").arg(l.discount)
                                 << item.description.toUpper() << item.descriptionAlt.toUpper() << flag(item.tax1)
                                 << QStringLiteral("N") << QString("") << QString("");
                         }
                         if (!w.add(row))
                             return false;
                     }
                     return true;
                 });
}

bool Writer::ledger()
{
    // The opening rows of the accounts ("CR", numbered by the Merchandise pet), then the ledger.
    if (!table(QStringLiteral("Journal"),
               {"AccountNumber", "Description", "MyDate", "Amount", "MyNumber", "Rounding", "Status", "Satellite", "CrossRef"},
               [&](TableWriter& w) {
                   // One opening row of 0.00 per client, which counts adds to the simulated rows
                   // for its Journal figure.
                   for (const Client& c : p.clients)
                       if (!w.add({c.account, QStringLiteral("CR"), dayText(c.created), QStringLiteral("0.00"), c.firstPet,
                                   QStringLiteral("0.00"), QStringLiteral("P"), QStringLiteral("N"), 0}))
                           return false;
                   for (const JournalRow& j : p.journal)
                       if (!w.add({j.account, QString::fromLatin1(j.code), dayText(j.day), money(j.amount), j.number,
                                   money(j.rounding), j.status == ' ' ? QString("") : QString(QChar::fromLatin1(j.status)),
                                   QStringLiteral("N"), j.crossRef}))
                           return false;
                   return true;
               }))
        return false;
    if (!table(QStringLiteral("Receipt"),
               {"MyNumber", "MyDate", "AccountNumber", "CashAmount", "ChequeAmount", "CardAmount", "EFTAmount", "DiscountAmount",
                "BadDebtAmount", "Balance", "ChangeDue", "Tendered", "PayRef", "Cashier"},
               [&](TableWriter& w) {
                   // Voided receipts are written like the others; their ledger row has the code VR
                   // instead of R.
                   for (const ReceiptRow& r : p.receipts)
                       if (!w.add({r.number, dayText(r.day), r.account, money(r.cash), money(r.cheque), money(r.card), money(r.eft),
                                   money(r.discount), money(r.badDebt), money(r.balance), money(r.change), money(r.tendered),
                                   r.reference == 0 ? QString("")
                                       : r.reference == 1 ? QStringLiteral("Card %1").arg(100000 + r.number % 900000)
                                       : r.reference == 2 ? QStringLiteral("EFT %1").arg(r.number)
                                                          : QStringLiteral("Cheque %1").arg(r.number % 9999),
                                   logins.at(r.cashier)}))
                           return false;
                   return true;
               }))
        return false;
    return table(QStringLiteral("Interest"), {"AccountNumber", "MyDate", "D30", "D60", "D90", "D120"}, [&](TableWriter& w) {
        for (const InterestRow& i : p.interest)
            if (!w.add({i.account, dayText(i.day), money(i.d30), money(i.d60), money(i.d90), money(i.d120)}))
                return false;
        return true;
    });
}

// Receipts and adjustments share the table. An adjustment has a fixed text in place of the
// supplier, no invoice number and a total of 0.
bool Writer::stock()
{
    if (!table(QStringLiteral("StockTrace"), {"MyNumber", "MyDate", "SP", "Notes", "Supplier", "InvoiceNumber", "InvoiceTotal", "Adjustment"},
               [&](TableWriter& w) {
                   for (const TraceRow& t : p.traces)
                       if (!w.add({t.number, dayText(t.day), logins.at(t.cashier), QString(""),
                                   t.adjustment ? QStringLiteral("Stock Level Adjustment") : QString::fromLatin1(suppliers[t.supplier]),
                                   t.adjustment ? QString("") : QStringLiteral("SI%1").arg(t.number), money(t.total),
                                   flag(t.adjustment)}))
                           return false;
                   return true;
               }))
        return false;
    return table(QStringLiteral("StockTraceItem"),
                 {"id", "TraceNumber", "Category", "Schedule", "Quantity", "UnitOfMeasure", "Description", "Batch", "Expiry", "Price",
                  "MarkUp", "Cost", "Code"},
                 [&](TableWriter& w) {
                     int id = 0;
                     for (const TraceLine& l : p.traceLines) {
                         const Item& item = p.items.at(l.item);
                         const CategoryInfo& info = categories[item.category];
                         // Trace numbers start at 1 and the list at 0. The day is needed for the
                         // expiry, which is set 730 days after the receipt.
                         const int day = p.traces.at(l.trace - 1).day;
                         if (!w.add({++id, l.trace, QString::fromLatin1(info.table), item.schedule, money(qint64(l.quantity) * 100),
                                     QString::fromLatin1(info.unit), item.description, QStringLiteral("B%1").arg(l.trace),
                                     firstDay().addDays(day + 730).toString(QStringLiteral("MM/yyyy")), money(item.price),
                                     QStringLiteral("1.650000"), QString::number(double(item.cost) / 1000.0, 'f', 3), item.code}))
                             return false;
                     }
                     return true;
                 });
}

bool Writer::diary()
{
    // Six vets, 15-minute slots from 08:00, Monday to Saturday; one booking per vet and slot.
    std::set<qint64> taken;
    const int clients = int(p.clients.size());
    return table(QStringLiteral("Diary"), {"Entry", "AccountNumber", "PetNumber", "Vet", "Complaint"}, [&](TableWriter& w) {
        for (qint64 n = 0; n < p.diaryRows; ++n) {
            int d, vet, slot;
            do {
                d = rng.below(p.days);
                vet = rng.below(int(vetInitials.size()));
                // Slots 0 to 37, so the last booking starts at 17:15.
                slot = rng.below(38);
            } while (firstDay().addDays(d).dayOfWeek() == 7 || !taken.insert((qint64(d) * 8 + vet) * 64 + slot).second);
            const Client& c = p.clients.at(rng.below(clients));
            const QDateTime at(firstDay().addDays(d), QTime(8, 0).addSecs(slot * 15 * 60));
            // Booked for the client's first animal, whose number follows that of the Merchandise
            // patient.
            if (!w.add({at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), c.account, c.firstPet + (c.pets ? 1 : 0),
                        vetInitials.at(vet), QString::fromLatin1(complaints[rng.below(int(std::size(complaints)))])}))
                return false;
        }
        return true;
    });
}

bool Writer::histories()
{
    // Animals (not the Merchandise rows) by index into p.pets.
    QVector<int> animals;
    for (int i = 0; i < p.pets.size(); ++i)
        if (p.pets.at(i).species >= 0)
            animals << i;
    QStringList vaccines;
    for (const Item& item : p.items)
        if (QLatin1String(categories[item.category].table) == QLatin1String("Vaccination"))
            vaccines << item.code;
    const int lastDayIndex = p.days - 1;
    if (!table(QStringLiteral("VacHistory"), {"id", "PetNumber", "Code", "DateDone", "DateDue", "NoSent", "Status", "Info", "LastSent"},
               [&](TableWriter& w) {
                   for (qint64 n = 0; n < p.vaccinations; ++n) {
                       const Pet& a = p.pets.at(animals.at(rng.below(int(animals.size()))));
                       // A day from the animal's birth, or from day 0 if it was born earlier, up
                       // to the day before the last. The inner max keeps the range at 1 or more
                       // for an animal born right at the end.
                       const int done = std::max(0, a.birthDay) + rng.below(std::max(1, lastDayIndex - std::max(0, a.birthDay)));
                       // A year later, like the 365 days in the Vaccination price list. Due dates
                       // after the last day count as still to come, which decides the two letters
                       // of the row.
                       const int dueDay = done + 365;
                       if (!w.add({int(n + 1), a.number, vaccines.at(rng.below(int(vaccines.size()))), dayText(done),
                                   firstDay().addDays(dueDay).toString(QStringLiteral("yyyy-MM-dd")), rng.range(0, 2),
                                   dueDay > lastDayIndex ? QStringLiteral("U") : QStringLiteral("O"),
                                   dueDay > lastDayIndex ? QStringLiteral("O") : QStringLiteral("C"), dayText(done)}))
                           return false;
                   }
                   return true;
               }))
        return false;
    // Weighings last: a complete practice has all of them (Generator::complete).
    return table(QStringLiteral("WeightHistory"), {"id", "PetNumber", "Weight", "DateDone"}, [&](TableWriter& w) {
        for (qint64 n = 0; n < p.weighings; ++n) {
            const Pet& a = p.pets.at(animals.at(rng.below(int(animals.size()))));
            const int when = std::max(0, a.birthDay) + rng.below(std::max(1, lastDayIndex - std::max(0, a.birthDay)));
            // Up to a tenth above or below the recorded weight: 300 gives 270 to 330. Under 1 kg
            // the tenth is 0 in whole numbers, so light birds keep their weight; the result is at
            // least 0.1 kg.
            const int weight = std::max(1, a.weight + rng.range(-a.weight / 10, a.weight / 10));
            if (!w.add({int(n + 1), a.number, QString::number(weight / 10.0, 'f', 2), dayText(when)}))
                return false;
        }
        return true;
    });
}

bool Writer::documents()
{
    const QString body = QStringLiteral("<html><body><h2>%1</h2><p>Temperature 38.5, heart rate 100, weight as recorded. "
                                        "Follow-up in two weeks; medication as dispensed. %2</p></body></html>");
    const char* const kinds[] = {"Hospital sheet", "Anaesthetic sheet", "Post-op instructions", "Referral letter", "Lab result",
                                 "Vaccination certificate"};
    return table(QStringLiteral("Documents"), {"id", "Title", "Category", "PetNumber", "Vet", "Context", "Contents"}, [&](TableWriter& w) {
        for (qint64 n = 0; n < p.documents; ++n) {
            // Picks from the whole list, so a document can belong to a Merchandise patient too.
            const Pet& a = p.pets.at(rng.below(int(p.pets.size())));
            const int d = std::max(0, a.birthDay) + rng.below(std::max(1, p.days - 1 - std::max(0, a.birthDay)));
            const QString kind = QString::fromLatin1(kinds[rng.below(int(std::size(kinds)))]);
            const int r = rng.below(1000);
            // 1 % General, 0.5 % Clinical, 2.5 % PATIENT in capitals and 96 % Patient, so the
            // column holds two spellings that differ in case alone.
            const QString category = r < 10 ? QStringLiteral("General") : r < 15 ? QStringLiteral("Clinical")
                : r < 40                     ? QStringLiteral("PATIENT")
                                             : QStringLiteral("Patient");
            if (!w.add({int(n + 1), Utility::documentTitle(kind, firstDay().addDays(d)), category, a.number,
                        vetInitials.at(rng.below(int(vetInitials.size()))), QString(""), body.arg(kind).arg(n)}))
                return false;
        }
        return true;
    });
}

bool Writer::images()
{
    // Eight pictures in turn: a 100 x 77 thumbnail and a 320 x 240 picture each.
    QList<QString> thumbs, fulls;
    for (int v = 0; v < 8; ++v) {
        thumbs << QString::fromLatin1(picture(v, 100, 77));
        fulls << QString::fromLatin1(picture(v, 320, 240));
    }
    const char kinds[] = {'X', 'P', 'L', 'D', 'O'};
    // Drawn before the table is written, one kind and one patient for each picture.
    QVector<int> kindOf(p.images);
    QVector<int> ownerOf(p.images);
    for (qint64 n = 0; n < p.images; ++n) {
        // One picture in twenty gets index 4, 'O', which belongs to the client; the others are
        // spread evenly over the four patient kinds.
        kindOf[n] = rng.below(100) < 5 ? 4 : rng.below(4);
        ownerOf[n] = rng.below(int(p.pets.size()));
    }
    if (!table(QStringLiteral("Images"), {"id", "AccountNumber", "PetNumber", "ImageType", "DateDone", "Remarks", "Image"}, [&](TableWriter& w) {
            for (qint64 n = 0; n < p.images; ++n) {
                const Pet& a = p.pets.at(ownerOf.at(n));
                const bool client = kindOf.at(n) == 4;
                // Takes the day from the running number instead of a draw, wrapped to stay between
                // birth and the last day.
                const int d = std::max(0, a.birthDay) + int(n % std::max(1, p.days - 1 - std::max(0, a.birthDay)));
                // Either the account or the pet number is set and the other is 0, depending on the
                // kind.
                if (!w.add({int(n + 1), client ? a.account : 0, client ? 0 : a.number, QString(QChar::fromLatin1(kinds[kindOf.at(n)])),
                            dayText(d), QStringLiteral("Picture %1").arg(n + 1), thumbs.at(int(n % 8))}))
                    return false;
            }
            return true;
        }))
        return false;
    // Same ids and same n % 8 as in Images, so the large picture belongs to its thumbnail.
    return table(QStringLiteral("ImageBlobs"), {"id", "Image1", "Image2", "Image3", "Image4", "Image5"}, [&](TableWriter& w) {
        for (qint64 n = 0; n < p.images; ++n)
            if (!w.add({int(n + 1), fulls.at(int(n % 8)), QString(""), QString(""), QString(""), QString("")}))
                return false;
        return true;
    });
}

bool Writer::queues()
{
    // Forty entries per queue: twenty waiting today for clients who owe, twenty closed earlier.
    const char* const queueTables[] = {"ConsultQ", "HospitalQ", "TheatreQ", "RxQ", "MiscQ"};
    int offset = 0;
    for (const char* name : queueTables) {
        if (!table(QString::fromLatin1(name), {"QNumber", "Vet", "Surname", "AccountNumber", "PetName", "PetNumber", "Danger", "Complaint",
                                               "Status", "MyDate"},
                   [&](TableWriter& w) {
                       for (int n = 0; n < 40; ++n) {
                           const bool waiting = n % 2 == 0;
                           // Each queue starts 40 further on in the list of owing accounts: entry
                           // 6 of the second queue takes position 46, wrapped if the list is
                           // shorter. Closed entries, and waiting ones when nobody owes, step
                           // through the clients instead.
                           const int account = waiting && !p.owing.isEmpty() ? p.owing.at((offset + n) % p.owing.size())
                                                                             : p.clients.at((offset * 7 + n * 13) % p.clients.size()).account;
                           const Client& c = p.clients.at(account - 2);
                           const Pet& a = p.pets.at(c.firstPet - 2 + (c.pets ? 1 : 0));
                           if (!w.add({n + 1, vetInitials.at(n % vetInitials.size()), c.surname, c.account, a.name, a.number,
                                       QStringLiteral("N"), QString::fromLatin1(complaints[n % std::size(complaints)]),
                                       waiting ? QStringLiteral("O") : QStringLiteral("C"),
                                       dayText(waiting ? p.days - 1 : p.days - 2 - n)}))
                               return false;
                       }
                       return true;
                   }))
            return false;
        offset += 40;
    }
    return true;
}

} // namespace

// Does nothing when a practice exists, so counts and write work on the same one, whichever is
// called first.
void Generator::simulate()
{
    if (m_practice)
        return;
    m_practice.reset(new Practice);
    Simulation(*m_practice, m_options).run();
}

// Needs no database: it runs the simulation if necessary and gives the rows to expect. Sums must
// follow Writer, such as one opening ledger row per client and five queue tables.
QList<QPair<QString, qint64>> Generator::counts()
{
    simulate();
    const Practice& p = *m_practice;
    QList<QPair<QString, qint64>> list;
    list << qMakePair(QStringLiteral("Owner"), qint64(p.clients.size()) + 1);
    list << qMakePair(QStringLiteral("Patient"), qint64(p.pets.size()) + 1);
    list << qMakePair(QStringLiteral("price-list items"), qint64(p.items.size()));
    list << qMakePair(QStringLiteral("Invoice"), qint64(p.invoices.size()));
    list << qMakePair(QStringLiteral("InvoiceItem"), qint64(p.lines.size()));
    list << qMakePair(QStringLiteral("Journal"), qint64(p.journal.size() + p.clients.size()));
    list << qMakePair(QStringLiteral("Receipt"), qint64(p.receipts.size()));
    list << qMakePair(QStringLiteral("Interest"), qint64(p.interest.size()));
    list << qMakePair(QStringLiteral("StockTrace"), qint64(p.traces.size()));
    list << qMakePair(QStringLiteral("StockTraceItem"), qint64(p.traceLines.size()));
    list << qMakePair(QStringLiteral("Diary"), p.diaryRows);
    list << qMakePair(QStringLiteral("VacHistory"), p.vaccinations);
    list << qMakePair(QStringLiteral("WeightHistory"), p.weighings);
    list << qMakePair(QStringLiteral("Documents"), p.documents);
    list << qMakePair(QStringLiteral("Images"), p.images);
    list << qMakePair(QStringLiteral("ImageBlobs"), p.images);
    list << qMakePair(QStringLiteral("queue entries"), 5 * p.queueRows);
    list << qMakePair(QStringLiteral("Operators"), qint64(operators().size()));
    return list;
}

QStringList missingIndexes(QSqlDatabase db, const QString& settingsDriver)
{
    return DbSchema::missingIndexes(db, settingsDriver);
}

// Tells from the database alone, without simulating, whether a load ran to its end with these
// options. The count fails on a missing table and differs after an interrupted load, because the
// weighings are committed as the last table; indexes and ledger summary are made later still and
// are checked separately.
bool Generator::complete(QSqlDatabase db, const QString& settingsDriver, const Options& options)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM WeightHistory")) || !q.next() || q.value(0).toLongLong() != weighings(options))
        return false;
    return missingIndexes(db, settingsDriver).isEmpty() && LedgerSummary::isInstalled(db, settingsDriver);
}

// PostgreSQL refuses VACUUM inside a transaction block, so the connection must not have one open.
bool Generator::settle(QSqlDatabase db, const QString& settingsDriver, QString* why)
{
    // PostgreSQL: a clinic's autovacuum leaves the loaded tables vacuumed (their visibility
    // maps set, so that the indexes alone answer the reads that they cover) and analyzed.
    if (DbSchema::dialectOf(settingsDriver) != DbSchema::Postgres)
        return true;
    return exec(db, QStringLiteral("VACUUM (ANALYZE)"), why);
}

// Simulates if needed and loads everything, stopping with the reason in why at the first failed
// step that it checks. The database is finished once this returns true; the steps build on one
// another and cannot be swapped.
bool Generator::write(QSqlDatabase db, const QString& settingsDriver, QString* why,
                      const std::function<void(const QString&)>& progress)
{
    simulate();
    const DbSchema::Dialect dialect = DbSchema::dialectOf(settingsDriver);
    QString error;
    // The schema is made as the installer makes it, in parts of the same build: the tables and
    // the numbered initial rows now, the secondary indexes after the load, and the ledger's
    // summary last, built once from the loaded ledger as a restore builds it (its triggers are
    // not there while the rows load, so no ledger row updates a summary row).
    DbSchema::Build tables;
    tables.parts = DbSchema::Tables | DbSchema::InitialRows;
    tables.ledgerSummary = false;
    if (!DbSchema::build(db, settingsDriver, tables, &error)) {
        *why = QStringLiteral("schema: ") + error;
        return false;
    }
    // Used for the number in the progress message; the build below makes the indexes itself.
    const QList<DbSchema::Index> indexes = DbSchema::indexes(dialect);
    if (dialect == DbSchema::Sqlite) {
        // Gives up crash recovery for speed during the load; the journal and synchronous settings
        // are set again at the end. A negative cache size is in KiB, so this is 256 MiB.
        for (const char* pragma : {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-262144"}) {
            QSqlQuery q(db);
            q.exec(QString::fromLatin1(pragma));
        }
    } else if (dialect == DbSchema::MySql) {
        // Lets InnoDB put off checks on secondary unique indexes for this session; it is switched
        // back on after the indexes and the summary are made.
        if (!exec(db, QStringLiteral("SET unique_checks=0"), why))
            return false;
    }
    Writer writer(*m_practice, m_options, db, dialect, why, progress);
    if (!writer.run())
        return false;
    QElapsedTimer timer;
    timer.start();
    // Secondary indexes are made from full tables in one go, which costs less than updating them
    // with each batch.
    DbSchema::Build secondary;
    secondary.parts = DbSchema::Indexes;
    if (!DbSchema::build(db, settingsDriver, secondary, &error)) {
        *why = QStringLiteral("indexes: ") + error;
        return false;
    }
    if (progress)
        progress(QStringLiteral("indexes: %1 in %2 s").arg(indexes.size()).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    timer.restart();
    if (!LedgerSummary::make(db, dialect, false, nullptr, &error)) {
        *why = QStringLiteral("ledger summary: ") + error;
        return false;
    }
    if (progress)
        progress(QStringLiteral("ledger summary: built in %1 s").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    if (dialect == DbSchema::MySql)
        exec(db, QStringLiteral("SET unique_checks=1"), why);
    if (dialect == DbSchema::Postgres) {
        // The sequences go on after the keys written here.
        for (const DbSchema::Statement& statement : DbSchema::sequenceStatements(dialect))
            if (!exec(db, statement.sql, why))
                return false;
        exec(db, QStringLiteral("ANALYZE"), why);
    } else if (dialect == DbSchema::Sqlite) {
        exec(db, QStringLiteral("ANALYZE"), why);
        QSqlQuery q(db);
        // WAL mode is stored in the database file and holds for later connections, while
        // synchronous applies to this connection.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    } else {
        QStringList tables;
        for (const QString& t : DbSchema::tableNames())
            tables << t;
        exec(db, QStringLiteral("ANALYZE TABLE ") + tables.join(QLatin1Char(',')), why);
    }
    // A last comparison with the schema's own list, so that a benchmark does not run on a database
    // that lacks an index.
    const QStringList missing = missingIndexes(db, settingsDriver);
    if (!missing.isEmpty()) {
        *why = QStringLiteral("indexes missing after the load: ") + missing.join(QStringLiteral(", "));
        return false;
    }
    return true;
}

} // namespace PracticeGen

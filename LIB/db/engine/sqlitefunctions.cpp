// MySQL functions for SQLite connections, so that one statement text serves both.
#include "database.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>
#include <cmath>

#include "clock.h"

namespace {

// Returns the argument as text, whatever its storage class, and a null QString for SQL NULL. A
// caller that must tell NULL from empty text asks isNull() first.
QString argText(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    // Asked for after sqlite3_value_text(), because that call may convert the value and so change
    // its length; the count then fits the UTF-8 text at t.
    const int n = sqlite3_value_bytes(v);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t), n) : QString();
}

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Hands text back as UTF-8. A null QString becomes empty text, not SQL NULL, so functions that
// mean NULL call sqlite3_result_null() themselves.
void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone when this function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

// Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss" (with optional fraction).
QDateTime argDateTime(sqlite3_value* v)
{
    if (isNull(v))
        return QDateTime();
    QString t = argText(v).trimmed();
    if (t.size() >= 19) {
        // Overwrites the separator at index 10, so the "T" and the blank form both fit the one
        // pattern below. left(19) then cuts off a fraction.
        t[10] = QLatin1Char(' ');
        QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt;
    }
    // Also reached when the time part is short or unreadable: "2024-05-06 10:30" has 16 characters
    // and gives 2024-05-06 at midnight. A date that does not exist, such as "2024-02-30", gives an
    // invalid value, which the callers turn into NULL.
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void fnCurdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
}

void fnCurtime(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, Clock::now().time().toString(QStringLiteral("HH:mm:ss")));
}

// Counts calendar days from the second argument to the first and ignores the times: '2024-03-01
// 00:10' against '2024-02-28 23:50' gives 2. The result is negative when the first date is the
// earlier one.
void fnDatediff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime a = argDateTime(argv[0]);
    const QDateTime b = argDateTime(argv[1]);
    if (!a.isValid() || !b.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, b.date().daysTo(a.date()));
}

// Shared by YEAR, MONTH and DAY: part 0 is the year, 1 the month, any other value the day. An
// unreadable date gives NULL.
void fnDatePart(sqlite3_context* ctx, sqlite3_value* v, int part)
{
    const QDateTime dt = argDateTime(v);
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dt.date();
    sqlite3_result_int(ctx, part == 0 ? d.year() : part == 1 ? d.month() : d.day());
}

void fnYear(sqlite3_context* ctx, int, sqlite3_value** argv) { fnDatePart(ctx, argv[0], 0); }
void fnMonth(sqlite3_context* ctx, int, sqlite3_value** argv) { fnDatePart(ctx, argv[0], 1); }
void fnDay(sqlite3_context* ctx, int, sqlite3_value** argv) { fnDatePart(ctx, argv[0], 2); }

// MySQL's week number (the modes 0 to 7 of WEEK()).
int mysqlWeek(const QDate& date, int mode)
{
    // MondayFirst starts weeks on Monday instead of Sunday. WeekYear counts days before week 1 in
    // the last week of the year before, not as week 0. FirstWeekday makes week 1 the first one
    // that starts inside the year, not the first with at least four days in it.
    enum { MondayFirst = 1, WeekYear = 2, FirstWeekday = 4 };
    unsigned behaviour = unsigned(mode) & 7u;
    // In the mode number the third bit has the opposite sense for weeks starting on Sunday, so it
    // is flipped here. Mode 0 thus becomes FirstWeekday alone, and mode 4 becomes 0, the rule of
    // four days.
    if (!(behaviour & MondayFirst))
        behaviour ^= FirstWeekday;
    // Day numbers as MySQL's TO_DAYS() counts them (2000-01-01 is 730485); the weekday sum below
    // depends on this offset.
    auto dayNr = [](const QDate& d) { return d.toJulianDay() - 1721060; };
    auto daysInYear = [](int y) { return QDate::isLeapYear(y) ? 366 : 365; };
    const bool mondayFirst = behaviour & MondayFirst;
    bool weekYear = behaviour & WeekYear;
    const bool firstWeekday = behaviour & FirstWeekday;
    const qint64 daynr = dayNr(date);
    qint64 firstDaynr = dayNr(QDate(date.year(), 1, 1));
    // Weekday of 1 January, counted from 0 at the week's first day. For 2000-01-01, a Saturday, it
    // is 5 with Monday first and 6 with Sunday first.
    int weekday = int((firstDaynr + 5 + (mondayFirst ? 0 : 1)) % 7);
    int year = date.year();
    qint64 days;
    // The date lies in the week that holds 1 January, which may belong to either year.
    if (date.month() == 1 && date.day() <= 7 - weekday) {
        // Mode 0 on 2024-01-01, a Monday: weekday is 1, so 1 to 6 January are week 0 and Sunday
        // the 7th starts week 1.
        if (!weekYear && ((firstWeekday && weekday != 0) || (!firstWeekday && weekday >= 4)))
            return 0;
        // From here the date is counted from the start of the year before. Setting weekYear lets
        // the check further down bring it back to week 1 where it belongs there. Mode 1 on
        // 2024-01-01: days becomes 364, the next year's weekday 0, and the result 1.
        weekYear = true;
        --year;
        days = daysInYear(year);
        firstDaynr -= days;
        // Moves the weekday back by a year's length. Adding 53 * 7 = 371 changes nothing modulo 7
        // but keeps the sum positive, as a year has at most 366 days.
        weekday = int((weekday + 53 * 7 - days) % 7);
    }
    // Measures from the first day of week 1. When 1 January falls outside week 1, that is the
    // start of the following week; otherwise it is the start of the week holding 1 January,
    // possibly in December.
    if ((firstWeekday && weekday != 0) || (!firstWeekday && weekday >= 4))
        days = daynr - (firstDaynr + (7 - weekday));
    else
        days = daynr - (firstDaynr - weekday);
    // From the 53rd week on, the days may already belong to week 1 of the next year, so that
    // year's 1 January decides. Mode 3: 2024-12-30 finds weekday 2 and gives 1, while 2021-01-01
    // finds weekday 4 and stays in week 53.
    if (weekYear && days >= 52 * 7) {
        weekday = (weekday + daysInYear(year)) % 7;
        if ((!firstWeekday && weekday < 4) || (firstWeekday && weekday == 0))
            return 1;
    }
    return int(days / 7 + 1);
}

void fnWeek(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const QDateTime dt = argDateTime(argv[0]);
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    // Without a second argument mode 0 applies; a NULL mode also reads as 0.
    const int mode = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    sqlite3_result_int(ctx, mysqlWeek(dt.date(), mode));
}

// One NULL argument makes the whole result NULL, unlike CONCAT_WS. Without arguments the result is
// empty text.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QString out;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
        out += argText(argv[i]);
    }
    resultText(ctx, out);
}

// Only a NULL separator gives NULL. NULL values are left out together with their separator, but
// empty ones stay: (', ', 'a', NULL, '', 'b') gives "a, , b".
void fnConcatWs(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 1 || isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString sep = argText(argv[0]);
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        if (!isNull(argv[i]))
            parts << argText(argv[i]);
    resultText(ctx, parts.join(sep));
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // QString::left() returns the whole text for a negative count; the clamp to 0 gives empty text
    // instead.
    resultText(ctx, argText(argv[0]).left(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // The same clamp as in fnLeft, since right() also treats a negative count as the whole text.
    resultText(ctx, argText(argv[0]).right(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnRegexpReplace(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Matches case-sensitively, unlike fnRegexp.
    const QRegularExpression re(argText(argv[1]));
    if (!re.isValid()) {
        // A broken pattern fails the statement here, so an update cannot store text that was
        // silently left unreplaced.
        sqlite3_result_error(ctx, "REGEXP_REPLACE: invalid pattern", -1);
        return;
    }
    // Replaces every match. In the replacement text \1, \2 and so on stand for the captured
    // groups.
    resultText(ctx, argText(argv[0]).replace(re, argText(argv[2])));
}

void fnRegexp(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // "x REGEXP pattern" calls regexp(pattern, x)
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QRegularExpression re(argText(argv[0]), QRegularExpression::CaseInsensitiveOption);
    // The pattern may match anywhere in the text unless it carries its own anchors. An invalid
    // pattern counts as no match and raises no error.
    sqlite3_result_int(ctx, re.isValid() && re.match(argText(argv[1])).hasMatch() ? 1 : 0);
}

// Rounds towards minus infinity or, with up, towards plus infinity: -1.5 gives -2 or -1. The
// result is an integer, also for a real argument.
void fnRounding(sqlite3_context* ctx, sqlite3_value* v, bool up)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Integers pass through untouched, because a double cannot hold every value above 2^53
    // exactly.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(v));
        return;
    }
    const double x = sqlite3_value_double(v);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(up ? std::ceil(x) : std::floor(x)));
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) { fnRounding(ctx, argv[0], false); }
void fnCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) { fnRounding(ctx, argv[0], true); }

void fnIf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // NULL and zero are false. Text counts by its leading number, so 'abc' is 0 and false.
    const bool truth = !isNull(argv[0]) && sqlite3_value_double(argv[0]) != 0.0;
    // Passes the chosen value on with its own type. SQLite has evaluated both branches before the
    // call.
    sqlite3_result_value(ctx, truth ? argv[1] : argv[2]);
}

void fnLastInsertId(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Asks the connection that runs the statement, so inserts on other connections do not show. It
    // is 0 before the first insert.
    sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx)));
}

// MySQL's DATE_FORMAT specifiers.
QString mysqlDateFormat(const QDateTime& dt, const QString& format)
{
    // The C locale keeps month and day names English on every station, whatever its language.
    const QLocale c = QLocale::c();
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    for (int i = 0; i < format.size(); ++i) {
        const QChar ch = format.at(i);
        // A lone % at the end is copied like ordinary text, since no specifier follows it.
        if (ch != QLatin1Char('%') || i + 1 >= format.size()) {
            out += ch;
            continue;
        }
        const QChar f = format.at(++i);
        // Hours on a 12-hour clock: 0 and 12 both give 12, and 13 gives 1.
        const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        switch (f.unicode()) {
        case 'Y': out += QString::number(d.year()).rightJustified(4, QLatin1Char('0')); break;
        case 'y': out += QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0')); break;
        case 'm': out += QString::number(d.month()).rightJustified(2, QLatin1Char('0')); break;
        case 'c': out += QString::number(d.month()); break;
        case 'd': out += QString::number(d.day()).rightJustified(2, QLatin1Char('0')); break;
        case 'e': out += QString::number(d.day()); break;
        case 'D': {
            const int day = d.day();
            // 11, 12 and 13 take "th" before the last digit is looked at: 11th, but 1st and 22nd.
            const char* suffix = (day % 100 >= 11 && day % 100 <= 13) ? "th"
                : day % 10 == 1 ? "st" : day % 10 == 2 ? "nd" : day % 10 == 3 ? "rd" : "th";
            out += QString::number(day) + QLatin1String(suffix);
            break;
        }
        case 'j': out += QString::number(d.dayOfYear()).rightJustified(3, QLatin1Char('0')); break;
        case 'M': out += c.monthName(d.month(), QLocale::LongFormat); break;
        case 'b': out += c.monthName(d.month(), QLocale::ShortFormat); break;
        case 'W': out += c.dayName(d.dayOfWeek(), QLocale::LongFormat); break;
        case 'a': out += c.dayName(d.dayOfWeek(), QLocale::ShortFormat); break;
        // Qt numbers Sunday 7; the remainder makes it 0, as %w needs, and leaves Monday to
        // Saturday at 1 to 6.
        case 'w': out += QString::number(d.dayOfWeek() % 7); break;
        case 'H': out += QString::number(t.hour()).rightJustified(2, QLatin1Char('0')); break;
        case 'k': out += QString::number(t.hour()); break;
        case 'h':
        case 'I': out += QString::number(h12).rightJustified(2, QLatin1Char('0')); break;
        case 'l': out += QString::number(h12); break;
        case 'i': out += QString::number(t.minute()).rightJustified(2, QLatin1Char('0')); break;
        case 's':
        case 'S': out += QString::number(t.second()).rightJustified(2, QLatin1Char('0')); break;
        // Milliseconds written as six digits of microseconds. Through fnDateFormat this is 000000,
        // as argDateTime() drops the fraction.
        case 'f': out += QString::number(t.msec() * 1000).rightJustified(6, QLatin1Char('0')); break;
        case 'p': out += t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"); break;
        case 'r':
            out += QStringLiteral("%1:%2:%3 %4")
                       .arg(h12, 2, 10, QLatin1Char('0'))
                       .arg(t.minute(), 2, 10, QLatin1Char('0'))
                       .arg(t.second(), 2, 10, QLatin1Char('0'))
                       .arg(t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
            break;
        case 'T': out += t.toString(QStringLiteral("HH:mm:ss")); break;
        case 'u':
        case 'U':
        case 'v':
        case 'V': {
            // The letter selects the week mode: U is 0, u is 1, V is 2 and v is 3.
            const int mode = f == QLatin1Char('U') ? 0 : f == QLatin1Char('u') ? 1 : f == QLatin1Char('V') ? 2 : 3;
            out += QString::number(mysqlWeek(d, mode)).rightJustified(2, QLatin1Char('0'));
            break;
        }
        // Any other character stands for itself, which also turns %% into a single %.
        default: out += f; break;
        }
    }
    return out;
}

void fnDateFormat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime dt = argDateTime(argv[0]);
    // Checked before formatting, because mysqlDateFormat() takes its date as valid when it looks
    // up names.
    if (!dt.isValid() || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, mysqlDateFormat(dt, argText(argv[1])));
}

struct Function {
    const char* name;
    // The argument count SQLite enforces; -1 accepts any number.
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    // True lets SQLite reuse a result for equal arguments. It must stay false where the answer
    // depends on the clock or on earlier inserts.
    bool deterministic;
};

// A new function needs only a row here. One name may appear once per argument count, as WEEK does,
// and the REGEXP row is what makes SQLite's REGEXP operator work.
const Function functions[] = {
    {"NOW", 0, fnNow, false},
    {"CURDATE", 0, fnCurdate, false},
    {"CURRENT_DATE", 0, fnCurdate, false},
    {"CURTIME", 0, fnCurtime, false},
    {"DATEDIFF", 2, fnDatediff, true},
    {"DATE_FORMAT", 2, fnDateFormat, true},
    {"CONCAT", -1, fnConcat, true},
    {"CONCAT_WS", -1, fnConcatWs, true},
    {"YEAR", 1, fnYear, true},
    {"MONTH", 1, fnMonth, true},
    {"DAY", 1, fnDay, true},
    {"DAYOFMONTH", 1, fnDay, true},
    {"WEEK", 1, fnWeek, true},
    {"WEEK", 2, fnWeek, true},
    {"LEFTSTR", 2, fnLeft, true},
    {"RIGHTSTR", 2, fnRight, true},
    {"REGEXP_REPLACE", 3, fnRegexpReplace, true},
    {"REGEXP", 2, fnRegexp, true},
    {"FLOOR", 1, fnFloor, true},
    {"CEILING", 1, fnCeiling, true},
    {"CEIL", 1, fnCeiling, true},
    {"IF", 3, fnIf, true},
    {"LAST_INSERT_ID", 0, fnLastInsertId, false},
};

} // namespace

// Registers the table on one connection. SQLite keeps functions per connection, so each newly
// opened one needs this call before statements use them.
bool Db::registerSqliteFunctions(const QSqlDatabase& db)
{
    if (!db.isOpen() || !isSqlite(driverOf(db)))
        return false;
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the cast below, which would otherwise read a foreign handle
    // as a SQLite pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    // The variant stores the pointer itself, so constData() is the address of that pointer and is
    // dereferenced once.
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    if (!raw)
        return false;
    bool ok = true;
    for (const Function& f : functions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The call stands before "&& ok", so the remaining functions are still registered after
        // one fails; a single failure makes the result false.
        ok = sqlite3_create_function_v2(raw, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr)
                 == SQLITE_OK
            && ok;
    }
    return ok;
}

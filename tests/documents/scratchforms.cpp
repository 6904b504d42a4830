// The documents that listed invoice lines as they were built through the operator's scratch
// table "<loginKey>_Temp" (a per-document copy of the InvoiceItem rows made with CREATE TABLE,
// INSERT ... SELECT and DROP TABLE), kept here unchanged for the tests only: the product now
// reads the lines from InvoiceItem itself, and the tests compare its documents with these.
#include "scratchforms.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTextStream>
#include <QThread>
#include <QVariant>

#include "accountmath.h"
#include "accountxml.h"
#include "clientfields.h"
#include "clock.h"
#include "database.h"
#include "dbreconnect.h"
#include "dialogseam.h"
#include "docprint.h"
#include "money.h"
#include "quantitytext.h"
#include "runcursor.h"
#include "settingsfile.h"
#include "utility.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-function"
#endif

namespace ScratchForms {
namespace Scratch {
namespace {
class WaitCursor
{
public:
    WaitCursor() { set(); }
    ~WaitCursor() { clear(); }
    void set()
    {
        if (!m_on && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_on = true;
        }
    }
    void clear()
    {
        if (m_on) {
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            m_on = false;
        }
    }
    void taken() { m_on = false; } // the error report removed it

private:
    bool m_on = false;
};
} // namespace

QString tempTableName(Utility* u)
{
    // loginKey is made safe at log-on; checked again here because it names a table.
    QString key = u->loginKey;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_]"));
    key.replace(unsafe, QStringLiteral("_"));
    if (key.isEmpty())
        key = QStringLiteral("noone");
    return key + QStringLiteral("_Temp");
}

namespace {
// The scratch table this program made and has not dropped yet. When its connection was lost in
// between (and opened again), the table it finds standing is its own, not another station's.
QString& scratchMadeHere()
{
    static QString table;
    return table;
}

// The scratch table by its database: the server, the database and the table's name.
QString scratchKey(const QString& table)
{
    const QSqlDatabase db = QSqlDatabase::database();
    return QStringLiteral("%1:%2/%3/%4").arg(db.hostName()).arg(db.port()).arg(db.databaseName(), table);
}
} // namespace

void dropTempInvoiceItemTable(Utility* u)
{
    QSqlQuery drop;
    if (drop.exec(QStringLiteral("DROP TABLE %1").arg(tempTableName(u))))
        scratchMadeHere().clear();
}

bool makeTempInvoiceItemTable(Utility* u, const char* condition, bool, bool, const QVariantList& values)
{
    const QString table = tempTableName(u);
    WaitCursor wait;
    const QString createSql =
        QStringLiteral("CREATE TABLE %1 (MyNumber INT4,MyDate date, InvoiceNumber INT4, PetNumber INT4, "
                       "Vet TEXT,Quantity DECIMAL(10,2), Category TEXT, Code varchar (13), UnitOfMeasure TEXT, "
                       "Price DECIMAL(10,2), Discount DECIMAL(5,2), Tax1 char (1), Tax2 char (1), "
                       "Description TEXT, Description_A TEXT, UnitOfMeasure_A TEXT,Batch TEXT, "
                       "Expiry varchar (12))")
            .arg(table);
    int count = 0;
    for (;;) {
        QSqlQuery test;
        if (!Db::select(test, QStringLiteral("SELECT COUNT(*)FROM %1").arg(table))) {
            // No table: free. Another station of the same operator may take it between this
            // test and the create; then the create fails with the table standing, and this
            // station waits for it like any other holder instead of failing the document.
            test.finish();
            QSqlQuery create;
            Db::statementHook(createSql);
            if (create.exec(createSql)) {
                scratchMadeHere() = scratchKey(table);
                break;
            }
            // Lost its answer: the table that stands now is most likely this program's own.
            if (Db::isConnectionLost(create.lastError(), Db::driverOf(QSqlDatabase::database())))
                scratchMadeHere() = scratchKey(table);
            QSqlQuery again;
            if (!Db::select(again, QStringLiteral("SELECT COUNT(*)FROM %1").arg(table))) {
                if (u->showDBError(create))
                    wait.taken();
                return false;
            }
            continue;
        }
        test.finish();
        if (scratchMadeHere() == scratchKey(table)) {
            // Left behind by this program when its connection was lost: no one waits for it.
            dropTempInvoiceItemTable(u);
            if (scratchMadeHere().isEmpty())
                continue;
        }
        QThread::msleep(1);
        if (count == 15) {
            wait.clear();
            const int answer = DialogSeam::message(
                QMessageBox::Information, Utility::mainWidget(), QStringLiteral("Clinova"),
                Utility::tr("I have been waiting quite a long time for\na temporary system resource.\n\n"
                   "Should I force its use or wait longer ?\n\nYou should only use Force if you know\n"
                   "there was an application crash and no\nother stations are busy !"),
                QStringList{Utility::tr("Force"), Utility::tr("Wait")}, 0, 1);
            if (answer == 0)
                dropTempInvoiceItemTable(u);
            count = 0;
            wait.set();
        }
        ++count;
    }

    QSqlQuery copy;
    copy.prepare(QStringLiteral("INSERT INTO %1 (MyNumber,MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,"
                                "UnitOfMeasure,Price,Discount,Tax1,Tax2,Description,Description_A,UnitOfMeasure_A,"
                                "Batch,Expiry) select MyNumber,MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,"
                                "UnitOfMeasure,Price,Discount,Tax1,Tax2,Description,Description_A,UnitOfMeasure_A,"
                                "Batch,Expiry FROM InvoiceItem ")
                     .arg(table)
                 + QString::fromUtf8(condition ? condition : ""));
    for (const QVariant& v : values)
        copy.addBindValue(v);
    if (!Db::exec(copy)) { // again after a lost connection or a conflict
        if (u->showDBError(copy))
            wait.taken();
        dropTempInvoiceItemTable(u);
        return false;
    }
    return true;
}
} // namespace Scratch

namespace Docs {
namespace {
// One attribute line of the document XML: four blanks, name="value", a line feed.
void attr(QString& xml, const char* name, const QString& value)
{
    xml += QStringLiteral("    ") + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}

QString settingText(const QString& key, const QString& fallback = QString())
{
    QSettings* s = Utility::store();
    return s ? s->value(key, fallback).toString() : fallback;
}

// A date column as text: "yyyy-MM-dd" whether the driver returns a date or a text.
QString dateText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return Utility::storedText(value);
}

// A number column as plain two-decimal text, the same on every dialect.
QString decimalText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    return QString::number(value.toDouble(), 'f', 2);
}

// The wait cursor of one operation; showDBError may already have taken it away.
class WaitCursor
{
public:
    WaitCursor() { set(); }
    ~WaitCursor() { clear(); }
    void set()
    {
        if (!m_on && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_on = true;
        }
    }
    void clear()
    {
        if (m_on) {
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            m_on = false;
        }
    }
    void taken() { m_on = false; } // the error report removed it

private:
    bool m_on = false;
};

// Puts the current client and patient back on every way out of processInvoice.
class SelectionKeeper
{
public:
    explicit SelectionKeeper(Utility* u)
        : m_u(u)
        , m_account(u->accountNumber)
        , m_patient(u->patientNumber)
    {
    }
    ~SelectionKeeper()
    {
        m_u->accountNumber = m_account;
        m_u->patientNumber = m_patient;
    }

private:
    Utility* m_u;
    int m_account;
    int m_patient;
};

// Set by buildInvoice when the invoice number does not exist (no database error was shown).
bool invoiceMissing = false;

// The lines the last invoice document was built from: each line's key and its amount in cents,
// in key order. processInvoice completes an invoice only while its stored lines are still these,
// so the posting is always the document that was shown.
struct ShownLine {
    int key = 0;
    qint64 cents = 0;
    bool operator==(const ShownLine& other) const { return key == other.key && cents == other.cents; }
};
QList<ShownLine> builtLines;

// The current client for the time a document of another client is built: the account and its
// language, put back on every way out.
class ClientKeeper
{
public:
    explicit ClientKeeper(Utility* u)
        : m_u(u)
        , m_account(u->accountNumber)
        , m_altLang(u->altLang)
    {
    }
    ~ClientKeeper()
    {
        m_u->accountNumber = m_account;
        m_u->altLang = m_altLang;
    }

private:
    Utility* m_u;
    int m_account;
    bool m_altLang;
};

// Runs a read of the document head with one bound value. A read that fails never reads as "no
// row": its error is shown (a failure without error text too) and the result is false. A
// statement that cannot be prepared is not run, so its error is the one shown.
bool headRead(Utility* u, QSqlQuery& query, const QString& sql, const QVariant& value)
{
    // A lost connection is reopened and the read run once more before anything is shown.
    if (Db::select(query, sql, {value}))
        return true;
    if (!u->showDBError(query)) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        DialogSeam::warning(Utility::mainWidget(), QStringLiteral("Clinova"),
                            Utility::tr("The document could not be read from the database.\n%1").arg(sql));
    }
    return false;
}

struct InvoiceLine {
    QString vet, description, descriptionAlt, category, date, discount, tax1, tax2, uom, uomAlt;
    double quantity = 0;
    double price = 0;
    double discountValue = 0;
};
} // namespace

QString buildInvoice(Utility* u, int number, bool review)
{
    invoiceMissing = false;
    builtLines.clear();
    QSqlQuery head;
    head.prepare(QStringLiteral("SELECT MyDate,Tax1,Tax2,AccountNumber,PetNumber,Cashier,Status FROM Invoice WHERE MyNumber=?"));
    head.addBindValue(number);
    if (!Db::exec(head)) { // again after a lost connection
        u->showDBError(head);
        return QString();
    }
    if (!head.next()) {
        qWarning("I Can't locate invoice # %d", number);
        invoiceMissing = true;
        return QString();
    }
    const QString invoiceDate = dateText(head.value(0));
    const double rate1 = head.value(1).toDouble();
    const double rate2 = head.value(2).toDouble();
    const int account = head.value(3).toInt();
    u->patientNumber = head.value(4).toInt();
    const QString cashier = Utility::storedText(head.value(5));
    const QString status = Utility::storedText(head.value(6)).trimmed();
    head.finish();
    const double balance = u->getBalBF(account, true);

    // The document describes the invoice's own client (its account number, name, address and
    // language), whoever is selected; the selection is put back when the text is made.
    ClientKeeper keepClient(u);
    if (account != u->accountNumber) {
        const int pet = u->patientNumber;
        u->setDetails(account, pet);
    }

    const QString type = u->documentMode == 1 ? QStringLiteral("Quote")
        : u->documentMode == 2               ? QStringLiteral("Return")
                                          : QStringLiteral("Invoice");
    const bool preview = status == QLatin1String("P");
    // The preview switch as the preferences left it, even when they changed it after this station started.
    SettingsFile::reread(u->store());
    const bool autoPrint = !review && settingText(QStringLiteral("/InvoicePrinter/Preview")) != QLatin1String("ON");

    QString xml = u->buildHeader(type, QStringLiteral("Invoice"), number, invoiceDate, autoPrint, preview);
    if (xml.isEmpty())
        return QString();
    xml += QStringLiteral("  />\n");

    if (!Scratch::makeTempInvoiceItemTable(u, "WHERE InvoiceNumber=? ORDER BY MyNumber", review, false, {number}))
        return QString();

    // The rows are read in full before the table is dropped (a dialect may refuse to drop a
    // table that an open statement still reads).
    QList<InvoiceLine> lines;
    QList<ShownLine> shown;
    {
        QSqlQuery items;
        items.prepare(QStringLiteral("SELECT UPPER(Vet),Quantity,Description,Price,Category,MyDate,Description_A,Discount,"
                                     "Tax1,Tax2,UnitOfMeasure,UnitOfMeasure_A,MyNumber "
                                     "FROM %1 WHERE InvoiceNumber=?  ORDER BY MyNumber")
                          .arg(Scratch::tempTableName(u)));
        items.addBindValue(number);
        if (!Db::exec(items)) {
            u->showDBError(items);
            items.finish();
            Scratch::dropTempInvoiceItemTable(u);
            return QString();
        }
        while (items.next()) {
            InvoiceLine line;
            line.vet = Utility::storedText(items.value(0));
            line.quantity = items.value(1).toDouble();
            line.description = Utility::storedText(items.value(2));
            line.price = items.value(3).toDouble();
            line.category = Utility::storedText(items.value(4));
            line.date = dateText(items.value(5));
            line.descriptionAlt = Utility::storedText(items.value(6));
            line.discountValue = items.value(7).toDouble();
            line.discount = decimalText(items.value(7));
            line.tax1 = Utility::storedText(items.value(8)).trimmed();
            line.tax2 = Utility::storedText(items.value(9)).trimmed();
            line.uom = Utility::storedText(items.value(10));
            line.uomAlt = Utility::storedText(items.value(11));
            lines << line;
            shown << ShownLine{items.value(12).toInt(), qRound64(line.price * 100)};
        }
    }
    Scratch::dropTempInvoiceItemTable(u);

    auto money = [u](double v) { return u->numStr(v == 0 ? 0.0 : v, 2); };
    double total = 0, tax1total = 0, tax2total = 0;
    for (const InvoiceLine& line : lines) {
        if (line.category == QLatin1String("Notes"))
            continue;
        const bool remarks = line.category == QLatin1String("Remarks");
        const bool noQuantity = remarks || line.category == QLatin1String("Diagnosis");
        xml += QStringLiteral("  <item\n");
        attr(xml, "vet", Utility::escapeText(line.vet));
        attr(xml, "description", Utility::escapeText(line.description));
        attr(xml, "description_a", Utility::escapeText(line.descriptionAlt.isEmpty() ? line.description : line.descriptionAlt));
        attr(xml, "uom", Utility::escapeText(line.uom));
        attr(xml, "uom_a", Utility::escapeText(line.descriptionAlt.isEmpty() ? line.uom : line.uomAlt));
        attr(xml, "quantity", noQuantity ? QString() : QuantityText::shown(u->documentMode == 2 ? -line.quantity : line.quantity));
        attr(xml, "price", remarks ? QString() : money(line.price));
        attr(xml, "category", Utility::escapeText(line.category));
        attr(xml, "date", line.date);
        attr(xml, "discount", !remarks && line.discountValue != 0 ? line.discount + QLatin1Char('%') : QString());
        attr(xml, "tax1", Utility::escapeText(line.tax1));
        attr(xml, "tax2", Utility::escapeText(line.tax2));
        QString flags;
        if (rate1 > 0 && line.tax1 == QLatin1String("N"))
            flags += QLatin1Char('*');
        if (rate2 > 0 && line.tax2 == QLatin1String("N"))
            flags += QLatin1Char('#');
        attr(xml, "taxflags", flags);
        xml += QStringLiteral("  />\n");

        total += line.price;
        if (line.tax1 == QLatin1String("Y"))
            tax1total += line.price - line.price / (rate1 + 1);
        if (line.tax2 == QLatin1String("Y"))
            tax2total += line.price - line.price / (rate2 + 1);
    }

    const double rounding = u->getRounding(&total);
    const double outstanding = Money::nearestCents(review ? balance : balance + total - rounding);

    xml += QStringLiteral("  <tail\n");
    attr(xml, "tax1", money(100 * rate1));
    attr(xml, "tax2", money(100 * rate2));
    attr(xml, "tax1total", money(Money::nearestCents(tax1total)));
    attr(xml, "tax2total", money(Money::nearestCents(tax2total)));
    attr(xml, "rounding", money(-rounding));
    attr(xml, "total", money(total));
    attr(xml, "outstanding", money(outstanding));
    attr(xml, "due", money(total - rounding));
    attr(xml, "tax1name_a", Utility::escapeText(u->tax1NameAlt));
    attr(xml, "tax2name_a", Utility::escapeText(u->tax2NameAlt));
    attr(xml, "invfoot1_a", Utility::escapeText(u->invFooterAlt));
    attr(xml, "invfoot2_a", Utility::escapeText(u->invFooter1Alt));
    attr(xml, "tax1name", Utility::escapeText(u->tax1Name));
    attr(xml, "tax2name", Utility::escapeText(u->tax2Name));
    attr(xml, "invfoot1", Utility::escapeText(u->invFooter));
    attr(xml, "invfoot2", Utility::escapeText(u->invFooter1));
    attr(xml, "cashier", Utility::escapeText(cashier));
    attr(xml, "currency", Utility::escapeText(settingText(QStringLiteral("/Global/Currency"), QStringLiteral("R"))));
    attr(xml, "date", invoiceDate);
    attr(xml, "altlang", u->isAltLang() ? QStringLiteral("Y") : QStringLiteral("N"));
    if (outstanding > 0.05) {
        // The ampersands are written as entities, so the text is well-formed XML by itself.
        xml += QStringLiteral("    snapinfo=\"amount=%1&amp;id=%2&amp;strict=true\"")
                   .arg(QString::number(qRound64(outstanding * 100)), QString::number(number));
    }
    xml += QStringLiteral("  />\n</orlenda>");

    u->poleDisplay(Utility::tr("Total ") + u->numStr(total - rounding, 2), Utility::tr("Due ") + u->numStr(outstanding, 2));
    builtLines = shown;
    return xml;
}
} // namespace Docs

namespace Accounts {
namespace {

// ---- small helpers ----------------------------------------------------------------------

QVariant setting(const QString& key, const QVariant& fallback)
{
    QSettings* s = Utility::store();
    return s ? s->value(key, fallback) : fallback;
}

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A date column: a date on MariaDB and PostgreSQL, "yyyy-MM-dd" text on SQLite (a text that
// carries a time after the date counts by its date).
QDate dateOf(const QVariant& value)
{
    if (value.isNull())
        return QDate();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(Utility::storedText(value).trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString dateText(const QVariant& value)
{
    const QDate date = dateOf(value);
    return date.isValid() ? day(date) : QString();
}

// A code column (CHAR(2) keeps its padding on PostgreSQL).
QString code(const QVariant& value)
{
    return Utility::storedText(value).trimmed();
}

// A money sum of the database, to the cent.
double sum(const QVariant& value)
{
    return Money::nearestCents(value.toDouble());
}

// A decimal column as the working dialect writes it: two decimals and a point.
QString decimalText(const QVariant& value)
{
    return value.isNull() ? QString() : AccountMath::plain(value.toDouble());
}

bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList())
{
    // A statement that cannot be prepared is not run: running it would clear the preparation's
    // error, and the failure would read as an empty result.
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}

// A report's read that failed: its error is shown, also when the driver gave no error text, and
// the report is not made (a failed read never reads as "no rows"). Like the error report, it
// takes one level of the wait cursor away.
void readFailed(const QSqlQuery& query, const QString& caption)
{
    if (utils->showDBError(query))
        return;
    QApplication::restoreOverrideCursor();
    DialogSeam::warning(Utility::mainWidget(), caption,
                        Utility::tr("The report could not be read from the database.\n%1").arg(query.lastQuery()));
}

// After a failed statement: the error report; true when the run must stop (the report took
// the run's wait cursor).
bool stopped(const QSqlQuery& query, RunCursor& cursor)
{
    if (!utils->showDBError(query))
        return false;
    cursor.lost();
    return true;
}

void status(const QString& text)
{
    if (utils->statusBar)
        utils->statusBar->showMessage(text);
}

void clearStatus()
{
    if (utils->statusBar)
        utils->statusBar->clearMessage();
}

QWidget* mainWidget()
{
    return Utility::mainWidget();
}

int information(const QString& caption, const QString& text)
{
    return DialogSeam::message(QMessageBox::Information, mainWidget(), caption, text);
}

// A question with "&Yes" and "&No"; true for "&Yes".
bool yes(QMessageBox::Icon icon, const QString& caption, const QString& text, int defaultButton)
{
    return DialogSeam::message(icon, mainWidget(), caption, text, {Utility::tr("&Yes"), Utility::tr("&No")},
                               defaultButton, -1)
        == 0;
}

// The PostgreSQL lock that keeps the interest runs of stations apart until they commit.
constexpr qint64 interestLockKey = 0x436c496e74; // "ClInt"

// A failed write that another station's clash caused: the transaction is run again.
bool isKeyClash(const QSqlError& error)
{
    const QString native = error.nativeErrorCode();
    return native == QLatin1String("1062") || native == QLatin1String("23505") || native == QLatin1String("2067")
        || native == QLatin1String("1555");
}

// ---- statement of account ---------------------------------------------------------------

struct StatementLine {
    QDate date;
    QString code;
    int number = 0;
    double money = 0;
    double rounding = 0;
    QString patient;
};

struct DetailLine {
    QString vet, description, descriptionAlt, category, date, uom, uomAlt;
    QVariant quantity, discount;
    double price = 0;
};

class StatementRun
{
public:
    StatementRun(Utility* u, bool autoRun, bool ask)
        : u(u)
        , autoRun(autoRun)
        , ask(ask)
    {
    }
    // The statement's document, or an empty text when the run stopped or was cancelled. The
    // wait cursor is still on when a document comes back.
    QString build();
    RunCursor cursor;

private:
    QString amount(double value) const { return u->numStr(value == 0 ? 0.0 : value, 2); }
    bool detail(AccountXml& xml, const StatementLine& line, double* balance);

    Utility* u;
    bool autoRun;
    bool ask;
};

QString StatementRun::build()
{
    const int account = u->getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(mainWidget(), Utility::tr("Clinova Error"), Utility::tr("You have not selected a valid client."));
        return QString();
    }
    cursor.on();
    status(Utility::tr("Processing statement"));

    if (setting(QStringLiteral("/Global/ArrearsInterest"), 0).toDouble() != 0)
        u->processInterest(); // reports its own failures; the statement goes on

    QSqlQuery owner;
    if (!exec(owner, QStringLiteral("SELECT Statement,HandOver FROM Owner WHERE AccountNumber=?"), {account})
        && stopped(owner, cursor))
        return QString();
    QString cycle, handedOver;
    if (owner.isActive() && owner.next()) {
        cycle = code(owner.value(0));
        handedOver = code(owner.value(1));
    }
    owner.finish();
    const int cycleDay = cycle == QLatin1String("M") ? 15 : 1;
    if (autoRun && handedOver == QLatin1String("Y")) {
        clearStatus();
        return QString();
    }

    const QDate today = Clock::today();
    QSqlQuery totals;
    if (!exec(totals,
              QStringLiteral("SELECT SUM(CASE WHEN Description IN ('R','RF') THEN Amount-Rounding ELSE 0 END),"
                             "SUM(CASE WHEN Description IN ('I','IA') THEN Amount-Rounding ELSE 0 END) "
                             "FROM Journal WHERE AccountNumber=? AND Description IN ('I','IA','R','RF')"),
              {account})
        && stopped(totals, cursor))
        return QString();
    double credits = 0, debits = 0;
    if (totals.isActive() && totals.next()) {
        credits = sum(totals.value(0));
        debits = sum(totals.value(1));
    }
    totals.finish();

    const int months = setting(QStringLiteral("/Global/StatementDetail"), 1).toInt();
    QDate start;
    bool withDetail = true;
    if (ask) {
        cursor.off();
        bool ok = false;
        const int chosen = DialogSeam::getInt(mainWidget(), Utility::tr("Historic Months on Statement"),
                                              Utility::tr("Enter Months."), months, 1, 72, 1, &ok);
        if (!ok) {
            clearStatus();
            return QString();
        }
        start = AccountMath::monthsBack(today, qBound(1, chosen, 72));
        start.setDate(start.year(), start.month(), cycleDay);
        withDetail = yes(QMessageBox::Question, Utility::tr("Statement"), Utility::tr("Include invoice detail in statement ?"), 0);
        cursor.on();
    } else {
        start = AccountMath::monthsBack(today, months);
    }

    const int limitDays = setting(QStringLiteral("/Global/MaxStatementDays"), 150).toInt();
    const QDate limit = today.addDays(-limitDays);
    QSqlQuery aged;
    QVariantList values{day(start), day(limit)};
    QString sql = QStringLiteral("SELECT SUM(CASE WHEN MyDate<? THEN Amount-Rounding ELSE 0 END),"
                                 "SUM(CASE WHEN Description IN ('I','IA') AND MyDate<? THEN Amount-Rounding ELSE 0 END)");
    for (int k = 4; k >= 1; --k) {
        sql += QStringLiteral(",SUM(CASE WHEN Description IN ('I','IA') AND MyDate<? THEN Amount-Rounding ELSE 0 END)");
        values << day(AccountMath::monthsBack(today, k));
    }
    sql += QStringLiteral(" FROM Journal WHERE AccountNumber=? AND Description IN ('I','IA','R','RF')");
    values << account;
    if (!exec(aged, sql, values) && stopped(aged, cursor))
        return QString();
    double opening = 0, oldDebts = 0;
    double older[4] = {0, 0, 0, 0};
    if (aged.isActive() && aged.next()) {
        opening = sum(aged.value(0));
        oldDebts = sum(aged.value(1));
        for (int i = 0; i < 4; ++i)
            older[i] = sum(aged.value(2 + i));
    }
    aged.finish();

    bool handOver = false;
    if (autoRun && Money::nearestCents(oldDebts + credits) > 0) {
        QSqlQuery mark;
        exec(mark, QStringLiteral("UPDATE Owner SET BadDebt='Y' WHERE AccountNumber=?"), {account});
        handOver = true;
        cursor.off();
        const bool skip = yes(QMessageBox::Information, Utility::tr("Mail Statements"),
                              Utility::tr("Account #%1 is past the %2 day limit\nThis account should have been handed over\n"
                                          "Would you like to skip the printing of its statement ?")
                                  .arg(account)
                                  .arg(setting(QStringLiteral("/Global/MaxStatementDays"), 150).toInt()),
                              1);
        if (skip) {
            clearStatus();
            return QString();
        }
    }

    const AccountMath::Ageing ageing = AccountMath::age(older, credits, Money::nearestCents(debits + credits));

    const QString head = u->buildHeader(handOver ? QStringLiteral("StatementHandOver") : QStringLiteral("Statement"),
                                        QStringLiteral("Mail"), 0, day(today), autoRun, false);
    if (head.isEmpty()) {
        cursor.lost(); // buildHeader stops only after an error report
        return QString();
    }
    AccountXml xml(head);
    double balance = opening;
    if (opening > 0.01) {
        xml.item();
        xml.attr("bgcolor", u->darkBlueBg);
        xml.attr("description", Utility::escapeText(Utility::tr("Opening balance")));
        xml.attr("date", day(start));
        xml.attr("amount", QString());
        xml.attr("balance", amount(opening));
        xml.close();
    }

    // Invoices before interest before receipts before returns on one day. The patient of an
    // invoice or return comes with its row.
    QSqlQuery rows;
    if (!exec(rows,
              QStringLiteral("SELECT Journal.MyDate,Journal.Description,Journal.MyNumber,Journal.Amount-Journal.Rounding,"
                             "Journal.Rounding,Patient.Name FROM Journal "
                             "LEFT JOIN Invoice ON Invoice.MyNumber=Journal.MyNumber "
                             "LEFT JOIN Patient ON Patient.PetNumber=Invoice.PetNumber "
                             "WHERE Journal.AccountNumber=? AND Journal.MyDate>=? "
                             "AND Journal.Description IN ('I','IA','RF','R') "
                             "ORDER BY Journal.MyDate,Journal.Description,Journal.MyNumber"),
              {account, day(start)})
        && stopped(rows, cursor))
        return QString();
    QList<StatementLine> lines;
    while (rows.isActive() && rows.next()) {
        StatementLine line;
        line.date = dateOf(rows.value(0));
        line.code = code(rows.value(1));
        line.number = rows.value(2).toInt();
        line.money = sum(rows.value(3));
        line.rounding = sum(rows.value(4));
        line.patient = u->rot13(Utility::storedText(rows.value(5)));
        lines << line;
    }
    rows.finish();

    for (const StatementLine& line : lines) {
        if (line.code == QLatin1String("IA")) {
            balance = Money::nearestCents(balance + line.money);
            xml.item();
            xml.attr("bgcolor", u->redBg);
            xml.attr("description", Utility::escapeText(Utility::tr("INTEREST ON ARREARS")));
            xml.attr("date", day(line.date));
            xml.attr("debit", amount(line.money));
            xml.attr("balance", amount(balance));
            xml.close();
            continue;
        }
        if (line.code == QLatin1String("R")) {
            balance = Money::nearestCents(balance + line.money);
            xml.item();
            xml.attr("bgcolor", u->darkBlueBg);
            xml.attr("description", Utility::escapeText(Utility::tr("Receipt") + QStringLiteral("  #") + QString::number(line.number)));
            xml.attr("date", day(line.date));
            xml.attr("amount", amount(line.money));
            xml.attr("credit", amount(-line.money));
            xml.attr("balance", amount(balance));
            xml.close();
            continue;
        }
        const QString description = (line.code == QLatin1String("I") ? Utility::tr("Invoice") : Utility::tr("Return"))
            + QStringLiteral("  #") + QString::number(line.number) + QStringLiteral("  ") + Utility::tr("Patient: ")
            + line.patient;
        if (!withDetail) {
            QSqlQuery document;
            if (!exec(document,
                      QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE MyNumber=? AND Description IN ('I','RF')"),
                      {line.number})
                && stopped(document, cursor))
                return QString();
            const double documentAmount = document.isActive() && document.next() ? sum(document.value(0)) : 0;
            document.finish();
            balance = Money::nearestCents(balance + documentAmount);
            xml.item();
            xml.attr("bgcolor", u->redBg);
            xml.attr("description", Utility::escapeText(description));
            xml.attr("date", day(line.date));
            xml.attr("balance", amount(balance));
            xml.attr("debit", AccountMath::plain(documentAmount));
            xml.close();
            continue;
        }
        xml.item();
        xml.attr("bgcolor", u->redBg);
        xml.attr("description", Utility::escapeText(description));
        xml.attr("date", day(line.date));
        xml.close();
        if (!detail(xml, line, &balance))
            return QString();
    }

    xml.tail();
    xml.attr("total", amount(Money::nearestCents(debits + credits)));
    xml.attr("current", amount(ageing.current));
    xml.attr("day120", amount(ageing.day120));
    xml.attr("day90", amount(ageing.day90));
    xml.attr("day60", amount(ageing.day60));
    xml.attr("day30", amount(ageing.day30));
    xml.attr("statefoot1", Utility::escapeText(u->statementFooter1));
    xml.attr("statefoot2", Utility::escapeText(u->statementFooter2));
    xml.attr("statefoot3", Utility::escapeText(u->statementFooter3));
    xml.attr("handed", handOver ? Utility::escapeText(u->handOverFooter) : QString());
    xml.close();
    return xml.finish();
}

// The lines of one invoice or return through the operator's scratch copy of its items; the
// scratch table is dropped on every way out.
bool StatementRun::detail(AccountXml& xml, const StatementLine& line, double* balance)
{
    if (!Scratch::makeTempInvoiceItemTable(u, "WHERE InvoiceNumber=? ORDER BY MyNumber", true, false, {line.number}))
        return false; // reported; nothing was left behind
    QList<DetailLine> items;
    {
        QSqlQuery scratch;
        const bool read = exec(scratch,
                               QStringLiteral("SELECT UPPER(Vet),Quantity,Description,Price,Category,MyDate,Description_A,"
                                              "Discount,UnitOfMeasure,UnitOfMeasure_A FROM %1 WHERE InvoiceNumber=? "
                                              "ORDER BY MyNumber")
                                   .arg(Scratch::tempTableName(u)),
                               {line.number});
        while (read && scratch.next()) {
            DetailLine d;
            d.vet = Utility::storedText(scratch.value(0));
            d.quantity = scratch.value(1);
            d.description = Utility::storedText(scratch.value(2));
            d.price = Money::nearestCents(scratch.value(3).toDouble());
            d.category = Utility::storedText(scratch.value(4));
            d.date = dateText(scratch.value(5));
            d.descriptionAlt = Utility::storedText(scratch.value(6));
            d.discount = scratch.value(7);
            d.uom = Utility::storedText(scratch.value(8));
            d.uomAlt = Utility::storedText(scratch.value(9));
            items << d;
        }
        const bool stop = !read && stopped(scratch, cursor);
        scratch.finish(); // read in full: the table can go
        Scratch::dropTempInvoiceItemTable(u);
        if (stop)
            return false;
    }

    for (const DetailLine& d : items) {
        if (d.category == QLatin1String("Notes"))
            continue;
        const bool remarks = d.category == QLatin1String("Remarks");
        const bool noQuantity = remarks || d.category == QLatin1String("Diagnosis");
        if (!remarks)
            *balance = Money::nearestCents(*balance + d.price);
        xml.item();
        xml.attr("bgcolor", u->blueBg);
        xml.attr("vet", Utility::escapeText(d.vet));
        xml.attr("description", Utility::escapeText(d.description));
        xml.attr("description_a", Utility::escapeText(d.descriptionAlt.isEmpty() ? d.description : d.descriptionAlt));
        xml.attr("uom", Utility::escapeText(d.uom));
        xml.attr("uom_a", Utility::escapeText(d.descriptionAlt.isEmpty() ? d.uom : d.uomAlt));
        xml.attr("quantity", noQuantity ? QString() : decimalText(d.quantity));
        xml.attr("debit", remarks ? QString() : amount(d.price));
        if (!remarks)
            xml.attr("balance", amount(*balance));
        xml.attr("amount", remarks ? QString() : amount(d.price));
        xml.attr("category", Utility::escapeText(d.category));
        xml.attr("date", d.date);
        xml.attr("discount", !remarks && d.discount.toDouble() != 0 ? decimalText(d.discount) + QLatin1Char('%') : QString());
        xml.close();
    }
    if (line.rounding != 0) {
        *balance = Money::nearestCents(*balance - line.rounding);
        xml.item();
        xml.attr("bgcolor", u->blueBg);
        xml.attr("description", Utility::escapeText(Utility::tr("Rounding")));
        xml.attr("date", day(line.date));
        xml.attr("debit", amount(-line.rounding));
        xml.attr("balance", amount(*balance));
        xml.close();
    }
    return true;
}

} // namespace
} // namespace Accounts

namespace Clinical {
namespace {
// One attribute line of the document XML: four blanks, name="value", a line feed.
void attribute(QTextStream& out, const char* name, const QString& value)
{
    out << "    " << name << "=\"" << value << "\"\n";
}

// The wait cursor over a whole history. An error report takes one level of the override
// cursor away; when no other cursor was set before, every level left is ours.
class HistoryCursor {
public:
    HistoryCursor()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        outer = QApplication::overrideCursor() != nullptr;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        on = true;
    }
    ~HistoryCursor() { restore(); }
    void restore()
    {
        if (!on)
            return;
        on = false;
        if (outer) {
            QApplication::restoreOverrideCursor();
            return;
        }
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

private:
    bool on = false;
    bool outer = false;
};

// One listed invoice line, as the document writes it.
struct HistoryLine {
    QString date, vet, category, description, descriptionAlt, quantity, uom, uomAlt;
    double price = 0;
    int invoice = 0;
};

// A number column as plain two-decimal text, the same on every dialect; empty for NULL.
// Which invoice lines a history takes (appended to "FROM InvoiceItem "; the pet is bound).
const char* historySelection(const QString& type)
{
    if (type == QLatin1String("History"))
        return "WHERE PetNumber=?";
    if (type == QLatin1String("MedHistory"))
        return "WHERE PetNumber=? AND Category!='Goods'";
    if (type == QLatin1String("VacHistory"))
        return "WHERE PetNumber=? AND Category='Vaccination'";
    return nullptr;
}

bool reverseHistory()
{
    return ClientFields::setting(QStringLiteral("/Global/ReverseHistory"), false).toBool();
}

void showHistory(Utility* u, const QString& type, const QString& title)
{
    if (u->getAccountNumber() == -1) {
        DialogSeam::warning(Utility::mainWidget(), title, Utility::tr("You have not selected a valid patient."));
        return;
    }
    HistoryCursor cursor;
    QString xml = u->buildHistory(type);
    if (xml.isEmpty() || !u->docPrint)
        return;
    u->docPrint->parseXml(xml, false);
    cursor.restore();
    u->docPrint->exec();
}
} // namespace

bool processHistory(Utility* u, QTextStream& out)
{
    if (u->statusBar)
        u->statusBar->showMessage(Utility::tr("Building history"));
    const QString table = Scratch::tempTableName(u);

    // The lines of processed invoices (a Journal row "I"; quotes, returns, pending and voided
    // invoices have none), newest first unless "/Global/ReverseHistory"; within one date the
    // newest invoice first, its lines in the order they were entered.
    QList<HistoryLine> lines;
    QHash<int, QStringList> labels; // label texts by invoice, in the order returned
    QSqlError failure;
    QString failedStatement;
    {
        QSqlQuery query;
        query.setForwardOnly(true);
        const QString order = reverseHistory() ? QStringLiteral("t.MyDate ASC, t.MyNumber ASC")
                                               : QStringLiteral("t.MyDate DESC, t.InvoiceNumber DESC, t.MyNumber ASC");
        if (!query.exec(
                QStringLiteral("SELECT t.MyDate, t.Vet, t.Category, t.Description, t.Quantity, t.UnitOfMeasure, "
                               "t.Description_A, t.UnitOfMeasure_A, t.InvoiceNumber, t.Price FROM %1 t "
                               "WHERE EXISTS (SELECT 1 FROM Journal j WHERE j.MyNumber=t.InvoiceNumber AND "
                               "j.Description='I') ORDER BY %2")
                    .arg(table, order))) {
            failure = query.lastError();
            failedStatement = query.lastQuery();
        }
        while (failure.type() == QSqlError::NoError && query.next()) {
            HistoryLine line;
            line.date = ClientFields::dateText(query.value(0));
            line.vet = Utility::storedText(query.value(1));
            line.category = Utility::storedText(query.value(2));
            line.description = Utility::storedText(query.value(3));
            line.quantity = query.value(4).isNull() ? QString() : QuantityText::plain(query.value(4).toDouble());
            line.uom = Utility::storedText(query.value(5));
            line.descriptionAlt = Utility::storedText(query.value(6));
            line.uomAlt = Utility::storedText(query.value(7));
            line.invoice = query.value(8).toInt();
            line.price = query.value(9).toDouble();
            lines << line;
        }
    }
    if (failure.type() == QSqlError::NoError) {
        QSqlQuery query;
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT InvoiceNumber, Description FROM Labels WHERE InvoiceNumber IN "
                                       "(SELECT DISTINCT InvoiceNumber FROM %1)")
                            .arg(table))) {
            failure = query.lastError();
            failedStatement = query.lastQuery();
        }
        while (failure.type() == QSqlError::NoError && query.next())
            labels[query.value(0).toInt()] << Utility::storedText(query.value(1));
    }
    Scratch::dropTempInvoiceItemTable(u);
    if (failure.type() != QSqlError::NoError) {
        u->showDBError(failure, failedStatement);
        return false;
    }

    // Groups of adjacent lines of one invoice, shaded alternately from u->darkBlueBg; each group
    // is followed by its invoice's labels, with the date and vet of the group's last line.
    const QString shades[2] = { Utility::escapeText(u->darkBlueBg), Utility::escapeText(u->blueBg) };
    const QString rxLabel = Utility::escapeText(Utility::tr("Rx Label"));
    int previous = -1;
    int shade = 1;
    QString lastDate, lastVet;
    auto writeLabels = [&](int invoice) {
        for (const QString& label : labels.value(invoice)) {
            qDebug("Rx Label %s", qPrintable(label));
            out << "  <item\n";
            attribute(out, "bgcolor", shades[shade]);
            attribute(out, "date", Utility::escapeText(lastDate));
            attribute(out, "vet", Utility::escapeText(lastVet));
            attribute(out, "category", rxLabel);
            attribute(out, "description", Utility::escapeText(label));
            attribute(out, "description_a", Utility::escapeText(label));
            attribute(out, "quantity", QString());
            attribute(out, "amount", QString());
            attribute(out, "uom", QString());
            attribute(out, "invoice", QString::number(invoice));
            out << "  />\n";
        }
    };
    for (const HistoryLine& line : lines) {
        if (previous != -1 && previous != line.invoice)
            writeLabels(previous);
        if (line.invoice != previous) {
            shade = 1 - shade;
            previous = line.invoice;
        }
        const bool alt = !line.descriptionAlt.isEmpty();
        // A price of a cent or less (a free or credited line) shows as nothing owed.
        const double amount = std::llround(line.price * 100.0) <= 1 ? 0.0 : line.price;
        out << "  <item\n";
        attribute(out, "bgcolor", shades[shade]);
        attribute(out, "date", Utility::escapeText(line.date));
        attribute(out, "vet", Utility::escapeText(line.vet));
        attribute(out, "category", Utility::escapeText(line.category));
        attribute(out, "description", Utility::escapeText(line.description));
        attribute(out, "description_a", Utility::escapeText(alt ? line.descriptionAlt : line.description));
        attribute(out, "amount", u->numStr(amount, 2));
        attribute(out, "quantity", line.quantity);
        attribute(out, "uom", Utility::escapeText(line.uom));
        attribute(out, "uom_a", Utility::escapeText(alt ? line.uomAlt : line.uom));
        attribute(out, "invoice", QString::number(line.invoice));
        out << "  />\n";
        lastDate = line.date;
        lastVet = line.vet;
    }
    if (previous != -1)
        writeLabels(previous);
    out << "</orlenda>\n";
    if (u->statusBar)
        u->statusBar->clearMessage();
    return true;
}

QString buildHistory(Utility* u, const QString& type)
{
    const int pet = u->getPatientNumber();
    const char* selection = historySelection(type);
    const bool weights = type == QLatin1String("WeightHistory");
    if (!selection && !weights)
        return QString();

    const QString head = u->buildHeader(
        type, QStringLiteral("Mail"), pet, Clock::today().toString(QStringLiteral("yyyy-MM-dd")), false, false);
    if (head.isEmpty())
        return QString();
    QString text;
    QTextStream out(&text);
    out << head << "  />\n";

    if (!weights) {
        if (!Scratch::makeTempInvoiceItemTable(u, selection, true, true, { pet }))
            return QString();
        if (!processHistory(u, out))
            return QString();
        out.flush();
        return text;
    }

    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT DateDone, Weight FROM WeightHistory WHERE PetNumber=? ORDER BY DateDone %1, id %1")
            .arg(reverseHistory() ? QStringLiteral("ASC") : QStringLiteral("DESC")));
    query.addBindValue(pet);
    if (!query.exec()) {
        u->showDBError(query);
        return QString();
    }
    while (query.next()) {
        out << "  <item\n";
        attribute(out, "date", ClientFields::dateText(query.value(0)));
        attribute(out, "weight", u->numStr(query.value(1).toDouble(), 2));
        out << "  />\n";
    }
    out << "</orlenda>\n";
    out.flush();
    return text;
}
} // namespace Clinical

QString tableName(Utility* u)
{
    return Scratch::tempTableName(u);
}

QString buildInvoice(Utility* u, int number, bool review)
{
    return Docs::buildInvoice(u, number, review);
}

QString buildStatement(Utility* u, bool autoRun, bool ask)
{
    Accounts::StatementRun run(u, autoRun, ask);
    const QString xml = run.build();
    Accounts::clearStatus();
    return xml;
}

QString buildHistory(Utility* u, const QString& type)
{
    return Clinical::buildHistory(u, type);
}
} // namespace ScratchForms

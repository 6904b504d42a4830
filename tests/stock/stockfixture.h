// Stock control over a fresh database of the suite's schema: the Utility object of the client
// document fixture, the installed templates of the source tree, and helpers that put price-list
// items, suppliers, rights, receipts and sales into the tables.
#ifndef STOCKFIXTURE_H
#define STOCKFIXTURE_H

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "clientdocfixture.h"
#include "clock.h"
#include "docprint.h"
#include "docxml.h"
#include "stock.h"

namespace StockFixture {
using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

// A price-list row of a category table.
struct Item {
    QString table = QStringLiteral("Goods");
    QString code;
    QString description;
    double quantity = 0;
    double onOrder = 0;
    double cost = 0;
    double price = 0;
    double markup = 1;
    int schedule = 0;
    QString active = QStringLiteral("Y");
    QString supplier;
    double reOrder = 0;
    double toQuantity = 0;
    QString uom = QStringLiteral("each");
};

inline Item item(const QString& table, const QString& code, const QString& description, double quantity, double onOrder,
                 double cost, double price, double markup = 1)
{
    Item i;
    i.table = table;
    i.code = code;
    i.description = description;
    i.quantity = quantity;
    i.onOrder = onOrder;
    i.cost = cost;
    i.price = price;
    i.markup = markup;
    return i;
}

inline bool addItem(const Item& i)
{
    return run(QStringLiteral("INSERT INTO %1 (Code, Active, Description, Schedule, UnitOfMeasure, Price, MarkUp, Cost, "
                              "Quantity, ReOrder, OnOrder, ToQuantity, Supplier, Description_A, UnitOfMeasure_A, Remarks) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,'','','')")
                   .arg(i.table),
               {i.code, i.active, i.description, i.schedule, i.uom, QString::number(i.price, 'f', 2),
                QString::number(i.markup, 'f', 6), QString::number(i.cost, 'f', 3), QString::number(i.quantity, 'f', 2),
                QString::number(i.reOrder, 'f', 2), QString::number(i.onOrder, 'f', 2), QString::number(i.toQuantity, 'f', 2),
                Utility::notNull(i.supplier)});
}

inline bool addSupplier(const QString& company, const QString& postal = QString(), const QString& contact = QString())
{
    return run(QStringLiteral("INSERT INTO Supply (Company, Contact, Tel, Fax, Cell, Email, PostalAddr, PhysicalAddr) "
                              "VALUES (?, ?, '021 555 0100', '021 555 0101', '082 555 0102', 'orders@supply.example', ?, '1 Depot Road')"),
               {company, Utility::notNull(contact), Utility::notNull(postal)});
}

inline bool grant(const QString& login, const QString& rightClass, const QString& right)
{
    return run(QStringLiteral("INSERT INTO Permissions (Operator, Class, Description) VALUES (?, ?, ?)"), {login, rightClass, right});
}

// A number column as two-decimal text, the same on every dialect.
inline QString figure(const QString& sql, const QVariantList& values = QVariantList())
{
    const QVariant v = value(sql, values);
    return v.isValid() ? QString::number(v.toDouble(), 'f', 2) : QStringLiteral("(none)");
}

inline QString stockOf(const QString& table, const QString& code)
{
    return figure(QStringLiteral("SELECT Quantity FROM %1 WHERE Code=?").arg(table), {code}) + QLatin1Char('/')
        + figure(QStringLiteral("SELECT OnOrder FROM %1 WHERE Code=?").arg(table), {code});
}

// A stored receipt row and its lines, written directly.
inline bool addTrace(int number, const QString& date, bool adjustment, const QString& sp = QStringLiteral("sue"),
                     const QString& supplier = QStringLiteral("Vet Supplies"), const QString& invoice = QStringLiteral("INV-1"),
                     const QString& total = QStringLiteral("0.00"), const QString& notes = QString())
{
    return run(QStringLiteral("INSERT INTO StockTrace (MyNumber, MyDate, SP, Notes, Supplier, InvoiceNumber, InvoiceTotal, Adjustment) "
                              "VALUES (?,?,?,?,?,?,?,?)"),
               {number, date, sp, Utility::notNull(notes), supplier, invoice, total, adjustment ? QStringLiteral("Y") : QStringLiteral("N")});
}

inline bool addTraceLine(int trace, const QString& category, const QString& code, const QString& description, double quantity,
                         int schedule = 0, const QString& batch = QString(), const QString& expiry = QString(), double cost = 0,
                         const QString& uom = QStringLiteral("each"))
{
    return run(QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Category, Code, Description, Quantity, Schedule, Batch, Expiry, "
                              "Cost, UnitOfMeasure, Price, MarkUp) VALUES (?,?,?,?,?,?,?,?,?,?,'0.00','1.000000')"),
               {trace, category, code, description, QString::number(quantity, 'f', 2), schedule, Utility::notNull(batch), Utility::notNull(expiry),
                QString::number(cost, 'f', 3), uom});
}

// An invoice (status "P" pending or "C" completed) and one journal entry code for its number
// (none when empty).
inline bool addInvoice(int number, int account, int pet, const QString& date, const QString& status, const QString& journal)
{
    if (!run(QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, PetNumber, AccountNumber, Status) VALUES (?,?,?,?,?)"),
             {number, date, pet, account, status}))
        return false;
    if (journal.isEmpty())
        return true;
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) VALUES (?,?,?,'10.00',?)"),
               {account, journal, date, number});
}

inline bool addJournal(int number, const QString& code, const QString& date = QStringLiteral("2026-01-01"))
{
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) VALUES (1,?,?,'5.00',?)"),
               {code, date, number});
}

inline bool addSale(int invoice, int pet, const QString& date, const QString& category, const QString& code,
                    const QString& description, double quantity, const QString& vet = QStringLiteral("JvW"),
                    const QString& batch = QString(), const QString& expiry = QString())
{
    return run(QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, PetNumber, Vet, Quantity, Category, Code, Description, "
                              "Price, Batch, Expiry, UnitOfMeasure, UnitOfMeasure_A, Description_A) VALUES (?,?,?,?,?,?,?,?,'1.00',?,?,'','','')"),
               {date, invoice, pet, vet, QString::number(quantity, 'f', 2), category, code, description, Utility::notNull(batch),
                Utility::notNull(expiry)});
}

// A trigger that refuses StockTraceItem rows of one code (and the statements that remove it).
inline QStringList refuseTraceRows(TestDb::Dialect dialect, const QString& code, QStringList* disarm)
{
    if (dialect == TestDb::SQLite) {
        *disarm = {QStringLiteral("DROP TRIGGER refuse_trace")};
        return {QStringLiteral("CREATE TRIGGER refuse_trace BEFORE INSERT ON StockTraceItem WHEN NEW.Code='%1' "
                               "BEGIN SELECT RAISE(ABORT, 'trace row refused'); END")
                    .arg(code)};
    }
    if (dialect == TestDb::MySQL) {
        *disarm = {QStringLiteral("DROP TRIGGER refuse_trace")};
        return {QStringLiteral("CREATE TRIGGER refuse_trace BEFORE INSERT ON StockTraceItem FOR EACH ROW "
                               "BEGIN IF NEW.Code='%1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'trace row refused'; END IF; END")
                    .arg(code)};
    }
    *disarm = {QStringLiteral("DROP TRIGGER refuse_trace ON StockTraceItem"), QStringLiteral("DROP FUNCTION refuse_trace()")};
    return {QStringLiteral("CREATE FUNCTION refuse_trace() RETURNS trigger AS $$ BEGIN IF NEW.code = '%1' THEN "
                           "RAISE EXCEPTION 'trace row refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                .arg(code),
            QStringLiteral("CREATE TRIGGER refuse_trace BEFORE INSERT ON StockTraceItem FOR EACH ROW EXECUTE FUNCTION refuse_trace()")};
}

// The messages shown through the seam.
inline QList<DialogSeam::Record> messages()
{
    QList<DialogSeam::Record> list;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message"))
            list << r;
    return list;
}

// A template that could not be found, shown by the engine.
inline bool templateMissing()
{
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.text.contains(QLatin1String("not found")))
            return true;
    return false;
}

using DocXml::headOrder;
using DocXml::parse;
using DocXml::Parsed;

// Answers the seam: the engine's previews through onPreview (then escaped: closed without
// printing), message boxes from answers in order, inputs from inputs in order; records the
// documents that were shown.
class Seam
{
public:
    std::function<void(DocPrint*, int)> onPreview; // the preview's number from 0
    QVariantList answers;
    QVariantList inputs;
    QStringList shownTypes;   // head type of each preview shown
    QStringList shownTexts;   // the preview's rich text
    int previews = 0;

    void install()
    {
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("dialog")) {
                auto* engine = qobject_cast<DocPrint*>(r.object);
                if (!engine)
                    return dialogAnswer ? dialogAnswer(r) : QVariant(0);
                const int n = previews++;
                shownTypes << engine->currentDocumentType();
                shownTexts << engine->previewText();
                auto action = onPreview;
                QTimer::singleShot(0, engine, [engine, action, n] {
                    if (action)
                        action(engine, n);
                    if (engine->isVisible())
                        QTest::keyClick(engine, Qt::Key_Escape);
                });
                return engine->exec();
            }
            if (r.kind == QLatin1String("message"))
                return answers.isEmpty() ? QVariant() : answers.takeFirst();
            if (r.kind.startsWith(QLatin1String("get")))
                return inputs.isEmpty() ? QVariant() : inputs.takeFirst();
            if (r.kind == QLatin1String("print"))
                return printAnswer ? printAnswer(r) : QVariant(false);
            return QVariant();
        });
    }
    std::function<QVariant(DialogSeam::Record&)> dialogAnswer; // other modal dialogs
    std::function<QVariant(DialogSeam::Record&)> printAnswer;

    static void process(DocPrint* engine)
    {
        engine->pushButton2->click(); // "F5 Process": done(1)
    }
};

// The Utility object over a fresh schema database, C-locale numbers, the source tree's
// templates, a fixed clock.
inline bool start(TestDb& db, QString* why)
{
    if (!ClientDocFixture::start(db, why))
        return false;
    settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    return true;
}

inline void release()
{
    QList<QPointer<Stock>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<Stock*>(w))
            windows << s;
    }
    for (const QPointer<Stock>& w : windows)
        delete w.data();
    ClientDocFixture::release();
    Clock::reset();
}

} // namespace StockFixture

#define STOCK_START(db, dialect)                                                              \
    do {                                                                                      \
        TESTDB_OPEN(db, dialect);                                                             \
        QString stockWhy_;                                                                    \
        if (!StockFixture::start(db, &stockWhy_))                                             \
            QFAIL(qPrintable(stockWhy_));                                                     \
    } while (0)

#endif

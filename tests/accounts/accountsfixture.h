// The accounts tests' practice: the Utility object over a fresh schema database (the
// client-document fixture), the source tree's templates, a fixed clock, scripted dialogs that
// answer in order, every document handed to the engine kept for reading, and rows helpers for
// clients, patients, the ledger, invoices and vaccinations.
#ifndef ACCOUNTSFIXTURE_H
#define ACCOUNTSFIXTURE_H

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "accountxml.h"
#include "clientdocfixture.h"
#include "clock.h"
#include "docprint.h"

namespace Accounts {
using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

struct Doc {
    QDomElement head;
    QList<QDomElement> items;
    QDomElement tail;
    QString xml;
};

inline Doc parse(const QString& xml)
{
    Doc d;
    d.xml = xml;
    static QList<QDomDocument> keep; // the elements live as long as their document
    QDomDocument doc;
    if (!doc.setContent(xml))
        qWarning("not a document: %s", qPrintable(xml.left(200)));
    keep << doc;
    const QDomElement root = doc.documentElement();
    d.head = root.firstChildElement(QStringLiteral("head"));
    for (QDomElement e = root.firstChildElement(QStringLiteral("item")); !e.isNull(); e = e.nextSiblingElement(QStringLiteral("item")))
        d.items << e;
    d.tail = root.firstChildElement(QStringLiteral("tail"));
    return d;
}

// What the scripted seam answers and what the engine was given.
struct Script {
    QVariantList answers;                        // messages and inputs, in order (none: escape/cancel)
    std::function<int(DocPrint*)> onPreview;     // the preview dialog's result (none: closed, 0)
    std::function<QVariant(DialogSeam::Record&)> onDialog; // any other dialog (none: rejected)
    QList<Doc> documents;                        // every document handed to the engine
};

inline Script& script()
{
    static Script s;
    return s;
}

inline void useSeam()
{
    script() = Script();
    DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
        if (r.kind == QLatin1String("dialog")) {
            if (auto* engine = qobject_cast<DocPrint*>(r.object))
                return script().onPreview ? script().onPreview(engine) : 0;
            return script().onDialog ? script().onDialog(r) : QVariant(int(QDialog::Rejected));
        }
        if (r.kind == QLatin1String("print"))
            return false;
        return script().answers.isEmpty() ? QVariant() : script().answers.takeFirst();
    });
    AccountXml::setObserver([](const QString& xml) { script().documents << parse(xml); });
}

inline QList<DialogSeam::Record> shown(const QString& kind = QStringLiteral("message"))
{
    QList<DialogSeam::Record> list;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == kind)
            list << r;
    return list;
}

inline QStringList captions()
{
    QStringList list;
    for (const DialogSeam::Record& r : shown())
        list << r.caption + QStringLiteral(": ") + r.text;
    return list;
}

// The practice (address lines and statement footers), templates from the source tree, the
// clock on the given day.
inline bool start(TestDb& db, const QDate& today, QString* why)
{
    if (!ClientDocFixture::start(db, why))
        return false;
    useSeam();
    settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    Clock::set(QDateTime(today, QTime(9, 30)));
    const bool ok = run(QStringLiteral("UPDATE SysInfo SET ALINE1=?, ALINE2=?, StatementFooter1=?, StatementFooter2=?, "
                                       "StatementFooter3=?, HandOverFooter=?"),
                        {QStringLiteral("Riverside Vets"), QStringLiteral("12 River Road"),
                         QStringLiteral("Pay within 30 days"), QStringLiteral("Bank: First Bank"),
                         QStringLiteral("Thank you"), QStringLiteral("Handed over to Collectors & Co")},
                        why);
    return ok && utils->initClass(false);
}

inline void finish()
{
    AccountXml::setObserver(nullptr);
    ClientDocFixture::release();
    Clock::reset();
}

struct Client {
    int account;
    QString surname = QStringLiteral("Smith");
    QString statement = QStringLiteral("E");
    QString handOver = QStringLiteral("N");
    QString interest = QStringLiteral("Y");
    QString popia = QStringLiteral("Y");
    QString cell = QStringLiteral("082 555 1234");
    QString email;
    QString title = QStringLiteral("Mrs");
    QString initials = QStringLiteral("A");
};

inline bool owner(const Client& c)
{
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,TelHome,"
                              "TelWork,Cell,Notes,VatNo,Language,Statement,HandOver,Interest,Popia) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {c.account, c.title, c.initials, c.surname, QStringLiteral("PO Box 5"), QStringLiteral("1 Main Road"),
                c.email.isNull() ? QStringLiteral("client%1@example.com").arg(c.account) : c.email, QStringLiteral(""),
                QStringLiteral("021 111 0000"), QStringLiteral("021 222 0000"), c.cell, QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("N"), c.statement, c.handOver, c.interest, c.popia});
}

inline bool owner(int account, const QString& surname = QStringLiteral("Smith"))
{
    Client c;
    c.account = account;
    c.surname = surname;
    return owner(c);
}

inline bool patient(int pet, int account, const QString& name, const QVariant& status = QStringLiteral("A"))
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                              "VALUES (?,?,?,?,?,?,?,?,?)"),
               {pet, account, name, QStringLiteral(""), QStringLiteral("Labrador"), QStringLiteral("Canine"),
                QStringLiteral("Male"), QStringLiteral("Yellow"), status});
}

inline bool journal(int account, const QString& code, const QString& date, const QString& amount, int number,
                    const QString& rounding = QStringLiteral("0.00"), int crossRef = 0)
{
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber,CrossRef) "
                              "VALUES (?,?,?,?,?,?,?)"),
               {account, code, date, amount, rounding, number, crossRef});
}

inline bool invoice(int number, int account, int pet, const QString& date)
{
    return run(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                              "VALUES (?,?,?,'C',?,'0.1400','0.0000','Sue')"),
               {number, account, pet, date});
}

inline bool item(int myNumber, int invoiceNumber, const QString& category, const QString& description, const QString& quantity,
                 const QString& price, const QString& date = QStringLiteral("2024-03-01"),
                 const QString& discount = QStringLiteral("0"), const QString& descriptionAlt = QStringLiteral(""))
{
    return run(QStringLiteral("INSERT INTO InvoiceItem (MyNumber,InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                              "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                              "VALUES (?,?,0,?,'jvw',?,?,'C1','each','stuk',?,?,?,?,'N','N','','')"),
               {myNumber, invoiceNumber, date, quantity, category, price, discount, description, descriptionAlt});
}

inline bool vaccination(int id, int pet, const QVariant& done, const QVariant& due, int noSent, const QVariant& lastSent,
                        const QVariant& status = QStringLiteral("U"), const QVariant& info = QStringLiteral("O"))
{
    return run(QStringLiteral("INSERT INTO VacHistory (id,PetNumber,Code,DateDone,DateDue,NoSent,Status,Info,LastSent) "
                              "VALUES (?,?,'RAB',?,?,?,?,?,?)"),
               {id, pet, done, due, noSent, status, info, lastSent});
}

// SQL NULL for the rows helpers.
inline QVariant null() { return QVariant(); }

inline QString text(const QVariant& v)
{
    return Utility::storedText(v).trimmed();
}
inline QString money(const QVariant& v)
{
    return QString::number(v.toDouble(), 'f', 2);
}
inline QString day(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")) : text(v).left(10);
}

// A refusing trigger on a table for an event ("INSERT", "DELETE"), per dialect.
inline QStringList refuse(TestDb::Dialect dialect, const QString& event, const QString& table)
{
    const QString name = QStringLiteral("refuse_") + table.toLower();
    if (dialect == TestDb::SQLite)
        return {QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                    .arg(name, event, table)};
    if (dialect == TestDb::MySQL)
        return {QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW SIGNAL SQLSTATE '45000' "
                               "SET MESSAGE_TEXT = 'refused by test'")
                    .arg(name, event, table)};
    return {QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused by test'; END $$ "
                           "LANGUAGE plpgsql")
                .arg(name),
            QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table)};
}

inline bool runAll(const QStringList& statements)
{
    for (const QString& sql : statements)
        if (!run(sql))
            return false;
    return true;
}

// True when no table of the scratch name an older version gave the operator ("<login>_Temp")
// exists: the documents read InvoiceItem itself and make no table.
inline bool noScratchTable()
{
    QSqlQuery q;
    return !q.exec(QStringLiteral("SELECT COUNT(*) FROM %1_Temp").arg(utils->loginKey));
}

inline bool noWaitCursor()
{
    return QApplication::overrideCursor() == nullptr;
}
} // namespace Accounts

#define ACCOUNTS_START(db, dialect, today)                                                   \
    do {                                                                                      \
        TESTDB_OPEN(db, dialect);                                                             \
        QString startWhy_;                                                                    \
        if (!Accounts::start(db, today, &startWhy_))                                          \
            QFAIL(qPrintable(startWhy_));                                                     \
    } while (0)

#endif

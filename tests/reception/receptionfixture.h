// What the reception tests share: the Utility object of the program "Reception" over a fresh
// database (ClientDocFixture) with the receipt preview answered by the test, recording pole and
// drawer ports, and rows of clients, patients and the ledger.
#ifndef RECEPTIONFIXTURE_H
#define RECEPTIONFIXTURE_H

#include <QDate>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "clientdocfixture.h"
#include "clock.h"
#include "codehash.h"
#include "dbschema.h"
#include "docprint.h"
#include "docprintgui.h"
#include "recordingserialport.h"
#include "reception.h"

namespace ReceptionFixture {
using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

// What the shown document preview does: true presses "F5 Process", false closes it.
inline bool& processPreview()
{
    static bool process = true;
    return process;
}

inline int& previews()
{
    static int shown = 0;
    return shown;
}

// Answers of message boxes and inputs, in order (an empty queue takes the box's escape button).
inline QVariantList& answers()
{
    static QVariantList list;
    return list;
}

inline void useSeam()
{
    DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
        if (r.kind == QLatin1String("dialog")) {
            auto* engine = qobject_cast<DocPrint*>(r.object);
            if (!engine)
                return 0;
            ++previews();
            const bool process = processPreview();
            QTimer::singleShot(0, engine, [engine, process] {
                if (process)
                    engine->pushButton2->click();
                if (engine->isVisible())
                    QTest::keyClick(engine, Qt::Key_Escape);
            });
            return engine->exec();
        }
        if (r.kind == QLatin1String("print"))
            return false;
        return answers().isEmpty() ? QVariant() : answers().takeFirst();
    });
}

// The recording pole display and cash drawer of the station.
inline RecordingSerialPort* pole()
{
    return static_cast<RecordingSerialPort*>(utils->polePort);
}
inline RecordingSerialPort* drawer()
{
    return static_cast<RecordingSerialPort*>(utils->drawerPort);
}

// ClientDocFixture::start, then the program group of the reception station, the preview answered
// by processPreview(), the document templates of the source tree, a fixed clock, recording
// ports, the login "Cash".
// With `demoCode` set, the database is made as the installer makes the demonstration practice,
// the administrator "admin" logging on with that code.
inline bool start(TestDb& db, QString* why, const QString& demoCode = QString())
{
    if (demoCode.isEmpty()) {
        if (!ClientDocFixture::start(db, why))
            return false;
    } else {
        settings = TestSupport::freshSettings();
        QSqlDatabase target = db.database();
        if (!db.makeDefault(settings) || !DbSchema::create(target, db.driver(), why, CodeHash::hash(demoCode), true))
            return false;
        utils = new Utility(QStringLiteral("Reception"));
        if (!utils->initClass(false)) {
            *why = QStringLiteral("initClass failed");
            return false;
        }
        utils->setLocale(QStringLiteral("C"));
        DialogSeam::reset();
    }
    utils->appGroup = QStringLiteral("Reception/");
    processPreview() = true;
    previews() = 0;
    answers().clear();
    useSeam();
    settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    settings->setValue(QStringLiteral("/Global/DBDriver"), db.driver());
    Clock::set(QDateTime(QDate(2024, 6, 10), QTime(9, 30)));
    utils->polePort = new RecordingSerialPort(QStringLiteral("pole"), 9600, false);
    utils->drawerPort = new RecordingSerialPort(QStringLiteral("drawer"), 9600, false);
    utils->login = QStringLiteral("Cash");
    return true;
}

inline void release()
{
    if (utils) {
        delete utils->polePort;
        delete utils->drawerPort;
        utils->polePort = nullptr;
        utils->drawerPort = nullptr;
    }
    ClientDocFixture::release();
    Clock::reset();
    answers().clear();
}

#define RECEPTION_START(db, dialect)                                                          \
    do {                                                                                      \
        TESTDB_OPEN(db, dialect);                                                             \
        QString startWhy_;                                                                    \
        if (!ReceptionFixture::start(db, &startWhy_))                                         \
            QFAIL(qPrintable(startWhy_));                                                     \
    } while (0)

// A client; the columns in `more` (name, value) are set on it as well.
inline bool owner(int account, const QString& surname, const QVariantMap& more = QVariantMap())
{
    if (!run(QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                            "TelWork,Cell,Notes) VALUES (?,?,'J','Mr','','','','','','','','')"),
             {account, surname}))
        return false;
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        if (!run(QStringLiteral("UPDATE Owner SET %1=? WHERE AccountNumber=?").arg(it.key()), {it.value(), account}))
            return false;
    return true;
}

inline bool patient(int pet, int account, const QString& name, const QString& status = QStringLiteral("A"),
                    const QString& colour = QStringLiteral("Black"))
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                              "VALUES (?,?,?,'','Labrador','Canine','Male',?,?)"),
               {pet, account, name, colour, status});
}

// A ledger row of its own number (or the number given), open (CrossRef 0) unless stated.
inline bool journal(int account, const QString& code, const QString& amount, const QDate& date = QDate(2024, 6, 1),
                    int number = -1, int crossRef = 0)
{
    static int next = 500;
    if (number < 0)
        number = ++next;
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,CrossRef) "
                              "VALUES (?,?,?,?,?,0,?)"),
               {account, code, date, amount, number, crossRef});
}

inline bool operatorWithCode(const QString& name, const QString& initials, const QString& code)
{
    return run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES (?,?,'Y',?)"),
               {name, initials, CodeHash::hash(code)});
}

inline QString money(const QVariant& v)
{
    return QString::number(v.toDouble(), 'f', 2);
}

inline QStringList column(QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

} // namespace ReceptionFixture

#endif

// The administration window over a fresh database of the suite's schema: the Utility object as
// the programs make it, the operator "admin" logged on, a fixed clock, and scripted dialogs that
// answer message boxes and input boxes in order (then take the box's escape button or cancel).
#ifndef ADMINFIXTURE_H
#define ADMINFIXTURE_H

#include <QTextDocumentFragment>
#include <memory>

#include "admin.h"
#include "clientdocfixture.h"
#include "clock.h"

namespace AdminFixture {
using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

struct Script {
    QVariantList answers; // message boxes, in order (button text or index)
    QVariantList texts;   // input boxes, in order; an invalid value is Cancel
    std::function<int(QDialog*)> dialog; // any other dialog (NoteEd ...): its result
};

inline Script& script()
{
    static Script s;
    return s;
}

inline void useScript()
{
    script() = Script();
    DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
        Script& s = script();
        if (r.kind == QLatin1String("message"))
            return s.answers.isEmpty() ? QVariant() : s.answers.takeFirst();
        if (r.kind == QLatin1String("getText"))
            return s.texts.isEmpty() ? QVariant() : s.texts.takeFirst();
        if (r.kind == QLatin1String("dialog"))
            return s.dialog ? s.dialog(qobject_cast<QDialog*>(r.object)) : 0;
        return QVariant();
    });
}

// The message boxes shown so far, as "caption|text" (rich text as its plain text).
inline QStringList messages()
{
    QStringList shown;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message"))
            shown << r.caption + QLatin1Char('|') + (Qt::mightBeRichText(r.text) ? QTextDocumentFragment::fromHtml(r.text).toPlainText() : r.text);
    return shown;
}

inline bool start(TestDb& db)
{
    QString why;
    if (!ClientDocFixture::start(db, &why)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    utils->login = QStringLiteral("admin");
    Clock::set(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
    useScript();
    return true;
}

inline std::unique_ptr<Admin> window()
{
    auto w = std::make_unique<Admin>(nullptr, "admin", Qt::Window);
    DialogSeam::clearHistory();
    return w;
}

inline void release()
{
    DialogSeam::reset();
    ClientDocFixture::release();
}

// A row of a category table with the columns the price list uses.
inline bool item(const QString& table, const QString& code, const QString& description, const QString& quantity = QStringLiteral("0"),
                 const QString& price = QStringLiteral("0"), const QString& active = QStringLiteral("Y"), int schedule = 0,
                 const QString& unit = QStringLiteral("each"), const QString& reOrder = QStringLiteral("0"))
{
    return run(QStringLiteral("INSERT INTO %1 (Code,Active,Description,Description_A,Schedule,UnitOfMeasure,UnitOfMeasure_A,"
                              "Price,MarkUp,Cost,Quantity,ReOrder,ToQuantity,OnOrder,Tax1,Tax2,Supplier,Remarks) "
                              "VALUES (?,?,?,'',?,?,'',?,1,0,?,?,0,0,'N','N','','')")
                   .arg(table),
        {code, active, description, schedule, unit, price, quantity, reOrder});
}
} // namespace AdminFixture

// A fresh practice on the dialect of the test row, released at the end of the test function.
#define ADMIN_START(db)                                                                                                     \
    QFETCH_GLOBAL(int, dialect);                                                                                             \
    TestDb db;                                                                                                               \
    TESTDB_OPEN(db, TestDb::Dialect(dialect));                                                                               \
    QVERIFY(AdminFixture::start(db));                                                                                        \
    struct ReleaseAtEnd_ {                                                                                                   \
        ~ReleaseAtEnd_() { AdminFixture::release(); }                                                                        \
    } releaseAtEnd_

#endif

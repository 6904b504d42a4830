// The accounts tests' practice: the Utility object over a fresh schema database (the
// client-document fixture), the source tree's templates, a fixed clock, scripted dialogs that
// answer in order, every document handed to the engine kept for reading; the rows helpers for
// clients, patients, the ledger, invoices and vaccinations are accountrows.h's.
#ifndef ACCOUNTSFIXTURE_H
#define ACCOUNTSFIXTURE_H

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "accountrows.h"
#include "accountxml.h"
#include "clientdocfixture.h"
#include "clock.h"
#include "docprint.h"

namespace Accounts {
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

// Stock control over a fresh database of the suite's schema: the Utility object of the client
// document fixture, the installed templates of the source tree; the helpers that put price-list
// items, suppliers, rights, receipts and sales into the tables are stockrows.h's.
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
#include "stockrows.h"

namespace StockFixture {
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

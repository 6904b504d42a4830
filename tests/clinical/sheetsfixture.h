// The rows and the dialog script of the clinical-sheet and specimen tests: a client with a
// pet (sex and name as the case needs), hospital entries and laboratories, every NOT NULL
// column given a value so the rows suit each dialect; the engine's preview answered by
// pressing its buttons, the other dialogs from queues.
#ifndef SHEETSFIXTURE_H
#define SHEETSFIXTURE_H

#include <QFile>
#include <QQueue>
#include <QTimer>

#include "../documents/clientdocdata.h"
#include "clock.h"
#include "docprint.h"
#include "paths.h"

namespace SheetsFixture {
using ClientDocFixture::run;

const int account = 42;
const int pet = 420;

inline bool client(const QString& postal = QStringLiteral("PO Box 1\n7700 Rondebosch"))
{
    return ClientDocData::owner(account, QStringLiteral("Mrs"), QStringLiteral("J"), QStringLiteral("Smith & <Co>"), postal,
                                QString(QLatin1String("")), QStringLiteral("E"), QStringLiteral("021 111 0000"),
                                QStringLiteral("021 222 0000"));
}

inline bool patient(const QString& name, const QString& sex)
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,BirthDay,Weight) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {pet, account, name, QStringLiteral("900118000123456"), QStringLiteral("Labrador"), QStringLiteral("Canine"),
                sex, QStringLiteral("Yellow"), QStringLiteral("2019-05-01"), QStringLiteral("32.50")});
}

inline bool hospitalEntry(int queueNumber, const QString& complaint)
{
    return run(QStringLiteral("INSERT INTO HospitalQ (Vet,QNumber,Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,Status,MyDate) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {QStringLiteral("dr vos"), queueNumber, QStringLiteral("Smith"), account, QStringLiteral("Rex"), pet,
                QStringLiteral("N"), complaint, QStringLiteral("O"), QStringLiteral("2024-03-05")});
}

inline bool laboratory(const QString& company, const QString& postal, const QString& tel, const QString& lab = QStringLiteral("Y"))
{
    return run(QStringLiteral("INSERT INTO Supply (Company,Contact,Tel,Fax,Cell,PostalAddr,PhysicalAddr,Email,Lab) "
                              "VALUES (?,?,?,?,?,?,?,?,?)"),
               {company, QStringLiteral("Reception"), tel, QStringLiteral("021 999 0000"), QStringLiteral("082 999 0000"), postal,
                QStringLiteral("1 Lab Street"), QStringLiteral("lab@example.com"), lab});
}

// The raw document text the engine read last (its debug copy, "/Zarn/DebugPrint" ON).
inline QString lastDocument()
{
    QFile file(Paths::privateTempFile(QStringLiteral("orlenda.xml")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline void removeLastDocument()
{
    QFile::remove(Paths::privateTempFile(QStringLiteral("orlenda.xml")));
}

// The answers of one test: the preview's buttons ("process", "close") in order; the message
// boxes' buttons, the inputs' texts (an invalid QVariant cancels) and the custom dialogs'
// results; each dialog shown is recorded by the seam.
struct Script {
    QQueue<QString> previews;
    QQueue<QVariant> messages;
    QQueue<QVariant> inputs;
    std::function<int(QDialog*)> dialog; // PostOp, Specimen
    QStringList previewTexts;            // the preview's plain text at each showing

    void install()
    {
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("dialog")) {
                if (auto* engine = qobject_cast<DocPrint*>(r.object)) {
                    previewTexts << engine->view->toPlainText();
                    const QString action = previews.isEmpty() ? QStringLiteral("close") : previews.dequeue();
                    QTimer::singleShot(0, engine, [engine, action] {
                        (action == QLatin1String("process") ? engine->pushButton2 : engine->pushButton4)->click();
                    });
                    return engine->exec();
                }
                return dialog ? dialog(qobject_cast<QDialog*>(r.object)) : 0;
            }
            if (r.kind == QLatin1String("message"))
                return messages.isEmpty() ? QVariant() : messages.dequeue();
            if (r.kind == QLatin1String("getText") || r.kind == QLatin1String("getItem")) {
                if (inputs.isEmpty())
                    return QVariant();
                const QVariant answer = inputs.dequeue();
                // "=" answers OK on the text the dialog was preset with.
                return answer.toString() == QLatin1String("=") ? QVariant(r.value) : answer;
            }
            return QVariant();
        });
    }
};

// Records of one kind that the seam has shown.
inline QList<DialogSeam::Record> shown(const QString& kind)
{
    QList<DialogSeam::Record> found;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == kind)
            found << r;
    return found;
}

// Fresh database of the dialect with the client and the pet, the templates of the source
// tree, the clock at 5 March 2024 10:00, the operator's initials, the debug copy on.
#define SHEETS_START(db, dialect, script, name, sex)                                                     \
    do {                                                                                                  \
        CLIENTDOC_START(db, dialect);                                                                     \
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));                                           \
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));     \
        settings->setValue(QStringLiteral("/Admin/Initials"), QStringLiteral("JvW"));                     \
        settings->setValue(QStringLiteral("/Zarn/DebugPrint"), QStringLiteral("ON"));                      \
        QVERIFY(SheetsFixture::client());                                                                 \
        QVERIFY(SheetsFixture::patient(name, sex));                                                       \
        utils->setDetails(SheetsFixture::account, SheetsFixture::pet);                                    \
        SheetsFixture::removeLastDocument();                                                              \
        (script).install();                                                                               \
    } while (0)

} // namespace SheetsFixture

#endif

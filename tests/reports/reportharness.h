// The period-report tests' harness: the Utility object over a fresh database (the client-
// document fixture), the source tree's templates, and scripted dialogs: message boxes answered
// from a list, the date dialog set by a function, every document the engine shows recorded (its
// XML as handed over, its type as the engine read it) and closed, or printed to a PDF file.
#ifndef REPORTHARNESS_H
#define REPORTHARNESS_H

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "clientdocfixture.h"
#include "clock.h"
#include "datedialog.h"
#include "docprint.h"
#include "reportrun.h"

class ReportHarness
{
public:
    QVariantList answers;                       // message-box answers, in order
    std::function<void(DateDialog*)> onDate;    // sets the date dialog (null: as it opens)
    QStringList dates;                          // captions of the date dialogs shown
    QStringList documents;                      // the XML of each document handed over
    QStringList shownTypes;                     // the engine's document type of each preview
    int printPreview = 0;                       // the n-th preview (from 1) is printed to printFile
    QString printFile;                          // a PDF file

    // A new case: nothing recorded, no Documents folder in the home folder.
    void reset()
    {
        *this = ReportHarness();
        QDir(documentsFolder()).removeRecursively();
    }

    bool start(TestDb& db, const QDateTime& now)
    {
        QString why;
        if (!ClientDocFixture::start(db, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        Clock::set(now);
        ReportRun::setDocumentHook([this](const QString& xml) {
            documents << xml;
            return false; // on to the engine
        });
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant { return respond(r); });
        return true;
    }

    void stop()
    {
        ReportRun::setDocumentHook(nullptr);
        ClientDocFixture::release();
        Clock::reset();
    }

    // The records of the message boxes shown (not the dialogs).
    static QList<DialogSeam::Record> messages()
    {
        QList<DialogSeam::Record> list;
        for (const DialogSeam::Record& r : DialogSeam::history())
            if (r.kind == QLatin1String("message"))
                list << r;
        return list;
    }

    // The value of an attribute of the n-th element named tag in a document's text.
    static QString attribute(const QString& xml, const QString& tag, int n, const QString& name)
    {
        int at = -1;
        for (int i = 0; i <= n; ++i) {
            at = xml.indexOf(QStringLiteral("  <") + tag + QLatin1Char('\n'), at + 1);
            if (at < 0)
                return QStringLiteral("<missing>");
        }
        const int end = xml.indexOf(QStringLiteral("/>"), at);
        const QString element = xml.mid(at, end - at);
        const QString key = QStringLiteral("    ") + name + QStringLiteral("=\"");
        const int from = element.indexOf(key);
        if (from < 0)
            return QStringLiteral("<missing>");
        const int start = from + key.size();
        return element.mid(start, element.indexOf(QLatin1Char('"'), start) - start);
    }

    // The attribute names of the n-th element named tag, in order.
    static QStringList attributeNames(const QString& xml, const QString& tag, int n = 0)
    {
        int at = -1;
        for (int i = 0; i <= n; ++i)
            at = xml.indexOf(QStringLiteral("  <") + tag + QLatin1Char('\n'), at + 1);
        QStringList names;
        if (at < 0)
            return names;
        const QStringList lines = xml.mid(at).split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size() && lines.at(i).startsWith(QLatin1String("    ")); ++i)
            names << lines.at(i).trimmed().section(QLatin1Char('='), 0, 0);
        return names;
    }

    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(20000)) {
            p.kill();
            return QString();
        }
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        text.replace(QChar(0xFB00), QLatin1String("ff")); // the "ff" ligature of the page font
        text.replace(QChar(0xFB01), QLatin1String("fi"));
        return text;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QString documentsFolder() { return QDir::homePath() + QStringLiteral("/Documents"); }

private:
    QVariant respond(DialogSeam::Record& r)
    {
        if (r.kind == QLatin1String("message"))
            return answers.isEmpty() ? QVariant() : answers.takeFirst();
        if (r.kind != QLatin1String("dialog"))
            return QVariant();
        if (auto* date = qobject_cast<DateDialog*>(r.object)) {
            dates << date->windowTitle();
            if (onDate)
                onDate(date);
            return 1;
        }
        if (auto* engine = qobject_cast<DocPrint*>(r.object)) {
            shownTypes << engine->currentDocumentType();
            if (shownTypes.size() == printPreview) {
                engine->mailPrinter->setOutputFormat(QPrinter::PdfFormat);
                engine->mailPrinter->setOutputFileName(printFile);
                return engine->printOutPage() ? 1 : 0;
            }
            return 0;
        }
        return 0;
    }
};

#endif

// The templates the suite ships in share/Clinova: every document type that has a page template
// renders in each printer mode (page, 80-column slip, 40-column slip) without a missing
// template, a slip's lines fit its paper, and the slip templates name only fields that the
// type's documents carry.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBrowser>

#include "dialogseam.h"
#include "docprint.h"
#include "recordingrawspooler.h"
#include "testsupport.h"

namespace {
const QStringList parts{QStringLiteral("Head"), QStringLiteral("Item"), QStringLiteral("Tail")};

QString shareFolder()
{
    return TestSupport::sourcePath(QStringLiteral("share/Clinova"));
}

// The types with a page head template, second-language ones as "alt/<Type>".
QStringList shippedTypes()
{
    QStringList types;
    for (const QString& folder : {QString(), QStringLiteral("alt/")}) {
        const QDir dir(shareFolder() + QLatin1Char('/') + folder);
        for (const QString& file : dir.entryList({QStringLiteral("*Head.html")}, QDir::Files, QDir::Name))
            types << folder + file.chopped(int(qstrlen("Head.html")));
    }
    return types;
}

// The placeholder names of one template file (empty when it does not exist).
QSet<QString> placeholders(const QString& path)
{
    QSet<QString> names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    static const QRegularExpression pattern(QStringLiteral("<!--\\$([^-]+)-->"));
    const QString text = QString::fromLatin1(file.readAll());
    for (const QRegularExpressionMatch& m : pattern.globalMatch(text))
        names.insert(m.captured(1));
    return names;
}

// Every field any template of the type's part names.
QSet<QString> fields(const QString& type, const QString& part)
{
    QSet<QString> names;
    for (const char* ext : {"html", "csv", "slip", "slip40"})
        names += placeholders(shareFolder() + QLatin1Char('/') + type + part + QLatin1Char('.') + QLatin1String(ext));
    return names;
}

QString element(const char* name, const QSet<QString>& attributes, const QList<QPair<QString, QString>>& fixed)
{
    QString xml = QStringLiteral("  <") + QLatin1String(name) + QLatin1Char('\n');
    QStringList sorted(attributes.begin(), attributes.end());
    sorted.sort();
    for (const auto& f : fixed) {
        xml += QStringLiteral("    %1=\"%2\"\n").arg(f.first, f.second);
        sorted.removeAll(f.first);
    }
    for (const QString& a : sorted)
        xml += QStringLiteral("    %1=\"%2\"\n").arg(a, a == QLatin1String("bgcolor") ? QStringLiteral("#ffffff") : QStringLiteral("x"));
    return xml + QStringLiteral("  />\n");
}

// A document of the type with every field its templates name, short values, two items, sent to
// the mail printer group.
QString documentOf(const QString& type)
{
    const bool alt = type.startsWith(QLatin1String("alt/"));
    QString raw = alt ? type.mid(4) : type;
    raw[0] = raw.at(0).toLower(); // the engine upper-cases the first letter itself
    QString xml = QStringLiteral("<orlenda>\n");
    xml += element("head", fields(type, parts[0]),
                   {{QStringLiteral("type"), raw},
                    {QStringLiteral("printer"), QStringLiteral("Mail")},
                    {QStringLiteral("altlang"), alt ? QStringLiteral("Y") : QStringLiteral("N")}});
    xml += element("item", fields(type, parts[1]), {});
    xml += element("item", fields(type, parts[1]), {});
    xml += element("tail", fields(type, parts[2]), {});
    return xml + QStringLiteral("</orlenda>\n");
}
} // namespace

class TestShippedTemplates : public QObject
{
    Q_OBJECT

    QSettings* store = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(shippedTypes().size() > 30);
    }
    void init()
    {
        store = TestSupport::freshSettings();
        store->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        store->setValue(QStringLiteral("/Global/PrintLogo"), QString());
        store->setValue(QStringLiteral("/Global/attachmentDir"), QString());
        DialogSeam::reset();
        DialogSeam::setResponder([](DialogSeam::Record&) { return QVariant(0); });
        RecordingRawSpooler::install();
    }
    void cleanup()
    {
        RecordingRawSpooler::uninstall();
        delete store;
        store = nullptr;
    }

    void everyTypeRendersInEveryMode_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mode");
        for (const QString& type : shippedTypes())
            for (const char* mode : {"page", "slip", "slip40"})
                QTest::newRow(qPrintable(type + QLatin1Char(' ') + QLatin1String(mode))) << type << QString::fromLatin1(mode);
    }
    void everyTypeRendersInEveryMode()
    {
        QFETCH(QString, type);
        QFETCH(QString, mode);
        store->setValue(QStringLiteral("/MailPrinter/Mode"), mode);

        DocPrint engine(QStringLiteral("Clinova"));
        QString xml = documentOf(type);
        engine.parseXml(xml, false);

        QStringList boxes;
        for (const DialogSeam::Record& r : DialogSeam::history())
            boxes << r.caption + QStringLiteral(": ") + r.text;
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QCOMPARE(engine.slipMode, mode == QLatin1String("slip"));
        QCOMPARE(engine.slip40Mode, mode == QLatin1String("slip40"));
        const QString shown = engine.view->toPlainText();
        QVERIFY2(!shown.trimmed().isEmpty(), "empty preview");
        if (mode == QLatin1String("page"))
            return;

        // The slip: bytes for the printer, and no printed line wider than the paper.
        QVERIFY(!engine.slipBytes8().isEmpty());
        const int columns = mode == QLatin1String("slip") ? 80 : 40;
        const QStringList lines = shown.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines.at(i).size() <= columns,
                     qPrintable(QStringLiteral("line %1 has %2 columns: \"%3\"").arg(i + 1).arg(lines.at(i).size()).arg(lines.at(i))));
    }

    // A slip template names only fields that the page or CSV templates of the same part name
    // (the fields the type's builder writes); a misspelt or misplaced one prints nothing.
    void slipFieldsAreDocumentFields_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("part");
        for (const QString& type : shippedTypes())
            for (const QString& part : parts)
                QTest::newRow(qPrintable(type + part)) << type << part;
    }
    void slipFieldsAreDocumentFields()
    {
        QFETCH(QString, type);
        QFETCH(QString, part);
        const QString base = shareFolder() + QLatin1Char('/') + type + part;
        QSet<QString> page = placeholders(base + QStringLiteral(".html")) + placeholders(base + QStringLiteral(".csv"));
        // Every head holds the practice lines and the date, used or not by its page template.
        if (part == QLatin1String("Head"))
            for (const char* name : {"aline1", "aline2", "aline3", "aline4", "aline5", "aline6", "aline7", "date"})
                page.insert(QLatin1String(name));
        for (const char* ext : {".slip", ".slip40"}) {
            QVERIFY2(QFile::exists(base + QLatin1String(ext)), qPrintable(base + QLatin1String(ext)));
            QSet<QString> extra = placeholders(base + QLatin1String(ext)) - page;
            QStringList names(extra.begin(), extra.end());
            QVERIFY2(names.isEmpty(), qPrintable(QLatin1String(ext) + QStringLiteral(": ") + names.join(QLatin1Char(' '))));
        }
    }
};

CLINOVA_TEST_MAIN(TestShippedTemplates)
#include "tst_shippedtemplates.moc"

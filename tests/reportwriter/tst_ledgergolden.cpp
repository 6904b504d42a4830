// The documents whose figures come from the ledger or the stock level (ledgerdocs.h), made from
// one generated practice on SQLite, MariaDB and PostgreSQL, are the files in ledgergolden/ byte
// for byte: the same documents on every engine, and the same before and after a change to how
// the ledger is read. The debt reports are also made once more after the ledger's summary is
// taken away (they then sum the whole ledger) and give the same files.
//
// The journal and audit trails order the rows of one date as the engine returns them: where an
// engine's order differs, its own file (name.mariadb.golden, name.postgresql.golden) holds it.
// CLINOVA_WRITE_GOLDEN=1 writes the files that are missing (from the first engine run);
// CLINOVA_WRITE_GOLDEN=mariadb (or postgresql) writes that engine's own files where it differs.
#include <QDir>
#include <QFile>

#include "dbschema.h"
#include "ledgerdocs.h"
#include "ledgersummary.h"
#include "testsupport.h"
#include "utility.h"

namespace {
QString goldenPath(const QString& name, const QString& engine = QString())
{
    return QStringLiteral(CLINOVA_TEST_DIR "/ledgergolden/%1%2.golden")
        .arg(name, engine.isEmpty() ? QString() : QLatin1Char('.') + engine);
}

// The differences between the documents and their files (empty: all equal).
QStringList compare(const QMap<QString, QString>& docs, const QString& engine, const QString& pass)
{
    QStringList differ;
    const bool write = qEnvironmentVariableIsSet("CLINOVA_WRITE_GOLDEN");
    for (auto it = docs.constBegin(); it != docs.constEnd(); ++it) {
        // The engine's own file where it orders rows of one date apart from the others.
        QFile file(QFile::exists(goldenPath(it.key(), engine)) ? goldenPath(it.key(), engine) : goldenPath(it.key()));
        const QByteArray bytes = it.value().toUtf8();
        if (write && qgetenv("CLINOVA_WRITE_GOLDEN") == engine.toUtf8() && file.exists()
            && file.open(QIODevice::ReadOnly) && file.readAll() != bytes) {
            file.close();
            file.setFileName(goldenPath(it.key(), engine));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            continue;
        }
        file.close();
        if (!file.exists() && write) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            differ << QStringLiteral("%1: no file %2").arg(pass, file.fileName());
            continue;
        }
        const QByteArray expected = file.readAll();
        if (expected == bytes)
            continue;
        qsizetype at = 0;
        while (at < expected.size() && at < bytes.size() && expected.at(at) == bytes.at(at))
            ++at;
        differ << QStringLiteral("%1: %2 differs at byte %3: expected \"%4\", made \"%5\"")
                      .arg(pass, it.key())
                      .arg(at)
                      .arg(QString::fromUtf8(expected.mid(std::max<qsizetype>(0, at - 60), 160)),
                           QString::fromUtf8(bytes.mid(std::max<qsizetype>(0, at - 60), 160)));
    }
    return differ;
}
} // namespace

class TestLedgerGolden : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { LedgerDocs::stop(); }

    void documents_data() { addDialectRows(); }
    void documents()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QString why;
        QVERIFY2(LedgerDocs::start(db, &why), qPrintable(why));
        const QString engine = TestDb::dialectName(TestDb::Dialect(dialect)).toLower();
        const QMap<QString, QString> docs = LedgerDocs::documents();
        QVERIFY(docs.size() > 40);
        QStringList differ = compare(docs, engine, QStringLiteral("with the summary"));

        // Without the summary the debt reports read the whole ledger: the same documents.
        QSqlDatabase c = db.database();
        QVERIFY2(LedgerSummary::remove(c, DbSchema::dialectOf(db.driver()), &why), qPrintable(why));
        differ << compare(LedgerDocs::documents(true), engine, QStringLiteral("without the summary"));
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
    }
};

CLINOVA_TEST_MAIN(TestLedgerGolden)
#include "tst_ledgergolden.moc"

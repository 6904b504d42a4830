// Backup and restore together: a database full of awkward values is written to a backup file
// and restored into a fresh database, and every row of every table comes back equal. Also the
// line forms of the file, refused lines, archive names and an unreadable file.
#include "testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <climits>
#include <limits>

#include "backupformat.h"
#include "backuprestore.h"
#include "backupwriter.h"
#include "dbschema.h"
#include "dbtransaction.h"
#include "dialogseam.h"

namespace {

// Tests the backup writer and the restore against each other and against fixed expectations. The
// usual path is: open a source TestDb, create the schema, fill it, let BackupWriter make the
// bytes, put them in a file of a temporary folder, run BackupRestore on a second TestDb, then
// compare rows, counters and recorded boxes. Other tests write the file by hand, so that each
// damaged or foreign form is exact. The dialog history and the statement hook are shared by the
// tests, so the Answers and RowStatements guards clear them when a scope ends.
const QString awkward = QString::fromUtf8("O'Brien \\ back\\slash \\n not-a-break \\N\nsecond line\r\n"
                                          "third: é ü ß Ærø € 日本 ''");

// Runs one statement with its values bound by position, so the first value goes to the first
// question mark. A failure is logged with the statement and the engine's message and returned as
// false; the caller decides whether the test ends.
bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    // Preparing and executing are checked apart because engines differ in where they refuse a
    // statement: some at the prepare, others only when it runs.
    if (!q.prepare(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The factor 7 shares no divisor with 94, so any 94 characters in a row hold each code from 33 to
// 126 once. That includes the quote (i = 68: 476 % 94 = 6, code 39) and the backslash (i = 89: 623
// % 94 = 59, code 92), so a long image exercises the escapes throughout.
QString bigImage(int bytes)
{
    // Image text is ASCII; a repeating pattern of all printable characters.
    QString s;
    s.reserve(bytes);
    for (int i = 0; i < bytes; ++i)
        s += QChar(char(33 + (i * 7) % 94));
    return s;
}

// Needs freshly made tables: the later rows name account 1 and pet 1, which are the keys the first
// Owner and Patient rows receive. Each result is joined with &=, which does not stop at a failure,
// so one run logs every statement that went wrong and still returns false.
bool fill(QSqlDatabase db)
{
    // 3,145,745 characters in one value, so this single image alone makes the backup longer than
    // the 3 MB that writerBytes() asks for.
    const QString big = bigImage(3 * 1024 * 1024 + 17);
    bool ok = true;
    // PostalAddr is NULL while the phone numbers are empty texts; the two must stay apart through
    // the file, and the snapshot marks them differently.
    ok &= exec(db, QStringLiteral("INSERT INTO Owner (Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                                  "TelWork,Cell,Notes,Discount,Created) VALUES (?,'A','Mr',?,NULL,'x@y.z','','','','',?,"
                                  "?,'2023-12-31')"),
               {awkward, QStringLiteral("1 Main Rd\nTown"), awkward, QStringLiteral("12.50")});
    // The surname is also the name of an archive table whose lines the restore sends to another
    // table. As a value it must come back unchanged.
    ok &= exec(db, QStringLiteral("INSERT INTO Owner (Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                                  "TelWork,Cell,Notes) VALUES ('JournalArchive','','',NULL,NULL,'','','','','','')"));
    ok &= exec(db, QStringLiteral("INSERT INTO Patient (AccountNumber,Name,IDno,Breed,Species,Sex,Colour,BirthDay,Danger,"
                                  "Status,Weight) VALUES (1,?,'','Dachshund','Canine','M','Brown','2020-02-02',NULL,'A',4.25)"),
               {QString::fromUtf8("Fénix \\o/")});
    // A NULL date beside numbers that are set, so a NULL at the start of a row's values is
    // covered.
    ok &= exec(db, QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status,Tax1,Cashier) "
                                  "VALUES (NULL,1,1,'P',0.15,'admin')"));
    // A leap day, a negative amount with cents and a NULL at the end of the row.
    ok &= exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,CrossRef) "
                                  "VALUES (1,'I','2024-02-29',-1234.56,1,NULL)"));
    ok &= exec(db, QStringLiteral("INSERT INTO Diary (Entry,AccountNumber,PetNumber,Vet,Complaint) "
                                  "VALUES ('2024-03-01 09:30:00',1,1,'AB',?)"),
               {awkward});
    ok &= exec(db, QStringLiteral("INSERT INTO Images (AccountNumber,PetNumber,ImageType,DateDone,Remarks,Image) "
                                  "VALUES (1,1,'X','2024-01-02',?,?)"),
               {awkward, big.left(1000)});
    // Five pieces of very different length, two of them empty texts. Each piece takes a line of
    // its own in the file, so this row shows that empty pieces are written and restored as well.
    ok &= exec(db, QStringLiteral("INSERT INTO ImageBlobs (id,Image1,Image2,Image3,Image4,Image5) VALUES (1,?,?,'','',?)"),
               {big, big.left(5000), QStringLiteral("tail")});
    // The remark holds %1, %2 and a backslash with n. Code that put values into a text with
    // QString::arg could take the first two for places to fill, and a wrong escape would turn the
    // last into a line break.
    ok &= exec(db, QStringLiteral("INSERT INTO Goods (Code,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,Price,"
                                  "MarkUp,Cost,Supplier,Remarks) VALUES ('G1',?,'','each','',99.99,1.333333,0.001,'',?)"),
               {awkward, QStringLiteral("%1|%2\\n")});
    ok &= exec(db, QStringLiteral("INSERT INTO Supply (Company,Contact,Tel,Fax,Cell,PostalAddr,PhysicalAddr,Email) "
                                  "VALUES ('Vet Supplies (Pty) Ltd','Jo','1','2','3',NULL,?,'')"),
               {awkward});
    // Text with dollar signs and no quotes, of the shape the operator's id column holds; it has to
    // return exactly, character for character.
    ok &= exec(db, QStringLiteral("INSERT INTO Operators (Operator,Initials,id) VALUES ('admin','AD','pbkdf2-sha256$1$x$y')"));
    return ok;
}

// Every row of every table as sorted lines of text.
QMap<QString, QStringList> snapshot(QSqlDatabase db)
{
    QMap<QString, QStringList> all;
    for (const QString& table : db.tables(QSql::Tables)) {
        if (table.startsWith(QLatin1String("sqlite_")))
            continue; // SQLite's own bookkeeping
        if (table.compare(QLatin1String("CommitToken"), Qt::CaseInsensitive) == 0)
            continue; // the stations' commit tokens: no part of the books, nor of a backup
        // The record is asked for under the name the engine listed, before any mapping to the
        // schema's spelling, because the lookup has to match the engine's own letter case.
        const QSqlRecord rec = db.record(table);
        if (rec.isEmpty())
            qFatal("no columns for %s", qPrintable(table));
        QStringList cols;
        for (int i = 0; i < rec.count(); ++i)
            cols << rec.fieldName(i);
        // Columns are put in one order regardless of letter case. Engines may list them in
        // different order or in lower case, and the snapshots are compared as plain text.
        cols.sort(Qt::CaseInsensitive);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), table))) {
            // This helper returns a value, so QVERIFY cannot be used in it; qFatal ends the run
            // instead of returning a partial snapshot that might compare equal.
            qFatal("%s: %s", qPrintable(table), qPrintable(q.lastError().text()));
            continue;
        }
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = q.value(i);
                // NULL gets a mark of its own. Without it a NULL and an empty text would give the
                // same cell, and a restore that mixed them up would pass.
                cells << (v.isNull() ? QStringLiteral("<NULL>") : BackupFormat::valueText(v));
            }
            rows << cells.join(QStringLiteral(" | "));
        }
        // The SELECT has no ORDER BY, so the engine may return rows in any order. Sorting makes
        // two snapshots equal when they hold the same rows, duplicates included.
        rows.sort();
        // The suite's tables by their schema names; the ledger's summary (derived, no table of
        // the backups) by its own.
        const QString name = DbSchema::schemaName(table);
        // A table without a schema name is filed as AccountSummary. Two such tables would
        // overwrite each other under that key, so a snapshot suits a database that holds only the
        // schema's tables and the ledger's summary.
        all[name.isEmpty() ? QStringLiteral("AccountSummary") : name] = rows;
    }
    return all;
}

// Creates the schema in the dialect of the TestDb's own driver. The TestDb must be open already;
// on false the reason is left in err for QVERIFY2 to print.
bool makeTables(TestDb& db, QString* err)
{
    QSqlDatabase d = db.database();
    return DbSchema::createTables(d, db.driver(), err);
}

// A small database with a few rows of each kind, written to a backup file.
QByteArray smallBackup(QSqlDatabase db, bool optimized = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BackupWriter writer(db);
    writer.setOptimized(optimized);
    // A failed write ends the whole run, since the caller could not tell a cut buffer from a good
    // one and QVERIFY does not fit a function that returns bytes.
    if (writer.write(&buffer) != BackupWriter::Ok)
        qFatal("writer failed: %s", qPrintable(writer.errorText()));
    return buffer.data();
}

// Makes exactly seven rows: one owner, one operator and five breeds. The closing line tests depend
// on that total and on the five breeds, so a row added here changes their expected figures.
bool fillSmall(QSqlDatabase db)
{
    bool ok = exec(db, QStringLiteral("INSERT INTO Owner (Surname,Initials,Title,Email,IDno,TelHome,TelWork,Cell,Notes) "
                                     "VALUES ('Smith','A','Mr','','','','','','')"));
    ok &= exec(db, QStringLiteral("INSERT INTO Operators (Operator,Initials,id) VALUES ('admin','AD','pbkdf2-sha256$1$x$y')"));
    for (int i = 0; i < 5; ++i)
        ok &= exec(db, QStringLiteral("INSERT INTO breeds (Description,Description_A) VALUES (?,'')"),
                   {QStringLiteral("Breed %1").arg(i)});
    return ok;
}

// Returns -1 when the query fails, which no expected count equals, so a missing table shows up as
// a failed comparison and not as an empty one. The table name is joined into the statement as it
// stands.
int count(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}


// A breeds row line of the backup form.
QByteArray breedLine(int id, const QByteArray& description = QByteArray())
{
    // breedLine(3) gives VALUES ('Breed 3','','3'), with no line end, so callers can join lines or
    // add further rows. A description is put between the quotes as given: one with a quote or
    // backslash must arrive already escaped.
    return "REPLACE INTO breeds (Description,Description_A,id) VALUES ('"
        + (description.isEmpty() ? "Breed " + QByteArray::number(id) : description) + "','','" + QByteArray::number(id) + "')";
}

// The row statements the restore runs on a table, by the rows each holds.
struct RowStatements {
    // Listens to the statements of the database layer and notes those that write rows to the
    // table. Both verbs are looked for because PostgreSQL has no REPLACE, and the space after the
    // name keeps out tables whose names merely begin the same. Each row of a prepared statement
    // opens with "(?", so VALUES (?,?,?),(?,?,?) counts as 2; the column list does not match. The
    // hook holds this object's address, so the object must stay where it is.
    explicit RowStatements(const QString& table)
    {
        Db::setStatementHook([this, table](const QString& statement) {
            if (statement.startsWith(QStringLiteral("REPLACE INTO ") + table + QLatin1Char(' '))
                || statement.startsWith(QStringLiteral("INSERT INTO ") + table + QLatin1Char(' ')))
                rows << int(statement.count(QStringLiteral("(?")));
        });
    }
    // The hook would otherwise go on writing into an object that is gone. It is cleared, not put
    // back to an earlier one, so two of these objects cannot be nested.
    ~RowStatements() { Db::setStatementHook({}); }
    // One entry for each matching statement, in the order they ran; the value is the number of
    // rows that statement carries.
    QList<int> rows;
};


// The backup as the writer made it value by value through BackupFormat's texts (the form the
// file must keep, byte for byte).
QByteArray referenceBackup(QSqlDatabase db, bool optimized)
{
    QByteArray out;
    qint64 rows = 0;
    // The tables are taken in the order the connection lists them. The result is compared byte for
    // byte with the writer's file, so a different order here would fail even with equal rows.
    for (const QString& listed : db.tables(QSql::Tables)) {
        // The listed name is turned into the schema's spelling first, because the file and the
        // list of suite tables use that spelling whatever case the engine lists.
        const QString table = BackupWriter::tableName(listed);
        if (!BackupWriter::schemaNames().contains(table))
            continue;
        QSqlQuery q(db);
        // Rows are read once from front to back, so Qt need not keep those already passed; with
        // megabytes in an image row that saves memory.
        q.setForwardOnly(true);
        // Image rows have a form of their own: five lines for each row and, through the continue
        // below, no empty line after the table. They are also the same in the plain and the
        // optimized form.
        if (table == QLatin1String("ImageBlobs")) {
            if (!q.exec(QStringLiteral("SELECT Id, Image1, Image2, Image3, Image4, Image5 FROM ImageBlobs")))
                qFatal("%s", qPrintable(q.lastError().text()));
            while (q.next()) {
                QVariantList images;
                for (int i = 1; i <= 5; ++i)
                    images << q.value(i);
                for (const QString& line : BackupFormat::imageLines(QString::number(q.value(0).toLongLong()), images))
                    out += (line + QLatin1Char('\n')).toUtf8();
                // Five lines, but one row: the closing line counts rows of the database and not
                // lines of the file.
                ++rows;
            }
            continue;
        }
        const QSqlRecord description = db.record(listed);
        QStringList columns;
        for (int i = 0; i < description.count(); ++i)
            columns << description.fieldName(i);
        const QString head = BackupFormat::head(table, columns);
        if (!q.exec(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table))
            qFatal("%s", qPrintable(q.lastError().text()));
        // Counts the rows on the current line of the optimized form; 0 means that this table has
        // not begun a line yet.
        int counter = 0;
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i)
                values << q.value(i);
            const QString row = BackupFormat::rowValues(values);
            QString text;
            // The plain form gives each row a complete line with its own head and line end. The
            // optimized branches leave the line open, because the next row may still join it.
            if (!optimized) {
                text = head + row + QStringLiteral(")\n");
            } else if (counter == 0) {
                text = head + row + QLatin1Char(')');
                counter = 1;
            } else if (counter < 1999) {
                // Rows 2 to 1999 join the line the first one began. Row 2 finds the counter at 1
                // and row 1999 finds it at 1998; after that it is 1999 and the next row falls to
                // the branch below.
                ++counter;
                text = QStringLiteral(",(") + row + QLatin1Char(')');
            } else {
                // The 2000th row first ends the full line, then begins a new one with its own
                // head, and the counter starts again at 1 for the row just written.
                text = QLatin1Char('\n') + head + row + QLatin1Char(')');
                counter = 1;
            }
            out += text.toUtf8();
            ++rows;
        }
        // In the optimized form this ends the open line; in the plain form, where each row has
        // ended its own, it leaves an empty line after the table. A table without rows gives one
        // empty line in both.
        out += "\n";
    }
    return out + (BackupFormat::endLine(rows) + QLatin1Char('\n')).toUtf8();
}

// Clears the recorded boxes at both ends of a test. A failed QVERIFY returns from the middle of a
// function, and the destructor still runs then, so the next test does not see boxes left by this
// one.
struct Answers {
    Answers() { DialogSeam::reset(); }
    ~Answers() { DialogSeam::reset(); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. Where a slot has a partner ending
// in _data, that one runs first and builds the table whose rows the test reads with QFETCH. The
// tests share no database, so one can be run or changed alone.
class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void formatRoundTrip();
    void roundTrip_data();
    void roundTrip();
    void optimizedForm();
    void refusedLines_data() { addDialectRows(); }
    void refusedLines();
    void sqliteEscapesAndArchives();
    void legacyLatin1Line();
    void unreadableFile();
    void emptyFile();
    void readOnce_data();
    void readOnce();
    void notABackup_data();
    void notABackup();
    void closingLine_data();
    void closingLine();
    void imageRowsKeepTheirPieces_data() { addDialectRows(); }
    void imageRowsKeepTheirPieces();
    void encodings_data();
    void encodings();
    void blobBytes_data();
    void blobBytes();
    void onlySuiteTables();
    void batches_data();
    void batches();
    void refusedInBatch_data();
    void refusedInBatch();
    void rowsPerStatement();
    void sqliteCacheGivenBack();
    void valueBytes();
    void writerBytes_data();
    void writerBytes();
};

// Works on the texts alone, without a database: a row is written by BackupFormat, parsed back and
// compared, and then the exact spelling of the escapes is checked. A round trip on its own would
// also pass if writing and reading were wrong in the same way.
void TestBackup::formatRoundTrip()
{
    const QStringList texts{awkward, QString(), QStringLiteral("\\"), QStringLiteral("'"), QStringLiteral("a\\Nb"),
                            QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("tab\there")};
    QVariantList row;
    // A null string is replaced by an empty one, so these seven columns hold texts only and the
    // row's one NULL is the value added after them.
    for (const QString& t : texts)
        row << QVariant(t.isNull() ? QString(QLatin1String("")) : t);
    // These four become columns 7 to 10, after the seven texts at 0 to 6. The head below therefore
    // names eleven columns, a to k, and the checks by index rely on this order.
    row << QVariant() << QVariant(QDate(2024, 2, 29)) << QVariant(12.5) << QVariant(-7);
    const QString line = BackupFormat::head(QStringLiteral("Goods"), {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"})
        + BackupFormat::rowValues(row) + QLatin1Char(')');
    // A backup is read line by line, so a raw line feed or carriage return inside a value would
    // cut the row in two.
    QVERIFY(!line.contains(QLatin1Char('\n')));
    QVERIFY(!line.contains(QLatin1Char('\r')));
    const BackupFormat::Line parsed = BackupFormat::parse(line);
    QCOMPARE(int(parsed.kind), int(BackupFormat::Line::Replace));
    QCOMPARE(parsed.rows.size(), 1);
    const QVariantList back = parsed.rows.first();
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(back.at(i).toString(), row.at(i).toString());
    QVERIFY(back.at(7).isNull());
    // Values come back from the parser as texts, so the date and the numbers are compared in their
    // written form.
    QCOMPARE(back.at(8).toString(), QStringLiteral("2024-02-29"));
    QCOMPARE(back.at(9).toString(), QStringLiteral("12.5"));
    QCOMPARE(back.at(10).toString(), QStringLiteral("-7"));
    // The writer's escapes, as a MySQL server reads them.
    QCOMPARE(BackupFormat::escape(QStringLiteral("it's a\\b\nc\rd")), QStringLiteral("it''s a\\\\b\\nc\\rd"));
    QCOMPARE(BackupFormat::value(QVariant()), QStringLiteral("NULL"));
    // A null variant that still carries a type must be written as NULL too, not as the 0 that its
    // conversion to a number would give.
    QCOMPARE(BackupFormat::value(QVariant(QMetaType::fromType<int>())), QStringLiteral("NULL"));
    // Image lines.
    const QStringList img = BackupFormat::imageLines(QStringLiteral("7"), {"a", "b'", "", "", "e"});
    QCOMPARE(img.size(), 5);
    QCOMPARE(img.at(0), QStringLiteral("REPLACE INTO ImageBlobs (Id, Image1) VALUES ('7','a')"));
    QCOMPARE(img.at(1), QStringLiteral("UPDATE ImageBlobs SET Image2='b''' WHERE Id='7'"));
    const BackupFormat::Line u = BackupFormat::parse(img.at(1));
    QCOMPARE(int(u.kind), int(BackupFormat::Line::ImageUpdate));
    QCOMPARE(u.imageColumn, 2);
    // The file holds 'b''' and the parser gives b': the outer quotes go and the doubled one
    // becomes single.
    QCOMPARE(u.imageText, QStringLiteral("b'"));
    QCOMPARE(u.imageId, QStringLiteral("7"));
    // Lines that are not the writer's.
    for (const char* bad : {"DROP TABLE Owner", "REPLACE INTO Owner (Surname) VALUES ('x'); DROP TABLE Owner",
                            "REPLACE INTO Owner (Surname) VALUES ('x') -- c", "REPLACE INTO Owner (Surname) VALUES (x)",
                            "REPLACE INTO Owner (Surname,Title) VALUES ('x')", "UPDATE ImageBlobs SET Image1='a' WHERE Id='1'",
                            "UPDATE Owner SET Surname='a'", "REPLACE INTO Owner (Surname) VALUES ('x)"})
        QCOMPARE(int(BackupFormat::parse(QString::fromLatin1(bad)).kind), int(BackupFormat::Line::Invalid));
    // An empty line has a kind of its own because the writer leaves one after a table; treated as
    // invalid, a whole backup would be full of refusals.
    QCOMPARE(int(BackupFormat::parse(QString()).kind), int(BackupFormat::Line::Empty));
}

void TestBackup::roundTrip_data()
{
    addDialectRows();
}

// The main test: everything fill() makes goes through a file into a second database of the same
// dialect. It checks the shape of the file, the counters and progress of the restore, each table's
// rows as text, and finally a few values by direct query, which do not depend on snapshot() being
// right.
void TestBackup::roundTrip()
{
    QFETCH(int, dialect);
    Answers answers;
    TestDb source;
    TESTDB_OPEN(source, TestDb::Dialect(dialect));
    QSqlDatabase db = source.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, source.driver(), &err), qPrintable(err));
    QVERIFY(fill(db));
    // Quantities with three decimals: a dose, the stock left, a receipt line.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,UnitOfMeasure,"
                                    "UnitOfMeasure_A,Description,Description_A,Batch) "
                                    "VALUES (1,1,'JS',0.125,'Medication','M5','ml','','','','')")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Medication (Code,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,"
                                    "Supplier,Remarks,Quantity,OnOrder) VALUES ('M5','Morphine','','ml','','','',9.875,0.375)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Category,Code,Quantity,UnitOfMeasure,Description,Batch) "
                                    "VALUES (1,'Medication','M5',10.005,'ml','','')")));
    const QMap<QString, QStringList> before = snapshot(db);
    // The arithmetic on lines below adds five lines and one row for images, which holds only while
    // there is exactly one image row.
    QCOMPARE(before.value(QStringLiteral("ImageBlobs")).size(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.cbk"));
    {
        // The file is closed at the end of this block, so its last buffered bytes are on disk
        // before it is read again.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        BackupWriter writer(db);
        QStringList seen;
        writer.setProgress([&seen](const QString& t) { seen << t; });
        QCOMPARE(int(writer.write(&out)), int(BackupWriter::Ok));
        // One call for each table of the backup: the 37 that end with an empty line, and
        // ImageBlobs.
        QCOMPARE(seen.size(), 38);
        QVERIFY(seen.contains(QStringLiteral("InvoiceItem")));
    }
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QVERIFY(bytes.endsWith('\n'));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.contains("NULL"));
    QVERIFY(!bytes.contains("CommitToken")); // the stations' commit tokens stay out of backups
    // One line per row, an empty line after each table but ImageBlobs, five lines per image row,
    // and the closing line with the count of rows. The ledger's summary is derived: not in the
    // backup (the restore rebuilds it, and the snapshots compare it).
    const int lines = bytes.count('\n');
    int rows = 0;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key() != QLatin1String("ImageBlobs") && it.key().compare(QLatin1String("AccountSummary"), Qt::CaseInsensitive) != 0)
            rows += it.value().size();
    // Rows of the other tables, 37 empty lines after them, 5 lines for the one image row and the
    // closing line. The extra 1 in the next check is that same image row, which counts once there.
    QCOMPARE(lines, rows + 37 + 5 + 1);
    QVERIFY(bytes.endsWith(BackupFormat::endLine(rows + 1).toUtf8() + '\n'));

    TestDb target;
    TESTDB_OPEN(target, TestDb::Dialect(dialect));
    QSqlDatabase db2 = target.database();
    QVERIFY2(DbSchema::createTables(db2, target.driver(), &err), qPrintable(err));
    BackupRestore restore(db2, target.driver());
    QList<int> progress;
    restore.onProgress = [&progress](int v, int) { progress << v; };
    QCOMPARE(int(restore.run(path)), int(BackupRestore::Restored));
    // A clean restore shows no box at all; the message prints the first one if there was any.
    QVERIFY2(DialogSeam::history().isEmpty(),
             qPrintable(DialogSeam::history().value(0).caption + QLatin1Char(' ') + DialogSeam::history().value(0).text));
    QCOMPARE(restore.failures(), 0);
    // The restore counts every line it read, the empty ones and the closing line included, so its
    // figure equals the number of line feeds in the file.
    QCOMPARE(restore.lineCount(), lines);
    QCOMPARE(progress.last(), 1000); // thousandths of the file's bytes
    const QMap<QString, QStringList> after = snapshot(db2);
    // Goes through the tables of the source, so one that is missing in the target gives an empty
    // list and fails if the source had rows. The ledger's summary is compared here as well, though
    // the file does not hold it.
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(),
                 qPrintable(it.key() + QStringLiteral(":\n") + after.value(it.key()).join(QLatin1Char('\n')).left(600)
                            + QStringLiteral("\nexpected\n") + it.value().join(QLatin1Char('\n')).left(600)));
    // The three decimals of the quantities, read back.
    QSqlQuery q(db2);
    // The three tables are joined without a link between them; each has one row with code M5, so
    // exactly one row comes out.
    QVERIFY(q.exec(QStringLiteral("SELECT ii.Quantity, m.Quantity, m.OnOrder, s.Quantity FROM InvoiceItem ii, Medication m, "
                                  "StockTraceItem s WHERE ii.Code='M5' AND m.Code='M5' AND s.Code='M5'")));
    QVERIFY(q.next());
    // Compared as text with three decimals, because 10.005 has no exact binary form and engines
    // may return it through different types.
    QCOMPARE(QStringList({QString::number(q.value(0).toDouble(), 'f', 3), QString::number(q.value(1).toDouble(), 'f', 3),
                          QString::number(q.value(2).toDouble(), 'f', 3), QString::number(q.value(3).toDouble(), 'f', 3)}),
             (QStringList{"0.125", "9.875", "0.375", "10.005"}));
    // The awkward text itself, read back.
    QVERIFY(q.exec(QStringLiteral("SELECT Notes FROM Owner WHERE AccountNumber=1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), awkward);
    if (dialect == TestDb::PostgreSQL) {
        // New rows continue after the restored keys.
        QVERIFY(exec(db2, QStringLiteral("INSERT INTO Owner (Surname,Initials,Title,Email,IDno,TelHome,TelWork,Cell,Notes) "
                                         "VALUES ('New','','','','','','','','')")));
        QVERIFY(q.exec(QStringLiteral("SELECT MAX(AccountNumber) FROM Owner")));
        QVERIFY(q.next());
        // fill() made two owners, so the next key is 3. PostgreSQL does not move a sequence when
        // keys are given explicitly; had the restore left it at the start, the insert above would
        // have collided with key 1.
        QCOMPARE(q.value(0).toInt(), 3);
    }
}

// Fills one table with one row more than a line of the optimized form takes, so that the break
// between two lines is tested at its exact place, and then restores the result.
void TestBackup::optimizedForm()
{
    Answers answers;
    TestDb source;
    TESTDB_OPEN(source, TestDb::MySQL);
    QSqlDatabase db = source.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, source.driver(), &err), qPrintable(err));
    // One transaction around the 2,000 inserts, so the engine commits once and not after each row.
    QVERIFY(db.transaction());
    QSqlQuery ins(db);
    QVERIFY(ins.prepare(QStringLiteral("INSERT INTO breeds (Description,Description_A) VALUES (?,?)")));
    for (int i = 0; i < 2000; ++i) {
        // The quotes get doubled in the file. The text must not contain a comma followed by a
        // parenthesis, as the checks below count that pair to find the number of rows.
        ins.bindValue(0, QStringLiteral("Breed %1 'x'").arg(i));
        ins.bindValue(1, QStringLiteral("Ras %1").arg(i));
        QVERIFY(ins.exec());
    }
    QVERIFY(db.commit());
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BackupWriter writer(db);
        writer.setOptimized(true);
        QCOMPARE(int(writer.write(&buffer)), int(BackupWriter::Ok));
    }
    // breeds: 1999 rows on the first line, the 2000th on a second; every other table (empty)
    // gives one empty line; the closing line counts the 2000 rows.
    QList<QByteArray> lines = bytes.split('\n');
    // The file ends with a line feed, so the split leaves one empty piece at the end that is not a
    // line.
    QCOMPARE(lines.takeLast(), QByteArray());
    QList<QByteArray> breeds;
    for (const QByteArray& l : lines)
        if (l.startsWith("REPLACE INTO breeds"))
            breeds << l;
    QCOMPARE(breeds.size(), 2);
    // 1,999 rows have 1,998 separators between them; the second line holds a single row and so has
    // none.
    QCOMPARE(breeds.at(0).count(",("), 1998);
    QCOMPARE(breeds.at(1).count(",("), 0);
    // Two lines of breeds, one empty line for each of the other 36 tables that get one, and the
    // closing line. ImageBlobs has no rows here and gives no line at all.
    QCOMPARE(lines.size(), 2 + 36 + 1);
    QCOMPARE(lines.last(), BackupFormat::endLine(2000).toUtf8());

    TestDb target;
    TESTDB_OPEN(target, TestDb::MySQL);
    QSqlDatabase db2 = target.database();
    QVERIFY2(DbSchema::createTables(db2, target.driver(), &err), qPrintable(err));
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("o.cbk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    BackupRestore restore(db2, target.driver());
    QCOMPARE(int(restore.run(f.fileName())), int(BackupRestore::Restored));
    QCOMPARE(restore.failures(), 0);
    QCOMPARE(snapshot(db2).value(QStringLiteral("breeds")), snapshot(db).value(QStringLiteral("breeds")));
}

// A hand-made file mixes good lines with ones that must not run: a foreign statement, a second
// statement after a row, an unknown table and an unknown column. The restore must report each,
// keep the good rows around them and still end as Restored, since so few refusals do not stop it.
void TestBackup::refusedLines()
{
    QFETCH(int, dialect);
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::Dialect(dialect));
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, target.driver(), &err), qPrintable(err));
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("bad.cbk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("REPLACE INTO breeds (Description,Description_A,id) VALUES ('first','','1')\n"
            "DROP TABLE Owner\n"
            "REPLACE INTO breeds (Description) VALUES ('x'); DROP TABLE Owner\n"
            "REPLACE INTO admin_Temp (MyNumber) VALUES ('1')\n"
            "REPLACE INTO breeds (Nope) VALUES ('1')\n"
            "REPLACE INTO breeds (Description,Description_A,id) VALUES ('dup','','1'),('dup2','','1')\n"
            "\n"
            "REPLACE INTO breeds (Description,Description_A,id) VALUES ('last','','2')");
    f.close();
    BackupRestore restore(db, target.driver());
    QCOMPARE(int(restore.run(f.fileName())), int(BackupRestore::Restored));
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    QStringList captions;
    for (const DialogSeam::Record& r : shown) {
        QCOMPARE(r.icon, QMessageBox::Warning);
        captions << r.caption;
    }
    // Lines 2 to 5 are refused before they reach the database; line 6 replaces row 1 twice
    // (PostgreSQL, which has no REPLACE, refuses it whole).
    QVERIFY2(captions.mid(0, 4) == (QStringList{"Line 2 not restored", "Line 3 not restored", "Line 4 not restored",
                                                "Line 5 not restored"}),
             qPrintable(captions.join(QLatin1Char('|'))));
    // A box ends with the refused line itself, so the reader can find it in the file.
    QVERIFY(shown.at(0).text.endsWith(QStringLiteral("\nDROP TABLE Owner")));
    QVERIFY(shown.at(2).text.contains(QStringLiteral("admin_Temp")));
    // Two of the lines ask for this table to be dropped; it still exists, so neither statement was
    // run.
    QVERIFY(db.tables().contains(QStringLiteral("Owner"), Qt::CaseInsensitive));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT Description FROM breeds ORDER BY id")));
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    if (dialect == TestDb::PostgreSQL) {
        // No REPLACE: a row whose key exists is refused, and the whole line with it.
        QCOMPARE(restore.failures(), 5);
        // Row 1 keeps its first text, since the line with dup and dup2 left nothing behind. It
        // adds one to the four refusals the other engines also have, hence 5.
        QCOMPARE(got, (QStringList{"first", "last"}));
    } else {
        QCOMPARE(restore.failures(), 4);
        QCOMPARE(got, (QStringList{"dup2", "last"}));
    }
}

// Lines for the two archive tables must land in the current Journal and InvoiceItem. SQLite gives
// a backslash in a text no special meaning, so the restore has to resolve the escapes itself
// before it stores a value.
void TestBackup::sqliteEscapesAndArchives()
{
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, target.driver(), &err), qPrintable(err));
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.cbk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The C++ literal doubles each backslash: the file holds two of them between one and two, and
    // a backslash with n before three. The second line repeats both archive names inside a value,
    // where they must be left alone.
    f.write("REPLACE INTO JournalArchive (AccountNumber,Description,MyNumber,Amount) VALUES ('1','I','5','10.00')\n"
            "REPLACE INTO InvoiceItemArchive (MyNumber,Description,Vet) VALUES ('9','JournalArchive InvoiceItemArchive','')\n"
            "REPLACE INTO Documents (id,Contents) VALUES ('1','one\\\\two\\nthree')\n");
    f.close();
    BackupRestore restore(db, target.driver());
    QCOMPARE(int(restore.run(f.fileName())), int(BackupRestore::Restored));
    QCOMPARE(restore.failures(), 0);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT MyNumber, Amount FROM Journal")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 5);
    QVERIFY(q.exec(QStringLiteral("SELECT Description FROM InvoiceItem WHERE MyNumber=9")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("JournalArchive InvoiceItemArchive"));
    QVERIFY(q.exec(QStringLiteral("SELECT Contents FROM Documents")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("one\\two\nthree"));
}

// The name ends in the single byte E9 followed by a quote, which is not valid UTF-8, so the line
// can only be read as Latin-1.
void TestBackup::legacyLatin1Line()
{
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, target.driver(), &err), qPrintable(err));
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("l.cbk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An older file: Latin-1, and NULL numbers written as empty texts.
    f.write("REPLACE INTO Patient (AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Weight,PetNumber) "
            "VALUES ('','Ren\xe9','','','','','','','3')\n");
    f.close();
    BackupRestore restore(db, target.driver());
    QCOMPARE(int(restore.run(f.fileName())), int(BackupRestore::Restored));
    QCOMPARE(restore.failures(), 0);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT Name, AccountNumber, Weight FROM Patient WHERE PetNumber=3")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString::fromUtf8("René"));
    // An empty text for a number column is stored as NULL and not as 0, so the row points to no
    // account.
    QVERIFY(q.value(1).isNull());
    QCOMPARE(q.value(2).toDouble(), 0.0);
}

// No tables are made, as the run has to end when the file cannot be opened. The result differs
// from Failed, so a caller can tell a file that cannot be read from one that was read and not
// restored.
void TestBackup::unreadableFile()
{
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    BackupRestore restore(target.database(), target.driver());
    const QString name = QStringLiteral("/nonexistent/folder/backup.cbk");
    QCOMPARE(int(restore.run(name)), int(BackupRestore::Unreadable));
    QCOMPARE(DialogSeam::history().size(), 1);
    const DialogSeam::Record r = DialogSeam::last();
    QCOMPARE(r.icon, QMessageBox::Critical);
    QCOMPARE(r.caption, QStringLiteral("Create Database"));
    QCOMPARE(r.text, QStringLiteral("The Clinova database could not be created\nYour backup %1 could not be read.\n"
                                    "This wizard has no option but to terminate")
                         .arg(name));
}

void TestBackup::emptyFile()
{
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, target.driver(), &err), qPrintable(err));
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("e.cbk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    BackupRestore restore(db, target.driver());
    QList<int> totals;
    restore.onProgress = [&totals](int, int total) { totals << total; };
    // A restore that restores nothing has failed: the database would have no operator.
    QCOMPARE(int(restore.run(f.fileName())), int(BackupRestore::Failed));
    QCOMPARE(restore.lineCount(), 0);
    // Progress is reported even for a file of no bytes, so a bar driven by it gets at least one
    // call.
    QVERIFY(!totals.isEmpty());
    QCOMPARE(DialogSeam::history().size(), 1);
    QCOMPARE(DialogSeam::last().icon, QMessageBox::Critical);
    QCOMPARE(DialogSeam::last().text, QStringLiteral("The backup %1 was not restored.\nThe file holds no row that "
                                                     "could be restored.\nNothing was restored.")
                                          .arg(f.fileName()));
}

void TestBackup::readOnce_data()
{
    QTest::addColumn<QString>("how");
    // A named pipe fed by another process, as "<(zcat backup.cbk.gz)" gives one.
    QTest::newRow("fifo") << "fifo";
    // The same through /dev/fd of a shell's process substitution.
    QTest::newRow("process substitution") << "substitution";
    QTest::newRow("plain file") << "file";
}

// A pipe gives its bytes once and cannot be rewound. A restore that read the file a first time, to
// count lines or find the encoding, would find nothing left the second time, so the same seven
// rows must arrive from a pipe and from a plain file.
void TestBackup::readOnce()
{
    QFETCH(QString, how);
    Answers answers;
    TestDb source;
    TESTDB_OPEN(source, TestDb::SQLite);
    QString err;
    QVERIFY2(makeTables(source, &err), qPrintable(err));
    QVERIFY(fillSmall(source.database()));
    const QByteArray bytes = smallBackup(source.database());
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("b.cbk"));
    {
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    QVERIFY2(makeTables(target, &err), qPrintable(err));
    BackupRestore restore(target.database(), target.driver());
    QList<int> totals;
    restore.onProgress = [&totals](int, int total) { totals << total; };
    BackupRestore::Result result;
    if (how == QLatin1String("file")) {
        result = restore.run(plain);
    } else {
        // The writer end: a shell that copies the backup into the pipe once; the restore reads
        // the other end.
        QProcess writer;
        QString pipe;
        if (how == QLatin1String("fifo")) {
            pipe = dir.filePath(QStringLiteral("pipe"));
            QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {pipe}), 0);
            // The two paths are handed to the shell as $0 and $1, so no character in them needs
            // quoting. The shell's open of the pipe for writing waits until the restore opens it
            // for reading.
            writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), plain, pipe});
        } else {
            // The shell hands the substitution's /dev/fd path to a helper that waits for the
            // restore to read it: the path goes out on the helper's standard output.
            writer.start(QStringLiteral("bash"),
                         {QStringLiteral("-c"), QStringLiteral("exec 3< <(cat \"$0\"); echo /proc/$$/fd/3; sleep 10"), plain});
            // The restore needs the path the shell prints, so the test waits up to five seconds
            // for it. The shell's sleep keeps the process, and with it the path under /proc, alive
            // while the restore reads.
            QVERIFY(writer.waitForReadyRead(5000));
            pipe = QString::fromLocal8Bit(writer.readLine()).trimmed();
        }
        // Opening a named pipe for reading waits for a writer, so a shell that never started would
        // leave the restore hanging; this check fails first.
        QVERIFY(writer.waitForStarted());
        result = restore.run(pipe);
        // Ends the shell at once, so the test need not sit out its ten seconds of sleep; waiting
        // afterwards collects the process before the QProcess is destroyed.
        writer.kill();
        writer.waitForFinished();
    }
    QCOMPARE(int(result), int(BackupRestore::Restored));
    QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(DialogSeam::history().value(0).text));
    QCOMPARE(count(target.database(), QStringLiteral("breeds")), 5);
    QCOMPARE(count(target.database(), QStringLiteral("Operators")), 1);
    // The owner rows plus five breeds and one operator: 1 + 6 = 7 for the data of fillSmall().
    QCOMPARE(restore.rowsWritten(), count(source.database(), QStringLiteral("Owner")) + 6);
    // A pipe has no size: the bar has no total.
    QCOMPARE(totals.last(), how == QLatin1String("file") ? 1000 : 0);
}

// The inputs differ in where the restore must give up: at the end of an empty file, inside a line
// that never ends, after too many refusals, or at a long line that follows a refused row.
void TestBackup::notABackup_data()
{
    QTest::addColumn<QString>("file");      // empty: made by the test
    QTest::addColumn<QString>("expected");  // part of the summary box
    QTest::addColumn<int>("lineBoxes");     // boxes of single refused lines
    QTest::newRow("/dev/null") << "/dev/null" << "The file holds no row that could be restored." << 0;
    QTest::newRow("/dev/zero") << "/dev/zero" << "Line 1 is longer than any line of a backup" << 0;
    QTest::newRow("8 MB of noise") << "" << "The restore stopped at line 21: 20 lines were refused (the first 5 were shown)"
                                   << BackupRestore::shownRefusals;
    // The row lines before it are settled first: the refused one is shown before the end.
    QTest::newRow("a refused row, then a line too long") << "too long" << "Line 3 is longer than any line of a backup" << 1;
}

// Each of these files must end in Failed with one critical box as the last, after the boxes of
// single lines, and must leave the database as it was, including rows that had already been
// accepted.
void TestBackup::notABackup()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QFETCH(int, lineBoxes);
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, target.driver(), &err), qPrintable(err));
    QTemporaryDir dir;
    if (file.isEmpty()) {
        // Lines of random bytes, with one real row among them that must not stay.
        file = dir.filePath(QStringLiteral("noise.cbk"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("REPLACE INTO breeds (Description,Description_A,id) VALUES ('real','','1')\n");
        // A fixed start gives the same bytes on each run, so the expected line number in the
        // summary stays true.
        quint32 seed = 7;
        QByteArray noise(8 * 1024 * 1024, Qt::Uninitialized);
        for (char& c : noise) {
            // The product wraps at 32 bits by design, which is well defined for an unsigned type.
            // The byte is taken from bit 16 upwards because the lowest bits of such a generator
            // repeat after very few steps.
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 16);
        }
        f.write(noise);
    }
    if (file == QLatin1String("too long")) {
        file = dir.filePath(QStringLiteral("long.cbk"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first row is good. The second has the text x2 for an integer key, which SQLite
        // refuses, so one warning must come before the long line ends the restore.
        f.write("REPLACE INTO breeds (Description,Description_A,id) VALUES ('real','','1')\n"
                "REPLACE INTO breeds (Description,Description_A,id) VALUES ('bad','','x2')\n");
        // Ten bytes more than the longest line allowed, and no line end after them, so the limit
        // must act while the line is still being read.
        f.write(QByteArray(BackupRestore::longestLine + 10, 'x'));
    }
    BackupRestore restore(db, target.driver());
    QCOMPARE(int(restore.run(file)), int(BackupRestore::Failed));
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    QCOMPARE(shown.size(), lineBoxes + 1);
    for (int i = 0; i < lineBoxes; ++i)
        QCOMPARE(shown.at(i).icon, QMessageBox::Warning);
    QCOMPARE(shown.last().icon, QMessageBox::Critical);
    QCOMPARE(shown.last().caption, QStringLiteral("Create Database"));
    QVERIFY2(shown.last().text.contains(expected), qPrintable(shown.last().text));
    QVERIFY(shown.last().text.endsWith(QStringLiteral("Nothing was restored.")));
    // Everything was rolled back.
    QCOMPARE(count(db, QStringLiteral("breeds")), 0);
}

// A missing closing line gives only a warning, because earlier versions wrote none; a closing line
// whose count differs is also counted as a failure, since rows are then known to be lost.
void TestBackup::closingLine_data()
{
    QTest::addColumn<QString>("cut");       // how the file is cut
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("counted");      // the warning counts as a failure
    QTest::addColumn<QString>("warning");
    QTest::newRow("whole") << "none" << false << false << "";
    QTest::newRow("cut at a line end") << "line" << true << false << "has no closing line";
    QTest::newRow("earlier version, no closing line") << "old" << true << false << "has no closing line";
    QTest::newRow("multi-row line cut after a row") << "row" << true << true << "its closing line counts 7 rows, but 5";
    QTest::newRow("a row line lost") << "lost" << true << true << "its closing line counts 7 rows, but 6";
}

// Takes a good optimized backup of seven rows, cuts it in one of several ways and restores it. The
// rows that are left are kept in each case, so the result is Restored; what differs is the warning
// and whether it counts.
void TestBackup::closingLine()
{
    QFETCH(QString, cut);
    QFETCH(bool, warned);
    QFETCH(bool, counted);
    QFETCH(QString, warning);
    Answers answers;
    TestDb source;
    TESTDB_OPEN(source, TestDb::MySQL);
    QString err;
    QVERIFY2(makeTables(source, &err), qPrintable(err));
    QVERIFY(fillSmall(source.database()));
    // The optimized form puts all five breeds on one line, which the case that cuts inside a line
    // needs.
    QByteArray bytes = smallBackup(source.database(), true);
    QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    // Confirms the seven rows before anything is cut, because the expected warnings name that
    // figure.
    QCOMPARE(lines.last(), BackupFormat::endLine(7).toUtf8());
    int breeds = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith("REPLACE INTO breeds"))
            breeds = i;
    QVERIFY(breeds >= 0);
    QCOMPARE(lines.at(breeds).count(",("), 4);
    if (cut == QLatin1String("line")) {
        // Keeps the file up to and including the breeds line. What followed is gone with the
        // closing line, so nothing in the file tells how many rows are lost.
        lines = lines.mid(0, breeds + 1); // the rest of the file is missing
    } else if (cut == QLatin1String("old")) {
        lines.removeLast();
    } else if (cut == QLatin1String("row")) {
        // The line ends after its third row: two of the five breeds are lost.
        QByteArray& l = lines[breeds];
        qsizetype at = -1;
        // Each search starts one past the last hit, so the three passes find the separators before
        // rows 2, 3 and 4. Cutting at the third leaves rows 1 to 3 complete, and the parser sees a
        // valid line: 7 rows counted, 5 found.
        for (int k = 0; k < 3; ++k)
            at = l.indexOf(",(", at + 1);
        l.truncate(at);
    } else if (cut == QLatin1String("lost")) {
        // After a removal the next line moves into the same place, so the index steps back to look
        // at it as well.
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).startsWith("REPLACE INTO Operators"))
                lines.removeAt(i--);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.cbk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines.join('\n') + '\n');
    }
    TestDb target;
    TESTDB_OPEN(target, TestDb::MySQL);
    QVERIFY2(makeTables(target, &err), qPrintable(err));
    BackupRestore restore(target.database(), target.driver());
    QCOMPARE(int(restore.run(path)), int(BackupRestore::Restored));
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    QCOMPARE(shown.size(), warned ? 1 : 0);
    QCOMPARE(restore.failures(), counted ? 1 : 0);
    if (warned) {
        QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
        QVERIFY2(shown.at(0).text.contains(warning), qPrintable(shown.at(0).text));
    }
}

// The file names an image row only by its id, and two rows here share id 4. If each piece were
// applied to every row with that id, both would end up with b2 to b5. The restore must keep a
// row's five lines together as one row.
void TestBackup::imageRowsKeepTheirPieces()
{
    QFETCH(int, dialect);
    Answers answers;
    TestDb source;
    TESTDB_OPEN(source, TestDb::Dialect(dialect));
    QSqlDatabase db = source.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, source.driver(), &err), qPrintable(err));
    // Two rows share an id (the table has no key); a third has its own.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO ImageBlobs (id,Image1,Image2,Image3,Image4,Image5) "
                                    "VALUES (4,'a1','a2','a3','a4','a5'),(4,'b1','b2','b3','b4','b5'),"
                                    "(5,'c1','c2','','','c5')")));
    QVERIFY(fillSmall(db));
    const QByteArray bytes = smallBackup(db);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("i.cbk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TestDb target;
    TESTDB_OPEN(target, TestDb::Dialect(dialect));
    QVERIFY2(makeTables(target, &err), qPrintable(err));
    BackupRestore restore(target.database(), target.driver());
    QCOMPARE(int(restore.run(path)), int(BackupRestore::Restored));
    QCOMPARE(restore.failures(), 0);
    // The snapshot's rows are sorted, so the order of the two rows with id 4 does not depend on
    // the engine. The empty places of row 5 are empty texts; a NULL would show as a mark.
    QCOMPARE(snapshot(target.database()).value(QStringLiteral("ImageBlobs")),
             (QStringList{"4 | a1 | a2 | a3 | a4 | a5", "4 | b1 | b2 | b3 | b4 | b5", "5 | c1 | c2 |  |  | c5"}));
}

void TestBackup::encodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");  // the breeds restored
    QTest::addColumn<QString>("refused");    // the reason of the one refused line, if any
    // Everything before the values. The names are added as raw bytes, so each file holds exactly
    // the encoding its row describes and not that of this source file.
    const QByteArray head = "REPLACE INTO breeds (Description,Description_A,id) VALUES (";
    // A UTF-8 file with one line of Latin-1 bytes: that line is refused, not misread.
    QTest::newRow("one Latin-1 line in a UTF-8 file")
        << QByteArray(head + "'M\xc3\xbcller','','1')\n" + head + "'M\xfcller','','2')\n" + head + "'Jo','','3')\n")
        << QStringList{QString::fromUtf8("Müller"), "Jo"} << "not valid UTF-8";
    // An older file, Latin-1 throughout.
    QTest::newRow("Latin-1 throughout")
        << QByteArray(head + "'M\xfcller','','1')\n" + head + "'Ren\xe9','','2')\n")
        << QStringList{QString::fromUtf8("Müller"), QString::fromUtf8("René")} << "";
    // A Latin-1 file into which UTF-8 text was pasted.
    QTest::newRow("UTF-8 line in a Latin-1 file")
        << QByteArray(head + "'M\xfcller','','1')\n" + head + "'M\xc3\xbcller','','2')\n")
        << QStringList{QString::fromUtf8("Müller")} << "UTF-8 text in a Latin-1 file";
}

// In the two mixed files the first line shows one encoding and the second the other. The second
// must be refused, because reading it in the file's encoding would store a wrong name without a
// word; the other lines still land.
void TestBackup::encodings()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(QString, refused);
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, target.driver(), &err), qPrintable(err));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.cbk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    BackupRestore restore(db, target.driver());
    QCOMPARE(int(restore.run(path)), int(BackupRestore::Restored));
    QCOMPARE(restore.failures(), refused.isEmpty() ? 0 : 1);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT Description FROM breeds ORDER BY id")));
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, names);
    if (!refused.isEmpty()) {
        // The odd line is the second in both mixed files, and its box comes before the warning
        // about the missing closing line.
        QCOMPARE(DialogSeam::history().at(0).caption, QStringLiteral("Line 2 not restored"));
        QVERIFY2(DialogSeam::history().at(0).text.contains(refused), qPrintable(DialogSeam::history().at(0).text));
    }
}

void TestBackup::blobBytes_data()
{
    QTest::addColumn<int>("dialect");
    QTest::newRow("SQLite") << int(TestDb::SQLite);
    QTest::newRow("MariaDB") << int(TestDb::MySQL);
}

// Sends bytes that are no text in any UTF-8 sense through the backup. They must be written as a
// hexadecimal literal and come back unchanged, while a text piece in the same row stays plain
// text.
void TestBackup::blobBytes()
{
    QFETCH(int, dialect);
    Answers answers;
    TestDb source;
    TESTDB_OPEN(source, TestDb::Dialect(dialect));
    QSqlDatabase db = source.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, source.driver(), &err), qPrintable(err));
    // Every byte value, in a picture column and in the image pieces.
    QByteArray all;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Images (AccountNumber,PetNumber,ImageType,Remarks,Image) VALUES (1,1,'X','',?)"),
                 {all}));
    // One row mixes both kinds: 256 bytes of binary first, a single letter second and 512 bytes
    // last, so the choice of form has to be made for each piece and not for the row.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO ImageBlobs (id,Image1,Image2,Image3,Image4,Image5) VALUES (9,?,'t','','',?)"),
                 {all, all + all}));
    QVERIFY(fillSmall(db));
    const QByteArray bytes = smallBackup(db);
    // Bytes 0, 1 and 2 in hexadecimal show that the literal form was used. On failure the message
    // shows the stretch around the Images row as hexadecimal, since the bytes may not be
    // printable.
    QVERIFY2(bytes.contains("X'000102"), bytes.mid(bytes.indexOf("INTO Images"), 300).toHex().constData());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.cbk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TestDb target;
    TESTDB_OPEN(target, TestDb::Dialect(dialect));
    QVERIFY2(makeTables(target, &err), qPrintable(err));
    BackupRestore restore(target.database(), target.driver());
    QCOMPARE(int(restore.run(path)), int(BackupRestore::Restored));
    QCOMPARE(restore.failures(), 0);
    QSqlQuery q(target.database());
    QVERIFY(q.exec(QStringLiteral("SELECT Image FROM Images")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), all);
    QVERIFY(q.exec(QStringLiteral("SELECT Image1, Image2, Image5 FROM ImageBlobs")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), all);
    QCOMPARE(q.value(1).toByteArray(), QByteArray("t"));
    QCOMPARE(q.value(2).toByteArray(), all + all);
}

// A working database can hold more than the suite's tables: temporary ones, other programs' and
// SQLite's own. None may reach the file, because the restore refuses a line for a table it does
// not know, and each would give a box.
void TestBackup::onlySuiteTables()
{
    Answers answers;
    TestDb source;
    TESTDB_OPEN(source, TestDb::SQLite);
    QSqlDatabase db = source.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, source.driver(), &err), qPrintable(err));
    QVERIFY(fillSmall(db));
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE admin_Temp (MyNumber INTEGER)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO admin_Temp VALUES (1)")));
    // AUTOINCREMENT makes SQLite keep a sqlite_sequence table, and the ANALYZE below creates
    // sqlite_stat1. Both are then listed beside the suite's tables.
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE keyed (k INTEGER PRIMARY KEY AUTOINCREMENT)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO keyed DEFAULT VALUES")));
    QVERIFY(exec(db, QStringLiteral("ANALYZE")));
    // Makes sure the internal tables are really there; without them the checks on the bytes would
    // pass and prove nothing.
    QVERIFY(db.tables().contains(QStringLiteral("sqlite_stat1")));
    QVERIFY(db.tables().contains(QStringLiteral("sqlite_sequence")));
    const QByteArray bytes = smallBackup(db);
    QVERIFY(!bytes.contains("sqlite_"));
    QVERIFY(!bytes.contains("admin_Temp"));
    QVERIFY(!bytes.contains("keyed"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.cbk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    QVERIFY2(makeTables(target, &err), qPrintable(err));
    BackupRestore restore(target.database(), target.driver());
    QCOMPARE(int(restore.run(path)), int(BackupRestore::Restored));
    QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(DialogSeam::history().value(0).text));
}

void TestBackup::batches_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QList<int>>("batches"); // rows of each batch of breeds lines
    // The names are more than labels: batches() builds its file from them, by their first words or
    // by the leading number. A renamed form must be changed there too. The figures are batches of
    // lines, which an engine with few parameters may still split.
    const QList<QPair<QString, QList<int>>> forms{
        {"499 lines", {499}},
        {"500 lines", {500}},
        {"501 lines", {500, 1}},
        {"1000 lines", {500, 500}},
        {"a table change after 300 lines", {300, 300}},
        {"a line of 22000 rows, beyond every engine's parameters", {22000}},
        {"the closing line counts one row too many", {500, 100}},
    };
    for (const auto& [dialect, name] : {std::pair{TestDb::SQLite, "SQLite"}, {TestDb::MySQL, "MariaDB"}, {TestDb::PostgreSQL, "PostgreSQL"}})
        for (const auto& form : forms)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, form.first))) << int(dialect) << form.first << form.second;
}

// Row lines go to the database in statements of up to 500 rows, split where a table changes
// and where a line holds more parameters than the engine takes; every row lands, in order, and
// the closing line is still counted.
void TestBackup::batches()
{
    QFETCH(int, dialect);
    QFETCH(QString, form);
    QFETCH(QList<int>, batches);
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::Dialect(dialect));
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(DbSchema::createTables(db, target.driver(), &err), qPrintable(err));
    QByteArrayList lines;
    // rows counts the breeds and species the Goods rows put between them; counted is what the
    // closing line will claim, which one form sets too high on purpose.
    int rows = 0, counted = 0, species = 0;
    if (form.startsWith(QLatin1String("a line of"))) {
        QByteArray line = breedLine(1);
        for (int id = 2; id <= 22000; ++id)
            line += ",('Breed " + QByteArray::number(id) + "','','" + QByteArray::number(id) + "')";
        lines << line;
        rows = 22000;
        // Three values in each of 22,000 rows make 66,000 parameters, more than one statement may
        // carry. The line must be split although it is a single line of the file.
        QVERIFY(22000 * 3 > BackupRestore::parametersPerStatement(db, target.driver()));
        QVERIFY(22000 * 3 > 65535);
    } else if (form.startsWith(QLatin1String("a table change"))) {
        for (int id = 1; id <= 300; ++id)
            lines << breedLine(id);
        // Goods rows between the two runs of breeds: they end the first batch.
        for (int i = 1; i <= 3; ++i)
            lines << "REPLACE INTO Goods (Code,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,Price,MarkUp,Cost,"
                     "Supplier,Remarks) VALUES ('G" + QByteArray::number(i) + "','Item','','each','','1.00','1','0.50','','')";
        for (int id = 301; id <= 600; ++id)
            lines << breedLine(id);
        rows = 600;
        species = 3;
    } else {
        // "499 lines" gives 499. The form about the closing line begins with a word, gives 0 here
        // and gets its 600 rows just below.
        rows = form.section(QLatin1Char(' '), 0, 0).toInt();
        if (form.startsWith(QLatin1String("the closing")))
            rows = 600;
        for (int id = 1; id <= rows; ++id)
            lines << breedLine(id);
    }
    counted = rows + species + (form.startsWith(QLatin1String("the closing")) ? 1 : 0);
    lines << QByteArray() << BackupFormat::endLine(counted).toUtf8();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.cbk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines.join('\n') + '\n');
    }
    BackupRestore restore(db, target.driver());
    // Each batch in statements of as many rows as the engine's parameters allow, up to 500.
    const int perStatement = BackupRestore::rowsPerStatementFor(3, BackupRestore::parametersPerStatement(db, target.driver()));
    // With at least 300 rows in a statement, the two runs of 300 around the Goods rows stay whole,
    // so a split there can only come from the change of table.
    QVERIFY(perStatement >= 300);
    // The sizes expected, batch by batch. With 999 parameters and three columns a statement takes
    // 333 rows, so a batch of 500 gives 333 and 167, and the next batch starts a statement of its
    // own; rows of two batches are never put together.
    QList<int> statements;
    for (int batch : batches)
        for (int done = 0; done < batch; done += perStatement)
            statements << qMin(perStatement, batch - done);
    RowStatements seen(QStringLiteral("breeds"));
    QCOMPARE(int(restore.run(path)), int(BackupRestore::Restored));
    // Compares sizes and order at once: a batch sent row by row would store the same data but fail
    // here.
    QCOMPARE(seen.rows, statements);
    QCOMPARE(restore.rowsWritten(), rows + species);
    QCOMPARE(count(db, QStringLiteral("breeds")), rows);
    if (species)
        QCOMPARE(count(db, QStringLiteral("Goods")), species);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT id, Description FROM breeds ORDER BY id")));
    int expected = 0;
    while (q.next()) {
        // Ids were given in the order of the file, so the nth row must have id n and its own text.
        // This finds a lost, doubled or shifted row that the plain count would miss.
        ++expected;
        QCOMPARE(q.value(0).toInt(), expected);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Breed %1").arg(expected));
    }
    QCOMPARE(expected, rows);
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    // The form with the wrong count still restores all 600 rows; it gets one box naming 601 and
    // 600, and one failure.
    if (counted != rows + species) {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.at(0).text.contains(QStringLiteral("its closing line counts %1 rows, but %2 rows were found")
                                               .arg(counted)
                                               .arg(rows)),
                 qPrintable(shown.at(0).text));
        QCOMPARE(restore.failures(), 1);
    } else {
        QCOMPARE(shown.size(), 0);
        QCOMPARE(restore.failures(), 0);
    }
}

// The places are chosen around the batch of 500 lines: inside it, at both its ends, followed by a
// line refused for another reason, and enough bad lines to stop the restore while a batch is being
// settled.
void TestBackup::refusedInBatch_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QList<int>>("bad");       // lines (from 1) the database refuses
    QTest::addColumn<int>("unknownColumn");    // a line (from 1) naming a column breeds lacks, or 0
    QTest::addColumn<int>("stopLine");         // the line the restore stops at, or 0
    QList<int> thirty;
    for (int i = 101; i <= 130; ++i)
        thirty << i;
    for (const auto& [dialect, name] : {std::pair{TestDb::SQLite, "SQLite"}, {TestDb::MySQL, "MariaDB"}, {TestDb::PostgreSQL, "PostgreSQL"}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1: one in a batch").arg(name))) << int(dialect) << QList<int>{250} << 0 << 0;
        QTest::newRow(qPrintable(QStringLiteral("%1: first and last of a batch").arg(name)))
            << int(dialect) << QList<int>{1, 500} << 0 << 0;
        QTest::newRow(qPrintable(QStringLiteral("%1: one in a batch, an unknown column after it").arg(name)))
            << int(dialect) << QList<int>{250} << 251 << 0;
        QTest::newRow(qPrintable(QStringLiteral("%1: thirty in a batch stop the restore").arg(name)))
            << int(dialect) << thirty << 0 << 120;
    }
}

// A line the database refuses in the middle of a batch is reported as when it runs alone:
// the same box (the engine's message and the line), in the order of the file; the other
// lines land, and the refusals still stop the restore at the same line.
void TestBackup::refusedInBatch()
{
    QFETCH(int, dialect);
    QFETCH(QList<int>, bad);
    QFETCH(int, unknownColumn);
    QFETCH(int, stopLine);
    Answers answers;
    // The id is an x with the line number, as in x250, which an integer key does not accept. The
    // line parses and names real columns, so only the database itself can refuse it.
    const auto badLine = [](int n) {
        return "REPLACE INTO breeds (Description,Description_A,id) VALUES ('Bad " + QByteArray::number(n) + "','','x"
            + QByteArray::number(n) + "')";
    };
    QByteArrayList lines;
    for (int n = 1; n <= 600; ++n) {
        if (bad.contains(n))
            lines << badLine(n);
        else if (n == unknownColumn)
            lines << "REPLACE INTO breeds (Description,Nope) VALUES ('x','y')";
        else
            lines << breedLine(n);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.cbk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines.join('\n') + '\n');
    }
    TestDb target;
    TESTDB_OPEN(target, TestDb::Dialect(dialect));
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(makeTables(target, &err), qPrintable(err));
    // The engine's text names its own prepared statement, and points under it.
    const auto box = [](const DialogSeam::Record& r) {
        // PostgreSQL puts the name of its prepared statement and a caret under the faulty place
        // into its message. Both change between a single row and a batch, so they are brought to
        // one form before the boxes are compared.
        static const QRegularExpression name(QStringLiteral("qpsqlpstmt_[0-9a-f]+")), caret(QStringLiteral("\n *\\^\n"));
        QString text = r.caption + QLatin1Char('|') + r.text;
        return text.replace(name, QStringLiteral("qpsqlpstmt")).replace(caret, QStringLiteral("\n^\n"));
    };
    // The box each refused line gives on its own, as the only line of a file (the database
    // refuses it: nothing is written).
    QStringList alone;
    // Restores each bad line as a file of its own to learn the engine's true message, so the test
    // needs no fixed wording for three engines. The same path is used again each time, hence the
    // Truncate.
    for (int n : bad) {
        const QString one = dir.filePath(QStringLiteral("one.cbk"));
        QFile f(one);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(badLine(n) + '\n');
        f.close();
        // Dropping the boxes of the run before makes the first recorded one belong to this line.
        DialogSeam::reset();
        BackupRestore r(db, target.driver());
        r.run(one);
        const QList<DialogSeam::Record> shown = DialogSeam::history();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
        QVERIFY2(!shown.at(0).caption.isEmpty(), qPrintable(shown.at(0).text));
        QVERIFY2(shown.at(0).text.endsWith(QLatin1Char('\n') + QString::fromLatin1(badLine(n))), qPrintable(shown.at(0).text));
        alone << box(shown.at(0));
    }
    // The single runs used the same database as the main run; it must be empty again or the counts
    // below would be wrong.
    QCOMPARE(count(db, QStringLiteral("breeds")), 0);
    DialogSeam::reset();
    BackupRestore restore(db, target.driver());
    const BackupRestore::Result result = restore.run(path);
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    QStringList boxes;
    for (const DialogSeam::Record& r : shown)
        boxes << box(r);
    if (stopLine) {
        QCOMPARE(int(result), int(BackupRestore::Failed));
        // The first refusals have a box each, the later ones are only counted, and the last box is
        // the summary.
        QCOMPARE(boxes.size(), BackupRestore::shownRefusals + 1);
        QCOMPARE(boxes.mid(0, BackupRestore::shownRefusals), alone.mid(0, BackupRestore::shownRefusals));
        QVERIFY2(shown.last().text.contains(QStringLiteral("The restore stopped at line %1: 20 lines were refused").arg(stopLine)),
                 qPrintable(shown.last().text));
        QCOMPARE(restore.lineCount(), stopLine);
        // The 100 good lines before the first bad one are taken back too, since a stopped restore
        // leaves nothing.
        QCOMPARE(count(db, QStringLiteral("breeds")), 0);
        return;
    }
    QCOMPARE(int(result), int(BackupRestore::Restored));
    QStringList expected = alone;
    if (unknownColumn) {
        // Reported after the refused line before it, with its own number.
        expected << QStringLiteral("Line %1 not restored|The table breeds has no column Nope\n"
                                   "REPLACE INTO breeds (Description,Nope) VALUES ('x','y')")
                        .arg(unknownColumn);
    }
    // No closing line: its warning comes last.
    QCOMPARE(boxes.mid(0, boxes.size() - 1), expected);
    QVERIFY(shown.last().text.contains(QStringLiteral("has no closing line")));
    // With one bad line and one unknown column, 600 - 1 - 1 = 598 rows are left.
    const int good = 600 - bad.size() - (unknownColumn ? 1 : 0);
    QCOMPARE(restore.failures(), bad.size() + (unknownColumn ? 1 : 0));
    QCOMPARE(restore.rowsWritten(), good);
    QCOMPARE(count(db, QStringLiteral("breeds")), good);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM breeds WHERE Description LIKE 'Bad%'")));
    QVERIFY(q.next());
    // A bad row must not slip in under another key, for instance through an engine that turns its
    // text into a number.
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestBackup::rowsPerStatement()
{
    // Up to 500 rows; fewer where the engine's limit of parameters asks for it; at least one.
    QCOMPARE(BackupRestore::rowsPerStatementFor(3, 32766), 500);
    QCOMPARE(BackupRestore::rowsPerStatementFor(40, 32766), 500);
    // 32,766 / 70 is 468.08, cut down to whole rows. With 40 columns the 500 rows need 20,000
    // parameters, so there the limit of 500 decides and not the engine.
    QCOMPARE(BackupRestore::rowsPerStatementFor(70, 32766), 468);
    // 24 rows use 960 parameters; a 25th would need 1,000, one more than allowed.
    QCOMPARE(BackupRestore::rowsPerStatementFor(40, 999), 24);
    // The division gives 0 when a single row needs more than the limit. At least one row is still
    // sent, as a loop stepping by 0 rows would not end.
    QCOMPARE(BackupRestore::rowsPerStatementFor(2000, 999), 1);
    TestDb sqlite;
    TESTDB_OPEN(sqlite, TestDb::SQLite);
    QVERIFY(BackupRestore::parameterLimit(sqlite.database(), sqlite.driver()) >= 999);
    // The restore keeps to 999 on SQLite even where the library itself would take more.
    QCOMPARE(BackupRestore::parametersPerStatement(sqlite.database(), sqlite.driver()), 999);
}

// BackupWriter::appendValue builds bytes directly, while BackupFormat::value makes a text that is
// then encoded. Both must agree on each kind of value, or the file would depend on which of them
// wrote it.
void TestBackup::valueBytes()
{
    // Each value as the writer appends it, against the text BackupFormat makes of it.
    const QString lone = QString(QChar(0xd800)) + QStringLiteral("x") + QChar(0xdc00);
    // The list looks for the edges of each type: null variants with and without a type, half
    // surrogate pairs, the ends of the integer ranges, doubles where the notation may change or
    // all 17 digits are needed, infinities and not-a-number, years outside four digits, and bytes
    // that are or are not UTF-8. Byte arrays with a zero inside give their length, as the
    // constructor would otherwise stop at that zero.
    const QVariantList values{
        QVariant(),
        QVariant(QMetaType::fromType<QString>()),
        QVariant(QMetaType::fromType<int>()),
        QVariant(QMetaType::fromType<QDate>()),
        QString(),
        QStringLiteral(""),
        QStringLiteral("plain"),
        QStringLiteral("it's a \\ back\\slash\nline\r\nend"),
        QString(QChar(0)) + QStringLiteral("nul"),
        awkward,
        lone,
        QString::fromUtf8("\xf0\x9f\x90\xb6 dog"),
        0, -1, 1, INT_MAX, INT_MIN,
        uint(UINT_MAX),
        qlonglong(LLONG_MIN), qlonglong(LLONG_MAX), qlonglong(-1234567890123LL),
        qulonglong(ULLONG_MAX),
        0.0, -0.0, 0.1, 0.1 + 0.2, -1234.56, 12.5, 1e6, 1e15, 1e16, 1e21, 123456789012345678.0, 1e-4, 1e-5, 5e-324,
        1.7976931348623157e308, -99999999.99, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        1.5f, -0.0f,
        true, false,
        short(-7), QChar(u'x'),
        QDate(2024, 2, 29), QDate(1, 1, 1), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-5, 3, 4), QDate(),
        QDate(1999, 12, 31),
        QDateTime(QDate(2024, 3, 1), QTime(9, 30, 0)), QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(12000, 1, 1), QTime(1, 2, 3)), QDateTime(),
        QTime(8, 5, 3),
        QByteArray("utf-8 text"), QByteArray("\xff\x00\x01 not text", 12), QByteArray(), QByteArray(""),
        QByteArray("it's a \\ and\nbreaks\r\0nul", 25), QByteArray("caf\xc3\xa9"),
    };
    for (const QVariant& v : values) {
        // The array starts with a letter, so the comparison also shows that the value is added at
        // the end and what was there is kept.
        QByteArray got("x");
        BackupWriter::appendValue(got, v);
        QCOMPARE(got, "x" + BackupFormat::value(v).toUtf8());
    }
}

void TestBackup::writerBytes_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<bool>("optimized");
    for (const auto& [dialect, name] : {std::pair{TestDb::SQLite, "SQLite"}, {TestDb::MySQL, "MariaDB"}, {TestDb::PostgreSQL, "PostgreSQL"}}) {
        QTest::newRow(name) << int(dialect) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, optimized").arg(name))) << int(dialect) << true;
    }
}

// The writer's file, byte for byte, against the form made value by value, on a database with
// every kind of column, NULLs, negative zero, large numbers, awkward texts, images and more
// rows than one line of the optimized form takes.
void TestBackup::writerBytes()
{
    QFETCH(int, dialect);
    QFETCH(bool, optimized);
    TestDb source;
    TESTDB_OPEN(source, TestDb::Dialect(dialect));
    QString err;
    QVERIFY2(makeTables(source, &err), qPrintable(err));
    QSqlDatabase db = source.database();
    QVERIFY(fill(db));
    // Integers at the ends of the 32-bit range and a negative zero, which a direct number writer
    // may spell differently from Qt's conversion.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,CrossRef) "
                                    "VALUES (?,?,?,?,?,?,?)"),
                 {-2147483647, QStringLiteral("R"), QStringLiteral("1999-12-31"), -0.0, 2147483647, 0.01, 0}));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,CrossRef) "
                                    "VALUES (NULL,'P',NULL,?,3,-0.0,NULL)"),
                 {99999999.99}));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Diary (Entry,AccountNumber,PetNumber,Vet,Complaint) VALUES "
                                    "('2024-12-31 23:59:59',NULL,NULL,'',?)"),
                 {QString::fromUtf8("\xf0\x9f\x90\xb6 \\N 'x' \r")}));
    // More rows than one optimized line.
    QVERIFY(db.transaction());
    // 2,100 rows pass the 1,999 that fit on one optimized line, so a second line begins. Every
    // third row has a non-ASCII letter and the others an empty text.
    for (int i = 1; i <= 2100; ++i)
        QVERIFY(exec(db, QStringLiteral("INSERT INTO breeds (Description,Description_A) VALUES (?,?)"),
                     {QStringLiteral("Breed %1 '%2'").arg(i).arg(-i * 0.25), i % 3 ? QStringLiteral("") : QString::fromUtf8("Rasse ü")}));
    QVERIFY(db.commit());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BackupWriter writer(db);
    writer.setOptimized(optimized);
    QCOMPARE(int(writer.write(&buffer)), int(BackupWriter::Ok));
    // Made from the same connection with no change in between, so both sides read the same rows in
    // the same order.
    const QByteArray expected = referenceBackup(db, optimized);
    QVERIFY(expected.size() > 3 * 1024 * 1024); // beyond the writer's own buffer
    // The sizes are compared first because a difference there is printed as two figures; the check
    // of several megabytes below only says yes or no.
    QCOMPARE(buffer.data().size(), expected.size());
    QVERIFY(buffer.data() == expected);
}

void TestBackup::sqliteCacheGivenBack()
{
    // The restore holds SQLite's page cache large while it runs; the connection gets its own
    // setting back afterwards.
    Answers answers;
    TestDb target;
    TESTDB_OPEN(target, TestDb::SQLite);
    QSqlDatabase db = target.database();
    QString err;
    QVERIFY2(makeTables(target, &err), qPrintable(err));
    QSqlQuery q(db);
    // A negative cache size is in KiB in SQLite, so this is about 4 MB. It is a value set only for
    // this test, so finding it again proves that the connection's own setting came back and not a
    // default.
    QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size=-4000")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.cbk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(breedLine(1) + '\n' + BackupFormat::endLine(1).toUtf8() + '\n');
    }
    // Stays 0 if the hook never sees the row statement, and the comparison below then fails.
    qlonglong during = 0;
    // The setting can be seen only while the restore is at work, so the hook asks for it on the
    // same connection at the moment the row statement is run; the cache size belongs to a
    // connection.
    Db::setStatementHook([&](const QString& statement) {
        if (statement.startsWith(QLatin1String("REPLACE INTO breeds"))) {
            QSqlQuery p(db);
            if (p.exec(QStringLiteral("PRAGMA cache_size")) && p.next())
                during = p.value(0).toLongLong();
        }
    });
    BackupRestore restore(db, target.driver());
    const BackupRestore::Result result = restore.run(path);
    // Cleared before the first check: the hook refers to local variables, and a failed QCOMPARE
    // would leave the function with it still installed.
    Db::setStatementHook({});
    QCOMPARE(int(result), int(BackupRestore::Restored));
    // 262,144 KiB are 256 MB, the size held during the restore.
    QCOMPARE(during, -262144LL);
    QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size")) && q.next());
    QCOMPARE(q.value(0).toLongLong(), -4000LL);
}

CLINOVA_TEST_MAIN(TestBackup)
#include "tst_backup.moc"

// The schema scripts run on real servers: every table and column (type, NOT NULL, default,
// order, keys) against the column table in schema_columns.txt, the sequences and indexes, the
// statement order of the scripts and the initial rows. The keys and indexes are read from a
// database that the installer made.
#include "testsupport.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "dbschema.h"
#include "installeddb.h"

namespace {

// These values index the three-element arrays of ExpCol and ExpTable, so their numbers are fixed:
// the loops over 0 to 2 below and toD() depend on MySQL, SQLite and PostgreSQL staying in that
// order.
enum D { M = 0, S = 1, P = 2 };

// What one line of the column table says about a column. parseColumn() first gives all three
// dialects the same values and then lets the line's notes change single entries, so a dialect
// without a note keeps the common value.
struct ExpCol {
    QString name;
    QString type[3];
    bool notNull[3] = {false, false, false};
    bool hasDefault[3] = {false, false, false};
    QString def[3];
    // A generated key has no entry in hasDefault or def. What the catalog should report differs by
    // dialect, so columns() works it out when it compares.
    bool generated = false;
    // The PostgreSQL sequence behind a generated key. In a line shared by several tables it can
    // start with '*', which loadTables() replaces with each table's lower-case name.
    QString sequence;
};

// One expected table. The columns stand in the order that loadTables() builds, and order[d] stays
// empty unless a directive sets it, which tells columns() to take the order of cols instead.
struct ExpTable {
    QString name;
    QList<ExpCol> cols;          // MySQL order
    QStringList order[3];        // per dialect, when it differs
    // Primary key columns per dialect, from an @pk directive. For a table with a generated column,
    // loadTables() overwrites all three entries with that column at the end.
    QStringList pk[3];
};

// One column as the server's catalog reports it. The type has already been brought to the spelling
// of the column table. PostgreSQL names arrive in lower case, and autoInc is filled in for MySQL
// alone.
struct ActCol {
    QString name, type, def;
    bool notNull = false, hasDefault = false, pk = false, autoInc = false;
};

QString trimmed(const QString& s) { return s.trimmed(); }

// One line of the column table into a column (the notes applied per dialect).
ExpCol parseColumn(const QString& line, QString* target, QString* placement)
{
    // The cells are name, type, NOT NULL, default and notes, divided by '|'. QStringList::value()
    // gives an empty string for a cell that is not there, so a short line means a nullable column
    // without default or notes.
    const QStringList cells = line.split(QLatin1Char('|'));
    ExpCol c;
    QString name = trimmed(cells.value(0));
    // "Name + last" or "Name + after Other" says where the column goes. This part is cut off
    // before the dot is looked for, so a dot in the placement cannot be taken for a table prefix.
    if (name.contains(QLatin1Char('+'))) {
        *placement = trimmed(name.mid(name.indexOf(QLatin1Char('+')) + 1));
        name = trimmed(name.left(name.indexOf(QLatin1Char('+'))));
    }
    // "Table.Column" limits the line to one table of the group. The caller compares the target
    // with each table's name and passes over the others.
    if (name.contains(QLatin1Char('.'))) {
        *target = name.section(QLatin1Char('.'), 0, 0);
        name = name.section(QLatin1Char('.'), 1);
    }
    c.name = name;
    const QString type = trimmed(cells.value(1)).toUpper();
    const bool nn = trimmed(cells.value(2)) == QLatin1String("yes");
    const QString def = trimmed(cells.value(3));
    for (int d = 0; d < 3; ++d) {
        c.type[d] = type;
        c.notNull[d] = nn;
    }
    // "generated" has nine letters, and what follows it is the sequence name. The branch leaves
    // hasDefault false in every dialect, because a default in the catalog is expected on
    // PostgreSQL alone.
    if (def.startsWith(QLatin1String("generated"))) {
        c.generated = true;
        c.sequence = trimmed(def.mid(9));
    } else if (!def.isEmpty() && def != QLatin1String("none")) {
        // A default written as '' gets here too: the cell holds two quote characters and so is not
        // empty. That keeps "default is the empty string" apart from an empty cell or "none",
        // which mean no default at all.
        for (int d = 0; d < 3; ++d) {
            c.hasDefault[d] = true;
            c.def[d] = def;
        }
    }
    const QString notes = trimmed(cells.value(4));
    // Notes read like "S: INTEGER; P: no default", one part per semicolon. The letters before the
    // colon choose the dialects, and both may stand together. MySQL has no letter here because the
    // common cells already describe it; a part without S or P changes nothing.
    for (const QString& note : notes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString who = trimmed(note.section(QLatin1Char(':'), 0, 0));
        const QString what = trimmed(note.section(QLatin1Char(':'), 1));
        QList<int> ds;
        if (who.contains(QLatin1Char('S')))
            ds << S;
        if (who.contains(QLatin1Char('P')))
            ds << P;
        // Each item changes one property, and an item that is none of the known phrases is taken
        // as a type. With "S: TEXT, nullable" SQLite gets the type TEXT and loses NOT NULL, while
        // the other two dialects keep the common values. A misspelt phrase would therefore become
        // the expected type.
        for (const QString& itemRaw : what.split(QLatin1Char(','))) {
            const QString item = trimmed(itemRaw);
            for (int d : ds) {
                if (item == QLatin1String("no default")) {
                    c.hasDefault[d] = false;
                } else if (item == QLatin1String("nullable")) {
                    c.notNull[d] = false;
                } else if (item == QLatin1String("NOT NULL")) {
                    c.notNull[d] = true;
                } else if (item.startsWith(QLatin1String("default "))) {
                    // "default " is eight characters long, so the rest of the item is the value.
                    // It also turns the default on where the common cell gave none.
                    c.hasDefault[d] = true;
                    c.def[d] = trimmed(item.mid(8));
                } else if (!item.isEmpty()) {
                    c.type[d] = item.toUpper();
                }
            }
        }
    }
    // Comma inside DECIMAL(p,s) split the notes above; types never carry notes with commas
    // except "TEXT, nullable", handled item by item.
    return c;
}

// Reads the column table line by line. A "[A B]" header opens a group of tables, and the
// directives and column lines below it apply to every table of that group until the next header.
// Lines work in the order they stand, so a later line can replace a column that an earlier one
// added.
QList<ExpTable> loadTables()
{
    QFile f(QStringLiteral(CLINOVA_TEST_DIR "/schema_columns.txt"));
    // Without the column table there is nothing to compare with, so the whole test program stops
    // instead of passing on an empty list.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("schema_columns.txt missing");
    QList<ExpTable> all;
    QList<ExpTable> group;
    // Moves the finished group to the result. It runs at each header and once more after the last
    // line; on the first header the group is still empty and nothing is added.
    auto flush = [&]() {
        all << group;
        group.clear();
    };
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = trimmed(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            flush();
            // Cutting off the brackets and splitting at spaces turns "[ConsultQ HospitalQ]" into
            // two tables with the same columns. Repeated spaces do no harm because empty parts are
            // skipped.
            for (const QString& t : line.mid(1, line.size() - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                ExpTable table;
                table.name = t;
                group << table;
            }
            continue;
        }
        // A directive is "@command who argument", with single spaces between the parts. The second
        // word names dialects by the letters M, S and P, except for @texts, where it is the list
        // of columns. The letters found in such a list have no effect, since @texts does not use
        // ds.
        if (line.startsWith(QLatin1Char('@'))) {
            const QString cmd = line.section(QLatin1Char(' '), 0, 0);
            const QString who = line.section(QLatin1Char(' '), 1, 1);
            const QString arg = line.section(QLatin1Char(' '), 2);
            QList<int> ds;
            if (who.contains(QLatin1Char('M')))
                ds << M;
            if (who.contains(QLatin1Char('S')))
                ds << S;
            if (who.contains(QLatin1Char('P')))
                ds << P;
            for (ExpTable& t : group) {
                if (cmd == QLatin1String("@texts")) {
                    // "@texts Remarks,Notes" adds Remarks, Notes, Remarks_A and Notes_A in that
                    // order: first all the plain names, then their _A partners. The loop runs over
                    // the copy because appending to a list while iterating over it would
                    // invalidate the iterators.
                    QStringList names = who.split(QLatin1Char(','));
                    const QStringList base = names;
                    for (const QString& n : base)
                        names << n + QStringLiteral("_A");
                    for (const QString& n : names) {
                        // Builds an ordinary column line so that these columns follow the same
                        // rules as written ones: NOT NULL with an empty default, and no default on
                        // PostgreSQL.
                        QString target, placement;
                        t.cols << parseColumn(n + QStringLiteral(" | TEXT | yes | '' | P: no default"), &target,
                                              &placement);
                    }
                } else if (cmd == QLatin1String("@order")) {
                    // Gives the complete column order for the named dialects. The names are not
                    // trimmed, so a space after a comma would become part of a name and the order
                    // would not match.
                    for (int d : ds)
                        t.order[d] = arg.split(QLatin1Char(','));
                } else if (cmd == QLatin1String("@swap")) {
                    // Starts from the columns read so far, so the directive has to follow the
                    // lines of the columns it moves. With A, B, C and "A,C" the order becomes C,
                    // B, A. It replaces an order set earlier for that dialect, and an unknown name
                    // leaves the order unswapped.
                    for (int d : ds) {
                        QStringList order;
                        for (const ExpCol& c : t.cols)
                            order << c.name;
                        const int a = order.indexOf(arg.section(QLatin1Char(','), 0, 0));
                        const int b = order.indexOf(arg.section(QLatin1Char(','), 1, 1));
                        if (a >= 0 && b >= 0)
                            order.swapItemsAt(a, b);
                        t.order[d] = order;
                    }
                } else if (cmd == QLatin1String("@pk")) {
                    for (int d : ds)
                        t.pk[d] = arg.split(QLatin1Char(','));
                }
            }
            continue;
        }
        QString target, placement;
        ExpCol col = parseColumn(line, &target, &placement);
        // The loop below changes the column for each table, so every table starts again from this
        // unchanged copy. Otherwise the '*' replaced for the first table would give the second one
        // the first one's sequence name.
        const ExpCol parsed = col;
        for (ExpTable& t : group) {
            if (!target.isEmpty() && t.name != target)
                continue;
            col = parsed;
            // A sequence written as "*_id_seq" becomes "documents_id_seq" for Documents and
            // "images_id_seq" for Images, so one shared line serves the whole group.
            if (col.sequence.startsWith(QLatin1Char('*')))
                col.sequence = t.name.toLower() + col.sequence.mid(1);
            // Finds a column of the same name added earlier. Such a line replaces the earlier
            // definition where it stands, which lets a "Table.Column" line change a shared column
            // for one table without moving it.
            int at = -1;
            for (int i = 0; i < t.cols.size(); ++i)
                if (t.cols[i].name == col.name)
                    at = i;
            if (!placement.isEmpty()) {
                if (placement == QLatin1String("last")) {
                    t.cols << col;
                } else {
                    // Drops "after " (six characters) to get the name of the column to follow. Its
                    // position plus one is the place to insert; if no column has that name, pos
                    // stays 0 and the new column comes first.
                    const QString after = trimmed(placement.mid(6));
                    int pos = 0;
                    for (int i = 0; i < t.cols.size(); ++i)
                        if (t.cols[i].name == after)
                            pos = i + 1;
                    t.cols.insert(pos, col);
                }
                // An order already set is a separate list and does not follow cols. A column
                // placed last is appended to it here; a column placed after another is not, so an
                // order set before that line must name it already. columns() looks up every column
                // in this list.
                for (int d = 0; d < 3; ++d)
                    if (!t.order[d].isEmpty()) {
                        // a column added last stays last in every dialect
                        if (placement == QLatin1String("last"))
                            t.order[d] << col.name;
                    }
            } else if (at >= 0) {
                t.cols[at] = col;
            } else {
                t.cols << col;
            }
        }
    }
    // No header follows the last group, so it has to be added here, before the generated keys are
    // filled in for all tables.
    flush();
    // Generated keys are the tables' keys in every dialect.
    for (ExpTable& t : all)
        for (const ExpCol& c : t.cols)
            if (c.generated)
                for (int d = 0; d < 3; ++d)
                    t.pk[d] = QStringList{c.name};
    return all;
}

// Brings MySQL's COLUMN_TYPE to the names of the column table. The display width that MariaDB adds
// says nothing about storage and is dropped: "int(11)" becomes INT4 and "int(10) unsigned" becomes
// INT4 UNSIGNED. Types that fit no pattern, such as "decimal(10,3)", are put in upper case and
// otherwise kept.
QString mysqlCanonicalType(const QString& columnType)
{
    QString t = columnType.toUpper();
    // The patterns are anchored at both ends, so a type with anything further after it is not
    // shortened by mistake and shows up as a difference. They match upper case, which is why the
    // text is converted first.
    static const QRegularExpression intRe(QStringLiteral("^INT(\\(\\d+\\))?( UNSIGNED)?$"));
    static const QRegularExpression smallRe(QStringLiteral("^SMALLINT(\\(\\d+\\))?$"));
    static const QRegularExpression bigRe(QStringLiteral("^BIGINT(\\(\\d+\\))?$"));
    const auto m = intRe.match(t);
    if (m.hasMatch())
        return m.captured(2).isEmpty() ? QStringLiteral("INT4") : QStringLiteral("INT4 UNSIGNED");
    if (smallRe.match(t).hasMatch())
        return QStringLiteral("INT2");
    if (bigRe.match(t).hasMatch())
        return QStringLiteral("BIGINT");
    return t;
}

// PostgreSQL's catalog keeps the base type and its size in separate columns, and this joins them
// again: "numeric" with 10 and 3 becomes DECIMAL(10,3), and "character varying" with 50 becomes
// VARCHAR(50). Other names, "text" or "date" for instance, need nothing but upper case.
QString pgCanonicalType(const QString& dataType, const QVariant& length, const QVariant& precision,
                        const QVariant& scale)
{
    if (dataType == QLatin1String("integer"))
        return QStringLiteral("INT4");
    if (dataType == QLatin1String("smallint"))
        return QStringLiteral("INT2");
    if (dataType == QLatin1String("numeric"))
        return QStringLiteral("DECIMAL(%1,%2)").arg(precision.toInt()).arg(scale.toInt());
    if (dataType == QLatin1String("character"))
        return QStringLiteral("CHAR(%1)").arg(length.toInt());
    if (dataType == QLatin1String("character varying"))
        return QStringLiteral("VARCHAR(%1)").arg(length.toInt());
    if (dataType == QLatin1String("timestamp without time zone"))
        return QStringLiteral("TIMESTAMP");
    return dataType.toUpper();
}

// A default as text without quotes or casts.
QString normalDefault(QString d)
{
    // The cast has to go before the quotes are tested, because 'A'::bpchar does not end with a
    // quote until its cast is removed. The result is A. The pattern is tied to the end of the
    // text, so the cast inside nextval('x'::regclass) stays. Spaces inside the quotes stay too, so
    // a default of one space differs from an empty one.
    d = d.trimmed();
    static const QRegularExpression cast(QStringLiteral("::[a-z ]+(\\[\\])?$"));
    d.remove(cast);
    if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
        d = d.mid(1, d.size() - 2);
    return d;
}

// Compares defaults by meaning, since each server writes them in its own way. For DECIMAL and INT
// types the values are compared as numbers, so 0 equals 0.000. If either side is not a number, or
// the type is another one, the texts are compared without regard to case.
bool sameDefault(const QString& type, const QString& expected, const QString& actual)
{
    const QString e = normalDefault(expected), a = normalDefault(actual);
    if (type.startsWith(QLatin1String("DECIMAL")) || type.startsWith(QLatin1String("INT"))) {
        bool ok1 = false, ok2 = false;
        const double x = e.toDouble(&ok1), y = a.toDouble(&ok2);
        if (ok1 && ok2)
            return x == y;
    }
    return e.compare(a, Qt::CaseInsensitive) == 0;
}

// Reads a table's columns in their declared order from the catalog of the dialect. If the query
// fails, the error goes to *err and the list stays empty, which columns() then reports as a wrong
// column order.
QList<ActCol> actualColumns(QSqlDatabase db, int d, const QString& table, QString* err)
{
    QList<ActCol> cols;
    QSqlQuery q(db);
    if (d == S) {
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            *err = q.lastError().text();
            return cols;
        }
        while (q.next()) {
            ActCol c;
            c.name = q.value(1).toString();
            c.type = q.value(2).toString().toUpper();
            c.notNull = q.value(3).toInt() != 0;
            // SQLite gives the default as the text of its expression, quotes included, and NULL
            // when there is none. An empty-string default is therefore the text '' and still
            // counts as a default.
            c.hasDefault = !q.value(4).isNull();
            c.def = q.value(4).toString();
            // The value is the column's place in the primary key, counted from 1, so the second
            // column of a composite key reports 2. Any number but 0 means that it belongs to the
            // key.
            c.pk = q.value(5).toInt() != 0;
            cols << c;
        }
    } else if (d == M) {
        q.prepare(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, COLUMN_KEY, EXTRA "
                                 "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=? "
                                 "ORDER BY ORDINAL_POSITION"));
        q.addBindValue(table);
        if (!q.exec()) {
            *err = q.lastError().text();
            return cols;
        }
        while (q.next()) {
            ActCol c;
            c.name = q.value(0).toString();
            c.type = mysqlCanonicalType(q.value(1).toString());
            c.notNull = q.value(2).toString() == QLatin1String("NO");
            // MariaDB writes a missing default as NULL (or the text NULL).
            c.hasDefault = !q.value(3).isNull() && q.value(3).toString() != QLatin1String("NULL");
            c.def = q.value(3).toString();
            c.pk = q.value(4).toString() == QLatin1String("PRI");
            c.autoInc = q.value(5).toString().contains(QLatin1String("auto_increment"));
            cols << c;
        }
    } else {
        // The key flag is a subquery because the column catalog does not hold it. The join uses
        // the table name as well as the constraint name, since PostgreSQL allows constraints of
        // the same name on different tables.
        q.prepare(QStringLiteral(
            "SELECT c.column_name, c.data_type, c.character_maximum_length, c.numeric_precision, c.numeric_scale, "
            "c.is_nullable, c.column_default, "
            "EXISTS (SELECT 1 FROM information_schema.table_constraints tc "
            "JOIN information_schema.key_column_usage k ON k.constraint_name=tc.constraint_name "
            "AND k.table_name=tc.table_name WHERE tc.table_name=c.table_name AND tc.constraint_type='PRIMARY KEY' "
            "AND k.column_name=c.column_name) "
            "FROM information_schema.columns c WHERE c.table_schema='public' AND c.table_name=? "
            "ORDER BY c.ordinal_position"));
        // PostgreSQL folds unquoted names to lower case, so the catalog knows InvoiceItem as
        // invoiceitem. The column names it returns are lower case for the same reason.
        q.addBindValue(table.toLower());
        if (!q.exec()) {
            *err = q.lastError().text();
            return cols;
        }
        while (q.next()) {
            ActCol c;
            c.name = q.value(0).toString();
            c.type = pgCanonicalType(q.value(1).toString(), q.value(2), q.value(3), q.value(4));
            c.notNull = q.value(5).toString() == QLatin1String("NO");
            c.hasDefault = !q.value(6).isNull();
            c.def = q.value(6).toString();
            c.pk = q.value(7).toBool();
            cols << c;
        }
    }
    return cols;
}

const char* dialectLetter(int d) { return d == M ? "MySQL" : d == S ? "SQLite" : "PostgreSQL"; }

// Translates the dialect of the test rows to the index used in this file. Any value other than
// SQLite or MySQL counts as PostgreSQL.
int toD(int testDialect)
{
    return testDialect == TestDb::SQLite ? S : testDialect == TestDb::MySQL ? M : P;
}

// Lists the tables without SQLite's internal ones; AUTOINCREMENT keys make SQLite create
// sqlite_sequence, which the column table does not describe. The sort ignores case, as the sort of
// the expected names does, so that the two lists can be compared entry by entry.
QStringList listTables(QSqlDatabase db)
{
    QStringList t = db.tables(QSql::Tables);
    t.removeIf([](const QString& name) { return name.startsWith(QLatin1String("sqlite_")); });
    t.sort(Qt::CaseInsensitive);
    return t;
}

} // namespace

// Each test that has a _data slot runs once per dialect row. columns() and keysAndIndexes() look
// at a database made by the installer, initialRows() and initialRowsWithSteppedKeys() create their
// own through DbSchema, and the last two tests check DbSchema's answers without opening a
// database.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void columns_data() { addDialectRows(); }
    void columns();
    void keysAndIndexes_data() { addDialectRows(); }
    void keysAndIndexes();
    void initialRows_data() { addDialectRows(); }
    void initialRows();
    // Has no data slot because stepped keys are a setting of MySQL and MariaDB; the test opens
    // that dialect itself.
    void initialRowsWithSteppedKeys();
    void scriptOrder();
    void schemaNames();
};

void TestSchema::columns()
{
    QFETCH(int, dialect);
    // Read from a database the installer made.
    QElapsedTimer timer;
    timer.start();
    // The connection taken from this object below is used until the end of the test, so the object
    // has to stay in scope as long.
    InstalledDb installed;
    INSTALLEDDB_OPEN(installed, TestDb::Dialect(dialect));
    qInfo("installed in %lld ms", timer.elapsed());
    QSqlDatabase db = installed.database();
    QString err;
    const int d = toD(dialect);

    const QList<ExpTable> expected = loadTables();
    QCOMPARE(expected.size(), 40); // the suite's 38 tables, the ledger's summary AccountSummary, CommitToken
    QStringList expectedNames;
    for (const ExpTable& t : expected)
        expectedNames << t.name;
    // Sorted before PostgreSQL's names are put in lower case. Since the sort ignores case, the
    // later change does not disturb the order. A table too many or too few ends the test at the
    // comparison, before any column is read.
    expectedNames.sort(Qt::CaseInsensitive);
    QStringList actualNames = listTables(db);
    if (d == P)
        for (QString& n : expectedNames)
            n = n.toLower();
    QCOMPARE(actualNames, expectedNames);

    // Differences are collected instead of stopping at the first one, so a single run shows
    // everything that is wrong in a dialect.
    QStringList problems;
    for (const ExpTable& t : expected) {
        const QList<ActCol> act = actualColumns(db, d, t.name, &err);
        QStringList expectedOrder = t.order[d];
        if (expectedOrder.isEmpty())
            for (const ExpCol& c : t.cols)
                expectedOrder << c.name;
        QStringList actualOrder;
        for (const ActCol& c : act)
            actualOrder << c.name;
        // A second list is needed because PostgreSQL's names must be lower case for this
        // comparison, while expectedOrder keeps the original spelling for the lookup of each
        // column below.
        QStringList cmpOrder = expectedOrder;
        if (d == P)
            for (QString& n : cmpOrder)
                n = n.toLower();
        // This also catches a column that is absent or extra. The table is then skipped, because
        // the checks below take the actual column by its position, which is valid only when both
        // lists agree.
        if (actualOrder != cmpOrder) {
            problems << QStringLiteral("%1: order %2, expected %3")
                            .arg(t.name, actualOrder.join(QLatin1Char(',')), cmpOrder.join(QLatin1Char(',')));
            continue;
        }
        for (const ExpCol& e : t.cols) {
            // The position comes from the dialect's own order and not from cols, which follows
            // another order when a directive has set one.
            const int i = expectedOrder.indexOf(e.name);
            const ActCol& a = act.at(i);
            const QString where = t.name + QLatin1Char('.') + e.name;
            const bool inKey = t.pk[d].contains(e.name);
            QString type = e.type[d];
            bool notNull = e.notNull[d];
            bool hasDefault = e.hasDefault[d];
            QString def = e.def[d];
            // A generated key looks different on each server: PostgreSQL shows a default such as
            // nextval('owner_accountnumber_seq'::regclass), MySQL shows no default but the
            // auto_increment mark, and SQLite shows neither and needs the type INTEGER for its
            // row-number key.
            if (e.generated) {
                hasDefault = d == P;
                def = QStringLiteral("nextval('%1'::regclass)").arg(e.sequence);
                if (d == S)
                    type = QStringLiteral("INTEGER");
                if (d == M && !a.autoInc)
                    problems << where + QStringLiteral(": not AUTO_INCREMENT");
            }
            // Key columns are NOT NULL by their key on MySQL and PostgreSQL; SQLite's
            // INTEGER PRIMARY KEY reports no NOT NULL flag.
            if (inKey && d != S)
                notNull = true;
            // Has to come after the rule for key columns, since it overrides the NOT NULL that the
            // column table gives.
            if (e.generated && d == S)
                notNull = false;
            if (a.type != type)
                problems << QStringLiteral("%1: type %2, expected %3").arg(where, a.type, type);
            if (a.notNull != notNull)
                problems << QStringLiteral("%1: NOT NULL %2, expected %3").arg(where).arg(a.notNull).arg(notNull);
            // The values are compared only when both sides agree that there is a default;
            // otherwise one difference would be reported twice. The message names both texts, so a
            // default that should not be there can be seen.
            if (a.hasDefault != hasDefault)
                problems << QStringLiteral("%1: default %2 (%3), expected %4 (%5)")
                                .arg(where)
                                .arg(a.hasDefault)
                                .arg(a.def)
                                .arg(hasDefault)
                                .arg(def);
            else if (hasDefault && !sameDefault(type, def, a.def))
                problems << QStringLiteral("%1: default %2, expected %3").arg(where, a.def, def);
            // Tests whether the column belongs to the key, one column at a time. The order of the
            // columns within a composite key is not part of this check.
            if (a.pk != inKey)
                problems << QStringLiteral("%1: key %2, expected %3").arg(where).arg(a.pk).arg(inKey);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1:\n").arg(QLatin1String(dialectLetter(d)))
                                             + problems.join(QLatin1Char('\n'))));
}

void TestSchema::keysAndIndexes()
{
    QFETCH(int, dialect);
    // The database a clinic's install makes: the installer's own run (its structure step and
    // its initial rows on the application's account).
    InstalledDb installed;
    INSTALLEDDB_OPEN(installed, TestDb::Dialect(dialect));
    QSqlDatabase db = installed.database();
    QString err;
    // Asks DbSchema by its own list of indexes. The lists written out below are independent of it,
    // so an index dropped or changed in DbSchema itself is noticed as well. An empty answer counts
    // only if no error came with it.
    QCOMPARE(DbSchema::missingIndexes(db, installed.driver(), &err), QStringList());
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QSqlQuery q(db);
    const int d = toD(dialect);
    QStringList indexes;
    if (d == S) {
        // Indexes that SQLite makes by itself for keys have no SQL text and are left out. The rows
        // are sorted by index name although the name is not in the compared text, so renaming an
        // index can move its line in the list.
        QVERIFY(q.exec(QStringLiteral("SELECT tbl_name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
                                      "ORDER BY name")));
        while (q.next())
            indexes << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString().section(QLatin1String(" ON "), 1);
        // Each entry is the table name followed by everything after " ON " in the statement, which
        // starts with the table again. "CREATE INDEX ix_diary_pet ON Diary (PetNumber)" gives
        // "Diary Diary (PetNumber)". The text is kept as the script wrote it, so spaces and
        // COLLATE clauses count.
        QCOMPARE(indexes, (QStringList{
                              "Diary Diary (AccountNumber)",
                              "Diary Diary (PetNumber)",
                              "Documents Documents (UPPER(Category))",
                              "Documents Documents (PetNumber)",
                              "ImageBlobs ImageBlobs (id)",
                              "Images Images (AccountNumber)",
                              "Images Images (PetNumber,AccountNumber)",
                              "Interest Interest (AccountNumber)",
                              "Interest Interest (MyDate,D30,D60,D90,D120)",
                              "Invoice Invoice (AccountNumber)",
                              "Invoice Invoice (MyDate)",
                              "Invoice Invoice (PetNumber)",
                              "Invoice Invoice (Status,PetNumber)",
                              "InvoiceItem InvoiceItem (Category,MyDate)",
                              "InvoiceItem InvoiceItem (InvoiceNumber)",
                              "InvoiceItem InvoiceItem (Category,Code,MyDate,Quantity,InvoiceNumber)",
                              "InvoiceItem InvoiceItem (PetNumber)",
                              "Journal Journal (AccountNumber,MyDate,Description,Amount,Rounding,Status)",
                              "Journal Journal (MyDate)",
                              "Journal Journal (MyNumber,Description)",
                              "Journal Journal (AccountNumber,Description,CrossRef)",
                              "Journal Journal (MyDate,Description,AccountNumber,Amount,Rounding,Status)",
                              "Journal Journal (Status)",
                              "Labels Labels (InvoiceNumber)",
                              "Owner Owner (Surname COLLATE NOCASE)",
                              "Owner Owner (TelHome)",
                              "Patient Patient (AccountNumber)",
                              "Patient Patient (Name COLLATE NOCASE)",
                              "Receipt Receipt (AccountNumber)",
                              "Receipt Receipt (MyDate)",
                              "StockTraceItem StockTraceItem (Category,Code,Quantity)",
                              "StockTraceItem StockTraceItem (TraceNumber)",
                              "VacHistory VacHistory (PetNumber)",
                              "WeightHistory WeightHistory (PetNumber,DateDone)",
                          }));
        // Every generated key is AUTOINCREMENT: a freed number (a purged client, a deleted
        // pending invoice) is never handed out again.
        for (const DbSchema::GeneratedKey& key : DbSchema::generatedKeys()) {
            QVERIFY(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name='%1'").arg(key.table)));
            QVERIFY(q.next());
            // SQLite stores the CREATE TABLE text as it was written, so the script has to use this
            // spelling with single spaces for the check to find it.
            QVERIFY2(q.value(0).toString().contains(key.column + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")),
                     qPrintable(key.table));
        }
        // Each dialect is checked against its own list and ends here. What follows the MySQL part
        // therefore runs for PostgreSQL alone.
        return;
    }
    if (d == M) {
        // The catalog has one row per indexed column. Grouping by index and joining the names by
        // their place in the index gives one line each, such as
        // Invoice.ix_invoice_status(Status,PetNumber), so a changed column order is noticed too.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT TABLE_NAME, INDEX_NAME, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
            "WHERE TABLE_SCHEMA=DATABASE() AND INDEX_NAME<>'PRIMARY' GROUP BY TABLE_NAME, INDEX_NAME "
            "ORDER BY TABLE_NAME, INDEX_NAME")));
        while (q.next())
            indexes << QStringLiteral("%1.%2(%3)").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        // The list follows the server's ordering, which ignores case: ix_owner_telhome comes
        // before Owner_index. A new index has to be entered at that place.
        QCOMPARE(indexes, (QStringList{"Diary.ix_diary_account(AccountNumber)",
                                       "Diary.ix_diary_pet(PetNumber)",
                                       "Documents.ix_documents_category(Category)",
                                       "Documents.ix_documents_pet(PetNumber)",
                                       "ImageBlobs.ix_imageblobs_id(id)",
                                       "Images.ix_images_account(AccountNumber)",
                                       "Images.ix_images_pet(PetNumber,AccountNumber)",
                                       "Interest.ix_interest_account(AccountNumber)",
                                       "Interest.ix_interest_date(MyDate,D30,D60,D90,D120)",
                                       "Invoice.ix_invoice_account(AccountNumber)",
                                       "Invoice.ix_invoice_date(MyDate)",
                                       "Invoice.ix_invoice_pet(PetNumber)",
                                       "Invoice.ix_invoice_status(Status,PetNumber)",
                                       "InvoiceItem.ix_invoiceitem_invoice(InvoiceNumber)",
                                       "InvoiceItem.ix_invoiceitem_item(Category,Code,MyDate,Quantity,InvoiceNumber)",
                                       "InvoiceItem.ix_invoiceitem_pet(PetNumber)",
                                       "InvoiceItem.report_key(Category,MyDate)",
                                       "Journal.ix_journal_account(AccountNumber,MyDate,Description,Amount,Rounding,Status)",
                                       "Journal.ix_journal_code(Description,MyDate,AccountNumber,Amount,Rounding,Status)",
                                       "Journal.ix_journal_date(MyDate)",
                                       "Journal.ix_journal_open(AccountNumber,Description,CrossRef)",
                                       "Journal.ix_journal_period(MyDate,Description,AccountNumber,Amount,Rounding,Status)",
                                       "Journal.ix_journal_status(Status)",
                                       "Journal.report_key(AccountNumber,MyDate)",
                                       "Labels.ix_labels_invoice(InvoiceNumber)",
                                       "Owner.ix_owner_telhome(TelHome)",
                                       "Owner.Owner_index(Surname,AccountNumber)",
                                       "Patient.ix_patient_account(AccountNumber)",
                                       "Patient.Patient_index(Name,AccountNumber)",
                                       "Receipt.ix_receipt_account(AccountNumber)",
                                       "Receipt.Receipt_index(MyDate)",
                                       "StockTraceItem.ix_stocktraceitem_item(Category,Code,Quantity)",
                                       "StockTraceItem.ix_stocktraceitem_trace(TraceNumber)",
                                       "VacHistory.ix_vachistory_pet(PetNumber)",
                                       "WeightHistory.ix_weighthistory_pet(PetNumber,DateDone)"}));
        return;
    }
    // PostgreSQL names the index of a primary key after its table with "_pkey" at the end, which
    // is how those are left out. Keys are checked in columns().
    QVERIFY(q.exec(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname='public' "
                                  "AND indexname NOT LIKE '%_pkey' ORDER BY indexname")));
    while (q.next())
        indexes << q.value(0).toString() + QLatin1Char(' ')
                + q.value(1).toString().section(QLatin1String(" USING btree "), 1);
    // This is PostgreSQL's own rendering of the indexes, not the script's text: names in lower
    // case, a space after each comma and casts written out, so UPPER(Category) reads
    // upper((category)::text). The varchar_pattern_ops indexes let LIKE with a fixed beginning use
    // the index in any locale.
    QCOMPARE(indexes, (QStringList{"ix_diary_account (accountnumber)",
                                   "ix_diary_pet (petnumber)",
                                   "ix_documents_category (upper((category)::text))",
                                   "ix_documents_pet (petnumber)",
                                   "ix_imageblobs_id (id)",
                                   "ix_images_account (accountnumber)",
                                   "ix_images_pet (petnumber, accountnumber)",
                                   "ix_interest_account (accountnumber)",
                                   "ix_interest_date (mydate, d30, d60, d90, d120)",
                                   "ix_invoice_account (accountnumber)",
                                   "ix_invoice_date (mydate)",
                                   "ix_invoice_pet (petnumber)",
                                   "ix_invoice_status (status, petnumber)",
                                   "ix_invoiceitem_category (category, mydate)",
                                   "ix_invoiceitem_invoice (invoicenumber)",
                                   "ix_invoiceitem_item (category, code, mydate, quantity, invoicenumber)",
                                   "ix_invoiceitem_pet (petnumber)",
                                   "ix_journal_account (accountnumber, mydate, description, amount, rounding, status)",
                                   "ix_journal_code (description, mydate, accountnumber, amount, rounding, status)",
                                   "ix_journal_date (mydate)",
                                   "ix_journal_number (mynumber, description)",
                                   "ix_journal_open (accountnumber, description, crossref)",
                                   "ix_journal_period (mydate, description, accountnumber, amount, rounding, status)",
                                   "ix_journal_status (status)",
                                   "ix_labels_invoice (invoicenumber)",
                                   "ix_owner_surname (lower((surname)::text) varchar_pattern_ops)",
                                   "ix_owner_telhome (telhome)",
                                   "ix_patient_account (accountnumber)",
                                   "ix_patient_name (lower((name)::text) varchar_pattern_ops)",
                                   "ix_receipt_account (accountnumber)",
                                   "ix_stocktraceitem_item (category, code, quantity)",
                                   "ix_stocktraceitem_trace (tracenumber)",
                                   "ix_vachistory_pet (petnumber)",
                                   "ix_weighthistory_pet (petnumber, datedone)",
                                   "owner_index (surname, accountnumber)",
                                   "patient_index (name, accountnumber)",
                                   "receipt_index (mydate)"}));
    QVERIFY(q.exec(QStringLiteral("SELECT sequence_name FROM information_schema.sequences "
                                  "WHERE sequence_schema='public' ORDER BY sequence_name")));
    QStringList sequences;
    while (q.next())
        sequences << q.value(0).toString();
    // The names stand here in no special order and are sorted before the comparison, while the
    // server's list is taken as it comes. Both orders go by character code: stocktrace_seq comes
    // before stocktraceitem_seq because '_' sorts before 'i'.
    QStringList expectedSeq{
        "attach_id_seq", "breeds_id_seq", "consultq_qnumber_seq", "hospitalq_qnumber_seq", "invoice_mynumber_seq",
        "invoiceitem_mynumber_seq", "theatreq_qnumber_seq", "rxq_qnumber_seq", "miscq_qnumber_seq",
        "owner_accountnumber_seq", "patient_petnumber_seq", "permissions_keynum_seq", "receipt_mynumber_seq",
        "vachistory_id_seq", "images_id_seq", "autoproc_code_seq", "autoproccontents_id_seq", "documents_id_seq",
        "stocktrace_seq", "stocktraceitem_seq", "weighthistory_seq"};
    expectedSeq.sort();
    QCOMPARE(sequences.size(), 21);
    QCOMPARE(sequences, expectedSeq);
}

void TestSchema::initialRows()
{
    QFETCH(int, dialect);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QSqlDatabase db = tdb.database();
    QString err;
    // A fixed text in the form of a stored hash. The test does not check a code against it; it
    // checks that create() puts it unchanged into the administrator's id column.
    const QString hash = QStringLiteral("pbkdf2-sha256$1000$c2FsdA==$aGFzaA==");
    QVERIFY2(DbSchema::create(db, tdb.driver(), &err, hash), qPrintable(err));
    QSqlQuery q(db);
    // No WHERE clause, so the failing second next() proves that the cash client is the only row.
    QVERIFY(q.exec(QStringLiteral("SELECT AccountNumber, Surname, Initials, Email FROM Owner")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Cash"));
    QCOMPARE(q.value(2).toString(), QString());
    QVERIFY(!q.next());
    QVERIFY(q.exec(QStringLiteral("SELECT PetNumber, AccountNumber, Name, Colour, Status FROM Patient")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toString(), QStringLiteral("Merchandise"));
    // One space, not an empty string. The comparison is exact, so a row written with an empty
    // colour would fail.
    QCOMPARE(q.value(3).toString(), QStringLiteral(" "));
    QCOMPARE(q.value(4).toString(), QStringLiteral("A"));
    QVERIFY(q.exec(QStringLiteral("SELECT Operator, Initials, Diary, Commission, id FROM Operators")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("admin"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("Y"));
    QCOMPARE(q.value(3).toDouble(), 0.0);
    QCOMPARE(q.value(4).toString(), hash);
    QVERIFY(!q.next());
    QVERIFY(q.exec(QStringLiteral("SELECT keynum, Tax1, Tax2, ALINE1, ALINE7_A, Tax1Name_A, InvFooter_A, Tax2Name "
                                  "FROM SysInfo")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toDouble(), 0.15);
    QCOMPARE(q.value(2).toDouble(), 0.0);
    QCOMPARE(q.value(3).toString(), QStringLiteral("Clinova Veterinary Clinic"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("BTW Registrasie: 00000000000"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("BTW"));
    QCOMPARE(q.value(6).toString(), QString());
    QVERIFY(!q.next());
    // Without a code there is no administrator row (no built-in code).
    TestDb other;
    // A second, empty database is needed because the first one already holds its administrator
    // row.
    TESTDB_OPEN(other, TestDb::Dialect(dialect));
    QSqlDatabase db2 = other.database();
    QVERIFY2(DbSchema::create(db2, other.driver(), &err), qPrintable(err));
    QSqlQuery q2(db2);
    QVERIFY(q2.exec(QStringLiteral("SELECT COUNT(*) FROM Operators")));
    QVERIFY(q2.next());
    QCOMPARE(q2.value(0).toInt(), 0);
    // A second run of the initial rows: the cash client, its patient and the administrator
    // carry their keys and are refused, so there is never a second "Cash" or "Merchandise" of
    // account 1. The next client the stations add gets account 2 (PostgreSQL: its sequence
    // was set past the numbered rows).
    QSqlDatabase db1 = tdb.database();
    // The tests below take the statements by position: 0 is the cash client, 1 its patient and 2
    // the administrator. Changing their order in DbSchema means changing it here.
    const QList<DbSchema::Statement> rows = DbSchema::initialRows(hash);
    QCOMPARE(rows.size(), 4);
    QVERIFY(!DbSchema::run(db1, rows.at(0), &err));
    QVERIFY(!DbSchema::run(db1, rows.at(1), &err));
    QVERIFY(!DbSchema::run(db1, rows.at(2), &err));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Owner")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // AccountNumber is left out so that the database hands it out. The text columns are filled in
    // explicitly, which makes the same statement work in a dialect where they have no default.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Owner (Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                                  "TelWork,Cell,Notes) VALUES ('Next','','','','','','','','','','')")));
    QVERIFY(q.exec(QStringLiteral("SELECT AccountNumber FROM Owner WHERE Surname='Next'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

void TestSchema::initialRowsWithSteppedKeys()
{
    // A MariaDB Galera node hands out keys in steps (auto_increment_increment = the nodes,
    // auto_increment_offset = this node): the first key would be 2, not 1. The initial rows
    // name their numbers, so the cash client is account 1 and its patient belongs to it; the
    // demonstration rows find their clients by name.
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::MySQL);
    QSqlDatabase db = tdb.database();
    QSqlQuery q(db);
    // The steps belong to this connection's session, so they have to be set before create() and
    // create() has to work on the same connection. The last argument of that call adds the
    // demonstration rows.
    QVERIFY(q.exec(QStringLiteral("SET SESSION auto_increment_increment=3, auto_increment_offset=2")));
    QString err;
    QVERIFY2(DbSchema::create(db, tdb.driver(), &err, QStringLiteral("pbkdf2-sha256$1000$c2FsdA==$aGFzaA=="), true),
             qPrintable(err));
    QVERIFY(q.exec(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Cash"));
    QVERIFY(q.exec(QStringLiteral("SELECT PetNumber, Name FROM Patient WHERE AccountNumber=1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Merchandise"));
    QVERIFY(!q.next());
    // The session's steps are in force: the demonstration clients got stepped numbers.
    QVERIFY(q.exec(QStringLiteral("SELECT AccountNumber FROM Owner WHERE AccountNumber>1 ORDER BY AccountNumber")));
    QList<int> accounts;
    while (q.next())
        accounts << q.value(0).toInt();
    QCOMPARE(accounts.size(), 3);
    // Offset 2 with steps of 3 gives the numbers 2, 5, 8 and so on, which all leave 2 when divided
    // by 3. Keys handed out one by one, 2, 3, 4, would fail at 3. Without this check the test
    // could pass although the setting had no effect.
    for (int a : accounts)
        QCOMPARE(a % 3, 2);
    // No patient without its client, no client without its "Merchandise".
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Patient LEFT JOIN Owner ON Owner.AccountNumber=Patient.AccountNumber "
                                  "WHERE Owner.AccountNumber IS NULL")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Owner WHERE NOT EXISTS (SELECT 1 FROM Patient WHERE "
                                  "Patient.AccountNumber=Owner.AccountNumber AND Patient.Name='Merchandise')")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    // The next client goes on in the node's steps, past the numbered rows.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Owner (Surname) VALUES ('Next')")));
    QVERIFY(q.lastInsertId().toInt() > accounts.last());
}

void TestSchema::scriptOrder()
{
    // Shortens a script to one mark per statement: a table becomes its name, and a sequence its
    // name after "seq:". An index, BEGIN or COMMIT is kept whole. An unexpected statement
    // therefore appears in the joined text and makes the comparison fail.
    auto tablesOf = [](const QStringList& script) {
        QStringList out;
        static const QRegularExpression re(QStringLiteral("^CREATE (TABLE|SEQUENCE|INDEX) (\\w+)"));
        for (const QString& s : script) {
            const auto m = re.match(s);
            if (!m.hasMatch())
                out << s;
            else if (m.captured(1) == QLatin1String("TABLE"))
                out << m.captured(2);
            else if (m.captured(1) == QLatin1String("SEQUENCE"))
                out << QStringLiteral("seq:") + m.captured(2);
            else
                out << s;
        }
        return out;
    };
    const QString mysqlOrder = QStringLiteral(
        "Attachments breeds Consult ConsultQ Diagnosis Goods Hospital HospitalQ Injection Invoice InvoiceItem Journal "
        "Lab Medication TheatreQ RxQ MiscQ Owner Patient Permissions Proc Receipt Supply SysInfo VacHistory "
        "Vaccination ImageBlobs Images AutoProc AutoProcContents Operators Diary Documents Interest StockTrace "
        "StockTraceItem Labels WeightHistory");
    // The script holds 38 tables and no other statements on MySQL. AccountSummary and CommitToken,
    // which columns() expects in an installed database, are not among them.
    QCOMPARE(tablesOf(DbSchema::script(DbSchema::MySql)).join(QLatin1Char(' ')), mysqlOrder);
    QCOMPARE(DbSchema::tableNames().join(QLatin1Char(' ')), mysqlOrder);
    QString sqliteOrder = mysqlOrder;
    // SQLite's script differs from MySQL's in one place: Images is created before ImageBlobs.
    sqliteOrder.replace(QStringLiteral("ImageBlobs Images"), QStringLiteral("Images ImageBlobs"));
    QCOMPARE(tablesOf(DbSchema::script(DbSchema::Sqlite)).join(QLatin1Char(' ')), sqliteOrder);
    // Joined with '|' because the index statements contain spaces. Every sequence stands before
    // the table that uses it, since a default of nextval('...'::regclass) can be created only when
    // the sequence exists. BEGIN and COMMIT enclose the script so that a failure leaves no
    // half-made schema.
    const QString pgOrder = QStringLiteral(
        "BEGIN|seq:attach_id_seq|Attachments|seq:breeds_id_seq|breeds|Consult|seq:consultq_qnumber_seq|ConsultQ|"
        "Diagnosis|Goods|Hospital|seq:hospitalq_qnumber_seq|HospitalQ|Injection|seq:invoice_mynumber_seq|Invoice|"
        "seq:invoiceitem_mynumber_seq|InvoiceItem|Journal|Lab|Medication|seq:theatreq_qnumber_seq|TheatreQ|"
        "seq:rxq_qnumber_seq|RxQ|seq:miscq_qnumber_seq|MiscQ|seq:owner_accountnumber_seq|Owner|"
        "CREATE INDEX Owner_index ON Owner (Surname,AccountNumber)|seq:patient_petnumber_seq|Patient|"
        "CREATE INDEX Patient_index ON Patient (Name,AccountNumber)|seq:permissions_keynum_seq|Permissions|Proc|"
        "seq:receipt_mynumber_seq|Receipt|CREATE INDEX Receipt_index ON Receipt (MyDate)|Supply|SysInfo|"
        "seq:vachistory_id_seq|VacHistory|Vaccination|seq:images_id_seq|Images|ImageBlobs|seq:autoproc_code_seq|"
        "AutoProc|seq:autoproccontents_id_seq|AutoProcContents|Operators|Diary|seq:documents_id_seq|Documents|"
        "Interest|seq:stocktrace_seq|StockTrace|seq:stocktraceitem_seq|StockTraceItem|Labels|seq:weighthistory_seq|"
        "WeightHistory|COMMIT");
    const QStringList pg = DbSchema::script(DbSchema::Postgres);
    // 38 tables, 21 sequences and 3 indexes together with BEGIN and COMMIT make 64 statements.
    QCOMPARE(pg.size(), 64);
    QCOMPARE(tablesOf(pg).join(QLatin1Char('|')), pgOrder);
    // Two spaces mean "CREATE SEQUENCE name" and nothing more. The sequences thus keep
    // PostgreSQL's defaults and start at 1 in steps of 1.
    for (const QString& s : pg)
        if (s.startsWith(QLatin1String("CREATE SEQUENCE")))
            QVERIFY2(s.count(QLatin1Char(' ')) == 2, qPrintable(s));
    // The expected dialect is found from driver names that end in 3 as well, and an ODBC driver
    // counts as PostgreSQL.
    QCOMPARE(DbSchema::dialectOf(QStringLiteral("QODBC3")), DbSchema::Postgres);
    QCOMPARE(DbSchema::dialectOf(QStringLiteral("QSQLITE3")), DbSchema::Sqlite);
    QCOMPARE(DbSchema::dialectOf(QStringLiteral("QMYSQL3")), DbSchema::MySql);
}

void TestSchema::schemaNames()
{
    // A name is found in any case and returned in the schema's own spelling, which for breeds is
    // lower case. The whole name has to match: InvoiceItemArchive begins like a table but gives an
    // empty string, as any unknown name here does.
    QCOMPARE(DbSchema::schemaName(QStringLiteral("invoiceitem")), QStringLiteral("InvoiceItem"));
    QCOMPARE(DbSchema::schemaName(QStringLiteral("BREEDS")), QStringLiteral("breeds"));
    QCOMPARE(DbSchema::schemaName(QStringLiteral("InvoiceItemArchive")), QString());
    QCOMPARE(DbSchema::schemaName(QStringLiteral("admin_Temp")), QString());
}

// The class with Q_OBJECT is defined in this source file, so the output of moc is included at its
// end, where the class is already known.
CLINOVA_TEST_MAIN(TestSchema)
#include "tst_schema.moc"

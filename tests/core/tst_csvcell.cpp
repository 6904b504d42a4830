// The one rule for the cells of every CSV file the suite writes: a text that a spreadsheet
// would evaluate is neutralised with a leading apostrophe; numbers as the suite writes them,
// negative amounts included, stay numbers.
#include "testsupport.h"

#include "csvcell.h"
#include "filefaults.h"

class TestCsvCell : public QObject
{
    Q_OBJECT
private slots:
    void cells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("neutralised");
        QTest::newRow("formula") << "=HYPERLINK(\"http://x\",\"ID\")" << "'=HYPERLINK(\"http://x\",\"ID\")";
        QTest::newRow("plus") << "+27 82 555 0101 ext" << "'+27 82 555 0101 ext";
        QTest::newRow("plus number") << "+1" << "'+1";
        QTest::newRow("minus formula") << "-2+3" << "'-2+3";
        QTest::newRow("minus text") << "-- see notes" << "'-- see notes";
        QTest::newRow("at") << "@SUM(A1:A9)" << "'@SUM(A1:A9)";
        QTest::newRow("tab") << "\t=1" << "'\t=1";
        QTest::newRow("carriage return") << "\r=1" << "'\r=1";
        QTest::newRow("exponent") << "-1e5" << "'-1e5";
        QTest::newRow("negative amount") << "-12.50" << "-12.50";
        QTest::newRow("negative grouped") << "-1,234.50" << "-1,234.50";
        QTest::newRow("negative decimal comma") << "-1 234,50" << "-1 234,50";
        QTest::newRow("negative whole") << "-7" << "-7";
        QTest::newRow("amount") << "12.50" << "12.50";
        QTest::newRow("plain text") << "Smith & Co" << "Smith & Co";
        QTest::newRow("inner equals") << "a=b" << "a=b";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("lone minus") << "-" << "'-";
        QTest::newRow("two decimal marks in a row") << "-1..2" << "'-1..2";
    }
    void cells()
    {
        QFETCH(QString, text);
        QFETCH(QString, neutralised);
        QCOMPARE(CsvCell::neutralised(text), neutralised);
        QCOMPARE(CsvCell::wouldEvaluate(text), neutralised != text);
        // Quoted and read back as a spreadsheet splits it: one cell, never a formula.
        const QList<QStringList> rows = FileFaults::splitCsv(CsvCell::quoted(text) + QStringLiteral(",next\n"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first(), (QStringList{neutralised, QStringLiteral("next")}));
        QVERIFY(!FileFaults::isFormula(rows.first().first()) || CsvCell::isNumber(text));
    }

    void quotesCannotEndTheCell()
    {
        // A value that closes its quotes and starts a cell of its own stays one cell.
        const QString value = QStringLiteral("x\",\"=HYPERLINK(\"\"http://x\"\")");
        const QString line = QStringLiteral("\"%1\",\"end\"\n").arg(CsvCell::quotedInside(value));
        const QList<QStringList> rows = FileFaults::splitCsv(line);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first(), (QStringList{value, QStringLiteral("end")}));
    }
};

CLINOVA_TEST_MAIN(TestCsvCell)
#include "tst_csvcell.moc"

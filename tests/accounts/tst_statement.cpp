// The statement of account, interest on arrears and the statement mail run, on each dialect:
// the age analysis and running balance, the periods of each cycle, invoice detail through the
// scratch table, the hand-over rule, every way out leaving no wait cursor and no scratch
// table; interest rows of one month replaced in place, numbered apart, kept on a failure;
// the mail run's cycles and balances, printed to PDF by the mail printer.
#include <QPrinter>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include "accountsfixture.h"
#include "money.h"
#include "statementfixture.h"

using namespace Accounts;

namespace {
// Runs the external pdftotext tool with "-" as its output file, so the text arrives on standard
// output instead of in a file beside the PDF. The caller gets one line of text to search with
// contains().
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // waitForFinished() is false both when the tool could not be started and when it runs longer
    // than 10 seconds. Either way the result is a null string, so the callers' contains() checks
    // fail instead of the test hanging.
    if (!p.waitForFinished(10000)) {
        p.kill();
        return QString();
    }
    // simplified() turns line breaks and runs of blanks into single blanks. A phrase the page
    // layout wraps or pads, such as "Statement of Account", can then still be found as one piece.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

QStringList attrs(const QDomElement& e, const QStringList& names)
{
    QStringList list;
    for (const QString& n : names)
        list << (e.hasAttribute(n) ? e.attribute(n) : QStringLiteral("<none>"));
    return list;
}

// Client 42 on 20 March 2024: invoices of 100 (1 November), 200 (5 January) and 200.05 less a
// rounding of 0.05 (1 March, with its lines), a receipt of 150 (10 March).
bool ledger42()
{
    // Only the account number is set here; everything else about the client, such as the "Mrs A
    // Smith" style name and the statement cycle, stays as the fixture's defaults.
    Client c;
    c.account = 42;
    // The chain stops at the first insert that fails, so the caller's QVERIFY catches a
    // half-filled ledger. The five amounts that count give 100 + 200 + 200.05 - 0.05 - 150 =
    // 350.00. The "Q" row of 999.00 is there to be left out: were it counted, the total would be
    // 1349.00. The "CR" row carries 0.00 and must leave the balance as it is. The items of invoice
    // 12 add up to 150.00 + 50.05 = 200.05, the same as its ledger row before rounding.
    return owner(c) && patient(420, 42, QStringLiteral("Rex")) && invoice(10, 42, 420, QStringLiteral("2023-11-01"))
        && invoice(11, 42, 420, QStringLiteral("2024-01-05")) && invoice(12, 42, 420, QStringLiteral("2024-03-01"))
        && journal(42, QStringLiteral("I"), QStringLiteral("2023-11-01"), QStringLiteral("100.00"), 10)
        && journal(42, QStringLiteral("I"), QStringLiteral("2024-01-05"), QStringLiteral("200.00"), 11)
        && journal(42, QStringLiteral("I"), QStringLiteral("2024-03-01"), QStringLiteral("200.05"), 12, QStringLiteral("0.05"))
        && journal(42, QStringLiteral("R"), QStringLiteral("2024-03-10"), QStringLiteral("-150.00"), 5)
        && journal(42, QStringLiteral("Q"), QStringLiteral("2024-03-02"), QStringLiteral("999.00"), 13)
        && journal(42, QStringLiteral("CR"), QStringLiteral("2023-01-01"), QStringLiteral("0.00"), 0)
        && item(121, 12, QStringLiteral("Consult"), QStringLiteral("Consultation"), QStringLiteral("1"), QStringLiteral("150.00"))
        && item(122, 12, QStringLiteral("Notes"), QStringLiteral("Calm patient"), QStringLiteral("0"), QStringLiteral("0"))
        && item(123, 12, QStringLiteral("Remarks"), QStringLiteral("Give with food"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("2024-03-01"), QStringLiteral("5"))
        && item(124, 12, QStringLiteral("Diagnosis"), QStringLiteral("Otitis"), QStringLiteral("1"), QStringLiteral("0"))
        && item(125, 12, QStringLiteral("Medication"), QStringLiteral("Tablets <10mg>"), QStringLiteral("2"),
                QStringLiteral("50.05"), QStringLiteral("2024-03-01"), QStringLiteral("10"), QStringLiteral("Pille"));
}

// Stands in for the user at the preview: 0 reports that the window was closed without printing.
// The tests below use it where they need the document itself and no paper.
int previewClosed(DocPrint*)
{
    return 0;
}
} // namespace

// Each test follows the same path: ACCOUNTS_START opens a new database with a fixed today, the
// fixture functions fill it, setDetails() picks the client, and script().answers holds the replies
// to the dialogs in the order they will appear. The call under test then leaves its dialogs in
// shown() and captions() and its documents in script().documents. Both lists grow until they are
// cleared, so a test with several runs clears them in between or looks at the last entry.
class TestStatement : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each data row, also after one that a failed check left early, so the
    // shared state is put back by finish() whatever the outcome.
    void cleanup() { finish(); }

    // The age analysis of 20 March 2024 (payments 150 against the oldest debts), the opening
    // line of a period starting 1 February, the invoice's lines with their running balance.
    void ageingAndDetail_data() { addDialectRows(); }
    // Follows one ledger through the whole statement. On 20 March the invoices are 140, 75 and 19
    // days old. The receipt of 150 first clears the 100 of November and then takes 50 off
    // January's 200, which leaves 150.00 in day60, 200.00 in current and nothing in day120.
    void ageingAndDetail()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(ledger42());
        utils->setDetails(42, 0);
        // The first reply is the number of months, the second the index of a button, where 0 is
        // "&Yes". Swapping the two would change both the period and the detail.
        script().answers = {1, 0}; // one month, with detail
        script().onPreview = previewClosed;
        utils->processStatement(false, true);
        // captions() leaves out the months question, which is recorded as a "getInt" dialog and so
        // is looked up separately on the next line.
        QCOMPARE(captions(), QStringList{QStringLiteral("Statement: Include invoice detail in statement ?")});
        QCOMPARE(shown(QStringLiteral("getInt")).first().caption, QStringLiteral("Historic Months on Statement"));
        QCOMPARE(script().documents.size(), 1);
        const Doc d = script().documents.first();
        QCOMPARE(d.head.attribute(QStringLiteral("type")), QStringLiteral("Statement"));
        QCOMPARE(d.head.attribute(QStringLiteral("printer")), QStringLiteral("Mail"));
        QCOMPARE(d.head.attribute(QStringLiteral("date")), QStringLiteral("2024-03-20"));
        // "auto" marks a document to be printed without a preview, as in handOver() below. With
        // false as the first argument of processStatement() it has to be missing altogether, not
        // just blank.
        QVERIFY(!d.head.hasAttribute(QStringLiteral("auto")));
        const QStringList tail{"total", "current", "day120", "day90", "day60", "day30", "statefoot1", "handed"};
        // The four ages and current add up to the total: 200 + 150 = 350. "handed" is present but
        // blank here; handOver() checks the text it gets for an account past the limit.
        QCOMPARE(attrs(d.tail, tail), QStringList({"350.00", "200.00", "0.00", "0.00", "150.00", "0.00", "Pay within 30 days", ""}));

        const QStringList line{"bgcolor", "description", "date", "debit", "credit", "balance"};
        QList<QStringList> lines;
        for (const QDomElement& e : d.items)
            lines << attrs(e, line);
        const QString red = utils->redBg, blue = utils->blueBg, dark = utils->darkBlueBg;
        // The balance runs 300 (100 + 200 from before 1 February), + 150 = 450, + 0 = 450, + 50.05
        // = 500.05, - 0.05 = 500, - 150 = 350, and ends on the total of the tail. With detail the
        // invoice's own line carries no amount, since its items carry them and it would otherwise
        // count twice. The "Notes" item and the "Q" row of the ledger have no line.
        const QList<QStringList> expected{
            {dark, "Opening balance", "2024-02-01", "<none>", "<none>", "300.00"},
            {red, "Invoice #12 Patient: Rex", "2024-03-01", "<none>", "<none>", "<none>"},
            {blue, "Consultation", "2024-03-01", "150.00", "<none>", "450.00"},
            {blue, "Give with food", "2024-03-01", "", "<none>", "<none>"},
            {blue, "Otitis", "2024-03-01", "0.00", "<none>", "450.00"},
            {blue, "Tablets &lt;10mg&gt;", "2024-03-01", "50.05", "<none>", "500.05"},
            {blue, "Rounding", "2024-03-01", "-0.05", "<none>", "500.00"},
            {dark, "Receipt #5", "2024-03-10", "<none>", "150.00", "350.00"},
        };
        QCOMPARE(lines, expected);
        // The detail attributes of the lines with quantity, unit and discount.
        QCOMPARE(attrs(d.items[2], {"vet", "quantity", "uom", "uom_a", "description_a", "discount", "amount", "category"}),
                 QStringList({"JVW", "1.00", "each", "each", "Consultation", "", "150.00", "Consult"}));
        // The remark was stored with quantity 0 and a discount of 5, yet its line shows neither:
        // for this category the figures are blanked and the text alone is printed.
        QCOMPARE(attrs(d.items[3], {"quantity", "discount", "amount", "category"}), QStringList({"", "", "", "Remarks"}));
        // The diagnosis was stored with quantity 1, but the line leaves it blank while still
        // showing a debit of 0.00 and a balance.
        QCOMPARE(d.items[4].attribute(QStringLiteral("quantity")), QString());
        QCOMPARE(attrs(d.items[5], {"quantity", "uom_a", "description_a", "discount"}),
                 QStringList({"2.00", "stuk", "Pille", "10.00%"}));
        // The amount keeps the sign of the ledger, -150.00, while the credit column of the same
        // line shows 150.00 without it.
        QCOMPARE(d.items[7].attribute(QStringLiteral("amount")), QStringLiteral("-150.00"));
        // The attribute already holds "&lt;" after parsing, as the expected line above shows, so
        // in the raw XML its ampersand is escaped once more. With one level less, "<10mg>" would
        // reach the rich text as a tag and vanish from the page.
        QVERIFY(d.xml.contains(QStringLiteral("Tablets &amp;lt;10mg&amp;gt;"))); // shown as text, not markup
        QVERIFY(noWaitCursor());
        QVERIFY(noScratchTable());
        // The preview rendered the installed templates.
        QVERIFY(utils->docPrint->previewText().contains(QStringLiteral("Statement of Account")));
        QVERIFY(utils->docPrint->previewText().contains(QStringLiteral("Opening balance")));
    }

    // The station's statement of the engine test's account is the same document after its
    // head (statementrun_*.golden), with and without the invoice lines.
    void sameAsEngine_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("detail");
        // Relies on the dialects being consecutive enum values from SQLite to PostgreSQL.
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            const QByteArray name = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
            QTest::newRow(name + " with lines") << d << true;
            QTest::newRow(name + " summed") << d << false;
        }
    }
    // Compares the station's statement with a stored text. The golden file is chosen by detail
    // alone and not by dialect, so the three databases have to produce the very same text, down to
    // number formats and line order.
    void sameAsEngine()
    {
        QFETCH(int, dialect);
        QFETCH(bool, detail);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), StatementFixture::today());
        QVERIFY(StatementFixture::ledger());
        utils->setDetails(StatementFixture::account, 0);
        // Three months, then the button for the invoice lines: 0 is "&Yes" and 1 is "&No", hence
        // the turned-round condition.
        script().answers = {3, detail ? 0 : 1};
        // buildStatement() hands back the XML itself, so nothing has to be previewed or printed
        // for the comparison.
        const QString xml = utils->buildStatement(false, true);
        // The head element closes with the first "  />" that ends a line; that marker is 5
        // characters long with its line break, so end + 5 is where the body starts. indexOf()
        // gives -1 when the marker is missing, and the check stops the test before a wrong slice
        // is compared.
        const qsizetype end = xml.indexOf(QStringLiteral("  />\n"));
        QVERIFY(end > 0);
        const QString body = xml.mid(end + 5);
        const QString expected = StatementFixture::golden(detail);
        // A golden file is written only if there is none yet and the variable is set; an existing
        // one is left alone, so a wanted change of the document means deleting the file first. The
        // row is then skipped, not passed, because the text has been compared with nothing.
        if (expected.isNull() && qEnvironmentVariableIsSet("CLINOVA_WRITE_GOLDEN")) {
            QVERIFY(StatementFixture::writeGolden(detail, body));
            QSKIP("golden written");
        }
        // Without the variable a missing golden file is a failure, and the message names the path
        // that was looked for.
        QVERIFY2(!expected.isNull(), qPrintable(StatementFixture::goldenPath(detail)));
        QCOMPARE(body, expected);
        QVERIFY(noWaitCursor());
    }

    // The station's trails and debtors of the engine test's account: the same documents after
    // their heads (statementrun_journal, _audit, _debtors.golden).
    void documentsSameAsEngine_data() { StatementFixture::addDocumentRows(); }
    // The same comparison for three other documents, with the row's name choosing both the builder
    // and the golden file. Here too one file serves all dialects.
    void documentsSameAsEngine()
    {
        QFETCH(int, dialect);
        QFETCH(QString, document);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), StatementFixture::today());
        QVERIFY(StatementFixture::ledger());
        utils->setDetails(StatementFixture::account, 0);
        // Any name other than "journal" and "audit" falls through to the debtors list, so a new
        // row added to the fixture needs its own branch here or it would be compared with the
        // wrong document.
        const QString xml = document == QLatin1String("journal") ? utils->buildJournalTrail()
            : document == QLatin1String("audit")                  ? utils->buildAuditTrail()
                                                                  : utils->buildDebtors(2);
        // The same cut as in sameAsEngine(): the body starts 5 characters after the start of the
        // line that closes the head.
        const qsizetype end = xml.indexOf(QStringLiteral("  />\n"));
        QVERIFY(end > 0);
        const QString body = xml.mid(end + 5);
        const QString expected = StatementFixture::golden(document);
        if (expected.isNull() && qEnvironmentVariableIsSet("CLINOVA_WRITE_GOLDEN")) {
            QVERIFY(StatementFixture::writeGolden(document, body));
            QSKIP("golden written");
        }
        QVERIFY2(!expected.isNull(), qPrintable(StatementFixture::goldenPath(document)));
        QCOMPARE(body, expected);
    }

    // Without detail: one summary line per document, its amount from the ledger in plain
    // decimals; a return shows as such.
    void summaryLines_data() { addDialectRows(); }
    // The German locale shows which figures are meant for reading and which are plain: balances
    // and the tail use a decimal comma, the debit keeps the point.
    void summaryLines()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(ledger42());
        utils->setLocale(QStringLiteral("de_DE"));
        QVERIFY(invoice(14, 42, 420, QStringLiteral("2024-03-12")));
        // A return is more than 1000 so that a thousands separator in the debit would show up. It
        // exceeds the whole debt as well: 350 - 1020 = -670.
        QVERIFY(journal(42, QStringLiteral("RF"), QStringLiteral("2024-03-12"), QStringLiteral("-1020.00"), 14));
        utils->setDetails(42, 0);
        script().answers = {1, 1}; // one month, no detail
        utils->processStatement(false, true);
        QCOMPARE(script().documents.size(), 1);
        const Doc d = script().documents.first();
        QList<QStringList> lines;
        for (const QDomElement& e : d.items)
            lines << attrs(e, {"description", "debit", "balance"});
        // The invoice's debit is 200.00, its 200.05 less the rounding of 0.05, since there is no
        // separate rounding line without detail. The return stays in the debit column with its
        // minus sign and does not move to credit.
        const QList<QStringList> expected{
            {"Opening balance", "<none>", "300,00"},
            {"Invoice #12 Patient: Rex", "200.00", "500,00"},
            {"Receipt #5", "<none>", "350,00"},
            {"Return #14 Patient: Rex", "-1020.00", "-670,00"},
        };
        QCOMPARE(lines, expected);
        // The credit wipes out the older debt first, so day60 falls to 0,00, and what is left over
        // stands in current as a negative amount.
        QCOMPARE(attrs(d.tail, {"total", "current", "day60"}), QStringList({"-670,00", "-670,00", "0,00"}));
    }

    // The period of each cycle; no opening line for a balance of 0.01 or a credit, the running
    // balance still starting from it.
    void periods_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("start");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& dl : dialects) {
            // One month back from 20 March depends on the client's cycle: "M" starts on the 15th
            // of February, "E" on the 1st.
            QTest::addRow("%s mid month", dl.first) << int(dl.second) << "M" << QDate(2024, 3, 20) << true << "2024-02-15";
            QTest::addRow("%s month end", dl.first) << int(dl.second) << "E" << QDate(2024, 3, 20) << true << "2024-02-01";
            // Without questions the period starts exactly one month before today, whatever the
            // cycle. From 31 March that would be 31 February, so it becomes the last day of the
            // month, 29 February in a leap year.
            QTest::addRow("%s no questions", dl.first) << int(dl.second) << "M" << QDate(2024, 3, 31) << false << "2024-02-29";
        }
    }
    // Two receipts sit on either side of the expected first day, so a start that is one day off in
    // either direction changes the lines or the balance.
    void periods()
    {
        QFETCH(int, dialect);
        QFETCH(QString, cycle);
        QFETCH(QDate, today);
        QFETCH(bool, ask);
        QFETCH(QString, start);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), today);
        Client c;
        c.account = 42;
        c.statement = cycle;
        QVERIFY(owner(c));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2023-12-01"), QStringLiteral("100.00"), 10));
        // The receipt on the first day itself belongs to the period and gets a line.
        QVERIFY(journal(42, QStringLiteral("R"), start, QStringLiteral("-50.00"), 5));
        // The receipt of the day before goes into the opening balance: 100.00 - 99.99 = 0.01. A
        // start one day too early would give this receipt a line of its own.
        QVERIFY(journal(42, QStringLiteral("R"), QDate::fromString(start, Qt::ISODate).addDays(-1).toString(Qt::ISODate),
                        QStringLiteral("-99.99"), 4));
        utils->setDetails(42, 0);
        script().answers = {1, 0};
        utils->processStatement(false, ask);
        QCOMPARE(script().documents.size(), 1);
        const Doc d = script().documents.first();
        // The opening balance is 0.01: no line; the receipt on the first day leaves -49.99.
        QCOMPARE(d.items.size(), 1);
        QCOMPARE(attrs(d.items.first(), {"description", "date", "balance"}), QStringList({"Receipt #5", start, "-49.99"}));
        // With ask false the months question must not appear, and the scripted replies stay
        // unused.
        QCOMPARE(shown(QStringLiteral("getInt")).size(), ask ? 1 : 0);
    }

    // The hand-over rule of an automatic run: "&No" prints the hand-over statement, "&Yes"
    // skips it; BadDebt is set either way. Handed-over accounts and exactly covered old debts.
    void handOver_data() { addDialectRows(); }
    // One client goes through four automatic runs on the same database, so the order matters: each
    // part starts from the flags and the ledger the previous one left.
    void handOver()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QTemporaryDir out;
        // An automatic statement goes straight to the mail printer. Sending that printer to a PDF
        // keeps the test off real paper and lets the text be read back.
        utils->docPrint->mailPrinter->setOutputFormat(QPrinter::PdfFormat);
        utils->docPrint->mailPrinter->setOutputFileName(out.filePath(QStringLiteral("handover.pdf")));
        Client c;
        c.account = 42;
        c.surname = QStringLiteral("Oldham");
        QVERIFY(owner(c));
        // 1 September is 201 days before 20 March and so past the 150 day limit, while the 50.00
        // of 1 March is recent. The old part alone brings up the question.
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2023-09-01"), QStringLiteral("100.00"), 10));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-03-01"), QStringLiteral("50.00"), 11));
        utils->setDetails(42, 0);

        script().answers = {1}; // "&No": print it
        utils->processStatement(true, false);
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().caption, QStringLiteral("Mail Statements"));
        QCOMPARE(shown().first().text, QStringLiteral("Account #42 is past the 150 day limit\nThis account should have been "
                                                      "handed over\nWould you like to skip the printing of its statement ?"));
        QCOMPARE(shown().first().buttons, QStringList({"&Yes", "&No"}));
        QCOMPARE(script().documents.size(), 1);
        const Doc d = script().documents.first();
        QCOMPARE(d.head.attribute(QStringLiteral("type")), QStringLiteral("StatementHandOver"));
        // The first argument true makes the run automatic, which shows in the head as
        // auto="print"; ageingAndDetail() checks that it is missing otherwise.
        QCOMPARE(d.head.attribute(QStringLiteral("auto")), QStringLiteral("print"));
        QCOMPARE(d.tail.attribute(QStringLiteral("handed")), QStringLiteral("Handed over to Collectors & Co"));
        QCOMPARE(text(value(QStringLiteral("SELECT BadDebt FROM Owner WHERE AccountNumber=42"))), QStringLiteral("Y"));
        // Reads the printed page as well as the XML, so a hand-over template that is missing or
        // drops the collector's name is noticed too.
        const QString printed = pdfText(out.filePath(QStringLiteral("handover.pdf")));
        QVERIFY2(printed.contains(QStringLiteral("Handed Over")) && printed.contains(QStringLiteral("Collectors & Co")),
                 qPrintable(printed));
        QVERIFY(noWaitCursor());

        // BadDebt is cleared first, otherwise the "Y" of the run before would hide a skipped
        // statement that fails to set it.
        QVERIFY(run(QStringLiteral("UPDATE Owner SET BadDebt='' WHERE AccountNumber=42")));
        DialogSeam::clearHistory();
        script().documents.clear();
        script().answers = {0}; // "&Yes": skip it
        utils->processStatement(true, false);
        QCOMPARE(shown().size(), 1);
        QVERIFY(script().documents.isEmpty());
        QCOMPARE(text(value(QStringLiteral("SELECT BadDebt FROM Owner WHERE AccountNumber=42"))), QStringLiteral("Y"));
        QVERIFY(noWaitCursor());

        // A payment that covers the old debt exactly: no hand-over; a handed-over account gets
        // no automatic statement at all.
        QVERIFY(journal(42, QStringLiteral("R"), QStringLiteral("2024-03-02"), QStringLiteral("-100.00"), 6));
        DialogSeam::clearHistory();
        script().documents.clear();
        utils->processStatement(true, false);
        QVERIFY(shown().isEmpty());
        QCOMPARE(script().documents.size(), 1);
        QCOMPARE(script().documents.first().head.attribute(QStringLiteral("type")), QStringLiteral("Statement"));
        // HandOver is the flag that silences an account: no document and no question, although
        // 50.00 is still owed.
        QVERIFY(run(QStringLiteral("UPDATE Owner SET HandOver='Y' WHERE AccountNumber=42")));
        script().documents.clear();
        utils->processStatement(true, false);
        QVERIFY(script().documents.isEmpty());
        QVERIFY(shown().isEmpty());
        QVERIFY(noWaitCursor());
    }

    // Every way out: no client, the months dialog cancelled, the scratch copy failing, the
    // Tools page's question on a settled account. No wait cursor, no scratch table, nothing
    // handed to the engine.
    void waysOut_data() { addDialectRows(); }
    // The parts run from the earliest way out to the latest. The failing copy comes last because
    // it drops a table that every statement on this database would need.
    void waysOut()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(ledger42());

        // With no client there is no balance, which counts as settled. The question about a
        // historic statement therefore comes first, and the missing client is reported only after
        // "&Yes".
        utils->setDetails(-1, 0);
        script().answers = {0}; // "&Yes" to the historic statement
        utils->accountStatement();
        QCOMPARE(captions(), QStringList({"Statement: Account settled, do you want a historic statement ?",
                                          "Clinova Error: You have not selected a valid client."}));
        DialogSeam::clearHistory();
        // "&No" ends it at the question, before the client is looked at, so the error box does not
        // follow.
        script().answers = {1};
        utils->accountStatement();
        QCOMPARE(captions().size(), 1);

        // Client 42 owes 350.00, so accountStatement() goes straight to the months.
        utils->setDetails(42, 0);
        DialogSeam::clearHistory();
        utils->accountStatement(); // owing: no question; the months dialog is cancelled
        QVERIFY(captions().isEmpty());
        QCOMPARE(shown(QStringLiteral("getInt")).size(), 1);
        QCOMPARE(shown(QStringLiteral("getInt")).first().text, QStringLiteral("Enter Months."));
        QVERIFY(script().documents.isEmpty());
        QVERIFY(noWaitCursor());

        // The scratch copy cannot be made: the run stops like a failed statement.
        QVERIFY(run(QStringLiteral("DROP TABLE InvoiceItem")));
        DialogSeam::clearHistory();
        utils->processStatement(false, false);
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first().icon, QMessageBox::Warning);
        QVERIFY(script().documents.isEmpty());
        QVERIFY(noScratchTable());
        QVERIFY(noWaitCursor());
    }

    // Interest in March 2024 at 2 %: 1.00 on the 30-day bucket (50), 4.04 on the 60-day
    // bucket (100), one "IA" row of 5.04 on 29 February. A second statement the same day
    // leaves one of each; a payment since lowers the charge in place.
    void interest_data() { addDialectRows(); }
    // Interest is charged up to the end of the previous month, so on 20 March age is counted to 29
    // February: the invoices are 76, 50 and 29 days old. The figures fit 50 x 2 % = 1.00 and (100
    // + 1.00) x 4 % = 4.04, where the older bucket also bears interest on the younger one's
    // charge. This is not plain compounding, as the lower charge further down shows.
    void interest()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        settings->setValue(QStringLiteral("/Global/ArrearsInterest"), QStringLiteral("2"));
        QVERIFY(owner(42));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2023-12-15"), QStringLiteral("100.00"), 10));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-01-10"), QStringLiteral("50.00"), 11));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-01-31"), QStringLiteral("70.00"), 12)); // not yet 30 days
        utils->setDetails(42, 0);
        utils->processStatement(false, false);
        QVERIFY(shown().isEmpty());

        // Lists the rows of Interest first and the "IA" rows of the journal after them. With one
        // of each, first() is the split by age and last() the booked total, which the checks below
        // count on. A duplicate of either would make the list longer than two.
        auto interestRows = [] {
            QList<QStringList> rows;
            QSqlQuery q;
            q.exec(QStringLiteral("SELECT MyDate,D30,D60,D90,D120 FROM Interest WHERE AccountNumber=42"));
            while (q.next())
                rows << QStringList{day(q.value(0)), money(q.value(1)), money(q.value(2)), money(q.value(3)), money(q.value(4))};
            q.exec(QStringLiteral("SELECT MyDate,Amount,Status,Satellite,MyNumber FROM Journal WHERE Description='IA'"));
            while (q.next())
                rows << QStringList{day(q.value(0)), money(q.value(1)), text(q.value(2)), text(q.value(3)),
                                    QString::number(q.value(4).toInt())};
            return rows;
        };
        QCOMPARE(interestRows(), QList<QStringList>({{"2024-02-29", "1.00", "4.04", "0.00", "0.00"},
                                                     {"2024-02-29", "5.04", "C", "N", "-1"}}));
        // The statement shows it and counts it.
        const Doc d = script().documents.last();
        // The charge is dated 29 February, inside the period that starts on 20 February, so it has
        // a line of its own and is not hidden in the opening balance.
        bool shownLine = false;
        for (const QDomElement& e : d.items)
            if (e.attribute(QStringLiteral("description")) == QLatin1String("INTEREST ON ARREARS"))
                shownLine = e.attribute(QStringLiteral("debit")) == QLatin1String("5.04")
                    && e.attribute(QStringLiteral("date")) == QLatin1String("2024-02-29")
                    && e.attribute(QStringLiteral("bgcolor")) == utils->redBg;
        QVERIFY(shownLine);
        // 100 + 50 + 70 + 5.04 = 225.04: the new charge is booked before the balance is taken, so
        // it is already in this statement.
        QCOMPARE(d.tail.attribute(QStringLiteral("total")), QStringLiteral("225.04"));

        utils->processStatement(false, false);
        // The rerun replaces the rows and takes the number -1 again. A number that moved on would
        // make one charge look like two different documents.
        QCOMPARE(interestRows().size(), 2);
        QCOMPARE(interestRows().last().last(), QStringLiteral("-1"));

        // 50 paid since: 50 in each bucket, 1.00 + 2.04.
        QVERIFY(journal(42, QStringLiteral("R"), QStringLiteral("2024-03-10"), QStringLiteral("-50.00"), 5));
        utils->processStatement(false, false);
        QCOMPARE(interestRows(), QList<QStringList>({{"2024-02-29", "1.00", "2.04", "0.00", "0.00"},
                                                     {"2024-02-29", "3.04", "C", "N", "-1"}}));
        QVERIFY(shown().isEmpty());

        // Paid up: nothing is charged and the month's rows stay.
        QVERIFY(journal(42, QStringLiteral("R"), QStringLiteral("2024-03-11"), QStringLiteral("-100.00"), 6));
        utils->processStatement(false, false);
        QCOMPARE(interestRows().size(), 2);
        QCOMPARE(interestRows().last().at(1), QStringLiteral("3.04"));

        // No interest for an account that bears none.
        QVERIFY(run(QStringLiteral("DELETE FROM Interest")));
        // Removing the receipts brings the arrears of 150 back, so Interest='N' is the one reason
        // left for the empty result.
        QVERIFY(run(QStringLiteral("DELETE FROM Journal WHERE Description IN ('IA','R')")));
        QVERIFY(run(QStringLiteral("UPDATE Owner SET Interest='N' WHERE AccountNumber=42")));
        utils->processStatement(false, false);
        QVERIFY(interestRows().isEmpty());
        QVERIFY(noWaitCursor());
    }

    // Many accounts and months side by side: every "IA" row its own negative number, each
    // month's replacement keeping its own.
    void interestSideBySide_data() { addDialectRows(); }
    // Three accounts in three runs. The last two runs fall in the same month and both charge the
    // end of March, so they have to give one set of rows and not two.
    void interestSideBySide()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        settings->setValue(QStringLiteral("/Global/ArrearsInterest"), QStringLiteral("1.5"));
        for (int account = 50; account < 53; ++account) {
            QVERIFY(owner(account));
            QVERIFY(journal(account, QStringLiteral("I"), QStringLiteral("2024-01-05"), QStringLiteral("200.00"), account));
        }
        for (const QDate& today : {QDate(2024, 3, 20), QDate(2024, 4, 2), QDate(2024, 4, 20)}) {
            // Moving the clock is what changes the month; processInterest() takes its date from
            // there and its client from setDetails().
            Clock::set(QDateTime(today, QTime(10, 0)));
            for (int account = 50; account < 53; ++account) {
                utils->setDetails(account, 0);
                utils->processInterest();
            }
        }
        QVERIFY2(shown().isEmpty(), qPrintable(captions().join(QLatin1Char('\n'))));
        QSqlQuery q;
        // The numbers count downwards from -1, so descending order lists the rows in the order
        // they were booked.
        QVERIFY(q.exec(QStringLiteral("SELECT AccountNumber,MyDate,MyNumber,Amount FROM Journal WHERE Description='IA' "
                                      "ORDER BY MyNumber DESC")));
        QList<QStringList> rows;
        while (q.next())
            rows << QStringList{QString::number(q.value(0).toInt()), day(q.value(1)), QString::number(q.value(2).toInt()),
                                money(q.value(3))};
        // March: 3.00 on 200 one month old; April: 6.00 on 200 two months old.
        QCOMPARE(rows, QList<QStringList>({{"50", "2024-02-29", "-1", "3.00"},
                                           {"51", "2024-02-29", "-2", "3.00"},
                                           {"52", "2024-02-29", "-3", "3.00"},
                                           {"50", "2024-03-31", "-4", "6.00"},
                                           {"51", "2024-03-31", "-5", "6.00"},
                                           {"52", "2024-03-31", "-6", "6.00"}}));
        // Three accounts times two months; a replacement that only added rows would give 9.
        QCOMPARE(count(QStringLiteral("Interest")), 6);
    }

    // A failing write rolls the month's replacement back: the earlier rows stay, the error is
    // shown once, no wait cursor is left.
    void interestFailureKeepsRows_data() { addDialectRows(); }
    // The payment after the first charge matters: a new calculation would give 2.04 and 3.04, so
    // the old 4.04 and 5.04 prove that nothing of the second attempt was kept.
    void interestFailureKeepsRows()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        settings->setValue(QStringLiteral("/Global/ArrearsInterest"), QStringLiteral("2"));
        QVERIFY(owner(42));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2023-12-15"), QStringLiteral("100.00"), 10));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-01-10"), QStringLiteral("50.00"), 11));
        utils->setDetails(42, 0);
        utils->processInterest();
        QVERIFY(journal(42, QStringLiteral("R"), QStringLiteral("2024-03-10"), QStringLiteral("-50.00"), 5));
        // Makes the database refuse inserts into Journal from here on. It has to come after the
        // receipt above, which is such an insert itself.
        QVERIFY(runAll(refuse(TestDb::Dialect(dialect), QStringLiteral("INSERT"), QStringLiteral("Journal"))));
        utils->processStatement(false, false);
        QCOMPARE(shown().size(), 1);
        QVERIFY2(shown().first().text.contains(QLatin1String("refused by test")), qPrintable(shown().first().text));
        QCOMPARE(script().documents.size(), 1); // the statement goes on
        // This row is in a table whose writes are not refused. It still has the old amount, so the
        // two tables are replaced together in one transaction.
        QCOMPARE(money(value(QStringLiteral("SELECT D60 FROM Interest WHERE AccountNumber=42"))), QStringLiteral("4.04"));
        QCOMPARE(count(QStringLiteral("Interest")), 1);
        QCOMPARE(money(value(QStringLiteral("SELECT Amount FROM Journal WHERE Description='IA'"))), QStringLiteral("5.04"));
        QCOMPARE(value(QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='IA'")).toInt(), -1);
        QVERIFY(noWaitCursor());
    }

    // Two stations at once on MariaDB: the number another station took meanwhile is refused
    // by the key, and the transaction runs again with the next one.
    void interestClash()
    {
        // Runs on MariaDB alone, so it has no data rows.
        TestDb db;
        ACCOUNTS_START(db, TestDb::MySQL, QDate(2024, 3, 20));
        settings->setValue(QStringLiteral("/Global/ArrearsInterest"), QStringLiteral("2"));
        QVERIFY(owner(42));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-01-10"), QStringLiteral("50.00"), 11));
        QSqlDatabase other = db.database();
        // Counts the injected rows. The transaction sends the same DELETE again when it is
        // repeated; without the counter a second insert of -1 would be tried and refused by the
        // key.
        int injected = 0;
        // The hook sees the statements on their way to the database, and the delete from Interest
        // marks the point where the month's replacement is under way. The foreign row is written
        // with a plain QSqlQuery on the other connection. QVERIFY in here leaves just the lambda,
        // not the test.
        Db::setStatementHook([&](const QString& sql) {
            if (injected == 0 && sql.startsWith(QLatin1String("DELETE FROM Interest"))) {
                ++injected;
                QSqlQuery q(other);
                QVERIFY(q.exec(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber) "
                                              "VALUES (77,'IA','2024-02-29',1.00,-1)")));
            }
        });
        utils->setDetails(42, 0);
        utils->processInterest();
        // The hook refers to local variables of this function, so it is taken off before the first
        // check that could return early.
        Db::setStatementHook(nullptr);
        // Without this check the test could pass with no clash at all, for instance if the wording
        // of the DELETE changed.
        QCOMPARE(injected, 1);
        QVERIFY2(shown().isEmpty(), qPrintable(captions().join(QLatin1Char('\n'))));
        // The other station holds -1, so this account's charge ends on -2, the next number down,
        // and the user sees no message.
        QCOMPARE(value(QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='IA' AND AccountNumber=42")).toInt(), -2);
        QCOMPARE(count(QStringLiteral("Interest")), 1);
    }

    // The mail run: the 19th is a mid-month run, the 20th a month-end run; more than 1.00
    // owed; handed-over accounts never; closed previews count as done.
    void mailRunCycles_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("dayOfMonth");
        QTest::addColumn<QStringList>("accounts");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            // 63 and 64 are in both runs: a cycle that is neither "M" nor "E", blank or otherwise,
            // puts an account in both. "M" joins on the 19th and "E" on the 20th.
            QTest::addRow("%s 19th", d.first) << int(d.second) << 19 << QStringList{"61", "63", "64"};
            QTest::addRow("%s 20th", d.first) << int(d.second) << 20 << QStringList{"60", "63", "64"};
        }
    }
    void mailRunCycles()
    {
        QFETCH(int, dialect);
        QFETCH(int, dayOfMonth);
        QFETCH(QStringList, accounts);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, dayOfMonth));
        // Surnames give the order: 64 Adams, 63 Brown, 60 Cole, 61 Dean, 62 Eve, 65 Ford, 66 Gray.
        const struct {
            int account;
            const char* surname;
            const char* cycle;
            const char* handOver;
            const char* owed;
        } rows[] = {{60, "Cole", "E", "N", "1.01"}, {61, "Dean", "M", "N", "20.00"}, {62, "Eve", "E", "N", "1.00"},
                    {63, "Brown", "", "N", "5.00"}, {64, "Adams", "X", "N", "8.00"},  {65, "Ford", "M", "Y", "90.00"},
                    {66, "Gray", "M", "N", "-5.00"}};
        for (const auto& r : rows) {
            Client c;
            c.account = r.account;
            c.surname = QLatin1String(r.surname);
            c.statement = QLatin1String(r.cycle);
            c.handOver = QLatin1String(r.handOver);
            QVERIFY(owner(c));
            QVERIFY(journal(r.account, QStringLiteral("I"), QStringLiteral("2024-03-01"), QLatin1String(r.owed), r.account));
        }
        script().answers = {0, 1}; // "&Yes", "Pre&view"
        script().onPreview = previewClosed;
        utils->mailStatements();
        QStringList done;
        for (const Doc& d : script().documents)
            done << d.head.attribute(QStringLiteral("acc"));
        // The expected accounts are listed by number; read backwards they are in surname order,
        // Adams, Brown and then Cole or Dean.
        QCOMPARE(done, QStringList({accounts.at(2), accounts.at(1), accounts.at(0)}));
        const QString kind = dayOfMonth == 19 ? QStringLiteral("Mid Month") : QStringLiteral("Month End");
        QCOMPARE(captions(), QStringList({"Mail Statements " + kind
                                              + ": Confirm that you wish to print statements for mailing\nThis may take a few "
                                                "minutes",
                                          "Clinova - Mail Statements: Please select the mode for statements",
                                          "Mail Statements: Operation completed"}));
        QCOMPARE(shown().at(1).buttons, QStringList({"&Print", "Pre&view", "&Cancel"}));
        // The run selects one account after another and leaves the last one selected, which by
        // surname is Cole or Dean.
        QCOMPARE(utils->getAccountNumber(), accounts.at(0).toInt());
        QVERIFY(noWaitCursor());
    }

    // Print mode: each statement printed by the mail printer without a preview, read back
    // from the PDF; cancelling either question prints nothing.
    void mailRunPrints_data() { addDialectRows(); }
    // The 25th makes this a month-end run. Botha has the higher account number but the earlier
    // surname, so the first PDF has to be hers.
    void mailRunPrints()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 25));
        QVERIFY(owner(70, QStringLiteral("Naidoo")));
        QVERIFY(owner(71, QStringLiteral("Botha")));
        QVERIFY(journal(70, QStringLiteral("I"), QStringLiteral("2024-03-05"), QStringLiteral("1234.50"), 700));
        QVERIFY(journal(71, QStringLiteral("I"), QStringLiteral("2024-03-06"), QStringLiteral("99.95"), 710));

        // The replies are button indices: 1 is "&No" at the confirmation; 0 and 2 are "&Yes" and
        // then "&Cancel" at the choice of mode.
        script().answers = {1};
        utils->mailStatements();
        QCOMPARE(captions().last(), QStringLiteral("Mail Statements: Operation cancelled"));
        DialogSeam::clearHistory();
        script().answers = {0, 2};
        utils->mailStatements();
        QCOMPARE(captions().last(), QStringLiteral("Clinova - Mail Statements: Operation cancelled"));
        QVERIFY(script().documents.isEmpty());

        QTemporaryDir out;
        DocPrint* engine = utils->docPrint;
        engine->mailPrinter->setOutputFormat(QPrinter::PdfFormat);
        QStringList files;
        // The observer gets the XML of a statement before it is printed, which is the moment to
        // give the printer a new file name. With one fixed name the second statement would
        // overwrite the first. It also collects the parsed documents.
        AccountXml::setObserver([&](const QString& xml) {
            script().documents << parse(xml);
            files << out.filePath(QStringLiteral("statement%1.pdf").arg(files.size()));
            engine->mailPrinter->setOutputFileName(files.last());
        });
        DialogSeam::clearHistory();
        // "&Yes", then "&Print", which sends the statements to the mail printer.
        script().answers = {0, 0};
        utils->mailStatements();
        QCOMPARE(files.size(), 2);
        QCOMPARE(shown(QStringLiteral("dialog")).size(), 0); // no preview was shown
        const QString first = pdfText(files.at(0));
        const QString second = pdfText(files.at(1));
        QVERIFY2(first.contains(QStringLiteral("Statement of Account")) && first.contains(QStringLiteral("Botha"))
                     && first.contains(QStringLiteral("99.95")),
                 qPrintable(first));
        QVERIFY2(second.contains(QStringLiteral("Naidoo")) && second.contains(QStringLiteral("1234.50")), qPrintable(second));
        QCOMPARE(captions().last(), QStringLiteral("Mail Statements: Operation completed"));
        QVERIFY(noWaitCursor());
    }
};

// Provides main() for this test class. As the class with Q_OBJECT is declared in a .cpp file, the
// moc output has to be included after it, or the build fails at linking.
CLINOVA_TEST_MAIN(TestStatement)
#include "tst_statement.moc"

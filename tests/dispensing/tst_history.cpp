// The account history page and the voids on real widgets (offscreen) over each dialect: the
// lists of each period, the views through the real document engine (concatenated invoices read
// back from its preview), pulling a quote into a real dispense page, the right to void, the voids
// of invoices, returns and receipts in one transaction, and the invoice search. Dialogs are
// answered through the seam.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "accounthistory.h"
#include "clock.h"
#include "dbtransaction.h"
#include "docprint.h"
#include "historyfixture.h"
#include "invoice.h"
#include "ledgervoid.h"
#include "money.h"

using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;
using namespace HistoryFixture;
using DispenseFixture::messages;

// Drives the account history page and the voids behind it against a seeded database: the four
// lists per period, the document views, the pull of a quote, the voids and the invoice search.
// start sets up the practice, client 42 with patient 420 and a fixed clock, then installs a
// responder that answers dialogs from queues. A test queues its answers before it acts, then reads
// back the previews, the recorded dialogs, the ledger codes and the stock. A void called on utils
// needs voidRight just before it, because the right serves for one attempt. init empties the
// queues before each run, and cleanup checks that no dialog appeared inside a transaction.
class TestHistory : public QObject {
    Q_OBJECT

    QVariantList answers; // message boxes in order (button text or index); then the escape button
    QVariantList texts; // text inputs in order; an invalid value is Cancel
    QVariantList ints; // number inputs in order; an invalid value is Cancel
    int preview = 0; // the document preview: 0 closed, 1 processed
    QStringList previews; // "type|preview text" of each preview shown
    // Once set it stays set until the next init, so one dialog inside a transaction fails the run
    // even if later dialogs were in order.
    bool dialogInTransaction = false;

    // Answers each dialog in the user's place. A document dialog has its type and text recorded
    // and returns the value of preview, any other dialog returns 0, and messages and inputs take
    // the next entry of their own queue. The order of answers therefore matters within a kind, not
    // between kinds.
    void useSeam()
    {
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            // Checked before the kind is looked at, so messages, inputs and previews all count. A
            // dialog that waits for the user inside a transaction would keep its locks for all
            // that time.
            if (Db::inTransaction(QSqlDatabase::database()))
                dialogInTransaction = true;
            if (r.kind == QLatin1String("dialog")) {
                if (auto* engine = qobject_cast<DocPrint*>(r.object)) {
                    previews << engine->currentDocumentType() + QLatin1Char('|') + engine->previewText();
                    return preview;
                }
                return 0;
            }
            QVariantList* queue = r.kind == QLatin1String("message") ? &answers
                : r.kind == QLatin1String("getText")                 ? &texts
                : r.kind == QLatin1String("getInt")                  ? &ints
                                                                     : nullptr;
            // An exhausted queue gives an invalid value, which means Cancel for an input and the
            // escape button for a message. A test that queues nothing is thus testing the user who
            // backs out.
            return queue && !queue->isEmpty() ? queue->takeFirst() : QVariant();
        });
    }

    // The input dialogs shown so far: "caption|label".
    static QStringList inputs()
    {
        QStringList shown;
        // The prefix matches getText and getInt and leaves messages and document dialogs out. The
        // list reaches back to the last clearHistory, so a test that counts inputs has to clear
        // first.
        for (const DialogSeam::Record& r : DialogSeam::history())
            if (r.kind.startsWith(QLatin1String("get")))
                shown << r.caption + QLatin1Char('|') + r.text;
        return shown;
    }

    bool start(TestDb& db)
    {
        QString why;
        // The steps run in this order and the first failure skips the rest. The admin code is
        // stored here because the page's voids ask for it when the user is not the administrator.
        if (!ClientDocFixture::start(db, &why) || !DispenseFixture::practice() || !adminCode()) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        // The view tests read a document from its preview, so both printers are set to show one.
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
        // The vet is not the administrator, so a void from the page asks for the override code
        // until a test changes the login to admin.
        utils->login = DispenseFixture::vet();
        utils->setDetails(42, 420);
        // The periods are counted from this date. Its week begins on Sunday 2024-05-12, its month
        // ends on 2024-05-31.
        Clock::set(QDateTime(QDate(2024, 5, 15), QTime(10, 0))); // a Wednesday
        useSeam();
        return true;
    }

    // A list as text, one row each: number, date, amount[, receipt #][, "grey"].
    static QStringList rows(const QTreeWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // The cast is not checked at run time, so this helper may only be given lists whose
            // rows are OvListItem objects.
            const auto* row = static_cast<const OvListItem*>(list->topLevelItem(i));
            QStringList columns;
            // Empty columns are left out: an open invoice reads "99 2024-05-15 5.00", and a paid
            // one ends with its receipt, as in "102 2024-05-12 60.00 55".
            for (int c = 0; c < list->columnCount(); ++c)
                if (!row->text(c).isEmpty())
                    columns << row->text(c);
            const bool selectable = row->flags() & Qt::ItemIsSelectable;
            // A void row must be both unselectable and drawn in look 1. When only one of the two
            // holds, the row gets a text that no expected list contains, so the comparison fails.
            if (!selectable && row->getAltVisual() == 1)
                columns << QStringLiteral("grey");
            else if (!selectable || row->getAltVisual() != 0)
                columns << QStringLiteral("(mixed state)");
            texts << columns.join(QLatin1Char(' '));
        }
        return texts;
    }

    // Finds a row by the exact number in its first column. A number that is not listed gives null,
    // which setCurrentItem takes as "no current row", so a test must choose a period that lists
    // the document.
    static QTreeWidgetItem* rowOf(QTreeWidget* list, int number)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QString::number(number))
                return list->topLevelItem(i);
        return nullptr;
    }

    // The ledger codes of a document number, sorted.
    static QString code(int number)
    {
        // One number can have several ledger rows, so their codes are joined with commas. A result
        // of plain "VI" therefore also shows that no "I" row was left beside it.
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT Description FROM Journal WHERE MyNumber=? ORDER BY Description"));
        q.addBindValue(number);
        QStringList codes;
        if (q.exec())
            while (q.next())
                codes << Utility::storedText(q.value(0)).trimmed();
        return codes.join(QLatin1Char(','));
    }

    // The code is part of the search because a void changes it: invoice 120 is found as "I" before
    // its void and as "VI" afterwards.
    static int crossRef(int account, int number, const char* code)
    {
        return value(QStringLiteral("SELECT CrossRef FROM Journal WHERE AccountNumber=? AND MyNumber=? AND Description=?"),
            {account, number, QLatin1String(code)})
            .toInt();
    }

    static double stock(const char* table, const char* code)
    {
        return DispenseFixture::stock(QLatin1String(table), QLatin1String(code));
    }

    // The ledger of the period tests (account 42, and one row of account 43 for each kind).
    static bool ledger()
    {
        // A crossRef of 0 marks an invoice as open; another number names the receipt that paid it.
        struct Row {
            int account;
            const char* code;
            int number;
            const char* date;
            const char* amount;
            int crossRef;
            const char* status;
        };
        // The dates sit on both sides of each limit: 103 and 102 at the start of the week, 108 and
        // 109 at the end of the month, 111 and 110 at the end of the year. Those invoices are
        // paid, because an open one is listed in every period and would tell nothing about dates.
        // The IA and CR rows belong to none of the four lists.
        const Row rows[] = {
            {42, "I", 99, "2024-05-15", "5.00", 0, ""},
            {42, "I", 100, "2024-05-15", "100.00", 0, ""},
            {42, "I", 101, "2019-03-01", "80.00", 0, ""}, // open since 2019
            {42, "I", 102, "2024-05-12", "60.00", 55, ""}, // the Sunday before
            {42, "I", 103, "2024-05-11", "40.00", 55, ""}, // the Saturday before
            {42, "VI", 104, "2024-05-15", "25.00", 0, ""},
            {42, "I", 105, "2023-12-31", "30.00", 57, ""},
            {42, "I", 106, "2024-05-15", "20.00", 58, "R"}, // Status "R": never
            {42, "I", 107, "2020-01-01", "15.00", 0, "P"}, // open whatever its status
            {42, "I", 108, "2024-05-31", "12.00", 59, ""},
            {42, "I", 109, "2024-06-01", "11.00", 59, ""},
            {42, "I", 110, "2025-01-01", "9.00", 59, ""},
            {42, "I", 111, "2024-12-31", "8.00", 59, "P"},
            {42, "R", 55, "2024-05-15", "-100.00", 0, ""},
            {42, "VR", 56, "2024-05-14", "-20.00", 0, ""},
            {42, "R", 57, "2024-01-02", "-30.00", 0, "P"},
            {42, "Q", 200, "2024-04-02", "70.00", 0, ""},
            {42, "RF", 300, "2024-05-13", "-10.00", 0, ""},
            {42, "VF", 301, "2024-05-15", "-5.00", 0, ""},
            {42, "IA", 400, "2024-05-15", "2.50", 0, ""},
            {42, "CR", 0, "2024-05-15", "0.00", 0, ""},
            {43, "I", 150, "2024-05-15", "1.00", 0, ""},
            {43, "R", 60, "2024-05-15", "-1.00", 0, ""},
            {43, "Q", 201, "2024-05-15", "1.00", 0, ""},
            {43, "RF", 302, "2024-05-15", "-1.00", 0, ""},
        };
        // The first insert that fails ends the seeding, and the QVERIFY around the call then stops
        // the test.
        for (const Row& r : rows)
            if (!journal(r.account, r.code, r.number, r.date, r.amount, r.crossRef, r.status))
                return false;
        return true;
    }

    // Invoice 120 (2 x Goods G1, 1 x Consult C1, a remarks line, a notes line and a line of a
    // category that names no table) and return 130 (-1 x Medication M1), both posted.
    static bool postedDocuments()
    {
        // The priced lines of invoice 120 add up to its ledger amount: 45.00 + 300.00 = 345.00.
        // The Bogus line has quantity 4, so a void that wrongly acted on it would have something
        // to move.
        return invoice(120, 42, 420, "2024-05-10") && line(120, "Goods", "G1", "2", "45.00", "DOG FOOD 5KG")
            && line(120, "Consult", "C1", "1", "300.00", "CONSULTATION") && line(120, "Remarks", "", "0", "0", "Take with food")
            && line(120, "Notes", "", "0", "0", "Nervous dog") && line(120, "Bogus", "X1", "4", "0", "Unknown category")
            && journal(42, "I", 120, "2024-05-10", "345.00") && invoice(130, 42, 420, "2024-05-11")
            && line(130, "Medication", "M1", "-1", "-12.34", "AMOXICILLIN 250MG") && journal(42, "RF", 130, "2024-05-11", "-12.34");
    }

private slots:
    // Runs before each test function and each of its data rows, so answers left over from one row
    // cannot answer the dialogs of the next.
    void init()
    {
        answers.clear();
        texts.clear();
        ints.clear();
        preview = 0;
        previews.clear();
        dialogInTransaction = false;
    }
    void cleanup()
    {
        // The responder can only note the fault while the page's code is running; the verdict is
        // given here, for every test alike.
        QVERIFY(!dialogInTransaction);
        // The hook set in voidInvoiceAndReturn writes to a list that lived in that function. Left
        // in place, the next statement would write to a destroyed object.
        Db::setStatementHook(nullptr);
        // The fixed date is global, so it must not outlive the test that set it.
        Clock::reset();
        ClientDocFixture::release();
    }

    // ---- the form ----

    void form()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        Invoice page;
        QCOMPARE(page.objectName(), QStringLiteral("InvoiceGui"));
        // A name given to the constructor replaces the default object name.
        QCOMPARE(Invoice(nullptr, "History").objectName(), QStringLiteral("History"));
        QCOMPARE(page.windowTitle(), QStringLiteral("Form1"));
        QVERIFY(page.width() >= 874 && page.height() >= 255);
        auto headers = [](QTreeWidget* list) {
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c)
                texts << list->headerItem()->text(c);
            return texts.join(QLatin1Char('|'));
        };
        QCOMPARE(headers(page.InvoiceListView), QStringLiteral("Invoice #|Date|Amount|Receipt #"));
        QCOMPARE(headers(page.ReceiptListView), QStringLiteral("Receipt #|Date|Amount"));
        QCOMPARE(headers(page.QuoteListView), QStringLiteral("Quote #|Date|Amount"));
        QCOMPARE(headers(page.ReturnListView), QStringLiteral("Return #|Date|Amount"));
        QCOMPARE(page.InvoiceListView->palette().color(QPalette::Base), QColor(255, 205, 205));
        QCOMPARE(page.ReceiptListView->palette().color(QPalette::Base), QColor(211, 255, 219));
        QCOMPARE(page.QuoteListView->palette().color(QPalette::Base), QColor(174, 231, 255));
        QCOMPARE(page.ReturnListView->palette().color(QPalette::Base), QColor(242, 228, 255));
        for (QTreeWidget* list : {page.InvoiceListView, page.ReceiptListView, page.QuoteListView, page.ReturnListView}) {
            QVERIFY(list->allColumnsShowFocus());
            // Rows are in ascending order of their number. The comparisons of whole lists and the
            // order of concatenated invoices in views() depend on it.
            QCOMPARE(list->sortColumn(), 0);
            QCOMPARE(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        }
        // The buttons in their column, top to bottom, bold, with their palettes.
        const QList<QPair<QPushButton*, const QPalette*>> buttons{{page.ViewInvoiceButton, &utils->pinkPalette},
            {page.ViewReceiptButton, &utils->lightGreenPalette}, {page.ViewQuoteButton, &utils->lightBluePalette},
            {page.PullQuoteButton, &utils->bluePalette}, {page.ViewReturnButton, &utils->lilacPalette},
            {page.VoidRetButton, &utils->redPalette}, {page.VoidButton, &utils->redPalette}, {page.VoidIButton, &utils->redPalette}};
        QStringList captions;
        // The position in this list is also the expected position in the layout, so a button that
        // is added or moved has to change here in the same place.
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(page.layout2->indexOf(buttons.at(i).first), i);
            QVERIFY(buttons.at(i).first->font().bold());
            // Only the colour of the button text is compared, not the whole palette.
            QCOMPARE(buttons.at(i).first->palette().color(QPalette::ButtonText),
                buttons.at(i).second->color(QPalette::ButtonText));
            captions << buttons.at(i).first->text();
        }
        QCOMPARE(captions.join(QLatin1Char('|')),
            QStringLiteral("View Invoice|View Receipt|View Quote|Pull Quote|View Return|Void Return|Void Receipt|Void Invoice"));
        QCOMPARE(page.PullQuoteButton->toolTip(), QStringLiteral("<em>Pull</em> the selected quote into the Sales editor"));
        // The eight buttons fill positions 0 to 7, so the label and the period box follow at 8 and
        // 9.
        QCOMPARE(page.layout2->indexOf(page.textLabel1_3_3), 8);
        QCOMPARE(page.layout2->indexOf(page.HistoryComboBox), 9);
        QCOMPARE(page.textLabel1_3_3->text(), QStringLiteral("History Over"));
        QStringList periods;
        for (int i = 0; i < page.HistoryComboBox->count(); ++i)
            periods << page.HistoryComboBox->itemText(i);
        QCOMPARE(periods.join(QLatin1Char('|')), QStringLiteral("Today|This Week|This Month|This Year|Forever"));
        QCOMPARE(page.HistoryComboBox->currentIndex(), 0);
        // A language change keeps the chosen period.
        page.HistoryComboBox->setCurrentIndex(3);
        page.languageChange();
        // The entries are set again in the new language: still five, not ten, and the index is put
        // back after the refill.
        QCOMPARE(page.HistoryComboBox->count(), 5);
        QCOMPARE(page.HistoryComboBox->currentIndex(), 3);
        // Multi-selection follows the check box.
        QCOMPARE(page.checkBox1->text(), QStringLiteral("Enable Multi Selection"));
        QVERIFY(!page.checkBox1->isChecked());
        QCOMPARE(page.InvoiceListView->selectionMode(), QAbstractItemView::SingleSelection);
        page.checkBox1->setChecked(true);
        QCOMPARE(page.InvoiceListView->selectionMode(), QAbstractItemView::ExtendedSelection);
        page.checkBox1->setChecked(false);
        QCOMPARE(page.InvoiceListView->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // ---- the lists of each period ----

    void periods_data()
    {
        // Each case names the numbers expected in the four lists, separated by blanks; an empty
        // text means an empty list. Nine cases on three dialects give 27 rows.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("invoices");
        QTest::addColumn<QString>("receipts");
        QTest::addColumn<QString>("quotes");
        QTest::addColumn<QString>("returns");
        struct Case {
            const char* name;
            QDate today;
            int period;
            const char* invoices;
            const char* receipts;
            const char* quotes;
            const char* returns;
        };
        const QDate wednesday(2024, 5, 15);
        // Traced for "today" on the 15th: 99, 100 and the void 104 carry that date, 101 and 107
        // are older but open, and 106 is left out for its status "R". The week has no upper limit,
        // so 108 to 111 appear in it although they lie ahead. A Sunday still belongs to the week
        // begun seven days before: on the 19th the week starts on the 12th, on the 26th it starts
        // on the 19th.
        const Case cases[] = {
            {"today", wednesday, 0, "99 100 101 104 107", "55", "", "301"},
            {"week on a Wednesday", wednesday, 1, "99 100 101 102 104 107 108 109 110 111", "55 56", "", "300 301"},
            {"week on a Sunday", QDate(2024, 5, 19), 1, "99 100 101 102 104 107 108 109 110 111", "55 56", "", "300 301"},
            {"week on a Saturday", QDate(2024, 5, 18), 1, "99 100 101 102 104 107 108 109 110 111", "55 56", "", "300 301"},
            {"week on the next Sunday", QDate(2024, 5, 26), 1, "99 100 101 107 108 109 110 111", "", "", ""},
            {"month", wednesday, 2, "99 100 101 102 103 104 107 108", "55 56", "", "300 301"},
            {"year", wednesday, 3, "99 100 101 102 103 104 107 108 109 111", "55 56 57", "200", "300 301"},
            {"forever", wednesday, 4, "99 100 101 102 103 104 105 107 108 109 110 111", "55 56 57", "200", "300 301"},
            {"new year's day", QDate(2025, 1, 1), 0, "99 100 101 107 110", "", "", ""},
        };
        // The dialect travels as an int because the test column is declared with that type.
        for (int dialect : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            for (const Case& c : cases)
                QTest::addRow("%s, %s", qPrintable(TestDb::dialectName(TestDb::Dialect(dialect))), c.name)
                    << dialect << c.today << c.period << QString::fromLatin1(c.invoices) << QString::fromLatin1(c.receipts)
                    << QString::fromLatin1(c.quotes) << QString::fromLatin1(c.returns);
        }
    }
    void periods()
    {
        PRACTICE_START(db);
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QString, invoices);
        QFETCH(QString, receipts);
        QFETCH(QString, quotes);
        QFETCH(QString, returns);
        QVERIFY(ledger());
        // One minute before midnight: the period must follow from the date alone, whatever the
        // time of day.
        Clock::set(QDateTime(today, QTime(23, 59)));

        // What each row shows wherever it is listed.
        const QHash<int, QString> shown{{99, "99 2024-05-15 5.00"}, {100, "100 2024-05-15 100.00"},
            {101, "101 2019-03-01 80.00"}, {102, "102 2024-05-12 60.00 55"}, {103, "103 2024-05-11 40.00 55"},
            {104, "104 2024-05-15 25.00 grey"}, {105, "105 2023-12-31 30.00 57"}, {107, "107 2020-01-01 15.00"},
            {108, "108 2024-05-31 12.00 59"}, {109, "109 2024-06-01 11.00 59"}, {110, "110 2025-01-01 9.00 59"},
            {111, "111 2024-12-31 8.00 59"}, {55, "55 2024-05-15 100.00"}, {56, "56 2024-05-14 20.00 grey"},
            {57, "57 2024-01-02 30.00"}, {200, "200 2024-04-02 70.00"}, {300, "300 2024-05-13 -10.00"},
            {301, "301 2024-05-15 -5.00 grey"}};
        // Turns the numbers of a case into the rows they must show. Receipts are stored negative
        // and shown positive, so 55 with -100.00 reads "100.00", while returns keep their sign, as
        // in "-10.00" for 300. A number missing from the table gives an empty text, which matches
        // no row.
        auto expected = [&](const QString& numbers) {
            QStringList texts;
            for (const QString& n : numbers.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                texts << shown.value(n.toInt());
            return texts;
        };

        Invoice page;
        page.HistoryComboBox->setCurrentIndex(period);
        // Called directly, so the test does not depend on which signal of the box leads here.
        // fillInDetails has not run on this page yet; the lists show client 42 all the same.
        page.historyPeriod(period);
        QCOMPARE(rows(page.InvoiceListView), expected(invoices));
        QCOMPARE(rows(page.ReceiptListView), expected(receipts));
        QCOMPARE(rows(page.QuoteListView), expected(quotes));
        QCOMPARE(rows(page.ReturnListView), expected(returns));
        // A period without documents, such as the quotes of today, is an ordinary result and
        // brings no message.
        QVERIFY(messages().isEmpty());

        // Account -1 (no client): empty lists; clearAll empties them too.
        page.fillInDetails(-1);
        for (QTreeWidget* list : {page.InvoiceListView, page.ReceiptListView, page.QuoteListView, page.ReturnListView})
            QCOMPARE(list->topLevelItemCount(), 0);
        // The lists are filled again first, since clearAll on lists that are already empty would
        // prove nothing.
        page.fillInDetails(42);
        QVERIFY(page.InvoiceListView->topLevelItemCount() > 0);
        page.clearAll();
        QCOMPARE(page.InvoiceListView->topLevelItemCount() + page.ReceiptListView->topLevelItemCount(), 0);
    }

    // An open invoice is listed under "Today" until a receipt pays it; then only in its periods.
    void paidInvoiceLeavesToday_data() { addDialectRows(); }
    void paidInvoiceLeavesToday()
    {
        PRACTICE_START(db);
        // Dated almost five years before the test's clock, so only being open can bring it into
        // "Today".
        QVERIFY(journal(42, "I", 77, "2019-07-01", "50.00"));
        Invoice page;
        page.fillInDetails(42);
        QCOMPARE(rows(page.InvoiceListView), QStringList{QStringLiteral("77 2019-07-01 50.00")});
        // The link alone makes the invoice paid; there is no receipt 61 in the ledger, and the
        // page does not need one to list the invoice.
        QVERIFY(run(QStringLiteral("UPDATE Journal SET CrossRef=61 WHERE MyNumber=77")));
        page.fillInDetails(42);
        QCOMPARE(page.InvoiceListView->topLevelItemCount(), 0);
        page.HistoryComboBox->setCurrentIndex(AccountHistory::Forever);
        page.fillInDetails(42);
        QCOMPARE(rows(page.InvoiceListView), QStringList{QStringLiteral("77 2019-07-01 50.00 61")});
        // A failed statement shows the database's error and leaves the lists empty.
        QVERIFY(run(QStringLiteral("DROP TABLE Journal")));
        // The list held a row before this call, so the empty list below shows that old rows are
        // not kept when the read fails.
        page.fillInDetails(42);
        QCOMPARE(page.InvoiceListView->topLevelItemCount(), 0);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
    }

    // The date ranges take exactly the rows of the date texts they replace (MyDate LIKE
    // "yyyy-MM-dd%", "yyyy-MM-%", "yyyy-%", and MyDate >= the Sunday), on generated rows.
    void sameRowsAsDateTexts_data() { addDialectRows(); }
    void sameRowsAsDateTexts()
    {
        PRACTICE_START(db);
        // The fixed seed gives the same 400 rows on each run and each dialect, so a difference can
        // be reproduced.
        QRandomGenerator random(20240515);
        const char* codes[] = {"I", "VI", "R", "VR", "Q", "RF", "VF", "IA", "CR"};
        const char* statuses[] = {"", "P", "R"};
        // All rows go in with one transaction, and an insert that fails returns false and ends it.
        QVERIFY(Db::transact([&](DbWork& w) {
            for (int i = 1; i <= 400; ++i) {
                // bounded(760) gives 0 to 759, so the dates run from 2023-06-01 to 2025-06-29 and
                // surround every day tested below.
                const QDate date = QDate(2023, 6, 1).addDays(random.bounded(760));
                if (!w.exec(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Status,CrossRef) "
                                           "VALUES (?,?,?,'1.00',?,?,?)"),
                        {random.bounded(10) == 0 ? 43 : 42, QLatin1String(codes[random.bounded(9)]),
                            date.toString(Qt::ISODate), i, QLatin1String(statuses[random.bounded(3)]),
                            random.bounded(2) ? 0 : 7}))
                    return false;
            }
            return true;
        }));
        // PostgreSQL has no LIKE for a date column, so the date is turned into text first.
        const QString dateText = dialect == TestDb::PostgreSQL ? QStringLiteral("CAST(MyDate AS TEXT)") : QStringLiteral("MyDate");
        // Reduces a result to a sorted list of number and code, because neither statement is held
        // to an order here. Duplicates stay in the list, so a row returned twice is noticed.
        auto numbers = [](const QString& sql, const QVariantList& values) {
            QSqlQuery q;
            QStringList found;
            // The error text takes the place of the rows, so a statement that fails shows its
            // reason in the failed comparison and does not pass for an empty result.
            if (!DispenseStore::select(q, sql, values))
                return QStringList{q.lastError().text()};
            while (q.next())
                found << q.value(0).toString() + Utility::storedText(q.value(3)).trimmed();
            found.sort();
            return found;
        };
        // A day in midweek, a Sunday, the leap day, and the last and first day of a year. The week
        // of Wednesday 2025-01-01 starts on 2024-12-29 and so crosses the year.
        for (const QDate today : {QDate(2024, 5, 15), QDate(2024, 5, 19), QDate(2024, 2, 29), QDate(2024, 12, 31), QDate(2025, 1, 1)}) {
            // The order follows the period numbers 0 to 4, since the loop uses one index for both.
            // dayOfWeek is 7 on a Sunday, so 2024-05-19 goes back to 2024-05-12.
            const QString conditions[] = {
                QStringLiteral(" AND %1 LIKE '%2'").arg(dateText, today.toString(QStringLiteral("yyyy-MM-dd%"))),
                QStringLiteral(" AND MyDate >= '%1'").arg(today.addDays(-today.dayOfWeek()).toString(Qt::ISODate)),
                QStringLiteral(" AND %1 LIKE '%2'").arg(dateText, today.toString(QStringLiteral("yyyy-MM-%%"))),
                QStringLiteral(" AND %1 LIKE '%2'").arg(dateText, today.toString(QStringLiteral("yyyy-%%-%%"))),
                QString(),
            };
            for (int period = 0; period < 5; ++period) {
                // AND binds tighter than OR, so the part after OR is a condition of its own: open
                // invoices are found whatever their date and status. For that reason it has to
                // name the account again, or open invoices of account 43 would appear.
                const QString texts = QStringLiteral("SELECT MyNumber,MyDate,Amount,Description,CrossRef FROM Journal "
                                                     "WHERE Status != 'R' AND AccountNumber=42")
                    + conditions[period] + QStringLiteral(" OR (AccountNumber=42 AND Description='I' AND CrossRef='0')");
                QVariantList values;
                const QString ranges = AccountHistory::statement(42, AccountHistory::Period(period), today, &values);
                const QStringList expected = numbers(texts, {});
                // Two empty lists would be equal too, so the expected side must hold rows for the
                // comparison below to mean something.
                QVERIFY2(expected.size() > 0, qPrintable(texts));
                QCOMPARE(numbers(ranges, values), expected);
            }
        }
    }

    // ---- views ----

    void views()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        struct Doc {
            int number;
            const char* code;
            const char* description;
            const char* amount;
        };
        // Each document has its own description, by which the tests recognise it in the text of a
        // preview.
        const Doc docs[] = {{120, "I", "ALPHA BRUSH", "10.00"}, {121, "I", "BRAVO BOWL", "20.00"}, {122, "I", "CHARLIE COLLAR", "30.00"},
            {123, "VI", "DELTA DROPS", "40.00"}, {200, "Q", "QUOTED LEAD", "50.00"}, {300, "RF", "RETURNED TOY", "-60.00"}};
        for (const Doc& d : docs) {
            QVERIFY(invoice(d.number, 42, 420, "2024-05-15"));
            QVERIFY(line(d.number, "Goods", "G4", "1", d.amount, d.description));
            QVERIFY(journal(42, d.code, d.number, "2024-05-15", d.amount));
        }
        QVERIFY(receipt(55, 42, "2024-05-15", "100.00") && journal(42, "R", 55, "2024-05-15", "-100.00"));
        QVERIFY(receipt(56, 42, "2024-05-15", "20.00") && journal(42, "VR", 56, "2024-05-15", "-20.00"));
        QVERIFY(journal(42, "VF", 301, "2024-05-15", "-5.00"));
        // Taken before the first view and compared at the end, since looking at a document must
        // not post anything.
        const int ledgerRows = count(QStringLiteral("Journal"));
        Invoice page;
        // The period box still stands at "Today", and all documents carry the date of the clock,
        // so each of them is listed.
        page.fillInDetails(42);

        // Nothing current: nothing is shown.
        page.showPastInvoice();
        page.showPastReceipt();
        page.showPastQuote();
        page.showPastReturn();
        QVERIFY(DialogSeam::history().isEmpty());

        // A void invoice: the question; "No" (and Escape) show nothing, "Yes" shows it.
        page.InvoiceListView->setCurrentItem(rowOf(page.InvoiceListView, 123));
        // The void row is current without being selected, because it cannot be selected. A single
        // view therefore has to go by the current row.
        QVERIFY(!page.InvoiceListView->currentItem()->isSelected());
        answers << QStringLiteral("No");
        page.showPastInvoice();
        QCOMPARE(messages(), QStringList{QStringLiteral("View Invoice|This is a void Invoice, do you really wish to view it ?")});
        QCOMPARE(DialogSeam::last().buttons, QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
        // No answer is queued for this call, so the question ends with its escape button, which
        // counts as "No".
        page.showPastInvoice();
        QVERIFY(previews.isEmpty());
        answers << QStringLiteral("Yes");
        page.showPastInvoice();
        QCOMPARE(previews.size(), 1);
        QVERIFY(previews.last().contains(QLatin1String("DELTA DROPS")));
        // An ordinary invoice: no question; the view leaves invoice mode.
        DialogSeam::clearHistory();
        // Quote mode is set on purpose: the preview must still come out as an invoice, so the view
        // has to set the mode itself.
        utils->setQuoteMode(true);
        page.InvoiceListView->setCurrentItem(rowOf(page.InvoiceListView, 121));
        // The signal is sent directly, which tests that a double click is connected to the view
        // without the timing of real clicks.
        page.InvoiceListView->itemDoubleClicked(page.InvoiceListView->currentItem(), 0);
        QCOMPARE(previews.size(), 2);
        QVERIFY(previews.last().startsWith(QLatin1String("Invoice|")));
        QVERIFY(previews.last().contains(QLatin1String("BRAVO BOWL")));
        QVERIFY(messages().isEmpty());

        // Multi-selection: one preview of the selected invoices in list order. A void row cannot
        // be selected by the user, and takes no part even when selected by a program.
        page.checkBox1->setChecked(true);
        // The clicks below aim at the rectangles of the rows, which are only laid out once the
        // window is shown.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A click with Control toggles a row. Invoice 121 is still the current one, and if it were
        // still selected, its click would take it out of the selection.
        page.InvoiceListView->clearSelection();
        // The clicks follow neither the order of the numbers nor that of the list, so an order
        // taken from the clicks would show in the preview.
        for (int number : {122, 120, 123, 121}) {
            QTreeWidgetItem* row = rowOf(page.InvoiceListView, number);
            QTest::mouseClick(page.InvoiceListView->viewport(), Qt::LeftButton, Qt::ControlModifier,
                page.InvoiceListView->visualItemRect(row).center());
        }
        // Four rows were clicked and three are selected, because the void 123 refuses the click.
        QCOMPARE(page.InvoiceListView->selectedItems().size(), 3);
        QVERIFY(!rowOf(page.InvoiceListView, 123)->isSelected());
        rowOf(page.InvoiceListView, 123)->setSelected(true);
        page.ViewInvoiceButton->click();
        QCOMPARE(previews.size(), 3);
        const QString joined = previews.last();
        const int a = joined.indexOf(QLatin1String("ALPHA BRUSH"));
        const int b = joined.indexOf(QLatin1String("BRAVO BOWL"));
        const int c = joined.indexOf(QLatin1String("CHARLIE COLLAR"));
        // indexOf gives -1 for a missing text, so a >= 0 with rising positions proves both that
        // all three invoices are there and that they keep the list order.
        QVERIFY2(a >= 0 && a < b && b < c, qPrintable(joined));
        QVERIFY(!joined.contains(QLatin1String("DELTA DROPS")));
        // Three documents are joined by two separators, so none comes before the first or after
        // the last.
        QCOMPARE(joined.count(QLatin1String("<hr><hr>")), 2);
        // The switch for joining documents is shared through utils. If it stayed on, the next
        // single view would be added to a collection.
        QVERIFY(!utils->getConcatDocuments());
        // None selected: the (empty) collection is still shown.
        page.InvoiceListView->clearSelection();
        page.showPastInvoice();
        // The empty collection still opens a preview, so the count rises from 3 to 4.
        QCOMPARE(previews.size(), 4);
        QVERIFY(!previews.last().contains(QLatin1String("BRUSH")));
        QVERIFY(!utils->docPrint->isValidDocument()); // nothing to print from an empty collection
        QVERIFY(!utils->getConcatDocuments());

        // A quote and a return in their modes; each view ends in invoice mode.
        page.QuoteListView->setCurrentItem(rowOf(page.QuoteListView, 200));
        page.ViewQuoteButton->click();
        QVERIFY2(previews.last().startsWith(QLatin1String("Quote|")), qPrintable(previews.last()));
        QVERIFY(previews.last().contains(QLatin1String("QUOTED LEAD")));
        // Mode 0 is what each view has to leave behind, because later documents read the same
        // shared mode.
        QCOMPARE(utils->documentMode, 0);
        page.ReturnListView->setCurrentItem(rowOf(page.ReturnListView, 300));
        page.ViewReturnButton->click();
        QVERIFY2(previews.last().startsWith(QLatin1String("Return|")), qPrintable(previews.last()));
        QVERIFY(previews.last().contains(QLatin1String("RETURNED TOY")));
        QCOMPARE(utils->documentMode, 0);
        page.ReturnListView->setCurrentItem(rowOf(page.ReturnListView, 301));
        // Return 301 has a ledger row but no document. With no answer queued the question ends in
        // "No", so the document is never asked for.
        page.showPastReturn();
        QCOMPARE(messages().last(), QStringLiteral("View Return|This is a void Return, do you really wish to view it ?"));

        // Receipts: the stored receipt, nothing posted; a void one asks first.
        page.ReceiptListView->setCurrentItem(rowOf(page.ReceiptListView, 55));
        page.ViewReceiptButton->click();
        QVERIFY2(previews.last().contains(QLatin1String("100.00")), qPrintable(previews.last()));
        const int shown = previews.size();
        page.ReceiptListView->setCurrentItem(rowOf(page.ReceiptListView, 56));
        page.showPastReceipt();
        QCOMPARE(messages().last(), QStringLiteral("View Receipt|This is a void Receipt, do you really wish to view it ?"));
        // The refused question opened no preview, so the count taken before it still holds.
        QCOMPARE(previews.size(), shown);
        QCOMPARE(count(QStringLiteral("Journal")), ledgerRows);
        QCOMPARE(count(QStringLiteral("Receipt")), 2);
        // A quote lives in the Invoice table too; showing it must leave its stored status as it
        // was.
        QCOMPARE(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=200")).toString(), QStringLiteral("C"));
    }

    // Pull Quote: the current quote's number to the station, which pulls it into its dispense page.
    void pullQuote()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        // The quote is from April, which "Today" does not list, so the period is set to Forever
        // before the page is filled.
        QVERIFY(invoice(200, 42, 420, "2024-04-02") && line(200, "Goods", "G1", "3", "67.50", "DOG FOOD 5KG"));
        QVERIFY(journal(42, "Q", 200, "2024-04-02", "67.50"));
        Invoice page;
        Dispense dispense;
        dispense.checkPermissions();
        // The spy counts the signal on the page's side, while the connection below carries the
        // same signal on to the dispense page, so both ends can be checked.
        QSignalSpy pulled(&page, &Invoice::pullQuoteNo);
        connect(&page, &Invoice::pullQuoteNo, &dispense, &Dispense::pullQuote);
        page.HistoryComboBox->setCurrentIndex(AccountHistory::Forever);
        page.fillInDetails(42);
        // Without a current quote no signal goes out, so the dispense page is never asked to load
        // number 0.
        page.pullQuote();
        QCOMPARE(pulled.count(), 0);
        page.QuoteListView->setCurrentItem(rowOf(page.QuoteListView, 200));
        page.PullQuoteButton->click();
        QCOMPARE(pulled.count(), 1);
        QCOMPARE(pulled.first().first().toInt(), 200);
        QCOMPARE(dispense.list->topLevelItemCount(), 1);
        QCOMPARE(dispense.list->topLevelItem(0)->text(Dispense::CodeColumn), QStringLiteral("G1"));
        // The stored quantity 3 is shown with two decimals.
        QCOMPARE(dispense.list->topLevelItem(0)->text(Dispense::QtyColumn), QStringLiteral("3.00"));
    }

    // ---- voids ----

    void voidInvoiceAndReturn_data() { addDialectRows(); }
    void voidInvoiceAndReturn()
    {
        PRACTICE_START(db);
        QVERIFY(postedDocuments());
        utils->login = QStringLiteral("admin");
        QStringList statements;
        // Records the SQL text as it is sent, which makes both the order of the updates and the
        // absence of others visible.
        Db::setStatementHook([&](const QString& sql) { statements << sql; });

        // Invoice 120: "VI", G1 +2 and C1 +1 (in Code order), no message; the remarks, notes and
        // unknown-category lines reach no statement.
        QVERIFY(utils->voidRight());
        // Queued before the call because the void asks for its reason while it runs.
        texts << QStringLiteral("Billed to the wrong client");
        utils->voidInvoice(120);
        QCOMPARE(inputs(), QStringList{QStringLiteral("Void Invoice|Enter the reason why you will void invoice number 120")});
        QVERIFY(messages().isEmpty());
        QCOMPARE(code(120), QStringLiteral("VI"));
        QCOMPARE(crossRef(42, 120, "VI"), 0); // the receipt that paid it no longer names it
        // A void adds the quantity of the line back: 10 + 2 = 12 for G1 and 0 + 1 = 1 for C1.
        QCOMPARE(stock("Goods", "G1"), 12.0);
        QCOMPARE(stock("Consult", "C1"), 1.0);
        QCOMPARE(stock("Medication", "M1"), 100.0);
        const int first = statements.indexOf(QRegularExpression(QStringLiteral("^UPDATE Journal.*")));
        const int consult = statements.indexOf(QRegularExpression(QStringLiteral("^UPDATE Consult .*")));
        const int goods = statements.indexOf(QRegularExpression(QStringLiteral("^UPDATE Goods .*")));
        // The ledger row is changed first, then the stock in order of the item code, C1 before G1.
        // A fixed order keeps two stations that void at once from each holding a row the other
        // waits for, so it must not depend on the order of the lines.
        QVERIFY2(first >= 0 && first < consult && consult < goods, qPrintable(statements.join(QLatin1Char('\n'))));
        for (const QString& sql : statements)
            QVERIFY2(!sql.contains(QLatin1String("Bogus")) && !sql.contains(QLatin1String("UPDATE Remarks"))
                    && !sql.contains(QLatin1String("UPDATE Notes")),
                qPrintable(sql));
        // The invoice's 345.00 no longer counts, which leaves only the return of -12.34.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(42, true)), QStringLiteral("-12.34"));

        // A second void changes nothing, silently.
        QVERIFY(utils->voidRight());
        texts << QStringLiteral("Again");
        utils->voidInvoice(120);
        // The reason is asked again, but the ledger row is no longer "I", so no stock moves a
        // second time and no message appears.
        QVERIFY(messages().isEmpty());
        QCOMPARE(code(120), QStringLiteral("VI"));
        QCOMPARE(crossRef(42, 120, "VI"), 0); // the receipt that paid it no longer names it
        QCOMPARE(stock("Goods", "G1"), 12.0);
        QCOMPARE(stock("Consult", "C1"), 1.0);

        // Return 130 (-1 Medication): "VF" and the stock down by one.
        QVERIFY(utils->voidRight());
        texts << QStringLiteral("Not returned after all");
        utils->voidReturn(130);
        QCOMPARE(code(130), QStringLiteral("VF"));
        // The line of a return has a negative quantity, so the same addition lowers the stock: 100
        // + (-1) = 99.
        QCOMPARE(stock("Medication", "M1"), 99.0);
        QCOMPARE(inputs().last(), QStringLiteral("Void Return|Enter the reason why you will void return number 130"));
        QVERIFY(messages().isEmpty());
        // With both documents void, neither 345.00 nor -12.34 is left in the balance.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(42, true)), QStringLiteral("0.00"));
        // An invoice number is no return: nothing changes.
        QVERIFY(invoice(121, 42, 420, "2024-05-12") && line(121, "Goods", "G1", "1", "22.50", "DOG FOOD 5KG")
            && journal(42, "I", 121, "2024-05-12", "22.50"));
        QVERIFY(utils->voidRight());
        texts << QStringLiteral("Wrong list");
        // The number exists, but its ledger row is an "I", not an "RF". The kind of the document
        // has to match before anything is changed, so G1 stays at 12.
        utils->voidReturn(121);
        QCOMPARE(code(121), QStringLiteral("I"));
        QCOMPARE(stock("Goods", "G1"), 12.0);

        // An empty reason, asked again, then Cancel: nothing changes.
        DialogSeam::clearHistory();
        QVERIFY(utils->voidRight());
        // The first entry is an empty but valid text, which brings the demand for a reason and a
        // second question. The second entry is invalid and cancels, so two inputs and two messages
        // are expected.
        texts << QString(QLatin1String("")) << QVariant();
        utils->voidInvoice(121);
        QCOMPARE(messages(),
            QStringList({QStringLiteral("Void Invoice|You must give a reason you are trying to void this Invoice"),
                QStringLiteral("Void Invoice|Operation cancelled")}));
        QCOMPARE(inputs().size(), 2);
        QCOMPARE(code(121), QStringLiteral("I"));
        QCOMPARE(stock("Goods", "G1"), 12.0);

        // Without the right settled just before, each void refuses.
        DialogSeam::clearHistory();
        // The attempt before this ended in Cancel, yet its right is used up. A cancelled void
        // leaves no permission behind for the next one.
        utils->voidInvoice(121);
        utils->voidReturn(121);
        utils->voidReceipt(121);
        QCOMPARE(messages(),
            QStringList({QStringLiteral("Void Invoice|operation aborted"), QStringLiteral("Void Return|operation aborted"),
                QStringLiteral("Void Receipt|operation aborted")}));
        // The right is checked before the user is asked for a reason, so a refused void shows no
        // input at all.
        QVERIFY(inputs().isEmpty());
        QCOMPARE(code(121), QStringLiteral("I"));
    }

    // A failure anywhere in a void leaves ledger and stock as they were and shows the error.
    void failedVoidChangesNothing_data()
    {
        QTest::addColumn<int>("dialect");
        // Names the table whose UPDATE is made to fail.
        QTest::addColumn<QString>("refused");
        for (int dialect : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(dialect));
            // The stock is written in order of the item code, so Consult C1 has already been
            // raised when the Goods statement fails. This row tests that finished work is taken
            // back.
            QTest::addRow("%s, second stock statement", qPrintable(name)) << dialect << QStringLiteral("Goods");
            // Here the statement that changes the ledger row fails, and no stock may move after
            // it.
            QTest::addRow("%s, ledger statement", qPrintable(name)) << dialect << QStringLiteral("Journal");
        }
    }
    void failedVoidChangesNothing()
    {
        PRACTICE_START(db);
        QFETCH(QString, refused);
        QVERIFY(postedDocuments());
        // Set after the documents are stored, so that it meets only the statements of the void.
        QVERIFY(ClientDocFixture::refuse(TestDb::Dialect(dialect), QStringLiteral("UPDATE"), refused));
        utils->login = QStringLiteral("admin");
        QVERIFY(utils->voidRight());
        texts << QStringLiteral("Wrong item");
        utils->voidInvoice(120);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
        // The message must carry the text of the database's own error, so the user sees the real
        // cause.
        QVERIFY2(DialogSeam::last().text.contains(QLatin1String("refused by test")), qPrintable(DialogSeam::last().text));
        QCOMPARE(code(120), QStringLiteral("I"));
        QCOMPARE(stock("Goods", "G1"), 10.0);
        // The Consult update came before the refused Goods update, so 0 here means that the
        // rollback took it back.
        QCOMPARE(stock("Consult", "C1"), 0.0);
        QVERIFY(Db::transact([](DbWork& w) { return w.exec(QStringLiteral("SELECT 1")); })); // the connection still works
    }

    void voidReceipt_data() { addDialectRows(); }
    void voidReceipt()
    {
        PRACTICE_START(db);
        // Receipt 55 paid invoices 120 and 121 and an interest row of account 42; receipt 54 paid
        // 119; an old fault linked a row of account 43 to 55 as well.
        QVERIFY(receipt(55, 42, "2024-05-14", "400.00") && journal(42, "R", 55, "2024-05-14", "-400.00"));
        QVERIFY(journal(42, "I", 120, "2024-05-10", "345.00", 55) && journal(42, "I", 121, "2024-05-11", "50.00", 55)
            && journal(42, "IA", 5, "2024-05-01", "5.00", 55) && journal(42, "I", 119, "2024-05-01", "10.00", 54)
            && journal(42, "RF", 130, "2024-05-11", "-12.34", 55) && journal(43, "I", 140, "2024-05-11", "70.00", 55));
        // The balance is compared as a difference, so the other rows of the account need not be
        // added up by hand.
        const double before = utils->getBalBF(42, true);
        utils->login = QStringLiteral("admin");

        // "Cancel": nothing changes.
        QVERIFY(utils->voidRight());
        // Receipts ask for a confirmation and not for a reason, so the answer goes into the queue
        // of the messages.
        answers << QStringLiteral("Cancel");
        utils->voidReceipt(55);
        QCOMPARE(messages(),
            QStringList({QStringLiteral("Void Receipt|Confirm that you will void receipt number 55"),
                QStringLiteral("Void Receipt|Operation cancelled")}));
        QCOMPARE(DialogSeam::history().first().icon, QMessageBox::Warning);
        QCOMPARE(DialogSeam::history().first().buttons, QStringList({QStringLiteral("Ok"), QStringLiteral("Cancel")}));
        QCOMPARE(code(55), QStringLiteral("R"));

        // "Ok": "VR", the three rows it paid open again; nothing else moves.
        DialogSeam::clearHistory();
        QVERIFY(utils->voidRight());
        answers << QStringLiteral("Ok");
        utils->voidReceipt(55);
        // The one message is the question itself; a void that succeeds is not announced.
        QCOMPARE(messages().size(), 1);
        QCOMPARE(code(55), QStringLiteral("VR"));
        QCOMPARE(crossRef(42, 120, "I"), 0);
        QCOMPARE(crossRef(42, 121, "I"), 0);
        QCOMPARE(crossRef(42, 5, "IA"), 0);
        // Three linked rows have to stay as they are: 119 was paid by receipt 54, 130 is a return,
        // and 140 belongs to account 43. The reopening must therefore look at the receipt number,
        // the kind of row and the account together.
        QCOMPARE(crossRef(42, 119, "I"), 54);
        QCOMPARE(crossRef(42, 130, "RF"), 55);
        QCOMPARE(crossRef(43, 140, "I"), 55);
        // The receipt itself is kept, so it can still be viewed after its void; only the ledger
        // changes its code.
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
        // The receipt had lowered the balance by 400.00, and without it the client owes that sum
        // again.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(42, true) - before), QStringLiteral("400.00"));

        // Again: nothing changes (the rows paid by a later receipt stay paid).
        QVERIFY(run(QStringLiteral("UPDATE Journal SET CrossRef=55 WHERE MyNumber=121")));
        QVERIFY(utils->voidRight());
        answers << QStringLiteral("Ok");
        utils->voidReceipt(55);
        // The receipt was already "VR", so nothing was voided this time and no row may be
        // reopened. Reopening without looking at that would set an invoice back to unpaid on each
        // repeat.
        QCOMPARE(crossRef(42, 121, "I"), 55);
        QCOMPARE(code(55), QStringLiteral("VR"));
    }

    // ---- the page's voids and the right to void ----

    void pageVoids()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        QVERIFY(postedDocuments());
        QVERIFY(invoice(121, 42, 420, "2024-05-12") && journal(42, "I", 121, "2024-05-12", "22.50"));
        QVERIFY(receipt(55, 42, "2024-05-14", "345.00") && journal(42, "R", 55, "2024-05-14", "-345.00"));
        // Links invoice 120 to receipt 55, so that its void has a link to clear.
        QVERIFY(run(QStringLiteral("UPDATE Journal SET CrossRef=55 WHERE MyNumber=120")));
        Invoice page;
        QSignalSpy voided(&page, &Invoice::voidedDocument);
        page.HistoryComboBox->setCurrentIndex(AccountHistory::Forever);
        page.fillInDetails(42);
        // Counts how often the override code was asked for, going by the caption of the input.
        // Clearing the dialog history sets the count back to 0.
        auto overrides = [] {
            return inputs().filter(QStringLiteral("Clinova Admin Override|")).size();
        };

        // Not an administrator, the code cancelled (also with no current row): refused.
        page.voidInvoice();
        page.InvoiceListView->setCurrentItem(rowOf(page.InvoiceListView, 120));
        page.VoidIButton->click();
        texts << QStringLiteral("9999"); // a wrong code
        page.voidInvoice();
        // Three calls and three refusals: no current row, a cancelled code and a wrong code. The
        // right is settled before the page looks for a row, so even the first call asks.
        QCOMPARE(messages(), QStringList(3, QStringLiteral("Void Invoice|operation aborted")));
        QCOMPARE(overrides(), 3);
        QCOMPARE(voided.count(), 0);
        QCOMPARE(code(120), QStringLiteral("I"));

        // A valid code, then the reason cancelled: asked once, nothing voided, the signal all the same.
        DialogSeam::clearHistory();
        // The code comes first and the reason second, both from the same queue, so their order
        // here is the order of the dialogs.
        texts << adminCodeText() << QVariant();
        page.voidInvoice();
        QCOMPARE(overrides(), 1);
        QCOMPARE(messages(), QStringList{QStringLiteral("Void Invoice|Operation cancelled")});
        // The signal says that a void was tried, not that it succeeded; a receiver has to read the
        // ledger to learn the result.
        QCOMPARE(voided.count(), 1);
        QCOMPARE(code(120), QStringLiteral("I"));

        // A valid code with no current row: asked, nothing more, no signal, and the grant is gone.
        DialogSeam::clearHistory();
        page.ReturnListView->setCurrentItem(nullptr);
        texts << adminCodeText();
        page.voidReturn();
        QCOMPARE(overrides(), 1);
        QVERIFY(messages().isEmpty());
        QCOMPARE(voided.count(), 1);
        // Goes round the page to see whether the right granted above is still there. It must not
        // be, or a later void could run on a permission given for something else.
        utils->voidReturn(130);
        QCOMPARE(messages(), QStringList{QStringLiteral("Void Return|operation aborted")});
        QCOMPARE(code(130), QStringLiteral("RF"));

        // The void itself: the lists are read again, the row grey.
        page.InvoiceListView->setCurrentItem(rowOf(page.InvoiceListView, 120));
        // Nothing was voided so far, so this is the first attempt that passes both the code and
        // the reason.
        texts << adminCodeText() << QStringLiteral("Wrong client");
        page.voidInvoice();
        QCOMPARE(voided.count(), 2);
        QCOMPARE(code(120), QStringLiteral("VI"));
        QCOMPARE(crossRef(42, 120, "VI"), 0); // the receipt that paid it no longer names it
        QCOMPARE(stock("Goods", "G1"), 12.0);
        // The test did not fill the lists again itself, so the grey row shows that the page read
        // them anew after the void.
        QVERIFY(rows(page.InvoiceListView).contains(QStringLiteral("120 2024-05-10 345.00 grey")));

        // The administrator is not asked for a code: receipt and return through their buttons.
        utils->login = QStringLiteral("admin");
        DialogSeam::clearHistory();
        page.ReceiptListView->setCurrentItem(rowOf(page.ReceiptListView, 55));
        // Only an answer for the confirmation is queued; if the code were asked for, the missing
        // text would cancel the void and the next check would fail.
        answers << QStringLiteral("Ok");
        page.VoidButton->click();
        QCOMPARE(code(55), QStringLiteral("VR"));
        QCOMPARE(crossRef(42, 120, "VI"), 0); // a void invoice is not reopened
        page.ReturnListView->setCurrentItem(rowOf(page.ReturnListView, 130));
        texts << QStringLiteral("Kept the goods");
        page.VoidRetButton->click();
        QCOMPARE(code(130), QStringLiteral("VF"));
        QCOMPARE(stock("Medication", "M1"), 99.0);
        QCOMPARE(overrides(), 0);
        // Two signals before, and one each for the receipt and the return.
        QCOMPARE(voided.count(), 4);
        QCOMPARE(rows(page.ReceiptListView), QStringList{QStringLiteral("55 2024-05-14 345.00 grey")});
        QCOMPARE(rows(page.ReturnListView), QStringList{QStringLiteral("130 2024-05-11 -12.34 grey")});

        // A grey row is passed on like any other: the ledger decides, and nothing moves again.
        page.InvoiceListView->setCurrentItem(rowOf(page.InvoiceListView, 120));
        texts << QStringLiteral("Once more");
        page.voidInvoice();
        // The signal goes out for the repeated void as well, while the stock below stays at 12 and
        // 1.
        QCOMPARE(voided.count(), 5);
        QCOMPARE(stock("Goods", "G1"), 12.0);
        QCOMPARE(stock("Consult", "C1"), 1.0);
    }

    // ---- invoice search ----

    void invoiceSearch_data() { addDialectRows(); }
    void invoiceSearch()
    {
        PRACTICE_START(db);
        QVERIFY(invoice(120, 42, 420, "2024-05-10"));
        // The starting values differ from those of the invoice, so the result shows that all three
        // were written.
        int account = 7, pet = 8, number = 0;
        ints << 120;
        utils->invSearch(&account, &pet, &number);
        QCOMPARE(QList<int>({account, pet, number}), QList<int>({42, 420, 120}));
        const DialogSeam::Record asked = DialogSeam::last();
        QCOMPARE(asked.kind, QStringLiteral("getInt"));
        QCOMPARE(asked.caption, QStringLiteral("Clinova Invoice Search"));
        QCOMPARE(asked.text, QStringLiteral("Enter the invoice number"));
        QCOMPARE(asked.value, QStringLiteral("0"));
        QVERIFY(messages().isEmpty());

        // Not found (0, and a number above the highest is taken as the highest): the message and -1.
        account = 7;
        pet = 8;
        // Three answers are queued for three calls: two in the loop that find nothing, and the
        // invalid one for the cancelled call after it.
        ints << 0 << 2000000 << QVariant();
        for (const char* text : {"Invoice 0 not found", "Invoice 1000000 not found"}) {
            utils->invSearch(&account, &pet, &number);
            QCOMPARE(number, -1);
            QCOMPARE(messages().last(), QStringLiteral("Search for Invoice|") + QLatin1String(text));
        }
        // Cancelled: -1, no message.
        const int shown = messages().size();
        // Without a fresh value the -1 of the loop would still be there, and the check would pass
        // even if Cancel wrote nothing.
        number = 5;
        utils->invSearch(&account, &pet, &number);
        QCOMPARE(number, -1);
        QCOMPARE(messages().size(), shown);
        // A search that fails writes only the number; account and patient keep what the caller
        // had, so the client shown does not change.
        QCOMPARE(QList<int>({account, pet}), QList<int>({7, 8}));

        // A failed statement: the error and -1.
        QVERIFY(run(QStringLiteral("DROP TABLE Invoice")));
        ints << 120;
        utils->invSearch(&account, &pet, &number);
        // A failed read gives the same -1 as a number that is not found; the two differ for the
        // user by the message.
        QCOMPARE(number, -1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
        QCOMPARE(QList<int>({account, pet}), QList<int>({7, 8}));
    }

    // The filled page, shown (and saved as a picture when CLINOVA_HISTORY_SHOT names a file).
    void filledPage()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        QVERIFY(ledger());
        Invoice page;
        // This period lists paid, open and void rows together, which makes the picture show each
        // look of a row.
        page.HistoryComboBox->setCurrentIndex(AccountHistory::ThisYear);
        page.fillInDetails(42);
        page.InvoiceListView->setCurrentItem(rowOf(page.InvoiceListView, 102));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QString file = qEnvironmentVariable("CLINOVA_HISTORY_SHOT");
        // Without the variable the page is still built, shown and counted; only the picture is
        // left out.
        if (!file.isEmpty())
            QVERIFY(page.grab().save(file));
        // Ten rows, the same as in the "year" case of periods_data: 99 to 104, 107 to 109 and 111.
        QCOMPARE(page.InvoiceListView->topLevelItemCount(), 10);
    }
};

CLINOVA_TEST_MAIN(TestHistory)
#include "tst_history.moc"

// The report page: which inputs each of the 24 types enables, the list kept or cleared on a
// change of type, the page while a report runs, and the three sort modes of the report list.
#include <QtTest>

#include <QStatusBar>
#include <QTimer>

#include "ovrichtext.h"
#include "reportfixture.h"
#include "utility.h"

using namespace ReportFixture;

// Drives the report page through a Host window, with the clock held at 15 March 2021 and dialogs
// put in scripted mode. Tests that need data insert rows first, then pick a report by its index,
// run it and read back the list, the inputs and the dialog history. QtTest calls init and cleanup
// around every test function and every data row, so no rows carry over from one to the next. Each
// Host is a local variable, so it is destroyed before cleanup releases the database.
class TstReportPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The date is fixed before anything else is built, so the expected results do not depend
        // on the day the tests run.
        Clock::set(QDateTime(QDate(2021, 3, 15), QTime(9, 0)));
        db = std::make_unique<TestDb>();
        CLIENTDOC_START(*db, TestDb::SQLite);
        DialogSeam::setScripted(true);
    }
    void cleanup()
    {
        // Reverse of init: the document fixture was started on *db, so it is released while that
        // database still exists. QtTest runs this after a failed check too, so the fixed clock
        // does not leak into the next test.
        ClientDocFixture::release();
        db.reset();
        Clock::reset();
    }

    void enabling_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("end");
        QTest::addColumn<bool>("graph");
        // Indexed by report type; the columns are start, end, graph. Types 0 to 9 take a start
        // date and offer the graph, 10, 11, 18, 21 and 22 take both dates, 12 and 13 the start
        // only, and the rest nothing. The order must match ReportPage::typeNames(), which also
        // names the rows.
        const bool table[24][3] = {
            {true, false, true},  {true, false, true},  {true, false, true},  {true, false, true},  {true, false, true},
            {true, false, true},  {true, false, true},  {true, false, true},  {true, false, true},  {true, false, true},
            {true, true, false},  {true, true, false},  {true, false, false}, {true, false, false}, {false, false, false},
            {false, false, false}, {false, false, false}, {false, false, false}, {true, true, false}, {false, false, false},
            {false, false, false}, {true, true, false},  {true, true, false},  {false, false, false}};
        for (int type = 0; type < 24; ++type) {
            QTest::newRow(qPrintable(ReportPage::typeNames().at(type)))
                << type << table[type][0] << table[type][1] << table[type][2];
        }
    }
    void enabling()
    {
        QFETCH(int, type);
        QFETCH(bool, start);
        QFETCH(bool, end);
        QFETCH(bool, graph);
        Host host;
        // Before the combo is touched: the state of "Goods Performance".
        QVERIFY(host.start->isEnabled());
        QVERIFY(!host.end->isEnabled());
        QVERIFY(host.graph->isEnabled());
        // A detour through another type makes the second choice a real change. Type 0 is the state
        // the page opens in, so it goes by way of 23, which disables all three inputs; the others
        // go by way of 0.
        host.choose(type == 0 ? 23 : 0);
        host.choose(type);
        QCOMPARE(host.start->isEnabled(), start);
        QCOMPARE(host.end->isEnabled(), end);
        QCOMPARE(host.graph->isEnabled(), graph);
        QCOMPARE(host.combo->itemText(type), ReportPage::typeNames().at(type));
        QCOMPARE(host.combo->count(), 24);
    }

    // Choosing a type again must not throw away a finished report, while a different type must
    // leave nothing of the old one behind: no rows, no header names, no visible columns and no
    // alignment flags.
    void changeOfType()
    {
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("2.00")));
        Host host;
        host.runReport(17);
        QCOMPARE(host.list->topLevelItemCount(), 6);
        host.choose(17); // the same type: the rows stay
        QCOMPARE(host.list->topLevelItemCount(), 6);
        QCOMPARE(ReportSheet::namedColumns(host.list), (QList<int>{0, 1}));
        host.choose(19); // another: rows and headers go at once
        QCOMPARE(host.list->topLevelItemCount(), 0);
        QVERIFY(ReportSheet::namedColumns(host.list).isEmpty());
        for (int c = 0; c < ReportSheet::columnCount; ++c) {
            QVERIFY(host.list->isColumnHidden(c));
            QCOMPARE(ReportSheet::alignment(host.list, c), Qt::Alignment());
        }
    }

    void busy()
    {
        // Goods Performance shows its progress and lets window events through: meanwhile the
        // inputs are disabled and a second "Process" starts nothing.
        for (int i = 0; i < 5; ++i)
            QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G%1").arg(i), QStringLiteral("Item %1").arg(i)));
        Host host;
        QStatusBar bar;
        utils->statusBar = &bar;
        QStringList during;
        // The zero timer can fire only when events are processed, and click() below returns only
        // after the report has run. So the lambda runs in the middle of the report, or not at all,
        // in which case the list stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : std::initializer_list<QWidget*>{host.combo, host.start, host.end, host.process, host.exportButton,
                                                              host.graph, host.print})
                during << QStringLiteral("%1").arg(w->isEnabled());
            // Called directly because the Process button is disabled by now; the page itself has
            // to refuse the second run.
            host.page->processQuery();
            during << QStringLiteral("running %1").arg(host.page->running());
            during << bar.currentMessage();
        });
        DialogSeam::queue(QStringLiteral("Daily"));
        host.process->click();
        // Cleared before the first check, since a failing QCOMPARE returns at once and would leave
        // the global pointing at the destroyed local bar.
        utils->statusBar = nullptr;
        QCOMPARE(during, (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                      QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("running 1"),
                                      QStringLiteral("Processing Item 0")}));
        // Each run of this report asks for the period through getItem, so a single record shows
        // that the nested call never got that far.
        int asked = 0;
        for (const DialogSeam::Record& r : DialogSeam::history())
            asked += r.kind == QLatin1String("getItem");
        QCOMPARE(asked, 1);
        QVERIFY(!host.page->running());
        QVERIFY(host.combo->isEnabled());
        QVERIFY(host.start->isEnabled());
        // The inputs return to what type 0 allows, not simply to enabled: the end date stays off.
        QVERIFY(!host.end->isEnabled());
        QVERIFY(host.graph->isEnabled());
        QVERIFY(host.process->isEnabled());
        QCOMPARE(bar.currentMessage(), QString());
    }

    void sortModes()
    {
        // Column 1 numerically (performance), query order with the header handed back
        // (expenditure), no sorting at all (daily activity).
        QVERIFY(owner(10, QStringLiteral("Able"), QStringLiteral("Mr"), QStringLiteral("A")));
        QVERIFY(owner(11, QStringLiteral("Baker"), QStringLiteral("Mr"), QStringLiteral("B")));
        QVERIFY(owner(12, QStringLiteral("Cole"), QStringLiteral("Mr"), QStringLiteral("C")));
        QVERIFY(patient(20, 10, QStringLiteral("Rex")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("A"), QStringLiteral("Alpha")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("B"), QStringLiteral("Beta")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("C"), QStringLiteral("Gamma")));
        QVERIFY(sale(1, 10, 20, QStringLiteral("2021-03-10"), QStringLiteral("I"), QStringLiteral("5.00")));
        QVERIFY(sale(2, 11, 20, QStringLiteral("2021-03-10"), QStringLiteral("I"), QStringLiteral("40.00")));
        QVERIFY(sale(3, 12, 20, QStringLiteral("2021-03-11"), QStringLiteral("I"), QStringLiteral("9.00")));
        // The amounts 10.00, 9.00 and 1.00 tell number order from text order: as text 10.00 comes
        // before 9.00, which would put Alpha ahead of Beta. The expected order is also the reverse
        // of the names, so sorting by name fails as well.
        QVERIFY(line(1, 20, QStringLiteral("2021-03-10"), QStringLiteral("Goods"), QStringLiteral("A"), QStringLiteral("Alpha"), QStringLiteral("10.00")));
        QVERIFY(line(1, 20, QStringLiteral("2021-03-10"), QStringLiteral("Goods"), QStringLiteral("B"), QStringLiteral("Beta"), QStringLiteral("9.00")));
        QVERIFY(line(1, 20, QStringLiteral("2021-03-15"), QStringLiteral("Goods"), QStringLiteral("C"), QStringLiteral("Gamma"), QStringLiteral("1.00")));
        Host host;
        DialogSeam::queue(QStringLiteral("Daily"));
        host.runReport(0, QDate(2021, 3, 15));
        QCOMPARE(column(host.list, 0), (QStringList{QStringLiteral("Gamma"), QStringLiteral("Beta"), QStringLiteral("Alpha")}));
        QCOMPARE(host.list->sortColumn(), 1);

        // The sales are 5.00, 40.00 and 9.00 for accounts 10, 11 and 12, so the query order 11,
        // 12, 10 runs from the largest down. It differs from account order, which shows that the
        // list has not re-sorted the rows. The same Host is used throughout, so each report must
        // also undo the sort mode of the one before.
        host.runReport(12, QDate(2021, 3, 15));
        QCOMPARE(column(host.list, 1), (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("10")}));
        QCOMPARE(host.list->sortColumn(), ReportSheet::unsortedColumn);
        // With sorting enabled, QTreeWidget sorts whenever the header's indicator changes, so
        // setting it has the effect of a click.
        host.list->header()->setSortIndicator(1, Qt::AscendingOrder); // a click on "Acc No."
        QCOMPARE(column(host.list, 1), (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));

        host.runReport(18, QDate(2021, 3, 10), QDate(2021, 3, 11));
        // The heading row with "Client" must stay on top, because the position of the rows carries
        // meaning here; a sort would mix headings with data.
        QVERIFY(!host.list->isSortingEnabled());
        QCOMPARE(column(host.list, 2).first(), QStringLiteral("Client"));
        host.list->header()->setSortIndicator(2, Qt::AscendingOrder); // clicks do nothing
        QCOMPARE(column(host.list, 2).first(), QStringLiteral("Client"));

        // "Process" sorts by column 1 again.
        host.runReport(20);
        // Sorting was switched off by the report before, so it has to be enabled again as well as
        // set to column 1. Account 1 is listed although this test does not insert it.
        QCOMPARE(host.list->sortColumn(), 1);
        QVERIFY(host.list->isSortingEnabled());
        QCOMPARE(column(host.list, 1), (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
    }

    void failedStatement()
    {
        // A failed first statement keeps the previous report; the error is shown once.
        QVERIFY(owner(10, QStringLiteral("Able"), QStringLiteral("Mr"), QStringLiteral("A")));
        Host host;
        host.runReport(20);
        // A text copy of the whole list, so that any lost or changed row shows up after the
        // failing run.
        const QString before = dump(host.list);
        QVERIFY(run(QStringLiteral("DROP TABLE Journal")));
        // Forgets the dialogs so far, so the count of one below covers the failing run alone.
        DialogSeam::clearHistory();
        host.runReport(20);
        QCOMPARE(dump(host.list), before);
        QCOMPARE(DialogSeam::history().size(), 1);
        QVERIFY(DialogSeam::last().text.contains(QStringLiteral("Journal")));
        // The busy cursor must be taken back on the error path too, or the application would keep
        // it.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Pictures of the page with a report, the viewer and the graph, for looking at (only when
    // CLINOVA_SHOT_DIR names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("CLINOVA_SHOT_DIR");
        if (folder.isEmpty())
            QSKIP("no shot folder");
        // Names with markup, an ampersand and letters outside Latin-1 show in the pictures whether
        // text is escaped and drawn properly.
        QVERIFY(owner(10, QStringLiteral("<b>Smith & Co"), QStringLiteral("Mr"), QStringLiteral("J")));
        QVERIFY(owner(11, QStringLiteral("Łódź Kennels"), QStringLiteral("Mrs"), QStringLiteral("Ż")));
        QVERIFY(patient(20, 10, QStringLiteral("Rex")));
        const QStringList names{QStringLiteral("Bandage"), QStringLiteral("Collar"), QStringLiteral("Flea powder"),
                                QStringLiteral("Lead"), QStringLiteral("Muzzle"), QStringLiteral("Shampoo")};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G%1").arg(i), names.at(i)));
        int number = 1;
        for (int m = 0; m < 6; ++m) {
            for (int i = 0; i < names.size(); ++i) {
                const QString day = QDate(2021, 3 + m, 10).toString(QStringLiteral("yyyy-MM-dd"));
                QVERIFY(sale(number, 10 + (i % 2), 20, day, QStringLiteral("I"), QStringLiteral("%1.00").arg(10 + i)));
                // Varies the amounts so the graph has some shape: the product is reduced modulo 17
                // before i is added. For i = 5 and m = 5 that is 42 % 17 = 8, plus 5, giving
                // 13.00.
                QVERIFY(line(number, 20, day, QStringLiteral("Goods"), QStringLiteral("G%1").arg(i), names.at(i),
                             QStringLiteral("%1.00").arg((i + 1) * (m + 2) % 17 + i)));
                ++number;
            }
        }
        QVERIFY(journal(10, QStringLiteral("I"), QStringLiteral("2020-12-01"), QStringLiteral("300.00"), 900));
        Host host;
        host.window->show();
        DialogSeam::queue(QStringLiteral("Monthly"));
        host.runReport(0, QDate(2021, 8, 15));
        // NoUpdate moves the current item without touching the selection, which the loop then sets
        // to every row but the third.
        host.list->setCurrentItem(host.list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        for (int r = 0; r < host.list->topLevelItemCount(); ++r)
            host.list->topLevelItem(r)->setSelected(r != 2);
        QTest::qWait(200);
        QVERIFY(host.window->grab().save(folder + QStringLiteral("/report-page.png")));

        // The responder stands in for the user: it shows the graph dialog, waits so that it gets
        // painted, grabs it and returns Accepted.
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (auto* dialog = qobject_cast<QDialog*>(r.object)) {
                dialog->show();
                QTest::qWait(300);
                dialog->grab().save(folder + QStringLiteral("/graph.png"));
                dialog->hide();
            }
            return int(QDialog::Accepted);
        });
        host.graph->click();
        // The responder captures the local folder by reference, so it is removed here, and
        // scripted mode is then switched on again.
        DialogSeam::reset();
        DialogSeam::setScripted(true);

        host.runReport(14);
        QTest::qWait(200);
        QVERIFY(host.window->grab().save(folder + QStringLiteral("/debt-page.png")));
        host.print->click();
        QTest::qWait(300);
        QVERIFY(host.page->tableView->grab().save(folder + QStringLiteral("/viewer.png")));
    }

private:
    // Created anew in init and destroyed in cleanup, after the fixture that uses it.
    std::unique_ptr<TestDb> db;
};

CLINOVA_TEST_MAIN(TstReportPage)
#include "tst_reportpage.moc"

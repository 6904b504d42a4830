// The report page in the administration window itself: the viewer made by the window's set-up,
// the page's buttons and type choice connected to the report writer, one report run, paged and
// printed from the window.
#include <QtTest>

#include <QPrinter>
#include <QTemporaryDir>

#include "adminfixture.h"
#include "ovrichtext.h"
#include "reportfixture.h"
#include "reportpage.h"

class TstReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AdminFixture::release(); }

    void reportPage_data() { addDialectRows(); }
    void reportPage()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(AdminFixture::start(db));
        QVERIFY(ReportFixture::owner(10, QStringLiteral("<b>Smith & Co"), QStringLiteral("Mr"), QStringLiteral("J")));
        QVERIFY(ReportFixture::owner(11, QStringLiteral("Łódź Kennels"), QStringLiteral("Mrs"), QStringLiteral("Ż")));
        QVERIFY(ReportFixture::journal(10, QStringLiteral("I"), QStringLiteral("2024-01-05"), QStringLiteral("300.00"), 1));
        QVERIFY(ReportFixture::journal(11, QStringLiteral("I"), QStringLiteral("2024-06-01"), QStringLiteral("80.00"), 2));
        auto w = AdminFixture::window();
        w->show();

        // The window's set-up: the viewer (hidden, the window its parent), the empty list.
        QVERIFY(w->tableView);
        QCOMPARE(w->tableView->parentWidget(), w.get());
        QVERIFY(!w->tableView->isVisible());
        QCOMPARE(w->report_list->columnCount(), 11);
        QVERIFY(ReportSheet::namedColumns(w->report_list).isEmpty());
        QCOMPARE(w->type_combo->count(), 24);
        QCOMPARE(w->type_combo->maxVisibleItems(), 21);

        // The type choice enables the inputs; "Process" runs the report.
        w->tabWidget->setCurrentWidget(w->tab_2);
        w->type_combo->setCurrentIndex(14);
        emit w->type_combo->activated(14);
        QVERIFY(!w->DateEdit1->isEnabled());
        QVERIFY(!w->PushButton15->isEnabled());
        w->PushButton13->click();
        QCOMPARE(ReportFixture::column(w->report_list, 0),
                 (QStringList{QStringLiteral("<b>Smith & Co  Mr J"), QStringLiteral("Łódź Kennels  Mrs Ż"),
                              QStringLiteral("zzz- Debt Totals -zzz"), QStringLiteral("zzz- Credit Totals -zzz")}));
        QCOMPARE(ReportFixture::row(w->report_list, 0).at(4), QStringLiteral("300.00")); // 120+ on 12 June 2024
        const QString shots = qEnvironmentVariable("CLINOVA_SHOT_DIR");
        if (!shots.isEmpty() && dialect == TestDb::SQLite) {
            QTest::qWait(300);
            w->grab().save(shots + QStringLiteral("/admin-report-page.png"));
        }

        // "Print" shows page 0 in the viewer; its "Print All" reaches the report writer.
        w->ALINE1->setText(QStringLiteral("Hillside Vets"));
        w->PushButton16->click();
        QVERIFY(w->tableView->isVisible());
        QVERIFY(w->tableView->text().contains(QStringLiteral("Hillside Vets<br>Client Debt/Credit - Wed Jun 12 2024")));
        QVERIFY(w->tableView->text().contains(QStringLiteral("&lt;b&gt;Smith &amp; Co")));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("debt.pdf"));
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (r.kind != QLatin1String("print"))
                return QVariant();
            r.printer->setOutputFormat(QPrinter::PdfFormat);
            r.printer->setOutputFileName(pdf);
            return true;
        });
        w->tableView->printAll_pb->click();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(!w->tableView->printing());

        // Another type empties the list at once.
        emit w->type_combo->activated(20);
        QCOMPARE(w->report_list->topLevelItemCount(), 0);
    }
};

CLINOVA_TEST_MAIN(TstReportWindow)
#include "tst_reportwindow.moc"

// The reception window as a clinic first sees it on a 1280 by 1024 monitor (the demonstration
// practice, no size saved yet): every tab and every column of the patient and invoice lists
// shows, a client's pets all show with room for more, no page widens the window past the
// screen, and the payment page's list shows the amounts. A size the user saved is kept.
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "clock.h"
#include "dispense.h"
#include "dispensegui.h"
#include "receipt.h"
#include "receiptgui.h"
#include "receptionfixture.h"
#include "screenchecks.h"

using namespace ReceptionFixture;
using namespace ScreenChecks;

class TestReceptionScreen : public QObject
{
    Q_OBJECT

    // The demonstration practice, "admin" logged on.
    bool startDemo(TestDb& db, QString* why)
    {
        if (!ReceptionFixture::start(db, why, QStringLiteral("246810")))
            return false;
        Clock::reset();
        utils->login.clear();
        Reception::firstTick = true;
        // The build folder as the install folder: the payment page shows the bank notes it drew.
        settings->setValue(QStringLiteral("/Global/InstallDir"), QStringLiteral(CLINOVA_BINARY_DIR));
        return true;
    }

private slots:
    void cleanup()
    {
        receptionWindow = nullptr;
        release();
    }

    void firstWindowShowsEverything()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QString why;
        QVERIFY2(startDemo(db, &why), qPrintable(why));
        Reception window;
        receptionWindow = &window;
        answers() << QStringLiteral("246810");
        window.timeout();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.surname_combo->setEditText(QStringLiteral("Bot"));
        window.searchField(ClientSearch::Surname);
        QCOMPARE(window.patient_list->topLevelItemCount(), 3); // Luna, Merchandise, Rex
        QCoreApplication::processEvents();

        QCOMPARE(cutTabs(window.stack), QStringList());
        QCOMPARE(cutColumns(window.patient_list), QStringList());
        QCOMPARE(cutColumns(window.dispensePage->list), QStringList());
        QVERIFY2(rowsShown(window.patient_list) >= 6, qPrintable(QString::number(rowsShown(window.patient_list))));
        QVERIFY(withinScreen(&window));

        // No page widens the window past the screen, the payment page included.
        for (int i = 0; i < window.stack->count(); ++i) {
            window.stack->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QVERIFY2(withinScreen(&window), qPrintable(window.stack->tabText(i)));
        }
        // The payment page with an open invoice of five figures: "Inv#" and "Amount" both show,
        // and so does the amount.
        QVERIFY(journal(utils->getAccountNumber(), QStringLiteral("I"), QStringLiteral("12345.67"), Clock::today()));
        window.F9Action->trigger();
        window.receiptPage->refresh();
        QCoreApplication::processEvents();
        QVERIFY(withinScreen(&window));
        QVERIFY(window.receiptPage->bankNoteButton5->isVisible()); // the five notes in their row
        QTreeWidget* invoices = window.receiptPage->PayListView;
        QCOMPARE(invoices->topLevelItemCount(), 1);
        QCOMPARE(cutColumns(invoices), QStringList());
        const QString amount = invoices->topLevelItem(0)->text(1);
        QVERIFY(amount.contains(QStringLiteral("12")) && amount.endsWith(QStringLiteral("345.67")));
        const int margin = invoices->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, invoices) + 1;
        QVERIFY2(invoices->fontMetrics().horizontalAdvance(amount) <= invoices->columnWidth(1) - 2 * margin,
                 qPrintable(amount));
    }

    // A size the user saved is the window's, whatever it shows.
    void savedSizeKept()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QString why;
        QVERIFY2(startDemo(db, &why), qPrintable(why));
        settings->setValue(QStringLiteral("/Reception/width"), 1000);
        settings->setValue(QStringLiteral("/Reception/height"), 700);
        Reception window;
        receptionWindow = &window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1000, 700).expandedTo(window.minimumSizeHint()));
    }
};

CLINOVA_TEST_MAIN_ON_SCREEN(TestReceptionScreen, 1280, 1024)
#include "tst_receptionscreen.moc"

// The consultation window as a consulting room first sees it on a 1280 by 1024 monitor (no size
// saved yet): every tab, every column of the queue list and of the dispense page's invoice shows,
// with room for a few queue entries, and no page widens the window past the screen.
#include "testsupport.h"

#include <QTabWidget>
#include <QTreeWidget>

#include "clock.h"
#include "consultfixture.h"
#include "dispense.h"
#include "dispensegui.h"
#include "screenchecks.h"

using namespace ConsultFixture;
using namespace ScreenChecks;

class TestConsultScreen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        release();
        Clock::reset();
    }

    void firstWindowShowsEverything()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QString why;
        QVERIFY2(ConsultFixture::start(db, &why), qPrintable(why));
        QVERIFY(operatorWithCode(QStringLiteral("doc"), QStringLiteral("DR"), QStringLiteral("2468")));
        Consult window;
        DialogSeam::queue(QStringLiteral("2468"));
        window.checkQueuesTimeout();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        QCOMPARE(cutTabs(window.stack), QStringList());
        QCOMPARE(cutColumns(window.queue_list), QStringList());
        QCOMPARE(cutColumns(window.dispensePage->list), QStringList());
        QVERIFY2(rowsShown(window.queue_list) >= 6, qPrintable(QString::number(rowsShown(window.queue_list))));
        QVERIFY(withinScreen(&window));
        for (int i = 0; i < window.stack->count(); ++i) {
            window.stack->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QVERIFY2(withinScreen(&window), qPrintable(window.stack->tabText(i)));
        }
    }
};

CLINOVA_TEST_MAIN_ON_SCREEN(TestConsultScreen, 1280, 1024)
#include "tst_consultscreen.moc"

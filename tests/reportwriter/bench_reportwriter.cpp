#include <QtTest>
#include "reportfixture.h"
class Tst : public QObject { Q_OBJECT private slots: void none() {} };
CLINOVA_TEST_MAIN(Tst)
#include "bench_reportwriter.moc"

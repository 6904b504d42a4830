// The plain logic of accounts and messaging: ageing and interest arithmetic, dates moved back
// by months, the reminder window, SMS number cleaning, text encoding and message ids, the
// e-mail command's words, and outside programs started for real (argument lists, exit
// status, a hang, a crash, a missing program).
#include <QElapsedTimer>
#include <QtTest>

#include "accountmath.h"
#include "emailcommand.h"
#include "outsideprogram.h"
#include "programscripts.h"
#include "reminderwindow.h"
#include "smssender.h"
#include "testsupport.h"

// Checks small calculation and text helpers against tables of fixed inputs and results, then runs
// real scripts through the outside-program runner. Qt Test calls a slot named with _data first to
// fill the rows, then the slot of the same name once for each row. QFETCH finds a column by its
// name and type, so a column and its variable must be changed together. Dates are passed in rather
// than read from the clock, which keeps the results the same on any day. outsidePrograms and
// timeLimit change settings that outlast a single call, and both put them back at the end.
class TestAccountMath : public QObject
{
    Q_OBJECT
private slots:
    // The day of the month is kept where the target month has it, else it falls to that month's
    // last day: 31 March less one month is 29 February in 2024 but 28 February in 2023. Counting
    // back may also cross into the year before.
    void monthsBack_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("back");
        QTest::newRow("31 March less one") << QDate(2024, 3, 31) << 1 << QDate(2024, 2, 29);
        QTest::newRow("31 March 2023 less one") << QDate(2023, 3, 31) << 1 << QDate(2023, 2, 28);
        QTest::newRow("20 March less four") << QDate(2024, 3, 20) << 4 << QDate(2023, 11, 20);
        QTest::newRow("31 May less three") << QDate(2024, 5, 31) << 3 << QDate(2024, 2, 29);
        QTest::newRow("15 January less one") << QDate(2024, 1, 15) << 1 << QDate(2023, 12, 15);
    }
    void monthsBack()
    {
        QFETCH(QDate, date);
        QFETCH(int, months);
        QFETCH(QDate, back);
        QCOMPARE(AccountMath::monthsBack(date, months), back);
    }

    // The older figures are running sums: D1 already contains D2, D3 and D4. Credits are negative
    // and pay off the oldest debt first, so each sum plus the credits is floored at 0 and a bucket
    // is the difference between neighbours. In the first row 100, 100, 300, 300 less 150 gives 0,
    // 0, 150, 150, hence 150 at 60 days, nothing at 30, and 350 - 150 = 200 current.
    void ageing_data()
    {
        QTest::addColumn<QList<double>>("older"); // D4, D3, D2, D1
        QTest::addColumn<double>("credits");
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("buckets"); // day120, day90, day60, day30, current
        // The statement of 20 March 2024: payments 150 against debts of 100 (4 and 3 months)
        // and 300 (2 and 1 months) of 500 in all.
        QTest::newRow("statement") << QList<double>{100, 100, 300, 300} << -150.0 << 350.0
                                   << QList<double>{0, 0, 150, 0, 200};
        // All four sums floor at 0, so the overpayment ends up in the current bucket, which may be
        // negative; the five buckets still add up to the total.
        QTest::newRow("payments above all debts") << QList<double>{100, 200, 300, 400} << -900.0 << -400.0
                                                  << QList<double>{0, 0, 0, 0, -400};
        QTest::newRow("receipts beyond the oldest") << QList<double>{100, 250, 250, 250} << -150.0 << 300.0
                                                    << QList<double>{0, 100, 0, 0, 200};
        // Here total is the only figure above 0: an invoice younger than one month is in none of
        // the four sums.
        QTest::newRow("only today's invoice") << QList<double>{0, 0, 0, 0} << 0.0 << 80.0 << QList<double>{0, 0, 0, 0, 80};
        QTest::newRow("each bucket") << QList<double>{10, 30, 60, 100} << 0.0 << 150.0
                                     << QList<double>{10, 20, 30, 40, 50};
    }
    void ageing()
    {
        QFETCH(QList<double>, older);
        QFETCH(double, credits);
        QFETCH(double, total);
        QFETCH(QList<double>, buckets);
        // The array runs from the oldest sum to the youngest; reversing it would turn the
        // differences between neighbours around.
        const double d[4] = {older[0], older[1], older[2], older[3]};
        const AccountMath::Ageing a = AccountMath::age(d, credits, total);
        QCOMPARE(QList<double>({a.day120, a.day90, a.day60, a.day30, a.current}), buckets);
    }

    // The before figures are running sums like those of the ageing. Each older bucket is charged
    // one more multiple of the rate, on its own debt plus the interest of the younger buckets.
    // With 10 in every bucket at 1 %: 0.10, then 2 % of 10.10 = 0.20, 3 % of 10.30 = 0.31 and 4 %
    // of 10.61 = 0.42, in all 1.03.
    void interest_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<double>>("before"); // S4, S3, S2, S1
        QTest::addColumn<double>("payments");
        QTest::addColumn<QList<double>>("charged"); // i30, i60, i90, i120, total
        // b30 = 50, b60 = 100 at 2 %: 1 and 2 x 2 % of 101.
        QTest::newRow("worked example") << 2.0 << QList<double>{0, 0, 100, 150} << 0.0 << QList<double>{1, 4.04, 0, 0, 5.04};
        QTest::newRow("only 30 days") << 1.5 << QList<double>{0, 0, 0, 200} << 0.0 << QList<double>{3, 0, 0, 0, 3};
        // Payments come off every running sum, so 100 - 100 leaves nothing to charge in any
        // bucket.
        QTest::newRow("paid up") << 2.0 << QList<double>{100, 100, 100, 100} << -100.0 << QList<double>{0, 0, 0, 0, 0};
        // A negative rate is not cut to 0: 50 at -2 % gives -1.
        QTest::newRow("negative rate") << -2.0 << QList<double>{0, 0, 0, 50} << 0.0 << QList<double>{-1, 0, 0, 0, -1};
        // Every bucket: 10 at 4 months, 10 more at each younger age, rate 1.
        QTest::newRow("all four") << 1.0 << QList<double>{10, 20, 30, 40} << 0.0
                                  << QList<double>{0.1, 0.2, 0.31, 0.42, 1.03};
        // A third of a cent is cut, a half cent goes up.
        QTest::newRow("cents") << 1.5 << QList<double>{0, 0, 0, 0.5} << 0.0 << QList<double>{0.01, 0, 0, 0, 0.01};
    }
    void interest()
    {
        QFETCH(double, rate);
        QFETCH(QList<double>, before);
        QFETCH(double, payments);
        QFETCH(QList<double>, charged);
        const double s[4] = {before[0], before[1], before[2], before[3]};
        const AccountMath::Interest i = AccountMath::interest(rate, s, payments);
        QCOMPARE(QList<double>({i.i30, i.i60, i.i90, i.i120, i.total()}), charged);
        // anyDue means a total other than 0, so the row with the negative rate counts as due as
        // well.
        QCOMPARE(i.anyDue(), charged.last() != 0);
    }

    // Rounding goes to the nearest cent, with halves away from 0 on both sides, and the text keeps
    // a point and two decimals without grouping.
    void cents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // As a double 1.005 lies slightly below its decimal value, so bare rounding of the binary
        // number would give 1.00.
        QTest::newRow("1.005") << 1.005 << "1.01";
        QTest::newRow("-1.005") << -1.005 << "-1.01";
        QTest::newRow("4.666") << 4.66676 << "4.67";
        QTest::newRow("big") << 1234567.891 << "1234567.89";
        // The sum leaves a remainder of about 5.6e-17 instead of 0, which must not show.
        QTest::newRow("noise") << 0.1 + 0.2 - 0.3 << "0.00";
        // An amount that rounds to nothing must lose its sign too, or the text would read -0.00.
        QTest::newRow("minus zero") << -0.001 << "0.00";
    }
    void cents()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(AccountMath::plain(AccountMath::cents(amount)), text);
    }

    // A reminder goes out from 20 days before the target date up to that date itself, and not
    // within 7 days of the last one. The rows sit on both sides of each limit: 20 and 21 days
    // ahead, today and yesterday, 6 and 7 days since the last.
    void reminderWindow_data()
    {
        QTest::addColumn<QDate>("done");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<int>("noSent");
        QTest::addColumn<QDate>("lastSent");
        QTest::addColumn<bool>("reminded");
        // Must stay the same date as the one reminderWindow passes to isDue, since the rows are
        // laid out around it.
        const QDate today(2024, 3, 5);
        // A default QDate is null and stands for a date that is not known.
        const QDate none;
        QTest::newRow("due today") << QDate(2023, 3, 5) << today << 0 << none << true;
        QTest::newRow("due in 20 days") << QDate(2023, 3, 25) << today.addDays(20) << 0 << none << true;
        QTest::newRow("due in 21 days") << QDate(2023, 3, 26) << today.addDays(21) << 0 << none << false;
        QTest::newRow("due yesterday") << QDate(2023, 3, 4) << today.addDays(-1) << 0 << none << false;
        QTest::newRow("sent 6 days ago") << QDate(2023, 3, 5) << today << 0 << today.addDays(-6) << false;
        QTest::newRow("sent 7 days ago") << QDate(2023, 3, 5) << today << 0 << today.addDays(-7) << true;
        QTest::newRow("no due date") << QDate(2023, 3, 5) << none << 0 << none << false;
        // Without a date done there is no interval to repeat: the first reminder can still aim at
        // the due date, but a second has no target.
        QTest::newRow("no date done, first") << none << today << 0 << none << true;
        QTest::newRow("no date done, second") << none << today << 1 << none << false;
        // 366 days from 2023-03-01 to 2024-03-01: one reminder sent aims at 2025-03-02.
        QTest::newRow("second cycle, not yet") << QDate(2023, 3, 1) << QDate(2024, 3, 1) << 1 << none << false;
    }
    void reminderWindow()
    {
        QFETCH(QDate, done);
        QFETCH(QDate, due);
        QFETCH(int, noSent);
        QFETCH(QDate, lastSent);
        QFETCH(bool, reminded);
        QCOMPARE(ReminderWindow::isDue(done, due, noSent, lastSent, QDate(2024, 3, 5)), reminded);
    }
    // Each reminder sent moves the target on by the days between done and due. From 1 March 2024,
    // 366 days on is 2 March 2025, and 20 days before that is 10 February, the first day that
    // counts.
    void reminderCycle()
    {
        const QDate done(2023, 3, 1), due(2024, 3, 1);
        QCOMPARE(ReminderWindow::target(done, due, 1), QDate(2025, 3, 2));
        QVERIFY(!ReminderWindow::isDue(done, due, 1, QDate(), QDate(2025, 2, 9)));
        QVERIFY(ReminderWindow::isDue(done, due, 1, QDate(), QDate(2025, 2, 10)));
        QVERIFY(ReminderWindow::isDue(done, due, 1, QDate(), QDate(2025, 3, 2)));
        QVERIFY(!ReminderWindow::isDue(done, due, 1, QDate(), QDate(2025, 3, 3)));
    }

    // A leading 0 gives way to the prefix and dashes are dropped, while a number already in
    // international form stays as it is. Too short a number gives an empty string.
    void cleanNumber_data()
    {
        QTest::addColumn<QString>("fromDatabase"); // after the database removed letters, . , ( ) and blanks
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("number");
        QTest::newRow("area code and dash") << "012345-6789" << "+27" << "+27123456789";
        // The length is judged before the dashes go: these seven characters pass although four
        // digits remain, while the six of the next row do not.
        QTest::newRow("dashes counted") << "0-1-2-3" << "+27" << "+27123";
        QTest::newRow("six long") << "012345" << "+27" << "";
        QTest::newRow("empty") << "" << "+27" << "";
        QTest::newRow("international") << "+27821234567" << "+27" << "+27821234567";
        // The leading 0 is dropped even when there is no prefix to replace it.
        QTest::newRow("no prefix") << "0821234567" << "" << "821234567";
        // Only the first number of the pair gets the prefix; the slash and what follows stay
        // untouched.
        QTest::newRow("two numbers") << "0821234567/0831234567" << "+27" << "+27821234567/0831234567";
    }
    void cleanNumber()
    {
        QFETCH(QString, fromDatabase);
        QFETCH(QString, prefix);
        QFETCH(QString, number);
        QCOMPARE(SmsSender::cleanNumber(fromDatabase, prefix), number);
    }

    // Text becomes UTF-8 and reserved bytes become percent codes, so one accented letter takes two
    // codes.
    void encoding()
    {
        QCOMPARE(SmsSender::encode(QStringLiteral("a\nb&c%d")), QByteArray("a%0Ab%26c%25d"));
        // A plus needs its code because form-style decoding reads a bare plus as a blank; the
        // blank itself becomes %20.
        QCOMPARE(SmsSender::encode(QStringLiteral("Hi Rex+1 #2 ?=@\"'")), QByteArray("Hi%20Rex%2B1%20%232%20%3F%3D%40%22%27"));
        QCOMPARE(SmsSender::encode(QStringLiteral("Zo\u00eb")), QByteArray("Zo%C3%AB"));
        QVERIFY(!SmsSender::encode(QStringLiteral("a b\tc\r\nd")).contains(' '));
    }

    // The id is the whole seconds since 1970 followed by the number: 1709510400 and 42 joined as
    // text, not added.
    void messageId()
    {
        // Fixed to UTC so that the expected seconds do not depend on the machine's time zone.
        const QDateTime when(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC);
        QCOMPARE(SmsSender::messageId(when, 42), QStringLiteral("170951040042"));
        // Milliseconds are dropped, so two calls within one second with the same number give the
        // same id.
        QCOMPARE(SmsSender::messageId(when.addMSecs(999), 42), SmsSender::messageId(when, 42));
    }

    // The template is split into words before the values go in, so blanks, quotes or a bar inside
    // a value never start a new word. %2 is the file name without its folder, %3 the subject and
    // %4 the address.
    void emailWords_data()
    {
        QTest::addColumn<QString>("commandTemplate");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("line");
        const QString path = QStringLiteral("/home/desk/My Letters/june \"news\".pdf");
        QTest::newRow("default") << EmailCommand::defaultTemplate() << path << QStringLiteral("June's \"news\" | all")
                                 << QStringLiteral("a@b.example")
                                 << QStringList{"uuencode", path, "june \"news\".pdf", "|", "mail", "-s",
                                                "June's \"news\" | all", "a@b.example"};
        // An empty subject must remain as a word of its own, or -s would take the address as the
        // subject.
        QTest::newRow("empty subject") << EmailCommand::defaultTemplate() << QStringLiteral("/tmp/x") << QString()
                                       << QStringLiteral("a@b.example")
                                       << QStringList{"uuencode", "/tmp/x", "x", "|", "mail", "-s", "", "a@b.example"};
        // Values are not searched for placeholders again: the %4 and %1 within the subject stay as
        // typed.
        QTest::newRow("placeholder in a value") << QStringLiteral("send %3 %4") << QStringLiteral("/tmp/x")
                                                << QStringLiteral("100%4 off %1") << QStringLiteral("a@b.example")
                                                << QStringList{"send", "100%4 off %1", "a@b.example"};
        // Quotes in the template hold a program path with blanks together, and a placeholder may
        // be part of a longer word.
        QTest::newRow("quoted program and joined words") << QStringLiteral("\"/opt/my mail/send\"  --to=%4 -f%2")
                                                         << QStringLiteral("/a/b c") << QString()
                                                         << QStringLiteral("a@b.example")
                                                         << QStringList{"/opt/my mail/send", "--to=a@b.example", "-fb c"};
    }
    void emailWords()
    {
        QFETCH(QString, commandTemplate);
        QFETCH(QString, path);
        QFETCH(QString, subject);
        QFETCH(QString, address);
        QFETCH(QStringList, line);
        QCOMPARE(EmailCommand::commandLine(commandTemplate, path, subject, address), line);
    }

    void usableAddresses()
    {
        QVERIFY(EmailCommand::isUsableAddress(QStringLiteral("owner@home.example")));
        // A leading dash would make a mail program take the address for an option.
        QVERIFY(!EmailCommand::isUsableAddress(QStringLiteral("-oProxyCommand=x@home.example")));
        QVERIFY(!EmailCommand::isUsableAddress(QStringLiteral("two words@home.example")));
        QVERIFY(!EmailCommand::isUsableAddress(QStringLiteral("nobody")));
    }

    // The real programs: the arguments arrive one by one, the exit status counts, a hang is
    // stopped at the limit, a crash and a missing program fail.
    void outsidePrograms()
    {
        ProgramScripts scripts;
        // Shell characters and an empty last argument: they arrive unchanged only if no shell
        // takes the line apart and no empty word is lost.
        const QStringList arguments{QStringLiteral("+27123"), QStringLiteral("a b;c|d $(x) `y`"), QString()};
        OutsideProgram::Result r = OutsideProgram::run(scripts.path(QStringLiteral("record")), arguments, scripts.folder(), 5000);
        QCOMPARE(r.outcome, OutsideProgram::Succeeded);
        QCOMPARE(scripts.calls().size(), 1);
        QCOMPARE(scripts.calls().first().arguments, arguments);
        QCOMPARE(scripts.calls().first().folder, scripts.folder());

        // Set on the class, not on the scripts object, so it holds for later runs until it is set
        // back to 0 below.
        ProgramScripts::setExit(3);
        r = OutsideProgram::run(scripts.path(QStringLiteral("record")), {}, QString(), 60000);
        QCOMPARE(r.outcome, OutsideProgram::ExitedWithError);
        QCOMPARE(r.exitCode, 3);
        ProgramScripts::setExit(0);

        // The limit for the hanging script is 300 ms; the bound of 30 s is wide so that a slow
        // machine does not fail the test, yet a run that ignores its limit is noticed.
        QElapsedTimer timer;
        timer.start();
        r = OutsideProgram::run(scripts.path(QStringLiteral("hang")), {}, QString(), 300);
        QCOMPARE(r.outcome, OutsideProgram::TimedOut);
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));

        QCOMPARE(OutsideProgram::run(scripts.path(QStringLiteral("crash")), {}, QString(), 60000).outcome, OutsideProgram::Crashed);
        QCOMPARE(OutsideProgram::run(scripts.path(QStringLiteral("missing")), {}, QString(), 5000).outcome,
                 OutsideProgram::NotStarted);
        // An empty program name ends like a missing file, as not started, rather than as a crash
        // or an error exit.
        QCOMPARE(OutsideProgram::run(QString(), {}, QString(), 5000).outcome, OutsideProgram::NotStarted);
    }

    // The first comparison needs the limit untouched by earlier slots; outsidePrograms passes its
    // own limits to each run. Setting 0 means back to the default of 60000 ms, not a limit of
    // nothing, and so also restores the state.
    void timeLimit()
    {
        QCOMPARE(OutsideProgram::timeLimit(), 60000);
        OutsideProgram::setTimeLimit(250);
        QCOMPARE(OutsideProgram::timeLimit(), 250);
        OutsideProgram::setTimeLimit(0);
        QCOMPARE(OutsideProgram::timeLimit(), 60000);
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc file has to be included here,
// after the class.
CLINOVA_TEST_MAIN(TestAccountMath)
#include "tst_accountmath.moc"

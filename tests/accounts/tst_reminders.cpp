// Vaccination reminders by letter and by SMS, on each dialect: one reminder window and one
// pair of counters for both, the run's own today in LastSent, the closing status sweep, the
// filed documents; the SMS sender started for real with its three arguments, numbers cleaned
// by the database, failures (exit status, a hang, a crash, no program) warned, beeped and
// skipped.
#include <QSqlQuery>
#include <QtTest>

#include "accountsfixture.h"
#include "outsideprogram.h"
#include "programscripts.h"
#include "smssender.h"

using namespace Accounts;

namespace {
int processed(DocPrint*)
{
    return 1;
}

// Patients of client 42 (alive 420 to 424, deceased 425, purged 426) and their vaccination
// rows around 5 March 2024; the ids tell what each row tests.
bool vaccinations()
{
    Client c;
    c.account = 42;
    c.cell = QStringLiteral("(012) 345-6789");
    bool ok = owner(c);
    for (int pet = 420; pet <= 424; ++pet)
        ok = ok && patient(pet, 42, QStringLiteral("Pet%1").arg(pet));
    ok = ok && patient(425, 42, QStringLiteral("Gone"), QStringLiteral("Y")) && patient(426, 42, QStringLiteral("Purged"), QStringLiteral("X"));
    const QVariant none = null();
    return ok
        && vaccination(1, 420, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, none)   // due today
        && vaccination(2, 421, QStringLiteral("2023-03-25"), QStringLiteral("2024-03-25"), 0, none)   // in 20 days
        && vaccination(3, 421, QStringLiteral("2023-03-26"), QStringLiteral("2024-03-26"), 0, none)   // in 21 days
        && vaccination(4, 422, QStringLiteral("2023-03-04"), QStringLiteral("2024-03-04"), 0, none)   // yesterday
        && vaccination(5, 422, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 1, QStringLiteral("2024-02-28"),
                       QStringLiteral("U")) // a year's cycle, sent 6 days ago: aims at next year anyway
        && vaccination(6, 423, none, QStringLiteral("2024-03-10"), 0, QStringLiteral("2024-02-27"))   // sent 7 days ago
        && vaccination(7, 423, QStringLiteral("2023-03-01"), QStringLiteral("2024-03-01"), 1, none)   // aims at 2025-03-02
        && vaccination(8, 425, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, none)   // deceased
        && vaccination(9, 426, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, none)   // purged
        && vaccination(10, 424, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, none, QStringLiteral("U"),
                       QStringLiteral("C")) // closed
        && vaccination(11, 424, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, none, QStringLiteral("I"))
        && vaccination(12, 424, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 3, none) // at the limit
        && vaccination(13, 424, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 4, none) // above it
        && vaccination(14, 424, QStringLiteral("2023-03-06"), QStringLiteral("2024-03-06"), 0, none, none); // no status
}

QMap<int, QStringList> vaccinationRows()
{
    QMap<int, QStringList> rows;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT id,NoSent,LastSent,Status FROM VacHistory"));
    while (q.next())
        rows[q.value(0).toInt()] = QStringList{QString::number(q.value(1).toInt()), text(q.value(2)), text(q.value(3))};
    return rows;
}

QList<QStringList> documents()
{
    QList<QStringList> list;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT Title,Category,PetNumber,Vet,Contents FROM Documents ORDER BY id"));
    while (q.next())
        list << QStringList{text(q.value(0)), text(q.value(1)), QString::number(q.value(2).toInt()), text(q.value(3)),
                            text(q.value(4))};
    return list;
}
} // namespace

class TestReminders : public QObject
{
    Q_OBJECT
    int beeps = 0;

private slots:
    void init()
    {
        beeps = 0;
        SmsSender::setBeeper([this] { ++beeps; });
        OutsideProgram::setTimeLimit(60000);
    }
    void cleanup()
    {
        SmsSender::setBeeper(nullptr);
        OutsideProgram::setTimeLimit(0);
        finish();
    }

    // Letters for the rows inside the window, counted with the run's today and filed; the
    // sweep marks overdue and given-up rows; the SMS run the same day finds nothing left.
    void letters_data() { addDialectRows(); }
    void letters()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 5));
        settings->setValue(QStringLiteral("/Admin/Initials"), QStringLiteral("JvW"));
        QVERIFY(vaccinations());
        script().answers = {0, 1}; // "&Yes", "Pre&view"
        script().onPreview = processed;
        utils->mailReminders();
        QCOMPARE(captions(), QStringList({"Mail Reminders: Confirm that you wish to print reminders for mailing\nThis may take "
                                          "a few minutes",
                                          "Clinova - Mail Reminders: Please select the mode for reminders",
                                          "Mail Reminders: Operation completed"}));
        QStringList letters;
        for (const Doc& d : script().documents) {
            QCOMPARE(d.head.attribute(QStringLiteral("type")), QStringLiteral("Reminder"));
            QVERIFY(d.items.isEmpty() && d.tail.isNull());
            letters << d.head.attribute(QStringLiteral("patient")) + QLatin1Char(' ') + d.head.attribute(QStringLiteral("date"));
        }
        letters.sort();
        QCOMPARE(letters, QStringList({"Pet420 2024-03-05", "Pet421 2024-03-25", "Pet423 2024-03-10"}));

        const QMap<int, QStringList> rows = vaccinationRows();
        QCOMPARE(rows[1], QStringList({"1", "2024-03-05", "U"}));
        QCOMPARE(rows[2], QStringList({"1", "2024-03-05", "U"}));
        QCOMPARE(rows[3], QStringList({"0", "", "U"}));
        QCOMPARE(rows[4], QStringList({"0", "", "O"}));  // overdue
        QCOMPARE(rows[6], QStringList({"1", "2024-03-05", "U"}));
        QCOMPARE(rows[7], QStringList({"1", "", "O"}));
        QCOMPARE(rows[8], QStringList({"0", "", "U"}));  // deceased: no letter, not yet due
        QCOMPARE(rows[10], QStringList({"0", "", "U"})); // closed: never touched
        QCOMPARE(rows[11], QStringList({"0", "", "I"}));
        QCOMPARE(rows[12], QStringList({"3", "", "U"})); // at the limit: not "I"
        QCOMPARE(rows[13], QStringList({"4", "", "I"}));
        QCOMPARE(rows[14], QStringList({"0", "", ""}));
        const QList<QStringList> filed = documents();
        QCOMPARE(filed.size(), 3);
        for (const QStringList& d : filed) {
            QCOMPARE(d.mid(0, 2), QStringList({"Reminder 5/03/24", "Patient"}));
            QCOMPARE(d.at(3), QStringLiteral("JvW"));
            QVERIFY(d.at(4).contains(QLatin1String("booster vaccination")));
        }
        QVERIFY(noWaitCursor());

        // The SMS run of the same day: every row just reminded waits a week.
        ProgramScripts scripts;
        settings->setValue(QStringLiteral("/Global/smsApp"), scripts.path(QStringLiteral("record")));
        DialogSeam::clearHistory();
        script().answers = {0};
        utils->smsReminders();
        QVERIFY(scripts.calls().isEmpty());
        QCOMPARE(captions().last(), QStringLiteral("SMS Reminders: Operation completed 0 clients without cell numbers ignored"));
    }

    // A preview closed without printing counts and files nothing; a cancel changes nothing.
    void unprintedAndCancelled_data() { addDialectRows(); }
    void unprintedAndCancelled()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 5));
        QVERIFY(vaccinations());
        script().answers = {1};
        utils->mailReminders();
        QCOMPARE(captions(), QStringList({"Mail Reminders: Confirm that you wish to print reminders for mailing\nThis may take "
                                          "a few minutes",
                                          "Mail Reminders: Operation cancelled"}));
        DialogSeam::clearHistory();
        script().answers = {0, 2};
        utils->mailReminders();
        QCOMPARE(captions().last(), QStringLiteral("Clinova - Reminders: Operation cancelled"));
        QCOMPARE(vaccinationRows()[4].last(), QStringLiteral("U")); // no sweep either

        script().answers = {0, 1};
        utils->mailReminders(); // previews closed
        QCOMPARE(script().documents.size(), 3);
        QCOMPARE(vaccinationRows()[1], QStringList({"0", "", "U"}));
        QVERIFY(documents().isEmpty());
        QCOMPARE(vaccinationRows()[4].last(), QStringLiteral("O"));
        // The selection is left at the last row inside the window.
        QCOMPARE(utils->getAccountNumber(), 42);
        QVERIFY(QList<int>({420, 421, 423}).contains(utils->getPatientNumber()));
    }

    // Number cleaning by the database: every run of letters, dots, commas, brackets and
    // blanks goes, on each dialect.
    void numberColumn_data() { addDialectRows(); }
    void numberColumn()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 5));
        const QStringList cells{"(012) 345-6789", "0-1-2-3", "082 555 1234", "+27 (82) 555.12,34", "Cell: 0821234567 (work)",
                                "abc", "", "0821234567/0831234567"};
        const QStringList cleaned{"+27123456789", "+27123", "+27825551234", "+27825551234", ":0821234567", "", "",
                                  "+27821234567/0831234567"};
        for (int i = 0; i < cells.size(); ++i) {
            Client c;
            c.account = 100 + i;
            c.cell = cells.at(i);
            QVERIFY(owner(c));
        }
        QSqlQuery q;
        QVERIFY2(q.exec(QStringLiteral("SELECT %1 FROM Owner WHERE AccountNumber>=100 ORDER BY AccountNumber")
                            .arg(SmsSender::numberColumn())),
                 qPrintable(q.lastError().text()));
        QStringList got;
        while (q.next())
            got << SmsSender::cleanNumber(Utility::storedText(q.value(0)));
        QCOMPARE(got, cleaned);
    }

    // SMS reminders through a real sender: three arguments, the id of the time and the
    // patient, the texts escaped where they are filed as rich text; clients without a number
    // counted in the closing box.
    void smsReminders_data() { addDialectRows(); }
    void smsReminders()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 5));
        ProgramScripts scripts;
        settings->setValue(QStringLiteral("/Global/smsApp"), scripts.path(QStringLiteral("record")));
        settings->setValue(QStringLiteral("/Global/smsPhone"), QStringLiteral("021 555 1234"));
        settings->setValue(QStringLiteral("/Admin/Initials"), QStringLiteral("JvW"));
        QVERIFY(run(QStringLiteral("UPDATE SysInfo SET ALINE1=?"), {QStringLiteral("Vets & <Co>")}));
        QVERIFY(utils->initClass(false));
        Client c;
        c.account = 42;
        c.cell = QStringLiteral("(012) 345-6789");
        QVERIFY(owner(c));
        c.account = 43;
        c.cell = QString(QLatin1String(""));
        c.surname = QStringLiteral("Nocell");
        QVERIFY(owner(c));
        QVERIFY(patient(420, 42, QStringLiteral("Rex <b>&")));
        QVERIFY(patient(430, 43, QStringLiteral("Bles")));
        QVERIFY(vaccination(1, 420, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, null()));
        QVERIFY(vaccination(2, 420, QStringLiteral("2023-03-08"), QStringLiteral("2024-03-08"), 0, null()));
        QVERIFY(vaccination(3, 430, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, null()));
        QVERIFY(vaccination(4, 430, QStringLiteral("2023-03-06"), QStringLiteral("2024-03-06"), 0, null()));

        script().answers = {0};
        utils->smsReminders();
        QCOMPARE(captions(), QStringList({"SMS Reminders: Confirm that you wish to SMS reminders for clients with Mobile "
                                          "numbers\nThis may take a few minutes",
                                          "SMS Reminders: Operation completed 2 clients without cell numbers ignored"}));
        QCOMPARE(beeps, 0);
        const QList<ProgramScripts::Call> calls = scripts.calls();
        QCOMPARE(calls.size(), 2);
        const QString id = QString::number(Clock::now().toSecsSinceEpoch()) + QStringLiteral("420");
        QStringList texts;
        for (const ProgramScripts::Call& call : calls) {
            QCOMPARE(call.arguments.size(), 3);
            QCOMPARE(call.arguments.at(0), QStringLiteral("+27123456789"));
            QCOMPARE(call.arguments.at(2), id); // one patient, one second: one id
            QCOMPARE(call.folder, QFileInfo(TestSupport::sourcePath(QString())).canonicalFilePath());
            texts << call.arguments.at(1);
        }
        texts.sort();
        QCOMPARE(texts.first(),
                 QStringLiteral("Dear%20Mrs%20A%20Smith%20Rex%20%3Cb%3E%26%20is%20due%20for%20booster%20vaccinations%20on%20"
                                "2024-03-05%20your%20friends%20%40%20Vets%20%26%20%3CCo%3E.%20Please%20call%20021%20555%201234"
                                "%20for%20an%20appointment"));
        const QMap<int, QStringList> rows = vaccinationRows();
        QCOMPARE(rows[1].mid(0, 2), QStringList({"1", "2024-03-05"}));
        QCOMPARE(rows[2].mid(0, 2), QStringList({"1", "2024-03-05"}));
        QCOMPARE(rows[3].mid(0, 2), QStringList({"0", ""}));
        const QList<QStringList> filed = documents();
        QCOMPARE(filed.size(), 2);
        QCOMPARE(filed.first().mid(0, 4), QStringList({"SMS Reminder 5/03/24", "PATIENT", "420", "JvW"}));
        QCOMPARE(filed.first().at(4),
                 QStringLiteral("Sent SMS To: +27123456789<p>Dear Mrs A Smith Rex &lt;b&gt;&amp; is due for booster "
                                "vaccinations on 2024-03-05 your friends @ Vets &amp; &lt;Co&gt;. Please call 021 555 1234 "
                                "for an appointment"));
        QCOMPARE(utils->getPatientNumber(), 430);
        QVERIFY(noWaitCursor());
    }

    // A message the sender did not take: the Part's warning with the program's path, a beep,
    // nothing counted or filed, and the next message still goes.
    void smsFailures_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("sent"); // messages that went out of two
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s exit 1 for one", d.first) << int(d.second) << "record" << 1;
            QTest::addRow("%s hangs", d.first) << int(d.second) << "hang" << 0;
            QTest::addRow("%s crashes", d.first) << int(d.second) << "crash" << 0;
            QTest::addRow("%s missing", d.first) << int(d.second) << "missing" << 0;
        }
        QTest::addRow("default on a new install") << int(TestDb::SQLite) << "" << 0;
    }
    void smsFailures()
    {
        QFETCH(int, dialect);
        QFETCH(QString, sender);
        QFETCH(int, sent);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 5));
        ProgramScripts scripts;
        // A sender that ends does so well inside a minute at any load; the one that hangs meets 0.4 s.
        OutsideProgram::setTimeLimit(sender == QLatin1String("hang") ? 400 : 60000);
        const QString program = sender.isEmpty() ? TestSupport::sourcePath(QStringLiteral("/android_pelmo.bat"))
                                                 : scripts.path(sender);
        if (!sender.isEmpty())
            settings->setValue(QStringLiteral("/Global/smsApp"), program);
        ProgramScripts::failFor(QStringLiteral("+27111111111"));
        Client c;
        c.account = 42;
        c.cell = QStringLiteral("011 111 1111");
        QVERIFY(owner(c));
        c.account = 43;
        c.cell = QStringLiteral("022 222 2222");
        QVERIFY(owner(c));
        QVERIFY(patient(420, 42, QStringLiteral("Rex")));
        QVERIFY(patient(430, 43, QStringLiteral("Bles")));
        QVERIFY(vaccination(1, 420, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, null()));
        QVERIFY(vaccination(2, 430, QStringLiteral("2023-03-05"), QStringLiteral("2024-03-05"), 0, null()));
        script().answers = {0};
        utils->smsReminders();
        ProgramScripts::failFor(QString());
        const QList<DialogSeam::Record> warnings = shown();
        QCOMPARE(warnings.size(), 2 + (2 - sent));
        const QString path = SmsSender::program();
        QCOMPARE(warnings.at(1).caption, QStringLiteral("Clinova SMS Reminder"));
        QCOMPARE(warnings.at(1).icon, QMessageBox::Warning);
        QCOMPARE(warnings.at(1).text, path + QStringLiteral(" Failed to send Mrs A Smith @ +27111111111 reminder for Rex."));
        QCOMPARE(beeps, 2 - sent);
        QCOMPARE(warnings.last().text, QStringLiteral("Operation completed 0 clients without cell numbers ignored"));
        QCOMPARE(vaccinationRows()[1].first(), QStringLiteral("0"));
        QCOMPARE(vaccinationRows()[2].first(), QString::number(sent));
        QCOMPARE(count(QStringLiteral("Documents")), sent);
        QVERIFY(noWaitCursor());
    }
};

CLINOVA_TEST_MAIN(TestReminders)
#include "tst_reminders.moc"

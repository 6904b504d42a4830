// The messages to many clients, on each dialect: bulk and client SMS through a real sender
// and the SMS editor; the newsletter through the engine and Smtp to a real SMTP server on
// 127.0.0.1; a file e-mailed to every client through the e-mail command, started for real
// with one value one argument.
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QtTest>

#include "accountsfixture.h"
#include "datedialog.h"
#include "emailcommand.h"
#include "outsideprogram.h"
#include "programscripts.h"
#include "smseditor.h"
#include "smssender.h"
#include "smtp.h"
#include "smtptestserver.h"

using namespace Accounts;

namespace {
// Answers the date dialog with a date and the SMS editor with a text (a null text cancels).
std::function<QVariant(DialogSeam::Record&)> answerDialogs(const QDate& date, const QString& typed)
{
    // The date and text are captured by value because the handler is stored in the script and runs
    // later, when the code under test opens a dialog. One handler serves a whole bulk run: the
    // type of the dialog decides which branch answers.
    return [date, typed](DialogSeam::Record& r) -> QVariant {
        if (auto* dates = qobject_cast<DateDialog*>(r.object)) {
            dates->findChild<QDateEdit*>()->setDate(date);
            return int(QDialog::Rejected); // closed: the date it holds still counts
        }
        if (auto* editor = qobject_cast<SmsEditor*>(r.object)) {
            // Null and empty differ here: QString() cancels the editor, while an empty but
            // non-null text would be typed in and accepted.
            if (typed.isNull())
                return int(QDialog::Rejected);
            editor->textEdit1->setPlainText(typed);
            return int(QDialog::Accepted);
        }
        // A dialog of any other type is closed as rejected, so an unexpected one cannot hang the
        // test.
        return int(QDialog::Rejected);
    };
}
} // namespace

// Apart from the editor test, each test has a _data method that adds the dialect rows, so its
// whole body runs again per dialect with a fresh database. The checks inside one body build on
// each other: settings, clients and recorded calls stay until they are cleared explicitly.
class TestMessaging : public QObject
{
    Q_OBJECT
    int beeps = 0;

private slots:
    // QtTest calls this before each data row, so the beep count and the time limit start afresh
    // for every dialect.
    void init()
    {
        beeps = 0;
        // The beeper is a static hook that holds this object's pointer; cleanup() takes it out
        // again so that it never outlives the test.
        SmsSender::setBeeper([this] { ++beeps; });
        OutsideProgram::setTimeLimit(60000);
    }
    // QtTest runs this even after a failed check has left a test early, which makes it the place
    // to undo the static settings.
    void cleanup()
    {
        SmsSender::setBeeper(nullptr);
        OutsideProgram::setTimeLimit(0);
        Smtp::setTimeLimit(0);
        finish();
    }

    // The editor as the form gives it.
    void smsEditor()
    {
        // A null name yields the default object name checked next; the named editor at the end
        // shows that a given name wins and that the third argument makes it modal.
        SmsEditor editor(nullptr, nullptr, false);
        QCOMPARE(editor.objectName(), QStringLiteral("SmsEditor"));
        QCOMPARE(editor.windowTitle(), QStringLiteral("Clinova"));
        QVERIFY(editor.isSizeGripEnabled());
        // Lower bounds only, so a style or font that needs more room still passes.
        QVERIFY(editor.width() >= 416 && editor.height() >= 275);
        QCOMPARE(editor.textLabel2->text(), QStringLiteral("textLabel2"));
        QCOMPARE(editor.buttonOk->text(), QStringLiteral("&OK"));
        QCOMPARE(editor.buttonCancel->text(), QStringLiteral("&Cancel"));
        QVERIFY(editor.buttonOk->isDefault());
        // Qt derives a shortcut from the ampersand whenever a button's text is set. Both must be
        // empty although the texts have ampersands, so the editor has to clear them after setting
        // the texts.
        QVERIFY(editor.buttonOk->shortcut().isEmpty() && editor.buttonCancel->shortcut().isEmpty());
        QVERIFY(editor.textLabel1->text().contains(QLatin1String("SMS Editor")));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.buttonCancel->click();
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        SmsEditor named(nullptr, "Other", true);
        QCOMPARE(named.objectName(), QStringLiteral("Other"));
        QVERIFY(named.isModal());
    }

    // Bulk SMS: consenting clients with any ledger entry since the first of the chosen month;
    // the typed text and the signature; a failure warned and skipped; clients without a number
    // counted.
    void bulkSMS_data() { addDialectRows(); }
    void bulkSMS()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 7, 2));
        ProgramScripts scripts;
        // The program setting points to a recording script, so a real process is started and its
        // arguments can be read back from scripts.calls().
        settings->setValue(QStringLiteral("/Global/smsApp"), scripts.path(QStringLiteral("record")));
        // One client per rule, for a chosen date of 15 June, which counts from 1 June. 80 lies
        // exactly on the first day and is in; 81 is in; 82 refused and 83 left consent blank, so
        // both are out; 84 qualifies but has no number; 85 is one day too early.
        const struct {
            int account;
            const char* popia;
            const char* cell;
            const char* date;
        } rows[] = {{80, "Y", "082 111 1111", "2024-06-01"}, {81, "Y", "082 222 2222", "2024-06-20"},
                    {82, "N", "082 333 3333", "2024-06-20"}, {83, "", "082 444 4444", "2024-06-20"},
                    {84, "Y", "", "2024-06-20"},             {85, "Y", "082 555 5555", "2024-05-31"}};
        for (const auto& r : rows) {
            Client c;
            c.account = r.account;
            c.popia = QLatin1String(r.popia);
            c.cell = QLatin1String(r.cell);
            QVERIFY(owner(c));
            // The amount is 0.00 on purpose: an entry makes a client count as a visitor whatever
            // it is worth.
            QVERIFY(journal(r.account, QStringLiteral("CR"), QLatin1String(r.date), QStringLiteral("0.00"), r.account));
        }
        QVERIFY(journal(81, QStringLiteral("I"), QStringLiteral("2024-06-21"), QStringLiteral("10.00"), 9)); // comes once
        // The script knows the number in its sent form: 082 222 2222 loses its blanks and its
        // leading 0 becomes +27. Only this client's send fails, so the run has to carry on past or
        // after it.
        ProgramScripts::failFor(QStringLiteral("+27822222222"));
        script().answers = {0};
        // A day in mid-month proves the step back to the first: taken literally, 15 June would
        // lose account 80, whose only entry is of 1 June.
        script().onDialog = answerDialogs(QDate(2024, 6, 15), QStringLiteral("Hello & welcome"));
        utils->bulkSMS();
        // Reset before the checks, since a failing QCOMPARE returns at once and would leave the
        // failure set for later tests.
        ProgramScripts::failFor(QString());
        QCOMPARE(shown(QStringLiteral("dialog")).size(), 2);
        QCOMPARE(shown(QStringLiteral("dialog")).first().caption, QStringLiteral("Clients frequented Since ..."));
        // The order matters: question, warning, closing box. The one client without a number is
        // 84; 82 and 83 also got nothing but are not counted, as they never consented.
        QCOMPARE(captions(), QStringList({"Bulk SMS: Confirm that you wish to SMS a message to clients with Mobile numbers\n"
                                          "This may take a few minutes",
                                          "Clinova Bulk SMS: Failed sending to Acc 81 Cell +27822222222",
                                          "Bulk SMS: Operation completed 1 clients without cell numbers ignored"}));
        QCOMPARE(beeps, 1);
        QList<ProgramScripts::Call> calls = scripts.calls();
        // Sorting makes the checks independent of the order of the recorded calls. Argument lists
        // compare item by item, so the number decides and account 80 comes first.
        std::sort(calls.begin(), calls.end(),
                  [](const ProgramScripts::Call& a, const ProgramScripts::Call& b) { return a.arguments < b.arguments; });
        // Two calls although 81 has two entries in the period: a client is messaged once, not once
        // per entry. The failed send is among them because the script ran before it reported
        // failure.
        QCOMPARE(calls.size(), 2);
        // The third argument is the seconds since the epoch followed by the account number, here
        // 80. An exact match needs Clock to give the same second now as during the send.
        const QString id = QString::number(Clock::now().toSecsSinceEpoch());
        // The text is percent-encoded: blank %20, ampersand %26, line break %0A, at sign %40. The
        // closing %20 is the blank before the practice's phone number, which is not set in this
        // test.
        QCOMPARE(calls.at(0).arguments,
                 QStringList({"+27821111111", "Hello%20%26%20welcome%0AYour%20Friends%20%40%20Riverside%20Vets%20", id + "80"}));
        QCOMPARE(calls.at(1).arguments.first(), QStringLiteral("+27822222222"));
        QVERIFY(noWaitCursor());

        // The editor cancelled: nothing sent, no closing box.
        scripts.clear();
        // Both records are emptied, as the counts below are for the next run alone.
        DialogSeam::clearHistory();
        script().answers = {0};
        script().onDialog = answerDialogs(QDate(2024, 6, 15), QString());
        utils->bulkSMS();
        QCOMPARE(captions().size(), 1);
        QVERIFY(scripts.calls().isEmpty());
        DialogSeam::clearHistory();
        // Answer 1 declines the opening question, which has its own closing message; a cancelled
        // editor above ended without one.
        script().answers = {1};
        utils->bulkSMS();
        QCOMPARE(captions().last(), QStringLiteral("Bulk SMS: Operation cancelled"));
    }

    // Client SMS: the current client only, whatever its consent; the warnings before and after
    // the editor; a failed send still ends with the closing box.
    void clientSMS_data() { addDialectRows(); }
    void clientSMS()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 7, 2));
        ProgramScripts scripts;
        settings->setValue(QStringLiteral("/Global/smsApp"), scripts.path(QStringLiteral("record")));
        // With a phone number set, the signature ends in it: compare the trailing 021%20555 below
        // with the bare blank in the bulk test.
        settings->setValue(QStringLiteral("/Global/smsPhone"), QStringLiteral("021 555"));
        Client c;
        c.account = 90;
        c.popia = QStringLiteral("N");
        c.cell = QStringLiteral("082 999 9999");
        QVERIFY(owner(c));
        // The same record is reused, so client 91 also carries the refused consent; only the
        // account and the unusable number differ.
        c.account = 91;
        c.cell = QStringLiteral("123");
        QVERIFY(owner(c));
        // The date is left invalid because only the editor is expected to open.
        script().onDialog = answerDialogs(QDate(), QStringLiteral("Rex is ready"));

        // Account -1 stands for no selected client. This is checked before the editor opens, hence
        // no dialog.
        utils->setDetails(-1, 0);
        utils->clientSMS();
        QCOMPARE(captions(), QStringList{"Client SMS: You have not selected a valid new client. Try again."});
        QVERIFY(shown(QStringLiteral("dialog")).isEmpty());

        DialogSeam::clearHistory();
        utils->setDetails(91, 0);
        utils->clientSMS();
        // The number is checked only after the editor was accepted: one dialog, then the warning,
        // and the script is never started.
        QCOMPARE(shown(QStringLiteral("dialog")).size(), 1);
        QCOMPARE(captions(), QStringList{"Client SMS: Client does not have a valid Cell number"});
        QVERIFY(scripts.calls().isEmpty());

        DialogSeam::clearHistory();
        utils->setDetails(90, 0);
        utils->clientSMS();
        QCOMPARE(captions(), QStringList{"Client SMS: Operation completed."});
        // Only the number and the text are compared; the third argument, which depends on the
        // time, is left out.
        QCOMPARE(scripts.calls().size(), 1);
        QCOMPARE(scripts.calls().first().arguments.mid(0, 2),
                 QStringList({"+27829999999", "Rex%20is%20ready%0AYour%20Friends%20%40%20Riverside%20Vets%20021%20555"}));
        QCOMPARE(utils->getAccountNumber(), 90);

        // Unlike failFor(), this makes every run of the script fail, whatever the number.
        ProgramScripts::setExit(1);
        DialogSeam::clearHistory();
        utils->clientSMS();
        ProgramScripts::setExit(0);
        QCOMPARE(captions(), QStringList({"Clinova Client SMS: Failed sending to Acc 90 Cell +27829999999",
                                          "Client SMS: Operation completed."}));
        // The total over all four runs of this row: only the failed send beeps, not the two
        // warnings.
        QCOMPARE(beeps, 1);
        QVERIFY(noWaitCursor());
    }

    // The bulk newsletter: one mail per consenting client whose address has an "@", through
    // the engine to a real SMTP server; no client selected afterwards. The selected client's
    // copy is shown in the preview.
    void newsletter_data() { addDialectRows(); }
    void newsletter()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 7, 2));
        SmtpTestServer server;
        SMTP_SERVER_START(server, SmtpTestServer::Accept);
        settings->setValue(QStringLiteral("/Global/SmtpServer"), QStringLiteral("127.0.0.1"));
        // The port is asked of the started server, so the test needs no fixed free port.
        settings->setValue(QStringLiteral("/Global/SmtpPort"), server.port());
        settings->setValue(QStringLiteral("/Global/FromEmail"), QStringLiteral("desk@clinic.example"));
        // Only 95 and 96 may get mail: 97 has no "@", 98 has blank consent and 99 refused. Brown
        // has the lower account number, yet Adams is expected first, so the mails must not simply
        // follow the account numbers.
        const struct {
            int account;
            const char* surname;
            const char* popia;
            const char* email;
        } rows[] = {{95, "Brown", "Y", "brown@home.example"}, {96, "Adams", "Y", "adams@home.example"},
                    {97, "Cole", "Y", "no address"},          {98, "Dean", "", "dean@home.example"},
                    {99, "Eve", "N", "eve@home.example"}};
        for (const auto& r : rows) {
            Client c;
            c.account = r.account;
            c.surname = QLatin1String(r.surname);
            c.popia = QLatin1String(r.popia);
            c.email = QLatin1String(r.email);
            QVERIFY(owner(c));
        }
        // A client is selected beforehand so that the -1 checked after the bulk run shows that the
        // selection was really cleared.
        utils->setDetails(97, 0);
        script().answers = {0, 0}; // "&Bulk", "&Yes"
        utils->mailNewsLetter();
        // The messages must have arrived before their files are listed, or the recipients would be
        // incomplete.
        QVERIFY(server.waitForMessages(2));
        QStringList recipients;
        for (const QString& file : server.messageFiles())
            recipients << server.envelope(file).value(QStringLiteral("rcpt_tos")).toArray().first().toString();
        QCOMPARE(recipients, QStringList({"adams@home.example", "brown@home.example"}));
        QCOMPARE(script().documents.size(), 2);
        QCOMPARE(script().documents.first().head.attribute(QStringLiteral("auto")), QStringLiteral("email"));
        QCOMPARE(script().documents.first().head.attribute(QStringLiteral("type")), QStringLiteral("News"));
        QString why;
        const QJsonObject parsed = server.parse(server.messageFiles().first(), &why);
        // The phrase is sought in the whole parsed message as JSON text, so it does not matter
        // which header or part holds it. If it is missing, the parser's reason is printed.
        QVERIFY2(QJsonDocument(parsed).toJson().contains("News from Riverside Vets"), qPrintable(why));
        QCOMPARE(captions(), QStringList({"Email News Letter: Choose mode to email\n",
                                          "Email News Letter: Confirm that you wish to email the newsletter to all clients\n"
                                          "who have a valid email address, this might take a while.",
                                          "Email News Letter: Operation completed"}));
        QCOMPARE(shown().first().buttons, QStringList({"&Bulk", "&Selected Client"}));
        QCOMPARE(utils->getAccountNumber(), -1);

        // The selected client: the preview, nothing mailed.
        DialogSeam::clearHistory();
        script().documents.clear();
        // Client 98 has blank consent and was left out of the bulk run, but the preview still
        // opens: consent is not asked for in this mode.
        utils->setDetails(98, 0);
        script().answers = {1};
        utils->mailNewsLetter();
        QCOMPARE(script().documents.size(), 1);
        // The "auto" attribute marks a document that goes straight to e-mail; without it the
        // document is shown in the preview dialog.
        QVERIFY(!script().documents.first().head.hasAttribute(QStringLiteral("auto")));
        QCOMPARE(shown(QStringLiteral("dialog")).size(), 1);
        QCOMPARE(utils->getAccountNumber(), 98);
        // Still the two files of the bulk run, as the server's store is not emptied in between.
        QCOMPARE(server.messageFiles().size(), 2);

        // Nobody consents: no mail, still completed; a cancel.
        QVERIFY(run(QStringLiteral("UPDATE Owner SET Popia='N'")));
        DialogSeam::clearHistory();
        script().documents.clear();
        script().answers = {0, 0};
        utils->mailNewsLetter();
        QVERIFY(script().documents.isEmpty());
        QCOMPARE(captions().last(), QStringLiteral("Email News Letter: Operation completed"));
        DialogSeam::clearHistory();
        // The first answer picks bulk mode, the second declines the confirmation that follows it.
        script().answers = {0, 1};
        utils->mailNewsLetter();
        QCOMPARE(captions().last(), QStringLiteral("News letter: Operation cancelled"));
    }

    // The e-mail command: every address one run, the subject with blanks and quotes one
    // argument, unusable addresses never passed and counted as failed with the failing runs.
    void emailMessage_data() { addDialectRows(); }
    void emailMessage()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), QDate(2024, 7, 2));
        ProgramScripts scripts;
        // The places stand for %1 the path, %2 the bare file name, %3 the subject and %4 the
        // address. The program is quoted in case its folder has blanks. %2 has no quotes, yet a
        // name with blanks must stay one argument, so values have to be filled in after the
        // template is split.
        settings->setValue(QStringLiteral("/Global/EmailCmd"),
                           QLatin1Char('"') + scripts.path(QStringLiteral("record")) + QStringLiteral("\" -a %1 -n %2 -s \"%3\" %4"));
        // Seven clients, six addresses: the blank one is not counted. The repeated address gets
        // two mails, and the last is trimmed. The one that starts with a dash could be taken for
        // an option and "not an address" is unusable, which gives "2 of 6" failed.
        const QStringList emails{"a@home.example", "", "a@home.example", "-oQ=/tmp/x@evil.example", "b@home.example",
                                 "not an address", " c@home.example "};
        for (int i = 0; i < emails.size(); ++i) {
            Client c;
            c.account = 200 + i;
            c.email = emails.at(i).isEmpty() ? QString(QLatin1String("")) : emails.at(i);
            QVERIFY(owner(c));
        }
        // Blanks, quotes, a semicolon, a bar and $( ) would all be changed or acted on by a shell;
        // they must reach the program unaltered.
        const QString file = scripts.folder() + QStringLiteral("/June letter; \"final\".pdf");
        const QString subject = QStringLiteral("June's \"big\" news | read $(now)");
        // The answers are used in the order of asking: the question, the file dialog, the subject.
        script().answers = {0, file, subject};
        utils->emailMessage();
        QCOMPARE(shown(QStringLiteral("open")).first().caption, QStringLiteral("Choose the message file/document/image"));
        QCOMPARE(shown(QStringLiteral("getText")).first().caption, QStringLiteral("Clinova"));
        QCOMPARE(shown(QStringLiteral("getText")).first().text, QStringLiteral("Enter the subject"));
        QList<ProgramScripts::Call> calls = scripts.calls();
        QStringList to;
        for (const ProgramScripts::Call& call : calls) {
            // The first six arguments are the same for each run; only the seventh, the address,
            // changes.
            QCOMPARE(call.arguments.mid(0, 6), QStringList({"-a", file, "-n", "June letter; \"final\".pdf", "-s", subject}));
            QCOMPARE(call.arguments.size(), 7);
            to << call.arguments.last();
        }
        to.sort();
        QCOMPARE(to, QStringList({"a@home.example", "a@home.example", "b@home.example", "c@home.example"}));
        QCOMPARE(captions().last(), QStringLiteral("Email Message: Operation completed\n2 of 6 addresses failed"));

        // A failing command counts each address; the default template runs "uuencode" with
        // seven arguments.
        scripts.clear();
        // Accounts 200 to 202 remain: the same address twice and a blank one, hence two runs and
        // "2 of 2" below.
        QVERIFY(run(QStringLiteral("DELETE FROM Owner WHERE AccountNumber>202")));
        ProgramScripts::setExit(1);
        DialogSeam::clearHistory();
        // An empty, non-null subject is a valid answer and not a cancel. It must arrive as an
        // empty argument at position 5 instead of being dropped, which would shift the address.
        script().answers = {0, file, QString(QLatin1String(""))};
        utils->emailMessage();
        ProgramScripts::setExit(0);
        QCOMPARE(scripts.calls().size(), 2);
        QCOMPARE(scripts.calls().first().arguments.at(5), QString());
        QCOMPARE(captions().last(), QStringLiteral("Email Message: Operation completed\n2 of 2 addresses failed"));

        // A copy of the recording script under the default program's name, in a folder put first
        // on PATH, is found before any installed one.
        QVERIFY(QFile::copy(scripts.path(QStringLiteral("record")), scripts.path(QStringLiteral("uuencode"))));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", scripts.folder().toLocal8Bit() + ':' + path);
        // Without the setting the built-in template applies.
        settings->remove(QStringLiteral("/Global/EmailCmd"));
        scripts.clear();
        DialogSeam::clearHistory();
        script().answers = {0, file, subject};
        utils->emailMessage();
        // The old PATH is put back before the checks, which may return early.
        qputenv("PATH", path);
        QCOMPARE(scripts.calls().size(), 2);
        // The bar and "mail" arrive as ordinary arguments, since no shell is there to build a pipe
        // from them.
        QCOMPARE(scripts.calls().first().arguments,
                 QStringList({file, "June letter; \"final\".pdf", "|", "mail", "-s", subject, "a@home.example"}));
        QCOMPARE(captions().last(), QStringLiteral("Email Message: Operation completed"));

        // Cancels: the question says so, the file dialog and the subject end quietly.
        scripts.clear();
        DialogSeam::clearHistory();
        script().answers = {1};
        utils->emailMessage();
        QCOMPARE(captions().last(), QStringLiteral("Email Message: Operation cancelled"));
        DialogSeam::clearHistory();
        // A null path is a cancelled file dialog. In the next run the answers end after the file,
        // so the subject is the one cancelled and the opening question stays the only caption.
        script().answers = {0, QString()};
        utils->emailMessage();
        DialogSeam::clearHistory();
        script().answers = {0, file};
        utils->emailMessage();
        QCOMPARE(captions().size(), 1);
        // Covers all three cancels, as the recorded calls were last emptied before the first of
        // them.
        QVERIFY(scripts.calls().isEmpty());

        utils->bulkEmail();
        QCOMPARE(captions().last(), QStringLiteral("Bulk Email: Functionality not supported under windows"));
    }
};

// The macro supplies the program's main(). The moc file is included after it because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same unit, after the class.
CLINOVA_TEST_MAIN(TestMessaging)
#include "tst_messaging.moc"

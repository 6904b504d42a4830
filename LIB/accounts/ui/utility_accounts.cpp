// Utility operations of accounts and messaging: the statement of account with interest on
// arrears, the statement mail run, reminder letters, newsletters, e-mail to all clients, the
// debtors age analysis, SMS reminders, bulk and client SMS, the journal and audit trails and
// the client purge.
//
// The station's part only: the questions, the wait cursor, the error reports and the hand-over
// of each document. The statement is StatementRun's, the debtors and the trails are
// AccountDocuments', interest InterestRun's, the mail reads MailQueries' and the purge
// PurgeRun's (widget-free classes of this folder). Outside programs run through
// OutsideProgram: an argument list, no shell, a time limit.
#include "accountguard.h"
#include "setting.h"
#include "utility.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTextEdit>
#include <QVariant>

#include "accountdocuments.h"
#include "accountmath.h"
#include "accountxml.h"
#include "clock.h"
#include "database.h"
#include "datedialog.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "docprint.h"
#include "emailcommand.h"
#include "interestrun.h"
#include "mailqueries.h"
#include "money.h"
#include "outsideprogram.h"
#include "purgerun.h"
#include "reminderwindow.h"
#include "runcursor.h"
#include "smseditor.h"
#include "smssender.h"
#include "statementrun.h"

namespace {

// ---- small helpers ----------------------------------------------------------------------

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A report's read that failed: its error is shown, also when the driver gave no error text, and
// the report is not made (a failed read never reads as "no rows"). Like the error report, it
// takes one level of the wait cursor away.
void readFailed(const QSqlQuery& query, const QString& caption)
{
    if (utils->showDBError(query))
        return;
    // Reached only when showDBError() had nothing to show. The cursor level is dropped here by
    // hand so that both ways leave the same state, which is why debtors() can call lost() after
    // any failure.
    QApplication::restoreOverrideCursor();
    DialogSeam::warning(Utility::mainWidget(), caption,
                        Utility::tr("The report could not be read from the database.\n%1").arg(query.lastQuery()));
}

// After a failed statement: the error report; true when the run must stop (the report took
// the run's wait cursor).
bool stopped(const QSqlQuery& query, RunCursor& cursor)
{
    // A false answer means no error was shown: the run goes on and keeps its wait cursor. After a
    // report the cursor is marked lost rather than switched off, because a second restore would
    // take away a level that belongs to somebody else.
    if (!utils->showDBError(query))
        return false;
    cursor.lost();
    return true;
}

void status(const QString& text)
{
    // Without a status bar the text is dropped quietly, so callers need no test of their own.
    if (utils->statusBar)
        utils->statusBar->showMessage(text);
}

void clearStatus()
{
    if (utils->statusBar)
        utils->statusBar->clearMessage();
}

QWidget* mainWidget()
{
    return Utility::mainWidget();
}

// The money format and row colours of the trails and the debtors.
AccountDocuments::Style trailStyle()
{
    AccountDocuments::Style style;
    style.locale = utils->locale;
    style.blueBg = utils->blueBg;
    style.darkBlueBg = utils->darkBlueBg;
    return style;
}

int information(const QString& caption, const QString& text)
{
    return DialogSeam::message(QMessageBox::Information, mainWidget(), caption, text);
}

// A question with "&Yes" and "&No"; true for "&Yes".
bool yes(QMessageBox::Icon icon, const QString& caption, const QString& text, int defaultButton)
{
    // Only index 0, the first button, counts as yes; whatever else comes back, such as the -1
    // given as the last argument, reads as no. Callers pass defaultButton 1 to make "&No" the
    // default before long or final operations.
    return DialogSeam::message(icon, mainWidget(), caption, text, {Utility::tr("&Yes"), Utility::tr("&No")},
                               defaultButton, -1)
        == 0;
}

// ---- statement of account ---------------------------------------------------------------

// The station around a statement run: the interest run, the questions, the head of the
// document, the error reports and the wait cursor.
class StationStatement : public StatementRun::Host
{
public:
    explicit StationStatement(Utility* u, bool autoRun)
        : u(u)
        , autoRun(autoRun)
    {
    }

    void interest() override { u->processInterest(); }
    // The leading "::" is needed: inside the class the member of the same name hides the free
    // function.
    bool stopped(const QSqlQuery& failed) override { return ::stopped(failed, cursor); }
    bool choose(int proposedMonths, int* months, bool* withDetail) override
    {
        // Both questions are asked with the normal pointer. The wait cursor comes back only when
        // both have been answered, so a cancelled run leaves it off.
        cursor.off();
        bool ok = false;
        *months = DialogSeam::getInt(mainWidget(), Utility::tr("Historic Months on Statement"), Utility::tr("Enter Months."),
                                     proposedMonths, 1, 72, 1, &ok);
        // By now *months has already been overwritten, while *withDetail has not been set; the two
        // results count only when true is returned.
        if (!ok)
            return false;
        *withDetail = yes(QMessageBox::Question, Utility::tr("Statement"), Utility::tr("Include invoice detail in statement ?"), 0);
        cursor.on();
        return true;
    }
    bool skipHandedOver(int account, int limitDays) override
    {
        cursor.off();
        // True, and with it the skip, needs a deliberate "&Yes": the default is "&No", which
        // prints the statement after all.
        return yes(QMessageBox::Information, Utility::tr("Mail Statements"),
                   Utility::tr("Account #%1 is past the %2 day limit\nThis account should have been handed over\n"
                               "Would you like to skip the printing of its statement ?")
                       .arg(account)
                       .arg(limitDays),
                   1);
    }
    QString header(const QString& type, const QDate& today) override
    {
        const QString head = u->buildHeader(type, QStringLiteral("Mail"), 0, day(today), autoRun, false);
        if (head.isEmpty())
            cursor.lost(); // buildHeader stops only after an error report
        return head;
    }
    void cleared() override { clearStatus(); }

    // The statement's document, or an empty text when the run stopped or was cancelled. The
    // wait cursor is still on when a document comes back.
    QString build(bool ask)
    {
        // The account is whichever client is selected at this moment, so a mail run has to call
        // setDetails() before each statement. The check stands before cursor.on(), so the warning
        // appears without this run's wait cursor.
        const int account = u->getAccountNumber();
        if (account == -1) {
            DialogSeam::warning(mainWidget(), Utility::tr("Clinova Error"), Utility::tr("You have not selected a valid client."));
            return QString();
        }
        cursor.on();
        status(Utility::tr("Processing statement"));
        StatementRun::Options options;
        // The settings are read for every statement, so a changed rate or limit takes effect with
        // the next one. The fallbacks are no interest, one month of history and a limit of 150
        // days.
        options.interestRate = Setting::value(QStringLiteral("/Global/ArrearsInterest"), 0).toDouble();
        options.months = Setting::value(QStringLiteral("/Global/StatementDetail"), 1).toInt();
        options.limitDays = Setting::value(QStringLiteral("/Global/MaxStatementDays"), 150).toInt();
        options.locale = u->locale;
        options.redBg = u->redBg;
        options.blueBg = u->blueBg;
        options.darkBlueBg = u->darkBlueBg;
        options.footer1 = u->statementFooter1;
        options.footer2 = u->statementFooter2;
        options.footer3 = u->statementFooter3;
        options.handOverFooter = u->handOverFooter;
        // The run calls back into this object for its questions and error reports, so the cursor
        // and the status line have to be set up before it starts.
        return StatementRun(account, autoRun, ask, options, *this).build();
    }

    // Public because processStatement() passes it on to AccountXml::hand(). Its destructor takes
    // the wait cursor away on the ways out that have not done so already.
    RunCursor cursor;

private:
    Utility* u;
    bool autoRun;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Statement of account

void Utility::accountStatement()
{
    const double balance = getBalBF(getAccountNumber(), true);
    // Less than one cent counts as settled, and so does a credit: 0.004 or -20 brings the
    // question, while 0.01 goes straight to the statement.
    if (balance < 0.01
        && !yes(QMessageBox::Question, tr("Statement"), tr("Account settled, do you want a historic statement ?"), 0))
        return;
    processStatement(false, true);
}

void Utility::processStatement(bool autoRun, bool ask)
{
    // The object must live until hand() returns, since hand() uses its cursor: it is switched off
    // after the document is parsed and before the engine's exec(), so the operator never works in
    // a preview under a wait cursor.
    StationStatement run(this, autoRun);
    const QString xml = run.build(ask);
    // A stopped or cancelled run hands nothing over. The status line is left alone here because
    // the run clears it itself, through cleared(), when it ends without an error.
    if (xml.isEmpty())
        return;
    AccountXml::hand(xml, &run.cursor);
    clearStatus();
}

QString Utility::buildStatement(bool autoRun, bool ask)
{
    // Runs the same steps as processStatement() but returns the text instead of handing it over.
    // The wait cursor goes when this object is destroyed, and the status line is cleared whether
    // or not a document came out.
    StationStatement run(this, autoRun);
    const QString xml = run.build(ask);
    clearStatus();
    return xml;
}

// ---------------------------------------------------------------------------------------------
// Interest on arrears

void Utility::processInterest()
{
    // When a statement run calls this with its own wait cursor on, this one is a second level
    // above it. An error report then costs only this level, and the statement's cursor stays as it
    // was.
    RunCursor cursor;
    cursor.on();
    const double rate = Setting::value(QStringLiteral("/Global/ArrearsInterest"), 0).toDouble();
    const InterestRun::Result result = InterestRun::post(accountNumber, Clock::today(), rate, dbSatellite);
    if (result.outcome == InterestRun::Result::ReadFailed) {
        // The answer is not needed because nothing follows; the call is made for the report and
        // for marking the cursor lost. If nothing was shown, the destructor switches the cursor
        // off.
        stopped(result.failed, cursor);
    } else if (result.outcome == InterestRun::Result::WriteFailed) {
        showTxError(result.tx);
        // showTxError() is treated like the other error reports: the level counts as gone, so the
        // destructor must not restore again.
        cursor.lost();
    }
}

// ---------------------------------------------------------------------------------------------
// Statement mail run

void Utility::mailStatements()
{
    const QDate start = Clock::today();
    const bool midMonth = MailQueries::isMidMonth(start);
    const QString kind = midMonth ? tr("Mid Month") : tr("Month End");
    if (!yes(QMessageBox::Information, tr("Mail Statements %1").arg(kind),
             tr("Confirm that you wish to print statements for mailing\nThis may take a few minutes"), 1)) {
        information(tr("Mail Statements"), tr("Operation cancelled"));
        return;
    }
    const int mode = DialogSeam::message(QMessageBox::Information, mainWidget(), tr("Clinova - Mail Statements"),
                                         tr("Please select the mode for statements"),
                                         {tr("&Print"), tr("Pre&view"), tr("&Cancel")}, 0, 2);
    // Anything but the first two buttons cancels, which covers "&Cancel" as well as a closed
    // dialog.
    if (mode != 0 && mode != 1) {
        information(tr("Clinova - Mail Statements"), tr("Operation cancelled"));
        return;
    }
    const bool print = mode == 0;
    RunCursor cursor;
    // Print mode keeps one wait cursor over the whole run. In preview each statement brings its
    // own through processStatement(), and the pointer is normal between them.
    if (print)
        cursor.on();

    // The callback decides whether a failed query ends the run. When it answers true the cursor
    // has already been marked lost, so the early returns below need no clean-up.
    MailQueries queries([&cursor](const QSqlQuery& failed) { return stopped(failed, cursor); });
    QList<int> accounts;
    if (!queries.statementAccounts(midMonth, &accounts))
        return;
    for (int account : accounts) {
        // Selects the client; processStatement() takes no account and works on the selected one,
        // so the order of these two calls matters. It also returns nothing: a statement that stops
        // or is skipped does not end the loop, and the next account follows.
        setDetails(account, 0);
        processStatement(print, false);
    }
    cursor.off();
    information(tr("Mail Statements"), tr("Operation completed"));
}

// ---------------------------------------------------------------------------------------------
// Reminder letters and SMS reminders: one window, one pair of counters, one sweep

namespace {
int reminderCount()
{
    // Shared by the letters and the SMS reminders, for the search for due vaccinations as well as
    // for the closing sweep, so all four calls work with the same limit.
    return Setting::value(QStringLiteral("/Global/ReminderCount"), 3).toInt();
}
} // namespace

void Utility::mailReminders()
{
    if (!yes(QMessageBox::Information, tr("Mail Reminders"),
             tr("Confirm that you wish to print reminders for mailing\nThis may take a few minutes"), 1)) {
        information(tr("Mail Reminders"), tr("Operation cancelled"));
        return;
    }
    const int mode = DialogSeam::message(QMessageBox::Information, mainWidget(), tr("Clinova - Mail Reminders"),
                                         tr("Please select the mode for reminders"),
                                         {tr("&Print"), tr("Pre&view"), tr("&Cancel")}, 0, 2);
    if (mode != 0 && mode != 1) {
        information(tr("Clinova - Reminders"), tr("Operation cancelled"));
        return;
    }
    RunCursor cursor;
    cursor.on();
    status(tr("Processing reminders"));
    MailQueries queries([&cursor](const QSqlQuery& failed) { return stopped(failed, cursor); });
    // Taken once, so the search, the counting and the sweep use the same day even when the run
    // passes midnight.
    const QDate today = Clock::today();
    QList<MailQueries::DueVaccination> rows;
    if (!queries.dueVaccinations(false, reminderCount(), today, &rows))
        return;
    for (const MailQueries::DueVaccination& row : rows) {
        setDetails(row.account, row.pet);
        const QString head = buildHeader(QStringLiteral("Reminder"), QStringLiteral("Mail"), 0, row.dueText, mode == 0, false);
        // Without a head the whole run ends, not just this letter, and the sweep is not reached.
        // buildHeader() has shown its error by then and taken the cursor level with it.
        if (head.isEmpty()) {
            cursor.lost();
            return;
        }
        // Only a result of 1 counts as a letter made. With any other result, such as the 0 that
        // hand() returns when there is no docPrint, the reminder is neither counted nor filed and
        // the loop goes on.
        if (AccountXml::hand(AccountXml(head).finish(), &cursor) == 1) {
            // Counting comes before filing: if the count fails and stops the run, no document
            // record is written for this letter.
            if (!queries.countReminder(row.id, today))
                return;
            addDocumentRecord(tr("Reminder"), QStringLiteral("Patient"));
        }
        // hand() switched the cursor off before the document engine took over, so it is set again
        // for the next row.
        cursor.on();
    }
    // Runs once, after the last row. Every early return above leaves it out, so a run that broke
    // off does no sweep.
    if (!queries.reminderSweep(today, reminderCount()))
        return;
    cursor.off();
    information(tr("Mail Reminders"), tr("Operation completed"));
    clearStatus();
}

// ---------------------------------------------------------------------------------------------
// Newsletters

void Utility::processNewsLetter(bool mail)
{
    const QString head = buildHeader(QStringLiteral("News"), QStringLiteral("Mail"), 0, day(Clock::today()), mail, false);
    if (head.isEmpty())
        return;
    QString xml = AccountXml(head).finish();
    // Turns a document marked for automatic printing into one for automatic e-mailing. A text
    // without that attribute passes unchanged, so the same line serves both the bulk run and the
    // single client.
    xml.replace(QStringLiteral("auto=\"print\""), QStringLiteral("auto=\"email\""));
    AccountXml::hand(xml);
}

void Utility::mailNewsLetter()
{
    const int mode = DialogSeam::message(QMessageBox::Information, mainWidget(), tr("Email News Letter"),
                                         tr("Choose mode to email\n"), {tr("&Bulk"), tr("&Selected Client")}, 1, -1);
    if (mode == 0) {
        if (!yes(QMessageBox::Information, tr("Email News Letter"),
                 tr("Confirm that you wish to email the newsletter to all clients\nwho have a valid email address, "
                    "this might take a while."),
                 1)) {
            information(tr("News letter"), tr("Operation cancelled"));
            return;
        }
        status(tr("Processing news letter"));
        // The answer is true whatever showDBError() returns, so a failure without an error text
        // ends the run as well. There is no wait cursor here to be marked lost.
        MailQueries queries([this](const QSqlQuery& failed) {
            showDBError(failed);
            return true;
        });
        QList<int> accounts;
        if (!queries.newsletterAccounts(&accounts))
            return;
        for (int account : accounts) {
            // processNewsLetter() builds its head for the selected client, so the selection has to
            // move first.
            setDetails(account, 0);
            processNewsLetter(true);
        }
        // Leaves no client selected after the bulk run; otherwise the last receiver would stay
        // current. -1 is the number that the account checks in these operations refuse.
        setDetails(-1, 0);
    } else {
        processNewsLetter(false);
    }
    information(tr("Email News Letter"), tr("Operation completed"));
    clearStatus();
}

// ---------------------------------------------------------------------------------------------
// E-mail to all clients

void Utility::emailMessage()
{
    if (!yes(QMessageBox::Information, tr("Email Message"),
             tr("Confirm that you wish to Email a message\nto all clients, this may take a few minutes"), 1)) {
        information(tr("Email Message"), tr("Operation cancelled"));
        return;
    }
    const QString file = DialogSeam::getOpenFileName(mainWidget(), tr("Choose the message file/document/image"));
    if (file.isEmpty())
        return;
    bool ok = false;
    const QString subject = DialogSeam::getText(mainWidget(), QStringLiteral("Clinova"), tr("Enter the subject"),
                                                QLineEdit::Normal, QString(), &ok);
    // Only a cancelled question ends the run here. An empty subject is accepted and fills %3 with
    // an empty text.
    if (!ok)
        return;
    // As in the newsletter run, each failed read stops the operation, with or without an error
    // text.
    MailQueries queries([this](const QSqlQuery& failed) {
        showDBError(failed);
        return true;
    });
    QStringList addresses;
    if (!queries.emailAddresses(&addresses))
        return;

    // Counts unusable addresses, an empty command and failed programs alike, at most once per
    // address, so the closing "%1 of %2" compares it with the full list.
    int failed = 0;
    for (const QString& address : addresses) {
        // Only a plain mailbox reaches the command: never an option, never a second word.
        if (!EmailCommand::isUsableAddress(address)) {
            ++failed;
            continue;
        }
        const QString commandTemplate = Setting::value(QStringLiteral("/Global/EmailCmd"), EmailCommand::defaultTemplate()).toString();
        QStringList line = EmailCommand::commandLine(commandTemplate, file, subject, address);
        // A template that is empty or holds only blanks gives no words. takeFirst() must not be
        // called on an empty list, so the address counts as failed instead.
        if (line.isEmpty()) {
            ++failed;
            continue;
        }
        // Splits the program from its arguments: the template mail -s "%3" %4 leaves "mail" here
        // and three arguments in line, the subject being one of them even when it contains blanks.
        const QString program = line.takeFirst();
        // Waits for each program before the next address is tried, so with the default limit one
        // that hangs holds the run up for 60 seconds.
        if (!OutsideProgram::run(program, line, QString(), OutsideProgram::timeLimit()).ok())
            ++failed;
    }
    if (failed == 0)
        information(tr("Email Message"), tr("Operation completed"));
    else
        DialogSeam::warning(mainWidget(), tr("Email Message"),
                            tr("Operation completed\n%1 of %2 addresses failed").arg(failed).arg(addresses.size()));
}

void Utility::bulkEmail()
{
    DialogSeam::information(mainWidget(), tr("Bulk Email"), tr("Functionality not supported under windows"));
}

// ---------------------------------------------------------------------------------------------
// Debtors age analysis

void Utility::debtors()
{
    // The position in this list is the filter number given to buildDebtors(): 0 for current, 1 for
    // handed over, 2 for both. Reordering the texts would change which accounts are reported.
    const QStringList modes{tr("Current Debtors"), tr("Handed Over"), tr("Both Current & Handed")};
    bool ok = false;
    const QString chosen = DialogSeam::getItem(mainWidget(), tr("Clinova Reports"), tr("Select mode for Report"), modes, 0,
                                               false, &ok);
    if (!ok)
        return;
    const int filter = modes.indexOf(chosen);
    RunCursor cursor;
    cursor.on();
    status(tr("Processing debtors"));
    // indexOf() gives -1 for a text that is not in the list; the report then covers both groups.
    const QString xml = buildDebtors(filter < 0 ? 2 : filter);
    if (xml.isEmpty()) {
        cursor.lost(); // only an error report gives no document
        return;
    }
    AccountXml::hand(xml, &cursor);
    clearStatus();
}

QString Utility::buildDebtors(int filter)
{
    const QDate today = Clock::today();
    const QString head = buildHeader(QStringLiteral("debtors"), QStringLiteral("Mail"), 0, day(today), false, false);
    if (head.isEmpty())
        return QString();
    // Every failure of the reads is shown and gives no document: a statement that fails
    // without an error text (a connection gone) or a fetch that stops half-way never reads as
    // "nobody owes".
    const QString caption = tr("Clinova Reports");
    return AccountDocuments::debtors(head, filter, today, Db::currentDriver(store()), trailStyle(),
                                     [&caption](const QSqlQuery& failed) {
                                         readFailed(failed, caption);
                                         return true;
                                     });
}

// ---------------------------------------------------------------------------------------------
// SMS: reminders, bulk and client messages

namespace {
// A message the sender did not take: the warning under the run's caption, a beep, and the
// run goes on with its next message.
void smsFailed(const QString& caption, const QString& text, RunCursor& cursor)
{
    // The warning is shown with the normal pointer. The cursor is on again at the end because the
    // callers continue with their run and switch it off themselves.
    cursor.off();
    DialogSeam::warning(mainWidget(), caption, text);
    SmsSender::beep();
    cursor.on();
}

QString practicePhone()
{
    return Setting::value(QStringLiteral("/Global/smsPhone"), QString()).toString();
}
} // namespace

void Utility::smsReminders()
{
    if (!yes(QMessageBox::Information, tr("SMS Reminders"),
             tr("Confirm that you wish to SMS reminders for clients with Mobile numbers\nThis may take a few minutes"), 1)) {
        information(tr("SMS Reminders"), tr("Operation cancelled"));
        return;
    }
    RunCursor cursor;
    cursor.on();
    status(tr("Processing reminders"));
    MailQueries queries([&cursor](const QSqlQuery& failed) { return stopped(failed, cursor); });
    const QDate today = Clock::today();
    QList<MailQueries::DueVaccination> rows;
    if (!queries.dueVaccinations(true, reminderCount(), today, &rows))
        return;
    int skipped = 0;
    for (const MailQueries::DueVaccination& row : rows) {
        // The patient's name and the client's surname go through rot13() before use, while title,
        // initials and cell number are used as they were read.
        const QString patient = rot13(row.patientName);
        // Must come before the next query, which asks for the selected account, and before
        // addSmsDocumentRecord(), which files under the selected patient.
        setDetails(row.account, row.pet);
        MailQueries::SmsClient client;
        if (!queries.smsClient(getAccountNumber(), &client))
            return;
        const QString nameLine = client.title + QLatin1Char(' ') + client.initials + QLatin1Char(' ') + rot13(client.surname);
        const QString number = SmsSender::cleanNumber(client.cell);
        // A number that is too short makes cleanNumber() return an empty text. The row is passed
        // over without being sent, counted or filed, and shows up only in the closing message.
        if (number.isEmpty()) {
            ++skipped;
            continue;
        }
        const QString text = tr("Dear %1 %2 is due for booster vaccinations on %3 your friends @ %4. Please call %5 for an "
                                "appointment")
                                 .arg(nameLine, patient, row.dueText, aline1, practicePhone());
        // Filed as rich text: only the paragraph mark is markup.
        const QString record = tr("Sent SMS To: %1<p>%2").arg(number.toHtmlEscaped(), text.toHtmlEscaped());
        // The pet's number is the key, so it forms the end of the message id. The result is known
        // only after the sender has exited or run into the time limit.
        if (!SmsSender::send(number, text, row.pet)) {
            smsFailed(tr("Clinova SMS Reminder"),
                      tr("%4 Failed to send %1 @ %2 reminder for %3.").arg(nameLine, number, patient, SmsSender::program()),
                      cursor);
            // A failed message is neither counted as a reminder nor filed; the operator has seen
            // the warning, and the next row follows.
            continue;
        }
        cursor.off();
        // Reached only after the sender reported success. The record is filed after the count, so
        // a count that stops the run leaves no record behind.
        if (!queries.countReminder(row.id, today))
            return;
        addSmsDocumentRecord(record);
        cursor.on();
    }
    if (!queries.reminderSweep(today, reminderCount()))
        return;
    cursor.off();
    // skipped holds only the rows without a usable number. Failed messages are not part of it, as
    // each had its own warning.
    information(tr("SMS Reminders"), tr("Operation completed %1 clients without cell numbers ignored").arg(skipped));
    clearStatus();
}

void Utility::addSmsDocumentRecord(QString text)
{
    // Answers false, unlike the callbacks of the runs: a record that cannot be written is
    // reported, but the message has already gone out and the reminder loop goes on.
    MailQueries queries([this](const QSqlQuery& failed) {
        showDBError(failed);
        return false;
    });
    queries.addSmsDocument(documentTitle(tr("SMS Reminder"), Clock::today()), getInitials().trimmed(), getPatientNumber(),
                           text);
}

namespace {
QString signature()
{
    // Display only: it shows the operator the line that message() will add. The two texts are
    // written separately, so a change to one has to be made in the other.
    return Utility::tr("Your Friends @ %1 %2").arg(utils->aline1, practicePhone());
}

// The editor with the signature line; the typed text, or a null text when it was cancelled.
QString typedMessage()
{
    SmsEditor editor(nullptr, nullptr, false);
    editor.textLabel2->setText(signature());
    if (DialogSeam::execDialog(&editor) != QDialog::Accepted)
        return QString();
    // Keeps "nothing typed" apart from "cancelled": an accepted empty text comes back empty but
    // not null, and callers test isNull(), so only a cancelled editor ends their run.
    return Utility::notNull(editor.textEdit1->toPlainText());
}

QString message(const QString& typed)
{
    // All three values are filled in by one arg() call, so a "%2" typed by the operator stays as
    // typed instead of being replaced by the next value.
    return Utility::tr("%1\nYour Friends @ %2 %3").arg(typed, utils->aline1, practicePhone());
}
} // namespace

void Utility::bulkSMS()
{
    if (!yes(QMessageBox::Information, tr("Bulk SMS"),
             tr("Confirm that you wish to SMS a message to clients with Mobile numbers\nThis may take a few minutes"), 1)) {
        information(tr("Bulk SMS"), tr("Operation cancelled"));
        return;
    }
    QDate since;
    {
        DateDialog dates(nullptr, nullptr);
        dates.setWindowTitle(tr("Clients frequented Since ..."));
        DialogSeam::execDialog(&dates);
        since = dates.selectedDate();
    }
    // Goes back to the start of the chosen month: picking the 17th takes in clients from the 1st
    // onwards. The status text and the query both use this date.
    const QDate firstOfMonth(since.year(), since.month(), 1);
    const QString start = day(firstOfMonth);
    const QString typed = typedMessage();
    if (typed.isNull())
        return;
    RunCursor cursor;
    cursor.on();
    status(tr("Processing Batch SMS for clients frequented since %1").arg(start));
    MailQueries queries([&cursor](const QSqlQuery& failed) { return stopped(failed, cursor); });
    QList<MailQueries::SmsReceiver> rows;
    if (!queries.bulkSmsReceivers(firstOfMonth, &rows))
        return;
    int skipped = 0;
    for (const MailQueries::SmsReceiver& row : rows) {
        const QString number = SmsSender::cleanNumber(row.cell);
        if (number.isEmpty()) {
            ++skipped;
            continue;
        }
        // The account number is the key of the message id here. A failure brings a warning and the
        // loop carries on; unlike the reminders, nothing is filed or counted for a message that
        // was sent.
        if (!SmsSender::send(number, message(typed), row.account))
            smsFailed(tr("Clinova Bulk SMS"), tr("Failed sending to Acc %1 Cell %2").arg(QString::number(row.account), number),
                      cursor);
    }
    cursor.off();
    information(tr("Bulk SMS"), tr("Operation completed %1 clients without cell numbers ignored").arg(skipped));
    clearStatus();
}

void Utility::clientSMS()
{
    const int account = getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(mainWidget(), tr("Client SMS"), tr("You have not selected a valid new client. Try again."));
        clearStatus();
        return;
    }
    // The text is asked for before the wait cursor goes on, and a cancelled editor ends the
    // operation without a message.
    const QString typed = typedMessage();
    if (typed.isNull())
        return;
    RunCursor cursor;
    cursor.on();
    status(tr("Processing SMS to client"));
    MailQueries queries([&cursor](const QSqlQuery& failed) { return stopped(failed, cursor); });
    QString cell;
    bool found = false;
    if (!queries.clientCell(account, &cell, &found))
        return;
    if (found) {
        const QString number = SmsSender::cleanNumber(cell);
        // With a single client an unusable number is worth a warning of its own, where the bulk
        // runs only add to a counter.
        if (number.isEmpty()) {
            cursor.off();
            DialogSeam::warning(mainWidget(), tr("Client SMS"), tr("Client does not have a valid Cell number"));
            clearStatus();
            return;
        }
        if (!SmsSender::send(number, message(typed), account))
            smsFailed(tr("Clinova Client SMS"), tr("Failed sending to Acc %1 Cell %2").arg(QString::number(account), number),
                      cursor);
    }
    cursor.off();
    information(tr("Client SMS"), tr("Operation completed."));
    clearStatus();
}

// ---------------------------------------------------------------------------------------------
// Journal and audit trails


void Utility::processJournalTrail()
{
    const QString xml = buildJournalTrail();
    if (xml.isEmpty())
        return;
    AccountXml::hand(xml);
    clearStatus();
}

QString Utility::buildJournalTrail()
{
    const int account = getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(mainWidget(), tr("Clinova Error"), tr("You have not selected a valid client."));
        return QString();
    }
    status(tr("Processing Journal trail"));
    const QString head = buildHeader(QStringLiteral("journal"), QStringLiteral("Mail"), 0, day(Clock::today()), false, false);
    if (head.isEmpty())
        return QString();
    // Passes on what showDBError() answers, so the trail's reads learn whether an error was shown.
    // No wait cursor is in use, hence nothing to mark as lost.
    return AccountDocuments::journalTrail(head, account, trailStyle(), [this](const QSqlQuery& failed) { return showDBError(failed); });
}

void Utility::processAuditTrail()
{
    const QString xml = buildAuditTrail();
    if (xml.isEmpty())
        return;
    AccountXml::hand(xml);
    clearStatus();
}

QString Utility::buildAuditTrail()
{
    const int account = getAccountNumber();
    // Stricter than the journal trail, which refuses only -1: accounts 0 and 1 get no audit trail
    // either.
    if (account < 2) {
        DialogSeam::warning(mainWidget(), tr("Clinova Error"), tr("You have not selected a valid client."));
        return QString();
    }
    status(tr("Processing audit trail"));
    const QString head = buildHeader(QStringLiteral("audit"), QStringLiteral("Mail"), 0, day(Clock::today()), false, false);
    if (head.isEmpty())
        return QString();
    return AccountDocuments::auditTrail(head, account, trailStyle(), [this](const QSqlQuery& failed) { return showDBError(failed); });
}

// ---------------------------------------------------------------------------------------------
// Client purge

void Utility::purgeClient()
{
    const int account = getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(mainWidget(), PurgeRun::caption(), tr("There is no Client selected, purge impossible !"));
        return;
    }
    if (!yes(QMessageBox::Warning, tr("Purge Client"),
             tr("<font color=\"red\">Confirm that you will purge Client number %1</font>").arg(account), 1)) {
        information(tr("Purge Client"), tr("Operation cancelled"));
        return;
    }
    // Filled by check() when a read fails, so that the error can be reported from here.
    QSqlQuery failed;
    // Each outcome except Purgeable returns, so nothing below runs while patients are left, money
    // is owing or the check itself could not be read.
    switch (PurgeRun::check(account, &failed)) {
    case PurgeRun::ReadFailed:
        showDBError(failed);
        return;
    case PurgeRun::PatientsLeft:
        DialogSeam::warning(mainWidget(), PurgeRun::caption(), PurgeRun::patientsLeftText());
        return;
    case PurgeRun::Owing:
        DialogSeam::warning(mainWidget(), PurgeRun::caption(), PurgeRun::owingText());
        return;
    case PurgeRun::Purgeable:
        break;
    }
    // The statement has to come before the purge, while the client's records are still there. It
    // is made without the questions about months and detail, and the purge follows whether or not
    // a document came out.
    if (yes(QMessageBox::Information, tr("Purge Client"), tr("Do you wish to print a statement first ?"), 1))
        processStatement(false, false);
    showTxError(PurgeRun::purge(account));
}

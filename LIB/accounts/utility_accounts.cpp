// Utility operations of accounts and messaging: the statement of account with interest on
// arrears, the statement mail run, reminder letters, newsletters, e-mail to all clients, the
// debtors age analysis, SMS reminders, bulk and client SMS, the journal and audit trails and
// the client purge.
//
// Every money sum the database returns is taken to the cent before it is compared, shown or
// written, so a dialect that adds binary doubles (SQLite) never leaves a settled account
// owing a fraction. Writes that span several statements (interest, purge) run in one
// transaction. Outside programs run through OutsideProgram: an argument list, no shell, a
// time limit.
#include "accountguard.h"
#include "setting.h"
#include "utility.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTextEdit>
#include <QVariant>

#include <array>

#include "accountmath.h"
#include "accountsummary.h"
#include "accountxml.h"
#include "clock.h"
#include "database.h"
#include "datedialog.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "docprint.h"
#include "emailcommand.h"
#include "interestrun.h"
#include "invoicelines.h"
#include "mailqueries.h"
#include "money.h"
#include "outsideprogram.h"
#include "purgerun.h"
#include "reminderwindow.h"
#include "runcursor.h"
#include "smseditor.h"
#include "smssender.h"

namespace {

// ---- small helpers ----------------------------------------------------------------------

QString day(const QDate& date)
{
    // The ISO form sorts as text in date order, so these strings can be bound against MyDate and
    // compared correctly even where the column is text. An invalid date gives an empty string.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A date column: a date on MariaDB and PostgreSQL, "yyyy-MM-dd" text on SQLite (a text that
// carries a time after the date counts by its date).
QDate dateOf(const QVariant& value)
{
    // A null column becomes an invalid QDate, which the callers test with isValid or turn into
    // empty text.
    if (value.isNull())
        return QDate();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(Utility::storedText(value).trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

// A null or unreadable date comes out as empty text, so a report shows a blank instead of failing.
QString dateText(const QVariant& value)
{
    const QDate date = dateOf(value);
    return date.isValid() ? day(date) : QString();
}

// A code column (CHAR(2) keeps its padding on PostgreSQL).
QString code(const QVariant& value)
{
    return Utility::storedText(value).trimmed();
}

// A money sum of the database, to the cent.
double sum(const QVariant& value)
{
    return Money::nearestCents(value.toDouble());
}

// A decimal column as the working dialect writes it: two decimals and a point.
QString decimalText(const QVariant& value)
{
    // Null and zero stay apart: null gives an empty text, zero gives a written number.
    return value.isNull() ? QString() : AccountMath::plain(value.toDouble());
}

// Prepares, binds the values to the question marks in list order and runs. The list must hold one
// value for each question mark, in the order they stand in the text. False means the preparation
// or the run failed, and the query still holds the error for the caller to report.
bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList())
{
    // A statement that cannot be prepared is not run: running it would clear the preparation's
    // error, and the failure would read as an empty result.
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}

// A report's read that failed: its error is shown, also when the driver gave no error text, and
// the report is not made (a failed read never reads as "no rows"). Like the error report, it
// takes one level of the wait cursor away.
void readFailed(const QSqlQuery& query, const QString& caption)
{
    // When showDBError has shown something it has also taken the cursor level, so there is nothing
    // left to do. Otherwise the level is taken away here and the warning names the statement, so
    // that both paths leave the cursor in the same state.
    if (utils->showDBError(query))
        return;
    QApplication::restoreOverrideCursor();
    DialogSeam::warning(Utility::mainWidget(), caption,
                        Utility::tr("The report could not be read from the database.\n%1").arg(query.lastQuery()));
}

// After a failed statement: the error report; true when the run must stop (the report took
// the run's wait cursor).
bool stopped(const QSqlQuery& query, RunCursor& cursor)
{
    // With no error to show this returns false and the caller goes on with a query that is not
    // active. That is why the reads that use this helper test isActive before they call next.
    if (!utils->showDBError(query))
        return false;
    // The report has already removed the wait cursor, so the run's own cursor object must be told;
    // otherwise it would still count on a level that is gone.
    cursor.lost();
    return true;
}

void status(const QString& text)
{
    // The status bar may not exist, so both status helpers test the pointer first.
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

int information(const QString& caption, const QString& text)
{
    return DialogSeam::message(QMessageBox::Information, mainWidget(), caption, text);
}

// A question with "&Yes" and "&No"; true for "&Yes".
bool yes(QMessageBox::Icon icon, const QString& caption, const QString& text, int defaultButton)
{
    // The buttons are numbered from 0, so only 0 is a yes; any other result, -1 included, is a no.
    // The default button follows the same numbering: callers pass 1 to make "&No" the default
    // before long or destructive runs and 0 where yes is harmless.
    return DialogSeam::message(icon, mainWidget(), caption, text, {Utility::tr("&Yes"), Utility::tr("&No")},
                               defaultButton, -1)
        == 0;
}

// ---- statement of account ---------------------------------------------------------------

struct StatementLine {
    QDate date;
    QString code;
    int number = 0;
    // The journal amount less its rounding, to the cent and signed: a receipt is negative, so
    // adding money to the running balance is right for every code.
    double money = 0;
    // Kept apart from money because the item lines add up without it; detail prints it as a line
    // of its own.
    double rounding = 0;
    QString patient;
};

// One item of an invoice or return, copied out of the read so that printing needs no open query.
// The alternative texts may be empty, in which case the main ones are used.
struct DetailLine {
    QString vet, description, descriptionAlt, category, date, uom, uomAlt;
    // These stay variants so that a null quantity can be printed as a blank and not as zero.
    QVariant quantity, discount;
    double price = 0;
};

// Makes one statement for the client selected in the Utility object. The run's switches and the
// wait cursor live here because build and detail both need them, and because the cursor must
// outlive build until the document has been handed on.
class StatementRun
{
public:
    StatementRun(Utility* u, bool autoRun, bool ask)
        : u(u)
        , autoRun(autoRun)
        , ask(ask)
    {
    }
    // The statement's document, or an empty text when the run stopped or was cancelled. The
    // wait cursor is still on when a document comes back.
    QString build();
    // Public because processStatement passes it on together with the finished document.
    RunCursor cursor;

private:
    // Negative zero compares equal to 0, so the test replaces it with a plain 0.0 and a settled
    // sum is not printed with a minus sign.
    QString amount(double value) const { return u->numStr(value == 0 ? 0.0 : value, 2); }
    // Prints the items of one document and moves *balance on with each priced one. False means a
    // read failed and the whole statement must be dropped.
    bool detail(AccountXml& xml, const StatementLine& line, double* balance);

    Utility* u;
    // Set for unattended printing: handed-over accounts are skipped, accounts past the day limit
    // are questioned, and the header is built for automatic output.
    bool autoRun;
    // Set when the user may choose the months and the detail; otherwise the stored setting and
    // full detail are used.
    bool ask;
};

// Interest is posted first, then the journal is summed, then the period is chosen, and only then
// are the rows printed with a running balance. Every early return gives an empty text, which the
// callers take as "no document".
QString StatementRun::build()
{
    const int account = u->getAccountNumber();
    if (account == -1) {
        DialogSeam::warning(mainWidget(), Utility::tr("Clinova Error"), Utility::tr("You have not selected a valid client."));
        return QString();
    }
    cursor.on();
    status(Utility::tr("Processing statement"));

    // Must come before the journal is read: the interest row it posts belongs in the totals and in
    // the printed rows. A rate of zero switches interest off.
    if (Setting::value(QStringLiteral("/Global/ArrearsInterest"), 0).toDouble() != 0)
        u->processInterest(); // reports its own failures; the statement goes on

    QSqlQuery owner;
    if (!exec(owner, QStringLiteral("SELECT Statement,HandOver FROM Owner WHERE AccountNumber=?"), {account})
        && stopped(owner, cursor))
        return QString();
    QString cycle, handedOver;
    if (owner.isActive() && owner.next()) {
        cycle = code(owner.value(0));
        handedOver = code(owner.value(1));
    }
    owner.finish();
    // The cycle code M starts the period on the 15th, any other or missing code on the 1st. It is
    // used only when the user chooses the months.
    const int cycleDay = cycle == QLatin1String("M") ? 15 : 1;
    // In a mail run an account already handed over gets no statement. One asked for by hand is
    // still made.
    if (autoRun && handedOver == QLatin1String("Y")) {
        clearStatus();
        return QString();
    }

    const QDate today = Clock::today();
    // Sums the whole ledger of the account, whatever the period. Credits are negative, so debits
    // plus credits is what is owed: 500.00 invoiced and -300.00 received leave 200.00.
    QSqlQuery totals;
    if (!exec(totals,
              QStringLiteral("SELECT SUM(CASE WHEN Description IN ('R','RF') THEN Amount-Rounding ELSE 0 END),"
                             "SUM(CASE WHEN Description IN ('I','IA') THEN Amount-Rounding ELSE 0 END) "
                             "FROM Journal WHERE AccountNumber=? AND Description IN ('I','IA','R','RF')"),
              {account})
        && stopped(totals, cursor))
        return QString();
    double credits = 0, debits = 0;
    if (totals.isActive() && totals.next()) {
        credits = sum(totals.value(0));
        debits = sum(totals.value(1));
    }
    totals.finish();

    const int months = Setting::value(QStringLiteral("/Global/StatementDetail"), 1).toInt();
    QDate start;
    bool withDetail = true;
    if (ask) {
        // The wait cursor is taken off while the two dialogs are open and put back before the next
        // read.
        cursor.off();
        bool ok = false;
        const int chosen = DialogSeam::getInt(mainWidget(), Utility::tr("Historic Months on Statement"),
                                              Utility::tr("Enter Months."), months, 1, 72, 1, &ok);
        if (!ok) {
            clearStatus();
            return QString();
        }
        // The bound repeats the dialog's own limits of 1 and 72, so a value from elsewhere cannot
        // stretch the period.
        start = AccountMath::monthsBack(today, qBound(1, chosen, 72));
        // Moves the start to the cycle day within the month reached. From 20 January it goes to 15
        // January for cycle M and to 1 January otherwise; days 1 and 15 exist in every month, so
        // the date stays valid.
        start.setDate(start.year(), start.month(), cycleDay);
        withDetail = yes(QMessageBox::Question, Utility::tr("Statement"), Utility::tr("Include invoice detail in statement ?"), 0);
        cursor.on();
    } else {
        // Without the dialog the start is left on the day reached and is not moved to the cycle
        // day.
        start = AccountMath::monthsBack(today, months);
    }

    const int limitDays = Setting::value(QStringLiteral("/Global/MaxStatementDays"), 150).toInt();
    // Debts dated before this day are past the limit; with the default of 150 days, anything older
    // than 150 days before today.
    const QDate limit = today.addDays(-limitDays);
    QSqlQuery aged;
    // The order of the values must follow the question marks: start, limit, the four month
    // cut-offs from oldest to newest, and last the account. Adding a column to the statement means
    // adding its value at the same place.
    QVariantList values{day(start), day(limit)};
    QString sql = QStringLiteral("SELECT SUM(CASE WHEN MyDate<? THEN Amount-Rounding ELSE 0 END),"
                                 "SUM(CASE WHEN Description IN ('I','IA') AND MyDate<? THEN Amount-Rounding ELSE 0 END)");
    // The columns overlap: a debt of five months is older than four, three, two and one months and
    // so is counted in all four. The first column is the oldest, and older[] and the ageing depend
    // on that order.
    for (int k = 4; k >= 1; --k) {
        sql += QStringLiteral(",SUM(CASE WHEN Description IN ('I','IA') AND MyDate<? THEN Amount-Rounding ELSE 0 END)");
        values << day(AccountMath::monthsBack(today, k));
    }
    sql += QStringLiteral(" FROM Journal WHERE AccountNumber=? AND Description IN ('I','IA','R','RF')");
    values << account;
    if (!exec(aged, sql, values) && stopped(aged, cursor))
        return QString();
    double opening = 0, oldDebts = 0;
    double older[4] = {0, 0, 0, 0};
    if (aged.isActive() && aged.next()) {
        // The opening balance takes in all four codes before the start, so receipts are already
        // set off. The other sums of this row are debts alone.
        opening = sum(aged.value(0));
        oldDebts = sum(aged.value(1));
        for (int i = 0; i < 4; ++i)
            older[i] = sum(aged.value(2 + i));
    }
    aged.finish();

    bool handOver = false;
    // All credits, whatever their date, are set against the debts past the limit. 800.00 of old
    // debts with -500.00 of credits leaves 300.00, so the account is past the limit; with -900.00
    // nothing old is left and the run goes on.
    if (autoRun && Money::nearestCents(oldDebts + credits) > 0) {
        QSqlQuery mark;
        // The update is run before the question, so choosing to skip the printing does not take
        // the mark away.
        exec(mark, QStringLiteral("UPDATE Owner SET BadDebt='Y' WHERE AccountNumber=?"), {account});
        handOver = true;
        cursor.off();
        const bool skip = yes(QMessageBox::Information, Utility::tr("Mail Statements"),
                              Utility::tr("Account #%1 is past the %2 day limit\nThis account should have been handed over\n"
                                          "Would you like to skip the printing of its statement ?")
                                  .arg(account)
                                  .arg(Setting::value(QStringLiteral("/Global/MaxStatementDays"), 150).toInt()),
                              1);
        if (skip) {
            clearStatus();
            return QString();
        }
    }

    // The ageing gets the overlapping debt sums, all credits and the total balance, in the same
    // form as the debtors report passes them, so both age an account by the same rules.
    const AccountMath::Ageing ageing = AccountMath::age(older, credits, Money::nearestCents(debits + credits));

    // An account found past the limit gets its own kind of header here and the hand-over footer in
    // the tail.
    const QString head = u->buildHeader(handOver ? QStringLiteral("StatementHandOver") : QStringLiteral("Statement"),
                                        QStringLiteral("Mail"), 0, day(today), autoRun, false);
    if (head.isEmpty()) {
        cursor.lost(); // buildHeader stops only after an error report
        return QString();
    }
    AccountXml xml(head);
    // The running balance starts from the opening balance even when no opening row is printed, as
    // for an account that was in credit before the period.
    double balance = opening;
    // The row is printed only for more than a cent owing.
    if (opening > 0.01) {
        xml.item();
        xml.attr("bgcolor", u->darkBlueBg);
        xml.attr("description", Utility::escapeText(Utility::tr("Opening balance")));
        xml.attr("date", day(start));
        xml.attr("amount", QString());
        xml.attr("balance", amount(opening));
        xml.close();
    }

    // Invoices before interest before receipts before returns on one day. The patient of an
    // invoice or return comes with its row.
    QSqlQuery rows;
    // The order on one day comes from the codes themselves, since I, IA, R and RF sort
    // alphabetically. The left joins keep rows that have no invoice or patient, such as receipts,
    // which an inner join would drop and so break the running balance.
    if (!exec(rows,
              QStringLiteral("SELECT Journal.MyDate,Journal.Description,Journal.MyNumber,Journal.Amount-Journal.Rounding,"
                             "Journal.Rounding,Patient.Name FROM Journal "
                             "LEFT JOIN Invoice ON Invoice.MyNumber=Journal.MyNumber "
                             "LEFT JOIN Patient ON Patient.PetNumber=Invoice.PetNumber "
                             "WHERE Journal.AccountNumber=? AND Journal.MyDate>=? "
                             "AND Journal.Description IN ('I','IA','RF','R') "
                             "ORDER BY Journal.MyDate,Journal.Description,Journal.MyNumber"),
              {account, day(start)})
        && stopped(rows, cursor))
        return QString();
    // The rows are all copied before the loop because the loop runs further queries for each
    // document; the journal read is closed by then.
    QList<StatementLine> lines;
    while (rows.isActive() && rows.next()) {
        StatementLine line;
        line.date = dateOf(rows.value(0));
        line.code = code(rows.value(1));
        line.number = rows.value(2).toInt();
        line.money = sum(rows.value(3));
        line.rounding = sum(rows.value(4));
        // Names are stored passed through rot13; applying it once more gives the readable text. A
        // missing patient gives an empty name.
        line.patient = u->rot13(Utility::storedText(rows.value(5)));
        lines << line;
    }
    rows.finish();

    for (const StatementLine& line : lines) {
        // Interest has no items behind it, so it is one row in either mode, with or without
        // invoice detail.
        if (line.code == QLatin1String("IA")) {
            balance = Money::nearestCents(balance + line.money);
            xml.item();
            xml.attr("bgcolor", u->redBg);
            xml.attr("description", Utility::escapeText(Utility::tr("INTEREST ON ARREARS")));
            xml.attr("date", day(line.date));
            xml.attr("debit", amount(line.money));
            xml.attr("balance", amount(balance));
            xml.close();
            continue;
        }
        // A receipt's money is negative: -200.00 takes a balance of 500.00 to 300.00. The credit
        // column turns the sign and shows 200.00, while the amount keeps it.
        if (line.code == QLatin1String("R")) {
            balance = Money::nearestCents(balance + line.money);
            xml.item();
            xml.attr("bgcolor", u->darkBlueBg);
            xml.attr("description", Utility::escapeText(Utility::tr("Receipt") + QStringLiteral("  #") + QString::number(line.number)));
            xml.attr("date", day(line.date));
            xml.attr("amount", amount(line.money));
            xml.attr("credit", amount(-line.money));
            xml.attr("balance", amount(balance));
            xml.close();
            continue;
        }
        const QString description = (line.code == QLatin1String("I") ? Utility::tr("Invoice") : Utility::tr("Return"))
            + QStringLiteral("  #") + QString::number(line.number) + QStringLiteral("  ") + Utility::tr("Patient: ")
            + line.patient;
        // Without detail the document is a single row. Its amount is read again by document
        // number, already less rounding, so no separate rounding line is needed.
        if (!withDetail) {
            QSqlQuery document;
            if (!exec(document,
                      QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE MyNumber=? AND Description IN ('I','RF')"),
                      {line.number})
                && stopped(document, cursor))
                return QString();
            const double documentAmount = document.isActive() && document.next() ? sum(document.value(0)) : 0;
            document.finish();
            balance = Money::nearestCents(balance + documentAmount);
            xml.item();
            xml.attr("bgcolor", u->redBg);
            xml.attr("description", Utility::escapeText(description));
            xml.attr("date", day(line.date));
            xml.attr("balance", amount(balance));
            xml.attr("debit", AccountMath::plain(documentAmount));
            xml.close();
            continue;
        }
        // With detail this row is only a heading and carries no sums. The items below it move the
        // balance, so adding line.money here would count the document twice.
        xml.item();
        xml.attr("bgcolor", u->redBg);
        xml.attr("description", Utility::escapeText(description));
        xml.attr("date", day(line.date));
        xml.close();
        // A failed read of the items drops the whole statement; a document with some invoices
        // missing is not handed on.
        if (!detail(xml, line, &balance))
            return QString();
    }

    xml.tail();
    // The total is the whole ledger's, taken from the sums above and not from the running balance
    // of the printed rows.
    xml.attr("total", amount(Money::nearestCents(debits + credits)));
    xml.attr("current", amount(ageing.current));
    xml.attr("day120", amount(ageing.day120));
    xml.attr("day90", amount(ageing.day90));
    xml.attr("day60", amount(ageing.day60));
    xml.attr("day30", amount(ageing.day30));
    xml.attr("statefoot1", Utility::escapeText(u->statementFooter1));
    xml.attr("statefoot2", Utility::escapeText(u->statementFooter2));
    xml.attr("statefoot3", Utility::escapeText(u->statementFooter3));
    xml.attr("handed", handOver ? Utility::escapeText(u->handOverFooter) : QString());
    xml.close();
    return xml.finish();
}

// A line's quantity on the statement: two decimals, a stored third decimal rounded half away
// from zero as the quantity stands in the database (1.255 shows as 1.26 on every engine, not as
// the nearest binary double would round it).
QString quantityText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // Going through whole thousandths removes the binary error before the cents are decided. 1.255
    // may be held as slightly less, but times 1000 it rounds to 1255, plus 5 is 1260, divided by
    // 10 is 126, shown as 1.26.
    const qint64 thousandths = qRound64(value.toDouble() * 1000.0);
    // Integer division cuts towards zero, so negatives are turned positive first and back
    // afterwards: -1.255 gives -1.26, the mirror of the positive case. 1.254 gives 1259 / 10 =
    // 125, shown as 1.25.
    const qint64 hundredths = thousandths >= 0 ? (thousandths + 5) / 10 : -((-thousandths + 5) / 10);
    return AccountMath::plain(hundredths / 100.0);
}

// The lines of one invoice or return, read from its items in the order they were entered.
bool StatementRun::detail(AccountXml& xml, const StatementLine& line, double* balance)
{
    QList<DetailLine> items;
    {
        // The inner block ends the query's life before the rows are printed.
        QSqlQuery lines;
        QList<InvoiceLines::Line> rows;
        if (!InvoiceLines::ofInvoice(lines, line.number, &rows)) {
            // A failed read never reads as "no lines": the run stops whether or not there was
            // an error text to show.
            stopped(lines, cursor);
            return false;
        }
        for (const InvoiceLines::Line& row : rows) {
            DetailLine d;
            d.vet = row.vetUpper;
            d.quantity = row.quantity;
            d.description = row.description;
            // Each price is taken to the cent before it is added, so the printed lines and the
            // balance agree.
            d.price = Money::nearestCents(row.price.toDouble());
            d.category = row.category;
            d.date = dateText(row.date);
            d.descriptionAlt = row.descriptionAlt;
            d.discount = row.discount;
            d.uom = row.uom;
            d.uomAlt = row.uomAlt;
            items << d;
        }
    }

    // The category decides what counts. Notes are left out altogether, Remarks are printed as text
    // without sums, and Diagnosis has a price but no quantity. Other categories show both.
    for (const DetailLine& d : items) {
        if (d.category == QLatin1String("Notes"))
            continue;
        const bool remarks = d.category == QLatin1String("Remarks");
        const bool noQuantity = remarks || d.category == QLatin1String("Diagnosis");
        // This test must match the ones for the money columns below, or the balance would move by
        // a sum that is not printed.
        if (!remarks)
            *balance = Money::nearestCents(*balance + d.price);
        xml.item();
        xml.attr("bgcolor", u->blueBg);
        xml.attr("vet", Utility::escapeText(d.vet));
        xml.attr("description", Utility::escapeText(d.description));
        // An item without an alternative description uses the main one. The unit below is chosen
        // by the same test on the description, so text and unit come from the same pair.
        xml.attr("description_a", Utility::escapeText(d.descriptionAlt.isEmpty() ? d.description : d.descriptionAlt));
        xml.attr("uom", Utility::escapeText(d.uom));
        xml.attr("uom_a", Utility::escapeText(d.descriptionAlt.isEmpty() ? d.uom : d.uomAlt));
        xml.attr("quantity", noQuantity ? QString() : quantityText(d.quantity));
        xml.attr("debit", remarks ? QString() : amount(d.price));
        if (!remarks)
            xml.attr("balance", amount(*balance));
        xml.attr("amount", remarks ? QString() : amount(d.price));
        xml.attr("category", Utility::escapeText(d.category));
        xml.attr("date", d.date);
        // A null discount reads as 0 and is left blank, like a discount of zero.
        xml.attr("discount", !remarks && d.discount.toDouble() != 0 ? decimalText(d.discount) + QLatin1Char('%') : QString());
        xml.close();
    }
    // The items add up to the amount before rounding, while the ledger owes the amount less
    // rounding. With items of 100.03 and a rounding of 0.03 this line shows -0.03, and the
    // document adds 100.00 to the balance. The rounding is already to the cent, so comparing it
    // with zero is exact.
    if (line.rounding != 0) {
        *balance = Money::nearestCents(*balance - line.rounding);
        xml.item();
        xml.attr("bgcolor", u->blueBg);
        xml.attr("description", Utility::escapeText(Utility::tr("Rounding")));
        xml.attr("date", day(line.date));
        xml.attr("debit", amount(-line.rounding));
        xml.attr("balance", amount(*balance));
        xml.close();
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Statement of account

void Utility::accountStatement()
{
    // The question is asked only for an account that owes less than a cent, one in credit
    // included; an owing account goes straight to the statement.
    const double balance = getBalBF(getAccountNumber(), true);
    if (balance < 0.01
        && !yes(QMessageBox::Question, tr("Statement"), tr("Account settled, do you want a historic statement ?"), 0))
        return;
    processStatement(false, true);
}

// Builds the document and hands it on together with the run's cursor. An empty text means build
// has already reported or the user cancelled, so nothing more is shown. The mail run and the purge
// use this as well.
void Utility::processStatement(bool autoRun, bool ask)
{
    StatementRun run(this, autoRun, ask);
    const QString xml = run.build();
    if (xml.isEmpty())
        return;
    AccountXml::hand(xml, &run.cursor);
    clearStatus();
}

// The same run as processStatement, but the text goes back to the caller and is not handed on. An
// empty text means there is no statement.
QString Utility::buildStatement(bool autoRun, bool ask)
{
    StatementRun run(this, autoRun, ask);
    const QString xml = run.build();
    clearStatus();
    return xml;
}

// ---------------------------------------------------------------------------------------------
// Interest on arrears

void Utility::processInterest()
{
    // This run has a cursor of its own, since it is also called from inside a statement that has
    // one; a failure here ends only this one.
    RunCursor cursor;
    cursor.on();
    const double rate = Setting::value(QStringLiteral("/Global/ArrearsInterest"), 0).toDouble();
    // Works on the selected account, so the client must be set before the call.
    const InterestRun::Result result = InterestRun::post(accountNumber, Clock::today(), rate, dbSatellite);
    // The two failures carry their error in different places: a failed read in the query, a failed
    // write in the transaction's result.
    if (result.outcome == InterestRun::Result::ReadFailed) {
        stopped(result.failed, cursor);
    } else if (result.outcome == InterestRun::Result::WriteFailed) {
        // As with a failed query, the cursor is given up after the report and not taken off a
        // second time.
        showTxError(result.tx);
        cursor.lost();
    }
}

// ---------------------------------------------------------------------------------------------
// Statement mail run

void Utility::mailStatements()
{
    const QDate start = Clock::today();
    // The day of the month decides which accounts are read and how the question is worded, so the
    // same menu entry serves both cycles.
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
    // Anything but the first two buttons counts as a cancel, including a closed box.
    if (mode != 0 && mode != 1) {
        information(tr("Clinova - Mail Statements"), tr("Operation cancelled"));
        return;
    }
    // Print mode becomes the statement's autoRun, so the skip of handed-over accounts and the
    // day-limit question in build apply when printing and not when previewing.
    const bool print = mode == 0;
    RunCursor cursor;
    if (print)
        cursor.on();

    // The queries object reports each failed read through this function, and its answer tells
    // whether the run must stop.
    MailQueries queries([&cursor](const QSqlQuery& failed) { return stopped(failed, cursor); });
    QList<int> accounts;
    if (!queries.statementAccounts(midMonth, &accounts))
        return;
    for (int account : accounts) {
        // Must come before processStatement, which takes no account and works on the selected
        // client. An account that gives no document does not end the run; the loop goes on to the
        // next. The last account stays selected afterwards.
        setDetails(account, 0);
        processStatement(print, false);
    }
    cursor.off();
    information(tr("Mail Statements"), tr("Operation completed"));
}

// ---------------------------------------------------------------------------------------------
// Reminder letters and SMS reminders: one window, one pair of counters, one sweep

namespace {
// Read by the letters and the SMS run alike, for choosing the due vaccinations and for the sweep,
// so both work with the same limit. The default is 3.
int reminderCount()
{
    return Setting::value(QStringLiteral("/Global/ReminderCount"), 3).toInt();
}
} // namespace

// For each due vaccination the client is selected, a letter is made and handed on, and the
// reminder is counted and filed. The sweep follows once every row has been handled.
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
    const QDate today = Clock::today();
    QList<MailQueries::DueVaccination> rows;
    // The first argument is false for letters; the SMS run passes true.
    if (!queries.dueVaccinations(false, reminderCount(), today, &rows))
        return;
    for (const MailQueries::DueVaccination& row : rows) {
        // buildHeader and addDocumentRecord are given no client or patient, so the selection must
        // be made first for each row.
        setDetails(row.account, row.pet);
        const QString head = buildHeader(QStringLiteral("Reminder"), QStringLiteral("Mail"), 0, row.dueText, mode == 0, false);
        if (head.isEmpty()) {
            cursor.lost();
            return;
        }
        // A reminder is counted and filed only when the hand-over returns 1. Otherwise the
        // vaccination's count stays as it was.
        if (AccountXml::hand(AccountXml(head).finish(), &cursor) == 1) {
            // Counting comes before filing; if it fails the run stops and no document record is
            // added for this letter.
            if (!queries.countReminder(row.id, today))
                return;
            addDocumentRecord(tr("Reminder"), QStringLiteral("Patient"));
        }
        // The hand-over was given the run's cursor, so it is put on again for the next row.
        cursor.on();
    }
    // Runs only after the loop has reached its end; a run stopped by an error leaves through a
    // return above and does not sweep.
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
    // The header's automatic mode is turned from printing to e-mailing by replacing this one
    // attribute. The text must match the header's spelling exactly; a document without it goes on
    // unchanged.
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
        // Unlike the runs with a wait cursor, this one stops on any failed read, also when there
        // was no error text to show. There is no cursor to give up here.
        MailQueries queries([this](const QSqlQuery& failed) {
            showDBError(failed);
            return true;
        });
        QList<int> accounts;
        if (!queries.newsletterAccounts(&accounts))
            return;
        for (int account : accounts) {
            // The newsletter takes its client from the selection, so each account is selected
            // before its letter is made.
            setDetails(account, 0);
            processNewsLetter(true);
        }
        // Clears the selection, so the last client of the list does not stay selected after the
        // run; -1 is the number the other operations take as "no client".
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
    // Only a cancel stops the run; an empty subject is accepted.
    if (!ok)
        return;
    MailQueries queries([this](const QSqlQuery& failed) {
        showDBError(failed);
        return true;
    });
    QStringList addresses;
    if (!queries.emailAddresses(&addresses))
        return;

    int failed = 0;
    for (const QString& address : addresses) {
        // Only a plain mailbox reaches the command: never an option, never a second word.
        if (!EmailCommand::isUsableAddress(address)) {
            ++failed;
            continue;
        }
        // The command comes from the settings, with a default when none is stored.
        const QString commandTemplate = Setting::value(QStringLiteral("/Global/EmailCmd"), EmailCommand::defaultTemplate()).toString();
        QStringList line = EmailCommand::commandLine(commandTemplate, file, subject, address);
        // No command could be made for this address. It counts as failed and the run goes on.
        if (line.isEmpty()) {
            ++failed;
            continue;
        }
        // The first part is the program and the rest are its arguments, passed as a list. A
        // subject or file name with spaces therefore stays one argument and is not read by a
        // shell.
        const QString program = line.takeFirst();
        // A program that does not end well counts as one failure; the remaining addresses are
        // still tried.
        if (!OutsideProgram::run(program, line, QString(), OutsideProgram::timeLimit()).ok())
            ++failed;
    }
    // The count covers refused addresses, commands that could not be made and programs that
    // failed, all out of the full list, so a run over 40 addresses with 2 refused and 1 failed
    // reports 3 of 40.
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
    // The position in this list is the filter that buildDebtors expects: 0 without handed-over
    // accounts, 1 with only those, 2 with both. Changing the order changes the report.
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
    // A choice not found in the list gives -1 and is treated as both.
    const QString xml = buildDebtors(filter < 0 ? 2 : filter);
    if (xml.isEmpty()) {
        cursor.lost(); // only an error report gives no document
        return;
    }
    AccountXml::hand(xml, &cursor);
    clearStatus();
}

namespace {
// One account's figures for the debtors report, summed by the database.
struct DebtorSums {
    double total = 0;    // every row but quotes and voided ones, interest included
    double paid = 0;     // receipts and returns
    double invoiced = 0; // invoices
    // The four sums overlap, the oldest first, in the form the ageing expects: an invoice of five
    // months is in all of them.
    double older[4] = {0, 0, 0, 0}; // invoices older than four, three, two and one months
};

// The grouped statement of every account's figures: one pass over the ledger. MariaDB groups
// the rows by account, code and age band first (cheap per row) and sums the bands after;
// SQLite and PostgreSQL sum each figure with its own filter in the one grouping by account.
QString debtorSumsStatement(const QString& driver)
{
    // Both forms give the same columns in the same order and take the same four cut-offs, oldest
    // first, so buildDebtors can bind and read them without knowing the driver.
    const QString notVoid = QStringLiteral("Description NOT IN ('Q','VF','VR','VI')");
    if (Db::isMySql(driver)) {
        // The first matching branch wins and the cut-offs go from oldest to newest. An invoice of
        // three and a half months is not before the first, is before the second, and gets band 3.
        // The outer sums with >=3, >=2 and >=1 then take it in, as the separate filters do in the
        // other form.
        const QString band = QStringLiteral("CASE WHEN Description='I' AND MyDate<? THEN 4 WHEN Description='I' AND MyDate<? THEN 3 "
                                            "WHEN Description='I' AND MyDate<? THEN 2 WHEN Description='I' AND MyDate<? THEN 1 "
                                            "ELSE 0 END");
        return QStringLiteral("SELECT AccountNumber,SUM(Money),"
                              "SUM(CASE WHEN Description IN ('R','RF') THEN Money ELSE 0 END),"
                              "SUM(CASE WHEN Description='I' THEN Money ELSE 0 END),"
                              "SUM(CASE WHEN Band>=4 THEN Money ELSE 0 END),SUM(CASE WHEN Band>=3 THEN Money ELSE 0 END),"
                              "SUM(CASE WHEN Band>=2 THEN Money ELSE 0 END),SUM(CASE WHEN Band>=1 THEN Money ELSE 0 END) "
                              "FROM (SELECT AccountNumber,Description,%1 AS Band,SUM(Amount-Rounding) AS Money FROM Journal "
                              "WHERE %2 GROUP BY AccountNumber,Description,Band) Bands GROUP BY AccountNumber "
                              "HAVING SUM(Money)>0.005")
            .arg(band, notVoid);
    }
    // A filter that matches no row gives NULL and not 0; the reader's sum() turns that into zero.
    QString sql = QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding),"
                                 "SUM(Amount-Rounding) FILTER (WHERE Description IN ('R','RF')),"
                                 "SUM(Amount-Rounding) FILTER (WHERE Description='I')");
    for (int k = 4; k >= 1; --k)
        sql += QStringLiteral(",SUM(Amount-Rounding) FILTER (WHERE Description='I' AND MyDate<?)");
    // Half a cent is the limit, so an account that is settled but for binary dust is not returned
    // as owing.
    return sql + QStringLiteral(" FROM Journal WHERE %1 GROUP BY AccountNumber HAVING SUM(Amount-Rounding)>0.005").arg(notVoid);
}
} // namespace

namespace {
// The owing accounts' figures from the ledger's summary (AccountSummary): balance, payments and
// invoices as the summary keeps them, and the invoices before each cut-off as the invoices less
// those since the cut-off, which a pass over the last four months of invoices gives (and those
// without a date, which are before no cut-off). The figures are the grouped pass's, to the
// cent. False when a read failed (shown).
bool summaryDebtors(const QVariantList& cutOffs, QHash<int, DebtorSums>* owing, const QString& caption)
{
    // The second part adds the undated invoices to all four columns. They are later subtracted
    // from the invoiced sum and so fall into no older band, just as MyDate<? is not true for a
    // missing date in the grouped pass.
    const QString sinceSql = QStringLiteral(
        "SELECT AccountNumber,SUM(CASE WHEN MyDate>=? THEN Amount-Rounding ELSE 0 END),"
        "SUM(CASE WHEN MyDate>=? THEN Amount-Rounding ELSE 0 END),SUM(CASE WHEN MyDate>=? THEN Amount-Rounding ELSE 0 END),"
        "SUM(CASE WHEN MyDate>=? THEN Amount-Rounding ELSE 0 END) FROM Journal WHERE Description='I' AND MyDate>=? "
        "GROUP BY AccountNumber "
        "UNION ALL SELECT AccountNumber,SUM(Amount-Rounding),SUM(Amount-Rounding),SUM(Amount-Rounding),SUM(Amount-Rounding) "
        "FROM Journal WHERE Description='I' AND MyDate IS NULL GROUP BY AccountNumber");
    QSqlQuery since;
    // Rows are read once from first to last, so the driver need not keep them. It has to be set
    // before the query runs.
    since.setForwardOnly(true);
    Db::statementHook(sinceSql);
    // The fifth value, for the WHERE, is the oldest cut-off again. Newer cut-offs lie within it,
    // so no invoice that any column needs is left out.
    if (!exec(since, sinceSql, QVariantList(cutOffs) << cutOffs.first())) {
        readFailed(since, caption);
        return false;
    }
    QHash<int, std::array<double, 4>> recent;
    while (since.isActive() && since.next()) {
        // The entry starts as zeros when the account is new. The sums are added and not assigned
        // because one account can come back twice, once from each part of the union.
        std::array<double, 4>& r = recent[since.value(0).toInt()];
        for (int i = 0; i < 4; ++i)
            r[i] += since.value(1 + i).toDouble();
    }
    // next() returns false both at the end and on a broken fetch; only the error tells them apart.
    // Without this test a half-read ledger would pass for a whole one.
    if (since.lastError().isValid()) {
        readFailed(since, caption);
        return false;
    }
    since.finish();

    // The same half-cent limit as in the grouped pass and in the client list, so all three agree
    // on who owes.
    const QString sql = QStringLiteral("SELECT AccountNumber,Balance,Paid,Invoiced FROM AccountSummary WHERE Balance>0.005");
    QSqlQuery sums;
    sums.setForwardOnly(true);
    Db::statementHook(sql);
    if (!exec(sums, sql)) {
        readFailed(sums, caption);
        return false;
    }
    while (sums.isActive() && sums.next()) {
        DebtorSums s;
        s.total = sum(sums.value(1));
        if (s.total <= 0)
            continue;
        const int account = sums.value(0).toInt();
        s.paid = sum(sums.value(2));
        // Kept unrounded for the subtraction below, and taken to the cent only in the results, so
        // that two roundings cannot add up to a cent of difference.
        const double invoiced = sums.value(3).toDouble();
        s.invoiced = Money::nearestCents(invoiced);
        // An account with no recent invoices gets zeros, which makes all its invoices older than
        // every cut-off.
        const std::array<double, 4> r = recent.value(account, std::array<double, 4>{0, 0, 0, 0});
        for (int i = 0; i < 4; ++i)
            s.older[i] = Money::nearestCents(invoiced - r[i]);
        owing->insert(account, s);
    }
    if (sums.lastError().isValid()) {
        readFailed(sums, caption);
        return false;
    }
    return true;
}
} // namespace

// Collects the owing accounts' figures by account number, from the summary or from the ledger, and
// then walks the clients in order and prints those found. An empty text means that a failure has
// already been shown.
QString Utility::buildDebtors(int filter)
{
    const QDate today = Clock::today();
    const QString head = buildHeader(QStringLiteral("debtors"), QStringLiteral("Mail"), 0, day(today), false, false);
    if (head.isEmpty())
        return QString();
    AccountXml xml(head);

    // Every account's figures in one grouped pass over the ledger; then the clients in the
    // order of their surnames, each listed when it owes.
    QVariantList cutOffs;
    // Oldest first, because the statements bind the cut-offs in this order and the figures land in
    // older[] the same way.
    for (int k = 4; k >= 1; --k)
        cutOffs << day(AccountMath::monthsBack(today, k));
    // Every failure of the two reads is shown and gives no document: a statement that fails
    // without an error text (a connection gone) or a fetch that stops half-way never reads as
    // "nobody owes".
    const QString caption = tr("Clinova Reports");
    QHash<int, DebtorSums> owing;
    // With the ledger's summary, only the owing accounts and the last months of invoices are
    // read; a database without it (not yet upgraded) is summed whole.
    const bool summary = AccountSummary::kept();
    if (summary && !summaryDebtors(cutOffs, &owing, caption))
        return QString();
    const QString sumsSql = debtorSumsStatement(Db::currentDriver(store()));
    QSqlQuery sums;
    sums.setForwardOnly(true);
    Db::statementHook(sumsSql); // tests make a read fail here
    // With the summary this query is not run at all. It then holds no error and no rows, so the
    // loop and the error test below pass over it.
    if (!summary && !exec(sums, sumsSql, cutOffs)) {
        readFailed(sums, caption);
        return QString();
    }
    while (!summary && sums.isActive() && sums.next()) {
        DebtorSums s;
        s.total = sum(sums.value(1));
        // The database compared the unrounded sum; this repeats the test on the sum to the cent.
        if (s.total <= 0)
            continue;
        s.paid = sum(sums.value(2));
        s.invoiced = sum(sums.value(3));
        for (int i = 0; i < 4; ++i)
            s.older[i] = sum(sums.value(4 + i));
        owing.insert(sums.value(0).toInt(), s);
    }
    if (sums.lastError().isValid()) {
        readFailed(sums, caption);
        return QString();
    }
    sums.finish();

    // The clients in surname order, those of one surname in account order; with the summary,
    // only the owing ones.
    QString sql = QStringLiteral("SELECT AccountNumber,Surname,Title,Initials,TelHome,TelWork,Cell FROM Owner");
    QStringList where;
    // Narrows the client read to the owing accounts. The hash still decides below, so a client
    // without figures is not listed.
    if (summary)
        where << QStringLiteral("AccountNumber IN (SELECT AccountNumber FROM AccountSummary WHERE Balance>0.005)");
    // Filter 2 adds no condition. The two conditions are joined with AND, so either can be
    // missing.
    if (filter == 0)
        where << QStringLiteral("HandOver!='Y'");
    else if (filter == 1)
        where << QStringLiteral("HandOver='Y'");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Surname,AccountNumber");
    QSqlQuery clients;
    clients.setForwardOnly(true);
    Db::statementHook(sql);
    if (!clients.exec(sql)) {
        readFailed(clients, caption);
        return QString();
    }
    while (clients.isActive() && clients.next()) {
        const int account = clients.value(0).toInt();
        // Clients who owe nothing have no entry and are passed over; the report's order comes from
        // this read and not from the hash.
        const auto found = owing.constFind(account);
        if (found == owing.constEnd())
            continue;
        const DebtorSums& s = found.value();
        // Receipts and returns are negative, so 500.00 invoiced and -200.00 paid give 300.00. Rows
        // of other codes, interest among them, count only in the total that decides whether the
        // account is owing.
        const double balance = Money::nearestCents(s.invoiced + s.paid);
        const AccountMath::Ageing ageing = AccountMath::age(s.older, s.paid, balance);
        xml.item();
        xml.attr("name", Utility::escapeText(rot13(Utility::storedText(clients.value(1))) + QStringLiteral("  ")
                                             + Utility::storedText(clients.value(2)) + QLatin1Char(' ')
                                             + Utility::storedText(clients.value(3))));
        xml.attr("account", QString::number(account));
        xml.attr("telhome", Utility::escapeText(Utility::storedText(clients.value(4))));
        xml.attr("telwork", Utility::escapeText(Utility::storedText(clients.value(5))));
        xml.attr("cell", Utility::escapeText(Utility::storedText(clients.value(6))));
        xml.attr("day120", AccountMath::plain(ageing.day120));
        xml.attr("day90", AccountMath::plain(ageing.day90));
        xml.attr("day60", AccountMath::plain(ageing.day60));
        xml.attr("day30", AccountMath::plain(ageing.day30));
        xml.attr("current", numStr(ageing.current == 0 ? 0.0 : ageing.current, 2));
        xml.attr("balance", numStr(balance == 0 ? 0.0 : balance, 2));
        xml.close();
    }
    // A fetch that broke off would leave out clients without a sign, so the list is dropped and
    // the failure shown.
    if (clients.lastError().isValid()) {
        readFailed(clients, caption);
        return QString();
    }
    return xml.finish();
}

// ---------------------------------------------------------------------------------------------
// SMS: reminders, bulk and client messages

namespace {
// A message the sender did not take: the warning under the run's caption, a beep, and the
// run goes on with its next message.
void smsFailed(const QString& caption, const QString& text, RunCursor& cursor)
{
    // The cursor comes off for the warning and goes on again before returning, so the caller's run
    // goes on in the state it had.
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

// The SMS counterpart of mailReminders: the same due list, counters and sweep, with a message sent
// in place of a letter. A client without a usable number is skipped, and a failed message does not
// end the run.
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
        const QString patient = rot13(row.patientName);
        // Selects the row's client and patient; the SMS record filed below takes patient and
        // initials from this selection.
        setDetails(row.account, row.pet);
        MailQueries::SmsClient client;
        if (!queries.smsClient(getAccountNumber(), &client))
            return;
        const QString nameLine = client.title + QLatin1Char(' ') + client.initials + QLatin1Char(' ') + rot13(client.surname);
        const QString number = SmsSender::cleanNumber(client.cell);
        // Without a usable number nothing is sent, counted as a reminder or filed; only the figure
        // in the closing message goes up.
        if (number.isEmpty()) {
            ++skipped;
            continue;
        }
        // All values go in with one arg call, so a percent sign in a name cannot be taken for a
        // placeholder.
        const QString text = tr("Dear %1 %2 is due for booster vaccinations on %3 your friends @ %4. Please call %5 for an "
                                "appointment")
                                 .arg(nameLine, patient, row.dueText, aline1, practicePhone());
        // Filed as rich text: only the paragraph mark is markup.
        const QString record = tr("Sent SMS To: %1<p>%2").arg(number.toHtmlEscaped(), text.toHtmlEscaped());
        // On failure the row is passed over before it is counted or filed, so the client is not
        // recorded as reminded.
        if (!SmsSender::send(number, text, row.pet)) {
            smsFailed(tr("Clinova SMS Reminder"),
                      tr("%4 Failed to send %1 @ %2 reminder for %3.").arg(nameLine, number, patient, SmsSender::program()),
                      cursor);
            continue;
        }
        cursor.off();
        // Comes after the sending, so only a message that the sender took is counted. If the count
        // fails the run stops, and the sweep is not done.
        if (!queries.countReminder(row.id, today))
            return;
        addSmsDocumentRecord(record);
        cursor.on();
    }
    if (!queries.reminderSweep(today, reminderCount()))
        return;
    cursor.off();
    information(tr("SMS Reminders"), tr("Operation completed %1 clients without cell numbers ignored").arg(skipped));
    clearStatus();
}

// Files the message as a document of the selected patient, so the selection must be right before
// the call. Failures are shown here and not passed back to the caller.
void Utility::addSmsDocumentRecord(QString text)
{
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
    return Utility::tr("Your Friends @ %1 %2").arg(utils->aline1, practicePhone());
}

// The editor with the signature line; the typed text, or a null text when it was cancelled.
QString typedMessage()
{
    SmsEditor editor(nullptr, nullptr, false);
    editor.textLabel2->setText(signature());
    // A cancel gives a null text and an accepted empty editor an empty one; the callers test
    // isNull to tell them apart.
    if (DialogSeam::execDialog(&editor) != QDialog::Accepted)
        return QString();
    return Utility::notNull(editor.textEdit1->toPlainText());
}

QString message(const QString& typed)
{
    // Adds the closing line that the editor showed through signature(). The wording stands in both
    // places and must be changed in both, or the user would see another ending than the one sent.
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
    // The date is taken back to the first of its month: 17 May counts as 1 May, and the status
    // line shows that day.
    const QDate firstOfMonth(since.year(), since.month(), 1);
    const QString start = day(firstOfMonth);
    const QString typed = typedMessage();
    if (typed.isNull())
        return;
    // The cursor goes on only now, after the dialogs.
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
        // The account goes along as the reference here, where the reminders pass the patient's
        // number. A failed message is shown and the loop goes on to the next client.
        if (!SmsSender::send(number, message(typed), row.account))
            smsFailed(tr("Clinova Bulk SMS"), tr("Failed sending to Acc %1 Cell %2").arg(QString::number(row.account), number),
                      cursor);
    }
    cursor.off();
    // The figure covers clients without a usable number; failed messages were shown one by one and
    // are not in it.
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
    // The text is asked for before the number is looked up.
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
        // With a single client a missing number ends the operation with a warning, where the bulk
        // runs only count it.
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

namespace {
// Row colours: the rows of one date share a colour; the colour changes with the date.
class DateColours
{
public:
    QString colour(const QString& date)
    {
        // The flag starts true and the first real date differs from the empty text, so the first
        // group is darkBlueBg, the second blueBg, and so on. Rows without a date at the very start
        // match the empty text and keep blueBg.
        if (date != m_last) {
            m_flag = !m_flag;
            m_last = date;
        }
        return m_flag ? utils->blueBg : utils->darkBlueBg;
    }

private:
    bool m_flag = true;
    QString m_last;
};
} // namespace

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
    AccountXml xml(head);
    QSqlQuery rows;
    // The read is ordered by date because the row colours change whenever the date does.
    if (!exec(rows,
              QStringLiteral("SELECT MyDate,MyNumber,Description,Amount,Rounding,CrossRef FROM Journal WHERE AccountNumber=? "
                             "ORDER BY MyDate"),
              {account})
        && showDBError(rows))
        return QString();
    // Entries with these codes are left out of the trail.
    static const QStringList skipped{QStringLiteral("VR"), QStringLiteral("VF"), QStringLiteral("VI"), QStringLiteral("CR"),
                                     QStringLiteral("Q")};
    DateColours colours;
    while (rows.isActive() && rows.next()) {
        const QString entry = code(rows.value(2));
        // Skipped before the colour is asked for, so a date with only skipped entries does not
        // change the colour.
        if (skipped.contains(entry))
            continue;
        const QString date = dateText(rows.value(0));
        const QString bgcolor = colours.colour(date);
        const int crossRef = rows.value(5).toInt();
        xml.item();
        xml.attr("date", Utility::escapeText(date));
        // Interest rows are numbered apart from the documents; their number is not shown.
        xml.attr("ref", entry == QLatin1String("IA") ? QStringLiteral("0") : QString::number(rows.value(1).toInt()));
        // Only invoices and receipts get a word; every other entry shows its code as stored.
        xml.attr("description", Utility::escapeText(entry == QLatin1String("I")   ? tr("Invoice")
                                                    : entry == QLatin1String("R") ? tr("Receipt")
                                                                                  : entry));
        // The difference is taken first and then rounded to the cent, so a tiny binary remainder
        // does not show.
        const double money = Money::nearestCents(rows.value(3).toDouble() - rows.value(4).toDouble());
        xml.attr("amount", numStr(money == 0 ? 0.0 : money, 2));
        // A null or zero cross reference is printed as a blank.
        xml.attr("crossref", crossRef > 0 ? QString::number(crossRef) : QString());
        xml.attr("bgcolor", bgcolor);
        xml.close();
    }
    return xml.finish();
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
    // Refuses accounts 0 and 1 as well as -1, where the journal trail refuses only -1.
    if (account < 2) {
        DialogSeam::warning(mainWidget(), tr("Clinova Error"), tr("You have not selected a valid client."));
        return QString();
    }
    status(tr("Processing audit trail"));
    const QString head = buildHeader(QStringLiteral("audit"), QStringLiteral("Mail"), 0, day(Clock::today()), false, false);
    if (head.isEmpty())
        return QString();
    AccountXml xml(head);
    QSqlQuery rows;
    // Items are found through the account's journal rows with code I, so items of returns and of
    // voided documents are not chosen by this read.
    if (!exec(rows,
              QStringLiteral("SELECT DATE(MyDate),Vet,PetNumber,Description,Quantity,Price,Category FROM InvoiceItem "
                             "WHERE InvoiceNumber IN (SELECT MyNumber FROM Journal WHERE AccountNumber=? AND Description='I') "
                             "ORDER BY MyDate"),
              {account})
        && showDBError(rows))
        return QString();
    DateColours colours;
    while (rows.isActive() && rows.next()) {
        const QString date = dateText(rows.value(0));
        const QString bgcolor = colours.colour(date);
        double price = Money::nearestCents(rows.value(5).toDouble());
        // A price of a cent or less, negative ones included, is shown as zero in this report.
        if (price <= 0.01)
            price = 0;
        xml.item();
        xml.attr("date", Utility::escapeText(date));
        xml.attr("vet", Utility::escapeText(Utility::storedText(rows.value(1))));
        xml.attr("petno", Utility::escapeText(QString::number(rows.value(2).toInt())));
        xml.attr("description", Utility::escapeText(Utility::storedText(rows.value(3))));
        xml.attr("quantity", decimalText(rows.value(4)));
        xml.attr("amount", numStr(price, 2));
        xml.attr("bgcolor", bgcolor);
        xml.close();
    }
    return xml.finish();
}

// ---------------------------------------------------------------------------------------------
// Client purge

void Utility::purgeClient()
{
    // The steps run from question to check to an optional statement to the purge, and each of the
    // first two can end the operation with nothing deleted.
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
    QSqlQuery failed;
    // The purge goes on only for an account that has no patients left and does not owe. Each other
    // answer, a failed read included, returns before anything is removed.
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
    // Must come before the purge, since the statement is built from the account's journal and
    // owner rows. It runs without dialogs for months or detail, and answering no goes straight on
    // to the purge.
    if (yes(QMessageBox::Information, tr("Purge Client"), tr("Do you wish to print a statement first ?"), 1))
        processStatement(false, false);
    // The purge gives back its transaction's result, and showTxError is called with it whatever
    // the outcome.
    showTxError(PurgeRun::purge(account));
}

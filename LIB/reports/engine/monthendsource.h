// What the month end's three documents ("monthend1" to "monthend3") and the period performance
// are built from, read by a source, with the figures as the database gives them.
//
// Reads return an outcome: Ok, or End when the run must end there (its error has been shown).
// Parts of a read that fail without ending the run leave their "found" flags false.
#ifndef MONTHENDSOURCE_H
#define MONTHENDSOURCE_H

#include <QDate>
#include <QList>
#include <QString>

class MonthEndSource
{
public:
    struct Selection {
        QDate chosen;        // any day of the month; the debtors' cut-offs count back from it
        bool roving = false;
    };

    // The month's Journal rows (all of them, any code) in date order: one row of the
    // statement, or a group of rows of one date and code.
    struct DayRows {
        QString date;     // as the database returns it
        QString code;     // Description
        double amount = 0; // Σ(Amount−Rounding)
        int rows = 0;
    };
    // The invoiced total, its rounding, the interest on arrears and the nine categories.
    enum { CategoryCount = 9 };
    struct Income {
        double total = 0;    // Σ(Amount−Rounding) of the "I" and "RF" rows
        double rounding = 0; // Σ Rounding of those rows
        double interest = 0; // Σ(D30+D60+D90+D120) of the Interest rows
        double category[CategoryCount] = {};
        bool found[CategoryCount] = {}; // false: the category's statement failed
    };
    // A counted invoice: a completed Invoice of the month with an "I" or "RF" row of the month.
    struct TaxInvoice {
        int number = 0;
        double rate1 = 0, rate2 = 0;
        double rounding = 0; // Σ Rounding of its "I" and "RF" rows
        double lines = 0;    // Σ Price of its lines
        double taxed1 = 0;   // Σ Price of the lines flagged Tax1 "Y"
        double taxed2 = 0;   // the same for Tax2
        double exempt = 0;   // Σ Price of the lines flagged "N" for both
        // Counts one line: the flags compared exactly ("Y" for a tax, "N" and "N" exempt; a line
        // flagged otherwise counts in the lines' total only).
        void addLine(double price, const QString& tax1, const QString& tax2);
        // The sums taken to the cent.
        void toCents();
    };
    enum { KindCount = 6 }; // Cash, Card, Cheque, EFT, Discount, BadDebt
    struct Receipts {
        double total = 0; // by the Journal row's date
        double kind[KindCount] = {}; // by the Receipt row's date
        bool found[KindCount] = {};
    };
    // An account whose balance before the month is above 0.
    struct Debtor {
        int account = 0;
        double balance = 0;
        double payments = 0;          // "R" and "RF" before the month
        double invoices = 0;          // "I" before the month
        double before[4] = {};        // before[k-1]: "I" before the chosen date less k months
    };
    enum { StockCount = 6 }; // Goods, Hospital, Lab, Medication, Injection, Vaccination
    struct Stock {
        double value[StockCount] = {};
    };

    enum Outcome { Ok, End };

    virtual ~MonthEndSource() = default;
    virtual Outcome dayRows(QList<DayRows>* rows) = 0;
    // first/last: the period, both days included; leaveOutRoving: the Journal statements leave
    // out the rows of roving clinics (the month end without them; never the period performance).
    virtual Outcome income(const QDate& first, const QDate& last, bool leaveOutRoving, Income* income) = 0;
    virtual Outcome taxInvoices(QList<TaxInvoice>* invoices) = 0;
    virtual Outcome receipts(Receipts* receipts) = 0;
    virtual Outcome debtors(QList<Debtor>* debtors) = 0;
    virtual Outcome stock(Stock* stock) = 0;
};

#endif

// The codes of the client ledger (table Journal) with the text the database stores for each:
// what a row is (column Description) and where it stands with the cash-up (column Status).
// Every statement, trigger and check names a code through here (LedgerRules gives the
// conditions built from them), so a code is written once.
//
//   Invoice "I"          a completed invoice: its total rounded to cents, the cash rounding in
//                        Rounding; CrossRef names the receipt that paid it (0 while open)
//   Quote "Q"            a quote: never owed
//   Return "RF"          a return (negative)
//   Receipt "R"          a payment, posted with the negative of what was paid
//   VoidedInvoice "VI", VoidedReceipt "VR", VoidedReturn "VF"
//                        a voided document: it keeps its row under the void code
//   Interest "IA"        interest on arrears (negative numbers of its own; CrossRef as "I")
//   AccountCreated "CR"  the opening row of a new account
//
// Statuses: Open "" (not yet in a cash-up), CashedUp "P" (taken into a cash-up), Roving "R" (a
// roving clinic's row: left out unless the run includes roving clinics, never marked), Kept "Y"
// (never in a cash-up, never changed), Held "U" (a receipt held by a running cash-up, which
// marks it "P"), Charged "C" (an interest row as the interest run writes it).
#ifndef LEDGERCODE_H
#define LEDGERCODE_H

#include <QList>
#include <QString>

class LedgerCode
{
public:
    enum Code {
        Invoice,
        Quote,
        Return,
        Receipt,
        VoidedInvoice,
        VoidedReceipt,
        VoidedReturn,
        Interest,
        AccountCreated,
    };
    enum Status {
        Open,
        CashedUp,
        Roving,
        Kept,
        Held,
        Charged,
    };

    // The stored text ("I", "RF" ... ; "" for Open).
    static QString text(Code code);
    static QString text(Status status);
    // The code of a stored text (blanks around it, as CHAR(2) pads it, do not count); false for
    // a text that is no code.
    static bool parse(const QString& stored, Code* code);
    // True when the stored text is that code or status.
    static bool is(const QString& stored, Code code);
    static bool is(const QString& stored, Status status);
    // Every code, in the order of the enum.
    static QList<Code> all();
    // The code a void gives a live document: "I" "VI", "RF" "VF", "R" "VR" (others unchanged).
    static Code voided(Code live);
};

#endif

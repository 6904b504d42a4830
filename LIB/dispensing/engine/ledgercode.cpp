/*
 * Translates between the ledger's enums and the short texts stored for them. Two tables supply the
 * texts for writing and comparing alike, and stored texts are trimmed before a comparison.
 */
#include "ledgercode.h"

namespace {
// Indexed by enum value, so both tables must keep the order of their enums; a code added in the
// middle needs its text at the same place.
const char* const codeTexts[] = {"I", "Q", "RF", "R", "VI", "VR", "VF", "IA", "CR"};
const char* const statusTexts[] = {"", "P", "R", "Y", "U", "C"};
} // namespace

QString LedgerCode::text(Code code)
{
    return QLatin1String(codeTexts[code]);
}

QString LedgerCode::text(Status status)
{
    return QLatin1String(statusTexts[status]);
}

bool LedgerCode::parse(const QString& stored, Code* code)
{
    const QString trimmed = stored.trimmed();
    for (Code c : all()) {
        if (trimmed == QLatin1String(codeTexts[c])) {
            if (code)
                *code = c;
            return true;
        }
    }
    return false;
}

bool LedgerCode::is(const QString& stored, Code code)
{
    return stored.trimmed() == QLatin1String(codeTexts[code]);
}

bool LedgerCode::is(const QString& stored, Status status)
{
    return stored.trimmed() == QLatin1String(statusTexts[status]);
}

QList<LedgerCode::Code> LedgerCode::all()
{
    // Listed by hand: a code left out here is not found by parse and is missing from
    // LedgerRules::known.
    return {Invoice, Quote, Return, Receipt, VoidedInvoice, VoidedReceipt, VoidedReturn, Interest, AccountCreated};
}

LedgerCode::Code LedgerCode::voided(Code live)
{
    switch (live) {
    case Invoice:
        return VoidedInvoice;
    case Return:
        return VoidedReturn;
    case Receipt:
        return VoidedReceipt;
    default:
        return live;
    }
}

/*
 * Supplies the fixed words of the permission classes and their rights. The position in classes()
 * is the key: the same index picks the case in descriptions(), so reordering or inserting a class
 * means changing that switch and the bounds in classWord() as well. fullGrant() joins the two into
 * pairs of class and description.
 */
#include "permissionvocabulary.h"

const QStringList& PermissionVocabulary::classes()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const QStringList words{QStringLiteral("Dispense"), QStringLiteral("Utility"), QStringLiteral("Schedule"),
        QStringLiteral("Procedure Schedule"), QStringLiteral("Hospital Schedule"), QStringLiteral("Stock Schedule"),
        QStringLiteral("Stock")};
    return words;
}

QString PermissionVocabulary::classWord(int index)
{
    // Both -1 and 9 give the word at 6, which agrees with the default case of descriptions().
    return index >= 0 && index < 6 ? classes().at(index) : classes().at(6);
}

QStringList PermissionVocabulary::descriptions(int index, bool taxControls)
{
    switch (index) {
    case 0: {
        QStringList list;
        // These three go in front, so the list has 15 entries with taxControls and 12 without; a
        // position in it therefore means nothing without knowing the flag.
        if (taxControls)
            list << QStringLiteral("Tax Controls") << QStringLiteral("Price Overide") << QStringLiteral("Discount Overide");
        list << QStringLiteral("Goods") << QStringLiteral("Hospital") << QStringLiteral("Consult") << QStringLiteral("Diagnosis")
             << QStringLiteral("Injection") << QStringLiteral("Lab") << QStringLiteral("Medication") << QStringLiteral("Proc")
             << QStringLiteral("AutoProc") << QStringLiteral("Vaccination") << QStringLiteral("Remarks")
             << QStringLiteral("Notes");
        return list;
    }
    case 1:
        // Some words, such as "Vaccination" and "Hospital", also occur under index 0, so a right
        // is identified only by class and description together. "Statement" and "Statements" are
        // two separate rights.
        return {QStringLiteral("Transfer Patient"), QStringLiteral("Merge Client"), QStringLiteral("Purge Client"),
            QStringLiteral("Purge Patient"), QStringLiteral("Backup"), QStringLiteral("Full History"),
            QStringLiteral("Vaccination"), QStringLiteral("Hospital"), QStringLiteral("Anaesthetic"),
            QStringLiteral("Euthanasia"), QStringLiteral("Medical"), QStringLiteral("Statement"), QStringLiteral("Audit"),
            QStringLiteral("Journal"), QStringLiteral("Order Forms"), QStringLiteral("Input Stock"),
            QStringLiteral("Stock Trace"), QStringLiteral("Drug Report"), QStringLiteral("Period Performance"),
            QStringLiteral("Month End"), QStringLiteral("Cash Up"), QStringLiteral("Cash Date"), QStringLiteral("Debtors"),
            QStringLiteral("Statements"), QStringLiteral("Reminders"), QStringLiteral("News Letter"),
            QStringLiteral("Merge Patients"), QStringLiteral("Email Msg"), QStringLiteral("Price Lists"),
            QStringLiteral("Barcode Labels"), QStringLiteral("Specimen"), QStringLiteral("Label"), QStringLiteral("Document"),
            QStringLiteral("Attachments"), QStringLiteral("Search Invoice"), QStringLiteral("Bulk SMS"),
            QStringLiteral("Client SMS"), QStringLiteral("Bulk Email")};
    // The four schedule classes share one list of digits, kept as text like the other
    // descriptions.
    case 2:
    case 3:
    case 4:
    case 5:
        return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    // Reached by index 6 and by any index out of range.
    default:
        return {QStringLiteral("Price Adjustment"), QStringLiteral("Cost Price View")};
    }
}

QList<QPair<QString, QString>> PermissionVocabulary::fullGrant(bool taxControls)
{
    QList<QPair<QString, QString>> grant;
    // Appends 12, 38, four times 8 and 2 pairs, 84 in all, or 87 with taxControls. A class added
    // to classes() without its own case would be granted the default pair.
    for (int index = 0; index < classes().size(); ++index)
        for (const QString& description : descriptions(index, taxControls))
            grant.append({classes().at(index), description});
    return grant;
}

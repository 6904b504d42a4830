// Tax, rounding and balances: the worked examples of the money rules (tax, amount without tax,
// cash rounding in invoice and return mode), the values on which binary doubles would lose a
// cent, and the account balance over a real Journal on each dialect.
#include <QtTest>

#include "clientdocfixture.h"
#include "ledgerrules.h"
#include "money.h"

// Checks the money rules in two layers. Most tests feed tables of figures to the pure functions of
// Money and LedgerRules, comparing amounts mostly as two-decimal text, so that a lost cent shows
// plainly. The last test runs the matching Utility operations over a real database, once per
// dialect, where the result also depends on the tax rates in SysInfo, the rounding setting, the
// document mode and the rows in Journal. Its steps share that state, so their order matters: each
// mode or setting holds until a later step changes it.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every data row, also after tests that never started the fixture, so
    // release() has to cope with having nothing to release.
    void cleanup() { ClientDocFixture::release(); }

    void calcTax_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("returnMode");
        QTest::addColumn<QString>("tax");
        QTest::newRow("10.00 at 14%") << 10.00 << 0.14 << false << "1.40";
        // 12.34 × 0.14 = 1.7276, so 1.73. The two negative rows below give the same figure in both
        // modes because -1.7276 is not on a half cent; the mode only matters on a tie.
        QTest::newRow("12.34 rounds up") << 12.34 << 0.14 << false << "1.73";
        QTest::newRow("return -12.34") << -12.34 << 0.14 << true << "-1.73";
        QTest::newRow("invoice -12.34") << -12.34 << 0.14 << false << "-1.73";
        QTest::newRow("rate 0") << 55.55 << 0.0 << true << "0.00";
        // 11.25 x 0.10 is 1.125 exactly, held as 1.12499999...: still 1.13.
        QTest::newRow("half cent 1.125") << 11.25 << 0.10 << false << "1.13";
        // In return mode the tie -1.125 goes away from zero, mirroring the sale above. Invoice
        // mode gives -1.12 for the same figures, as utilityOperations() checks.
        QTest::newRow("return half cent") << -11.25 << 0.10 << true << "-1.13";
    }
    void calcTax()
    {
        QFETCH(double, amount);
        QFETCH(double, rate);
        QFETCH(bool, returnMode);
        QFETCH(QString, tax);
        QCOMPARE(Money::sqlAmount(Money::calcTax(amount, rate, returnMode)), tax);
    }

    // Whole cents of either sign: an amount of whole cents stays itself; otherwise the nearest,
    // a half cent up (or, halfDown, down).
    void cents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("halfDown");
        QTest::addColumn<qint64>("cents");
        // The qint64 casts are needed: Qt Test compares the type of each value with its column at
        // run time, and a plain int does not match.
        QTest::newRow("1.00") << 1.00 << false << qint64(100);
        QTest::newRow("-1.00") << -1.00 << false << qint64(-100);
        QTest::newRow("-1.00 half down") << -1.00 << true << qint64(-100);
        QTest::newRow("1.00 half down") << 1.00 << true << qint64(100);
        QTest::newRow("-12.37") << -12.37 << false << qint64(-1237);
        QTest::newRow("-1.004") << -1.004 << false << qint64(-100);
        QTest::newRow("-1.006") << -1.006 << false << qint64(-101);
        // Up means towards the larger number, not away from zero: -1.005 becomes -100 cents, while
        // 1.005 becomes 101. With halfDown both ties go the other way, to -101 and 100.
        QTest::newRow("-1.005 half up") << -1.005 << false << qint64(-100);
        QTest::newRow("-1.005 half down") << -1.005 << true << qint64(-101);
        QTest::newRow("1.005 half up") << 1.005 << false << qint64(101);
        QTest::newRow("1.005 half down") << 1.005 << true << qint64(100);
        QTest::newRow("1.004 half down") << 1.004 << true << qint64(100);
        QTest::newRow("1.006 half down") << 1.006 << true << qint64(101);
        QTest::newRow("-0.004") << -0.004 << false << qint64(0);
        QTest::newRow("-0.006") << -0.006 << false << qint64(-1);
        QTest::newRow("0") << 0.0 << false << qint64(0);
    }
    void cents()
    {
        QFETCH(double, amount);
        QFETCH(bool, halfDown);
        QFETCH(qint64, cents);
        QCOMPARE(Money::cents(amount, halfDown), cents);
        // roundCents() must agree with cents() on every row. The divisor is 100.0 because an
        // integer division would drop the cents before the comparison.
        QCOMPARE(Money::sqlAmount(Money::roundCents(amount, halfDown)), Money::sqlAmount(cents / 100.0));
    }

    void lessTax_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rate1");
        QTest::addColumn<double>("rate2");
        QTest::addColumn<QString>("net");
        QTest::newRow("114.00") << 114.00 << 0.14 << 0.0 << "100.00";
        QTest::newRow("10.00") << 10.00 << 0.14 << 0.0 << "8.77";
        QTest::newRow("-10.00") << -10.00 << 0.14 << 0.0 << "-8.77";
        // The rates are added, not applied one after the other: 120 ÷ (1 + 0.14 + 0.06) = 100.00.
        // Compounding them would give 120 ÷ (1.14 × 1.06) = 99.30.
        QTest::newRow("two rates") << 120.00 << 0.14 << 0.06 << "100.00";
        // 0.01 ÷ (1 + 0.5 + 0.5) = 0.005, a tie that goes up to a whole cent.
        QTest::newRow("half cent 0.005") << 0.01 << 0.5 << 0.5 << "0.01";
    }
    void lessTax()
    {
        QFETCH(double, amount);
        QFETCH(double, rate1);
        QFETCH(double, rate2);
        QFETCH(QString, net);
        QCOMPARE(Money::sqlAmount(Money::lessTax(amount, rate1, rate2)), net);
    }

    void rounding_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("returnMode");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("adjustment");
        // The total keeps its cents and the adjustment is handed back separately: 1237 cents leave
        // 2 over a multiple of 5, so 0.02. The amount does not become 12.35.
        QTest::newRow("step 5, 12.37") << "5" << false << 12.37 << "12.37" << "0.02";
        QTest::newRow("step 5, 12.3749") << "5" << false << 12.3749 << "12.37" << "0.02";
        QTest::newRow("step 5, whole") << "5" << false << 12.00 << "12.00" << "0.00";
        QTest::newRow("step 10") << "10" << false << 12.37 << "12.37" << "0.07";
        QTest::newRow("step 0") << "0" << false << 12.3749 << "12.37" << "0.00";
        // Text that is not a number acts like step 0: the total is still rounded to cents, but
        // there is no adjustment.
        QTest::newRow("no number") << "five" << false << 12.3749 << "12.37" << "0.00";
        // The adjustment carries the sign of the total, so taking it off moves a negative total
        // towards zero as well.
        QTest::newRow("return -12.37") << "5" << true << -12.37 << "-12.37" << "-0.02";
        QTest::newRow("return -12.3749") << "5" << true << -12.3749 << "-12.37" << "-0.02";
        // A total of whole currency units gets no adjustment even when it is not a multiple of the
        // step: 1300 cents would leave 100 over a step of 200.
        QTest::newRow("step 200, whole") << "200" << false << 13.00 << "13.00" << "0.00";
        // With a step larger than the total, the whole 12.37 is the remainder.
        QTest::newRow("step above total") << "5000" << false << 12.37 << "12.37" << "12.37";
        // Values a double holds just below the half cent.
        QTest::newRow("1.005") << "0" << false << 1.005 << "1.01" << "0.00";
        QTest::newRow("0.285") << "0" << false << 0.285 << "0.29" << "0.00";
        // The total is rounded before the remainder is taken: 4.02 leaves 2 cents over step 5,
        // whereas 4.01 would leave only 1.
        QTest::newRow("4.015") << "5" << false << 4.015 << "4.02" << "0.02";
        QTest::newRow("return -1.005") << "0" << true << -1.005 << "-1.01" << "0.00";
        // A negative total in invoice mode keeps its cents (a credit invoice).
        QTest::newRow("invoice -12.37") << "5" << false << -12.37 << "-12.37"
                                        << "-0.02";
        QTest::newRow("invoice -12.37, step 0") << "0" << false << -12.37 << "-12.37"
                                                << "0.00";
        // Totals on a step, whose cents a double holds as 434.99999...: no adjustment at all.
        QTest::newRow("4.35 on step 5") << "5" << false << 4.35 << "4.35" << "0.00";
        // 2.30 × 100 is held as 229.99999..., and cutting that to 229 would leave a false
        // adjustment of 0.09.
        QTest::newRow("2.30 on step 10") << "10" << false << 2.30 << "2.30" << "0.00";
        QTest::newRow("return -9.95 on step 5") << "5" << true << -9.95 << "-9.95" << "0.00";
        // A sum of prices that is whole but carries noise is whole.
        QTest::newRow("0.1+0.2+0.7, step 200") << "200" << false << (0.1 + 0.2 + 0.7) << "1.00" << "0.00";
    }
    void rounding()
    {
        QFETCH(QString, step);
        QFETCH(bool, returnMode);
        QFETCH(double, total);
        QFETCH(QString, rounded);
        QFETCH(QString, adjustment);
        // cashRounding() rewrites the amount through its pointer, so it gets a copy and the
        // fetched total stays as it was.
        double amount = total;
        const double adjust = Money::cashRounding(&amount, Money::roundingStep(step), returnMode);
        QCOMPARE(Money::sqlAmount(amount), rounded);
        QCOMPARE(Money::sqlAmount(adjust), adjustment);
        // The text check alone would pass a leftover such as 1e-15, which also prints as 0.00, so
        // a zero adjustment is compared as a number too.
        if (adjustment == QLatin1String("0.00"))
            QVERIFY2(adjust == 0.0, qPrintable(QString::number(adjust, 'g', 17))); // exactly, not -0.00
        // The amount is a whole number of cents, so it is written as such.
        QCOMPARE(QString::number(amount * 100, 'f', 6).endsWith(QLatin1String(".000000")), true);
    }

    void sqlAmountIsPlainDecimal()
    {
        QCOMPARE(Money::sqlAmount(12345678.9), QStringLiteral("12345678.90"));
        QCOMPARE(Money::sqlAmount(-150), QStringLiteral("-150.00"));
        QCOMPARE(Money::sqlAmount(-0.0), QStringLiteral("0.00"));
        // A tiny value must not come out in exponent form.
        QCOMPARE(Money::sqlAmount(1e-20), QStringLiteral("0.00"));
    }

    void balanceStatement()
    {
        const QString with = Money::balanceStatement(true);
        const QString without = Money::balanceStatement(false);
        QVERIFY(!with.contains(QLatin1String("'IA'")));
        QVERIFY(without.contains(QLatin1String("'IA'")));
        QVERIFY(with.contains(QLatin1String("AccountNumber=?")));
        // The condition is taken word for word from LedgerRules, so the SQL and inBalance() below
        // must keep to the same list of codes.
        QVERIFY(with.endsWith(QStringLiteral(" AND ") + LedgerRules::countsInBalance()));
        QVERIFY(without.endsWith(QStringLiteral(" AND ") + LedgerRules::countsInBalance(QString(), false)));
        for (const char* code : {"'Q'", "'VF'", "'VR'", "'VI'"}) {
            QVERIFY(with.contains(QLatin1String(code)));
            QVERIFY(without.contains(QLatin1String(code)));
        }
        // Codes are matched without regard to surrounding blanks: " VI" here and "IA " at the end
        // are still left out.
        for (const char* code : {"Q", "VF", "VR", "VI", " VI"}) {
            QVERIFY(!LedgerRules::inBalance(QString::fromLatin1(code)));
            QVERIFY(!LedgerRules::inBalance(QString::fromLatin1(code), false));
        }
        // The rule lists what is left out, so an unknown code such as "XX" counts in the balance.
        // "IA" counts unless interest is excluded.
        for (const char* code : {"I", "R", "RF", "CR", "IA", "XX"})
            QVERIFY(LedgerRules::inBalance(QString::fromLatin1(code)));
        QVERIFY(!LedgerRules::inBalance(QStringLiteral("IA "), false));
    }

    // The Utility operations over the settings, the document mode and a real Journal.
    void utilityOperations_data() { addDialectRows(); }
    void utilityOperations()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        using ClientDocFixture::run;

        // Rates from SysInfo as they stand.
        QVERIFY(run(QStringLiteral("UPDATE SysInfo SET Tax1=?, Tax2=?"), {QStringLiteral("0.1400"), QStringLiteral("0.0000")}));
        // Runs after the UPDATE so that the rates checked next are the ones just stored.
        QVERIFY(utils->initClass(false));
        QCOMPARE(utils->getTax1(), 0.14);
        QCOMPARE(utils->getTax2(), 0.0);

        // calcTax and getRounding follow the document mode; lessTax never does.
        // (A tax of -1.125 exactly: a half cent up in invoice mode, down in return mode.)
        QCOMPARE(Money::sqlAmount(utils->calcTax(-12.34, 0.14)), QStringLiteral("-1.73"));
        QCOMPARE(Money::sqlAmount(utils->calcTax(-11.25, 0.10)), QStringLiteral("-1.12"));
        utils->setReturnMode(true);
        QCOMPARE(utils->documentMode, 2);
        QCOMPARE(Money::sqlAmount(utils->calcTax(-12.34, 0.14)), QStringLiteral("-1.73"));
        QCOMPARE(Money::sqlAmount(utils->calcTax(-11.25, 0.10)), QStringLiteral("-1.13"));
        QCOMPARE(Money::sqlAmount(utils->lessTax(-10.00, 0.14, 0)), QStringLiteral("-8.77"));
        // getRounding() follows the setting as it stands at the call: the step of 5 applies from
        // here until the key is removed below.
        settings->setValue(QStringLiteral("/Global/Rounding"), QStringLiteral("5"));
        double total = -12.3749;
        QCOMPARE(Money::sqlAmount(utils->getRounding(&total)), QStringLiteral("-0.02"));
        QCOMPARE(Money::sqlAmount(total), QStringLiteral("-12.37"));
        utils->setQuoteMode(true);
        QCOMPARE(utils->documentMode, 1);
        // Leaving quote mode goes to mode 0, not back to the return mode that was set before it.
        utils->setQuoteMode(false);
        QCOMPARE(utils->documentMode, 0);
        total = 12.37;
        QCOMPARE(Money::sqlAmount(utils->getRounding(&total)), QStringLiteral("0.02"));
        settings->remove(QStringLiteral("/Global/Rounding"));
        total = 12.3749;
        // Without the setting there is no adjustment, yet the total is still rounded to cents, as
        // the next check shows.
        QCOMPARE(utils->getRounding(&total), 0.0);
        QCOMPARE(Money::sqlAmount(total), QStringLiteral("12.37"));

        // The ledger of account 7 and of a neighbour.
        const QString insert = QStringLiteral(
            "INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, MyNumber) VALUES (?,?,?,?,?,?)");
        struct Row {
            int account;
            const char* code;
            const char* amount;
            const char* rounding;
            int number;
        };
        // The numbers 11, 12, 13 and 16 are looked up again below: an invoice, a quote, a voided
        // row and an invoice of account 8. Invoice 11 counts as its amount less its rounding,
        // 100.37 - 0.02 = 100.35.
        const Row rows[] = {
            {7, "CR", "0.00", "0.00", 0},    {7, "I", "100.37", "0.02", 11}, {7, "R", "-50.00", "0.00", 3},
            {7, "Q", "30.00", "0.00", 12},   {7, "VI", "40.00", "0.00", 13}, {7, "VR", "-10.00", "0.00", 4},
            {7, "VF", "-5.00", "0.00", 14},  {7, "RF", "-20.00", "0.00", 15}, {7, "IA", "7.50", "0.00", 0},
            {7, "R", "-0.10", "0.00", 5},    {7, "R", "-0.20", "0.00", 6},   {8, "I", "999.00", "0.00", 16},
        };
        for (const Row& r : rows)
            QVERIFY(run(insert, {r.account, QLatin1String(r.code), QStringLiteral("2024-05-01"), QLatin1String(r.amount),
                                 QLatin1String(r.rounding), r.number}));
        // 100.35 - 50 - 20 + 7.50 - 0.30 (quotes and voided rows never count)
        QCOMPARE(Money::sqlAmount(utils->getBalBF(7, true)), QStringLiteral("37.55"));
        // Without interest the "IA" row is left out.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(7, false)), QStringLiteral("30.05"));
        // An account without any rows has a balance of 0, and no message is shown for it.
        QCOMPARE(utils->getBalBF(9, true), 0.0);
        // Brought forward of one open invoice: only an "I" row of the account is taken off.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(7, 11)), QStringLiteral("-62.80"));
        // Invoice 11 came off as 37.55 - 100.35 = -62.80. Quote 12 was never in the balance, so
        // taking off its 30.00 would make the result too low.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(7, 12)), QStringLiteral("37.55")); // a quote
        QCOMPARE(Money::sqlAmount(utils->getBalBF(7, 13)), QStringLiteral("37.55")); // voided
        // Number 16 exists, but under account 8. The lookup has to match the account as well, or
        // 999.00 would come off here.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(7, 16)), QStringLiteral("37.55")); // another account's
        // No dialog so far; this is also the baseline for the count of one after the failure
        // below.
        QVERIFY(DialogSeam::history().isEmpty());

        // A failed balance statement is shown and counts as 0.
        QVERIFY(run(QStringLiteral("DROP TABLE Journal")));
        // With the table gone no later step could use the ledger, so this case comes last. The
        // caller gets a plain 0, and only the warning tells it from an empty account.
        QCOMPARE(utils->getBalBF(7, true), 0.0);
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
        QVERIFY(DialogSeam::last().text.contains(QLatin1String("Journal")));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file rather than in a header.
CLINOVA_TEST_MAIN(TestMoney)
#include "tst_money.moc"

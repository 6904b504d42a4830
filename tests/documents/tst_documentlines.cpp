// Every document that lists invoice lines, built from InvoiceItem itself (the product) and as it
// was built through the operator's scratch table "<login>_Temp" (scratchforms.cpp), on a rich
// practice, compared byte for byte on each dialect: invoices, a quote, a return, an empty
// invoice, statements with their invoice detail and the complete, medical and vaccination
// histories in both orders. The lines carry discounts, both VAT columns, negative quantities and
// prices, texts with XML's special characters and non-ASCII letters, and were stored out of the
// order of their keys, so the order the scratch copy imposed (MyNumber) shows.
//
// Quantities with a third decimal: the scratch table held Quantity as DECIMAL(10,2), so on
// MariaDB and PostgreSQL its copy cut the third decimal (a dose of 1.255 showed as 1.26 on the
// invoice), while InvoiceItem keeps three and SQLite's copy kept them too. The invoices and the
// histories of such lines are compared byte for byte on SQLite; on the servers they differ from
// the scratch form only in those quantity attributes, where the product now shows the quantity
// as stored. The statement shows quantities with two decimals: the third is now rounded half
// away from zero from the stored decimal on every engine (before, SQLite's binary double gave
// 1.25 for 1.255 and the servers' cut copy 1.26).
#include <QtTest>

#include "clientdocdata.h"
#include "clock.h"
#include "quantitytext.h"
#include "scratchforms.h"

using namespace ClientDocData;
using ClientDocFixture::run;

namespace {
struct Row {
    int number;
    int invoice;
    int pet;
    const char* date;
    const char* vet;
    const char* category;
    const char* code;
    const char* description;
    const char* descriptionAlt;
    const char* quantity;
    const char* uom;
    const char* uomAlt;
    const char* price;
    const char* discount;
    const char* tax1;
    const char* tax2;
};

bool insert(const Row& r)
{
    return run(QStringLiteral("INSERT INTO InvoiceItem (MyNumber,InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                              "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {r.number, r.invoice, r.pet, QLatin1String(r.date), QString::fromUtf8(r.vet), QLatin1String(r.quantity),
                QLatin1String(r.category), QLatin1String(r.code), QString::fromUtf8(r.uom), QString::fromUtf8(r.uomAlt),
                QLatin1String(r.price), QLatin1String(r.discount), QString::fromUtf8(r.description),
                QString::fromUtf8(r.descriptionAlt), QLatin1String(r.tax1), QLatin1String(r.tax2), QStringLiteral("B1"),
                QStringLiteral("2026-01")});
}

bool invoiceRow(int number, int account, int pet, const char* status, const char* date, const char* rate1, const char* rate2)
{
    return run(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                              "VALUES (?,?,?,?,?,?,?,?)"),
               {number, account, pet, QLatin1String(status), QLatin1String(date), QLatin1String(rate1), QLatin1String(rate2),
                QStringLiteral("Sü & <Co>")});
}

bool label(int invoice, const char* text)
{
    return run(QStringLiteral("INSERT INTO Labels (MyDate, InvoiceNumber, Description) VALUES ('2024-05-01', ?, ?)"),
               {invoice, QString::fromUtf8(text)});
}

// Client 42 (pet 420): pending invoice 20 with eleven lines stored out of key order, completed
// invoices 23 and 25, empty invoice 21, return 22, quote 26. Client 43 (pet 430, second
// language): invoice 24 with quantities of three decimals.
bool practiceRows()
{
    const Row rows[] = {
        // invoice 20, stored out of key order
        {2005, 20, 420, "2024-05-01", "dr ünal", "Medication", "TAB", "Tablets <5mg> & \"more\"", "Pille 'klein'", "2.5", "tab", "tbl", "46.75", "12.5", "Y", "N"},
        {2001, 20, 420, "2024-05-01", "jvw", "Consult", "C1", "Consultation", "", "1", "each", "", "350.00", "0", "Y", "Y"},
        {2009, 20, 420, "2024-05-01", "jvw", "Notes", "", "Calm patient", "", "0", "", "", "0", "0", "N", "N"},
        {2003, 20, 420, "2024-05-01", "JvW", "Vaccination", "RAB", "Rabies — Nobivac®", "Hondsdolheid", "1", "dose", "dosis", "120.50", "10", "N", "Y"},
        {2002, 20, 420, "2024-05-01", "jvw", "Remarks", "", "Give with food; 1 × daily", "", "0", "", "", "0", "5", "N", "N"},
        {2011, 20, 420, "2024-05-01", "jvw", "Diagnosis", "", "Otitis externa (links)", "Oorontsteking", "1", "", "", "0", "0", "N", "N"},
        {2004, 20, 420, "2024-05-01", "jvw", "Goods", "G9", "Collar – größe L", "Halsband", "3", "each", "stuk", "89.97", "0", "Y", "N"},
        {2010, 20, 420, "2024-05-01", "jvw", "Goods", "G9", "Collar returned", "", "-1", "each", "", "-29.99", "0", "Y", "N"},
        {2008, 20, 420, "2024-05-01", "jvw", "Lab", "L1", "Swab 中文 🐕", "", "1", "", "", "0.02", "0", "N", "N"},
        {2006, 20, 420, "2024-05-01", "jvw", "Hospital", "H1", "Kennel A&amp;B", "", "2", "day", "dag", "300.00", "33.33", "Y", "Y"},
        {2007, 20, 420, "2024-05-01", "", "Medication", "INJ", "", "", "0.5", "ml", "", "12.34", "0", "Y", "N"},
        // completed invoices 23 and 25, same date as 20 and later
        {2302, 23, 420, "2024-05-01", "jvw", "Consult", "C1", "Recheck", "Kontrole", "1", "each", "", "150.00", "0", "Y", "N"},
        {2301, 23, 420, "2024-05-01", "jvw", "Vaccination", "DHP", "DHP booster", "", "1", "dose", "", "80.00", "0", "Y", "N"},
        {2501, 25, 420, "2024-05-03", "jvw", "Medication", "TAB", "Tablets <5mg> & \"more\"", "", "10", "tab", "", "18.70", "0", "Y", "N"},
        {2502, 25, 420, "2024-05-03", "jvw", "Goods", "G1", "Dog food", "", "1", "bag", "", "0.01", "0", "Y", "N"},
        // return 22: the lines with negative quantities and prices
        {2201, 22, 420, "2024-05-02", "jvw", "Goods", "G9", "Collar – größe L", "Halsband", "-2", "each", "", "-59.98", "0", "Y", "N"},
        {2202, 22, 420, "2024-05-02", "jvw", "Medication", "TAB", "Tablets <5mg> & \"more\"", "", "-1.5", "tab", "", "-28.05", "12.5", "Y", "N"},
        // quote 26
        {2601, 26, 420, "2024-05-04", "jvw", "Consult", "C1", "Quoted surgery", "", "1", "each", "", "1200.00", "0", "Y", "N"},
        // invoice 24 of client 43: three decimals
        {2403, 24, 430, "2024-05-05", "mw", "Medication", "M5", "Morphine 10mg", "Morfien", "0.125", "ml", "ml", "10.00", "0", "Y", "N"},
        {2401, 24, 430, "2024-05-05", "mw", "Medication", "M6", "Drops", "Druppels", "1.255", "ml", "", "12.55", "0", "Y", "N"},
        {2402, 24, 430, "2024-05-05", "mw", "Goods", "G2", "Returned drops", "", "-2.005", "ml", "", "-20.05", "0", "Y", "N"},
        {2404, 24, 430, "2024-05-05", "mw", "Consult", "C1", "Consult", "Konsult", "1", "each", "", "300.00", "0", "Y", "N"},
    };
    for (const Row& r : rows)
        if (!insert(r))
            return false;
    return invoiceRow(20, 42, 420, "P", "2024-05-01", "0.1500", "0.0500") && invoiceRow(21, 42, 420, "P", "2024-05-01", "0.1500", "0.0000")
        && invoiceRow(22, 42, 420, "C", "2024-05-02", "0.1500", "0.0000") && invoiceRow(23, 42, 420, "C", "2024-05-01", "0.1500", "0.0000")
        && invoiceRow(24, 43, 430, "P", "2024-05-05", "0.1500", "0.0000") && invoiceRow(25, 42, 420, "C", "2024-05-03", "0.0000", "0.0000")
        && invoiceRow(26, 42, 420, "P", "2024-05-04", "0.1500", "0.0000")
        && journal(42, QStringLiteral("I"), QStringLiteral("889.51"), 20, QStringLiteral("0.01"))
        && journal(42, QStringLiteral("I"), QStringLiteral("0.00"), 21) && journal(42, QStringLiteral("RF"), QStringLiteral("-88.03"), 22, QStringLiteral("-0.02"))
        && journal(42, QStringLiteral("I"), QStringLiteral("230.00"), 23) && journal(42, QStringLiteral("I"), QStringLiteral("18.71"), 25)
        && journal(42, QStringLiteral("Q"), QStringLiteral("1200.00"), 26) && journal(42, QStringLiteral("R"), QStringLiteral("-500.00"), 5)
        && journal(43, QStringLiteral("I"), QStringLiteral("302.50"), 24)
        && label(20, "Give 1 tab twice daily") && label(20, "A & B <i> é") && label(23, "Keep dry") && label(25, "With food")
        && label(26, "quote label") && label(24, "0.125 ml as needed");
}

// The lines where two texts differ, for the failure message.
QString difference(const QString& was, const QString& now)
{
    const QStringList a = was.split(QLatin1Char('\n'));
    const QStringList b = now.split(QLatin1Char('\n'));
    QStringList out;
    for (int i = 0; i < qMax(a.size(), b.size()) && out.size() < 12; ++i) {
        const QString x = a.value(i), y = b.value(i);
        if (x != y)
            out << QStringLiteral("line %1: scratch [%2] now [%3]").arg(i + 1).arg(x, y);
    }
    if (a.size() != b.size())
        out << QStringLiteral("%1 lines against %2").arg(a.size()).arg(b.size());
    return out.join(QLatin1Char('\n'));
}

// True when the two documents differ only in quantity attributes, each the same quantity
// (a stored third decimal cut to two by the scratch copy, now shown as stored).
bool onlyQuantitiesCut(const QString& was, const QString& now, int* differing)
{
    const QStringList a = was.split(QLatin1Char('\n'));
    const QStringList b = now.split(QLatin1Char('\n'));
    if (a.size() != b.size())
        return false;
    *differing = 0;
    static const QRegularExpression quantity(QStringLiteral("^    quantity=\"(-?[0-9.]+)\"$"));
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) == b.at(i))
            continue;
        const QRegularExpressionMatch x = quantity.match(a.at(i)), y = quantity.match(b.at(i));
        if (!x.hasMatch() || !y.hasMatch())
            return false;
        // The same quantity, rounded to two decimals on one side.
        if (qAbs(x.captured(1).toDouble() - y.captured(1).toDouble()) > 0.0101)
            return false;
        ++*differing;
    }
    return true;
}
} // namespace

class TestDocumentLines : public QObject
{
    Q_OBJECT

    bool start(TestDb& db)
    {
        QString why;
        if (!ClientDocFixture::start(db, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        DialogSeam::setResponder([](DialogSeam::Record&) -> QVariant { return QVariant(); });
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        settings->setValue(QStringLiteral("/Global/Rounding"), QStringLiteral("5"));
        settings->setValue(QStringLiteral("/Global/StatementDetail"), 12);
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        Clock::set(QDateTime(QDate(2024, 6, 10), QTime(9, 30)));
        return clients() && run(QStringLiteral("UPDATE SysInfo SET Tax2Name=?, Tax2Name_A=?"), {QStringLiteral("Levy"), QStringLiteral("Heffing")})
            && utils->initClass(false) && practiceRows();
    }

    // One document in both forms.
    struct Form {
        QString name;
        std::function<QString()> build;
    };
    QList<QPair<Form, Form>> documents(int account, int pet)
    {
        QList<QPair<Form, Form>> list;
        auto both = [&](const QString& name, std::function<QString()> was, std::function<QString()> now) {
            list << qMakePair(Form{name, was}, Form{name, now});
        };
        auto select = [account, pet] { utils->setDetails(account, pet); };
        const QList<int> invoices = account == 42 ? QList<int>{20, 21, 23, 25} : QList<int>{24};
        for (int n : invoices) {
            for (bool review : {false, true}) {
                const QString name = QStringLiteral("invoice %1%2").arg(n).arg(review ? " viewed again" : "");
                both(name, [=] { select(); utils->setQuoteMode(false); return ScratchForms::buildInvoice(utils, n, review); },
                     [=] { select(); utils->setQuoteMode(false); return utils->buildInvoice(n, review); });
            }
            both(QStringLiteral("quote %1").arg(n),
                 [=] { select(); utils->setQuoteMode(true); const QString x = ScratchForms::buildInvoice(utils, n, true); utils->setQuoteMode(false); return x; },
                 [=] { select(); utils->setQuoteMode(true); const QString x = utils->buildInvoice(n, true); utils->setQuoteMode(false); return x; });
        }
        const int refund = account == 42 ? 22 : 24;
        both(QStringLiteral("return %1").arg(refund),
             [=] { select(); utils->setReturnMode(true); const QString x = ScratchForms::buildInvoice(utils, refund, false); utils->setReturnMode(false); return x; },
             [=] { select(); utils->setReturnMode(true); const QString x = utils->buildInvoice(refund, false); utils->setReturnMode(false); return x; });
        both(QStringLiteral("statement"), [=] { select(); return ScratchForms::buildStatement(utils, false, false); },
             [=] { select(); return utils->buildStatement(false, false); });
        for (bool reverse : {false, true}) {
            for (const char* type : {"History", "MedHistory", "VacHistory"}) {
                const QString name = QStringLiteral("%1%2").arg(QLatin1String(type), reverse ? " oldest first" : "");
                both(name,
                     [=] { settings->setValue(QStringLiteral("/Global/ReverseHistory"), reverse); select(); return ScratchForms::buildHistory(utils, QLatin1String(type)); },
                     [=] { settings->setValue(QStringLiteral("/Global/ReverseHistory"), reverse); select(); return utils->buildHistory(QLatin1String(type)); });
            }
        }
        return list;
    }

private slots:
    void cleanup()
    {
        Clock::reset();
        ClientDocFixture::release();
    }

    // Client 42: every document identical, byte for byte, on each dialect.
    void identical_data() { addDialectRows(); }
    void identical()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        int compared = 0;
        for (const auto& pair : documents(42, 420)) {
            const QString was = pair.first.build();
            const QString now = pair.second.build();
            QVERIFY2(!was.isEmpty(), qPrintable(pair.first.name));
            QVERIFY2(was == now, qPrintable(pair.first.name + QLatin1Char('\n') + difference(was, now)));
            ++compared;
            // No scratch table is left by either form.
            QSqlQuery probe;
            QVERIFY2(!probe.exec(QStringLiteral("SELECT COUNT(*) FROM noone_Temp")), qPrintable(pair.first.name));
        }
        QCOMPARE(compared, 20);
        QCOMPARE(DialogSeam::history().size(), 0); // nothing asked, no error shown

        // What the fixture is made to show.
        utils->setDetails(42, 420);
        const QString invoice = utils->buildInvoice(20, true);
        QVERIFY(invoice.contains(QStringLiteral("description=\"Tablets &amp;lt;5mg&amp;gt; &amp; &quot;more&quot;\"")));
        QVERIFY(invoice.contains(QStringLiteral("Swab 中文 🐕")));
        QVERIFY(invoice.contains(QStringLiteral("quantity=\"-1.00\"")));
        QVERIFY(invoice.contains(QStringLiteral("discount=\"12.50%\"")));
        QVERIFY(invoice.indexOf(QLatin1String("Consultation")) < invoice.indexOf(QLatin1String("Give with food"))); // 2001 before 2002
        QVERIFY(invoice.indexOf(QLatin1String("Kennel")) < invoice.indexOf(QLatin1String("Swab")));              // 2006 before 2008
        QVERIFY(utils->buildInvoice(21, true).contains(QStringLiteral("  />\n  <tail\n")));                    // no item
        settings->setValue(QStringLiteral("/Global/ReverseHistory"), false);
        const QString history = utils->buildHistory(QStringLiteral("History"));
        QVERIFY(history.indexOf(QLatin1String("Dog food")) < history.indexOf(QLatin1String("Recheck")));          // 25 before 23
        QVERIFY(history.indexOf(QLatin1String("DHP booster")) < history.indexOf(QLatin1String("Recheck")));       // 2301 before 2302
        QVERIFY(!history.contains(QLatin1String("Quoted surgery")));
    }

    // Client 43: quantities of three decimals. Identical on SQLite; on MariaDB and PostgreSQL the
    // scratch copy had cut them to two decimals, and only those quantity attributes differ.
    void threeDecimals_data() { addDialectRows(); }
    void threeDecimals()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        int cut = 0;
        for (const auto& pair : documents(43, 430)) {
            const QString was = pair.first.build();
            const QString now = pair.second.build();
            QVERIFY2(!was.isEmpty(), qPrintable(pair.first.name));
            if (dialect == TestDb::SQLite && pair.first.name != QLatin1String("statement")) {
                QVERIFY2(was == now, qPrintable(pair.first.name + QLatin1Char('\n') + difference(was, now)));
                continue;
            }
            int differing = 0;
            QVERIFY2(onlyQuantitiesCut(was, now, &differing), qPrintable(pair.first.name + QLatin1Char('\n') + difference(was, now)));
            cut += differing;
        }
        // The product shows the doses as stored, on every dialect.
        utils->setDetails(43, 430);
        const QString invoice = utils->buildInvoice(24, true);
        for (const char* dose : {"quantity=\"0.125\"", "quantity=\"1.255\"", "quantity=\"-2.005\"", "quantity=\"1.00\""})
            QVERIFY2(invoice.contains(QLatin1String(dose)), dose);
        const QString history = utils->buildHistory(QStringLiteral("History"));
        QVERIFY(history.contains(QLatin1String("quantity=\"0.125\"")));
        const QString statement = utils->buildStatement(false, false);
        for (const char* dose : {"quantity=\"0.13\"", "quantity=\"1.26\"", "quantity=\"-2.01\"", "quantity=\"1.00\""})
            QVERIFY2(statement.contains(QLatin1String(dose)), dose);
        if (dialect != TestDb::SQLite)
            QVERIFY(cut > 0);
    }
};

CLINOVA_TEST_MAIN(TestDocumentLines)
#include "tst_documentlines.moc"

// The ledger of one account for the statement's document, widget-free: the engine test of the
// statement (tst_statementrun) and the station's (tst_statement) read the same account and
// compare their documents with the same texts (statementrun_*.golden): the statement, the
// journal and audit trails and the debtors.
#ifndef STATEMENTFIXTURE_H
#define STATEMENTFIXTURE_H

#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QtTest>

namespace StatementFixture {

constexpr int account = 42;

inline QDate today()
{
    return QDate(2024, 3, 20);
}

inline bool exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

inline bool journal(const QString& code, const QString& date, const QString& amount, int number,
                    const QString& rounding = QStringLiteral("0.00"))
{
    return exec(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber,CrossRef) "
                               "VALUES (?,?,?,?,?,?,0)"),
                {account, code, date, amount, rounding, number});
}

inline bool invoice(int number, const QString& date)
{
    return exec(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                               "VALUES (?,?,420,'C',?,'0.1400','0.0000','Sue')"),
                {number, account, date});
}

inline bool item(int myNumber, int invoiceNumber, const QString& category, const QString& description,
                 const QString& quantity, const QString& price, const QString& date, const QString& discount = QStringLiteral("0"),
                 const QString& descriptionAlt = QString())
{
    return exec(QStringLiteral("INSERT INTO InvoiceItem (MyNumber,InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                               "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                               "VALUES (?,?,420,?,'jvw',?,?,'C1','each','stuk',?,?,?,?,'N','N','','')"),
                {myNumber, invoiceNumber, date, quantity, category, price, discount, description,
                 descriptionAlt.isNull() ? QStringLiteral("") : descriptionAlt});
}

// Client 42 (Rex) on 20 March 2024: an invoice of 100 on 1 November (before the statement's
// three months), interest of 1.50 at the end of February, an invoice of 200.05 less a rounding
// of 0.05 on 1 March with its lines (a consultation, notes, remarks, a diagnosis, tablets with
// a discount and a second name, a quantity of 1.255), a receipt of 150 on 10 March, a return of
// 30.50 on 12 March with its line; a quote and a voided receipt the statement leaves out.
inline bool ledger()
{
    return exec(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,"
                               "TelHome,TelWork,Cell,Notes,VatNo,Language,Statement,HandOver,Interest,Popia) "
                               "VALUES (?,'Mrs','A','Smith','PO Box 5','1 Main Road','a@example.com','','021 111 0000',"
                               "'021 222 0000','082 555 1234','','','N','E','N','Y','Y')"),
                {account})
        && exec(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                               "VALUES (420,?,'Rex','','Labrador','Canine','Male','Yellow','A')"),
                {account})
        && invoice(10, QStringLiteral("2023-11-01")) && invoice(12, QStringLiteral("2024-03-01"))
        && invoice(14, QStringLiteral("2024-03-12"))
        && journal(QStringLiteral("I"), QStringLiteral("2023-11-01"), QStringLiteral("100.00"), 10)
        && journal(QStringLiteral("IA"), QStringLiteral("2024-02-29"), QStringLiteral("1.50"), -1)
        && journal(QStringLiteral("I"), QStringLiteral("2024-03-01"), QStringLiteral("200.05"), 12, QStringLiteral("0.05"))
        && journal(QStringLiteral("R"), QStringLiteral("2024-03-10"), QStringLiteral("-150.00"), 5)
        && journal(QStringLiteral("RF"), QStringLiteral("2024-03-12"), QStringLiteral("-30.50"), 14)
        && journal(QStringLiteral("Q"), QStringLiteral("2024-03-02"), QStringLiteral("999.00"), 13)
        && journal(QStringLiteral("VR"), QStringLiteral("2024-03-11"), QStringLiteral("-10.00"), 6)
        && item(121, 12, QStringLiteral("Consult"), QStringLiteral("Consultation"), QStringLiteral("1"),
                QStringLiteral("150.00"), QStringLiteral("2024-03-01"))
        && item(122, 12, QStringLiteral("Notes"), QStringLiteral("Calm patient"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("2024-03-01"))
        && item(123, 12, QStringLiteral("Remarks"), QStringLiteral("Give with food"), QStringLiteral("0"),
                QStringLiteral("0"), QStringLiteral("2024-03-01"), QStringLiteral("5"))
        && item(124, 12, QStringLiteral("Diagnosis"), QStringLiteral("Otitis"), QStringLiteral("1"), QStringLiteral("0"),
                QStringLiteral("2024-03-01"))
        && item(125, 12, QStringLiteral("Medication"), QStringLiteral("Tablets <10mg> & \"co\""), QStringLiteral("1.255"),
                QStringLiteral("50.05"), QStringLiteral("2024-03-01"), QStringLiteral("10"), QStringLiteral("Pille"))
        && item(141, 14, QStringLiteral("Medication"), QStringLiteral("Tablets returned"), QStringLiteral("-1"),
                QStringLiteral("-30.50"), QStringLiteral("2024-03-12"));
}

// The golden documents (after their heads): "lines" and "summed" (the statement with and without
// the invoice lines), "journal", "audit" and "debtors".
inline QString goldenPath(const QString& name)
{
    return QStringLiteral(CLINOVA_TEST_DIR "/statementrun_%1.golden").arg(name);
}
inline QString goldenPath(bool detail)
{
    return goldenPath(detail ? QStringLiteral("lines") : QStringLiteral("summed"));
}
inline QString goldenPath()
{
    return goldenPath(true);
}

// The document after its head; a null text when the file is missing.
inline QString golden(const QString& name)
{
    QFile file(goldenPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
inline QString golden(bool detail)
{
    return golden(detail ? QStringLiteral("lines") : QStringLiteral("summed"));
}

inline bool writeGolden(const QString& name, const QString& text)
{
    QFile file(goldenPath(name));
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}
inline bool writeGolden(bool detail, const QString& text)
{
    return writeGolden(detail ? QStringLiteral("lines") : QStringLiteral("summed"), text);
}

// The rows of the documents compared: each kind of document on each dialect.
inline void addDocumentRows(const char* dialectColumn = "dialect")
{
    QTest::addColumn<int>(dialectColumn);
    QTest::addColumn<QString>("document");
    for (int d = 0; d <= 2; ++d) {
        for (const char* kind : {"journal", "audit", "debtors"}) {
            const QByteArray name = TestDb::dialectName(TestDb::Dialect(d)).toLatin1() + ' ' + kind;
            QTest::newRow(name.constData()) << d << QString::fromLatin1(kind);
        }
    }
}

} // namespace StatementFixture

#endif

// The stock documents, without widgets: the stock receipt, the scheduled-drug register (what
// was received, what was dispensed), one item's movements, the stock level from the records,
// the price lists and the supplier order forms, each built as the document engine's XML from
// the database, and the order booking of a printed order form.
//
// Every value enters a statement as a bound value; the only names put into statement text are
// the category tables, and only after StockTables has checked them.
//
// A failed statement is handed to the report function given at construction (the page shows it
// there). When it returns true the document is not made (*ok false, an empty text); when it
// returns false (nothing was shown) the document goes on as if the statement had given no rows.
// Without a report function every failure stops the document.
//
// The page (Utility's stock operations) gives the practice's texts, shows the documents and
// asks its questions.
#ifndef STOCKDOCUMENTS_H
#define STOCKDOCUMENTS_H

#include <QDate>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>

#include "stockorder.h"

class DbWork;

class StockDocuments
{
public:
    using Report = std::function<bool(const QSqlQuery& failed)>;
    // The practice's part of the documents.
    struct Practice {
        QStringList lines;                         // aline1 to aline7 as stored
        QString blueBg, redBg, darkBlueBg;         // the row colours
        QLocale locale;                            // money amounts of the receipt
        QString weightUnit = QStringLiteral("Kg"); // "/Global/Weight"
        std::function<QString(const QString&)> name; // a stored patient name as it reads
    };
    StockDocuments(Practice practice, Report report, QSqlDatabase db = QSqlDatabase::database());

    // The receipt of stock `number`: empty with *ok true when there is none.
    QString receipt(int number, bool* ok);

    // The register of a scheduled medicine from `from`: its head, what was received (with the
    // balance on hand) and what was dispensed.
    QString drugHeader(const QString& type, const QString& printer, const QString& supplier, const QString& drug,
                       int schedule, const QString& fromDate);
    QString drugReceived(const QString& drug, const QString& uom, const QString& supplier, int schedule, const QDate& from,
                         bool* ok);
    QString drugDispensed(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                          const QDate& from, bool* ok);
    // The medicines of a schedule, by description: description, unit and supplier.
    struct Medicine {
        QString description, uom, supplier;
    };
    bool medicines(int schedule, QList<Medicine>* medicines);

    // One item's movements: received, invoiced or returned, on open invoices.
    QString itemTraceHeader(const QString& type, const QString& printer, const QString& supplier, const QString& code,
                            const QString& category);
    QString itemTrace(const QString& code, const QString& category, bool* ok);

    // The level from the records: received, less what was invoiced or returned, less what
    // stands on pending invoices. 0 with *ok false when a read failed and the report stopped it.
    double level(const QString& code, const QString& category, bool* ok);

    // The price list of a category table (the medication of one schedule when schedule >= 0)
    // after `head` (Utility::buildHeader's document head). With `level`, each stocked item's
    // level from the records is set beside its stored quantity, red where they differ.
    using Level = std::function<double(const QString& code, const QString& category, bool* ok)>;
    QString priceList(const QString& head, const QString& table, int schedule, const Level& level, bool* ok);
    // The price list of the automatic procedures: each priced by its contents.
    QString autoProcPriceList(const QString& head, bool* ok);

    // The supplier order forms: every supplier, and the form of one with the items due from
    // it (*items: those on the form, the ones a printed form books). An empty *items: no form.
    struct Supplier {
        QString company, contact, tel, fax, postal, physical, email, cell;
    };
    bool suppliers(QList<Supplier>* suppliers);
    QString orderForm(const Supplier& supplier, const QString& date, const QString& login, QList<StockChange>* items,
                      bool* ok);
    // Books a printed form's items in the stock order (StockOrder::sort): OnOrder rises to cover
    // ToQuantity less what is in stock and on order, from each row as it stands now; an order
    // never lowers what is on order. The body of one transaction.
    static bool bookOrder(DbWork& w, QList<StockChange> items);

private:
    bool reported(bool ran, const QSqlQuery& query);
    bool run(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList());
    bool supplierRow(const QString& company, QStringList* values);
    void practiceLines(QString& xml) const;
    QString money(double value) const { return m_practice.locale.toString(value, 'f', 2); }

    Practice m_practice;
    Report m_report;
    QSqlDatabase m_db;
};

#endif

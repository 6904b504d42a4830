// The report writer over a fresh database of the suite's schema: rows helpers for clients,
// patients, invoices and their lines, the ledger, the price list, the stock records and the
// operators; the report page on a small window of its own; and a text form of the report list.
#ifndef REPORTFIXTURE_H
#define REPORTFIXTURE_H

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "clientdocfixture.h"
#include "clock.h"
#include "ovlistitem.h"
#include "reportpage.h"
#include "reportsheet.h"

namespace ReportFixture {
using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

// Writes one client. The work phone, postal address, e-mail, ID number, cell and note are the same
// for every client made here, so a test cannot tell clients apart by them. The optional texts go
// through notNull because a default QString() is null and would otherwise be bound as an SQL NULL.
inline bool owner(int account, const QString& surname, const QString& title, const QString& initials,
                  const QString& created = QStringLiteral("2021-01-01"), const QString& badDebt = QStringLiteral("N"),
                  const QString& telHome = QString(), const QString& physAddr = QString())
{
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Title,Initials,Created,BadDebt,TelHome,TelWork,PhysAddr,"
                              "PostalAddr,Email,IDno,Cell,Notes) VALUES (?,?,?,?,?,?,?,'021 222',?,'PO Box 1','a@b.example',"
                              "'ID1','082 1','note')"),
               {account, surname, Utility::notNull(title), Utility::notNull(initials), created, badDebt, Utility::notNull(telHome), Utility::notNull(physAddr)});
}

// Writes one patient of the account. Species is fixed as "Canine", the status is a single space,
// and the ID number and colour are empty texts. The weight is passed as text, so its decimals
// reach the database as written.
inline bool patient(int pet, int account, const QString& name, const QString& weight = QStringLiteral("12.50"),
                    const QString& sex = QStringLiteral("M"), const QString& breed = QStringLiteral("Collie"))
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status,Weight) "
                              "VALUES (?,?,?,'',?,'Canine',?,'',' ',?)"),
               {pet, account, name, breed, sex, weight});
}

// Writes the invoice row alone, without lines or a ledger entry. Use sale() when the report under
// test also reads the Journal.
inline bool invoice(int number, int account, int pet, const QString& date, const QString& status = QStringLiteral("C"))
{
    return run(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status) VALUES (?,?,?,?,?)"),
               {number, date, pet, account, status});
}

// Writes one line of an invoice. The category has to be the name of the stock table that holds the
// code, because stock levels are summed by category and code together. The arguments come in
// another order than the columns, so a new column needs its value at the matching place in the
// bound list.
inline bool line(int invoiceNumber, int pet, const QString& date, const QString& category, const QString& code,
                 const QString& description, const QString& quantity, const QString& price = QStringLiteral("10.00"),
                 const QString& vet = QStringLiteral("JvW"), const QString& uom = QStringLiteral("each"))
{
    return run(QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,UnitOfMeasure,"
                              "UnitOfMeasure_A,Price,Description,Description_A,Batch) VALUES (?,?,?,?,?,?,?,?,'',?,?,'','')"),
               {date, invoiceNumber, pet, vet, quantity, category, code, uom, price, description});
}

// A ledger row; number 0 gives the row a number of its own (MySQL keys the ledger on number and
// code).
inline bool journal(int account, const QString& code, const QString& date, const QString& amount, int number = 0,
                    const QString& rounding = QStringLiteral("0.00"))
{
    // One counter serves the whole test program and is not reset between databases, so the number
    // a row gets depends on the calls made before it. The first row without a number gets 50000,
    // the next 50001; a row with its own number does not move the counter.
    static int nextNumber = 50000;
    if (number == 0)
        number = nextNumber++;
    // The rounding is stored beside the amount, not taken off it: an amount of 10.03 with a
    // rounding of 0.03 counts as 10.00 where a reader sums Amount-Rounding.
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding) VALUES (?,?,?,?,?,?)"),
               {account, code, date, amount, number, rounding});
}

// Writes one row of a price list. The quantity is just the stored column: it adds no stock record,
// so a level worked out from the records stays at 0 until received() or a sale adds some.
inline bool item(const QString& table, const QString& code, const QString& description, const QString& quantity = QStringLiteral("0.00"),
                 const QString& cost = QStringLiteral("1.000"), const QString& price = QStringLiteral("2.00"),
                 const QString& active = QStringLiteral("Y"), const QString& reOrder = QStringLiteral("0.00"), int schedule = 0)
{
    // A table name cannot be a bound value, so it is put into the statement's text; pass it only
    // fixed names from the tests. Price is bound before cost here, the reverse of the parameters.
    return run(QStringLiteral("INSERT INTO %1 (Code,Active,Description,Description_A,Schedule,UnitOfMeasure,UnitOfMeasure_A,Price,"
                              "MarkUp,Cost,Quantity,ReOrder,Supplier,Remarks) VALUES (?,?,?,'',?,'each','',?,'1.000000',?,?,?,'','')")
                   .arg(table),
               {code, active, description, schedule, price, cost, quantity, reOrder});
}

// Records stock coming in, which raises the level worked out from the records by the quantity.
// Category and code have to match the table and code given to item(), or the quantity counts for
// no item.
inline bool received(int trace, const QString& category, const QString& code, const QString& quantity)
{
    return run(QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Category,Code,Quantity,UnitOfMeasure,Description,Batch) "
                              "VALUES (?,?,?,?,'each','','')"),
               {trace, category, code, quantity});
}

inline bool staff(const QString& name, const QString& initials, const QString& commission, const QString& id)
{
    return run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Commission,id) VALUES (?,?,?,?)"),
               {name, initials, commission, id});
}

// An invoice with its journal entry: the invoice row, its "I" (or other code) row of amount.
inline bool sale(int number, int account, int pet, const QString& date, const QString& code = QStringLiteral("I"),
                 const QString& amount = QStringLiteral("10.00"))
{
    // Both rows carry the same number, and that is what joins a ledger entry to its invoice. Do
    // not pass 0: the invoice would keep 0 while journal() takes a number of its own, such as
    // 50000, and the two would no longer meet. The amount is not worked out from any lines, and no
    // ledger row is written if the invoice fails.
    return invoice(number, account, pet, date) && journal(account, code, date, amount, number);
}

// The list as text: the named headers with width and alignment word, then every row in list
// order as its state and its cells of the named columns.
inline QString dump(const QTreeWidget* list)
{
    QStringList out;
    QStringList head;
    // The columns are chosen once, so the headers and the cells of every row stay in step.
    const QList<int> named = ReportSheet::namedColumns(list);
    for (int c : named)
        head << QStringLiteral("%1:%2").arg(ReportSheet::header(list, c)).arg(ReportSheet::width(list, c));
    // The headers take the first line, so the number of line breaks in the result equals the
    // number of rows, as long as no cell holds a break: three rows give four lines and three
    // breaks.
    out << head.join(QStringLiteral(" | "));
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = list->topLevelItem(r);
        QStringList cells;
        for (int c : named)
            cells << row->text(c);
        // A row that is not an OvListItem has no state of its own and shows as [-1].
        const auto* ov = dynamic_cast<const OvListItem*>(row);
        // The cells are added after arg() has run, so a "%1" inside a cell stays as it is.
        out << QStringLiteral("[%1] ").arg(ov ? ov->getAltVisual() : -1) + cells.join(QStringLiteral(" | "));
    }
    return out.join(QLatin1Char('\n'));
}

// The named headers, " | " between them.
inline QString headers(const QTreeWidget* list)
{
    QStringList head;
    for (int c : ReportSheet::namedColumns(list))
        head << ReportSheet::header(list, c);
    return head.join(QStringLiteral(" | "));
}

// The named headers that the list cuts: the text is wider than the room the style gives the
// label in the section (less the sort arrow in the sorted column), so it shows with "…".
inline QStringList cutHeaders(const QTreeWidget* list)
{
    const QHeaderView* head = list->header();
    QStringList cut;
    for (int c : ReportSheet::namedColumns(list)) {
        QStyleOptionHeader option;
        option.initFrom(head);
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal;
        // A list that has not been laid out yet can have a header of height 0, so the size hint
        // stands in for it. The width is the section's real one, which decides the result.
        option.rect =
            QRect(0, 0, head->sectionSize(c), head->height() > 0 ? head->height() : head->sizeHint().height());
        option.text = ReportSheet::header(list, c);
        // The arrow takes room from the label, so a header can fit in one column and be cut in the
        // sorted one. The option has to say so before the style is asked for the label's
        // rectangle.
        option.sortIndicator = head->isSortIndicatorShown() && head->sortIndicatorSection() == c
            ? QStyleOptionHeader::SortDown
            : QStyleOptionHeader::None;
        const QRect label = head->style()->subElementRect(QStyle::SE_HeaderLabel, &option, head);
        // A text exactly as wide as its label still fits and is not listed.
        if (QFontMetrics(head->font()).horizontalAdvance(option.text) > label.width())
            cut << option.text;
    }
    return cut;
}

// Here c is the list's own column index, counting columns without a name as well, while row()
// returns the named columns only. The two positions can therefore differ for the same cell.
inline QStringList column(const QTreeWidget* list, int c)
{
    QStringList cells;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        cells << list->topLevelItem(r)->text(c);
    return cells;
}

// The row number has to be within the list, since the item is used without a check for null.
inline QStringList row(const QTreeWidget* list, int r)
{
    QStringList cells;
    for (int c : ReportSheet::namedColumns(list))
        cells << list->topLevelItem(r)->text(c);
    return cells;
}

// The report page on a window of its own, as the administration window lays it out.
class Host
{
public:
    // Builds the widgets first, then hands them to the page, then connects the buttons. Set the
    // test's clock before making a Host, because both date boxes start at Clock::today().
    Host()
    {
        // The window is the parent of the widgets below and deletes them, so the plain pointers in
        // this class are valid only as long as it lives.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* bar = new QHBoxLayout;
        practice = new QLineEdit(window.get());
        practice->setText(QStringLiteral("Hillside Vets"));
        practice->hide();
        combo = new QComboBox(window.get());
        ReportPage::fillTypeCombo(combo);
        start = new QDateEdit(Clock::today(), window.get());
        start->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        end = new QDateEdit(Clock::today(), window.get());
        end->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // A disabled box refuses the user but still takes setDate() from code, so runReport() can
        // set the end date whatever the mode.
        end->setEnabled(false);
        process = new QPushButton(QStringLiteral("Process"), window.get());
        exportButton = new QPushButton(QStringLiteral("Export"), window.get());
        graph = new QPushButton(QStringLiteral("Graph"), window.get());
        print = new QPushButton(QStringLiteral("Print"), window.get());
        for (QWidget* w : std::initializer_list<QWidget*>{combo, start, end, process, exportButton, graph, print})
            bar->addWidget(w);
        layout->addLayout(bar);
        list = new QTreeWidget(window.get());
        layout->addWidget(list);
        ReportSheet::prepareList(list);
        ReportPage::Widgets w;
        w.report_list = list;
        w.type_combo = combo;
        w.DateEdit1 = start;
        w.DateEdit2 = end;
        w.PushButton13 = process;
        w.PushButton14 = exportButton;
        w.PushButton15 = graph;
        w.PushButton16 = print;
        w.ALINE1 = practice;
        page = new ReportPage(window.get(), w);
        page->createViewer();
        QObject::connect(process, &QPushButton::clicked, page, &ReportPage::processQuery);
        QObject::connect(exportButton, &QPushButton::clicked, page, &ReportPage::exportQuery);
        QObject::connect(graph, &QPushButton::clicked, page, &ReportPage::graphQuery);
        QObject::connect(print, &QPushButton::clicked, page, &ReportPage::printQuery);
        // Qt calls the slots of one signal in the order they were connected, so the page changes
        // its mode before the list is cleared.
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), page, &ReportPage::reportMode);
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), page, &ReportPage::clearList);
        window->resize(900, 500);
    }

    // Chooses a report type as the user does (the combo's activated signal).
    void choose(int type)
    {
        // Setting the index in code does not send activated(), which Qt keeps for a choice by the
        // user, so it is sent by hand for the page to notice.
        combo->setCurrentIndex(type);
        emit combo->activated(type);
    }
    // Chooses the type, sets the dates and presses "Process".
    void runReport(int type, const QDate& from = QDate(), const QDate& to = QDate())
    {
        // The type comes first, so that the dates given here are set after anything the change of
        // mode does to the boxes.
        choose(type);
        // An invalid date leaves the box as it stands: at today in a new Host, or at the date of
        // the run before.
        if (from.isValid())
            start->setDate(from);
        if (to.isValid())
            end->setDate(to);
        // The click calls processQuery directly, so it has returned by the time this method does
        // and the list can be read at once. A disabled button ignores the click, and the list then
        // keeps its earlier state.
        process->click();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* practice;
    QComboBox* combo;
    QDateEdit* start;
    QDateEdit* end;
    QPushButton* process;
    QPushButton* exportButton;
    QPushButton* graph;
    QPushButton* print;
    QTreeWidget* list;
    ReportPage* page;
};

} // namespace ReportFixture

#endif

/*
 * Runs the reports of a window and passes their results on to a CSV file, a chart or printed
 * pages. processQuery() turns the type combo's index into one of the process slots, which collects
 * dates or a dialog answer and calls build(); that lets a ReportBuilder fill a fresh ReportSheet,
 * and the sheet then fills the list. The list and reportTitleExt hold what the last run left, and
 * the later slots read them from there. printQuery() sets the page range within which
 * tableViewAction() then moves, and both get their page text from tableViewLoad().
 */
#include "reportpage.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>

#include <cstdint>
#include <iterator>
#include <memory>

#include "clock.h"
#include "dialogseam.h"
#include "ovrichtext.h"
#include "plot.h"
#include "reportbuilder.h"
#include "reportcsv.h"
#include "reporthtml.h"
#include "reportsheet.h"
#include "utility.h"

namespace {
// Looks texts up through ReportBuilder::tr, because this class's own tr() would search under the
// context ReportPage.
QString adminTr(const char* text)
{
    return ReportBuilder::tr(text);
}

// The wait cursor while a page is built or the graph filled.
class WaitCursor
{
public:
    // Qt stacks override cursors, so each set needs exactly one restore; pairing them in
    // constructor and destructor keeps that true on an early return.
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

namespace {
// A text's place here is its type number, on which the enable rules, processQuery() and the graph
// limit rely: "Goods Performance" is 0, "Client Debt/Credit" 14, "Drug Levels" 23. A text inserted
// in the middle shifts the later ones, so those places and typeCount have to change with it.
const char* const typeTexts[] = {
    QT_TRANSLATE_NOOP("Admin", "Goods Performance"),       QT_TRANSLATE_NOOP("Admin", "Hospital Performance"),
    QT_TRANSLATE_NOOP("Admin", "Consult Performance"),     QT_TRANSLATE_NOOP("Admin", "Diagnosis Performance"),
    QT_TRANSLATE_NOOP("Admin", "Injection Performance"),   QT_TRANSLATE_NOOP("Admin", "Lab Performance"),
    QT_TRANSLATE_NOOP("Admin", "Medication Performance"),  QT_TRANSLATE_NOOP("Admin", "Proc Performance"),
    QT_TRANSLATE_NOOP("Admin", "Vaccination Performance"), QT_TRANSLATE_NOOP("Admin", "New Clients History"),
    QT_TRANSLATE_NOOP("Admin", "New Clients Detailed"),    QT_TRANSLATE_NOOP("Admin", "Client Purchases"),
    QT_TRANSLATE_NOOP("Admin", "Monthly Client Expenditure"), QT_TRANSLATE_NOOP("Admin", "Full Client Expenditure"),
    QT_TRANSLATE_NOOP("Admin", "Client Debt/Credit"),      QT_TRANSLATE_NOOP("Admin", "Bad Debtors"),
    QT_TRANSLATE_NOOP("Admin", "Stock Levels"),            QT_TRANSLATE_NOOP("Admin", "Stock Values"),
    QT_TRANSLATE_NOOP("Admin", "Daily Activity"),          QT_TRANSLATE_NOOP("Admin", "Pending Invoices"),
    QT_TRANSLATE_NOOP("Admin", "All Clients"),             QT_TRANSLATE_NOOP("Admin", "Commission"),
    QT_TRANSLATE_NOOP("Admin", "Personnel Performance"),   QT_TRANSLATE_NOOP("Admin", "Drug Levels")};
} // namespace

const QStringList& ReportPage::typeNames()
{
    // Built once, on the first call, and kept untranslated; fillTypeCombo() translates when it
    // fills, in the language loaded at that time.
    static const QStringList names = [] {
        QStringList list;
        for (const char* text : typeTexts)
            list << QLatin1String(text);
        return list;
    }();
    return names;
}

bool ReportPage::startEnabled(int type)
{
    // The types left out are 14 to 17, 19, 20 and 23, whose process slots read no date field.
    return type < 14 || type == 18 || type == 21 || type == 22;
}

bool ReportPage::endEnabled(int type)
{
    // Matches the slots that read DateEdit2. Types 12 and 13, for example, take a start date only.
    return type == 10 || type == 11 || type == 18 || type == 21 || type == 22;
}

bool ReportPage::graphEnabled(int type)
{
    // Types 0 to 9; graphQuery() refuses from 10 on, so both limits have to move together.
    return type < 10;
}

void ReportPage::fillTypeCombo(QComboBox* combo)
{
    // Emptied first, so that a second call does not list the types twice: the combo index must
    // stay equal to the type number.
    combo->clear();
    for (const QString& name : typeNames())
        combo->addItem(adminTr(qPrintable(name)));
    combo->setMaxVisibleItems(21);
}

// The window is the QObject parent and deletes this object with itself. The widget pointers are
// only copied, not owned.
ReportPage::ReportPage(QWidget* window, const Widgets& widgets)
    : QObject(window)
    , m_window(window)
    , w(widgets)
{
}

ReportPage::~ReportPage() = default;

void ReportPage::createViewer()
{
    // A viewer that is already there keeps its connections; connecting again would run
    // tableViewAction() twice for one request.
    if (tableView)
        return;
    tableView = new OvRichText(m_window, nullptr, false);
    // The three signals share one slot, which tells them apart by the code carried in the pointer
    // argument.
    connect(tableView, &OvRichText::nextPage, this, &ReportPage::tableViewAction);
    connect(tableView, &OvRichText::prevPage, this, &ReportPage::tableViewAction);
    connect(tableView, &OvRichText::printAllPages, this, &ReportPage::tableViewAction);
}

// ---------------------------------------------------------------------------------------------
// Type choice and "Process"

void ReportPage::reportMode(int no)
{
    // processQuery() saves and restores these three states, so a run does not undo the choice made
    // here.
    w.PushButton15->setEnabled(graphEnabled(no));
    w.DateEdit1->setEnabled(startEnabled(no));
    w.DateEdit2->setEnabled(endEnabled(no));
}

void ReportPage::clearList(int item)
{
    // Choosing the same type again keeps its rows. m_lastItem starts at -1, so the first choice
    // from 0 up empties the list.
    if (item == m_lastItem)
        return;
    ReportSheet::resetList(w.report_list);
    m_lastItem = item;
}

void ReportPage::processQuery()
{
    // Window events handled during a run can lead back here; a nested run would save the already
    // disabled inputs as their normal state and fill the list in the middle of the outer run.
    if (m_running)
        return;
    // Has to come before the builder runs: a sheet with KeepSorting takes over the sorting it
    // finds in the list.
    ReportSheet::sortByFirstFigure(w.report_list);
    // build() sets the extension only when the new sheet has one, so that of an earlier report
    // must be removed here.
    reportTitleExt.clear();
    const int type = w.type_combo->currentIndex();
    // A combo without a choice gives -1.
    if (type < 0 || type >= typeCount)
        return;

    // The inputs stay disabled while the report runs (it lets window events through).
    QWidget* inputs[] = {w.type_combo, w.DateEdit1, w.DateEdit2, w.PushButton13, w.PushButton14, w.PushButton15, w.PushButton16};
    // The states are kept one by one because reportMode() may have disabled some: after a run of
    // type 16 both date fields and the graph button must still be disabled.
    bool enabled[std::size(inputs)];
    for (size_t i = 0; i < std::size(inputs); ++i) {
        enabled[i] = inputs[i]->isEnabled();
        inputs[i]->setEnabled(false);
    }
    m_running = true;

    // Indexed by type 0 to 8, in step with sums: type 2 gives "Consult" and false, type 4
    // "Injection" and true. A change to one array needs the same change in the other.
    static const char* const tables[] = {"Goods", "Hospital", "Consult", "Diagnosis", "Injection",
                                         "Lab",   "Medication", "Proc", "Vaccination"};
    static const bool sums[] = {true, true, false, false, true, true, true, false, true};
    if (type <= 8) {
        processDispenseTotals(tables[type], sums[type]);
    } else {
        switch (type) {
        case 9: processNewOwners(); break;
        case 10: processNewOwnersDetailed(); break;
        case 11: processProductSales(); break;
        case 12: processOwnerExpenditure(); break;
        case 13: processFullOwnerExpenditure(); break;
        case 14: processOwnerDebt(); break;
        case 15: processBadDebtors(); break;
        case 16: processStock(); break;
        case 17: processStockValues(); break;
        case 18: processDailyActivity(); break;
        case 19: processPendingInvoices(); break;
        case 20: processAllOwners(); break;
        case 21: processCommission(); break;
        case 22: processPersonnelPerformance(); break;
        case 23: processDrugs(); break;
        default: break;
        }
    }

    // A cancelled dialog also leads here, since the slots simply return, so the inputs come back
    // in that case too.
    m_running = false;
    for (size_t i = 0; i < std::size(inputs); ++i)
        inputs[i]->setEnabled(enabled[i]);
}

// The body is called before build() returns, so the callers' lambdas may capture their locals by
// reference.
void ReportPage::build(const std::function<void(ReportBuilder&, ReportSheet&)>& body)
{
    ReportBuilder builder(utils);
    ReportSheet sheet;
    body(builder, sheet);
    sheet.fill(w.report_list);
    // The title extension is taken only from a sheet that also replaced the list.
    if (sheet.wasReset() && !sheet.titleExt().isEmpty())
        reportTitleExt = sheet.titleExt();
}

void ReportPage::processDispenseTotals(const char* table, bool sum)
{
    const QDate date = w.DateEdit1->date();
    bool ok = false;
    const QString mode = DialogSeam::getItem(nullptr, adminTr("Clinova Reports"), adminTr("Select mode for Report"),
                                             {adminTr("Daily"), adminTr("Monthly")}, 0, false, &ok);
    // Cancelling skips build(), so the list keeps its rows.
    if (!ok)
        return;
    // The offered texts are translated, so the answer is compared with the translated "Monthly";
    // any other answer counts as daily.
    const bool daily = mode != adminTr("Monthly");
    const QString category = QLatin1String(table);
    build([&](ReportBuilder& b, ReportSheet& s) { b.dispenseTotals(s, category, sum, date, daily); });
}

void ReportPage::processProductSales()
{
    // The dates are copied into locals before the builder starts, so the whole run works with one
    // period.
    const QDate start = w.DateEdit1->date();
    const QDate end = w.DateEdit2->date();
    build([&](ReportBuilder& b, ReportSheet& s) { b.productSales(s, start, end); });
}

void ReportPage::processNewOwners()
{
    const QDate date = w.DateEdit1->date();
    build([&](ReportBuilder& b, ReportSheet& s) { b.newOwners(s, date); });
}

void ReportPage::processNewOwnersDetailed()
{
    const QDate start = w.DateEdit1->date();
    const QDate end = w.DateEdit2->date();
    build([&](ReportBuilder& b, ReportSheet& s) { b.newOwnersDetailed(s, start, end); });
}

void ReportPage::processAllOwners()
{
    build([&](ReportBuilder& b, ReportSheet& s) { b.allOwners(s); });
}

void ReportPage::processOwnerExpenditure()
{
    const QDate date = w.DateEdit1->date();
    build([&](ReportBuilder& b, ReportSheet& s) { b.ownerExpenditure(s, date); });
}

void ReportPage::processFullOwnerExpenditure()
{
    const QDate date = w.DateEdit1->date();
    build([&](ReportBuilder& b, ReportSheet& s) { b.fullOwnerExpenditure(s, date); });
}

void ReportPage::processOwnerDebt()
{
    // Type 14 has no date field, so the day comes from Clock::today().
    build([&](ReportBuilder& b, ReportSheet& s) { b.ownerDebt(s, Clock::today()); });
}

void ReportPage::processBadDebtors()
{
    build([&](ReportBuilder& b, ReportSheet& s) { b.badDebtors(s); });
}

void ReportPage::processStock()
{
    QSettings* store = Utility::store();
    // Without a settings store, or without this key, the analysis is on.
    const bool analyse = store ? store->value(QStringLiteral("/Global/AnalyseProcessStock"), true).toBool() : true;
    // The headers stand before the category is asked; a cancelled choice leaves them alone.
    ReportSheet headers;
    // The columns go in through a sheet of their own, because build() makes its sheet only after
    // the choice.
    ReportBuilder::stockLevelsColumns(headers);
    headers.fill(w.report_list);
    bool ok = false;
    const QString category = DialogSeam::getItem(m_window, adminTr("Clinova Stock Levels"), adminTr("Choose a category"),
                                                 ReportBuilder::stockCategories(), 0, false, &ok);
    // An accepted text that is not one of the categories is treated like a cancel.
    if (!ok || !ReportBuilder::stockCategories().contains(category))
        return;
    build([&](ReportBuilder& b, ReportSheet& s) { b.stockLevels(s, category, analyse); });
}

void ReportPage::processStockValues()
{
    build([&](ReportBuilder& b, ReportSheet& s) { b.stockValues(s); });
}

void ReportPage::processDrugs()
{
    bool ok = false;
    const int schedule = DialogSeam::getInt(nullptr, adminTr("Drug Report"), adminTr("Enter minimum Schedule no."), 6, 0, 7, 1, &ok);
    // As with the mode dialog, cancelling leaves the rows of the earlier report in place.
    if (!ok)
        return;
    build([&](ReportBuilder& b, ReportSheet& s) { b.drugs(s, schedule); });
}

void ReportPage::processDailyActivity()
{
    const QDate start = w.DateEdit1->date();
    const QDate end = w.DateEdit2->date();
    build([&](ReportBuilder& b, ReportSheet& s) { b.dailyActivity(s, start, end); });
}

void ReportPage::processPendingInvoices()
{
    build([&](ReportBuilder& b, ReportSheet& s) { b.pendingInvoices(s); });
}

void ReportPage::processCommission()
{
    const QDate start = w.DateEdit1->date();
    const QDate end = w.DateEdit2->date();
    build([&](ReportBuilder& b, ReportSheet& s) { b.commission(s, start, end); });
}

void ReportPage::processPersonnelPerformance()
{
    const QDate start = w.DateEdit1->date();
    const QDate end = w.DateEdit2->date();
    build([&](ReportBuilder& b, ReportSheet& s) { b.personnelPerformance(s, start, end); });
}

// ---------------------------------------------------------------------------------------------
// "Export"

void ReportPage::exportQuery()
{
    // Checked before the file dialog, so that the user is not asked for a name in vain.
    if (!ReportCsv::haveSelection(w.report_list)) {
        DialogSeam::warning(m_window, adminTr("Export Results"), adminTr("You must highlight entries to export"));
        return;
    }
    QString name = DialogSeam::getSaveFileName(m_window, QString(), QString(), QStringLiteral("*.csv"));
    if (name.isEmpty()) {
        DialogSeam::information(m_window, adminTr("Export Results"), adminTr("Operation cancelled"));
        return;
    }
    // The adjusted name replaces the chosen one, so that the warning below names the file that was
    // really tried.
    name = ReportCsv::fileName(name);
    if (!ReportCsv::write(name, ReportCsv::text(w.report_list, utils)))
        DialogSeam::warning(m_window, adminTr("Clinova"), adminTr("Can't create %1").arg(name));
}

// ---------------------------------------------------------------------------------------------
// "Graph"

void ReportPage::graphQuery()
{
    const int type = w.type_combo->currentIndex();
    // The same limit as graphEnabled(), applied here as well for a call that does not come from
    // the button.
    if (type >= 10) {
        DialogSeam::information(m_window, adminTr("Graph Results"), adminTr("It makes no sense to graph this report"));
        return;
    }
    if (!w.report_list->currentItem()) {
        DialogSeam::warning(m_window, adminTr("Graph Results"), adminTr("You must highlight entries to chart"));
        return;
    }
    // Held by pointer so that reset() can end the wait cursor before the dialog opens; a plain
    // local would keep it until the dialog closed.
    auto cursor = std::make_unique<WaitCursor>();
    Plot plot(nullptr, nullptr, false);
    // The title is HTML: only the fixed tags go in raw, the type text and the extension are
    // escaped.
    plot.setTitle(QStringLiteral("<b>Clinova<br>") + ReportHtml::escaped(w.type_combo->currentText())
                  + ReportHtml::escaped(reportTitleExt) + QStringLiteral("</B>"));
    QDate start;
    bool daily = false;
    // The start date and the daily flag come from the header of column 1, the first column whose
    // figures are charted.
    Plot::startFromHeader(ReportSheet::header(w.report_list, 1), &start, &daily);
    plot.setStartDate(start, daily);
    QStringList legends;
    QList<double> values;
    for (int r = 0; r < w.report_list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = w.report_list->topLevelItem(r);
        if (!row->isSelected())
            continue;
        legends << ReportHtml::escaped(row->text(0));
        // Each selected row adds exactly six values, 0.0 for a column without a header, so that
        // the flat list stays in step with the legends: the second legend owns entries 6 to 11. A
        // row with three named figure columns adds its three figures and then three zeros.
        for (int c = 1; c <= 6; ++c) {
            const bool named = !ReportSheet::header(w.report_list, c).isEmpty();
            values << (named ? utils->strNum(row->text(c)) : 0.0);
        }
    }
    plot.setLegends(legends);
    plot.setValues(values);
    cursor.reset();
    DialogSeam::execDialog(&plot);
}

// ---------------------------------------------------------------------------------------------
// "Print": the viewer's pages

void ReportPage::printQuery()
{
    createViewer();
    currentTablePage = 0;
    // An index, not a count: 83 rows at 82 per page give 1, so there are pages 0 and 1. An empty
    // list gives 0 and still shows one page.
    maxTablePage = ReportHtml::lastPage(w.report_list->topLevelItemCount(), ReportHtml::linesPerPage());
    showPage();
}

QString ReportPage::tableViewLoad()
{
    // Builds the page that currentTablePage names, so callers set that first.
    WaitCursor cursor;
    // ALINE1 may be null; the heading then gets an empty address line.
    const QString heading = ReportHtml::heading(w.ALINE1 ? w.ALINE1->text() : QString(), w.type_combo->currentText(),
                                                reportTitleExt, w.DateEdit1->date());
    return ReportHtml::page(w.report_list, heading, currentTablePage, ReportHtml::linesPerPage());
}

void ReportPage::showPage()
{
    tableView->setText(tableViewLoad());
    // Previous is offered from page 1 on and Next up to the page before the last; with a single
    // page both are off.
    tableView->setNavState(currentTablePage > 0, currentTablePage < maxTablePage);
    tableView->show();
}

void ReportPage::tableViewAction(void* pp)
{
    // The pointer argument carries a small number, not an address. It goes through intptr_t
    // because a pointer cannot be cast straight to a narrower int.
    const int op = int(reinterpret_cast<std::intptr_t>(pp));
    switch (op) {
    case OvRichText::PreviousPage:
        // The limit is checked here too, so a request before the first page changes nothing,
        // whatever the viewer's buttons allow.
        if (currentTablePage <= 0)
            return;
        --currentTablePage;
        showPage();
        break;
    case OvRichText::NextPage:
        if (currentTablePage >= maxTablePage)
            return;
        ++currentTablePage;
        showPage();
        break;
    case OvRichText::PrintAllPages: {
        // The loop has to move currentTablePage, since tableViewLoad() reads it. The shown page is
        // put back afterwards, so that Previous and Next go on from there.
        const int shown = currentTablePage;
        currentTablePage = 0;
        // maxTablePage is an index, so the count is one more: a last index of 2 means 3 pages,
        // printed with the numbers 1 to 3.
        tableView->setNumPagesToPrint(maxTablePage + 1);
        // printing() is asked before each page, so the loop ends early once the viewer no longer
        // reports a print in progress.
        for (int page = 0; page <= maxTablePage && tableView->printing(); ++page) {
            currentTablePage = page;
            tableView->printPage(page + 1, tableViewLoad());
        }
        currentTablePage = shown;
        break;
    }
    default:
        break;
    }
}

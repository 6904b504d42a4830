// The "&Reports" page of the administration window: its slots are those of the report writer
// (ReportPage over the page's widgets), which runs the builders, pages, prints, exports and draws.
#include "admin.h"

#include "ovrichtext.h"
#include "reportpage.h"
#include "reportsheet.h"

// Ties the report page's widgets to a ReportPage object and passes the window's report slots on to
// it. setUpReports hands over the widget pointers, creates the report writer and its viewer, and
// connects the buttons, the type combo and the viewer's page requests. Control then runs from a
// signal to an Admin slot and from there to the method of the same name in reports. Since these
// slots use reports without testing it, setUpReports must have run before one of them is called.
void Admin::setUpReports()
{
    ReportSheet::prepareList(report_list);
    ReportPage::Widgets page;
    page.report_list = report_list;
    page.type_combo = type_combo;
    page.DateEdit1 = DateEdit1;
    page.DateEdit2 = DateEdit2;
    page.PushButton13 = PushButton13;
    page.PushButton14 = PushButton14;
    page.PushButton15 = PushButton15;
    page.PushButton16 = PushButton16;
    page.ALINE1 = ALINE1;
    reports = new ReportPage(this, page);
    // The report viewer: the window its parent, not modal; its three page requests come to the
    // window's tableViewAction.
    tableView = new OvRichText(this, nullptr, false);
    // The viewer is created after the report writer, so it is handed over here and not with the
    // other widgets in page.
    reports->tableView = tableView;
    connect(tableView, &OvRichText::nextPage, this, [this](void* pp) { tableViewAction(pp); });
    connect(tableView, &OvRichText::prevPage, this, [this](void* pp) { tableViewAction(pp); });
    connect(tableView, &OvRichText::printAllPages, this, [this](void* pp) { tableViewAction(pp); });
    // The lambdas drop the clicked signal's checked flag, which the slots do not take. With this
    // as context, the connections end when the window is destroyed.
    connect(PushButton13, &QPushButton::clicked, this, [this] { processQuery(); });
    connect(PushButton14, &QPushButton::clicked, this, [this] { exportQuery(); });
    connect(PushButton15, &QPushButton::clicked, this, [this] { graphQuery(); });
    connect(PushButton16, &QPushButton::clicked, this, [this] { printQuery(); });
    // Both connections serve the same signal, and Qt runs them in the order they were made:
    // reportMode first, then clearList. The signal activated comes from a choice by the user, so
    // setting the index in code runs neither.
    connect(type_combo, qOverload<int>(&QComboBox::activated), this, [this](int index) { reportMode(index); });
    connect(type_combo, qOverload<int>(&QComboBox::activated), this, [this](int index) { clearList(index); });
}

void Admin::processQuery() { reports->processQuery(); }
void Admin::clearList(int item) { reports->clearList(item); }
void Admin::reportMode(int no) { reports->reportMode(no); }
void Admin::exportQuery() { reports->exportQuery(); }
void Admin::graphQuery() { reports->graphQuery(); }
void Admin::printQuery() { reports->printQuery(); }
QString Admin::tableViewLoad() { return reports->tableViewLoad(); }
void Admin::tableViewAction(void* pp) { reports->tableViewAction(pp); }
void Admin::processDispenseTotals(const char* table, bool sum) { reports->processDispenseTotals(table, sum); }
void Admin::processProductSales() { reports->processProductSales(); }
void Admin::processFullOwnerExpenditure() { reports->processFullOwnerExpenditure(); }
void Admin::processOwnerExpenditure() { reports->processOwnerExpenditure(); }
void Admin::processOwnerDebt() { reports->processOwnerDebt(); }
void Admin::processNewOwners() { reports->processNewOwners(); }
void Admin::processAllOwners() { reports->processAllOwners(); }
void Admin::processBadDebtors() { reports->processBadDebtors(); }
void Admin::processStock() { reports->processStock(); }
void Admin::processStockValues() { reports->processStockValues(); }
void Admin::processDrugs() { reports->processDrugs(); }
void Admin::processPendingInvoices() { reports->processPendingInvoices(); }
void Admin::processDailyActivity() { reports->processDailyActivity(); }
void Admin::processNewOwnersDetailed() { reports->processNewOwnersDetailed(); }
void Admin::processCommission() { reports->processCommission(); }
void Admin::processPersonnelPerformance() { reports->processPersonnelPerformance(); }

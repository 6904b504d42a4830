// The "&Reports" page of the administration window: the report type, the start and end date,
// "Process", "Export", "Graph" and "Print" over the report list.
//
// The window's report slots are this object's slots: "Process" runs the builder of the chosen
// type (ReportBuilder fills a sheet, which then replaces the list in one go), "Export" writes
// the selected rows as a CSV file, "Graph" draws them in the Plot dialog, "Print" shows the
// list as paged HTML in the report viewer (OvRichText), whose page requests come back to
// tableViewAction. While a report runs, the page's inputs are disabled and a second "Process"
// starts nothing.
//
// Report types: the index of the type combo, 0 to 23, in the order of typeNames().
#ifndef REPORTPAGE_H
#define REPORTPAGE_H

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class OvRichText;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class ReportBuilder;
class ReportSheet;

class ReportPage : public QObject
{
    Q_OBJECT

public:
    // The page's widgets, owned by the window.
    struct Widgets {
        QTreeWidget* report_list = nullptr;
        QComboBox* type_combo = nullptr;
        QDateEdit* DateEdit1 = nullptr;   // "Start"
        QDateEdit* DateEdit2 = nullptr;   // "End"
        QPushButton* PushButton13 = nullptr; // "Process"
        QPushButton* PushButton14 = nullptr; // "Export"
        QPushButton* PushButton15 = nullptr; // "Graph"
        QPushButton* PushButton16 = nullptr; // "Print"
        QLineEdit* ALINE1 = nullptr;      // the practice's first address line (page heading)
    };

    static constexpr int typeCount = 24;
    // The combo texts of the 24 report types (untranslated), and whether a type uses the start
    // date, the end date and the graph.
    static const QStringList& typeNames();
    static bool startEnabled(int type);
    static bool endEnabled(int type);
    static bool graphEnabled(int type);
    // Fills a combo with the translated type names.
    static void fillTypeCombo(QComboBox* combo);

    ReportPage(QWidget* window, const Widgets& widgets);
    ~ReportPage() override;

    // Creates the report viewer (hidden, the window as parent) and connects its page requests,
    // unless the window has set tableView (and connected it to its own tableViewAction).
    void createViewer();
    bool running() const { return m_running; }

    OvRichText* tableView = nullptr;
    int maxTablePage = 0;
    int currentTablePage = 0;
    QString reportTitleExt;

public slots:
    void processQuery();
    void clearList(int item);
    void reportMode(int no);
    void exportQuery();
    void graphQuery();
    void printQuery();
    QString tableViewLoad();
    void tableViewAction(void* pp);

    void processDispenseTotals(const char* table, bool sum);
    void processProductSales();
    void processNewOwners();
    void processNewOwnersDetailed();
    void processAllOwners();
    void processOwnerExpenditure();
    void processFullOwnerExpenditure();
    void processOwnerDebt();
    void processBadDebtors();
    void processStock();
    void processStockValues();
    void processDrugs();
    void processDailyActivity();
    void processPendingInvoices();
    void processCommission();
    void processPersonnelPerformance();

private:
    // Runs one builder into a sheet and puts the sheet into the list.
    void build(const std::function<void(ReportBuilder&, ReportSheet&)>& body);
    void showPage();

    QWidget* m_window;
    Widgets w;
    int m_lastItem = -1; // the type for which the list was last emptied
    bool m_running = false;
};

#endif

// The administration program's main window: seven pages in a tab widget above a "Help" and an
// "EXIT" button.
//
//   "&SysInfo"      the practice details of the one SysInfo row, in both languages
//                   (admin_sysinfo.cpp)
//   "&Dispense"     the price list of the nine category tables (admin_pricelist.cpp) with its
//                   stock-level audit (admin_stock.cpp)
//   "&Permissions"  operators and their rights (admin_users.cpp)
//   "&Reports"      the report writer's page (its slots are the report writer's own)
//   "&Breeds"       the breeds table, edited in place
//   "&Suppliers"    suppliers and laboratories (admin_suppliers.cpp)
//   "&AutoProc"     automatic procedures and their composition (admin_autoproc.cpp)
//
// The form (Admin/setup/ui/admin.ui) is a base of this class, so every widget is a member under its
// object name; the hand-written slots live here. Writes that span several statements run in
// one transaction (PriceListStore, OperatorStore); values are bound, numbers are written in the
// C locale and stored text is read once through Utility::storedText.
#ifndef ADMIN_H
#define ADMIN_H

#include <QMainWindow>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include "ui_admin.h"

class OvRichText;
class QListWidgetItem;
class QSqlTableModel;
class QTreeWidgetItem;
class ReportPage;

class Admin : public QMainWindow, public Ui::Admin
{
    Q_OBJECT

public:
    explicit Admin(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags fl = Qt::Window);
    ~Admin() override;

    // Stores the entry fields over the selected price-list item (after the confirmation when
    // confirm is true) and carries a new code, description, schedule or unit into the lines
    // that copy the item.
    virtual void changeEntry(bool confirm);
    // Colours the sales price: blue when it is the price that cost, markup and the ticked taxes
    // give, red when not.
    virtual void setPalettes();
    // The quiet stock check of the item in the code field: true when its stored level differs
    // from the level its records give.
    virtual bool checkLevelTrace();
    // The category word of the price list's category choice (null for an unknown text).
    virtual QString getCurrentCategory();

    // The two built-in pictures: the stock-trace button's icon and the remarks button's picture.
    QPixmap image0;
    QPixmap image1;
    // The sales price field's two looks.
    QPalette bluePal;
    QPalette redPal;
    // The breeds page's table model (the table view shows it).
    QSqlTableModel* breeds = nullptr;
    // The report page's writer (reportpage.h: its page counters and title extension) and its
    // report viewer, made by init().
    ReportPage* reports = nullptr;
    OvRichText* tableView = nullptr;

public slots:
    virtual void polish();
    virtual void active_tb_clicked();
    virtual void rx_tb_clicked();
    virtual void alt_lang_tb_clicked();
    virtual void init();
    virtual void PushButton4_clicked();
    virtual void destroy();
    virtual void categorySelected(const QString& text);
    virtual void itemSelected(QTreeWidgetItem* item);
    virtual void modifyEntry();
    virtual void newEntry();
    virtual void deleteEntry();
    virtual void clear();
    virtual void updateSell(const QString& text);
    virtual void forceSell();
    virtual void reloadData();
    virtual void userSelected(const QString& name);
    virtual void deleteUser();
    virtual void newUser();
    virtual void deletePermission();
    virtual void newPermission();
    virtual void classChanged(int index);
    virtual void clearSupply();
    virtual void refreshSuppliers();
    virtual void supplierSelected(QTreeWidgetItem* item);
    virtual void deleteSupplier();
    virtual void updateSupplier();
    virtual void newSupplier();
    virtual void reloadAutoProcs();
    virtual void deleteAutoProc();
    virtual void updateAutoProc();
    virtual void newAutoProc();
    virtual void deleteAutoProcContents();
    virtual void updateAutoProcContents();
    virtual void newAutoProcContents();
    virtual void autoProcSelected(int index);
    virtual void autoCategorySelected(const QString& category);
    virtual void autoProcContSelected(QTreeWidgetItem* item);
    virtual void updateUserId();
    virtual void showHelp();
    virtual void taxingChanged();
    virtual void dispense_entry_changed();
    virtual void stockLevelCheck(bool on);
    virtual void languageChange();
    virtual void seachDispense();
    virtual void stockLevelTrace();
    virtual void noteEditor();

    // The report page (admin_reports.cpp): each slot is the report writer's.
    virtual void processQuery();
    virtual void clearList(int item);
    virtual void reportMode(int no);
    virtual void exportQuery();
    virtual void graphQuery();
    virtual void printQuery();
    virtual QString tableViewLoad();
    virtual void tableViewAction(void* pp);
    virtual void processDispenseTotals(const char* table, bool sum);
    virtual void processProductSales();
    virtual void processFullOwnerExpenditure();
    virtual void processOwnerExpenditure();
    virtual void processOwnerDebt();
    virtual void processNewOwners();
    virtual void processAllOwners();
    virtual void processBadDebtors();
    virtual void processStock();
    virtual void processStockValues();
    virtual void processDrugs();
    virtual void processPendingInvoices();
    virtual void processDailyActivity();
    virtual void processNewOwnersDetailed();
    virtual void processCommission();
    virtual void processPersonnelPerformance();

public:
    // The stored code (its hash) of the operator selected on the permissions page, the key by
    // which "Delete" and "Update" find the row; never shown.
    QString selectedOperatorCode;
    // True while the remarks button shows that the code field does not name the selected item;
    // its clicks are ignored then.
    bool remarksBlocked = true;

private:
    void makeConnections();
    // The report page's writer, viewer and connections (admin_reports.cpp).
    void setUpReports();
    void setUpBreeds();
    // Stores the breeds table's pending edits (an error is shown and the edits dropped).
    void storeBreeds();
    // Price list helpers (admin_pricelist.cpp).
    QTreeWidgetItem* currentListItem() const;
    void selectListRow(const QString& code);
    void setTitleMark(bool edited);
    void setRemarksPicture(const QPixmap& picture);
    bool refillSuppliers();
    void setItemFieldsEnabled(bool on, bool withRx);
    bool askNoSupplier(const QString& caption);
    // The confirmation of a write: an information box with "&Yes" and "&No" (the default); any
    // answer but "&Yes" shows "Operation cancelled" under the same caption.
    bool confirmed(const QString& caption, const QString& text);
    void setStockColour(const QColor& colour);
    // Permissions helpers (admin_users.cpp).
    QString selectedUser() const;
    // True (after saying why) when the code verifies against another operator's stored code.
    bool codeRefused(const QString& code, const QString& except, const QString& caption);
    // Automatic procedures (admin_autoproc.cpp): the key of the procedure of that name, -1 when
    // there is none (*ok false when the statement failed).
    int procedureKey(const QString& name, bool* ok);
    QString autoCategoryWord() const;
    QString itemCodeOf(const QString& category, const QString& description, bool* ok);
    bool haveProcedure(const QString& caption);
};

// The program's main window (set by the start-up).
extern Admin* adm;

#endif

// Tools: the stations' page "&Utility", 42 push buttons in six titled groups ("Relocate",
// "Forms", "History", "Trails", "Mail/Misc", "Admin") that start the operations belonging to no
// one client page: relocations and purges, clinical forms and labels, histories, account trails,
// mail and message runs, price lists and labels, backup, the period reports, stock input and the
// operator's log-off.
//
// The host (reception, consultation) does the rest:
//   - creates one panel with its tab widget as parent and adds it as the tab "&Utility" after
//     "Docu&ments";
//   - connects updateDB() (after every relocation and purge call, cancelled ones included) to its
//     reload, logOff() to its log-on routine, and (reception only) doInvSearch() to its invoice
//     search;
//   - calls clearPermissions() before asking for a log-on and checkPermissions() after a
//     successful one;
//   - calls medHistory() from its F12 key (a key handler, an action or a shortcut). The
//     "F12 Medical" button has the accelerator F12 too, and two shortcuts for one key in one
//     window are ambiguous (Qt then runs neither): each time the panel shows in a window with an
//     F12 action or shortcut of its own, the button gives its accelerator up, so one press runs
//     the medical history once, whichever page shows. medHistory() does nothing while
//     "F12 Medical" is disabled, i.e. without the "Medical" right.
#ifndef TOOLS_H
#define TOOLS_H

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

class Tools : public QWidget
{
    Q_OBJECT

public:
    explicit Tools(QWidget* parent = nullptr, const char* name = nullptr);
    ~Tools() override;

    // Rights of class "Utility" (see tools.cpp): clearPermissions() leaves only "Other",
    // "Weight" and "Log Off" enabled and hides "Email"; checkPermissions() starts with it and
    // enables the buttons that the logged-on operator's rows grant.
    void clearPermissions();
    void checkPermissions();

signals:
    void updateDB();
    void logOff();
    void doInvSearch();

public slots:
    void medHistory();
    void transferPatient();
    void mergeClients();
    void mergePatients();
    void inputStock();
    void stockTrace();
    void drugTrace();
    void logoff();
    void printHospitalSheet();
    void printOrderForms();
    void printSpecimenForm();
    void printLabel();
    void printAnaestheticSheet();
    void printEuthanasiaSheet();
    void printPostCareSheet();
    void printCustomSheet();
    void history();
    void vaccHistory();
    void docHistory();
    void invSearch();
    void statement();
    void auditTrail();
    void journalTrail();
    void mailStatements();
    void mailReminders();
    void smsReminders();
    void mailNewsLetter();
    void emailLetter();
    void priceLists();
    void barCodes();
    void debtors();
    void backup();
    void cashUp();
    void cashDate();
    void monthEnd();
    void periodPerformance();
    void purgeClient();
    void purgePatient();
    void bulkEmail(); // no button: nothing in the suite connects it
    void bulkSMS();
    void clientSMS();
    void weightHistory();
    void attachments();

private:
    struct Right {
        QString description;
        QList<QPushButton*> buttons;
    };
    void wire(QPushButton* button, void (Tools::*slot)());

    QPushButton* transferPatientButton;
    QPushButton* mergeClientButton;
    QPushButton* purgeClientButton;
    QPushButton* purgePatientButton;
    QPushButton* backupButton;
    QPushButton* completeButton;
    QPushButton* vaccinationButton;
    QPushButton* hospitalButton;
    QPushButton* anaestheticButton;
    QPushButton* euthanasiaButton;
    QPushButton* postCareButton;
    QPushButton* otherButton;
    QPushButton* weightButton;
    QPushButton* medicalButton;
    QPushButton* statementButton;
    QPushButton* auditButton;
    QPushButton* journalButton;
    QPushButton* orderFormsButton;
    QPushButton* inputStockButton;
    QPushButton* recStockButton;
    QPushButton* logOffButton;
    QPushButton* monthEndButton;
    QPushButton* periodPerformanceButton;
    QPushButton* cashUpButton;
    QPushButton* cashDateButton;
    QPushButton* statementsButton;
    QPushButton* remindersButton;
    QPushButton* smsRemindersButton;
    QPushButton* newsLetterButton;
    QPushButton* mergePatientsButton;
    QPushButton* emailButton;
    QPushButton* priceListsButton;
    QPushButton* barCodeLabelsButton;
    QPushButton* debtorsButton;
    QPushButton* specimenButton;
    QPushButton* labelButton;
    QPushButton* documentButton;
    QPushButton* searchInvoiceButton;
    QPushButton* bulkSmsButton;
    QPushButton* clientSmsButton;
    QPushButton* drugReportButton;
    QPushButton* attachmentsButton;

    QList<QPushButton*> buttons;  // all 42, in creation order
    QList<Right> rights;          // the rights table, in the order of its tests
};

#endif

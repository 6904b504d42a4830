// The front-desk station's one window: the client frame and the patient list over the tab stack
// of the library's pages and the station's own payment page.
//
// The window wires the pages' signals to its slots, keeps the pages in step with the selected
// client and patient through Utility::setDetails, logs the operator on at the first tick of its
// one-second timer, locks the client frame while the dispense page holds unsaved lines, clears
// everything for the next customer, and keeps its geometry, splitter sizes and list column
// widths in the settings. The searches that fill the frame are in reception_search.cpp, the
// client loader, the patient list and the pet selection in reception_display.cpp.
//
// Pages, in tab order: Dispense "F2 &Dispense", Receipt "F9 &Receipt", Vaccination
// "&Vaccination", Patient "&Patient", Client "&Client", Complaint "F10 C&omplaint", Invoice
// "Docu&ments", Tools "&Utility", Image "Ima&ges", Diary "F11 Appointm&ents".
//
// Start-up publishes the window in `receptionWindow`, through which the payment page calls back.
#ifndef RECEPTION_H
#define RECEPTION_H

#include <QColor>
#include <QStringList>

#include "clientsearch.h"
#include "receptiongui.h"
#include "stationframe.h"

class Client;
class Complaint;
class Diary;
class Dispense;
class Image;
class Invoice;
class Patient;
class QCloseEvent;
class QSqlQuery;
class QTimer;
class QTreeWidgetItem;
class Receipt;
class Tools;
class Vaccination;

class Reception : public ReceptionGui
{
    Q_OBJECT

public:
    explicit Reception(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags fl = Qt::WindowFlags());
    ~Reception() override;

    // The list's columns: title, width key, default width.
    using Column = StationFrame::Column;
    static QList<Column> columns();
    // The web address the pole display shows when the window is built, and the version.
    static QString webAddress();
    static QString version();

    QString selectedPatientName() const;
    int selectedPetNumber() const;
    int currentAccountNumber() const;

    // The client loader (Part of the display): runs the statement and shows its rows; true when
    // a row filled the frame. Listing mode lists every row in the surname list.
    bool loadClient(const ClientSearch::Statement& statement, bool listing);
    // A search whose statement failed after the layer's retries: the database's error, or a
    // message of its own when there is none; the caller keeps the list and the client.
    static void searchFailure(const QSqlQuery& query);
    // Lists the patients of currentAccountNumber() and selects one.
    void loadPatients();
    // The patient-attribute searches.
    void searchByPatient(const QString& text);
    void searchByIdScanner(const QString& text);
    void searchByBreed(const QString& text);
    void searchByColour(const QString& text);
    // The field search of one client-frame field, as if it had the keyboard focus.
    void searchField(ClientSearch::Field field);
    // The search's settings as the window stands ("Ignore Aged", "Show Deceased/Ignored").
    ClientSearch::Options searchOptions() const;

    // The pages.
    Dispense* dispensePage = nullptr;
    Receipt* receiptPage = nullptr;
    Vaccination* vaccinationPage = nullptr;
    Patient* patientPage = nullptr;
    Client* clientPage = nullptr;
    Complaint* complaintPage = nullptr;
    Invoice* invoicePage = nullptr;
    Tools* toolsPage = nullptr;
    Image* imagePage = nullptr;
    Diary* diaryPage = nullptr;

    QTimer* timer = nullptr;
    QStringList accountList;
    bool clientLoaded = false;
    // The last loadClient() ended on a database error (shown then), not on finding nothing.
    bool searchFailed = false;
    int searchMode = 0;
    QColor normalColour;
    QColor highlightColour;
    int ageThreshold = 365;
    int lastLoadedAccount = -1;
    // Process-wide tick state (one window per process).
    static bool firstTick;
    static int diaryCountdown;

public slots:
    virtual void queueChanged();
    virtual void updateReceipt();
    virtual void reloadAll();
    virtual void logOff();
    virtual void phoneHome();
    virtual void clearAll();
    virtual void queueDone();
    void F1() override;
    void F2() override;
    void F3() override;
    void F9() override;
    void F10() override;
    void F11() override;
    void F12() override;
    virtual void pullQuote(int number);
    virtual void loadNewClient(int account);
    virtual void patientDetailsFromSurname();
    virtual void patientDetails();
    virtual void patientDetails(int index);
    virtual void clearSearchFields();
    virtual void patientSearch();
    virtual void patientSelected(QTreeWidgetItem* item);
    virtual void timeout();
    virtual void searchFromQueue(int account, int pet);
    virtual void searchFromDiary(int account, int pet, QString vet);
    virtual void searchForInvoice();
    virtual void tabChanged(QWidget* page);
    virtual void showHelp();
    virtual void doSizeChanges(int, int, int);
    virtual void changeDeceasedView();
    virtual void lockGui(bool lock);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    StationFrame frame{this, QStringLiteral("/Reception")}; // list, splitter, geometry, tick and clock
    // The wait cursor while a search or a load runs.
    struct WaitCursor {
        WaitCursor();
        ~WaitCursor();
    };
    void writeGeometry(); // "/Reception/left", "top", "width", "height"
    // Publishes the selection: Utility::setDetails(currentAccountNumber(), selectedPetNumber()).
    void publishSelection();
    // After a search: loaded, published; or nothing found, (-1, -1) and the fields cleared but
    // the one searched by.
    void searchDone(bool loaded, QWidget* searchedField);
    void clearSearchFields(QWidget* keep);
    // The client frame's fields that take the highlight colour, in the Part's order.
    QList<QWidget*> frameFields() const;
    void paint(QWidget* field, const QColor& colour);
    // The client's balance above 0: the title field pink, the owing mark, a beep; else plain.
    void markOwing(int account);
    // The payment, patient, vaccination, client and documents pages emptied.
    void clearPages();
    void selectPet(int pet);
    // reloadAll, then the given pet selected (0: none) instead of the row selected before.
    void reloadSelecting(int pet);
    // Runs a patient-attribute search's first statement and lists its clients.
    void listPatientClients(const ClientSearch::Statement& first, const QString& title, bool writeNames);
};

// The one reception window of the process (set by start-up, cleared when the window goes).
extern Reception* receptionWindow;

#endif

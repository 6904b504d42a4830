// The consultation window: the queues of the practice over the tab stack of the library's pages.
//
// The window ticks once a second (clock, log-on at the first tick, the queue list and the
// appointment page refreshed on every third tick), keeps its geometry, splitter and column
// widths in the settings, and asks before it closes.
//
// Queue protocol: the station holds at most one queue entry (heldQueue, heldNumber). Selecting
// an entry releases the held one ("P" while its pet has a pending invoice, else "O"; a closed
// entry stays "C") and claims the new one with one conditional update to "B" from "O" or "P";
// when no row changed, another station holds it and the vet is asked whether to take it anyway.
// Closing the held entry ("De-Queue", or the dispensing page's processed()/saved()) sets it "P"
// or "C" in place, or moves it to the hospital or theatre queue in one transaction. Choosing
// another queue or closing the window releases the entry.
//
// Pages hosted, in tab order: Dispense, Vaccination, Patient, Client, Complaint, Invoice (the
// account history), Tools (the utility panel), Image, Diary.
//
// The dispensing page is enabled only while an entry is loaded; its processed() and saved()
// close the held entry, and its guiLock(bool) locks the queue controls while it holds unsaved
// lines. Nothing leaves the held entry (another entry, another queue or view) while the page
// keeps notes that its "Clear All" question was refused for.
//
// The account-history page follows the loaded client; a quote pulled from it goes into the
// dispensing page while that page serves a claimed entry. The tools panel's log-off runs the
// window's log-on, and its database changes (relocations, purges) read the queue again; unsaved
// dispensing lines are dropped for that only after the vet agreed.
#ifndef CONSULT_H
#define CONSULT_H

#include <QHash>
#include <QList>
#include <QString>

#include "consultgui.h"
#include "stationframe.h"

class Client;
class Complaint;
class Diary;
class Dispense;
class Image;
class Invoice;
class Patient;
class QCloseEvent;
class QTimer;
class QTreeWidgetItem;
class Tools;
class Vaccination;

class Consult : public ConsultGui
{
    Q_OBJECT

public:
    explicit Consult(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~Consult() override;

    // The queue kinds in the chooser's order ("Consult", "Hospital", "Theatre", "Rx", "Misc");
    // a queue's table is its kind followed by "Q". The chooser's texts are translated; the
    // kinds never are.
    static QStringList queueKinds();
    static QString queueTable(const QString& kind); // empty for a text that is no kind
    QString currentKind() const;                    // the kind the chooser shows

    // The list's columns: title, width key, default width (columns 7 and 8 are hidden).
    using Column = StationFrame::Column;
    static QList<Column> columns();

    // The queue operations, also run by the benchmark.
    void refreshQueue();
    // True when the pet (or the number -1) has a pending invoice. With ok, a failed test is
    // shown and *ok is false; without it the failure counts as no pending invoice.
    static bool pendingInvoice(int pet, bool* ok = nullptr);
    // Releases the held entry (see the header comment); nothing when none is held.
    void releaseHeld();
    // The conditional claim: the count of rows changed, -1 when the statement failed (reported).
    static int claimEntry(const QString& kind, int number);
    // Balances (Utility::getBalBF with interest) of the accounts, in as few statements as the
    // list allows; an account without counted rows is missing (balance 0).
    static QHash<int, double> balances(const QList<int>& accounts, bool* ok = nullptr);

    // The pages.
    Dispense* dispensePage = nullptr;
    Vaccination* vaccinationPage = nullptr;
    Patient* patientPage = nullptr;
    Client* clientPage = nullptr;
    Complaint* complaintPage = nullptr;
    Invoice* invoicePage = nullptr;
    Tools* toolsPage = nullptr;
    Image* imagePage = nullptr;
    Diary* diaryPage = nullptr;

    QTimer* tickTimer = nullptr;
    QString heldQueue;    // kind of the held entry
    int heldNumber = -1;  // its QNumber, -1 when none
    int heldPet = -1;     // its PetNumber (the pending-invoice test of the release and the close)
    bool heldShownOnly = false; // a processed entry shown without a claim: its release changes nothing
    int lastNumber = -1;
    int rowCount = 0;
    int shownQueue = 0;   // the chooser's position whose queue the list shows
    bool firstTick = true;
    int tickCountdown = 3;

public slots:
    virtual void logOff();
    void F1() override;
    void F2() override;
    void F3() override;
    void F10() override;
    void F11() override;
    void F12() override;
    virtual void pullQuote(int quote);
    virtual void patientSelected(QTreeWidgetItem* item);
    virtual void queueChanged(int);
    virtual void viewChanged();
    virtual void closeQueueEntry();
    virtual void checkQueuesTimeout();
    virtual void tabChanged(QWidget* page);
    virtual void showHelp();
    virtual void searchFromQueue(int account, int pet, QString vet);
    virtual void doSizeChanges(int, int, int);
    virtual void lockGui(bool lock);
    virtual void hospitalToggle(bool on);
    virtual void theatreToggle(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // True when the dispensing page keeps no notes, or when its "Clear All" question was
    // answered "&Yes" (the page is then cleared as clearAll(all) clears it).
    bool dispenseCleared(bool all);
    // The tools panel changed the database: the view is read again (viewChanged()), unless the
    // dispensing page holds unsaved lines and the vet keeps them.
    void toolsChangedDatabase();
    QTreeWidgetItem* heldRow() const; // the held entry's row in the list shown, or null
    // Makes the row current (no row: clears the selection) without the selection handling.
    void showHeldRow(QTreeWidgetItem* row);
    bool restoringCurrent = false;
    StationFrame frame{this, QStringLiteral("/Consult")}; // list, splitter, geometry, tick and clock
    void clearPages();
    void fillPages();
    void loadEntry(QTreeWidgetItem* item);
    void refreshRows();
};

#endif

// The complaint page: puts the current patient into one of the five queues with the complaint,
// the vet asked for and optionally the weight, and watches the chosen queue (read again on every
// third tick of its timer), where the front desk corrects, unlocks, discharges and removes
// entries.
//
// Entries are addressed by the table of the queue the list shows and the entry's QNumber. The
// operations take both from the selected row when they start, before any question, and act on
// that entry alone, whatever a refresh does meanwhile (the timer keeps running while a question
// is open). Across refreshes the selection stays on its entry, and is cleared when the entry is
// gone.
//
// Queue (the entry, its weight in WeightHistory and Patient) and Update (the entry and the
// day's weights) are one transaction each: a failure is rolled back and shown, the fields keep
// what was typed and nothing is emitted.
#ifndef COMPLAINT_H
#define COMPLAINT_H

#include <QString>
#include <QWidget>

#include "queuestore.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

class Complaint : public QWidget {
    Q_OBJECT

public:
    explicit Complaint(QWidget* parent = nullptr, const char* name = nullptr);
    ~Complaint() override;

    void clearAll();
    void setSymtomsText(QString text);
    void setDr(QString initials);
    // Reads the selected queue into the list (the refresh).
    void checkQueues();

    // The ticks left until the next refresh, one count for every page of the process.
    static int refreshCountdownValue() { return refreshCountdown; }
    static void setRefreshCountdown(int ticks) { refreshCountdown = ticks; }

    // The entry an operation works on: the queue the list shows and the selected row's number.
    struct Entry {
        int kind = -1;
        int number = -1;
        bool isValid() const { return kind >= 0 && number >= 0; }
        QString table() const;
    };
    Entry selectedEntry() const;
    // The queue whose entries the list shows (a position of queueCombo).
    int shownKind() const { return listKind; }

    int listChanged = -1;
    QTimer* refreshTimer = nullptr;
    QComboBox* vetCombo = nullptr;
    QComboBox* queueCombo = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* queueButton = nullptr;
    QPushButton* updateButton = nullptr;
    QLineEdit* symptomsField = nullptr;
    QLineEdit* weightField = nullptr;
    QTreeWidget* queueList = nullptr;
    QCheckBox* procBox = nullptr;
    QPushButton* searchButton = nullptr;

public slots:
    void checkQueuesTimeout();
    void queueChanged(int index);
    void queueChanged(bool on);
    void remove();
    void change();
    void search();
    void queue();
    void doSizeChanges(int, int, int);

signals:
    void queueDone();
    void queueChanged();
    void doSearch(int account, int pet);

private:
    void build();
    void fillVets();
    void selectionMoved();
    // The selected entry, taken when an operation starts; false after the warning
    // "No Queue entry selected" with this caption when there is none.
    bool takeSelected(const QString& caption, Entry* entry);
    void sortList(int column, Qt::SortOrder order);
    // After the entry was deleted or its status set: a failure is reported, then the complaint
    // field is emptied and the list read again.
    void finishRemove(const QueueStore::Outcome& done);
    // The weight field by the weight rule: true with *stored (empty for an empty field);
    // false after the warning.
    bool readWeight(const QString& caption, QString* stored);

    static int refreshCountdown;
    int listKind = 0; // the queue the list shows
    int selectedNumber = -1; // QNumber of the selected entry, -1 for none
    bool rewriting = false; // the list is being rewritten (selection changes are not the user's)
    QLabel* symptomsLabel = nullptr;
    QLabel* weightLabel = nullptr;
    QLabel* queueLabel = nullptr;
    QLabel* vetLabel = nullptr;
};

#endif

// The vaccination page: one pet's VacHistory rows listed by date, shown, inserted ("F7 Insert"),
// updated ("F6 Update") and deleted ("F5 Delete"). Each list row carries the id of its
// VacHistory row, so two vaccinations of one day stay apart. The host hears of every write
// through updateDB().
//
// The two code sets of VacHistory, shared with the invoice processing and the reminder runs:
//   Status (VaccinationStatus): "O" overdue, "U" up to date, "I" ignored (no more reminders);
//   Info (VaccinationInfo): "O" open (counts for reminders), "C" closed (a later vaccination
//   took its place), unset for a row inserted here (not reminded until updated here).
#ifndef VACCINATION_H
#define VACCINATION_H

#include <QVariant>
#include <QWidget>

#include "vaccinationstore.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Vaccination : public QWidget
{
    Q_OBJECT

public:
    explicit Vaccination(QWidget* parent = nullptr, const char* name = nullptr);
    ~Vaccination() override;

    // Lists the pet's vaccinations and selects the last one read, which shows its details.
    void fillInDetails(int pet);

    // The VacHistory id that a list row carries.
    static int entryId(const QTreeWidgetItem* item);
    static constexpr int IdRole = Qt::UserRole + 1;

    QLineEdit* done_tf;
    QLineEdit* due_tf;
    QLineEdit* nosent_tf;
    QLineEdit* lastsent_tf;
    QComboBox* vacstatus_combo;
    QTreeWidget* dates_list;
    QPushButton* del_pb;
    QPushButton* insert_pb;
    QPushButton* update_pb;
    QComboBox* vaccine_combo;

public slots:
    void clearAll();
    void dateSelected(QTreeWidgetItem* item);
    void deleteEntry();
    void insertEntry();
    void changeEntry();

signals:
    void updateDB();

private:
    // The fields as an entry of the store; false after a message when the store's rules
    // refuse it.
    bool readEntry(VaccinationStore::Entry* entry);
    // The id of the current list row, or 0 when there is none.
    int currentId() const;
    // A write's outcome: updateDB() when the database took it, else the refusal or failure shown.
    void written(const TxResult& result);
};

#endif

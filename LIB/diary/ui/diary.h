// The appointment book page: one vet's day as a column of fixed time slots beside a month
// calendar. The user books the current client and patient into empty slots, frees booked slots
// and jumps from a booked slot to its client and patient (signal doSearch).
//
// The form (LIB/ui/diary.ui) is built here and the page's slots live in this class. The
// stations call updateDiaryDisplay() on every third tick of their clock and connect doSearch.
#ifndef DIARY_H
#define DIARY_H

#include <QDate>
#include <QString>
#include <QWidget>

#include "dayplan.h"

class QButtonGroup;
class QToolButton;
class QTreeWidgetItem;
namespace Ui {
class Diary;
}

class Diary : public QWidget
{
    Q_OBJECT

public:
    explicit Diary(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags fl = Qt::WindowFlags());
    ~Diary() override;

    Ui::Diary* ui;
    QButtonGroup* dayGroup;   // the calendar's day buttons, id 6 x column + week
    QDate diaryDate;          // the selected day
    QToolButton* dayButtons[42];
    DayPlan plan;             // the plan the rows were built from

public slots:
    virtual void init();
    virtual void addEntry();
    virtual void dateBack();
    virtual void dateForward();
    virtual void daySelected(int id);
    virtual void updateDiaryDisplay();
    virtual void removeEntry();
    virtual void showCal(QDate date);
    virtual void vetChanged();
    virtual void searchEntry();
    virtual QString complaintText();
    virtual void languageChange();

signals:
    void doSearch(int account, int patient, QString vet);

private:
    // The run of selected rows that starts at the first selected row from the top.
    QList<QTreeWidgetItem*> selectedRun() const;
    void moveMonths(int months);
};

#endif

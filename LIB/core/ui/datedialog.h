// The library's modal date picker: "+"/"-" move the date by a year, the month buttons jump to
// a month of the same year, the date can be typed; the group title shows "yyyy-MM" and the
// chosen month's button is marked (red text on blue).
#ifndef DATEDIALOG_H
#define DATEDIALOG_H

#include "dategui.h"

class DateDialog : public DateGui
{
    Q_OBJECT
public:
    explicit DateDialog(QWidget* parent = nullptr, const char* name = nullptr);
    ~DateDialog() override;

    QDate selectedDate() const;
    void setFirstDayOfMonth();
    void setLastDayOfMonth();
    void updateGUI();

    QDate chosenDate;
    bool lastDayMode = false;

public slots:
    void incYear() override;
    void decYear() override;
    void monthSelect(int n) override;
    void dateChanged(const QDate&) override;

private:
    void moveYears(int years);
    void showDate();
};

#endif

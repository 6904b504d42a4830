/*
 * Keeps chosenDate, the date field and the month buttons in step. A year or month step computes
 * chosenDate and passes it to showDate(); the field's change signal then returns through
 * dateChanged(), which copies the field back and calls updateGUI().
 */
#include "datedialog.h"
#include "clock.h"
#include "ui_dategui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>

DateDialog::DateDialog(QWidget* parent, const char* name)
    : DateGui(parent, name, true, Qt::WindowFlags())
{
    lastDayMode = false;
    chosenDate = Clock::today();
    // The base constructor has already connected the field, so setting it here can reach this
    // class's dateChanged().
    showDate();
    updateGUI();
}

DateDialog::~DateDialog() = default;

void DateDialog::showDate()
{
    // The field reports a change back through dateChanged(), which refreshes the display.
    if (ui->dateEdit1->date() == chosenDate)
        updateGUI();
    else
        ui->dateEdit1->setDate(chosenDate);
}

QDate DateDialog::selectedDate() const
{
    return ui->dateEdit1->date();
}

void DateDialog::setFirstDayOfMonth()
{
    chosenDate = QDate(chosenDate.year(), chosenDate.month(), 1);
    showDate();
    lastDayMode = false;
}

void DateDialog::setLastDayOfMonth()
{
    chosenDate = QDate(chosenDate.year(), chosenDate.month(), chosenDate.daysInMonth());
    showDate();
    // Later year and month steps land on the last day until setFirstDayOfMonth() clears the mode.
    lastDayMode = true;
}

void DateDialog::moveYears(int years)
{
    const int d = ui->dateEdit1->date().day();
    chosenDate = chosenDate.addYears(years);
    // addYears() turns 29 February 2024 into 28 February 2025. In last-day mode the step from 28
    // February 2023 to 2024 is moved on to the 29th.
    if (chosenDate.daysInMonth() < d || lastDayMode)
        chosenDate = QDate(chosenDate.year(), chosenDate.month(), chosenDate.daysInMonth());
    showDate();
}

void DateDialog::incYear()
{
    moveYears(1);
}

void DateDialog::decYear()
{
    moveYears(-1);
}

void DateDialog::monthSelect(int n)
{
    if (n < 0 || n > 11)
        return;
    const int year = chosenDate.year();
    const int d = ui->dateEdit1->date().day();
    const int last = QDate(year, n + 1, 1).daysInMonth();
    // The day is cut to the length of the new month: from 31 January 2023, n = 1 gives last = 28
    // and so 28 February.
    const int day = (lastDayMode || d >= last) ? last : d;
    chosenDate = QDate(year, n + 1, day);
    showDate();
}

void DateDialog::dateChanged(const QDate&)
{
    chosenDate = ui->dateEdit1->date();
    updateGUI();
}

void DateDialog::updateGUI()
{
    ui->buttonGroup1->setTitle(chosenDate.toString(QStringLiteral("yyyy-MM")));
    // Starting from the application palette clears the mark of the month chosen before.
    const QPalette plain = QApplication::palette();
    QPalette marked = plain;
    marked.setColor(QPalette::ButtonText, QColor(Qt::red));
    marked.setColor(QPalette::Button, QColor(51, 153, 255));
    for (int i = 0; i < 12; ++i) {
        if (QAbstractButton* b = monthButtons->button(i))
            b->setPalette(i + 1 == chosenDate.month() ? marked : plain);
    }
}

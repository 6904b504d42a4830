/*
 * Shows one day of one operator's appointments beside a month calendar and books, removes or looks
 * up entries. vetChanged() builds a row per time slot from the operator's plan, and
 * updateDiaryDisplay() fills those rows with the bookings of diaryDate without rebuilding them, so
 * a selection survives a refresh. Calendar clicks and month steps change diaryDate, redraw the
 * calendar and refresh the rows. Booking and removing act on the first unbroken run of selected
 * rows, while searching and the complaint text use the current row.
 */
#include "diary.h"
#include "diaryrecords.h"
#include "ui_diary.h"

#include <QButtonGroup>
#include <QDebug>
#include <QLocale>
#include <QMainWindow>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>

#include "beeper.h"
#include "clock.h"
#include "diarybook.h"
#include "dialogseam.h"
#include "ovlistitem.h"
#include "utility.h"

namespace {
// Monday comes first because QDate::dayOfWeek() gives 1 for Monday; that number less one is the
// index.
const char* const weekdayNames[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

QString rowTimeText(const QTreeWidgetItem* row)
{
    return row->text(0);
}

// A row keeps its time only as the text in column 0, so this format must match the one
// vetChanged() writes. Seconds come back as 0.
QTime rowTime(const QTreeWidgetItem* row)
{
    return QTime::fromString(rowTimeText(row), QStringLiteral("hh:mm"));
}
} // namespace

Diary::Diary(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QWidget(parent, fl), ui(new Ui::Diary), dayGroup(new QButtonGroup(this))
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Diary"));
    ui->setupUi(this);
    ui->ButtonGroup1Layout->setAlignment(Qt::AlignTop);
    QPalette listPalette = ui->list->palette();
    listPalette.setColor(QPalette::Base, QColor(221, 221, 221)); // the rows keep their own colours
    ui->list->setPalette(listPalette);
    ui->list->setFrameShape(QFrame::StyledPanel);
    ui->list->setContentsMargins(0, 0, 0, 0);
    OvListItem::prepareView(ui->list);

    // Day buttons by column (Sunday 0 ... Saturday 6) and week (1 ... 6): id 6 x column + week.
    const char* const columns[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    // The form must have a button for each name from "sun1" to "sat6". The ids run from 1 (sun1)
    // through 7 (mon1) to 42 (sat6), without overlap.
    for (int column = 0; column < 7; ++column) {
        for (int week = 1; week <= 6; ++week) {
            auto* button = findChild<QToolButton*>(QString::fromLatin1(columns[column]) + QString::number(week));
            dayGroup->addButton(button, 6 * column + week);
        }
    }
    languageChange();
    resize(QSize(741, 184).expandedTo(minimumSizeHint()));

    connect(ui->PushButton2, &QAbstractButton::clicked, this, [this] { dateBack(); });
    connect(ui->PushButton1, &QAbstractButton::clicked, this, [this] { dateForward(); });
    connect(ui->PushButton38, &QAbstractButton::clicked, this, [this] { addEntry(); });
    connect(ui->PushButton39, &QAbstractButton::clicked, this, [this] { removeEntry(); });
    connect(ui->PushButton5, &QAbstractButton::clicked, this, [this] { searchEntry(); });
    connect(dayGroup, &QButtonGroup::idClicked, this, [this](int id) { daySelected(id); });
    connect(ui->ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int) { vetChanged(); });
    init();
}

Diary::~Diary()
{
    delete ui;
}

void Diary::languageChange()
{
    ui->retranslateUi(this);
    ui->ButtonGroup1->setTitle(QString());
    // retranslateUi() sets the form's own button texts, which would otherwise show as days. In the
    // constructor this comes before init(), where showCal() writes the numbers.
    for (QAbstractButton* button : dayGroup->buttons())
        button->setText(QString());
}

// The order counts: showCal() needs dayButtons, and the refresh at the end of vetChanged() needs
// diaryDate.
void Diary::init()
{
    if (utils) {
        ui->PushButton38->setPalette(utils->greenPalette);
        ui->PushButton39->setPalette(utils->redPalette);
        ui->PushButton5->setPalette(utils->bluePalette);
    }
    // Entry w x 7 + d: weekday d (Monday 0 ... Sunday 6) of calendar row w + 1.
    for (int w = 0; w < 6; ++w)
        for (int d = 0; d < 7; ++d)
            dayButtons[w * 7 + d] =
                findChild<QToolButton*>(QString::fromLatin1(weekdayNames[d]) + QString::number(w + 1));
    // updateDiaryDisplay() walks the rows from top to bottom by time, so they must stay in the
    // order in which they are added.
    ui->list->setSortingEnabled(false);
    diaryDate = Clock::today();
    showCal(diaryDate);
    const QString initials = Utility::store() ? Utility::store()->value(QStringLiteral("/Global/Initials")).toString()
                                              : QString();
    // Put in the box before vetChanged() runs, which takes the shown text as the operator to open
    // with.
    if (!initials.isEmpty()) {
        ui->ComboBox1->addItem(initials);
        ui->ComboBox1->setCurrentIndex(ui->ComboBox1->count() - 1);
    }
    vetChanged();
}

// Clears and hides all the buttons first, since months start on different weekdays and a button
// used for the last month may have no day now.
void Diary::showCal(QDate date)
{
    const QPalette plain = ui->yearLabel->palette();
    for (QToolButton* button : dayButtons) {
        button->setText(QString());
        button->hide();
        button->setPalette(plain);
    }
    ui->yearLabel->setText(QString::number(date.year()));
    ui->monthLabel->setText(QLocale().standaloneMonthName(date.month(), QLocale::LongFormat));
    int w = 0;
    for (int n = 1; n <= date.daysInMonth(); ++n) {
        // Monday 0 to Sunday 6, matching the layout of dayButtons.
        const int d = QDate(date.year(), date.month(), n).dayOfWeek() - 1;
        QToolButton* button = dayButtons[w * 7 + d];
        button->setText(QString::number(n));
        button->show();
        if (n == date.day() && utils)
            button->setPalette(utils->redPalette);
        // The calendar row ends with Saturday, so the Sunday after it opens the next one. With the
        // 1st on a Saturday, day 1 is entry 5 of dayButtons, day 2 is entry 13 (sun2) and day 31,
        // a Monday, is entry 35 (mon6), so six rows are enough.
        if (d == 5)
            ++w;
    }
}

void Diary::daySelected(int id)
{
    QAbstractButton* button = dayGroup->button(id);
    bool ok = false;
    // The number on the button is the day itself; showCal() wrote it for the month of diaryDate,
    // so the new date is valid.
    const int day = button ? button->text().toInt(&ok) : 0;
    if (!ok)
        return; // a hidden button of no day
    diaryDate = QDate(diaryDate.year(), diaryDate.month(), day);
    showCal(diaryDate);
    updateDiaryDisplay();
}

void Diary::moveMonths(int months)
{
    // A shortened day is not restored later: from 31 March one step forward gives 30 April, the
    // next 30 May.
    diaryDate = diaryDate.addMonths(months); // keeps the day, or the month's last day
    showCal(diaryDate);
    updateDiaryDisplay();
}

void Diary::dateBack()
{
    moveMonths(-1);
}

void Diary::dateForward()
{
    moveMonths(1);
}

void Diary::vetChanged()
{
    // Read before the box is cleared below, as the text is needed for the plan and to find the
    // operator again.
    const QString shown = ui->ComboBox1->currentText();
    plan = DayPlan::read(Utility::store(), shown.isEmpty() ? QStringLiteral("Global") : shown);

    ui->list->clear();
    for (const QTime& time : plan.slotTimes()) {
        auto* row = new OvListItem(ui->list);
        row->setText(0, time.toString(QStringLiteral("hh:mm")));
        if (plan.inBreak(time))
            row->setAltVisual(1);
    }

    QStringList diaries;
    // On failure the box keeps its entries and the new slot rows stay without bookings.
    if (!DiaryRecords::diaryOperators(&diaries))
        return;
    // Refilling does not call this method again, because activated() is emitted only for a choice
    // by the user.
    ui->ComboBox1->clear();
    int found = -1;
    for (const QString& initials : diaries) {
        ui->ComboBox1->addItem(initials);
        if (initials == shown)
            found = ui->ComboBox1->count() - 1;
    }
    // Falls back to the first operator when the earlier one is no longer listed, and to no choice
    // when the list is empty.
    ui->ComboBox1->setCurrentIndex(found >= 0 ? found : (ui->ComboBox1->count() ? 0 : -1));
    updateDiaryDisplay();
}

void Diary::updateDiaryDisplay()
{
    if (!diaryDate.isValid()) {
        qDebug("Diary date not found");
        return;
    }
    QList<DiaryBooking> bookings;
    if (!DiaryBook::readDay(ui->ComboBox1->currentText(), diaryDate, &bookings))
        return; // the rows keep their texts

    QTreeWidget* list = ui->list;
    const int rows = list->topLevelItemCount();
    // Bookings and rows are walked together with one cursor that never goes back, which relies on
    // bookings in ascending time. With slots 09:00, 09:15 and 09:30 and a booking at 09:15, the
    // first row is cleared, the second filled and the third cleared by the last loop.
    int cursor = 0;
    auto clearRow = [](QTreeWidgetItem* row) {
        for (int c = 1; c <= 3; ++c)
            if (!row->text(c).isEmpty())
                row->setText(c, QString());
    };
    auto setRow = [](QTreeWidgetItem* row, int column, const QString& text) {
        if (row->text(column) != text)
            row->setText(column, text);
    };
    for (const DiaryBooking& booking : bookings) {
        // Built without milliseconds, which would keep a booking from equalling its slot.
        const QTime t = QTime(booking.time.hour(), booking.time.minute(), booking.time.second());
        while (cursor < rows) {
            QTreeWidgetItem* row = list->topLevelItem(cursor);
            const QTime slot = rowTime(row);
            if (slot == t) {
                setRow(row, 1, booking.client);
                setRow(row, 2, booking.patientName);
                setRow(row, 3, booking.complaint);
                ++cursor;
                break;
            }
            // The cursor stays, so this slot is still open to the next booking. A booking at 09:20
            // is reported at the 09:30 row, and so is a second one at 09:15 once that row is
            // filled.
            if (slot > t) {
                // A booking between two slots or before the first (the plan was changed).
                const QString text = tr("Duplicate diary entry at %1\nCheck preferences").arg(t.toString(QStringLiteral("hh:mm:ss")));
                QStatusBar* bar = utils ? utils->statusBar : nullptr;
                if (!bar) {
                    if (auto* window = qobject_cast<QMainWindow*>(Utility::mainWidget()))
                        bar = window->statusBar();
                }
                if (bar)
                    bar->showMessage(text);
                Beeper::beep();
                break;
            }
            clearRow(row); // a free slot before this booking
            ++cursor;
        }
    }
    // Rows after the last booking are free; with no bookings this clears the whole list.
    for (; cursor < rows; ++cursor)
        clearRow(list->topLevelItem(cursor));
}

// Returns the first block of adjoining selected rows: with rows 2, 3 and 5 selected it gives 2 and
// 3.
QList<QTreeWidgetItem*> Diary::selectedRun() const
{
    QList<QTreeWidgetItem*> run;
    for (int i = 0; i < ui->list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->list->topLevelItem(i);
        if (row->isSelected())
            run << row;
        else if (!run.isEmpty())
            break;
    }
    return run;
}

void Diary::addEntry()
{
    if (utils->getAccountNumber() == -1) {
        const int answer = DialogSeam::message(QMessageBox::Warning, this, tr("Clinova - Diary"),
                                               tr("You have not selected a client and patient\nDo you want to process it anyway ?\n\n"),
                                               {tr("Yes"), tr("No")}, 0, 1);
        if (answer != 0)
            return;
        // Going on without a choice books under account 1 and patient 0.
        utils->setDetails(1, 0);
    }
    QString stored;
    bool found = false;
    StoreError error;
    // After a failed read the booking ends only if showDBError() returns true. A patient without a
    // row is no failure, and the name test is then skipped.
    if (!DiaryRecords::patientName(utils->getPatientNumber(), &stored, &found, &error)) {
        if (utils->showDBError(error.error, error.statement))
            return;
    } else if (found) {
        const QString name = utils->rot13(stored);
        if (name == QLatin1String("Merchandise") || name == QLatin1String("MERCHANDISE")) {
            DialogSeam::warning(this, QStringLiteral("Appointment"), QStringLiteral("You may not add MERCHANDISE"));
            return;
        }
    }
    // Brings in bookings made meanwhile, so that the test for used slots below sees the present
    // state; the selected rows stay selected.
    updateDiaryDisplay();
    const QList<QTreeWidgetItem*> run = selectedRun();
    if (run.isEmpty()) {
        DialogSeam::warning(this, tr("Add Appointment"), tr("Please first select empty time slot (s)"));
        return;
    }
    QList<QTime> times;
    for (QTreeWidgetItem* row : run) {
        // One used slot refuses the whole run; nothing has been booked at this point.
        if (!row->text(1).isEmpty()) {
            DialogSeam::warning(this, tr("Add Appointment"), tr("The selected time slot is used"));
            return;
        }
        times << rowTime(row);
    }
    const TxResult booked = DiaryBook::book(diaryDate, times, utils->getAccountNumber(), utils->getPatientNumber(),
                                            ui->ComboBox1->currentText(), ui->LineEdit1->text());
    utils->showTxError(booked);
    // After a failure the selection stays, so the same slots can be tried again.
    if (booked) {
        for (QTreeWidgetItem* row : run)
            row->setSelected(false);
    }
    updateDiaryDisplay();
}

void Diary::removeEntry()
{
    const QList<QTreeWidgetItem*> run = selectedRun();
    if (run.isEmpty()) {
        DialogSeam::warning(this, tr("Remove Appointment (s)"), tr("No time slot (s) selected to remove"));
        return;
    }
    // Only the first row of the run has to show a client; the times of all its rows are passed on.
    if (run.first()->text(1).isEmpty()) {
        DialogSeam::warning(this, tr("Remove Appointment (s)"), tr("Unused Time Slot"));
        return;
    }
    QList<QTime> times;
    for (QTreeWidgetItem* row : run)
        times << rowTime(row);
    const TxResult removed = DiaryBook::remove(diaryDate, times, ui->ComboBox1->currentText());
    utils->showTxError(removed);
    if (removed) {
        for (QTreeWidgetItem* row : run)
            row->setSelected(false);
    }
    // Runs after a failure too, so the rows show what is stored.
    updateDiaryDisplay();
}

void Diary::searchEntry()
{
    QTreeWidgetItem* row = ui->list->currentItem();
    if (!row) {
        DialogSeam::warning(this, tr("Diary"), tr("No time slot selected"));
        return;
    }
    if (row->text(1).isEmpty()) {
        DialogSeam::warning(this, tr("Diary"), tr("This time slot not used"));
        return;
    }
    int account = 0;
    int patient = 0;
    const QString vet = ui->ComboBox1->currentText();
    StoreError error;
    // A false result without an error or statement is not reported; a signal is sent only when the
    // booking was found.
    if (DiaryBook::find(diaryDate, rowTime(row), vet, &account, &patient, &error))
        emit doSearch(account, patient, vet);
    else if (error.error.isValid() || !error.statement.isEmpty())
        utils->showDBError(error.error, error.statement);
}

// Column 3 is where updateDiaryDisplay() puts the complaint; a free slot or no current row gives
// an empty text.
QString Diary::complaintText()
{
    QTreeWidgetItem* row = ui->list->currentItem();
    return row ? row->text(3) : QString();
}

// The graph dialog of the report writer: the selected rows of a performance report as one
// coloured line each over six days or months, with a title, a legend, a value axis up to a
// rounded maximum and a date axis. The graph is drawn by hand (redraw) in device pixels of the
// painter, so one drawing serves the canvas and the landscape print alike; values below 0 are
// drawn below the plot area, nothing clips them.
#ifndef PLOT_H
#define PLOT_H

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui_plot.h"

class QPainter;

class Plot : public QDialog, public Ui::Plot
{
    Q_OBJECT

public:
    explicit Plot(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags fl = Qt::WindowFlags());

    // The series colours by name, used again from the first after the last.
    static const QStringList& colors();
    // The top of the value axis for a largest value: 1, 2 or 5 times a power of ten, at least 1.
    static double axisTop(const QList<double>& values);
    // The first date and the mode of a performance report's column-1 header: "2024-03" is
    // monthly from March 2024, "2024-03-30" daily from 30 March 2024.
    static void startFromHeader(const QString& header, QDate* date, bool* daily);

    // The date axis label of point i (0 to 5) as rich text: weekday over day and month (daily),
    // month over year (monthly).
    QString dateLabel(int i) const;

    QList<double> values; // six per legend, series after series
    QStringList legends;  // rich text, one per series
    QDate date;
    bool daily = false;
    QString title; // rich text
    double maxVal = 5.0;
    double setCount = 0;

public slots:
    virtual void print();
    virtual void redraw(QPainter* p);
    virtual void setValues(const QList<double>& vals);
    virtual void setLegends(const QStringList& list);
    virtual void setStartDate(const QDate& start, bool isDaily = false);
    virtual void setTitle(const QString& text);
    virtual void init();
    virtual void languageChange();
};

#endif

// What the two station windows, reception and consult, share around their own parts: the
// window's list with its columns from a table (saved widths), the splitter's pane sizes and the
// window's geometry under the station's settings group, the tick of one second with its clock,
// and the dispense page as the first tab of the page stack.
//
// Settings keys, all under the group ("/Reception", "/Consult"): "left", "top", "width" and
// "height" (defaults 2, 26, 796, 574, grown at a first start to show the window's tabs and
// columns: fitFirstShow), "split0", "split1" ... (read up to the first that is not a size); a
// column's width under its own full key.
#ifndef STATIONFRAME_H
#define STATIONFRAME_H

#include <QList>
#include <QString>

class Dispense;
class QLCDNumber;
class QObject;
class QSize;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;

class StationFrame
{
public:
    // A list column: title (translated in the window's context; empty: no title), width key
    // (empty: a hidden column of the given width) and default width.
    struct Column {
        const char* title;
        const char* key;
        int width;
    };

    StationFrame(QWidget* window, const QString& group);

    // The list as both stations show it: grey, one selected row with the bar over all columns,
    // no tree decoration, the columns with their titles and saved widths; sorted by sortColumn
    // (ascending) when it is not -1; rows that grow with multi-line texts.
    static void setUpList(QTreeWidget* list, const QList<Column>& columns, const char* context, int sortColumn = -1);
    // The widths of the columns that have a key.
    static void writeColumnWidths(const QTreeWidget* list, const QList<Column>& columns);

    void readSplitter(QSplitter* splitter) const;
    void writeSplitter(const QSplitter* splitter) const;
    void readGeometry() const;  // moves and sizes the window
    void writeGeometry() const;
    // At a first start (no size saved), the window grows when it is first shown until the whole
    // tab row of the stack and every column of the list and of the lists of the first page show
    // (with room for a scroll bar) and the list shows a few rows, within the free area of its
    // screen. A saved size is the user's own and stays as it is.
    void fitFirstShow(QTabWidget* stack, QTreeWidget* list, QSplitter* splitter) const;
    // The largest size the window may take where it stands: the free area of its screen from
    // its position, less what the window manager's frame takes.
    static QSize roomOnScreen(const QWidget* window);

    // A single-shot timer of one second, started; the window's tick starts it again.
    static QTimer* startTick(QObject* parent);
    // The clock: "hh:mm" and "yyyy-MM-dd" of the clock seam's now.
    static void showClock(QLCDNumber* time, QLCDNumber* date);

    // Replaces the form's placeholder tab by the dispense page (caption as given).
    static Dispense* addDispensePage(QTabWidget* stack, const QString& caption);

private:
    QString key(const QString& name) const;

    QWidget* m_window;
    QString m_group;
};

#endif

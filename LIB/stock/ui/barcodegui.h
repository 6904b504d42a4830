// The bar-code label dialog "Clinova Label Printer": a Goods product chosen by description is
// painted as a label (BarCode) and previewed alone and on the sheet; "&Print" prints a run of
// identical labels on the page's grid from any start position, so that part-used label sheets
// can be finished. Label size, page size and the shown texts are kept in the settings.
#ifndef BARCODEGUI_H
#define BARCODEGUI_H

#include <QDialog>
#include <QPicture>
#include <QRect>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPaintDevice;
class QPainter;
class QPushButton;
class QSpinBox;
namespace Ui {
class BarCodeGui;
}

class BarCodeGui : public QDialog
{
    Q_OBJECT

public:
    BarCodeGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
               Qt::WindowFlags fl = Qt::WindowFlags());
    ~BarCodeGui() override;

    void init();
    // The tools panel's label run: the dialog shown again after each print until it is closed.
    static void run(QWidget* parent);

    // The label cell of position index (from 0) on a surface of the given size.
    QRect labelCell(int index, int width, int height) const;
    // The label's bounds: the picture's bounding rectangle with the texts, widened by the
    // margins given.
    QRect labelBounds(int horizontal, int vertical) const;
    // Replays the label into each cell of the run from spinBox1 on, spinBox2 of them, the
    // bounds mapped onto each cell.
    void paintRun(QPainter* painter, int width, int height, const QRect& bounds);
    // Replays the label with the bounds mapped onto the target rectangle of the device.
    void replayLabel(QPainter* painter, const QRect& target, const QRect& bounds) const;
    // The label rectangle in 1/600 inch for the chosen size.
    QRect labelRect() const;

    Ui::BarCodeGui* ui;
    QLabel* textLabel1;
    QComboBox* comboBox1;
    QLabel* textLabel2;
    QSpinBox* spinBox1;
    QLabel* textLabel3;
    QSpinBox* spinBox2;
    QLabel* pixmapLabel1;
    QLabel* textLabel1_2;
    QSpinBox* spinBox3;
    QLabel* textLabel2_2;
    QSpinBox* spinBox4;
    QLabel* textLabel3_2;
    QLabel* textLabel4;
    QComboBox* comboBox2;
    QCheckBox* checkBox1;
    QCheckBox* checkBox2;
    QFrame* line1;
    QLabel* pixmapLabel2;
    QFrame* line2;
    QPushButton* buttonCancel;
    QPushButton* buttonOk;

    QPicture labelPicture;
    QRect labelArea; // what the label covers, texts included, in the picture's units
    int labelColumns = 5;
    int labelRows = 10;

public slots:
    virtual void productSearch();
    virtual void printLabels();
    virtual void setLabelSize();
    virtual void setPageSize(int index);
    virtual void languageChange();

private:
    void computeGrid(); // columns and rows from the sheet preview, the spin boxes' ranges
    void sizeSheetPreview(int index);
};

#endif

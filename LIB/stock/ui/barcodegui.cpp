/*
 * Lets the user choose a product and a label format, and keeps two previews and the printed sheet
 * in step with that choice. Nearly every control leads to productSearch(), which looks up the
 * product, records the label once into labelPicture and labelArea, and replays that recording into
 * the single preview and the sheet preview. printLabels() replays the same recording on the
 * printer, so it prints what was recorded last. Changes of label or page size pass through
 * computeGrid() first, because the cells and the limits of the run depend on the number of columns
 * and rows.
 */
#include "barcodegui.h"
#include "ui_barcodegui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QSettings>
#include <QSpinBox>
#include <QSqlQuery>
#include <cmath>

#include "barcode.h"
#include "dialogseam.h"
#include "setting.h"
#include "stockxml.h"
#include "stocklookup.h"
#include "utility.h"

BarCodeGui::BarCodeGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::BarCodeGui)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("MyDialog"));
    setModal(modal);
    ui->setupUi(this);
    textLabel1 = ui->textLabel1;
    comboBox1 = ui->comboBox1;
    textLabel2 = ui->textLabel2;
    spinBox1 = ui->spinBox1;
    textLabel3 = ui->textLabel3;
    spinBox2 = ui->spinBox2;
    pixmapLabel1 = ui->pixmapLabel1;
    textLabel1_2 = ui->textLabel1_2;
    spinBox3 = ui->spinBox3;
    textLabel2_2 = ui->textLabel2_2;
    spinBox4 = ui->spinBox4;
    textLabel3_2 = ui->textLabel3_2;
    textLabel4 = ui->textLabel4;
    comboBox2 = ui->comboBox2;
    checkBox1 = ui->checkBox1;
    checkBox2 = ui->checkBox2;
    line1 = ui->line1;
    pixmapLabel2 = ui->pixmapLabel2;
    line2 = ui->line2;
    buttonCancel = ui->buttonCancel;
    buttonOk = ui->buttonOk;
    languageChange();
    resize(QSize(601, 712).expandedTo(minimumSizeHint()));

    // In this order: "&Print" accepts the dialog first, then prints.
    connect(buttonOk, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(comboBox1, &QComboBox::textActivated, this, [this] { productSearch(); });
    connect(buttonOk, &QAbstractButton::clicked, this, [this] { printLabels(); });
    connect(spinBox3, qOverload<int>(&QSpinBox::valueChanged), this, [this] { setLabelSize(); });
    connect(checkBox1, &QAbstractButton::clicked, this, [this] { productSearch(); });
    connect(spinBox4, qOverload<int>(&QSpinBox::valueChanged), this, [this] { setLabelSize(); });
    // activated fires only for a choice by the user, so init() has to size the sheet itself after
    // setting the index.
    connect(comboBox2, qOverload<int>(&QComboBox::activated), this, [this](int index) { setPageSize(index); });
    connect(spinBox2, qOverload<int>(&QSpinBox::valueChanged), this, [this] { productSearch(); });
    connect(checkBox2, &QAbstractButton::clicked, this, [this] { productSearch(); });
    connect(spinBox1, qOverload<int>(&QSpinBox::valueChanged), this, [this] { productSearch(); });

    init();
}

BarCodeGui::~BarCodeGui()
{
    // This frees only the structure of pointers; the widgets are children of the dialog and go
    // with it.
    delete ui;
}

void BarCodeGui::languageChange()
{
    ui->retranslateUi(this);
}

// Accepting and printing hang on the same click, so the labels are printed before execDialog
// returns and the loop shows the dialog again. Keeping one object keeps the chosen product and
// positions between runs.
void BarCodeGui::run(QWidget* parent)
{
    BarCodeGui* dialog = new BarCodeGui(parent, nullptr, false, Qt::WindowFlags());
    // init() may have changed no spin box and ends with the default grid, so this call computes
    // the grid and paints the first previews.
    dialog->setLabelSize();
    while (DialogSeam::execDialog(dialog) == QDialog::Accepted) {
    }
    delete dialog;
}

void BarCodeGui::init()
{
    // Every setting is read before a widget changes: a changed spin box runs productSearch,
    // which writes them back.
    const int pageSize = Setting::numberOr(QStringLiteral("/Global/LabelPageSize"), 0);
    const int priceShow = Setting::numberOr(QStringLiteral("/Global/LabelPriceShow"), 0);
    const int descShow = Setting::numberOr(QStringLiteral("/Global/LabelDescShow"), 1);
    const int width = Setting::numberOr(QStringLiteral("/Global/LabelWidth"), 42);
    const int height = Setting::numberOr(QStringLiteral("/Global/LabelHeight"), 30);
    // A stored value other than 1 counts as A4.
    const int page = pageSize == 1 ? 1 : 0;
    comboBox2->setCurrentIndex(page);
    sizeSheetPreview(page); // a restored Letter choice sizes the sheet at once
    checkBox1->setChecked(priceShow != 0);
    checkBox2->setChecked(descShow != 0);
    spinBox3->setValue(width);
    spinBox4->setValue(height);

    // Overwrites whatever grid the spin boxes' signals computed above; it holds until the next
    // computeGrid().
    labelColumns = 5;
    labelRows = 10;

    QStringList goods;
    StoreError error;
    if (!StockLookup::goodsDescriptions(&goods, &error) && utils && utils->showDBError(error.error, error.statement))
        return;
    comboBox1->clear();
    comboBox1->addItems(goods);
}

// The sizes are the paper at 1.5 pixels per millimetre: 315 / 1.5 = 210 mm for A4 and 324 / 1.5 =
// 216 mm for Letter. computeGrid() reads the paper size back from these pixels, so another scale
// here needs the same change there.
void BarCodeGui::sizeSheetPreview(int index)
{
    if (index == 0)
        pixmapLabel2->setFixedSize(315, 445);
    else
        pixmapLabel2->setFixedSize(324, 419);
}

// With A4 and labels of 42 by 30 mm, 210 / 42 gives 5 columns and 296.7 / 30 = 9.89 gives 10 rows.
void BarCodeGui::computeGrid()
{
    // 1.5 preview pixels per millimetre of paper; halves round to the even neighbour.
    labelColumns = int(std::nearbyint((pixmapLabel2->width() / 1.5) / spinBox3->value()));
    labelRows = int(std::nearbyint((pixmapLabel2->height() / 1.5) / spinBox4->value()));
    // labelCell() divides by both counts, so a label larger than the paper must still leave one.
    labelColumns = qMax(1, labelColumns);
    labelRows = qMax(1, labelRows);
    // The start position is limited first, because its possibly lowered value enters the limit of
    // the count. On 50 cells a start at 48 allows 50 - 48 + 1 = 3 labels.
    spinBox1->setMaximum(labelColumns * labelRows);
    spinBox2->setMaximum(labelColumns * labelRows - spinBox1->value() + 1);
}

void BarCodeGui::setLabelSize()
{
    // The single preview shows 5 pixels per millimetre.
    pixmapLabel1->setFixedSize(spinBox3->value() * 5, spinBox4->value() * 5);
    computeGrid();
    productSearch();
}

void BarCodeGui::setPageSize(int index)
{
    Setting::write(QStringLiteral("/Global/LabelPageSize"), comboBox2->currentIndex());
    sizeSheetPreview(index);
    computeGrid();
    productSearch();
}

QRect BarCodeGui::labelBounds(int horizontal, int vertical) const
{
    return labelPicture.boundingRect().united(labelArea).adjusted(-horizontal, -vertical, horizontal, vertical);
}

// A label of 42 by 30 mm gives 992 by 708 units, the fractions cut off.
QRect BarCodeGui::labelRect() const
{
    return QRect(0, 0, int(spinBox3->value() / 25.4 * 600), int(spinBox4->value() / 25.4 * 600));
}

// Cells run from left to right, then down. On a sheet of 315 by 445 with 5 columns and 10 rows,
// index 7 is column 2, row 1: x = 126, y = 44, size 63 by 44. Multiplying before dividing keeps
// rounding from adding up: row 9 starts at 400, not at 9 * 44 = 396.
QRect BarCodeGui::labelCell(int index, int width, int height) const
{
    const int column = index % labelColumns;
    const int row = index / labelColumns;
    return QRect(column * width / labelColumns, row * height / labelRows, width / labelColumns, height / labelRows);
}

void BarCodeGui::replayLabel(QPainter* painter, const QRect& target, const QRect& bounds) const
{
    // A picture plays back scaled by the device's resolution over its own (a 1200 dpi printer
    // would get the label 12.5 times too large); the window takes that scale out, so the bounds
    // fill the target on every device.
    const double fx = double(painter->device()->logicalDpiX()) / labelPicture.logicalDpiX();
    const double fy = double(painter->device()->logicalDpiY()) / labelPicture.logicalDpiY();
    painter->save();
    painter->setViewport(target);
    // Width and height are mapped separately, so the label takes on the proportions of the target.
    // The surrounding save and restore let the next cell start from an unchanged painter.
    painter->setWindow(QRectF(bounds.x() * fx, bounds.y() * fy, bounds.width() * fx, bounds.height() * fy).toRect());
    painter->drawPicture(0, 0, labelPicture);
    painter->restore();
}

void BarCodeGui::paintRun(QPainter* painter, int width, int height, const QRect& bounds)
{
    const int first = spinBox1->value() - 1;
    const int end = first + spinBox2->value();
    // Positions count from 1 on the screen and from 0 here: start 3 with 4 labels paints the
    // indices 2 to 5. The second condition ends the run at the last cell of the sheet.
    for (int i = first; i < end && i < labelColumns * labelRows; ++i)
        replayLabel(painter, labelCell(i, width, height), bounds);
}

void BarCodeGui::productSearch()
{
    // Lowering the maximum can change the count, whose signal runs this method once more inside
    // this call. The inner run finds the limit already set, so it goes no deeper.
    spinBox2->setMaximum(labelColumns * labelRows - spinBox1->value() + 1);
    const QRect rect = labelRect();

    // These stand on the label when no product matches the description.
    QString code = QStringLiteral("000000000000");
    QString price = QStringLiteral("0.00");
    QString description = comboBox1->currentText();
    QString storedCode;
    QVariant storedPrice;
    bool found = false;
    StoreError error;
    // Returning here leaves the previous label, both previews and the stored settings as they
    // were.
    if (!StockLookup::goodsByDescription(description, &storedCode, &storedPrice, &found, &error) && utils
        && utils->showDBError(error.error, error.statement))
        return;
    if (found) {
        code = storedCode;
        price = StockXml::decimalText(storedPrice, 2);
    }
    // The description is the search key, so it may be cleared only after the lookup. The empty
    // texts also tell draw() to keep smaller rows for them.
    if (!checkBox2->isChecked())
        description.clear();
    if (!checkBox1->isChecked())
        price.clear();

    // Handles waiting events such as repaints, while clicks and keys stay queued and cannot start
    // another search in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    labelPicture = QPicture();
    QPainter recorder(&labelPicture);
    BarCode().draw(&recorder, rect, code, description, price, &labelArea);
    // The recording must be closed before its bounds are read and it is played back.
    recorder.end();

    const QRect bounds = labelBounds(10, 10);
    QPixmap label(pixmapLabel1->size());
    label.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&label);
        replayLabel(&painter, label.rect(), bounds);
    }
    pixmapLabel1->setPixmap(label);

    QPixmap sheet(pixmapLabel2->size());
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        paintRun(&painter, sheet.width(), sheet.height(), bounds);
    }
    pixmapLabel2->setPixmap(sheet);

    Setting::write(QStringLiteral("/Global/LabelPriceShow"), checkBox1->isChecked() ? 1 : 0);
    Setting::write(QStringLiteral("/Global/LabelDescShow"), checkBox2->isChecked() ? 1 : 0);
    Setting::write(QStringLiteral("/Global/LabelWidth"), spinBox3->value());
    Setting::write(QStringLiteral("/Global/LabelHeight"), spinBox4->value());
}

// Asks for the printer, then paints one page with the grid, start position and count of the
// dialog. Cancelling prints nothing.
void BarCodeGui::printLabels()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Orlenda Labels"));
    printer.setColorMode(QPrinter::Color);
    printer.setPageSize(QPageSize(comboBox2->currentIndex() == 0 ? QPageSize::A4 : QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The grid divides the whole sheet, so the origin must be the paper's edge and not the
    // printable area's.
    printer.setFullPage(true);
    if (!DialogSeam::printDialog(&printer, nullptr))
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The margins belong to the bounds that are fitted into a cell, so these larger ones make the
    // printed label smaller within its cell than the previewed one, mainly in height.
    const QRect bounds = labelBounds(15, 150);
    paintRun(&painter, printer.width(), printer.height(), bounds);
    painter.end();
}

// The bar-code label dialog: the label grid of A4 and Letter sheets, the run from a start label,
// the settings it keeps, the tools panel's loop, and a printed sheet read back from the PDF.
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include "../documents/qrreader.h"
#include "barcodegui.h"
#include "stockfixture.h"

using namespace StockFixture;

namespace {
// True when the cell of the sheet preview holds a painted label.
bool cellPainted(const QImage& sheet, const QRect& cell)
{
    // QRect's bottom() and right() are the last pixels inside the cell, so both loops run up to
    // and including them. One dark pixel is enough for true. The cell must lie within the sheet,
    // as QImage::pixel() gives no usable value outside it.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(sheet.pixel(x, y)) < 128)
                return true;
    return false;
}
} // namespace

class TestBarCodeGui : public QObject
{
    Q_OBJECT

    Seam seam;

    void startDb(TestDb& db)
    {
        QString why;
        QVERIFY2(StockFixture::start(db, &why), qPrintable(why));
        seam.install();
        Item shampoo = item(QStringLiteral("Goods"), QStringLiteral("6001234567890"), QStringLiteral("Dog's shampoo"), 1, 0, 1, 12.5);
        QVERIFY(addItem(shampoo));
        Item inactive = item(QStringLiteral("Goods"), QStringLiteral("A1"), QStringLiteral("Apple chews"), 1, 0, 1, 3);
        // Inactive on purpose: the dialog test expects both items in the product list, with this
        // one first although it is added last.
        inactive.active = QStringLiteral("N");
        QVERIFY(addItem(inactive));
    }

private slots:
    void init()
    {
        // A new Seam drops the answers set by the test before, whose lambdas can hold references
        // to that test's local variables.
        seam = Seam();
    }
    void cleanup()
    {
        StockFixture::release();
    }

    void grid_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // The counts are the nearest whole number, not the rounded-down one. A4 is 210 x 297 mm,
        // so 297 / 30 = 9.9 gives 10 rows and 210 / 45 = 4.67 gives 5 columns; the half case 210 /
        // 20 = 10.5 gives 10.
        QTest::newRow("A4 42 x 30") << 0 << 42 << 30 << 5 << 10;
        QTest::newRow("Letter 42 x 30") << 1 << 42 << 30 << 5 << 9;
        QTest::newRow("A4 20 mm") << 0 << 20 << 30 << 10 << 10;
        QTest::newRow("Letter 20 mm") << 1 << 20 << 30 << 11 << 9;
        QTest::newRow("A4 45 mm") << 0 << 45 << 30 << 5 << 10;
    }
    void grid()
    {
        QFETCH(int, page);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, columns);
        QFETCH(int, rows);
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        startDb(db);
        BarCodeGui dialog;
        dialog.setLabelSize();
        // Setting the index in code does not emit activated(), the signal of a user's choice, so
        // the page is also applied by a direct call.
        dialog.comboBox2->setCurrentIndex(page);
        dialog.setPageSize(page);
        dialog.spinBox3->setValue(width);
        dialog.spinBox4->setValue(height);
        QCOMPARE(dialog.labelColumns, columns);
        QCOMPARE(dialog.labelRows, rows);
        // The run may start at any cell of the sheet, so 5 x 10 labels allow a start up to 50.
        QCOMPARE(dialog.spinBox1->maximum(), columns * rows);
        // The sheet preview has about 1.5 pixels per mm (210 mm gives 315), the label preview 5
        // (42 mm gives 210).
        QCOMPARE(dialog.pixmapLabel2->size(), page == 0 ? QSize(315, 445) : QSize(324, 419));
        QCOMPARE(dialog.pixmapLabel1->size(), QSize(width * 5, height * 5));
        QCOMPARE(settings->value(QStringLiteral("/Global/LabelPageSize")).toInt(), page);
    }

    // The form, the product list (every Goods row), the label and the run from label 48.
    void dialog()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        startDb(db);
        BarCodeGui dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("MyDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Clinova Label Printer"));
        QCOMPARE(dialog.comboBox1->count(), 2);
        QCOMPARE(dialog.comboBox1->itemText(0), QStringLiteral("Apple chews"));
        QCOMPARE(dialog.comboBox2->itemText(1), QStringLiteral("Letter"));
        QCOMPARE(dialog.buttonOk->text(), QStringLiteral("&Print"));
        QCOMPARE(dialog.buttonCancel->text(), QStringLiteral("&Close"));
        // In a QDialog, Enter presses a default or autoDefault button, so with either set, Enter
        // in a field could start a print.
        QVERIFY(!dialog.buttonOk->autoDefault() && !dialog.buttonOk->isDefault());
        QCOMPARE(dialog.spinBox2->value(), 50);
        // The default label of 42 x 30 mm in 600 dpi pixels: 42 / 25.4 x 600 = 992.1 and 30 / 25.4
        // x 600 = 708.7, both cut to whole pixels.
        QCOMPARE(dialog.labelRect(), QRect(0, 0, 992, 708));

        dialog.setLabelSize();
        dialog.comboBox1->setCurrentIndex(1);
        dialog.productSearch();
        QVERIFY(!dialog.labelPicture.isNull());
        dialog.spinBox1->setValue(48);
        // From label 48 the sheet of 50 has 50 - 48 + 1 = 3 cells left; the lower maximum also
        // pulls the value down from 50.
        QCOMPARE(dialog.spinBox2->maximum(), 3);
        QCOMPARE(dialog.spinBox2->value(), 3);
        const QImage sheet = dialog.pixmapLabel2->pixmap().toImage();
        QCOMPARE(sheet.size(), QSize(315, 445));
        QString painted;
        // labelCell() counts from 0, so labels 48 to 50 are indexes 47 to 49. One pixel comes off
        // each side so that a border line does not count as a painted label.
        for (int i = 0; i < 50; ++i)
            painted += cellPainted(sheet, dialog.labelCell(i, sheet.width(), sheet.height()).adjusted(1, 1, -1, -1)) ? 'x' : '.';
        QCOMPARE(painted, QString(47, QLatin1Char('.')) + QStringLiteral("xxx"));

        // The label itself reads back as the item's code.
        if (QrReader::available()) {
            // The label takes 992 x 708 pixels; the larger canvas, filled white, leaves the plain
            // margin a reader needs around a code.
            QImage label(1300, 900, QImage::Format_RGB32);
            label.fill(Qt::white);
            QPainter painter(&label);
            painter.drawPicture(40, 0, dialog.labelPicture);
            painter.end();
            QCOMPARE(QrReader::decode(label), QStringLiteral("6001234567890"));
        }
    }

    // "Show Description" off is stored as 0 and the next dialog opens with it off; the size and
    // page are kept too.
    void settingsKept()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        startDb(db);
        {
            // The inner block destroys this dialog before the next one opens, so the second can
            // take its state from the settings alone.
            BarCodeGui dialog;
            dialog.setLabelSize();
            QVERIFY(dialog.checkBox2->isChecked());
            QVERIFY(!dialog.checkBox1->isChecked());
            // click() acts as the user does and emits clicked(), which setChecked() would not.
            dialog.checkBox2->click();
            dialog.checkBox1->click();
            dialog.spinBox3->setValue(50);
            dialog.spinBox4->setValue(25);
            dialog.comboBox2->setCurrentIndex(1);
            dialog.setPageSize(1);
        }
        QCOMPARE(settings->value(QStringLiteral("/Global/LabelDescShow")).toInt(), 0);
        QCOMPARE(settings->value(QStringLiteral("/Global/LabelPriceShow")).toInt(), 1);
        QCOMPARE(settings->value(QStringLiteral("/Global/LabelWidth")).toInt(), 50);
        QCOMPARE(settings->value(QStringLiteral("/Global/LabelHeight")).toInt(), 25);
        BarCodeGui again;
        QVERIFY(!again.checkBox2->isChecked());
        QVERIFY(again.checkBox1->isChecked());
        QCOMPARE(again.spinBox3->value(), 50);
        QCOMPARE(again.spinBox4->value(), 25);
        QCOMPARE(again.comboBox2->currentIndex(), 1);
        QCOMPARE(again.pixmapLabel2->size(), QSize(324, 419));
        // Opening a dialog must not write the default back over the stored 0.
        QCOMPARE(settings->value(QStringLiteral("/Global/LabelDescShow")).toInt(), 0);
    }

    // The tools panel's loop: shown again after each print, ended by "&Close".
    void runLoop()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        startDb(db);
        int shown = 0;
        seam.dialogAnswer = [&](DialogSeam::Record& r) -> QVariant {
            if (!qobject_cast<BarCodeGui*>(r.object))
                return 0;
            // The answers are 1, 1 and 0: two rounds accepted and a third closed, which makes 3
            // showings.
            return ++shown < 3 ? 1 : 0;
        };
        BarCodeGui::run(nullptr);
        QCOMPARE(shown, 3);
    }

    // One label printed to PDF through the print dialog, rasterised at 600 dpi, reads back as the
    // code; a cancelled print dialog prints nothing.
    void printed()
    {
        if (!QrReader::available() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("zbarimg or pdftoppm is not installed");
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        startDb(db);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        BarCodeGui dialog;
        dialog.setLabelSize();
        dialog.comboBox1->setCurrentIndex(1);
        dialog.checkBox1->click(); // the price shows too
        dialog.spinBox1->setValue(7);
        dialog.spinBox2->setValue(1);

        seam.printAnswer = [](DialogSeam::Record&) { return QVariant(false); };
        dialog.printLabels();
        QVERIFY(!QFile::exists(pdf));

        QString docName;
        seam.printAnswer = [&](DialogSeam::Record& r) -> QVariant {
            // The printer is changed in place: after the answer true, the print goes on with this
            // same object and so ends up in the file.
            docName = r.printer->docName();
            r.printer->setOutputFormat(QPrinter::PdfFormat);
            r.printer->setOutputFileName(pdf);
            return true;
        };
        dialog.printLabels();
        QCOMPARE(docName, QStringLiteral("Orlenda Labels"));
        QVERIFY(QFile::exists(pdf));

        QProcess raster;
        // With -singlefile no page number is added to the name, so the output is exactly the
        // sheet.png read below.
        raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"), QStringLiteral("-mono"),
                                                  QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("sheet"))});
        QVERIFY(raster.waitForFinished(60000));
        // Black and white, as a label printer prints it; a whole A4 sheet at 600 dpi.
        QImageReader::setAllocationLimit(512);
        // Qt counts at least 4 bytes a pixel against the allocation limit, even for a black and
        // white image. 4961 x 7016 pixels come to about 133 MB, so the limit has to be raised
        // before this load.
        QImage sheet(dir.filePath(QStringLiteral("sheet.png")));
        QVERIFY(!sheet.isNull());
        QVERIFY(qAbs(sheet.width() - 4961) <= 3); // A4 (210 mm) at 600 dpi
        // Label 7: second row, second column.
        const QRect cell = dialog.labelCell(6, sheet.width(), sheet.height());
        QVERIFY(cellPainted(sheet, cell.adjusted(4, 4, -4, -4)));
        // The first cell stays empty, which shows that the run began at label 7 and not at the top
        // of the sheet.
        QVERIFY(!cellPainted(sheet, dialog.labelCell(0, sheet.width(), sheet.height()).adjusted(4, 4, -4, -4)));
        QCOMPARE(QrReader::decode(sheet.copy(cell)), QStringLiteral("6001234567890"));
    }
};

CLINOVA_TEST_MAIN(TestBarCodeGui)
#include "tst_barcodegui.moc"

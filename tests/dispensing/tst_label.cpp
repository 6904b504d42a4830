// The dispensing label dialog: its form, the four-line limit of the label text (whatever the
// cursor position), and the label bitmap (size, resolution, rotation, shading, reference line).
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

#include "label.h"
#include "testsupport.h"
#include "utility.h"

namespace {
bool isGrey(QRgb p)
{
    return qRed(p) == 220 && qGreen(p) == 220 && qBlue(p) == 220;
}
bool isWhite(QRgb p)
{
    return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255;
}
// Dark pixels (text) in a rectangle.
int inked(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}
} // namespace

class TestLabel : public QObject
{
    Q_OBJECT

    QSettings* store = nullptr;

private slots:
    void init()
    {
        store = TestSupport::freshSettings();
        settings = store; // the suite's settings store, as a program sets it
    }
    void cleanup()
    {
        settings = nullptr;
        delete store;
        store = nullptr;
    }

    void form()
    {
        Label label;
        QCOMPARE(label.objectName(), QStringLiteral("Label"));
        QCOMPARE(label.windowTitle(), QStringLiteral("Label Printing"));
        QVERIFY(label.width() >= 406 && label.height() >= 221);
        QVERIFY(!label.isModal());
        QVERIFY(!label.windowIcon().isNull());
        QCOMPARE(label.TextLabel1->text(), QStringLiteral("-"));
        QCOMPARE(label.TextLabel4->text(), QStringLiteral("-"));
        QCOMPARE(label.TextLabel1_3->text(), QStringLiteral("FOR ANIMAL USE ONLY"));
        QCOMPARE(label.textLabel1->text(), QStringLiteral("Label(s)"));
        QCOMPARE(label.PushButton1->text(), QStringLiteral("Print"));
        QCOMPARE(label.PushButton2->text(), QStringLiteral("Cancel"));
        QCOMPARE(label.spinBox1->minimum(), 1);
        QCOMPARE(label.spinBox1->maximum(), 99);
        QCOMPARE(label.getNumLabels(), 1);
        QVERIFY(label.TextEdit1->toPlainText().isEmpty());
        QCOMPARE(label.TextEdit1->maximumHeight(), 132);
        QCOMPARE(label.TextEdit1->font().family(), QStringLiteral("Arial"));
        QVERIFY(label.TextEdit1->font().bold());

        Label named(nullptr, "rx");
        QCOMPARE(named.objectName(), QStringLiteral("rx"));

        // Print accepts, Cancel rejects.
        label.show();
        QTimer::singleShot(0, &label, [&] { label.PushButton1->click(); });
        QCOMPARE(label.exec(), 1);
        QTimer::singleShot(0, &label, [&] { label.PushButton2->click(); });
        QCOMPARE(label.exec(), 0);
    }

    void fourLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor"); // -1: at the end
        QTest::addColumn<QString>("expected");
        QTest::newRow("four lines stay") << "one\ntwo\nthree\nfour" << -1 << "one\ntwo\nthree\nfour";
        // The text is set with the cursor at its start: nothing stands before it.
        QTest::newRow("cursor at start") << "one\ntwo\nthree\nfour\nfive" << 0 << "one\ntwo\nthree\nfour";
        QTest::newRow("cursor at end") << "one\ntwo\nthree\nfour\nfive" << -1 << "one\ntwo\nthree\nfour";
        QTest::newRow("cursor in line 2") << "one\ntwo\nthree\nfour\nfive" << 6 << "oneo\nthree\nfour\nfive";
        QTest::newRow("short empty lines") << "\n\n\n\n\n\n" << 0 << "\n\n\n";
    }
    void fourLines()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, expected);
        Label label;
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        {
            const QSignalBlocker quiet(label.TextEdit1);
            label.TextEdit1->setPlainText(text);
        }
        QTextCursor c = label.TextEdit1->textCursor();
        if (cursor < 0)
            c.movePosition(QTextCursor::End);
        else
            c.setPosition(cursor);
        label.TextEdit1->setTextCursor(c);
        label.checkText();
        QCOMPARE(label.TextEdit1->toPlainText(), expected);
        QVERIFY(label.textLines() <= 4);
    }

    void typingAFifthLine()
    {
        Label label;
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        label.TextEdit1->setFocus();
        QTest::keyClicks(label.TextEdit1, QStringLiteral("Take 1 tablet"));
        for (const char* line : {"twice daily", "with food", "for 5 days"}) {
            QTest::keyClick(label.TextEdit1, Qt::Key_Return);
            QTest::keyClicks(label.TextEdit1, QLatin1String(line));
        }
        QCOMPARE(label.textLines(), 4);
        QTest::keyClick(label.TextEdit1, Qt::Key_Return); // a fifth line is taken back
        QTest::keyClicks(label.TextEdit1, QStringLiteral("!"));
        QCOMPARE(label.TextEdit1->toPlainText(), QStringLiteral("Take 1 tablet\ntwice daily\nwith food\nfor 5 days!"));

        // Word wrap counts: one long line wider than the edit is cut back to four laid-out lines.
        QString words;
        for (int i = 0; i < 60; ++i)
            words += QStringLiteral("word%1 ").arg(i);
        label.TextEdit1->setPlainText(words);
        QVERIFY(label.textLines() <= 4);
        QVERIFY(label.TextEdit1->toPlainText().size() < words.size());
        QVERIFY(label.TextEdit1->toPlainText().size() > 3);
    }

    void image_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << 0 << QSize(700, 302);
        QTest::newRow("quarter turn") << 90 << QSize(302, 700);
        QTest::newRow("half turn") << 180 << QSize(700, 302);
    }
    void image()
    {
        QFETCH(int, rotate);
        QFETCH(QSize, size);
        store->setValue(QStringLiteral("/LabelPrinter/Rotate"), rotate);
        Label label;
        label.TextLabel1->setText(QStringLiteral("Riverside Vets"));
        const QImage image = label.createLabelImage(0);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.dotsPerMeterX(), 11850);
        QCOMPARE(image.dotsPerMeterY(), 11850);
        // The heading band's corner: top left unturned, bottom right after a half turn.
        const QPoint band = rotate == 0 ? QPoint(22, 3) : rotate == 180 ? QPoint(700 - 1 - 22, 302 - 1 - 3) : QPoint(302 - 1 - 3, 22);
        QVERIFY(isGrey(image.pixel(band)));
    }

    void geometry()
    {
        // Defaults: heading band 19..698 x 0..89, bottom box from y 244, white strip below 284.
        Label label;
        QImage image = label.createLabelImage(0);
        QVERIFY(isWhite(image.pixel(10, 50)));  // the left offset
        QVERIFY(isGrey(image.pixel(680, 50)));  // the band
        QVERIFY(isWhite(image.pixel(680, 100))); // the box below the band
        QVERIFY(isWhite(image.pixel(680, 270))); // the bottom box unshaded
        QVERIFY(isWhite(image.pixel(680, 295))); // below the frame

        store->setValue(QStringLiteral("/LabelPrinter/BottomShade"), true);
        image = label.createLabelImage(0);
        QVERIFY(isGrey(image.pixel(680, 270)));
        QVERIFY(isWhite(image.pixel(680, 200)));

        store->setValue(QStringLiteral("/LabelPrinter/BottomShade"), false);
        store->setValue(QStringLiteral("/LabelPrinter/TopOffset"), 10);
        store->setValue(QStringLiteral("/LabelPrinter/PixWidth"), 400);
        store->setValue(QStringLiteral("/LabelPrinter/PixHeight"), 200);
        image = label.createLabelImage(0);
        QCOMPARE(image.size(), QSize(400, 200));
        QVERIFY(isWhite(image.pixel(380, 5)));  // the frame moved down
        QVERIFY(isGrey(image.pixel(380, 50)));
    }

    void referenceLine()
    {
        Label label;
        // The footer's second line (" Ref: 4711") lies at the left of the bottom box, below the
        // first line, where "FOR ANIMAL USE ONLY" (centred) does not reach.
        const QRect secondLine(24, 262, 110, 18);
        QCOMPARE(inked(label.createLabelImage(0), secondLine), 0);
        QVERIFY(inked(label.createLabelImage(4711), secondLine) > 20);
        QVERIFY(inked(label.createLabelImage(0), QRect(24, 246, 110, 14)) > 20); // " Dispensed: "
    }
};

CLINOVA_TEST_MAIN(TestLabel)
#include "tst_label.moc"

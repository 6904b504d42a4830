// The specimen form: the wizard (pages, captions, laboratories, settings, buttons, collection
// date), the body map (markers kept in step with the count, drags with either button), the
// compiled-in pictures, the template filling, and the printed sheet read back from a PDF.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWizardPage>

#include "docpictures.h"
#include "sheetsfixture.h"
#include "specimen.h"
#include "specimenindicator.h"
#include "specimensheet.h"
#include "ui_specimen.h"

using namespace ClientDocFixture;
using namespace SheetsFixture;

namespace {
// Runs pdftotext with "-" as its output file, so the text arrives on standard output. The default
// "-layout" keeps words that share a printed line on one text line, which lets lineOf() compare
// vertical positions. Pages are separated by a form feed, which longHistory() splits on.
QString pdfText(const QString& path, const QStringList& options = {QStringLiteral("-layout")})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{path, QStringLiteral("-")});
    // This is false after 30 seconds and also when the program cannot be started. The caller then
    // gets an empty text, so its checks for expected words fail instead of the test hanging.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Asks pdfinfo for its "Pages:" line. mid(6) drops the six characters of "Pages:" and trimmed()
// the padding, so "Pages:          2" gives 2. Without such a line the result is 0, which equals
// none of the expected page counts.
int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), QStringList{path});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The line of the text that holds the words, or -1.
int lineOf(const QStringList& lines, const QString& words)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(words))
            return i;
    return -1;
}

// Ascending stacking order puts the oldest marker first when all share one z value, so at(0) is
// the first marker and at(1) the second. The default order of items() is descending and would turn
// the expected lists round.
QList<QGraphicsItem*> markers(Specimen& wizard)
{
    return wizard.ui->View->canvas()->items(Qt::AscendingOrder);
}

// A marker's pos() is its centre, not its corner: markerCount() checks that the box reaches 5
// units from it on each side.
QList<QPointF> positions(Specimen& wizard)
{
    QList<QPointF> found;
    for (QGraphicsItem* item : markers(wizard))
        found << item->pos();
    return found;
}

// Delivers the event straight to the viewport and returns once it is handled, so a test can check
// the result on the next line. The button is the one that changed, which is NoButton for a move.
// The held set is the state after the event, so a release passes NoButton there while a drag
// passes the pressed button.
void mouse(QWidget* viewport, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}
} // namespace

// Each test that needs a wizard opens its own TestDb and calls start() before constructing the
// Specimen, because the form takes its laboratories, sender details and dates when it is built.
// Tests that print also call answerPrints() before printForm(), so that the print dialog is
// answered by the responder.
class TestSpecimen : public QObject
{
    Q_OBJECT

    Script script;
    // Replaced for each test, which deletes the previous folder. A check that no PDF exists
    // therefore cannot be upset by a file from an earlier test.
    std::unique_ptr<QTemporaryDir> output;
    // Counts the calls of answerPrints() within one test, so that two prints, as in secondPrint(),
    // go to sheet1.pdf and sheet2.pdf.
    int printed = 0;

    // Print dialogs are answered with a PDF file of the output folder (accept true).
    QString answerPrints(bool accept = true)
    {
        // The path is fixed now and returned before anything is printed, so a test can also check
        // that the file was not made.
        const QString path = output->filePath(QStringLiteral("sheet%1.pdf").arg(++printed));
        script.install();
        // The responder runs later, inside printForm(), so the path and the answer are captured by
        // value. The script is reached through this and read only when a dialog opens, which lets
        // panelOperation() set script.dialog after calling answerPrints().
        DialogSeam::setResponder([this, path, accept](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("print")) {
                // The printer is set up even when the answer is a refusal. cancelledPrint() can
                // then look for the file at a known path and show that nothing was written.
                r.printer->setOutputFormat(QPrinter::PdfFormat);
                r.printer->setOutputFileName(path);
                // A fixed paper size keeps the page counts of 1 and 2 independent of the default
                // printer of the machine.
                r.printer->setPageSize(QPageSize(QPageSize::A4));
                return accept;
            }
            // A dialog without a scripted answer gets 0, which is QDialog::Rejected, so it counts
            // as cancelled.
            if (r.kind == QLatin1String("dialog"))
                return script.dialog ? script.dialog(qobject_cast<QDialog*>(r.object)) : 0;
            // Other kinds, such as messages, get an invalid QVariant as their answer. The tests
            // read them afterwards through shown().
            return QVariant();
        });
        return path;
    }

    bool start(TestDb& db, TestDb::Dialect dialect)
    {
        QString why;
        // The qualified name is needed because this member has the same name and would hide the
        // fixture's function. It goes first, since the settings and the SysInfo row changed below
        // belong to what it sets up.
        if (!ClientDocFixture::start(db, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        // The form's dates count from this clock: with 1 March 2027 as today, the last permitted
        // collection date is 31 March 2027.
        Clock::set(QDateTime(QDate(2027, 3, 1), QTime(10, 0)));
        // The template is looked up as share/Clinova/specimen.xml under this folder, so the tests
        // print with the template of the source tree. missingTemplate() overrides the setting
        // after start().
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        settings->setValue(QStringLiteral("/Personal/FullName"), QStringLiteral("Dr A Vos"));
        settings->setValue(QStringLiteral("/Personal/Tel"), QStringLiteral("021 555 1234"));
        settings->setValue(QStringLiteral("/Personal/Fax"), QStringLiteral("021 555 1235"));
        settings->setValue(QStringLiteral("/Personal/Cell"), QStringLiteral("082 555 1236"));
        Q_UNUSED(dialect);
        // There is no WHERE, so every SysInfo row gets these address lines. A failed update makes
        // start() return false, which stops the calling test at its QVERIFY.
        return run(QStringLiteral("UPDATE SysInfo SET ALINE1=?, ALINE3=?, ALINE4=?, ALINE5=?"),
                   {QStringLiteral("Riverside Vets"), QStringLiteral("12 River Road"), QStringLiteral("Rondebosch"),
                    QStringLiteral("7700")});
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a scripted
    // dialog answer from one row does not reach the next.
    void init()
    {
        script = Script();
        output = std::make_unique<QTemporaryDir>();
        printed = 0;
    }
    // Qt Test calls this after a failed test as well, so the fixed date does not stay in force for
    // the test that follows.
    void cleanup()
    {
        release();
        Clock::reset();
    }

    // ---- pictures ----

    void pictures()
    {
        const QImage map = SpecimenIndicator::bodyMap().toImage();
        QCOMPARE(map.size(), QSize(320, 185));
        // Collects the distinct grey levels. Together with the checks for full opacity and equal
        // red, green and blue, this notices a picture that was decoded with colour, transparency
        // or altered shades.
        QSet<int> shades;
        int white = 0;
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x) {
                const QRgb p = map.pixel(x, y);
                QCOMPARE(qAlpha(p), 255);
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
                shades.insert(qRed(p));
                white += qRed(p) == 255;
            }
        QCOMPARE(shades.size(), 17);
        QVERIFY(shades.contains(255));
        QVERIFY(*std::min_element(shades.cbegin(), shades.cend()) < 32); // near black
        // More than half of the 320 x 185 pixels, that is over 29600, must be pure white.
        QVERIFY(white > map.width() * map.height() / 2);

        const QImage tick = SpecimenIndicator::tick().toImage();
        QCOMPARE(tick.size(), QSize(11, 11));
        int black = 0;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const QRgb p = tick.pixel(x, y);
                // Only pure black and pure white are accepted, so a smoothed or scaled tick fails
                // here.
                QVERIFY(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255));
                black += p == qRgb(0, 0, 0);
            }
        // Of the 121 pixels, 9 to 59 must be black: enough to show a mark, too few for a filled or
        // inverted square.
        QVERIFY(black > 8 && black < 60);
    }

    // ---- the wizard ----

    void wizard()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        QVERIFY(laboratory(QStringLiteral("Lab One"), QStringLiteral("PO Box 1"), QStringLiteral("1")));
        QVERIFY(laboratory(QStringLiteral("O'Brien Labs"), QStringLiteral("PO Box 2"), QStringLiteral("2")));
        // The last argument "N" marks a supplier that is not a laboratory. It must stay out of the
        // list checked below.
        QVERIFY(laboratory(QStringLiteral("Hardware"), QStringLiteral("PO Box 3"), QStringLiteral("3"), QStringLiteral("N")));
        Specimen wizard;
        QCOMPARE(wizard.objectName(), QStringLiteral("Specimen"));
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Specimen Submission"));
        QVERIFY(!wizard.isModal());
        QVERIFY(wizard.width() >= 617 && wizard.height() >= 453);
        const Ui::Specimen& ui = *wizard.ui;
        QCOMPARE(wizard.pageIds().size(), 4);
        const char* const names[] = {"page", "page_2", "page_3", "page_4"};
        const char* const titles[] = {"Sender", "Examination Required", "Specimen Information", "History and clinical diagnosis"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(wizard.page(wizard.pageIds().at(i))->objectName(), QLatin1String(names[i]));
            QCOMPARE(wizard.page(wizard.pageIds().at(i))->title(), QLatin1String(titles[i]));
        }
        // The title in the wizard's font at 20 points, bold.
        bool titleShown = false;
        // The label that shows the title is made by the wizard and has no member in ui, so it is
        // searched for by its text. The flag makes the test fail if no such label exists, since
        // the checks in the loop would then be passed over.
        for (QLabel* label : wizard.findChildren<QLabel*>())
            if (label->text() == QLatin1String("Sender")) {
                QCOMPARE(label->font().pointSize(), 20);
                QVERIFY(label->font().bold());
                titleShown = true;
            }
        QVERIFY(titleShown);

        QStringList labs;
        for (int i = 0; i < ui.ComboBox1->count(); ++i)
            labs << ui.ComboBox1->itemText(i);
        // Sorted before comparing, so the test does not depend on the order in which the rows are
        // read.
        labs.sort();
        QCOMPARE(labs, (QStringList{QStringLiteral("Lab One"), QStringLiteral("O'Brien Labs")}));
        QCOMPARE(ui.ComboBox1->currentIndex(), 0);
        QVERIFY(!ui.ComboBox1->isEditable());
        QCOMPARE(ui.LineEdit1->text(), QStringLiteral("Dr A Vos"));
        QCOMPARE(ui.LineEdit2->text(), QStringLiteral("021 555 1234"));
        QCOMPARE(ui.LineEdit3->text(), QStringLiteral("021 555 1235"));
        QCOMPARE(ui.LineEdit4->text(), QStringLiteral("082 555 1236"));
        QCOMPARE(ui.LineEdit5->text(), QString());
        // In a check box text a single ampersand marks the shortcut letter. The doubled one is
        // shown as one "&".
        QCOMPARE(ui.CheckBox2->text(), QStringLiteral("Necropsy (PM) && histopathology"));
        QCOMPARE(ui.CheckBox3->text(), QStringLiteral("Routine avian  / pigeon (PM, HP && culture)"));
        QCOMPARE(ui.CheckBox16->text(), QStringLiteral("Chiamydia"));
        QCOMPARE(ui.GroupBox2->title(), QStringLiteral("Histochemistry"));
        QCOMPARE(ui.GroupBox3->title(), QStringLiteral("PCR Tests"));
        QCOMPARE(ui.CheckBox19->text(), QStringLiteral("Excision tumour biopsy"));
        for (QCheckBox* box : wizard.findChildren<QCheckBox*>())
            QVERIFY(!box->isChecked());
        // Pasted formatting is dropped, so the field holds plain text only.
        QVERIFY(!ui.TextEdit1->acceptRichText());
        QCOMPARE(ui.TextEdit1->maximumHeight(), 60);
        QCOMPARE(ui.SpinBox1->minimum(), 0);
        QCOMPARE(ui.SpinBox1->maximum(), 10);
        QCOMPARE(ui.SpinBox1->value(), 0);
        QCOMPARE(ui.View->minimumSize(), QSize(325, 190));
        QCOMPARE(ui.View->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // The scene is exactly as large as the body map, so a scene position is also a pixel of
        // the picture. secondPrint() relies on this when it reads pixels at marker positions.
        QCOMPARE(ui.View->canvas()->sceneRect(), QRectF(0, 0, 320, 185));
        QVERIFY(markers(wizard).isEmpty());

        // The collection date: today, within today and 30 days on, day before month before year.
        QCOMPARE(ui.DateEdit1->date(), QDate(2027, 3, 1));
        QCOMPARE(ui.DateEdit1->minimumDate(), QDate(2027, 3, 1));
        QCOMPARE(ui.DateEdit1->maximumDate(), QDate(2027, 3, 31));
        // Dates outside the range are moved to the nearer end: 28 February becomes 1 March, and 30
        // April below becomes 31 March.
        ui.DateEdit1->setDate(QDate(2027, 2, 28));
        QCOMPARE(ui.DateEdit1->date(), QDate(2027, 3, 1));
        ui.DateEdit1->setDate(QDate(2027, 4, 30));
        QCOMPARE(ui.DateEdit1->date(), QDate(2027, 3, 31));
        QVERIFY(ui.DateEdit1->displayFormat().startsWith(QLatin1String("dd/MM/yyyy")));
    }

    void withoutLaboratories()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        // With this supplier as the only one added, the list stays empty, and the form must still
        // open without a current laboratory.
        QVERIFY(laboratory(QStringLiteral("Hardware"), QStringLiteral("PO Box 3"), QStringLiteral("3"), QStringLiteral("N")));
        Specimen wizard;
        QCOMPARE(wizard.ui->ComboBox1->count(), 0);
        QCOMPARE(wizard.ui->ComboBox1->currentText(), QString());
    }

    // Finish on the last page only, Next on the others, no Help anywhere.
    void buttons()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        Specimen wizard;
        // The wizard must be on screen: before that no page is current and isVisible() is false
        // for every button.
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        for (int page = 0; page < 4; ++page) {
            QCOMPARE(wizard.currentId(), wizard.pageIds().at(page));
            QCOMPARE(wizard.button(QWizard::FinishButton)->isVisible(), page == 3);
            QCOMPARE(wizard.button(QWizard::NextButton)->isVisible() && wizard.button(QWizard::NextButton)->isEnabled(), page < 3);
            QVERIFY(!wizard.button(QWizard::HelpButton)->isVisible());
            // On the fourth pass this click must change nothing, because the last page has no next
            // one. Finish is then clicked from that same page.
            wizard.button(QWizard::NextButton)->click();
        }
        wizard.button(QWizard::FinishButton)->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
    }

    // ---- markers ----

    void markerCount()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        Specimen wizard;
        QSpinBox* count = wizard.ui->SpinBox1;
        for (int i = 0; i < 3; ++i)
            count->stepUp();
        // Marker n appears at x 10 and y 15 * n, so the first three stand at 15, 30 and 45.
        QCOMPARE(positions(wizard), (QList<QPointF>{{10, 15}, {10, 30}, {10, 45}}));
        for (QGraphicsItem* item : markers(wizard)) {
            auto* marker = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
            QVERIFY(marker && marker->isVisible());
            // The ellipse is drawn around its position, from -5 to +5 each way. A pen would widen
            // the bounding box beyond 10 x 10, so this comparison also depends on there being
            // none.
            QCOMPARE(marker->sceneBoundingRect(), QRectF(marker->pos() - QPointF(5, 5), QSizeF(10, 10)));
            QCOMPARE(marker->brush().color(), QColor(Qt::red));
            QCOMPARE(marker->pen().style(), Qt::NoPen);
        }
        // Lowering the count removes the newest marker and leaves the earlier ones where they are.
        count->stepDown();
        QCOMPARE(positions(wizard), (QList<QPointF>{{10, 15}, {10, 30}}));
        // Typed values jump: as many markers as the count, never fewer than none.
        count->setValue(7);
        QCOMPARE(markers(wizard).size(), 7);
        // The seventh marker stands at 7 * 15 = 105. The tenth comes to 150, still inside the
        // picture height of 185.
        QCOMPARE(positions(wizard).last(), QPointF(10, 105));
        count->setValue(10);
        QCOMPARE(positions(wizard).last(), QPointF(10, 150));
        count->setValue(1);
        QCOMPARE(positions(wizard), (QList<QPointF>{{10, 15}}));
        count->setValue(0);
        QVERIFY(markers(wizard).isEmpty());
        count->setValue(12); // beyond the range: the spin box keeps 10
        QCOMPARE(markers(wizard).size(), 10);
    }

    void drag_data()
    {
        // Qt::MouseButton travels through the data table as an int, and drag() casts it back.
        QTest::addColumn<int>("button");
        QTest::newRow("left button") << int(Qt::LeftButton);
        QTest::newRow("right button") << int(Qt::RightButton);
        QTest::newRow("middle button") << int(Qt::MiddleButton);
    }
    // A press on a marker holds it; each move with the button held drags it exactly as far.
    void drag()
    {
        QFETCH(int, button);
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        Specimen wizard;
        wizard.ui->SpinBox1->setValue(2);
        wizard.show();
        // The view is on the third page. Two steps bring it on screen, so that it has its real
        // size when scene points are mapped to the viewport.
        wizard.next();
        wizard.next();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        SpecimenIndicator* view = wizard.ui->View;
        QWidget* viewport = view->viewport();
        // The second marker's centre is (10, 30) and its box reaches 5 units each way, so an
        // offset of (3, 4) is still inside. Pressing off centre shows that a marker moves by the
        // distance dragged and does not jump to the pointer.
        const QPoint start = view->mapFromScene(QPointF(10, 30)) + QPoint(3, 4); // inside the second marker's box
        const auto b = Qt::MouseButton(button);
        mouse(viewport, QEvent::MouseButtonPress, start, b, b);
        QVERIFY(view->heldMarker == markers(wizard).at(1));
        mouse(viewport, QEvent::MouseMove, start + QPoint(10, 2), Qt::NoButton, b);
        // Both offsets count from the press. The marker must end at (10 + 30, 30 + 12) = (40, 42).
        // If every move added its whole distance from the press, it would end at (50, 44).
        mouse(viewport, QEvent::MouseMove, start + QPoint(30, 12), Qt::NoButton, b);
        mouse(viewport, QEvent::MouseButtonRelease, start + QPoint(30, 12), b, Qt::NoButton);
        QCOMPARE(positions(wizard), (QList<QPointF>{{10, 15}, {40, 42}}));
        // After the release a move without a button drags nothing.
        mouse(viewport, QEvent::MouseMove, start + QPoint(60, 60), Qt::NoButton, Qt::NoButton);
        QCOMPARE(positions(wizard).at(1), QPointF(40, 42));
        // The edge of a marker's box counts as the marker.
        const QPoint corner = view->mapFromScene(QPointF(15, 20));
        // Makes sure the mapping is exact, without scaling or rounding, so that the press below
        // lands on the corner itself. That point is the first marker's centre (10, 15) plus 5 each
        // way. It lies outside the drawn circle, so the box decides what is hit.
        QCOMPARE(view->mapToScene(corner), QPointF(15, 20));
        mouse(viewport, QEvent::MouseButtonPress, corner, b, b);
        QVERIFY(view->heldMarker == markers(wizard).at(0));
    }

    // A press on the bare picture holds nothing; moving then moves nothing.
    void pressOnPicture()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        Specimen wizard;
        wizard.ui->SpinBox1->setValue(1);
        wizard.show();
        wizard.next();
        wizard.next();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QWidget* viewport = wizard.ui->View->viewport();
        // The only marker is at (10, 15), far from this point.
        const QPoint bare = wizard.ui->View->mapFromScene(QPointF(200, 100));
        mouse(viewport, QEvent::MouseButtonPress, bare, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!wizard.ui->View->heldMarker);
        mouse(viewport, QEvent::MouseMove, bare + QPoint(30, 12), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(positions(wizard), (QList<QPointF>{{10, 15}}));
        // A held marker that the count removes is let go.
        mouse(viewport, QEvent::MouseButtonPress, wizard.ui->View->mapFromScene(QPointF(10, 15)), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(wizard.ui->View->heldMarker);
        wizard.ui->SpinBox1->setValue(0);
        // The view must forget the marker when the count removes it. Otherwise the move that
        // follows would act on an item that is no longer there.
        QVERIFY(!wizard.ui->View->heldMarker);
        mouse(viewport, QEvent::MouseMove, bare, Qt::NoButton, Qt::LeftButton);
    }

    // ---- filling ----

    void fill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        // T1 is the beginning of T10, so a placeholder has to be matched as a whole name between
        // its dollars.
        QTest::newRow("T1 and T10") << "[$T1$][$T10$]" << "[one][ten]";
        QTest::newRow("twice") << "$Name$ and $Name$" << "Rex and Rex";
        QTest::newRow("unknown stays") << "$Unknown$ $T1$" << "$Unknown$ one";
        // The dollar after Unknown must remain free to open the next placeholder. "$Unknown" is
        // kept as it stands, and "$T1$" is then found and becomes "one".
        QTest::newRow("unknown next to a placeholder") << "$Unknown$T1$" << "$Unknownone";
        QTest::newRow("case counts") << "$name$" << "$name$";
        QTest::newRow("lone dollar") << "R$ 5 $T1$ $" << "R$ 5 one $";
        // The value of Ref looks like a placeholder itself. It must come out as typed, so the text
        // is filled in one pass: replacing name after name could turn it into "long story".
        QTest::newRow("value not read again") << "$Ref$ $History$" << "$History$ long story";
        // A known name with an empty value disappears, whereas an unknown name stays in the text.
        QTest::newRow("empty value") << "[$Empty$]" << "[]";
    }
    void fill()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        // A QHash has no fixed order, so the expected results must not depend on which name is
        // handled first.
        const QHash<QString, QString> values{{QStringLiteral("T1"), QStringLiteral("one")},
                                             {QStringLiteral("T10"), QStringLiteral("ten")},
                                             {QStringLiteral("Name"), QStringLiteral("Rex")},
                                             {QStringLiteral("Ref"), QStringLiteral("$History$")},
                                             {QStringLiteral("History"), QStringLiteral("long story")},
                                             {QStringLiteral("Empty"), QString()}};
        QCOMPARE(SpecimenSheet::fill(text, values), filled);
    }

    void values()
    {
        QCOMPARE(SpecimenSheet::text(QStringLiteral("Smith & <Co> \"x\"")), QStringLiteral("Smith &amp; &lt;Co&gt; &quot;x&quot;"));
        // Both kinds of line end become a single <br>. The escaping must not touch these breaks,
        // while a "<" typed in the address is escaped.
        QCOMPARE(SpecimenSheet::address(QStringLiteral("PO Box 1\r\n<Town>\n7700")), QStringLiteral("PO Box 1<br>&lt;Town&gt;<br>7700"));
        // The image source is the name under which the tick is found in DocPictures, as print()
        // checks.
        QCOMPARE(SpecimenSheet::tick(true), QStringLiteral("<img src=\"tic\">"));
        QCOMPARE(SpecimenSheet::tick(false), QString());
        QCOMPARE(SpecimenSheet::templatePath(), TestSupport::sourcePath(QStringLiteral("share/Clinova/specimen.xml")));
    }

    // Every placeholder of the installed template is one the sheet fills.
    void installedTemplate()
    {
        QFile file(TestSupport::sourcePath(QStringLiteral("share/Clinova/specimen.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QSet<QString> used;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\$([A-Za-z0-9]+)\\$")).globalMatch(text);
        while (it.hasNext())
            used.insert(it.next().captured(1));
        // This table is kept by hand. The sets must be equal, so a placeholder that is added to or
        // removed from the template fails here until the table follows.
        QSet<QString> table{"SupAddr", "SupTel", "SupFax", "Clinic", "Vet", "Addr", "Tel", "Fax", "Cell", "Ref", "Surname",
                            "Initials", "Title", "ClientAddr", "ClientTel", "Name", "Breed", "Species", "Sex", "Bday",
                            "Specimens", "Count", "Collect", "Site", "History", "Excision"};
        // T1 to T20 join the 26 names above, 46 in all.
        for (int i = 1; i <= 20; ++i)
            table.insert(QStringLiteral("T%1").arg(i));
        QCOMPARE(used, table);
        QVERIFY(text.contains(QLatin1String("<img src=\"Image\"")));
    }

    // ---- the printed sheet ----

    void print_data() { addDialectRows(); }
    void print()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db, TestDb::Dialect(dialect)));
        // A second laboratory with another address, so the sheet has to look up the chosen one and
        // cannot simply take the first row.
        QVERIFY(laboratory(QStringLiteral("Lab One"), QStringLiteral("nowhere"), QStringLiteral("011 000 0001")));
        // The apostrophe tests the lookup by name in SQL, and "&", "<" and ">" test the escaping
        // for the printed page. The line breaks must give separate address lines.
        QVERIFY(laboratory(QStringLiteral("O'Brien & <Sons> Labs"), QStringLiteral("Private Bag X1\nOnderstepoort\n0110"),
                           QStringLiteral("012 529 8000")));
        QVERIFY(client(QStringLiteral("PO Box 1\n7700 Rondebosch")));
        QVERIFY(patient(QStringLiteral("Rex"), QStringLiteral("Male")));
        // The client and patient on the sheet are the ones set here. printWithoutRows() sets -1
        // for both and gets empty fields.
        utils->setDetails(account, pet);
        const QString pdf = answerPrints();
        Specimen wizard;
        const Ui::Specimen& ui = *wizard.ui;
        // Found by its text, because the order of the laboratories in the list is not fixed.
        ui.ComboBox1->setCurrentIndex(ui.ComboBox1->findText(QStringLiteral("O'Brien & <Sons> Labs")));
        ui.LineEdit5->setText(QStringLiteral("REF-<7> & co"));
        ui.CheckBox1->setChecked(true);
        ui.CheckBox19->setChecked(true);
        ui.LineEdit6->setText(QStringLiteral("Cytology"));
        ui.TextEdit2->setPlainText(QStringLiteral("Skin mass in formalin"));
        ui.TextEdit3->setPlainText(QStringLiteral("Left flank"));
        ui.TextEdit4->setPlainText(QStringLiteral("Mass noticed two weeks ago."));
        ui.SpinBox1->setValue(3);
        // Lies between 1 and 31 March, so the field keeps it, and it is printed as 05.03.2027.
        ui.DateEdit1->setDate(QDate(2027, 3, 5));
        wizard.printForm();

        QCOMPARE(shown(QStringLiteral("print")).size(), 1);
        QVERIFY2(QFileInfo::exists(pdf), "no PDF printed");
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The laboratory's name and its three address lines, each on a line of its own.
        const int name = lineOf(lines, QStringLiteral("O'Brien & <Sons> Labs"));
        const int bag = lineOf(lines, QStringLiteral("Private Bag X1"));
        const int town = lineOf(lines, QStringLiteral("Onderstepoort"));
        const int code = lineOf(lines, QStringLiteral("0110"));
        // lineOf() gives -1 for missing words. As the name must be found and each number must be
        // larger than the one before, this also proves that all four are present and on different
        // lines.
        QVERIFY2(name >= 0 && name < bag && bag < town && town < code, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Tel: 012 529 8000")));
        QVERIFY(text.contains(QStringLiteral("Riverside Vets")));
        QVERIFY(text.contains(QStringLiteral("Dr A Vos")));
        QVERIFY(text.contains(QStringLiteral("Vet's reference: REF-<7> & co")));
        QVERIFY(text.contains(QStringLiteral("Mrs J Smith & <Co>")));
        QVERIFY(lineOf(lines, QStringLiteral("PO Box 1")) < lineOf(lines, QStringLiteral("7700 Rondebosch")));
        QVERIFY(text.contains(QStringLiteral("Name: Rex")));
        QVERIFY(text.contains(QStringLiteral("Born: 2019-05-01")));
        QVERIFY(text.contains(QStringLiteral("Number of specimens: 3")));
        QVERIFY(text.contains(QStringLiteral("Collected on: 05.03.2027")));
        QVERIFY(text.contains(QStringLiteral("Other: Cytology")));
        QVERIFY(text.contains(QStringLiteral("Mass noticed two weeks ago.")));
        // A dollar left on the page would be a placeholder that was not filled.
        QVERIFY(!text.contains(QLatin1Char('$')));
        // The page number under the lower right corner.
        QVERIFY2(lines.size() > 2 && text.trimmed().endsWith(QLatin1Char('1')), qPrintable(text.right(200)));
        QVERIFY(DocPictures::contains(QStringLiteral("Image")) && DocPictures::contains(QStringLiteral("tic")));
        // Printing the sheet does not store a row in Documents.
        QVERIFY(count(QStringLiteral("Documents")) == 0);
    }

    // Without a laboratory, client or patient the placeholders of those rows are empty and
    // the sheet still prints.
    void printWithoutRows()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        // With these numbers no client or patient row is found.
        utils->setDetails(-1, -1);
        const QString pdf = answerPrints();
        Specimen wizard;
        wizard.printForm();
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Specimen Submission")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Tel: \n")) || text.contains(QStringLiteral("Tel:\n")) || text.contains(QStringLiteral("Tel: ")));
        QVERIFY(text.contains(QStringLiteral("Number of specimens: 0")));
        QVERIFY(!text.contains(QLatin1Char('$')));
    }

    // A history longer than a page goes on, numbered "1" and "2".
    void longHistory()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        const QString pdf = answerPrints();
        Specimen wizard;
        QStringList history;
        // Chosen to be too long for one page and short enough for two. The numbered lines show
        // which part landed where.
        for (int i = 1; i <= 220; ++i)
            history << QStringLiteral("Observation %1 of the history.").arg(i);
        wizard.ui->TextEdit4->setPlainText(history.join(QLatin1Char('\n')));
        wizard.printForm();
        QCOMPARE(pdfPages(pdf), 2);
        // pdftotext may write a form feed after the last page too, which gives an extra empty
        // part. That is why at least two parts are asked for and not exactly two.
        const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
        QVERIFY(pages.size() >= 2);
        QVERIFY2(pages.at(0).trimmed().endsWith(QLatin1Char('1')), qPrintable(pages.at(0).right(100)));
        QVERIFY2(pages.at(1).trimmed().endsWith(QLatin1Char('2')), qPrintable(pages.at(1).right(100)));
        // The word "of" belongs to the search, since "Observation 1" alone would also match 10 or
        // 100.
        QVERIFY(pages.at(0).contains(QStringLiteral("Observation 1 of")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Observation 220 of")));
    }

    // The second print shows the markers where the operator moved them; the picture is the
    // same one.
    void secondPrint()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        Specimen wizard;
        wizard.ui->SpinBox1->setValue(1);
        answerPrints();
        wizard.printForm();
        // Holds the picture of the first print. The same name gives the picture of the second
        // print further down, so each has to be read right after its own print.
        QImage first = DocPictures::image(QStringLiteral("Image"));
        QCOMPARE(first.size(), QSize(320, 185));
        QCOMPARE(QColor(first.pixel(10, 15)), QColor(Qt::red));
        QVERIFY(QColor(first.pixel(200, 100)) != QColor(Qt::red));
        // Moves the item directly, which stands for a drag by the operator.
        markers(wizard).first()->setPos(200, 100);
        answerPrints();
        wizard.printForm();
        const QImage second = DocPictures::image(QStringLiteral("Image"));
        QCOMPARE(QColor(second.pixel(200, 100)), QColor(Qt::red));
        // The old place must show the body map again, so the second picture is not painted over
        // the first.
        QVERIFY(QColor(second.pixel(10, 15)) != QColor(Qt::red));
        // This pixel is far from both marker positions and must equal the plain body map.
        QCOMPARE(second.pixel(300, 5), SpecimenIndicator::bodyMap().toImage().pixel(300, 5));
    }

    void missingTemplate()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        QTemporaryDir install;
        // Set after start(), which points the setting at the source tree. The new folder is empty,
        // so it holds no template.
        settings->setValue(QStringLiteral("/Global/InstallDir"), install.path());
        const QString pdf = answerPrints();
        Specimen wizard;
        wizard.printForm();
        const QList<DialogSeam::Record> messages = shown(QStringLiteral("message"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().icon, QMessageBox::Warning);
        QCOMPARE(messages.first().caption, QStringLiteral("Print Specimen Sheet"));
        QCOMPARE(messages.first().text, QStringLiteral("System specimen file\n%1/share/Clinova/specimen.xml\nnot located, print aborted")
                                            .arg(install.path()));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void cancelledPrint()
    {
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        QVERIFY(run(QStringLiteral("DROP TABLE Supply"))); // would show an error if it were read
        const QString pdf = answerPrints(false);
        Specimen wizard;
        wizard.printForm();
        // The print dialog is the only entry. An error message about the dropped table would be a
        // second one, so nothing is read from Supply before the print is accepted.
        QCOMPARE(DialogSeam::history().size(), 1);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void failingStatement_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement");
        QTest::newRow("laboratory") << "Supply" << "SELECT PostalAddr, Tel, Fax from Supply";
        QTest::newRow("client") << "Owner" << "SELECT Surname, Initials, Title, PostalAddr, TelWork FROM Owner";
        QTest::newRow("patient") << "Patient" << "SELECT Name, Breed, Species, Sex, BirthDay FROM Patient";
    }
    void failingStatement()
    {
        QFETCH(QString, table);
        QFETCH(QString, statement);
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        const QString pdf = answerPrints();
        Specimen wizard;
        // Dropped only after the wizard is built, because the form reads Supply to fill its list.
        // The failure then comes from the statement that the print runs.
        QVERIFY(run(QStringLiteral("DROP TABLE ") + table));
        wizard.printForm();
        const QList<DialogSeam::Record> messages = shown(QStringLiteral("message"));
        // Exactly one message: the first failing statement ends the print, although the dialog was
        // accepted, and no file is left behind.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().text.contains(statement), qPrintable(messages.first().text));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // The tools panel's operation: Finish prints, Cancel prints nothing.
    void panelOperation_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("Finish") << int(QDialog::Accepted);
        QTest::newRow("Cancel") << int(QDialog::Rejected);
    }
    void panelOperation()
    {
        QFETCH(int, result);
        TestDb db;
        QVERIFY(start(db, TestDb::SQLite));
        const QString pdf = answerPrints();
        // Answers only for a Specimen dialog. Any other dialog gets -1, which is neither Accepted
        // nor Rejected.
        script.dialog = [result](QDialog* d) { return qobject_cast<Specimen*>(d) ? result : -1; };
        utils->printSpecimenForm();
        QCOMPARE(shown(QStringLiteral("dialog")).size(), 1);
        QCOMPARE(shown(QStringLiteral("dialog")).first().caption, QStringLiteral("Specimen Submission"));
        // Only Finish may lead to the print dialog. After Cancel it must not even open.
        QCOMPARE(shown(QStringLiteral("print")).size(), result == QDialog::Accepted ? 1 : 0);
        QCOMPARE(QFileInfo::exists(pdf), result == QDialog::Accepted);
    }
};

// Supplies the main function. The class with Q_OBJECT is defined in this .cpp, so its meta-object
// code has to be included after it.
CLINOVA_TEST_MAIN(TestSpecimen)
#include "tst_specimen.moc"

// The images page on each dialect: what a reload lists for the selection, the thumbnails and
// their sizes, the sliders, the new-picture buttons with their refusals and chart backgrounds,
// and opening a picture.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTextEdit>

#include "clock.h"
#include "image.h"
#include "imagemarker.h"
#include "imager.h"
#include "imagerecords.h"
#include "imageview.h"
#include "imagingfixture.h"

using namespace ClientDocFixture;
using namespace ImagingFixture;

namespace {
// Stores a record whose thumbnail is the picture, without blob chunks of interest.
int addRecord(QChar kind, int account, int pet, const QImage& thumbnail, const QString& date = QStringLiteral("2024-01-02"))
{
    // Needs the patient in the database when account is 0, because the client is looked up there:
    // pet 50 gives account 5. The same encoded picture serves as thumbnail and full image. Returns
    // the new record's id, or -1 when the store did not commit.
    ImageRecords::NewPicture picture;
    picture.kind = kind;
    // A patient's picture (account 0 here) is stored from the page of the patient's client.
    picture.account
        = account > 0 ? account : value(QStringLiteral("SELECT AccountNumber FROM Patient WHERE PetNumber=?"), {pet}).toInt();
    picture.pet = pet;
    picture.date = date;
    picture.thumbnail = utils->encodeImage(thumbnail, 32);
    picture.full = utils->encodeImage(thumbnail, 32);
    qint64 id = -1;
    if (!ImageRecords::store(picture, &id).committed())
        return -1;
    return int(id);
}

QImage shownPicture(const Image::Kind& k)
{
    // Asks the icon for the size the button shows, so the result is what the user sees. A button
    // without an icon gives a null image.
    return k.thumbnail->icon().pixmap(k.thumbnail->iconSize()).toImage();
}

QColor shownColour(const Image::Kind& k)
{
    // The centre pixel stands for the whole picture. An invalid colour means there was no picture.
    // QColor built from a pixel drops the alpha value, so a transparent picture has to be tested
    // with isBlank.
    const QImage picture = shownPicture(k);
    return picture.isNull() ? QColor() : QColor(picture.pixel(picture.width() / 2, picture.height() / 2));
}

bool isBlank(const Image::Kind& k)
{
    // A kind without records shows a fully transparent 100x77 picture, which differs from the null
    // icon left by a thumbnail that cannot be decoded.
    const QImage picture = shownPicture(k);
    return picture.size() == QSize(100, 77) && qAlpha(picture.pixel(50, 38)) == 0;
}

QList<ImageView*> viewers()
{
    // Viewers open as separate windows and the page hands out no pointer to them, so they are
    // looked up among the application's top-level widgets.
    QList<ImageView*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<ImageView*>(w))
            found << v;
    return found;
}
} // namespace

class TestImagePage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir install;

private slots:
    // Fixes the clock before every test and data row. New pictures take their date from it, which
    // is why acceptStoresAndReloads expects 2024-03-05.
    void init() { Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 30))); }
    void cleanup()
    {
        // A failed check leaves its test at once, so viewers are removed here and not at the end
        // of the test that opened them. The list is complete before the first deletion, so
        // deleting does not disturb the search.
        qDeleteAll(viewers());
        release();
        Clock::reset();
    }

    void layout()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        // The font size has to be in the settings before the page is built, because the checks
        // follow directly on the constructor.
        settings->setValue(QStringLiteral("/Admin/TitleFontSize"), 12);
        Image page;
        QCOMPARE(page.font().pointSize(), 12);
        QCOMPARE(page.font().weight(), int(QFont::Bold));
        QStringList groups;
        // Children come in the order they were created, so the comparison fixes the order of the
        // groups as well as their titles. Boxes nested deeper are left out.
        for (QGroupBox* box : page.findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
            groups << box->title();
        QCOMPARE(groups, (QStringList{QStringLiteral("New Image"), QStringLiteral("XRays"), QStringLiteral("Lesions"),
                                      QStringLiteral("Photo's"), QStringLiteral("Dental"), QStringLiteral("Client")}));
        QStringList buttons;
        for (QPushButton* b : page.newGroup->findChildren<QPushButton*>())
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{QStringLiteral("XRay"), QStringLiteral("Lesion"), QStringLiteral("Photo"),
                                       QStringLiteral("Dental"), QStringLiteral("Client")}));
    }

    // Three x-rays of the patient, two pictures of the client; another patient's photo,
    // another client's picture and an unknown kind are not listed.
    void listing_data() { addDialectRows(); }
    void listing()
    {
        QFETCH(int, dialect);
        TestDb db;
        IMAGING_START(db, TestDb::Dialect(dialect));
        // The records of different kinds and owners are stored interleaved, so a listing that
        // ignored kind, patient or client would show a wrong count or a wrong last picture. The
        // colours tell the records apart.
        const int x1 = addRecord(QLatin1Char('X'), 0, 50, filled(100, 77, Qt::red), QStringLiteral("2024-01-01"));
        addRecord(QLatin1Char('O'), 5, 0, filled(100, 77, Qt::cyan));
        addRecord(QLatin1Char('X'), 0, 50, filled(100, 77, Qt::green), QStringLiteral("2024-01-02"));
        addRecord(QLatin1Char('P'), 0, 51, filled(100, 77, Qt::yellow));
        addRecord(QLatin1Char('O'), 6, 0, filled(100, 77, Qt::magenta));
        addRecord(QLatin1Char('Z'), 0, 50, filled(100, 77, Qt::black));
        const int x3 = addRecord(QLatin1Char('X'), 0, 50, filled(100, 77, Qt::blue), QStringLiteral("2024-01-03"));
        const int o2 = addRecord(QLatin1Char('O'), 5, 0, filled(100, 77, Qt::darkGreen), QStringLiteral("2024-02-01"));
        QVERIFY(x1 > 0 && x3 > 0 && o2 > 0);
        // The selection has to be set before the page is built: the constructor already loads the
        // listing, and the first checks run without a call of update().
        utils->setDetails(5, 50);
        Image page;
        QVERIFY2(shown().isEmpty(), qPrintable(shown().value(0).text));

        // This is a copy. Its widget pointers stay valid and follow the page, but its ids are a
        // snapshot, so the kind must be fetched again after a reload.
        const Image::Kind xray = page.kindAt(QLatin1Char('X'));
        QCOMPARE(xray.slider->minimum(), 0);
        // Slider positions are indexes into ids: three records give 0 to 2, and a load selects the
        // last one, the newest here.
        QCOMPARE(xray.slider->maximum(), 2);
        QCOMPARE(xray.slider->value(), 2);
        QCOMPARE(xray.ids.size(), 3);
        QCOMPARE(xray.ids.last(), x3);
        QCOMPARE(shownColour(xray), QColor(Qt::blue));
        QCOMPARE(xray.date->text(), QStringLiteral("2024-01-03"));
        // Moving the slider changes picture and date at once, without a reload: position 0 is the
        // red picture of 2024-01-01.
        xray.slider->setValue(0);
        QCOMPARE(shownColour(xray), QColor(Qt::red));
        QCOMPARE(xray.date->text(), QStringLiteral("2024-01-01"));

        const Image::Kind client = page.kindAt(QLatin1Char('O'));
        QCOMPARE(client.ids.size(), 2);
        QCOMPARE(client.slider->value(), 1);
        QCOMPARE(client.ids.last(), o2);
        QCOMPARE(shownColour(client), QColor(Qt::darkGreen));
        QCOMPARE(client.date->text(), QStringLiteral("2024-02-01"));

        for (const QChar letter : {QLatin1Char('P'), QLatin1Char('L'), QLatin1Char('D')}) {
            const Image::Kind k = page.kindAt(letter);
            QVERIFY(k.ids.isEmpty());
            // An empty kind has its slider at -1, since 0 would already be the index of a first
            // record.
            QCOMPARE(k.slider->value(), -1);
            QVERIFY(isBlank(k));
            QCOMPARE(k.date->text(), QString());
        }

        // A reload follows the selection: the other patient's photo only, and the client's pictures.
        utils->setDetails(5, 51);
        // This update() reads the listing again for the current selection; it is more than the
        // repaint of QWidget's function of that name.
        page.update();
        QVERIFY(page.kindAt(QLatin1Char('X')).ids.isEmpty());
        QCOMPARE(page.kindAt(QLatin1Char('X')).slider->value(), -1);
        QVERIFY(isBlank(page.kindAt(QLatin1Char('X'))));
        QCOMPARE(page.kindAt(QLatin1Char('P')).ids.size(), 1);
        QCOMPARE(page.kindAt(QLatin1Char('O')).ids.size(), 2);

        // Patient 0 is no patient: only this client's pictures, not every client's.
        utils->setDetails(6, 0);
        // Client pictures are stored with patient 0. Matching on that number would list three of
        // them, two of client 5 and one of client 6; one is expected.
        page.update();
        QCOMPARE(page.kindAt(QLatin1Char('O')).ids.size(), 1);
        QCOMPARE(shownColour(page.kindAt(QLatin1Char('O'))), QColor(Qt::magenta));
        QVERIFY(page.kindAt(QLatin1Char('X')).ids.isEmpty());
        utils->setDetails(5, -1);
        page.update();
        QCOMPARE(page.kindAt(QLatin1Char('O')).ids.size(), 2);
        QVERIFY(page.kindAt(QLatin1Char('X')).ids.isEmpty());
        QVERIFY(shown().isEmpty());
    }

    // No client: every group blank at -1 and no statement runs (the table is gone, and no
    // error is shown).
    void noClient()
    {
        TestDb db;
        IMAGING_START(db, TestDb::SQLite);
        addRecord(QLatin1Char('X'), 0, 50, filled(100, 77, Qt::red));
        utils->setDetails(5, 50);
        Image page;
        // A single record gives position 0, which shows that the page was filled before the
        // selection is taken away.
        QCOMPARE(page.kindAt(QLatin1Char('X')).slider->value(), 0);
        // Without the table any listing statement would fail and show a message, so an empty
        // dialog history proves that none was run.
        QVERIFY(run(QStringLiteral("DROP TABLE Images")));
        utils->setDetails(-1, -1);
        DialogSeam::clearHistory();
        page.update();
        QVERIFY(DialogSeam::history().isEmpty());
        for (const QChar letter : Image::kinds()) {
            const Image::Kind k = page.kindAt(letter);
            QCOMPARE(k.slider->minimum(), -1);
            QCOMPARE(k.slider->value(), -1);
            QVERIFY(k.ids.isEmpty());
            QVERIFY(isBlank(k));
            QCOMPARE(k.date->text(), QString());
        }
        // With the selection back, the failing listing is reported once and the page stays empty.
        utils->setDetails(5, 50);
        page.update();
        // One message for the whole reload, although five kinds are filled from it.
        QCOMPARE(shown().size(), 1);
        QVERIFY(page.kindAt(QLatin1Char('X')).ids.isEmpty());
    }

    void shownSizes_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("shown");
        // The height is brought to 77 and the width follows: 100 * 77 / 60 = 128.3, cut to 128.
        // The two other rows already have that height and stay as they are.
        QTest::newRow("100x60") << QSize(100, 60) << QSize(128, 77);
        QTest::newRow("50x77") << QSize(50, 77) << QSize(50, 77);
        QTest::newRow("100x77") << QSize(100, 77) << QSize(100, 77);
    }
    void shownSizes()
    {
        QFETCH(QSize, stored);
        // Within this test the name hides the helper shown() that lists dialogs.
        QFETCH(QSize, shown);
        TestDb db;
        IMAGING_START(db, TestDb::SQLite);
        addRecord(QLatin1Char('L'), 0, 50, filled(stored.width(), stored.height(), Qt::red));
        utils->setDetails(5, 50);
        Image page;
        const Image::Kind lesion = page.kindAt(QLatin1Char('L'));
        QCOMPARE(lesion.thumbnail->iconSize(), shown);
        // The icon size alone would not be enough: an icon does not enlarge its pixmap, so this
        // check shows that the picture itself was scaled up.
        QCOMPARE(shownPicture(lesion).size(), shown);
    }

    // A thumbnail that does not decode: no picture, the date still shown.
    void brokenThumbnail()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        // Written with plain SQL because addRecord would encode a real picture and needs an
        // existing patient. The row has account 0 and is still found for client 5, so patient
        // pictures are matched by the patient number.
        QVERIFY(run(QStringLiteral("INSERT INTO Images (PetNumber, ImageType, Image, AccountNumber, Remarks, DateDone) "
                                   "VALUES (50, 'D', 'not a picture', 0, '', '2024-01-09')")));
        utils->setDetails(5, 50);
        Image page;
        const Image::Kind dental = page.kindAt(QLatin1Char('D'));
        QVERIFY(dental.thumbnail->icon().isNull());
        QCOMPARE(dental.date->text(), QStringLiteral("2024-01-09"));
    }

    // The patient kinds refuse without a patient (also patient 0), the client picture without
    // a client; no dialog opens.
    void refusals_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("pet");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString patient = QStringLiteral("You have not selected a valid new patient. Try again.");
        QTest::newRow("xray") << "newXray" << 5 << -1 << "New XRay" << patient;
        QTest::newRow("photo") << "newPhoto" << 5 << -1 << "New Photo" << patient;
        QTest::newRow("lesion") << "newLesion" << 5 << -1 << "New Lesion" << patient;
        QTest::newRow("dental") << "newDental" << 5 << -1 << "New Dental" << patient;
        QTest::newRow("xray pet 0") << "newXray" << 5 << 0 << "New XRay" << patient;
        // Here the missing client is the reason. The other rows have client 5 selected and are
        // refused for the patient alone.
        QTest::newRow("client") << "newClient" << -1 << -1 << "New Client" << "You have not selected a valid client.";
    }
    void refusals()
    {
        QFETCH(QString, slot);
        QFETCH(int, account);
        QFETCH(int, pet);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        utils->setDetails(account, pet);
        Image page;
        DialogSeam::clearHistory();
        // The slot is called by name, so a renamed slot is noticed when the test runs and not by
        // the compiler; invokeMethod then returns false.
        QVERIFY(QMetaObject::invokeMethod(&page, slot.toLatin1().constData()));
        // Exactly one dialog, the warning: the picture dialog must not open behind it.
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("message"));
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
        QCOMPARE(DialogSeam::last().caption, title);
        QCOMPARE(DialogSeam::last().text, text);
        QCOMPARE(count(QStringLiteral("Images")), 0);
    }

    // The chart backgrounds: the species' dental chart, the lesion chart, and a species that is
    // no plain file name gives none.
    void chartBackgrounds_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("species");
        QTest::addColumn<QSize>("canvas");
        // The 600x400 chart is scaled like a loaded file: width 1200, height 400 * 1200 / 600 =
        // 800.
        QTest::newRow("canine dental") << "newDental" << "Canine" << QSize(1200, 800);
        QTest::newRow("feline without chart") << "newDental" << "Feline" << QSize(0, 0);
        // If the species were used as a path, "../x" would reach the 500x400 picture one folder up
        // and the canvas would be 1200x960.
        QTest::newRow("parent folder") << "newDental" << "../x" << QSize(0, 0);
        QTest::newRow("absolute") << "newDental" << "/tmp/x" << QSize(0, 0);
        QTest::newRow("backslash") << "newDental" << "a\\b" << QSize(0, 0);
        // The lesion chart does not depend on the species. 300x400 is taller than wide, so the
        // height is 848 and the width 300 * 848 / 400 = 636.
        QTest::newRow("lesion") << "newLesion" << "Canine" << QSize(636, 848);
        QTest::newRow("xray none") << "newXray" << "Canine" << QSize(0, 0);
    }
    void chartBackgrounds()
    {
        QFETCH(QString, slot);
        QFETCH(QString, species);
        QFETCH(QSize, canvas);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QTemporaryDir dir;
        const QString share = dir.path() + QStringLiteral("/inst/share/Clinova/");
        QVERIFY(writePicture(share + QStringLiteral("Canine_dental.png"), filled(600, 400, Qt::white)));
        QVERIFY(writePicture(share + QStringLiteral("lesion.png"), filled(300, 400, Qt::white)));
        // What "../x" would reach if it were used as a path.
        QVERIFY(writePicture(dir.path() + QStringLiteral("/inst/share/x_dental.png"), filled(500, 400, Qt::red)));
        // The charts are looked for in share/Clinova below this folder, so the setting must be in
        // place before the slot runs.
        settings->setValue(QStringLiteral("/Global/InstallDir"), dir.path() + QStringLiteral("/inst"));
        QVERIFY(patient(50, 5, QStringLiteral("Rex"), species));
        utils->setDetails(5, 50);
        Image page;
        // Starts at a size no canvas has; otherwise the rows expecting 0x0 would pass even if the
        // dialog never opened.
        QSize seen(-1, -1);
        bool wasImager = false;
        // The canvas is read while the dialog exists, since it may be gone when the slot returns.
        // The answer 0 is QDialog's Rejected, so nothing is stored.
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (auto* imager = qobject_cast<Imager*>(r.object)) {
                wasImager = true;
                seen = imager->View->canvas()->size();
            }
            return 0;
        });
        QVERIFY(QMetaObject::invokeMethod(&page, slot.toLatin1().constData()));
        QVERIFY(wasImager);
        QCOMPARE(seen, canvas);
        QCOMPARE(count(QStringLiteral("Images")), 0);
    }

    // An accepted dialog stores the picture with its marker and remarks and reloads the page;
    // the thumbnail opens the viewer.
    void acceptStoresAndReloads_data() { addDialectRows(); }
    void acceptStoresAndReloads()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        // The names are stored here without the "#@#" marker, and the viewer's title at the end
        // shows the patient's name unchanged.
        QVERIFY(owner(5, QStringLiteral("Mrs"), QStringLiteral("A"), QStringLiteral("Smith")));
        QVERIFY(patient(50, 5, QStringLiteral("Rex"), QStringLiteral("Canine")));
        utils->setDetails(5, 50);
        Image page;
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            auto* imager = qobject_cast<Imager*>(r.object);
            if (!imager)
                return QVariant();
            // 1200x924 has the proportions of the thumbnail, 924 * 100 / 1200 = 77, so the 100x77
            // check below comes out without rounding.
            imager->View->loadImage(filled(1200, 924, Qt::white));
            // Setting the count to 1 puts one marker on the canvas; the red pixel at (10,15) in
            // the stored picture is checked for it later.
            imager->SpinBox1->setValue(1);
            imager->textEdit1->setHtml(QStringLiteral("Fracture <b>left</b>"));
            // 1 is QDialog's Accepted, which makes newXray store the picture and reload the page.
            return 1;
        });
        page.newXray();
        QCOMPARE(count(QStringLiteral("Images")), 1);
        const Image::Kind xray = page.kindAt(QLatin1Char('X'));
        QCOMPARE(xray.ids.size(), 1);
        QCOMPARE(xray.slider->value(), 0);
        QCOMPARE(xray.date->text(), QStringLiteral("2024-03-05"));
        QCOMPARE(shownPicture(xray).size(), QSize(100, 77));
        const QString remarks = Utility::storedText(value(QStringLiteral("SELECT Remarks FROM Images")));
        // The remarks are stored as a full HTML document, so the bold part survives; plain text
        // would lack the html tag.
        QVERIFY2(remarks.contains(QLatin1String("Fracture")) && remarks.contains(QLatin1String("<html>")), qPrintable(remarks));

        // A cancelled dialog stores nothing and leaves the page.
        DialogSeam::setResponder([](DialogSeam::Record&) -> QVariant { return 0; });
        page.newClient();
        QCOMPARE(count(QStringLiteral("Images")), 1);
        QVERIFY(page.kindAt(QLatin1Char('O')).ids.isEmpty());

        // The thumbnail opens the picture; a kind without pictures opens nothing.
        QVERIFY(viewers().isEmpty());
        page.kindAt(QLatin1Char('P')).thumbnail->click();
        QVERIFY(viewers().isEmpty());
        // The copy from before the cancelled dialog still works because it points to the page's
        // own button.
        xray.thumbnail->click();
        QCOMPARE(viewers().size(), 1);
        ImageView* viewer = viewers().first();
        const QImage picture = viewer->imageMarker1->canvas()->backgroundPixmap().toImage();
        QCOMPARE(picture.size(), QSize(1200, 924));
        // The marker is part of the stored picture: the viewer finds it in the background, which
        // was white before.
        QCOMPARE(QColor(picture.pixel(10, 15)), QColor(Qt::red));
        QVERIFY(viewer->textEdit1->toPlainText().contains(QLatin1String("Fracture left")));
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Rex - 2024-03-05"));
    }
};

CLINOVA_TEST_MAIN(TestImagePage)
#include "tst_imagepage.moc"

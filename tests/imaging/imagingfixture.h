// Helpers of the imaging tests: clients and patients of the suite's schema, stored names in
// their scrambled form, canvases and pictures, and an install folder with chart pictures.
#ifndef IMAGINGFIXTURE_H
#define IMAGINGFIXTURE_H

#include <QDir>
#include <QGraphicsEllipseItem>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "clientdocfixture.h"
#include "dialogseam.h"
#include "markercanvas.h"
#include "settingsfile.h"

namespace ImagingFixture {
using ClientDocFixture::run;

// A name as the suite stores it: the marker, then every character rotated and one filler.
inline QString scrambled(const QString& plain)
{
    QString stored = QStringLiteral("#@#");
    for (const QChar c : plain) {
        const ushort u = c.unicode();
        QChar r = c;
        if ((u >= 'A' && u <= 'M') || (u >= 'a' && u <= 'm'))
            r = QChar(u + 13);
        else if ((u >= 'N' && u <= 'Z') || (u >= 'n' && u <= 'z'))
            r = QChar(u - 13);
        stored += r;
        stored += QLatin1Char('q');
    }
    return stored;
}

inline bool owner(int account, const QString& title, const QString& initials, const QString& storedSurname)
{
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,"
                              "TelHome,TelWork,Cell,Notes) VALUES (?,?,?,?,'','','','','','','','')"),
               {account, title, initials, storedSurname});
}

inline bool patient(int pet, int account, const QString& storedName, const QString& species,
                    const QString& weight = QStringLiteral("12.25"), const QString& colour = QStringLiteral("Black"),
                    const QString& sex = QStringLiteral("Female"), const QString& breed = QStringLiteral("Collie"),
                    const QString& birthDay = QStringLiteral("2019-05-01"))
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,BirthDay,Weight) "
                              "VALUES (?,?,?,'',?,?,?,?,?,?)"),
               {pet, account, storedName, breed, species, sex, colour, birthDay, weight});
}

// The clients and patients the tests' pictures belong to (a picture is stored only for a client
// and patient that exist): clients 3, 5 and 6; patients 9 of client 3, 50 and 51 of client 5.
inline bool pictureOwners()
{
    for (int account : {3, 5, 6})
        if (!owner(account, QStringLiteral("Mr"), QStringLiteral("A"), scrambled(QStringLiteral("Owner"))))
            return false;
    return patient(9, 3, scrambled(QStringLiteral("Tom")), QStringLiteral("Feline"))
        && patient(50, 5, scrambled(QStringLiteral("Rex")), QStringLiteral("Canine"))
        && patient(51, 5, scrambled(QStringLiteral("Max")), QStringLiteral("Canine"));
}

// A picture of one colour.
inline QImage filled(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A picture of random pixels (incompressible).
inline QImage noise(int w, int h, quint32 seed = 7)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// A canvas with the picture as background and markers at the points.
inline MarkerCanvas* canvasOf(const QImage& background, const QList<QPointF>& markers = {})
{
    auto* canvas = new MarkerCanvas;
    canvas->resize(background.width(), background.height());
    canvas->setBackgroundPixmap(QPixmap::fromImage(background));
    for (const QPointF& p : markers) {
        QGraphicsEllipseItem* marker = MarkerCanvas::makeMarker();
        canvas->addItem(marker);
        marker->setPos(p);
    }
    return canvas;
}

// Records of one kind of dialog in the seam's history.
inline QList<DialogSeam::Record> shown(const QString& kind = QStringLiteral("message"))
{
    QList<DialogSeam::Record> found;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == kind)
            found << r;
    return found;
}

// Writes a picture file (folders made as needed).
inline bool writePicture(const QString& path, const QImage& image, const char* format = "PNG")
{
    QDir().mkpath(QFileInfo(path).path());
    return image.save(path, format);
}

// The suite's settings store for tests without a database: fresh, shared and in `settings`.
inline QSettings* startSettings()
{
    QSettings* store = TestSupport::freshSettings();
    SettingsFile::setShared(store);
    settings = store;
    return store;
}

inline void endSettings(QSettings* store)
{
    settings = nullptr;
    SettingsFile::setShared(nullptr);
    delete store;
}

} // namespace ImagingFixture

// A fresh database with the station's Utility (CLIENTDOC_START) and the pictures' owners.
#define IMAGING_START(db, dialect)                                                            \
    do {                                                                                      \
        CLIENTDOC_START(db, dialect);                                                         \
        QVERIFY(ImagingFixture::pictureOwners());                                             \
    } while (0)

#endif

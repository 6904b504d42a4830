/*
 * Runs the acquisition dialog: pictures from a scanner plug-in, the file chooser or a drop become
 * the background of View's canvas, where SpinBox1 adds and removes markers. The constructor wires
 * the widgets and then calls init, which loads the plug-in library and passes it this dialog. A
 * scan request leaves as a signal carrying deviceName, and the pages come back through
 * slotQisScanReady. A newly chosen device arrives in slotQisNewDeviceName, which also stores it
 * for the next start.
 */
#include "imager.h"

#include "ui_imager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QLibrary>
#include <QSettings>

#include "dialogseam.h"
#include "imagemarker.h"
#include "paths.h"
#include "utility.h"

namespace {
const char deviceKey[] = "/Plugintest/device_name";
}

Imager::Imager(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::Imager)
{
    ui->setupUi(this);
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Imager"));
    setModal(modal);
    TextLabel3 = ui->TextLabel3;
    SpinBox1 = ui->SpinBox1;
    TextLabel1 = ui->TextLabel1;
    TextLabel2 = ui->TextLabel2;
    PushButton1 = ui->PushButton1;
    TextLabel4 = ui->TextLabel4;
    textEdit1 = ui->textEdit1;
    View = ui->View;
    Frame3 = ui->Frame3;
    PushButton2 = ui->PushButton2;
    PushButton3 = ui->PushButton3;
    PushButton4 = ui->PushButton4;
    PushButton5 = ui->PushButton5;

    QPalette device = TextLabel2->palette();
    device.setColor(QPalette::Window, QColor(0, 0, 255));
    device.setColor(QPalette::WindowText, QColor(255, 255, 255));
    TextLabel2->setPalette(device);
    View->setDropsEnabled(true);

    // Inside the constructor the virtual languageChange and init run as Imager's own versions. The
    // lambdas below call their slots at signal time, so there a subclass's override takes effect.
    languageChange();
    resize(QSize(848, 1200).expandedTo(minimumSizeHint()));

    connect(PushButton1, &QPushButton::clicked, this, [this] { slotSetupScanner(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { slotScanImage(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { loadFile(); });
    // "Accept" answers the button going down.
    connect(PushButton4, &QPushButton::pressed, this, &QDialog::accept);
    connect(PushButton5, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpinBox1, &QSpinBox::valueChanged, this, [this](int n) { indicators(n); });
    // Comes last because the plug-in's entry receives this dialog and must find its widgets
    // created and connected.
    init();
}

Imager::~Imager()
{
    destroy();
    delete ui;
}

QString Imager::pluginPath()
{
    const QString dir = Paths::join(Paths::installDir(Utility::store()), QStringLiteral("lib"));
#if defined(Q_OS_WIN)
    return Paths::join(dir, QStringLiteral("quiteinsane_plugin_mt.dll"));
#elif defined(Q_OS_MACOS)
    return Paths::join(dir, QStringLiteral("libquiteinsane_plugin_mt.dylib"));
#else
    return Paths::join(dir, QStringLiteral("libquiteinsane_plugin_mt.so"));
#endif
}

// A portrait page of 2480 x 3508 becomes 876 x 1240, since 2480 * 1240 / 3508 truncates to 876.
QSize Imager::scanSize(QSize image)
{
    return ImageMarker::standardSize(image, 1754, 1240);
}

void Imager::destroy()
{
    // The library stays mapped: objects the plug-in made on this dialog go with the dialog,
    // after this handle.
    delete scannerPlugin;
    // Null again, so that a call of this public slot before the destructor's own call does not
    // delete the handle twice.
    scannerPlugin = nullptr;
}

void Imager::init()
{
    if (utils) {
        PushButton4->setPalette(utils->lightGreenPalette);
        PushButton5->setPalette(utils->redPalette);
    }
    deviceName = QString();

    // Only the install folder's own file: never the library search path or the working folder.
    const QString path = pluginPath();
    if (!QFileInfo(path).isAbsolute() || !QFileInfo(path).isFile())
        return;
    scannerPlugin = new QLibrary(path);
    // A library that fails to load keeps its handle, which destroy deletes; deviceName stays
    // empty.
    if (!scannerPlugin->load())
        return;
    using Entry = void (*)(void*);
    const auto entry = reinterpret_cast<Entry>(scannerPlugin->resolve(pluginEntry()));
    if (!entry)
        return;
    // The entry runs before the stored name is read. A name reported during the entry is saved
    // under the same key by slotQisNewDeviceName, so the read returns that one.
    entry(this);
    deviceName = QSettings().value(QLatin1String(deviceKey), QString()).toString();
    TextLabel2->setText(deviceName);
}

void Imager::slotSetupScanner()
{
    emit signalQisGetDeviceName();
}

void Imager::slotQisNewDeviceName(QString name)
{
    TextLabel2->setText(name);
    deviceName = name;
    QSettings store;
    store.setValue(QLatin1String(deviceKey), name);
    // Writes the name out at once instead of leaving it to a later automatic save.
    store.sync();
}

void Imager::slotScanImage()
{
    emit signalQisScanImage(deviceName, true);
}

// Takes the first page and empties the caller's list. An empty list leaves picture and size as
// they are.
void Imager::slotQisScanReady(QList<QImage>& images)
{
    if (images.isEmpty())
        return;
    const QImage& first = images.first();
    const QImage scaled = first.scaled(scanSize(first.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Resizes this dialog itself, whereas ImageMarker::loadImage resizes the view's parent. A page
    // scaled to 876 x 1240 makes the dialog 904 x 1376.
    resize(scaled.width() + 28, scaled.height() + 136);
    View->canvas()->resize(scaled.width(), scaled.height());
    View->canvas()->setBackgroundPixmap(QPixmap::fromImage(scaled));
    View->canvas()->update();
    // Must stay last, because first refers to an element of this list.
    images.clear();
}

void Imager::loadFile()
{
    const QString name = DialogSeam::getOpenFileName(nullptr, tr("Choose Image"), QString(),
                                                     QStringLiteral("Common images (*.jpg *.png *.bmp *.xpm);;"
                                                                    "Portable images (*.pbm *.pgm *.png *.ppm);;"
                                                                    "All files  (*)"));
    // Handles events still queued after the chooser, for at most 10 seconds, before reading the
    // file blocks the event loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10000);
    if (!name.isEmpty())
        View->loadImageFromFile(name);
}

void Imager::indicators(int n)
{
    MarkerCanvas* canvas = View->canvas();
    const QList<QGraphicsItem*> items = canvas->allItems();
    const int c = int(items.size());
    if (c == 0 && n == 0)
        return;
    if (c < n) {
        QGraphicsEllipseItem* marker = MarkerCanvas::makeMarker();
        canvas->addItem(marker);
        // The y position follows the count: the step from 2 to 3 puts the new marker at (10, 45),
        // below the earlier ones.
        marker->setPos(10.0, 15.0 * n);
        marker->show();
    } else if (n >= 0 && n < c) {
        // The list is in stacking order, so going from 3 markers to 2 deletes items.at(2), the
        // newest.
        QGraphicsItem* item = items.at(n);
        // Without this the view would go on dragging a deleted item. Deleting the item also takes
        // it out of the scene.
        if (View->dragItem == item)
            View->dragItem = nullptr;
        delete item;
    }
    canvas->update();
}

void Imager::languageChange()
{
    ui->retranslateUi(this);
    // This label shows a device name, not a caption, so the form's text is cleared. In the
    // constructor this has to come before init, which fills in the name.
    TextLabel2->setText(QString());
    View->setToolTip(tr("You can drop images into here"));
}

// A scanner plug-in for the acquisition dialog's tests: it connects by name like the real one;
// asked for a device it answers "fake:0"; asked to scan a device named "WxH" it answers one
// grey picture of that size ("none" answers an empty list).
#include <QImage>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QWidget>

class FakeScanner : public QObject
{
    Q_OBJECT
public:
    explicit FakeScanner(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("fake_scanner"));
    }

public slots:
    void chooseDevice() { emit newDeviceName(QStringLiteral("fake:0")); }
    void scan(QString device, bool flag)
    {
        QList<QImage> images;
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(device);
        if (size.hasMatch() && flag) {
            QImage image(size.captured(1).toInt(), size.captured(2).toInt(), QImage::Format_RGB32);
            image.fill(QColor(90, 90, 90));
            images << image;
        }
        emit scanReady(images);
        setProperty("left", int(images.size()));
    }

signals:
    void newDeviceName(QString name);
    void scanReady(QList<QImage>& images);
};

extern "C" Q_DECL_EXPORT void init_libquiteinsane_plugin(void* dialog)
{
    auto* host = static_cast<QObject*>(dialog);
    auto* scanner = new FakeScanner(host);
    host->setProperty("pluginCalls", host->property("pluginCalls").toInt() + 1);
    QObject::connect(host, SIGNAL(signalQisGetDeviceName()), scanner, SLOT(chooseDevice()));
    QObject::connect(host, SIGNAL(signalQisScanImage(QString,bool)), scanner, SLOT(scan(QString,bool)));
    QObject::connect(scanner, SIGNAL(newDeviceName(QString)), host, SLOT(slotQisNewDeviceName(QString)));
    QObject::connect(scanner, SIGNAL(scanReady(QList<QImage>&)), host, SLOT(slotQisScanReady(QList<QImage>&)));
}

#include "fakescanner.moc"

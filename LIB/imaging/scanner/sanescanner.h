// The scanner plug-in over SANE. The entry init_libquiteinsane_plugin(dialog) puts one
// SaneScanner on the acquisition dialog and connects it by name: the dialog's
// signalQisGetDeviceName() lets the user choose one of SANE's devices, answered with
// slotQisNewDeviceName(QString); signalQisScanImage(QString, bool) scans one frame from the
// device, answered with slotQisScanReady(QList<QImage>&). A SANE failure is shown as a
// warning with SANE's status text.
#ifndef SANESCANNER_H
#define SANESCANNER_H

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class QWidget;

class SaneScanner : public QObject
{
    Q_OBJECT

public:
    explicit SaneScanner(QWidget* dialog);
    ~SaneScanner() override;

public slots:
    void chooseDevice();
    void scan(QString device, bool flag);

signals:
    void newDeviceName(QString name);
    void scanReady(QList<QImage>& images);

private:
    // Reads one picture (all frames of it) from the device; on failure a null picture and
    // *error with SANE's status text.
    QImage acquire(const QString& device, QString* error);
    static QString failure(const QString& what, int status);
    void warn(const QString& what, int status);

    QWidget* dialog;
    bool ready = false;
};

#endif

// The acquisition dialog of a new picture: from the scanner plug-in, a file or a dropped file,
// with red indicator markers and remarks. It stores nothing: after "Accept" the caller reads
// the canvas of View and the remarks of textEdit1.
//
// The scanner plug-in is the library "quiteinsane_plugin_mt" in the install folder's lib
// folder, loaded by its full path only. Its entry "init_libquiteinsane_plugin" is called once
// with the dialog; the plug-in connects itself, by name, to the two signals and answers
// through the two slots. Without the library or its entry nothing is reported.
#ifndef IMAGER_H
#define IMAGER_H

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

class ImageMarker;
class QFrame;
class QLabel;
class QLibrary;
class QPushButton;
class QSpinBox;
class QTextEdit;
namespace Ui {
class Imager;
}

class Imager : public QDialog
{
    Q_OBJECT

public:
    Imager(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
           Qt::WindowFlags fl = Qt::WindowFlags());
    ~Imager() override;

    // The plug-in's file: the install folder's lib folder and the platform's library name.
    static QString pluginPath();
    static const char* pluginEntry() { return "init_libquiteinsane_plugin"; }
    // The size a scanned page is scaled to: 1754 wide (landscape) or 1240 high.
    static QSize scanSize(QSize image);

    Ui::Imager* ui;
    QLabel* TextLabel3;
    QSpinBox* SpinBox1;
    QLabel* TextLabel1;
    QLabel* TextLabel2;
    QPushButton* PushButton1;
    QLabel* TextLabel4;
    QTextEdit* textEdit1;
    ImageMarker* View;
    QFrame* Frame3;
    QPushButton* PushButton2;
    QPushButton* PushButton3;
    QPushButton* PushButton4;
    QPushButton* PushButton5;

    QString deviceName;
    QLibrary* scannerPlugin = nullptr;

signals:
    void signalQisGetDeviceName();
    void signalQisScanImage(QString device, bool flag);

public slots:
    virtual void destroy();
    virtual void init();
    virtual void slotScanImage();
    virtual void slotQisNewDeviceName(QString name);
    virtual void slotQisScanReady(QList<QImage>& images);
    virtual void slotSetupScanner();
    virtual void loadFile();
    virtual void indicators(int n);
    virtual void languageChange();
};

#endif

// The engine's named pictures ("PrintLogo", "PrintCenterLogo", "SnapScanQR"): one registry
// that the preview, page printing and mail read, so a document shows, prints and mails the
// same pictures.
#ifndef DOCPICTURES_H
#define DOCPICTURES_H

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTextDocument>

class DocPictures
{
public:
    static void set(const QString& name, const QPixmap& picture);
    static QPixmap pixmap(const QString& name);
    static QImage image(const QString& name);
    static QByteArray png(const QString& name);
    static bool contains(const QString& name);
    static QStringList names();
    // Adds every registered picture to the document as an image resource under its name.
    static void addTo(QTextDocument* document);
};

// A text document that finds the registered pictures by name whenever its text refers to
// them, also after its text was replaced.
class DocTextDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit DocTextDocument(QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

#endif

/*
 * Holds named pictures in one table for the whole process, which DocPictures fills and reads and
 * DocTextDocument consults. addTo hands a document the entries present at that moment, whereas
 * loadResource looks a name up when it is asked for, so it also finds pictures set later.
 */
#include "docpictures.h"

#include <QBuffer>
#include <QHash>
#include <QUrl>

namespace {
QHash<QString, QPixmap>& registry()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}
} // namespace

void DocPictures::set(const QString& name, const QPixmap& picture)
{
    registry().insert(name, picture);
}

QPixmap DocPictures::pixmap(const QString& name)
{
    return registry().value(name);
}

QImage DocPictures::image(const QString& name)
{
    return registry().value(name).toImage();
}

QByteArray DocPictures::png(const QString& name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An unknown name yields a null pixmap, which save refuses, so the returned array is empty.
    pixmap(name).save(&buffer, "PNG");
    return bytes;
}

bool DocPictures::contains(const QString& name)
{
    return registry().contains(name);
}

QStringList DocPictures::names()
{
    return registry().keys();
}

void DocPictures::addTo(QTextDocument* document)
{
    if (!document)
        return;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        document->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
}

DocTextDocument::DocTextDocument(QObject* parent)
    : QTextDocument(parent)
{
}

QVariant DocTextDocument::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource) {
        const QString key = name.toString();
        // Names not in the table go on to the base class.
        if (registry().contains(key))
            return registry().value(key);
    }
    return QTextDocument::loadResource(type, name);
}

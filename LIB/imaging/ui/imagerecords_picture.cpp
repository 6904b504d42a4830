// The picture side of ImageRecords (QtGui): the stored thumbnail of a picture. The records
// themselves are imagerecords.cpp, widget-free.
#include "imagerecords.h"

#include <QImage>

QImage ImageRecords::thumbnail(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    return picture.scaled(thumbnailSize(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

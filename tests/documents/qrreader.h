// Test helper: reads QR symbols back with zbarimg (zbar-tools).
#ifndef QRREADER_H
#define QRREADER_H

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace QrReader {
inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

// Decodes the picture (a quiet zone of white is added around it). Empty when nothing read.
inline QString decode(const QImage& picture)
{
    QTemporaryDir dir;
    const int border = qMax(16, picture.width() / 4);
    QImage framed(picture.width() + 2 * border, picture.height() + 2 * border, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(border, border, picture);
    painter.end();
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    framed.save(file, "PNG");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForFinished(10000)) {
        zbar.kill();
        return QString();
    }
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
}

#endif

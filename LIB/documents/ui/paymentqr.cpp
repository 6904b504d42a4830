/*
 * Turns the payment settings and a document's query into a link, and an already encoded symbol
 * into a picture and PNG bytes. The steps share no state, and an empty link or a null image stands
 * for nothing to show.
 */
#include "paymentqr.h"

#include <QBuffer>
#include <QSettings>

QString PaymentQr::link(const QString& host, const QString& merchantId, const QString& snapInfo)
{
    // A host of blanks counts as empty. The parts are joined without escaping, so the query must
    // arrive in URL form.
    if (host.trimmed().isEmpty() || snapInfo.isEmpty())
        return QString();
    return QStringLiteral("https://") + host + QStringLiteral("/qr/") + merchantId + QLatin1Char('?') + snapInfo;
}

QString PaymentQr::link(QSettings* store, const QString& snapInfo)
{
    if (!store)
        return QString();
    // A missing key reads as an empty text, so a store without a host gives an empty link.
    return link(store->value(QStringLiteral("/Global/SnapScan/Host")).toString(),
                store->value(QStringLiteral("/Global/SnapScan/MerchantId")).toString(), snapInfo);
}

QImage PaymentQr::image(const QrSymbol& symbol)
{
    const int w = symbol.width;
    if (w <= 0)
        return QImage();
    QImage small(w, w, QImage::Format_RGB32);
    small.fill(Qt::white);
    for (int row = 0; row < w; ++row) {
        for (int column = 0; column < w; ++column) {
            // setPixel takes x before y, hence column before row.
            if (symbol.dark(row, column))
                small.setPixel(column, row, qRgb(0, 0, 0));
        }
    }
    // Fast transformation repeats pixels instead of blending them, which keeps the edges sharp: a
    // width of 25 gives 100 x 100, and the module at row 2, column 3 covers x 12 to 15 and y 8 to
    // 11.
    return small.scaled(4 * w, 4 * w, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QByteArray PaymentQr::png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image writes nothing, so the result is then empty.
    image.save(&buffer, "PNG");
    return bytes;
}

// MimeMessage::cidReferences looks for the name SnapScanQR; the caption lacks the "QR" and stays
// as it is.
QString PaymentQr::snapscanMarkup()
{
    return QStringLiteral("<img src=SnapScanQR><br>SnapScan");
}

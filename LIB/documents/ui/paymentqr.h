// The payment link of a document and its QR picture.
#ifndef PAYMENTQR_H
#define PAYMENTQR_H

#include <QByteArray>
#include <QImage>
#include <QString>

#include "qrsymbol.h"

class QSettings;

class PaymentQr
{
public:
    // "https://" + host + "/qr/" + merchant + "?" + snapinfo. Empty when the host or the
    // query is empty: the service's host is a setting without a built-in default.
    static QString link(const QString& host, const QString& merchantId, const QString& snapInfo);
    static QString link(QSettings* store, const QString& snapInfo);
    // The symbol drawn w x w (one pixel per module, dark where bit 0 is set) and enlarged
    // to 4w x 4w, each module a 4 x 4 square, without a quiet zone.
    static QImage image(const QrSymbol& symbol);
    static QByteArray png(const QImage& image);
    // The text the engine puts into the tail's "snapscan" attribute.
    static QString snapscanMarkup();
};

#endif

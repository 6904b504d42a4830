// Slip documents: the slip templates of a type filled in character columns, the preview in a
// preformatted block, and the printer's byte stream in slipData.
#include "docprint.h"

#include <QDomNodeList>
#include <QFile>
#include <QStringList>

#include <QComboBox>
#include <QPushButton>
#include <QTextBrowser>

#include "dialogseam.h"
#include "doctemplate.h"
#include "paths.h"
#include "slipstream.h"
#include "sliptemplate.h"

int DocPrint::escapedCodeSize(QString value)
{
    return SlipTemplate::escapedCodeSize(value);
}

// Fills the templates into slipData as text, shows that text as the preview, then replaces
// slipData with the printer's byte stream. A head file that cannot be read is reported, yet items
// and tail still follow when a template base was found.
void DocPrint::processSlip(QString type, QDomElement root, bool customForm)
{
    const QString base = DocTemplate::lookupSlipPrefix(type, productFolder, customForm);
    const QString suffix = slip40Mode ? QStringLiteral("40") : QString();
    slipData.clear();

    const QDomElement head = root.elementsByTagName(QStringLiteral("head")).item(0).toElement();
    QDomElement tail = root.elementsByTagName(QStringLiteral("tail")).item(0).toElement();

    // Reset first so that the state of the previous slip cannot carry over. It must be settled
    // before the preview and the conversion, which both depend on it; concatenated documents get
    // no payment QR.
    qrOn = false;
    if (setting(QStringLiteral("/Global/SnapScan/Enabled"), false).toBool() && !concatDocuments)
        qrOn = makePaymentQr(tail);

    QStringList lines;
    const QString headFile = (base.isEmpty() ? type : base) + QStringLiteral("Head.slip") + suffix;
    if (base.isEmpty() || !DocTemplate::readLines(headFile, &lines, true)) {
        DialogSeam::critical(this, tr("%1 Error").arg(productFolder), tr("Error: Template %1 not found").arg(headFile));
    } else {
        for (const QString& line : lines) {
            // Template lines that start with # are left out of the slip.
            if (!line.startsWith(QLatin1Char('#')))
                slipData += SlipTemplate::fillFixedLine(line, head) + QLatin1Char('\n');
        }
    }
    if (!base.isEmpty()) {
        const QDomNodeList items = root.elementsByTagName(QStringLiteral("item"));
        if (items.count() > 0 && DocTemplate::readLines(base + QStringLiteral("Item.slip") + suffix, &lines, true)) {
            for (int i = 0; i < items.count(); ++i) {
                const QDomElement item = items.item(i).toElement();
                for (const QString& line : lines) {
                    // No newline is added here, unlike for head and tail lines: what fillItemLine
                    // returns is appended as it is.
                    if (!line.startsWith(QLatin1Char('#')))
                        slipData += SlipTemplate::fillItemLine(line, item);
                }
            }
        }
        if (DocTemplate::readLines(base + QStringLiteral("Tail.slip") + suffix, &lines, true)) {
            for (const QString& line : lines) {
                if (!line.startsWith(QLatin1Char('#')))
                    slipData += SlipTemplate::fillFixedLine(line, tail) + QLatin1Char('\n');
            }
        }
    }

    // Has to come before the conversion, since slipData holds the printer's bytes afterwards.
    showPreview(SlipTemplate::previewText(slipData, qrOn));

    QByteArray image;
    slipBytes = SlipStream::convert(slipData, store(), slip40Mode, qrOn ? &qrSymbol : nullptr, &image);
    // Latin-1 maps each byte to the character of the same number, so byte 233 becomes character
    // 233 and toLatin1 in printOutPage gives the same byte back.
    slipData = QString::fromLatin1(slipBytes);
    if (!image.isEmpty() && setting(QStringLiteral("/Zarn/DebugPrint")).toString() == QLatin1String("ON")) {
        QFile dump(Paths::privateTempFile(QStringLiteral("slip40.bin")));
        if (dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
            dump.write(image);
    }
}

// Rx labels: the label dialog filled with the practice, client, patient and date lines, the
// label recorded against its invoice, and the label bitmap printed on the label printer.
#include "setting.h"
#include "utility.h"

#include <QPainter>
#include <QPrinter>
#include <QSettings>
#include <QSqlQuery>
#include <QTextEdit>
#include <QLabel>

#include "clientdocuments.h"
#include "dialogseam.h"
#include "label.h"

namespace {
QVariant labelSetting(const QString& key, const QVariant& fallback)
{
    return Setting::value(QStringLiteral("/LabelPrinter/") + key, fallback);
}
} // namespace

// Fills the dialog, lets the user edit the text, records it, then prints. The recording comes
// before the printing, so a label that could not be stored never reaches the printer.
void Utility::printLabel(QString text, QDate date, int invoice, bool reprint)
{
    // One dialog serves all calls and keeps its text between them, which is what getLastLabel()
    // reads.
    if (!lastLabel)
        lastLabel = new Label(nullptr, nullptr, false, Qt::WindowFlags());

    lastLabel->TextLabel1->setText(labelSetting(QStringLiteral("Line1"), aline1).toString());
    lastLabel->TextLabel2->setText(labelSetting(QStringLiteral("Line2"), altLang ? label2Alt : label2).toString());
    lastLabel->TextLabel3->setText(labelSetting(QStringLiteral("Line3"), altLang ? label3Alt : label3).toString());

    QString patient;
    QString stored;
    // A failed patient read does not stop the label; the name just stays empty.
    if (ClientDocuments::labelPatient(patientNumber, &stored))
        patient = rot13(stored);

    QSqlQuery owner;
    // Gives up only when an error was really shown; otherwise the label goes on with a blank
    // client.
    if (!ClientDocuments::labelClient(owner, accountNumber) && showDBError(owner))
        return;
    QString client = QStringLiteral("  ");
    if (owner.isActive() && owner.next())
        client = storedText(owner.value(0)) + QLatin1Char(' ') + storedText(owner.value(1)) + QLatin1Char(' ')
            + rot13(storedText(owner.value(2)));

    // One arg() call takes all three values, so a "%1" inside a name is not replaced by the next
    // value.
    lastLabel->TextLabel4->setText(
        tr("%1, %2 : %3", "Line 4 of the label, arg1 is the client, arg2 is the pet name, arg3 is the date")
            .arg(client, patient, date.toString(QStringLiteral("yyyy-MM-dd"))));
    {
        // Signals are held back so that filling the editor does not look like typing to whatever
        // is connected to it.
        const QSignalBlocker quiet(lastLabel->TextEdit1);
        lastLabel->TextEdit1->setPlainText(text);
    }

    if (DialogSeam::execDialog(lastLabel) == 0) {
        // A cancelled label leaves no text behind, so getLastLabel() then returns an empty string.
        lastLabel->TextEdit1->clear();
        return;
    }

    // Invoice 0 means there is nothing to record against, and a reprint, as processInvoice asks
    // for, would store the label a second time. The text stored is the one edited in the dialog,
    // not the argument.
    if (invoice != 0 && !reprint) {
        const TxResult recorded = ClientDocuments::recordLabel(date, lastLabel->TextEdit1->toPlainText(), invoice);
        if (!recorded.committed()) {
            // Not recorded, so not printed, and no remarks line follows it into the invoice.
            showTxError(recorded);
            lastLabel->TextEdit1->clear();
            return;
        }
    }

    const QImage image = lastLabel->createLabelImage(invoice);

    QPrinter printer(QPrinter::PrinterResolution);
    const QString name = labelSetting(QStringLiteral("PrinterName"), QString()).toString();
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        // A file name: the label goes into a PDF file.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(name);
    } else if (!name.isEmpty()) {
        printer.setPrinterName(name);
    }
    const int orientation = labelSetting(QStringLiteral("Orientation"), 0).toInt();
    const int pageSize = labelSetting(QStringLiteral("PageSize"), 0).toInt();
    const int colorMode = labelSetting(QStringLiteral("ColorMode"), 0).toInt();
    // The settings are plain numbers, so each is checked before its cast; a value out of range,
    // such as an orientation of 7, leaves the printer's own default.
    if (orientation == QPageLayout::Portrait || orientation == QPageLayout::Landscape)
        printer.setPageOrientation(QPageLayout::Orientation(orientation));
    if (pageSize >= 0 && pageSize < int(QPageSize::LastPageSize))
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(pageSize)));
    if (colorMode == QPrinter::GrayScale || colorMode == QPrinter::Color)
        printer.setColorMode(QPrinter::ColorMode(colorMode));
    printer.setCopyCount(lastLabel->getNumLabels());

    QPainter painter;
    // A label recorded above stays recorded even when the printer cannot be opened.
    if (!painter.begin(&printer))
        return; // no printer: nothing is printed
    painter.drawImage(QPoint(0, 0), image);
    painter.end();
}

QString Utility::getLastLabel()
{
    return lastLabel ? lastLabel->TextEdit1->toPlainText() : QString();
}

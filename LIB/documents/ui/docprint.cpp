// The document engine: construction, printer groups, reading a document, exec, the preview's
// slots and concatenation mode.
#include "docprint.h"

#include <QDebug>
#include <QDomNodeList>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSettings>

#include <QComboBox>
#include <QPushButton>
#include <QTextBrowser>

#include "dialogseam.h"
#include "doctemplate.h"
#include "docpictures.h"
#include "ovbase64.h"
#include "paths.h"
#include "paymentqr.h"
#include "settingsfile.h"
#include "utility.h"
#include "xmlnames.h"

namespace {
QPalette buttonPalette(bool red)
{
    if (utils)
        return red ? utils->redPalette : utils->lightGreenPalette;
    QPalette palette;
    palette.setColor(QPalette::Button, red ? QColor(255, 0, 0) : QColor(0, 192, 0));
    return palette;
}

QDomElement firstElement(const QDomElement& root, const QString& name)
{
    return root.elementsByTagName(name).item(0).toElement();
}

void configurePrinter(QPrinter* printer, QSettings* store, const QString& group, QString* configuredName)
{
    const QString name = store->value(group + QStringLiteral("/PrinterName"), QString()).toString();
    *configuredName = name;
    // A device path names a raw printer, not a page printer of the system. An empty name is
    // the system's default printer (QPrinter would take an empty name as PDF output).
    QString pageName = name;
    if (pageName.isEmpty() && printer->outputFormat() == QPrinter::NativeFormat)
        pageName = QPrinterInfo::defaultPrinterName();
    if (!pageName.isEmpty() && !pageName.startsWith(QLatin1Char('/')) && printer->printerName() != pageName)
        printer->setPrinterName(pageName);
    const int orientation = store->value(group + QStringLiteral("/Orientation"), 0).toInt();
    const int pageSize = store->value(group + QStringLiteral("/PageSize"), 0).toInt();
    const int colorMode = store->value(group + QStringLiteral("/ColorMode"), 0).toInt();
    const int copies = store->value(group + QStringLiteral("/NumCopies"), 0).toInt();
    if (orientation == QPageLayout::Portrait || orientation == QPageLayout::Landscape)
        printer->setPageOrientation(QPageLayout::Orientation(orientation));
    if (pageSize >= 0 && pageSize < int(QPageSize::LastPageSize))
        printer->setPageSize(QPageSize(QPageSize::PageSizeId(pageSize)));
    if (colorMode == QPrinter::GrayScale || colorMode == QPrinter::Color)
        printer->setColorMode(QPrinter::ColorMode(colorMode));
    printer->setCopyCount(qMax(1, copies));
}
} // namespace

DocPrint::DocPrint(QString productFolder, QWidget* parent, const char* name)
    : DocPrintGui(parent, name, false, Qt::WindowFlags())
    , productFolder(productFolder)
{
    view->setDocument(new DocTextDocument(view));
    // The preview is laid out once for each document: with the vertical scroll bar shown only
    // when needed, a document taller than the view was laid out at the full width, then again
    // when the scroll bar appeared and narrowed it, and again when the dialog was shown.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QImage blank(8, 8, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    blankLogoPixmap = QPixmap::fromImage(blank);

    const QString logoPath = setting(QStringLiteral("/Global/PrintLogo"),
                                     Paths::join(Paths::installDir(store()), QStringLiteral("powerlogo.png")))
                                 .toString();
    printLogoCenter = setting(QStringLiteral("/Global/PrintLogoCenter"), false).toBool();
    if (logoPath.isEmpty()) {
        DocPictures::set(QStringLiteral("PrintLogo"), blankLogoPixmap);
        DocPictures::set(QStringLiteral("PrintCenterLogo"), blankLogoPixmap);
    } else {
        logoPixmap.load(logoPath);
        const QSize limit = printLogoCenter ? QSize(256, 128) : QSize(256, 64);
        if (!logoPixmap.isNull() && (logoPixmap.width() > limit.width() || logoPixmap.height() > limit.height()))
            logoPixmap = logoPixmap.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        DocPictures::set(QStringLiteral("PrintLogo"), printLogoCenter ? blankLogoPixmap : logoPixmap);
        DocPictures::set(QStringLiteral("PrintCenterLogo"), printLogoCenter ? logoPixmap : blankLogoPixmap);
    }

    receiptPrinter = new QPrinter(QPrinter::HighResolution);
    invoicePrinter = new QPrinter(QPrinter::HighResolution);
    mailPrinter = new QPrinter(QPrinter::HighResolution);
    labelPrinter = new QPrinter(QPrinter::HighResolution);
    printer = invoicePrinter;
    concatDocuments = false;
    updatePrinters();
}

DocPrint::~DocPrint()
{
    delete receiptPrinter;
    delete invoicePrinter;
    delete mailPrinter;
    delete labelPrinter;
}

QSettings* DocPrint::store() const
{
    if (QSettings* shared = Utility::store())
        return shared;
    static QSettings* own = SettingsFile::open();
    return own;
}

QVariant DocPrint::setting(const QString& key, const QVariant& defaultValue) const
{
    return store()->value(key, defaultValue);
}

void DocPrint::setZoom(int pointSize)
{
    QFont font = view->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    view->setFont(font);
    view->document()->setDefaultFont(font);
}

void DocPrint::updatePrinters()
{
    QSettings* s = store();
    // Another program (the preferences) may have changed the printer groups since this station
    // started or printed last: the groups are read as the store's file holds them now.
    SettingsFile::reread(s);
    configurePrinter(receiptPrinter, s, QStringLiteral("/ReceiptPrinter"), &receiptPrinterName);
    configurePrinter(invoicePrinter, s, QStringLiteral("/InvoicePrinter"), &invoicePrinterName);
    configurePrinter(mailPrinter, s, QStringLiteral("/MailPrinter"), &mailPrinterName);
}

QString DocPrint::previewText() const
{
    return previewSource;
}

QByteArray DocPrint::slipBytes8() const
{
    return slipData.toLatin1();
}

void DocPrint::showPreview(const QString& richText)
{
    previewSource = richText;
    // A long value without blanks wraps instead of taking the layout minutes.
    view->setHtml(DocTemplate::breakLongWords(richText));
}

void DocPrint::clearDocumentState()
{
    documentValid = false;
    autoDone = false;
    document = QDomDocument();
    documentRoot = QDomElement();
    documentType.clear();
    emailAddress.clear();
    documentTitle.clear();
    jobName.clear();
    autoMode.clear();
    previewOnClose = false;
    printer = invoicePrinter;
    margin = 0.6;
    rawPrinterName.clear();
    slipMode = slip40Mode = false;
    configuredSlipMode = configuredSlip40Mode = false;
    csvSupported = false;
    slipData.clear();
    slipBytes.clear();
    // Nothing of an unreadable document can be printed, processed or mailed.
    pushButton1->setEnabled(false);
    pushButton2->setEnabled(false);
    pushButton3->setEnabled(false);
    comboBox1->setEnabled(false);
    pushButton4->setEnabled(true);
}

bool DocPrint::makePaymentQr(QDomElement tail)
{
    const QString snapInfo = tail.attribute(QStringLiteral("snapinfo"));
    if (snapInfo.isEmpty())
        return false;
    const QString link = PaymentQr::link(store(), snapInfo);
    if (link.isEmpty()) {
        qDebug("SnapScan host not set: no payment QR");
        return false;
    }
    const QrSymbol symbol = QrSymbol::encode(link.toUtf8());
    if (symbol.isNull())
        return false;
    qrSymbol = symbol;
    const QImage image = PaymentQr::image(symbol);
    qrPixmap = QPixmap::fromImage(image);
    DocPictures::set(QStringLiteral("SnapScanQR"), qrPixmap);
    tail.setAttribute(QStringLiteral("snapscan"), PaymentQr::snapscanMarkup());
    OvBase64 encoder;
    qrImageBase64 = encoder.encode(PaymentQr::png(image));
    return true;
}

void DocPrint::parseXml(QString& xml, bool customForm)
{
    qrImageBase64.clear();
    this->customForm = customForm;
    autoDone = false;
    sendTried = false;
    setResult(0);
    if (!concatDocuments) {
        comboBox1->setCurrentIndex(0);
        updatePrinters();
    }
    // Each document has the preview's own caption: the address of a client mailed before
    // (shown while that mail went out) never stands over another client's document.
    setWindowTitle(DocPrintGui::tr("Preview"));

    QString text = xml;
    static const QRegularExpression bareAmpersand(QStringLiteral("&(?!\\b(amp|lt|gt)\\b;)"));
    text.replace(bareAmpersand, QStringLiteral("&amp;"));

    if (setting(QStringLiteral("/Zarn/DebugPrint")).toString() == QLatin1String("ON")) {
        QFile debugCopy(Paths::privateTempFile(QStringLiteral("orlenda.xml")));
        if (debugCopy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            debugCopy.write(text.toUtf8());
        else
            qDebug("Debug document parsing failed...");
    }

    // A text that is not well-formed (cut off, an unclosed attribute, a character that XML does
    // not allow, a name that is no XML name) is no document, even when the part read before the
    // fault has the right root: none of it may be printed, processed or mailed. The reader lets
    // control characters through in element and attribute names, so every name is checked. A
    // text nested deeper than any document is refused before the tree is built.
    QDomDocument parsed(QStringLiteral("orlenda"));
    const bool wellFormed =
        XmlNames::readableWithin(text) && parsed.setContent(text) && XmlNames::allNamesValid(parsed);
    const QDomElement root = parsed.documentElement();
    if (!concatDocuments)
        view->clear();

    if (!wellFormed || root.tagName() != QLatin1String("orlenda")) {
        const QString message = QStringLiteral("<b>Not a valid Orlenda Document</b>");
        if (concatDocuments) {
            // The documents read so far stay; this one shows as the error line.
            concatText += message + QLatin1Char('\n');
            showPreview(concatText);
            concatText += QStringLiteral("<hr><hr>\n");
            return;
        }
        clearDocumentState();
        showPreview(message);
        return;
    }

    document = parsed;
    documentRoot = root;
    documentValid = true;
    pushButton1->setEnabled(true);
    pushButton2->setEnabled(true);
    pushButton3->setEnabled(true);
    comboBox1->setEnabled(!concatDocuments);

    const QDomElement head = firstElement(documentRoot, QStringLiteral("head"));
    QDomElement tail = firstElement(documentRoot, QStringLiteral("tail"));

    emailAddress = head.attribute(QStringLiteral("email"));
    if (emailAddress.isEmpty())
        pushButton3->setPalette(buttonPalette(true));

    if (setting(QStringLiteral("/Global/SnapScan/Enabled"), false).toBool() && !concatDocuments)
        makePaymentQr(tail);

    const QString rawType = head.attribute(QStringLiteral("type"));
    jobName = QStringLiteral("Clinova_") + rawType + QLatin1Char('_') + head.attribute(QStringLiteral("acc"))
        + QStringLiteral("_#") + head.attribute(QStringLiteral("number"));
    documentTitle = rawType + QStringLiteral(" - ") + head.attribute(QStringLiteral("aline1"));

    previewOnClose = head.hasAttribute(QStringLiteral("preview"));

    autoMode = head.attribute(QStringLiteral("auto"));
    pushButton4->setEnabled(autoMode != QLatin1String("nocancel"));

    const QString group = head.attribute(QStringLiteral("printer"));
    QString settingsGroup;
    if (group == QLatin1String("Mail")) {
        settingsGroup = QStringLiteral("/MailPrinter");
        printer = mailPrinter;
        rawPrinterName = mailPrinterName.toLocal8Bit();
    } else if (group == QLatin1String("Receipt")) {
        settingsGroup = QStringLiteral("/ReceiptPrinter");
        printer = receiptPrinter;
        rawPrinterName = receiptPrinterName.toLocal8Bit();
    } else if (group == QLatin1String("Label")) {
        settingsGroup = QStringLiteral("/LabelPrinter");
        printer = labelPrinter;
        rawPrinterName = labelPrinter->printerName().toLocal8Bit();
    } else {
        settingsGroup = QStringLiteral("/InvoicePrinter");
        printer = invoicePrinter;
        rawPrinterName = invoicePrinterName.toLocal8Bit();
    }
    margin = setting(settingsGroup + QStringLiteral("/Margin"), 0.6).toDouble();
    const QString mode = setting(settingsGroup + QStringLiteral("/Mode"), QString()).toString();
    slipMode = !concatDocuments && mode == QLatin1String("slip");
    slip40Mode = !concatDocuments && mode == QLatin1String("slip40");
    configuredSlipMode = slipMode;
    configuredSlip40Mode = slip40Mode;

    documentType = rawType;
    if (!documentType.isEmpty())
        documentType[0] = documentType.at(0).toUpper();
    if (head.attribute(QStringLiteral("altlang")) == QLatin1String("Y"))
        documentType.prepend(QStringLiteral("alt/"));

    checkForCSVSupport();

    if ((!slipMode && !slip40Mode) || concatDocuments)
        processDocument(documentType, documentRoot, customForm);
    else
        processSlip(documentType, documentRoot, customForm);

    if (autoMode == QLatin1String("print")) {
        if (printOutPage()) {
            autoDone = true;
            done(1);
        } else {
            // Not printed: the preview is shown so the user can decide.
            autoMode.clear();
        }
    } else if (autoMode == QLatin1String("email") && !emailAddress.isEmpty()) {
        emailPage();
        autoDone = autoMode == QLatin1String("email") && !emailAddress.isEmpty() && result() == 1;
    }
}

int DocPrint::exec()
{
    if (runningModal)
        return QDialog::exec();
    pushButton1->setPalette(buttonPalette(false));
    pushButton4->setPalette(buttonPalette(true));
    if (documentValid && autoDone) {
        setResult(1);
        return 1;
    }
    setResult(0);
    runningModal = true;
    const int answer = DialogSeam::execDialog(this);
    runningModal = false;
    return answer;
}

void DocPrint::processPage()
{
    if (!documentValid)
        return;
    done(1);
}

void DocPrint::printPage()
{
    if (!documentValid)
        return;
    // A cancelled or failed print leaves the preview open.
    if (printOutPage())
        done(1);
}

void DocPrint::closePage()
{
    if (previewOnClose && documentValid) {
        const int answer = DialogSeam::question(this, tr("Clinova"), tr("Would you like to print a preview before closing ?"),
                                                QStringList{tr("&Yes"), tr("&No")}, 0, 1);
        if (answer == 0)
            printOutPage();
    }
    done(0);
}

void DocPrint::mode_activated(int index)
{
    switch (index) {
    case 1:
        slipMode = true;
        slip40Mode = false;
        break;
    case 2:
        slipMode = false;
        slip40Mode = true;
        break;
    case 3:
        slipMode = false;
        slip40Mode = false;
        break;
    default:
        slipMode = configuredSlipMode;
        slip40Mode = configuredSlip40Mode;
        break;
    }
    qDebug("Mode %d, slip %d slip40 %d", index, int(slipMode), int(slip40Mode));
    if (documentType.isEmpty() || !documentValid)
        return;
    const bool concat = concatDocuments;
    concatDocuments = false;
    qDebug("customForm %d", int(customForm));
    if (!slipMode && !slip40Mode) {
        qDebug("processDocument %s %s", qPrintable(documentType), qPrintable(documentRoot.text()));
        processDocument(documentType, documentRoot, customForm);
    } else {
        qDebug("processSlip %s %s", qPrintable(documentType), qPrintable(documentRoot.text()));
        processSlip(documentType, documentRoot, customForm);
    }
    concatDocuments = concat;
}

void DocPrint::setConcatDocuments(bool on)
{
    concatDocuments = on;
    concatText.clear();
    if (on) {
        // A new collection starts empty: until a document is added, nothing of the document
        // shown before can be printed, processed or mailed from it.
        clearDocumentState();
        showPreview(QString());
        qDebug("Settings page mode ... concatDocs");
        comboBox1->setCurrentIndex(3);
        comboBox1->setEnabled(false);
        updatePrinters();
        mode_activated(3);
    } else {
        comboBox1->setEnabled(true);
    }
}

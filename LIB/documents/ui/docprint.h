// The document engine: reads a document XML, renders it through its templates (HTML for the
// preview, page printing and mail; raw bytes for slip printers; CSV for export), draws the
// payment QR and runs the preview dialog. One object per process, owned by Utility.
//
// Source files: docprint.cpp (construction, parseXml, exec, slots, concatenation),
// docprint_html.cpp (processDocument), docprint_slip.cpp (processSlip, escapedCodeSize),
// docprint_print.cpp (printOutPage, openDrawer), docprint_csv.cpp (checkForCSVSupport,
// exportToCSV), docprint_mail.cpp (emailPage and the mail helpers).
#ifndef DOCPRINT_H
#define DOCPRINT_H

#include <QByteArray>
#include <QComboBox>
#include <QDomDocument>
#include <QDomElement>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QTextBrowser>

#include "docprintgui.h"
#include "qrsymbol.h"

class QPrinter;
class QSettings;

class DocPrint : public DocPrintGui
{
    Q_OBJECT

public:
    DocPrint(QString productFolder, QWidget* parent = nullptr, const char* name = nullptr);
    virtual ~DocPrint();

    void setZoom(int pointSize);
    void setConcatDocuments(bool on);
    void updatePrinters();
    void parseXml(QString& xml, bool customForm);
    int exec() override;

    // HTML templates and the preview (docprint_html.cpp).
    void processDocument(QString type, QDomElement root, bool customForm);
    // Slip templates, slip preview and the slip byte stream (docprint_slip.cpp).
    void processSlip(QString type, QDomElement root, bool customForm);
    int escapedCodeSize(QString value);
    // Raw and page printing, drawer kick (docprint_print.cpp). printOutPage is true only
    // when the document really went out (page job ended, raw job spooled, file written).
    bool printOutPage();
    void openDrawer();
    // CSV export (docprint_csv.cpp).
    void checkForCSVSupport();
    bool exportToCSV(QString type, QDomElement root, bool customForm);

    // Read-only views for the Utility object, the builders and tests.
    bool isConcatDocuments() const { return concatDocuments; }
    bool isValidDocument() const { return documentValid; }
    QString previewText() const;          // the rich text the preview shows
    QByteArray slipBytes8() const;        // slipData as the bytes that are spooled
    QString currentDocumentType() const { return documentType; }
    QString currentJobName() const { return jobName; }
    QString currentTitle() const { return documentTitle; }
    // True once the document read last was sent to a printer or a mail server, or an attempt
    // was made, whatever came of it (a printer that would not start counts; a print dialog
    // that was cancelled does not): its receipt then stands.
    bool outputTried() const { return sendTried; }

public slots:
    void mode_activated(int index) override;
    void printPage() override;
    void emailPage() override;
    void processPage() override;
    void closePage() override;

protected:
    // Mail helpers (docprint_mail.cpp). emailPage runs them in this order.
    // Asks the recipient from the remembered list; false when cancelled.
    bool askEmailAddress();
    // The preview's HTML with the picture names turned into "cid:" references.
    QString mailHtml() const;
    // The multipart body (without Smtp's own headers) for the given HTML.
    QString mailBody(const QString& html) const;
    // Sends the body to emailAddress; true when the server accepted the message.
    bool sendMail(const QString& body);

    // Internals shared by the source files.
    QSettings* store() const;             // the settings store (shared, else a private one)
    QVariant setting(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool makePaymentQr(QDomElement tail); // step 8 of parseXml and step 3 of processSlip
    void showPreview(const QString& richText);
    bool spoolRaw(const QByteArray& printerName, const QByteArray& bytes, int copies);
    bool printPages(QPrinter* target);
    void clearDocumentState();

public:
    QString productFolder;
    QrSymbol qrSymbol;
    QString qrImageBase64;
    QPixmap qrPixmap;
    bool slipMode = false;
    bool slip40Mode = false;
    QByteArray rawPrinterName;
    QString slipData;
    QByteArray slipBytes;                 // 8-bit form of slipData, the bytes that are spooled
    QPixmap logoPixmap;
    QPixmap blankLogoPixmap;
    double margin = 0.6;
    QString emailAddress;
    QString documentTitle;
    QString jobName;
    QString autoMode;
    QPrinter* receiptPrinter = nullptr;
    QPrinter* invoicePrinter = nullptr;
    QPrinter* mailPrinter = nullptr;
    QPrinter* labelPrinter = nullptr;
    QPrinter* printer = nullptr;
    QString documentType;
    QDomElement documentRoot;
    bool customForm = false;
    bool configuredSlipMode = false;
    bool configuredSlip40Mode = false;
    bool previewOnClose = false;
    bool printLogoCenter = false;
    bool concatDocuments = false;
    QString concatText;
    bool csvSupported = false;

protected:
    QDomDocument document;                // keeps documentRoot's tree
    bool documentValid = false;           // the last parseXml read an orlenda document
    bool autoDone = false;                // the automatic action finished the document
    bool sendTried = false;               // printing or mailing was tried (outputTried())
    bool qrOn = false;                    // a payment QR was made for the current slip
    bool runningModal = false;            // exec() is inside the dialog's own modal loop
    QString previewSource;                // the rich text last shown in the preview
    QString receiptPrinterName, invoicePrinterName, mailPrinterName; // as configured
};

#endif

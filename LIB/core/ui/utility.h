// Utility: the one application object of admin, reception and consult.
//
// Every library class reaches it through the exported global `utils`, and the shared settings
// store through the exported global `settings`. The object carries the program's settings group,
// the button palettes, the practice details of SysInfo (with their second-language twins) and
// the two tax rates, the logged-on operator, the current client and patient, the document mode,
// the one document engine, the serial ports of the front desk, the report colours and the locale
// of number text.
//
// One header, definitions spread over one source file per subsystem (see the comment over each
// group of operations).
//
// Stored text
// -----------
// A text written through the suite and read back is identical on every dialect, and the bytes
// the database stores are the UTF-8 bytes of the text. The Qt 6 drivers already carry QString
// as UTF-8 in both directions (MySQL on a utf8mb4 connection, SQLite natively, PostgreSQL with
// client encoding UTF8), so:
//   - escapeSQL() returns ordinary Unicode text; it does NOT turn the text into one character
//     per UTF-8 byte (the driver would then encode those characters a second time);
//   - initClass() puts a MySQL connection on "SET NAMES 'utf8mb4'" (a Latin-1 connection would
//     make the server read the driver's UTF-8 bytes as Latin-1) and sends no SET NAMES to the
//     other dialects;
//   - the one pair of conversion helpers is storedText() (a column value to text, decoding a
//     byte value as UTF-8 exactly once) and storedBytes() (a text to the bytes the database
//     holds, for code that writes or measures those bytes itself). No reader decodes again.
//
// Dialect families of SQL text (escapeSQL, image text)
// ----------------------------------------------------
//   - MySQL ("QMYSQL3", "QMYSQL"), whose sessions read backslash escapes (Db::fixStringModes),
//     and ODBC ("QODBC3"), whose server is unknown: backslashes are doubled and a line feed is
//     written as backslash-n;
//   - every other driver (SQLite, PostgreSQL with standard_conforming_strings on, InterBase): a
//     backslash is an ordinary character and a real line feed is kept.
// backslashEscapes() tells the families apart.
#ifndef UTILITY_H
#define UTILITY_H

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QObject>
#include <QPalette>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <functional>

#include "dbtransaction.h"
#include "storedtext.h"

class DocPrint;
class Label;
class QProcess;
class QSettings;
class QSqlQuery;
class QStatusBar;
class QTextStream;
class QWidget;
class SerialPort;
class StartStock;

class Utility : public QObject
{
    Q_OBJECT

public:
    // ---- defined in utility.cpp: the object, practice details, current selection ----
    explicit Utility(QString appName);
    virtual ~Utility();
    bool initClass(bool reportMissing);
    void setDetails(int account, int pet);
    int getAccountNumber();
    int getPatientNumber();
    bool isAltLang();
    void setLocale(QString name);
    QString altTr(const char* text);
    void setConcatDocuments(bool on);
    bool getConcatDocuments();
    // The device file behind the port name "COM1" or "COM2": "/Global/COM1Device" (default
    // "/dev/ttyS0") or "/Global/COM2Device" (default "/dev/ttyS1").
    static QString serialDevice(const QString& portName);
    // The program's main window (the first top-level QMainWindow), or null.
    static QWidget* mainWidget();
    // The settings store in use: `settings`, else the store registered with SettingsFile.
    static QSettings* store();

    // ---- defined in utility_text.cpp: text, number and SQL helpers ----
    QString escapeSQL(QString text, bool upper = false);
    QString escapeXML(QString text, bool upper = false);
    // escapeXML's plain-text form for any text, even one that looks like rich text: the value
    // shows as typed. Database and user text that goes into a document takes this form.
    // Forwards to XmlText::escapeText (xmltext.h), the engine's form.
    static QString escapeText(QString text, bool upper = false);
    // Takes the query by reference (a QSqlQuery is not to be copied in Qt 6).
    bool showDBError(const QSqlQuery& query);
    bool showDBError(const QSqlError& error, const QString& statement);
    // Runs body as one write transaction (Db::transact: all or nothing, retried on deadlock or
    // busy) and, when it failed, shows the error once: a failed statement as showDBError does,
    // a failure of the body's own (DbWork::fail) as a warning with its caption. Aborted (the
    // body found nothing to do) shows nothing. True (the result) when committed.
    TxResult transact(const std::function<bool(DbWork&)>& body);
    void showTxError(const TxResult& result);
    // In `locale`; the engine's NumberText (numbertext.h) writes in the same locale while this
    // object is `utils`.
    QString numStr(double value, int decimals = 2);
    double strNum(QString text, bool* ok = nullptr);
    // Forwards to Db::rot13 (storedtext.h).
    static QString rot13(const QString& text);
    // True for the dialects whose string literals take backslash escapes (MySQL); the driver
    // name is a settings name ("QMYSQL3" ...). Without an argument: "/Global/DBDriver".
    static bool backslashEscapes(const QString& driver);
    static bool backslashEscapes();
    // The text itself, or an empty (not null) text for a null one: a null QString binds as SQL
    // NULL, which NOT NULL text columns refuse.
    // (Forwards to the engine's Db::notNull, storedtext.h.)
    static QString notNull(const QString& text) { return Db::notNull(text); }
    // The stored-text pair (see the header comment), forwards to the engine's storedtext.h.
    static QString storedText(const QVariant& value) { return Db::storedText(value); }
    static QByteArray storedBytes(const QString& text) { return Db::storedBytes(text); }

    // ---- defined in utility_login.cpp: operator log-on ----
    int validateLoginId();
    QString getLogin();
    QString getInitials();
    bool adminOverride();
    // The logged-on operator's rights of one class ("Dispense", "Stock", ...): the Description
    // of each Permissions row, in keynum order. Only rows whose Operator and Class equal the
    // login and the class exactly count (MariaDB compares text without regard to case, so
    // "Admin" would otherwise get the rights of "admin"). *ok false when the statement failed.
    QStringList rights(const QString& rightsClass, bool* ok = nullptr);

    // ---- defined in utility_devices.cpp: pole display, speaker dialling, cash drawer ----
    void poleDisplay(const QString& line1, const QString& line2);
    void playDtmf(QString number);
    void dialChoice();
    bool haveDrawer();
    void openDrawer();

    // ---- defined in utility_image.cpp: image text ----
    QByteArray encodeImage(const QImage& image, int depth);
    QImage decodeImage(const char* data, int length, bool legacy);
    // The byte level of the two: PNG bytes to image text, and a stored value back to bytes.
    static QByteArray escapeImageBytes(const QByteArray& bytes);
    static QByteArray unescapeImageText(const char* data, int length, bool legacy);

    // ---- defined in utility_help.cpp: about box and manual ----
    void showHelp();
    // The manual's profile and start page for this program (install folder, "help/Clinova/",
    // the program group, "contents.qhc" / "index.html"; see utility_help.cpp), and the address
    // of the program's page inside the viewer ("qthelp://org.clinova.manual/manual/reception.html").
    QString helpProfile();
    QString helpStartPage();
    QString helpStartUrl();
    // The viewer program: "bin/assistant" of the install folder, else the toolkit's own viewer
    // (its programs folder, then the search path); empty when there is none.
    static QString helpViewer(const QString& installDir);

    // ---- defined in documents/ui/utility_documents.cpp: client documents (head, invoices, receipts) ----
    QString buildHeader(QString type, QString printer, int number, QString date, bool autoPrint,
                        bool preview);
    void setQuoteMode(bool on);
    void setReturnMode(bool on);
    QString buildInvoice(int number, bool review);
    int processInvoice(int number, bool review);
    void viewInvoices(int* numbers);
    QString buildReceipt(int number, bool isNew, double tendered, double change);
    int processReceipt(int number, bool isNew, double tendered, double change);

    // ---- defined in documents/ui/utility_labels.cpp: Rx labels ----
    void printLabel(QString text, QDate date, int invoice, bool reprint);
    QString getLastLabel();

    // ---- defined in dispensing/ui/utility_money.cpp: tax, rounding and balances ----
    double calcTax(double amount, double rate);
    double lessTax(double amount, double rate1, double rate2);
    double getTax1();
    double getTax2();
    double getRounding(double* amount);
    double getBalBF(int account, bool withInterest);
    double getBalBF(int account, int invoice);

    // ---- defined in tools/ui/utility_tools.cpp: backup, transfers and merges ----
    void backUp();
    // The tools panel's relocations, each in two clicks: the first remembers the current patient
    // or client (pending), the second takes the current selection as the target, asks for
    // confirmation and runs the statements of RecordMerge in one transaction. A patient number
    // below 1 counts as no patient selected.
    void transferPatient();
    void mergeClients();
    void mergePatients();
    // The remembered first party of each; -1 when none is pending.
    int pendingTransferPet = -1;
    int pendingMergeAccount = -1;
    int pendingMergePet = -1;

    // ---- defined in clinical/ui/utility_clinical.cpp: histories and patient purge ----
    // The complete, medical, vaccination and weight histories of the current patient, shown in
    // the engine's preview; a history is shown whole or not at all (a failed statement is
    // shown instead). Without a client selected: a warning and nothing else.
    void processFullHistory();
    void processMedHistory();
    void processVaccHistory();
    void processWeightHistory();
    // The document of a history type ("History", "MedHistory", "VacHistory", "WeightHistory")
    // for the current patient, ready for DocPrint::parseXml; empty when a statement failed
    // (the error was shown).
    QString buildHistory(const QString& type);
    // Appends the items of the current patient's invoice lines of the history type, with their
    // invoices' labels, and the closing root tag to the document. False when a statement failed
    // (shown); the text is then unfinished and is not to be shown.
    bool processHistory(QTextStream& out, const QString& type);
    // Marks the current patient purged (status "X") after the questions, optionally printing
    // the complete history first.
    void purgePatient();

    // (end of clinical)

    // ---- defined in clinical/ui/utility_sheets.cpp: clinical sheets and the specimen form ----
    // The tools panel's "Forms" buttons. Each works on the current client and patient (a
    // warning when none is selected), shows its document in the engine's preview and, when it
    // was printed, processed or mailed there, files it among the patient's documents.
    void printHospitalSheet();    // "Hosptial" or "HosptialIndemnity", filed as "Hospital"
    void printAnaestheticSheet(); // "Anaesthetic"
    void printEuthanasiaSheet();  // "Euthanasia"
    void printPostCareSheet();    // "Postcare" from the PostOp dialog, filed as "PostCare"
    void printCustomSheet();      // a practice's sheet of the custom forms folder
    // A custom prompt's default: "<!--$cell-->", "<!--$telh-->" and "<!--$telw-->" give the
    // current client's numbers, any other "<!--$...-->" an empty text, other text itself.
    QString specialCustomValue(QString text);
    // The tools panel's "Specimen": runs the specimen wizard and, on Finish, prints its sheet.
    void printSpecimenForm();

    // (end of clinical sheets)

    // ---- defined in dispensing/ui/utility_dispensing.cpp: voids and invoice search ----
    // The right to void a posted document: granted to the login "admin", else asked once
    // through adminOverride(). A grant holds for the one void that follows it at once, which
    // uses it up; dropVoidRight() withdraws a grant that no void used. A void reached without a
    // grant shows "operation aborted" under its caption and changes nothing.
    bool voidRight();
    void dropVoidRight();
    // Voids the posted invoice, return or receipt `number` after the reason (invoice, return) or
    // the confirmation (receipt) was given: one transaction (LedgerVoid); a document no longer
    // live changes nothing; a failure rolls all of it back and is shown.
    void voidInvoice(int number);
    void voidReturn(int number);
    void voidReceipt(int number);
    // Asks for an invoice number; *invoice gets it and *account, *pet the invoice's client and
    // patient, or *invoice is -1 (cancelled, not found, failed) and the others keep their values.
    void invSearch(int* account, int* pet, int* invoice);
    bool voidGranted = false;

    // (end of dispensing)

    // ---- defined in stock/ui/utility_stock.cpp: stock ----
    // Receiving stock: the opening dialog held in startStock, run modally; the Stock window it
    // opens lives on by itself.
    void inputStock();
    // The receipt history from a chosen day, and the document of one receipt (StockTrace
    // MyNumber). stockTraceDocument builds that document's XML: empty when there is no such
    // receipt; *ok false when a failed statement was reported.
    void stockTraceAudit();
    void stockTraceAudit(int number);
    QString stockTraceDocument(int number, bool* ok);
    // The scheduled-drug register: for each medicine of a schedule the received document
    // ("drugRec") and the dispensed document ("drugDis") from a start date. The two builders
    // return one document each (*ok false when a failed statement was reported).
    void drugTraceAudit();
    QString drugReceivedDocument(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                                 const QDate& from, bool* ok);
    QString drugDispensedDocument(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                                  const QDate& from, bool* ok);
    // One item's stock movements ("StockItemTrace"); the category must be one of the nine
    // category tables, else nothing is shown (stockItemTraceDocument: empty, *ok false).
    void stockItemTraceAudit(QString code, QString category);
    QString stockItemTraceDocument(const QString& code, const QString& category, bool* ok);
    // The stock level from the records: received minus invoiced, returned and pending.
    double getStockLevelFromTrace(QString code, QString category, bool* ok);
    // Price lists ("PriceList"): the dialogue, the list of one category table (schedule -1: no
    // filter; analyse: compare with the level from the records) and of the automatic procedures.
    void priceLists();
    QString priceListDocument(const QString& table, int schedule, bool analyse, bool* ok);
    QString autoProcPriceListDocument(bool* ok);
    // Supplier order forms ("order"): one document per supplier with due items; a completed
    // one is filed and its printed items booked on order.
    void printOrderForms();

    // (end of stock)

    // ---- defined in diary/ui/utility_diary.cpp: filed documents and attachments ----
    // Files the document the engine's preview holds (after exec() returned 1): one Documents
    // row with the dated title, the category, the operator's initials, the current patient.
    void addDocumentRecord(QString title, QString category);
    // The stored title: the bare title (cut to fit) and " d/MM/yy" of the date.
    static QString documentTitle(const QString& title, const QDate& date);
    static int documentTitleWidth() { return 64; }
    // The tools panel's "Attachments": with the attachment folder set and a client current
    // (account above 1), runs the AttachmentManager dialog of the current client and patient.
    void attachments();
    // The tools panel's "Document": runs the DocumentManager dialog of the current patient.
    void docHistory();

    // (end of diary)

    // ---- defined in accounts/ui/utility_accounts.cpp: statements, interest, messaging ----
    // The Tools page's "Statement": a settled account asks for a historic statement first.
    void accountStatement();
    // The current account's statement to the engine (interest charged first when the practice
    // has a rate); autoRun prints at once and applies the hand-over limit, ask asks months and
    // detail.
    void processStatement(bool autoRun, bool ask);
    // The same statement's document up to the engine's hand-off (empty when the run stopped).
    QString buildStatement(bool autoRun, bool ask);
    // Interest on arrears of the current account for the month that ended.
    void processInterest();
    void mailStatements();
    void mailReminders();
    void processNewsLetter(bool mail);
    void mailNewsLetter();
    void emailMessage();
    void bulkEmail();
    void debtors();
    // The debtors report's document; filter 0 current debtors, 1 handed over, 2 both.
    QString buildDebtors(int filter);
    void smsReminders();
    void addSmsDocumentRecord(QString text);
    void bulkSMS();
    void clientSMS();
    void processJournalTrail();
    void processAuditTrail();
    // The trails' documents (empty when refused or failed).
    QString buildJournalTrail();
    QString buildAuditTrail();
    void purgeClient();

    // (end of accounts)

    // ---- defined in reports/ui/utility_reports.cpp: period reports ----
    // The roving-clinic question of the tools panel's "Cash Up", "Cash Date" and "Month End"
    // (title: the slot's name): asked over parent only when the marker file exists and
    // "/Global/Roving" is exactly "Y"; true when "&Yes" was chosen, false otherwise.
    bool askRoving(const QString& title, QWidget* parent = nullptr,
                   const QString& marker = QStringLiteral("/media/ROVING/rover"));
    // The daily cash-up: the mode question, six documents, the tax-authority files and, in a
    // processing run, the ledger update and the queue clean-up.
    void cashUp(bool roving);
    // The cash-up of a chosen day: six documents and the tax-authority files; writes nothing.
    void cashDate(bool roving);
    // The month end of a chosen month: three documents and the VAT-return file.
    void monthEnd(bool roving);
    // The income by category of a chosen first and last day.
    void periodPerformance();

    // (end of reports)

    // ---- members (all public data) ----
    QString appGroup;
    QPalette redPalette;
    QPalette greenPalette;
    QPalette bluePalette;
    QPalette lightBluePalette;
    QPalette pinkPalette;
    QPalette yellowPalette;
    QPalette lilacPalette;
    QPalette lightGreenPalette;
    QPalette plainPalette;
    StartStock* startStock = nullptr;
    SerialPort* polePort = nullptr;   // serialport.h: QSerialPort behind a recordable interface
    SerialPort* drawerPort = nullptr; // polePort itself when both devices share one port
    QStatusBar* statusBar = nullptr;
    bool dbSatellite = false;
    QRegularExpression escapedNewline;
    QProcess* assistant = nullptr; // the manual viewer, a child of this object
    Label* lastLabel = nullptr;
    double tax1 = 0;
    double tax2 = 0;
    QString login;
    QString loginKey;
    QString aline1;
    QString aline2;
    QString aline3;
    QString aline4;
    QString aline5;
    QString aline6;
    QString aline7;
    QString aline1Alt;
    QString aline2Alt;
    QString aline3Alt;
    QString aline4Alt;
    QString aline5Alt;
    QString aline6Alt;
    QString aline7Alt;
    QString label2;
    QString label3;
    QString label2Alt;
    QString label3Alt;
    QString tax1Name;
    QString tax1NameAlt;
    QString tax2Name;
    QString tax2NameAlt;
    QString invFooter;
    QString invFooterAlt;
    QString invFooter1;
    QString invFooter1Alt;
    QString recFooter;
    QString recFooterAlt;
    QString statementFooter1;
    QString statementFooter1Alt;
    QString statementFooter2;
    QString statementFooter2Alt;
    QString statementFooter3;
    QString statementFooter3Alt;
    QString handOverFooter;
    QString handOverFooterAlt;
    int accountNumber = -1;
    int patientNumber = 0;
    bool altLang = false;
    int documentMode = 0;
    DocPrint* docPrint = nullptr;
    QString redBg;
    QString blueBg;
    QString darkBlueBg;
    QLocale locale;

private:
    void tearDownPorts();
    void setUpPorts();
    // Operator look-up by code (utility_login.cpp): the first row whose stored code the typed
    // code matches; a matching legacy clear code is replaced by its hash.
    bool findOperator(const QString& code, QString* name, QString* initials);
};

// The exported globals; both null until a program's start-up sets them. `settings` is defined
// with the settings accessor (setting.cpp, in the engine library), which reads it first.
extern QSettings* settings;
extern Utility* utils;

#endif

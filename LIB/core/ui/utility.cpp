// The application object: construction with the start-up rewrite of marked names, the practice
// details, the front-desk ports, destruction and the current selection.
#include "utility.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <cstdlib>

#include "database.h"
#include "dialogseam.h"
#include "docprint.h"
#include "numbertext.h"
#include "practicerecords.h"
#include "serialport.h"
#include "setting.h"
#include "settingsfile.h"

// The receiving-stock dialog belongs to stock control; it is made here once that subsystem is
// part of the build.
#if __has_include("startstock.h")
#include "startstock.h"
// Guards both the creation and the deletion of startStock: without the header StartStock is only a
// forward declaration, which can be neither built nor properly deleted.
#define CLINOVA_HAVE_STARTSTOCK 1
#endif

Utility* utils = nullptr;

namespace {
// The engine writes numbers in the locale of the `utils` object while there is one
// (NumberText); registered when the library is loaded.
const bool numberLocaleRegistered = [] {
    // `utils` is read at each call, not at registration, so the source follows the object as it
    // comes and goes; null means there is no locale to take.
    NumberText::setLocaleSource([]() -> const QLocale* { return utils ? &utils->locale : nullptr; });
    return true;
}();

// One row of the constructor's palette table: the target as a pointer to member, and the colours
// for modes 1 and 2. A colour left invalid is not applied.
struct PaletteColours {
    QPalette Utility::*palette;
    QColor mode1Text;   // invalid: keep the application's colour
    QColor mode2Button;
    QColor mode2Text;
};

// The SysInfo columns read by initClass, in the order of the statement, with their members.
struct SysInfoColumn {
    const char* column;
    QString Utility::*member; // null for the two rates
};

// The order is part of the contract: initClass() selects these columns in turn and reads the rates
// by position, Tax1 at 13 and Tax2 at 14. An entry put in or taken out before them shifts both
// numbers.
const SysInfoColumn sysInfoColumns[] = {
    {"ALINE1", &Utility::aline1},
    {"ALINE2", &Utility::aline2},
    {"ALINE3", &Utility::aline3},
    {"ALINE4", &Utility::aline4},
    {"ALINE5", &Utility::aline5},
    {"ALINE6", &Utility::aline6},
    {"ALINE7", &Utility::aline7},
    {"InvFooter", &Utility::invFooter},
    {"InvFooter1", &Utility::invFooter1},
    {"RecFooter", &Utility::recFooter},
    {"StatementFooter1", &Utility::statementFooter1},
    {"StatementFooter2", &Utility::statementFooter2},
    {"StatementFooter3", &Utility::statementFooter3},
    {"Tax1", nullptr},
    {"Tax2", nullptr},
    {"Tax1Name", &Utility::tax1Name},
    {"Tax2Name", &Utility::tax2Name},
    {"HandOverFooter", &Utility::handOverFooter},
    {"ALINE1_A", &Utility::aline1Alt},
    {"ALINE2_A", &Utility::aline2Alt},
    {"ALINE3_A", &Utility::aline3Alt},
    {"ALINE4_A", &Utility::aline4Alt},
    {"ALINE5_A", &Utility::aline5Alt},
    {"ALINE6_A", &Utility::aline6Alt},
    {"ALINE7_A", &Utility::aline7Alt},
    {"InvFooter_A", &Utility::invFooterAlt},
    {"InvFooter1_A", &Utility::invFooter1Alt},
    {"RecFooter_A", &Utility::recFooterAlt},
    {"StatementFooter1_A", &Utility::statementFooter1Alt},
    {"StatementFooter2_A", &Utility::statementFooter2Alt},
    {"StatementFooter3_A", &Utility::statementFooter3Alt},
    {"Tax1Name_A", &Utility::tax1NameAlt},
    {"Tax2Name_A", &Utility::tax2NameAlt},
    {"HandOverFooter_A", &Utility::handOverFooterAlt},
    {"LABEL2", &Utility::label2},
    {"LABEL3", &Utility::label3},
    {"LABEL2_A", &Utility::label2Alt},
    {"LABEL3_A", &Utility::label3Alt},
};

} // namespace

// Needs the default connection open, because the rewrite of marked names at the end works on the
// tables. The settings must be reachable too, since the palettes depend on a stored mode.
Utility::Utility(QString appName)
    : QObject(nullptr)
{
    login = QStringLiteral("noone");
    loginKey = QStringLiteral("noone");
    if (settings && !SettingsFile::shared())
        SettingsFile::setShared(settings);

    // The slash makes this a key prefix: "Reception" becomes "Reception/", and initClass() reads
    // "Reception/PreviewWidth".
    appGroup = appName + QLatin1Char('/');
    // Matches a literal backslash followed by n or N, two characters, not a real line feed.
    escapedNewline = QRegularExpression(QStringLiteral("\\\\[nN]"));

    // Button palettes.
    const int mode = Setting::value(QStringLiteral("/Global/ButtonColourMode"), 1).toInt();
    const PaletteColours colours[] = {
        {&Utility::redPalette, QColor(255, 0, 0), QColor(255, 0, 0), QColor(255, 255, 192)},
        {&Utility::greenPalette, QColor(0, 192, 0), QColor(0, 192, 0), QColor()},
        {&Utility::bluePalette, QColor(0, 0, 255), QColor(0, 0, 255), QColor(255, 255, 255)},
        {&Utility::lightBluePalette, QColor(0, 85, 255), QColor(174, 231, 255), QColor()},
        {&Utility::pinkPalette, QColor(255, 0, 0), QColor(255, 205, 205), QColor()},
        {&Utility::yellowPalette, QColor(), QColor(255, 255, 0), QColor()},
        {&Utility::lilacPalette, QColor(138, 46, 138), QColor(228, 199, 255), QColor()},
        {&Utility::lightGreenPalette, QColor(0, 192, 0), QColor(211, 255, 219), QColor()},
        {&Utility::plainPalette, QColor(), QColor(), QColor()},
    };
    // Each palette starts from the application's. Light blue, for example, gets the text colour
    // 0,85,255 in mode 1 and the button colour 174,231,255 with unchanged text in mode 2. With
    // another mode all nine stay equal to the application's palette.
    for (const PaletteColours& c : colours) {
        QPalette& p = this->*(c.palette);
        p = QApplication::palette();
        if (mode == 1) {
            if (c.mode1Text.isValid())
                p.setColor(QPalette::ButtonText, c.mode1Text);
        } else if (mode == 2) {
            if (c.mode2Button.isValid())
                p.setColor(QPalette::Button, c.mode2Button);
            if (c.mode2Text.isValid())
                p.setColor(QPalette::ButtonText, c.mode2Text);
        }
    }

    docPrint = new DocPrint(QStringLiteral("Clinova"), nullptr, nullptr);

    // Names stored with the marker become plain text. Without the tables the program cannot
    // work: a failed read ends it as a failed start.
    if (!PracticeRecords::rewriteMarkedNames([](const QString& name) { return rot13(name); },
                                             [this](const StoreError& e) { return showDBError(e.error, e.statement); },
                                             [this](const StoreError& e) { showDBError(e.error, e.statement); }))
        std::exit(-1);
}

// Owns the settings store as well as the print engine and the ports. Whoever deletes this object
// must clear `settings` afterwards, unless it was already null.
Utility::~Utility()
{
#ifdef CLINOVA_HAVE_STARTSTOCK
    delete startStock;
#endif
    startStock = nullptr;
    if (settings) {
        // Only a registration of this very store is withdrawn; another store registered meanwhile
        // stays.
        if (SettingsFile::shared() == settings)
            SettingsFile::setShared(nullptr);
        delete settings; // the global keeps its value
    }
    delete docPrint;
    docPrint = nullptr;
    tearDownPorts();
}

// Loads the practice row and sets up what depends on the settings. It can run again: startStock is
// made once, the ports are rebuilt, and the texts and rates are overwritten.
bool Utility::initClass(bool reportMissing)
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));

#ifdef CLINOVA_HAVE_STARTSTOCK
    if (!startStock)
        startStock = new StartStock(nullptr, nullptr);
#endif

    QStringList columns;
    for (const SysInfoColumn& c : sysInfoColumns)
        columns << QLatin1String(c.column);
    QVariantList row;
    bool haveRow = false;
    StoreError error;
    if (!PracticeRecords::practiceRow(columns, &row, &haveRow, &error)) {
        if (showDBError(error.error, error.statement))
            return false;
    }

    // With reportMissing false a missing row is accepted: the texts become empty and both rates 0.
    if (!haveRow && reportMissing) {
        // The wait cursor goes before the box opens, so the user does not answer it under an
        // hourglass.
        QApplication::restoreOverrideCursor();
        DialogSeam::critical(mainWidget(), QStringLiteral("Clinova"),
                             tr("No practice details were located in the database"));
        return false;
    }
    for (int i = 0; i < int(sizeof(sysInfoColumns) / sizeof(sysInfoColumns[0])); ++i) {
        const SysInfoColumn& c = sysInfoColumns[i];
        // The rates have no text member and are skipped here; they are converted to numbers below.
        if (c.member)
            this->*(c.member) = haveRow ? storedText(row.value(i)) : QString();
    }
    tax1 = haveRow ? row.value(13).toDouble() : 0;
    tax2 = haveRow ? row.value(14).toDouble() : 0;

    // setUpPorts() overwrites the pointers without deleting, so the old ports must go first. This
    // also releases a device before it is opened again.
    tearDownPorts();
    setUpPorts();

    // StationStartup calls this before it creates the main window, so there may be none to ask
    // yet; the pointer then stays null and a later call tries again. QMainWindow::statusBar()
    // creates the bar when the window has none.
    if (!statusBar) {
        if (QMainWindow* window = qobject_cast<QMainWindow*>(mainWidget()))
            statusBar = window->statusBar();
    }

    if (docPrint) {
        docPrint->resize(Setting::value(appGroup + QStringLiteral("PreviewWidth"), 590).toInt(),
                         Setting::value(appGroup + QStringLiteral("PreviewHeight"), 390).toInt());
        docPrint->setZoom(Setting::value(appGroup + QStringLiteral("PreviewFontSize"), 10).toInt());
    }

    // Only exactly "Y" counts; "y" or "Yes" leaves it false.
    dbSatellite = Setting::value(QStringLiteral("/Global/DBSatellite"), QString()).toString() == QLatin1String("Y");
    redBg = Setting::value(QStringLiteral("/Global/RedBg"), QStringLiteral("#f8edef")).toString();
    blueBg = Setting::value(QStringLiteral("/Global/BlueBg"), QStringLiteral("#ebedff")).toString();
    darkBlueBg = Setting::value(QStringLiteral("/Global/DarkBlueBg"), QStringLiteral("#e0deff")).toString();

    QApplication::restoreOverrideCursor();
    return true;
}

// Deletes both ports and nulls the pointers, so a second call does nothing. A port shared by pole
// and drawer is deleted once.
void Utility::tearDownPorts()
{
    if (polePort) {
        // The alias is cleared before the delete, otherwise the second block would free the same
        // port again.
        if (drawerPort == polePort)
            drawerPort = nullptr;
        delete polePort;
        polePort = nullptr;
    }
    if (drawerPort) {
        delete drawerPort;
        drawerPort = nullptr;
    }
}

// Opens the pole and drawer ports for a program whose group contains "Reception"; for the others
// both pointers stay null. Expects the earlier ports to be torn down.
void Utility::setUpPorts()
{
    if (!appGroup.contains(QLatin1String("Reception")))
        return;
    // These translations use the context "Utility", the same one SerialPort::devicePath() looks
    // in, so a name accepted here is also resolved there.
    const QString com1 = tr("COM1");
    const QString com2 = tr("COM2");
    // "COM1", "COM2" or a device path of its own ("/dev/ttyUSB0").
    auto isSerial = [&](const QString& value) {
        return value == com1 || value == com2 || value.startsWith(QLatin1Char('/'));
    };

    const QString pole = Setting::value(QStringLiteral("/Global/DisplayPole"), QString()).toString();
    if (isSerial(pole)) {
        // Flow control is on for any value other than exactly "No", so "no" turns it on as well.
        polePort = SerialPort::create(pole, Setting::value(QStringLiteral("/Global/DisplaySpeed"), QStringLiteral("1200")).toString(),
                                      Setting::value(QStringLiteral("/Global/DisplayDSR"), QStringLiteral("No")).toString()
                                          != QLatin1String("No"));
    }

    const QString drawer = Setting::value(QStringLiteral("/Global/CashDraw"), QString()).toString();
    if (isSerial(drawer)) {
        // One device is opened once: with both settings at "COM1" the drawer uses the pole's port,
        // and its own speed and DSR settings are not read.
        if (drawer == pole) {
            drawerPort = polePort;
        } else {
            drawerPort = SerialPort::create(
                drawer, Setting::value(QStringLiteral("/Global/CashDrawSpeed"), QStringLiteral("1200")).toString(),
                Setting::value(QStringLiteral("/Global/CashDrawDSR"), QStringLiteral("No")).toString() != QLatin1String("No"));
        }
    }
}

// Takes the untranslated names. Any name other than "COM2" gets the first device.
QString Utility::serialDevice(const QString& portName)
{
    if (portName == QLatin1String("COM2"))
        return Setting::value(QStringLiteral("/Global/COM2Device"), QStringLiteral("/dev/ttyS1")).toString();
    return Setting::value(QStringLiteral("/Global/COM1Device"), QStringLiteral("/dev/ttyS0")).toString();
}

// Prefers a visible main window and falls back to the first hidden one, so a window that is built
// but not yet shown is found too.
QWidget* Utility::mainWidget()
{
    // Widgets exist only under a QApplication; a plain QCoreApplication, or none at all, gives
    // null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QWidget* hidden = nullptr;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!qobject_cast<QMainWindow*>(w))
            continue;
        if (w->isVisible())
            return w;
        if (!hidden)
            hidden = w;
    }
    return hidden;
}

QSettings* Utility::store()
{
    return Setting::store();
}

// Makes a client and patient current and finds out whether the client uses the second language.
// The flag is reset first, so an account of 0 or less, or a failed look-up, leaves the main
// language.
void Utility::setDetails(int account, int pet)
{
    accountNumber = account;
    patientNumber = pet;
    altLang = false;
    if (account <= 0)
        return; // no client: nothing to look up
    bool alternative = false;
    StoreError error;
    const PracticeRecords::Read read = PracticeRecords::alternativeLanguage(account, &alternative, &error);
    if (read == PracticeRecords::NotPrepared) {
        showDBError(error.error, error.statement);
        return;
    }
    // When showDBError() gives false the method goes on, but the flag still ends up false because
    // `read` is not Done.
    if (read == PracticeRecords::Failed && showDBError(error.error, error.statement))
        return;
    altLang = read == PracticeRecords::Done && alternative;
}

int Utility::getAccountNumber()
{
    return accountNumber;
}

int Utility::getPatientNumber()
{
    return patientNumber;
}

bool Utility::isAltLang()
{
    return altLang;
}

// Sets the member, which number text follows through the source registered above, and Qt's default
// together. A name Qt does not know gives the C locale.
void Utility::setLocale(QString name)
{
    locale = QLocale(name);
    QLocale::setDefault(locale);
}

// Looks the text up in the context "AltLang" for a second-language client, else in this class's
// own. A text without a translation comes back as it was passed.
QString Utility::altTr(const char* text)
{
    if (!altLang)
        return tr(text);
    qDebug("Translate: '%s'", text);
    return QCoreApplication::translate("AltLang", text, "");
}

void Utility::setConcatDocuments(bool on)
{
    if (docPrint)
        docPrint->setConcatDocuments(on);
}

// Without a print engine the answer is false, just as the setter then does nothing.
bool Utility::getConcatDocuments()
{
    return docPrint && docPrint->concatDocuments;
}

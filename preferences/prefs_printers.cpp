// The "Printers && Email" page: printer groups and set-ups, labels, the practice logo, e-mail,
// the slip-printer codes and the page colours.
#include "prefs.h"

#include <QColorDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QSettings>
#include <QToolButton>
#include <memory>

#include "dialogseam.h"
#include "paths.h"
#include "settingsfile.h"

namespace {
// One setting of the slip printers with its default for the Slip40Codes and the SlipCodes group.
// In slipKeys the first twelve entries pair by index with the arrays of edit fields in
// loadSlipCodesAndColours and savePrinters, and the thirteenth, BitImage, belongs to the combo
// boxes. Inserting or moving an entry means changing all of these together. An empty default is a
// blank field.
struct SlipKey {
    const char* name;
    const char* slip40;
    const char* slip80;
};

// Keys of both slip-printer groups in their reading and writing order, with their defaults.
const SlipKey slipKeys[] = {
    {"BOLD", "27,71,33", "27,69"},
    {"BOLDOFF", "27,71,32", "27,70"},
    {"EMP", "27,69,33", "27,52"},
    {"EMPOFF", "27,69,32", "27,53"},
    {"INIT", "", "27,120,48,27,67,33,27,106,216,26,106,85"},
    {"EOP", "", "12"},
    {"DOUBLE", "27,104,1,14", "27,119,1,14"},
    {"DOUBLEOFF", "27,104,48,20", "27,119,48,20"},
    {"KICK", "27,112,48,55,121", "27,112,48,55,121"},
    {"CUT", "29,86,66,6", ""},
    {"ICUT", "29,86,66,6", ""},
    {"LOGO", "28,112,1,48", ""},
    {"BitImage", "ESC * m nL nH d1...dk", "ESC * m nL nH d1...dk"},
};

// A page colour's key and the colour used when the stored text is no colour. The four entries of
// colourKeys pair by index with the buttons arrays in loading and saving, so the order must stay
// TextColor, RedBg, BlueBg, DarkBlueBg.
struct ColourKey {
    const char* key;
    const char* fallback;
};
const ColourKey colourKeys[] = {
    {"/Global/TextColor", "#000000"},
    {"/Global/RedBg", "#f8edef"},
    {"/Global/BlueBg", "#ebedff"},
    {"/Global/DarkBlueBg", "#e0deff"},
};

// Builds the full key, so InvoicePrinter and PrinterName give /InvoicePrinter/PrinterName. The
// group is passed without slashes.
QString printerKey(const QString& group, const char* name)
{
    return QStringLiteral("/") + group + QStringLiteral("/") + QLatin1String(name);
}
} // namespace

// Fills the widgets from the store and sets logoPath. The printer names shown here are not written
// back by savePrinters; printerSetup stores them as soon as its dialog is accepted.
void Prefs::loadPrinters(QSettings& store)
{
    // Labels.
    spinBox16->setValue(readNum(store, QStringLiteral("/LabelPrinter/Rotate"), 0));
    spinBox23->setValue(readNum(store, QStringLiteral("/LabelPrinter/Margin"), 1));
    spinBox18->setValue(readNum(store, QStringLiteral("/LabelPrinter/PixWidth"), 700));
    spinBox19->setValue(readNum(store, QStringLiteral("/LabelPrinter/PixHeight"), 302));
    spinBox21->setValue(readNum(store, QStringLiteral("/LabelPrinter/TopOffset"), 0));
    spinBox25->setValue(readNum(store, QStringLiteral("/LabelPrinter/FontSize"), 26));
    spinBox22->setValue(readNum(store, QStringLiteral("/LabelPrinter/LeftOffset"), 18));
    spinBox24->setValue(readNum(store, QStringLiteral("/LabelPrinter/BottomOffset"), 18));
    CheckBox19->setChecked(readBool(store, QStringLiteral("/Global/EnableLabelPrinting"), false));
    checkBox13->setChecked(readBool(store, QStringLiteral("/LabelPrinter/BottomShade"), false));
    LabelPr->setText(readText(store, QStringLiteral("/LabelPrinter/PrinterName")));

    // Practice logo.
    if (readBool(store, QStringLiteral("/Global/PrintLogoCenter"), false))
        logoCenter();
    else
        logoTop();
    // The practice logo is installed in the install folder, so the default is looked for there
    // rather than at a fixed program-files path.
    logoPath = readText(store, QStringLiteral("/Global/PrintLogo"),
                        Paths::join(Paths::installDir(&store), QStringLiteral("powerlogo.png")));
    showLogo();

    // Printers, modes and previews.
    InvoicePr->setText(readText(store, QStringLiteral("/InvoicePrinter/PrinterName")));
    ReceiptPr->setText(readText(store, QStringLiteral("/ReceiptPrinter/PrinterName")));
    MailPr->setText(readText(store, QStringLiteral("/MailPrinter/PrinterName")));
    showPrinterMode(readText(store, QStringLiteral("/ReceiptPrinter/Mode")), radioButton7, radioButton8, radioButton11);
    showPrinterMode(readText(store, QStringLiteral("/InvoicePrinter/Mode")), radioButton4, radioButton5, radioButton10);
    showPrinterMode(readText(store, QStringLiteral("/MailPrinter/Mode")), radioButton7_2, radioButton8_2, radioButton12);
    // The previews are stored as text, not as a boolean: only exactly ON ticks the box, and other
    // text, the word in small letters included, leaves it clear.
    checkBox27->setChecked(readText(store, QStringLiteral("/InvoicePrinter/Preview")) == QLatin1String("ON"));
    checkBox28->setChecked(readText(store, QStringLiteral("/ReceiptPrinter/Preview")) == QLatin1String("ON"));

    // E-mail.
    SmtpServer->setText(readText(store, QStringLiteral("/Global/SmtpServer")));
    SmtpPort->setValue(readNum(store, QStringLiteral("/Global/SmtpPort"), 25));
    EmailAddress->setText(readText(store, QStringLiteral("/Global/FromEmail")));
}

void Prefs::loadSlipCodesAndColours(QSettings& store)
{
    // The order follows slipKeys, so field i shows the key slipKeys[i]. savePrinters lists the
    // fields again in the same order, and a difference between the two would store a code under
    // another code's name.
    QLineEdit* const slip80[] = {boldEdit, boldOffEdit, empEdit, empOffEdit, printerInitEdit, endOfPageEdit,
                                 doubleEdit, doubleOffEdit, kickEdit, cutEdit, icutEdit, logoEdit};
    QLineEdit* const slip40[] = {boldEdit_2, boldOffEdit_2, empEdit_2, empOffEdit_2, printerInitEdit_2,
                                 endOfPageEdit_2, doubleEdit_2, doubleOffEdit_2, kickEdit_2, cutEdit_2,
                                 icutEdit_2, logoEdit_2};
    // Stops before entry 12, BitImage, which is chosen in a combo box and handled on its own
    // below.
    for (int i = 0; i < 12; ++i)
        slip80[i]->setText(readText(store, printerKey(QStringLiteral("SlipCodes"), slipKeys[i].name),
                                    QLatin1String(slipKeys[i].slip80)));
    setComboText(comboBox10, readText(store, QStringLiteral("/SlipCodes/BitImage"), QLatin1String(slipKeys[12].slip80)));
    for (int i = 0; i < 12; ++i)
        slip40[i]->setText(readText(store, printerKey(QStringLiteral("Slip40Codes"), slipKeys[i].name),
                                    QLatin1String(slipKeys[i].slip40)));
    setComboText(comboBox9, readText(store, QStringLiteral("/Slip40Codes/BitImage"), QLatin1String(slipKeys[12].slip40)));

    QToolButton* const buttons[] = {TextColor, RedBg, BlueBg, DarkBlueBg};
    for (int i = 0; i < 4; ++i) {
        const QColor fallback(QLatin1String(colourKeys[i].fallback));
        // Text that QColor cannot parse gives an invalid colour, and the default takes its place.
        // The button therefore has a real colour for buttonColour to return at the next save.
        QColor colour(readText(store, QLatin1String(colourKeys[i].key), QLatin1String(colourKeys[i].fallback)));
        setButtonColour(buttons[i], colour.isValid() ? colour : fallback);
    }
}

// Sets values in the store it is given, but neither commits them nor reports a failure, unlike
// printerSetup. The slip codes and colours read by loadSlipCodesAndColours are saved here too, so
// this is the counterpart of both loaders.
void Prefs::savePrinters(QSettings& store)
{
    store.setValue(QStringLiteral("/LabelPrinter/Rotate"), spinBox16->value());
    store.setValue(QStringLiteral("/LabelPrinter/PixWidth"), spinBox18->value());
    store.setValue(QStringLiteral("/LabelPrinter/PixHeight"), spinBox19->value());
    store.setValue(QStringLiteral("/LabelPrinter/TopOffset"), spinBox21->value());
    store.setValue(QStringLiteral("/LabelPrinter/LeftOffset"), spinBox22->value());
    store.setValue(QStringLiteral("/LabelPrinter/Margin"), spinBox23->value());
    store.setValue(QStringLiteral("/LabelPrinter/BottomOffset"), spinBox24->value());
    store.setValue(QStringLiteral("/LabelPrinter/FontSize"), spinBox25->value());
    store.setValue(QStringLiteral("/Global/EnableLabelPrinting"), CheckBox19->isChecked());
    store.setValue(QStringLiteral("/LabelPrinter/BottomShade"), checkBox13->isChecked());

    // Stores the path itself, also when it is the default that loadPrinters worked out, so from
    // then on the key names that file even if the install folder changes.
    store.setValue(QStringLiteral("/Global/PrintLogo"), logoPath);
    store.setValue(QStringLiteral("/Global/PrintLogoCenter"), radioButton13->isChecked());

    store.setValue(QStringLiteral("/ReceiptPrinter/Mode"), printerMode(radioButton7, radioButton8));
    store.setValue(QStringLiteral("/InvoicePrinter/Mode"), printerMode(radioButton4, radioButton5));
    store.setValue(QStringLiteral("/MailPrinter/Mode"), printerMode(radioButton7_2, radioButton8_2));
    store.setValue(QStringLiteral("/InvoicePrinter/Preview"), onOff(checkBox27->isChecked()));
    store.setValue(QStringLiteral("/ReceiptPrinter/Preview"), onOff(checkBox28->isChecked()));

    store.setValue(QStringLiteral("/Global/SmtpServer"), SmtpServer->text());
    store.setValue(QStringLiteral("/Global/SmtpPort"), SmtpPort->value());
    store.setValue(QStringLiteral("/Global/FromEmail"), EmailAddress->text());

    // Keys whose widgets stand on the Global page.
    store.setValue(QStringLiteral("/Global/BackupCmd"), LineEdit12->text());
    store.setValue(QStringLiteral("/Global/QtyCheck"), checkBox7->isChecked());
    store.setValue(QStringLiteral("/Global/AutoBatch"), checkBox8->isChecked());
    store.setValue(QStringLiteral("/Global/ForceEmail"), checkBox9->isChecked());
    store.setValue(QStringLiteral("/Global/ForceID"), checkBox10->isChecked());
    store.setValue(QStringLiteral("/Global/DBUTF8"), checkBox11->isChecked());
    store.setValue(QStringLiteral("/Global/MultiQueue"), checkBox12->isChecked());
    store.setValue(QStringLiteral("/Global/ReverseHistory"), historyCheckBox->isChecked());
    store.setValue(QStringLiteral("/Global/AllowZeroTotal"), zeroTotalCheckBox->isChecked());
    store.setValue(QStringLiteral("/Global/AnalyseProcessStock"), checkBox15->isChecked());

    const QLineEdit* const slip80[] = {boldEdit, boldOffEdit, empEdit, empOffEdit, printerInitEdit, endOfPageEdit,
                                       doubleEdit, doubleOffEdit, kickEdit, cutEdit, icutEdit, logoEdit};
    const QLineEdit* const slip40[] = {boldEdit_2, boldOffEdit_2, empEdit_2, empOffEdit_2, printerInitEdit_2,
                                       endOfPageEdit_2, doubleEdit_2, doubleOffEdit_2, kickEdit_2, cutEdit_2,
                                       icutEdit_2, logoEdit_2};
    for (int i = 0; i < 12; ++i)
        store.setValue(printerKey(QStringLiteral("SlipCodes"), slipKeys[i].name), slip80[i]->text());
    store.setValue(QStringLiteral("/SlipCodes/BitImage"), comboBox10->currentText());
    for (int i = 0; i < 12; ++i)
        store.setValue(printerKey(QStringLiteral("Slip40Codes"), slipKeys[i].name), slip40[i]->text());
    store.setValue(QStringLiteral("/Slip40Codes/BitImage"), comboBox9->currentText());

    const QToolButton* const buttons[] = {TextColor, RedBg, BlueBg, DarkBlueBg};
    // The colour comes from the button's palette, where setButtonColour put it, and not from the
    // icon.
    for (int i = 0; i < 4; ++i)
        store.setValue(QLatin1String(colourKeys[i].key), buttonColour(buttons[i]));
}

// --- printer set-ups: written at once when the print dialog is accepted ---

void Prefs::printerSetup(const QString& group, QLineEdit* field)
{
    // Opens a store of its own, because this set-up is saved apart from the page's other values.
    // The unique_ptr closes it on both ways out, the cancelled dialog included.
    std::unique_ptr<QSettings> store(SettingsFile::open());
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPrinterName(readText(*store, printerKey(group, "PrinterName")));
    const int orientation = readNum(*store, printerKey(group, "Orientation"), 0);
    // 0 and 1 are the toolkit's own numbers for portrait and landscape, which is what an accepted
    // dialog writes back below. Any other stored number counts as portrait.
    printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const int pageSize = readNum(*store, printerKey(group, "PageSize"), 0);
    // The number is checked before the cast, as an id outside the enum names no page. An
    // out-of-range one is skipped and the printer keeps the page size it has.
    if (pageSize >= 0 && pageSize <= int(QPageSize::LastPageSize))
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(pageSize)));
    // 1 is QPrinter::Color and 0 is QPrinter::GrayScale, matching the number stored below.
    printer.setColorMode(readNum(*store, printerKey(group, "ColorMode"), 0) == 1 ? QPrinter::Color
                                                                                     : QPrinter::GrayScale);
    printer.setCopyCount(readNum(*store, printerKey(group, "NumCopies"), 0));

    // Everything above only prepares the dialog. On Cancel nothing is written and the field keeps
    // its text.
    if (!DialogSeam::printDialog(&printer, nullptr))
        return;

    store->setValue(printerKey(group, "PrinterName"), printer.printerName());
    store->setValue(printerKey(group, "Orientation"), int(printer.pageLayout().orientation()));
    store->setValue(printerKey(group, "PageSize"), int(printer.pageLayout().pageSize().id()));
    store->setValue(printerKey(group, "ColorMode"), int(printer.colorMode()));
    store->setValue(printerKey(group, "NumCopies"), printer.copyCount());
    // A failed commit is reported with the file's name, but the method goes on and the field still
    // shows the chosen printer.
    if (!commitStore(*store))
        reportUnsaved(store->fileName());
    field->setText(printer.printerName());
}

void Prefs::invoicePrinterSetup()
{
    printerSetup(QStringLiteral("InvoicePrinter"), InvoicePr);
}

void Prefs::receiptPrinterSetup()
{
    printerSetup(QStringLiteral("ReceiptPrinter"), ReceiptPr);
}

// The group also holds the label measures of savePrinters. The five keys written by printerSetup
// differ from those, so neither overwrites the other.
void Prefs::labelPrinterSetup()
{
    printerSetup(QStringLiteral("LabelPrinter"), LabelPr);
}

void Prefs::mailPrinterSetup()
{
    printerSetup(QStringLiteral("MailPrinter"), MailPr);
}

// --- practice logo ---

void Prefs::showLogo()
{
    QPixmap picture;
    // An empty path or a picture that does not load blanks the preview. logoPath itself is kept,
    // so the next save still writes it.
    if (logoPath.isEmpty() || !picture.load(logoPath)) {
        logoPixmapLabel->setPixmap(QPixmap());
        return;
    }
    logoPixmapLabel->setPixmap(fitLogo(picture));
}

void Prefs::logoBrowse()
{
    const QString path = DialogSeam::getOpenFileName(this, tr("Choose a logo"), QStringLiteral("/home"),
                                                     tr("Images (*.png *.xpm *.jpg *.bmp)"));
    if (path.isEmpty())
        return;
    // Only the member and the preview change here; savePrinters stores the path. The member comes
    // first because showLogo reads it.
    logoPath = path;
    showLogo();
}

void Prefs::logoCenter()
{
    // The new button is checked before the other is cleared, here and in logoTop. In an exclusive
    // group the reverse order would have no effect at first, since the checked button cannot be
    // unchecked directly.
    radioButton13->setChecked(true);
    radioButton14->setChecked(false);
}

void Prefs::logoTop()
{
    radioButton14->setChecked(true);
    radioButton13->setChecked(false);
}

// --- page colours ---

void Prefs::setButtonColour(QToolButton* button, const QColor& colour)
{
    // The palette's Button colour is the value the page works with: buttonColour and chooseColour
    // read it back. The icon only displays it, which still works under a style that paints buttons
    // without the palette.
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, colour);
    button->setPalette(palette);
    QPixmap square(20, 20);
    square.fill(colour);
    button->setIcon(QIcon(square));
}

QString Prefs::buttonColour(const QToolButton* button)
{
    // name() gives the #rrggbb form used by colourKeys, so red 248, green 237, blue 239 is stored
    // as #f8edef. Transparency is not part of it.
    return button->palette().color(QPalette::Button).name();
}

void Prefs::chooseColour(QToolButton* button, QWidget* parent)
{
    // The dialog starts from the button's present colour, and cancelling keeps it. An accepted
    // colour is stored only when savePrinters runs.
    QColorDialog dialog(button->palette().color(QPalette::Button), parent);
    if (DialogSeam::execDialog(&dialog) != QDialog::Accepted)
        return;
    const QColor colour = dialog.currentColor();
    if (!colour.isValid())
        return;
    setButtonColour(button, colour);
}

void Prefs::TextColorSelect()
{
    // This dialog gets no parent, unlike the three for the backgrounds, so it is a window of its
    // own and not tied to this one.
    chooseColour(TextColor, nullptr);
}

void Prefs::RedBgSelect()
{
    chooseColour(RedBg, this);
}

void Prefs::BlueBgSelect()
{
    chooseColour(BlueBg, this);
}

void Prefs::DarkBlueBgSelect()
{
    chooseColour(DarkBlueBg, this);
}

// The "Global" page: appointments, devices, database, payment service, messaging, business
// rules and the bank notes.
#include "prefs.h"

#include <QDoubleValidator>
#include <QLocale>
#include <QSettings>
#include <limits>
#include <memory>

#include "banknotes.h"
#include "dialogseam.h"
#include "moneyvalidator.h"
#include "paths.h"
#include "settingsfile.h"

namespace {
// Nested names work as well: SnapScan/Host becomes /Global/SnapScan/Host. Loading and saving both
// build their keys here, so a setting survives only if the two use the same name.
QString key(const char* name)
{
    return QStringLiteral("/Global/") + QLatin1String(name);
}

// For note 3, Logo gives /Global/BankNote3Logo and Value gives /Global/BankNote3Value.
QString noteKey(int n, const char* what)
{
    return QStringLiteral("/Global/BankNote%1%2").arg(n).arg(QLatin1String(what));
}
} // namespace

// Besides the tool tips this installs the validators of the bank-note values, so it needs the
// widgets from setupUi. init calls it before loadGlobal fills those fields.
void Prefs::setGlobalToolTips()
{
    // Qt recognises the leading heading tag and shows the tip as rich text, so translations have
    // to keep the tags.
    checkBox7->setToolTip(tr("<h2>Qty Check</h2>When this is checked, focus will automatically change to the Qty "
                             "field once an item is scanned ior located in the Dispense Item combo box."));
    checkBox8->setToolTip(tr("<h2>Auto Batch/Expiry</h2>When this is checked, Clinova will attempt to retrieve the "
                             "batch and expiry fields from the system database."));
    checkBox9->setToolTip(tr("<h2>Client Email Required</h2>When this is checked, Clinova requires a valid email "
                             "address when adding or updating a client."));
    checkBox10->setToolTip(tr("<h2>Client ID Required</h2>When this is checked, Clinova requires the clientsID number "
                              "when adding or updating a client."));
    checkBox12->setToolTip(tr("<h2>Multi Queue</h2>When this is checked, Clinova offers the option toqueue more "
                              "patients (Eg. litter)"));
    SpinBox3->setToolTip(tr("<h2>Max Statement</h2>The number of days an account is in arrears before statements "
                            "are no longer automatically generated."));
    spinBox17->setToolTip(tr("<h2>Detail Months</h2>The number of previous months details to include on statements."));
    historyCheckBox->setToolTip(tr("<h2>Cronological Order</h2>If checked histories are shown in cronological order, "
                                   "the default is unchecked showing the newest histories first"));
    zeroTotalCheckBox->setToolTip(tr("<h2>Allow Zero Total</h2>When recieving stock and Invoice total of 0 can be used"
                                     "\nUsefull if you dont have cost/markup set."));

    // A QLineEdit does not own its validator; with the dialog as parent, each one lives as long as
    // the dialog and is deleted with it.
    for (int n = 1; n <= 6; ++n)
        bankNoteValue(n)->setValidator(new MoneyValidator(this));
}

QString Prefs::bankNoteFolder(QSettings& store)
{
    return BankNotes::folder(Paths::installDir(&store));
}

QString Prefs::defaultBankNote(QSettings& store, int n)
{
    return BankNotes::defaultPicture(n, Paths::installDir(&store));
}

// n must be 1 to 6 and is not checked here: 1 picks index 0, and a value outside would read beyond
// the array. The order has to agree with bankNoteValue, because callers use the same n for both.
QPushButton* Prefs::bankNoteButton(int n) const
{
    QPushButton* const buttons[6] = {bankNoteButton1, bankNoteButton2, bankNoteButton3,
                                     bankNoteButton4, bankNoteButton5, bankNoteButton6};
    return buttons[n - 1];
}

QLineEdit* Prefs::bankNoteValue(int n) const
{
    QLineEdit* const fields[6] = {Value1Edit, Value2Edit, Value3Edit, Value4Edit, Value5Edit, Value6Edit};
    return fields[n - 1];
}

// Puts the picture on the note's button and tells whether it could be loaded. loadGlobal uses the
// result to decide whether the note's value is shown.
bool Prefs::showBankNote(int n, const QString& path)
{
    QPushButton* button = bankNoteButton(n);
    QPixmap picture;
    // The empty path is tested first, so a note without a picture never reaches the file system.
    // Clearing the icon removes a picture shown earlier; the button keeps its size.
    if (path.isEmpty() || !picture.load(path)) {
        button->setIcon(QIcon());
        return false;
    }
    picture = fitBankNote(picture);
    // Button and icon both take the fitted size. Without the icon size Qt would draw the picture
    // at the style's small default.
    button->setFixedSize(picture.size());
    button->setIconSize(picture.size());
    button->setIcon(QIcon(picture));
    return true;
}

// Fills the page from the store; saveGlobal writes the same widgets back under the same keys.
// Absent keys show their defaults here, and OK then stores those defaults as real values.
void Prefs::loadGlobal(QSettings& store)
{
    // HMRC and aged clients.
    textLabel1_15->setText(tr("CSV: %1").arg(Paths::join(Paths::documentsDir(), QStringLiteral("hmrc_*"))));
    groupBox17->setChecked(readBool(store, key("HMRC"), false));
    spinBox20->setValue(readNum(store, key("ClientAgeThreshold"), 365));

    // SnapScan and the SMS sender.
    groupBoxSnapScan->setChecked(readBool(store, key("SnapScan/Enabled"), false));
    snapScanServer->setText(readText(store, key("SnapScan/Host")));
    snapScanMerchantId->setText(readText(store, key("SnapScan/MerchantId")));
    // The script under the install folder is only the default for an absent key; a stored path is
    // shown as it is.
    const QString smsDefault = Paths::join(Paths::installDir(&store), QStringLiteral("android_pelmo.bat"));
    lineEdit55->setText(readText(store, key("smsApp"), smsDefault));
    lineEdit56->setText(readText(store, key("smsPrefix"), QStringLiteral("+27")));
    lineEdit57->setText(readText(store, key("smsPhone")));
    lineEdit58->setText(readText(store, key("attachmentDir")));
    lineEdit59->setText(readText(store, key("viewApp"), QStringLiteral("c:\\Program Files (x86)\\File Viewer Lite\\fv.exe")));

    // Appointments.
    TimeEdit1->setTime(readTime(readText(store, key("AppointmentStart"), QStringLiteral("07:30")), QTime(7, 30)));
    TimeEdit2->setTime(readTime(readText(store, key("AppointmentStop"), QStringLiteral("10:00")), QTime(10, 0)));
    TimeEdit3->setTime(readTime(readText(store, key("AppointmentResume"), QStringLiteral("15:00")), QTime(15, 0)));
    TimeEdit4->setTime(readTime(readText(store, key("AppointmentEnd"), QStringLiteral("19:00")), QTime(19, 0)));
    SpinBox1->setValue(readNum(store, key("AppointmentPeriod"), 15));

    // Database (the password field shows only mask characters).
    LineEdit5->setText(readText(store, key("DBServer"), QStringLiteral("localhost")));
    LineEdit6->setText(readText(store, key("DBUser"), QStringLiteral("Clinova")));
    LineEdit7->setText(readText(store, key("DBPassword")));
    LineEdit8->setText(readText(store, key("DBName"), QStringLiteral("Clinova")));
    // A driver name that is not in the list takes the place of the current entry, so OK writes it
    // back instead of a listed one.
    setComboText(ComboBox1, readText(store, key("DBDriver"), QStringLiteral("QMYSQL3")));

    // Money, statements and the "Misc" rules.
    LineEdit9->setText(readText(store, key("ArrearsInterest"), QStringLiteral("0.0")));
    // The readers take the rate as a plain decimal with a point, whatever the desktop's locale:
    // a decimal comma or a thousands separator is refused while typing.
    auto* interest = new QDoubleValidator(0, std::numeric_limits<double>::max(), 1000, LineEdit9);
    // In the C locale the comma is the group separator, so choosing that locale is not enough:
    // without the extra option 1,000 could still be typed. With the upper bound and the decimals
    // set this high, the lower bound of 0 is the limit that matters.
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    interest->setLocale(plain);
    LineEdit9->setValidator(interest);
    LineEdit10->setText(readText(store, key("Currency"), QStringLiteral("R")));
    LineEdit21->setText(readText(store, key("Rounding"), QStringLiteral("0")));
    lineEdit32->setText(readText(store, key("Weight"), QStringLiteral("Kg")));
    SpinBox4->setValue(readNum(store, key("ReminderCount"), 3));

    // Front-desk devices.
    setComboText(comboBox5, readText(store, key("CashDraw"), QStringLiteral("None")));
    // The speed is matched as text, not as a number, so it has to be spelled like the entry in the
    // list.
    setComboText(comboBox7, readText(store, key("CashDrawSpeed"), QStringLiteral("1200")));
    // Anything but exactly No switches this on, an empty value included; an absent key reads as
    // No. AutoCase and UCaseItems below work the other way round: only exactly Yes switches them
    // on.
    checkBox31->setChecked(readText(store, key("CashDrawDSR"), QStringLiteral("No")) != QLatin1String("No"));
    setComboText(comboBox4, readText(store, key("DisplayPole"), QStringLiteral("None")));
    setComboText(comboBox6, readText(store, key("DisplaySpeed"), QStringLiteral("9600")));
    checkBox30->setChecked(readText(store, key("DisplayDSR"), QStringLiteral("No")) != QLatin1String("No"));

    spinBox15->setValue(readNum(store, key("DescriptionLength"), 72));
    SpinBox3->setValue(readNum(store, key("MaxStatementDays"), 150));
    spinBox17->setValue(readNum(store, key("StatementDetail"), 1));
    checkBox14->setChecked(readText(store, key("AutoCase"), QStringLiteral("Yes")) == QLatin1String("Yes"));
    checkBox16->setChecked(readText(store, key("UCaseItems"), QStringLiteral("Yes")) == QLatin1String("Yes"));

    // Bank notes: a note's value shows only while its picture loads.
    for (int n = 1; n <= 6; ++n) {
        // Cleared first, because the loop leaves early for a note whose picture does not load.
        bankNoteValue(n)->clear();
        // The default picture applies only while the key is absent. A stored empty path, left by
        // removing the note, stays empty and hides the value too.
        const QString path = readText(store, noteKey(n, "Logo"), defaultBankNote(store, n));
        if (!showBankNote(n, path))
            continue;
        // The shortest text that reads back as the same number (10 shows as 10, 12.5 as 12.5),
        // so that "OK" never writes back a rounded amount.
        const double value = readDouble(store, noteKey(n, "Value"), BankNotes::defaultValue(n));
        bankNoteValue(n)->setText(QString::number(value, 'g', QLocale::FloatingPointShortest));
    }
}

// A separate pass because saveGlobal writes none of these keys. Adding one here does not make it
// saved; it also needs a line in a save block.
void Prefs::loadGlobalFlags(QSettings& store)
{
    LineEdit12->setText(readText(store, key("BackupCmd")));
    checkBox7->setChecked(readBool(store, key("QtyCheck"), true));
    checkBox8->setChecked(readBool(store, key("AutoBatch"), false));
    checkBox9->setChecked(readBool(store, key("ForceEmail"), true));
    checkBox10->setChecked(readBool(store, key("ForceID"), true));
    checkBox11->setChecked(readBool(store, key("DBUTF8"), false));
    checkBox12->setChecked(readBool(store, key("MultiQueue"), true));
    historyCheckBox->setChecked(readBool(store, key("ReverseHistory"), false));
    zeroTotalCheckBox->setChecked(readBool(store, key("AllowZeroTotal"), false));
    checkBox15->setChecked(readBool(store, key("AnalyseProcessStock"), true));
}

// Only sets values: writeBlock supplies the store and commits it afterwards. The picture paths of
// the bank notes are not written here, since noteBrowse stores them at once.
void Prefs::saveGlobal(QSettings& store)
{
    // Two-digit hours match the first format readTime tries: 7:30 in the morning is stored as
    // 07:30.
    store.setValue(key("AppointmentStart"), TimeEdit1->time().toString(QStringLiteral("hh:mm")));
    store.setValue(key("AppointmentStop"), TimeEdit2->time().toString(QStringLiteral("hh:mm")));
    store.setValue(key("AppointmentResume"), TimeEdit3->time().toString(QStringLiteral("hh:mm")));
    store.setValue(key("AppointmentEnd"), TimeEdit4->time().toString(QStringLiteral("hh:mm")));
    store.setValue(key("AppointmentPeriod"), SpinBox1->value());

    store.setValue(key("DBServer"), LineEdit5->text());
    store.setValue(key("DBDriver"), ComboBox1->currentText());
    store.setValue(key("DBName"), LineEdit8->text());
    store.setValue(key("DBUser"), LineEdit6->text());
    store.setValue(key("DBPassword"), LineEdit7->text());

    store.setValue(key("ArrearsInterest"), LineEdit9->text());
    store.setValue(key("Currency"), LineEdit10->text());
    store.setValue(key("Rounding"), LineEdit21->text());
    store.setValue(key("Weight"), lineEdit32->text());
    store.setValue(key("ReminderCount"), SpinBox4->value());

    store.setValue(key("CashDraw"), comboBox5->currentText());
    store.setValue(key("CashDrawSpeed"), comboBox7->currentText());
    store.setValue(key("DisplayPole"), comboBox4->currentText());
    store.setValue(key("DisplaySpeed"), comboBox6->currentText());

    store.setValue(key("DescriptionLength"), spinBox15->value());
    store.setValue(key("MaxStatementDays"), SpinBox3->value());
    store.setValue(key("StatementDetail"), spinBox17->value());
    // These four are stored as the words Yes and No, the form loadGlobal compares with. Written as
    // plain booleans, they would no longer match: true is not Yes, and false is not No.
    store.setValue(key("AutoCase"), yesNo(checkBox14->isChecked()));
    store.setValue(key("UCaseItems"), yesNo(checkBox16->isChecked()));
    store.setValue(key("DisplayDSR"), yesNo(checkBox30->isChecked()));
    store.setValue(key("CashDrawDSR"), yesNo(checkBox31->isChecked()));

    // Stored as a number, not as the typed text. An empty field converts to 0.
    for (int n = 1; n <= 6; ++n)
        store.setValue(noteKey(n, "Value"), bankNoteValue(n)->text().toDouble());

    // Stored as a boolean and read back with readBool, unlike the Yes and No keys above.
    store.setValue(key("HMRC"), groupBox17->isChecked());
    store.setValue(key("ClientAgeThreshold"), spinBox20->value());

    store.setValue(key("SnapScan/Enabled"), groupBoxSnapScan->isChecked());
    store.setValue(key("SnapScan/Host"), snapScanServer->text());
    store.setValue(key("SnapScan/MerchantId"), snapScanMerchantId->text());
    store.setValue(key("smsApp"), lineEdit55->text());
    store.setValue(key("smsPrefix"), lineEdit56->text());
    store.setValue(key("smsPhone"), lineEdit57->text());
    store.setValue(key("attachmentDir"), lineEdit58->text());
    store.setValue(key("viewApp"), lineEdit59->text());
}

// --- choosers ---

QString Prefs::chooseImage()
{
    std::unique_ptr<QSettings> store(SettingsFile::open());
    return DialogSeam::getOpenFileName(this, tr("Choose a logo"), bankNoteFolder(*store),
                                       tr("Images (*.png *.xpm *.jpg *.bmp)"));
}

// Shows and stores the chosen picture at once, without waiting for OK, so cancelling the dialog
// later does not bring the old one back. The value beside it is still saved by saveGlobal.
void Prefs::noteBrowse(int n)
{
    std::unique_ptr<QSettings> store(SettingsFile::open());
    const QString path = chooseImage();
    if (path.isEmpty()) {
        // An empty path means the chooser was cancelled. For notes 2 to 6 that ends it; for note 1
        // it leads to the question about removal.
        if (n != 1)
            return;
        const int answer = DialogSeam::question(this, tr("Clinova"), tr("Do you wish to remove the Bank Note ?"),
                                                {tr("&Yes"), tr("&No")}, 1, 1);
        // The answer is the position in the button list: 0 is Yes, and anything else leaves the
        // note alone.
        if (answer != 0)
            return;
    }
    // After a confirmed removal the path is still empty: the icon is cleared and the empty text is
    // stored, which keeps the default picture from returning at the next start.
    showBankNote(n, path);
    store->setValue(noteKey(n, "Logo"), path);
    if (!commitStore(*store))
        reportUnsaved(store->fileName());
}

void Prefs::note1Browse() { noteBrowse(1); }
void Prefs::note2Browse() { noteBrowse(2); }
void Prefs::note3Browse() { noteBrowse(3); }
void Prefs::note4Browse() { noteBrowse(4); }
void Prefs::note5Browse() { noteBrowse(5); }
void Prefs::note6Browse() { noteBrowse(6); }

// Like the two choosers below, this only fills the field; the path reaches the store when OK runs
// saveGlobal. Cancelling leaves the field as it was.
void Prefs::browseSMS_clicked()
{
    std::unique_ptr<QSettings> store(SettingsFile::open());
    const QString path = DialogSeam::getOpenFileName(this, tr("Choose a SMS sender script"),
                                                     Paths::installDir(store.get()), tr("All Files (*)"));
    if (!path.isEmpty())
        lineEdit55->setText(path);
}

void Prefs::browseAttachment_clicked()
{
    std::unique_ptr<QSettings> store(SettingsFile::open());
    // The dialog starts in the stored folder, not in one typed into the field but not saved yet.
    const QString folder = DialogSeam::getExistingDirectory(this, tr("Choose the shared Attachment folder"),
                                                            readText(*store, key("attachmentDir")));
    if (!folder.isEmpty())
        lineEdit58->setText(folder);
}

void Prefs::browseViewerClicked()
{
#ifdef Q_OS_WIN
    // Just the starting folder differs by platform; the user can go anywhere from there.
    const QString start = QStringLiteral("c:/Program Files (x86)");
#else
    const QString start = QStringLiteral("/usr/bin");
#endif
    const QString path = DialogSeam::getOpenFileName(this, tr("Choose an attachment viewer application"), start,
                                                     tr("All Files (*)"));
    if (!path.isEmpty())
        lineEdit59->setText(path);
}

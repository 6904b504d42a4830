// The dialog frame: construction, the reading pass and the three save blocks of "OK".
#include "prefs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <memory>

#include "dialogseam.h"
#include "settingsfile.h"

namespace {
// The built-in artwork: drawn once, so the program carries no picture files.
QPixmap drawPicture(int width, int height, const QString& text, const QColor& from, const QColor& to)
{
    QPixmap picture(width, height);
    // A new QPixmap has undefined content, so the fill must come before any painting; it stays
    // visible outside the rounded corners.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, width, height);
    shade.setColorAt(0, from);
    shade.setColorAt(1, to);
    painter.setBrush(shade);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, width - 4, height - 4), 12, 12);
    QFont font = painter.font();
    font.setBold(true);
    // The text starts at a quarter of the height and shrinks pixel by pixel until it leaves 16
    // pixels of the width free, but not below 10: the 433 x 102 banner starts at 25, the 128 x 141
    // picture at 35.
    int size = qMax(10, height / 4);
    font.setPixelSize(size);
    while (size > 10 && QFontMetrics(font).horizontalAdvance(text) > width - 16)
        font.setPixelSize(--size);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter | Qt::TextWordWrap, text);
    return picture;
}

// A label normally lets its parent's background show through, so the white Window colour takes
// effect only together with auto-fill.
void setWhite(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
} // namespace

// Later steps rely on the order here: setupUi creates the widgets, the texts precede the size
// because the minimum size depends on them, and init puts in the stored values last. Called from a
// constructor, the virtual languageChange and init run as defined in this class, even for a
// subclass.
Prefs::Prefs(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Prefs"));
    setModal(modal);

    infoPicture = drawPicture(128, 141, QStringLiteral("Clinova"), QColor(40, 110, 170), QColor(90, 180, 140));
    bannerPicture = drawPicture(433, 102, QStringLiteral("Orlenda Clinova"), QColor(30, 70, 130), QColor(60, 150, 200));
    logoPlaceholder = drawPicture(100, 100, QStringLiteral("Logo"), QColor(160, 160, 160), QColor(210, 210, 210));

    // 1. Pages, groups and widgets with their fixed properties.
    setupUi(this);
    // The ids are given explicitly because a QButtonGroup otherwise assigns negative ids of its
    // own.
    buttonModeIds = new QButtonGroup(this);
    buttonModeIds->setObjectName(QStringLiteral("buttonModeIds"));
    buttonModeIds->addButton(butColRadio0, 0);
    buttonModeIds->addButton(butColRadio1, 1);
    buttonModeIds->addButton(butColRadio2, 2);

    setWhite(TextLabel1_2);
    setWhite(PixmapLabel1_2);
    setWhite(PixmapLabel1);
    PixmapLabel1_2->setPixmap(infoPicture);
    PixmapLabel1->setPixmap(bannerPicture);
    logoPixmapLabel->setPixmap(logoPlaceholder);
    for (QLineEdit* field : {InvoicePr, ReceiptPr, MailPr, LabelPr}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, QColor(238, 238, 238));
        field->setPalette(palette);
    }

    // 2. Texts.
    languageChange();

    // 3. Size.
    resize(QSize(803, 632).expandedTo(minimumSizeHint()));

    // 4. Connections.
    connect(PushButton5, &QPushButton::clicked, this, &Prefs::saveSettings);
    // reject runs no save block, but bank-note pictures chosen before it are already stored by
    // noteBrowse.
    connect(PushButton6, &QPushButton::clicked, this, &Prefs::reject);
    connect(PushButton1, &QPushButton::clicked, this, &Prefs::consultTitleFont);
    connect(PushButton3, &QPushButton::clicked, this, &Prefs::receptionTitleFont);
    connect(PushButton20_2, &QPushButton::clicked, this, &Prefs::invoicePrinterSetup);
    connect(PushButton20, &QPushButton::clicked, this, &Prefs::receiptPrinterSetup);
    connect(PushButton21_2, &QPushButton::clicked, this, &Prefs::mailPrinterSetup);
    connect(PushButton22, &QPushButton::clicked, this, &Prefs::labelPrinterSetup);
    connect(PushButton23, &QPushButton::clicked, this, &Prefs::logoBrowse);
    connect(bankNoteButton1, &QPushButton::clicked, this, &Prefs::note1Browse);
    connect(bankNoteButton2, &QPushButton::clicked, this, &Prefs::note2Browse);
    connect(bankNoteButton3, &QPushButton::clicked, this, &Prefs::note3Browse);
    connect(bankNoteButton4, &QPushButton::clicked, this, &Prefs::note4Browse);
    connect(bankNoteButton5, &QPushButton::clicked, this, &Prefs::note5Browse);
    connect(bankNoteButton6, &QPushButton::clicked, this, &Prefs::note6Browse);
    connect(TextColor, &QToolButton::clicked, this, &Prefs::TextColorSelect);
    connect(RedBg, &QToolButton::clicked, this, &Prefs::RedBgSelect);
    connect(BlueBg, &QToolButton::clicked, this, &Prefs::BlueBgSelect);
    connect(DarkBlueBg, &QToolButton::clicked, this, &Prefs::DarkBlueBgSelect);
    connect(pushButton16, &QPushButton::clicked, this, &Prefs::browseSMS_clicked);
    connect(pushButton17, &QPushButton::clicked, this, &Prefs::browseAttachment_clicked);
    connect(pushButton18, &QPushButton::clicked, this, &Prefs::browseViewerClicked);
    connect(radioButton13, &QRadioButton::clicked, this, &Prefs::logoCenter);
    connect(radioButton14, &QRadioButton::clicked, this, &Prefs::logoTop);

    // 5. The focus order is the form's (set by setupUi).

    // 6. The stored values.
    init();
}

Prefs::~Prefs() = default;

void Prefs::languageChange()
{
    retranslateUi(this);
}

// The lists come first because setComboText looks a stored text up among the entries already in
// the box. One store serves all the load passes and is released on return.
void Prefs::init()
{
    fillFixedLists();
    setGlobalToolTips();

    std::unique_ptr<QSettings> store(SettingsFile::open());
    loadPersonal(*store);
    loadGlobal(*store);
    loadPrinters(*store);
    loadGlobalFlags(*store);
    loadSlipCodesAndColours(*store);
}

void Prefs::saveSettings()
{
    bool written = true;
    // isEnabledTo looks only at the page and its parents below the dialog, so a disabled dialog
    // would not make a page count as disabled. The block of a disabled page does not run.
    if (tab3->isEnabledTo(this))
        written = writeBlock(&Prefs::saveGlobal) && written;
    // writeBlock stands left of && so that it runs even after an earlier failure; the other way
    // round, one failed block would keep the later ones from being tried.
    if (tab2->isEnabledTo(this))
        written = writeBlock(&Prefs::savePersonal) && written;
    if (tab4->isEnabledTo(this))
        written = writeBlock(&Prefs::savePrinters) && written;
    // Blocks that did succeed stay written; the next OK writes every enabled page again. The store
    // is opened here only to name the file.
    if (!written) {
        std::unique_ptr<QSettings> store(SettingsFile::open());
        reportUnsaved(store->fileName());
        return; // the dialog stays open with every edit in place
    }
    accept();
}

// Each block gets a fresh store and its own commit, so its result does not depend on the other
// blocks.
bool Prefs::writeBlock(void (Prefs::*block)(QSettings&))
{
    std::unique_ptr<QSettings> store(SettingsFile::open());
    (this->*block)(*store);
    return commitStore(*store);
}

bool Prefs::commitStore(QSettings& store)
{
    const bool written = SettingsFile::commit(&store);
    // Permissions are set only after a successful commit, and a failure there also counts as not
    // saved.
    const bool restricted = written && SettingsFile::restrict(&store);
    return written && restricted;
}

void Prefs::reportUnsaved(const QString& file)
{
    DialogSeam::warning(this, tr("Clinova Preferences"),
                        tr("The preferences could not be saved to\n%1\n\n"
                           "Nothing has been lost: correct the problem with the file and press OK again.")
                            .arg(file));
}

// --- value forms ---

void Prefs::setComboText(QComboBox* combo, const QString& text)
{
    // Case counts: a stored qmysql3 does not match an entry QMYSQL3 and goes on to the replacement
    // below.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return;
    }
    if (combo->count() == 0) {
        combo->addItem(text);
        combo->setCurrentIndex(0);
        return;
    }
    // The list does not grow: the entry whose text is replaced is no longer offered.
    combo->setItemText(combo->currentIndex() < 0 ? 0 : combo->currentIndex(), text);
}

QString Prefs::printerMode(const QAbstractButton* page, const QAbstractButton* slip80)
{
    if (page->isChecked())
        return QStringLiteral("page");
    if (slip80->isChecked())
        return QStringLiteral("slip");
    // The third mode needs no button: it is what remains when neither of the other two is checked.
    return QStringLiteral("slip40");
}

void Prefs::showPrinterMode(const QString& stored, QAbstractButton* page, QAbstractButton* slip80,
                            QAbstractButton* slip40)
{
    if (stored == QLatin1String("page"))
        page->setChecked(true);
    else if (stored == QLatin1String("slip"))
        slip80->setChecked(true);
    else
        slip40->setChecked(true);
}

QTime Prefs::readTime(const QString& text, const QTime& fallback)
{
    QTime time = QTime::fromString(text.trimmed(), QStringLiteral("hh:mm"));
    // Text that is no time in either format, such as 25:00 or an empty text, gives the fallback.
    if (!time.isValid())
        time = QTime::fromString(text.trimmed(), QStringLiteral("h:mm"));
    return time.isValid() ? time : fallback;
}

QPixmap Prefs::fitLogo(const QPixmap& picture)
{
    // Proportions are kept: 512 x 128 becomes 256 x 64, and 512 x 512 becomes 128 x 128.
    if (picture.height() > 128 || picture.width() > 256)
        return picture.scaled(256, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QPixmap Prefs::fitBankNote(const QPixmap& picture)
{
    // Only the width decides: 352 x 96 is squeezed to 176 x 96, while 176 x 200 stays as it is.
    if (picture.width() > 176)
        return picture.scaled(176, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

int Prefs::readNum(QSettings& store, const QString& key, int fallback)
{
    bool ok = false;
    // For text such as abc, toInt returns 0 and clears ok; without the test that 0 would pass for
    // a stored value.
    const int value = store.value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

bool Prefs::readBool(QSettings& store, const QString& key, bool fallback)
{
    // Read without a default so that an absent key shows as an invalid QVariant. Yes and No are
    // not understood here and give the fallback, which is why loadGlobal reads AutoCase as text.
    const QVariant value = store.value(key);
    if (!value.isValid())
        return fallback;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

double Prefs::readDouble(QSettings& store, const QString& key, double fallback)
{
    bool ok = false;
    const double value = store.value(key, fallback).toDouble(&ok);
    return ok ? value : fallback;
}

// A key that exists with an empty value returns the empty text, not the fallback. A bank note
// removed in noteBrowse depends on this.
QString Prefs::readText(QSettings& store, const QString& key, const QString& fallback)
{
    return store.value(key, fallback).toString();
}

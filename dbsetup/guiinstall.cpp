/*
 * Runs the database setup as a wizard: the user picks a driver and connection, names the
 * administrator, chooses what to do, and the work is handed to DbInstaller. The page fields hold
 * the state, and options() copies them into one structure whenever the installer is needed. Each
 * page change reaches checkSettings(), which prepares the new page by its title and, on
 * "Progress", starts doInstall() from the event loop. The settings store supplies the first field
 * values and must exist before init() reads it. Going back, going on or closing depends on what
 * doInstall() returns and on whether the wizard is still showing.
 */
#include "guiinstall.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>
#include <QSettings>
#include <QSqlDatabase>
#include <QTimer>

#include "codehash.h"
#include "database.h"
#include "dialogseam.h"
#include "paths.h"
#include "settingsfile.h"

namespace {

// The wizard's colours: a deep teal and a lighter one, with white.
const QColor deepTeal(0x0b, 0x5d, 0x6b);
const QColor lightTeal(0x3f, 0xa7, 0xa3);

// A paw print of the given width, its centre at `centre`, in the painter's brush.
void drawPaw(QPainter& p, const QPointF& centre, qreal width)
{
    // The paw is laid out on a grid of ten units, so all its parts scale together: at width 54 a
    // unit is 5.4 pixels. The outer toes end 4.1 + 1.3 = 5.4 units from the centre, so the print
    // spans 10.8 units and needs a little room beyond width.
    const qreal u = width / 10.0;
    p.drawEllipse(QRectF(centre.x() - 3.2 * u, centre.y() - 1.0 * u, 6.4 * u, 5.2 * u)); // pad
    const QPointF toes[] = {{-4.1, -2.6}, {-1.5, -4.6}, {1.5, -4.6}, {4.1, -2.6}};
    for (const QPointF& t : toes)
        p.drawEllipse(QPointF(centre.x() + t.x() * u, centre.y() + t.y() * u), 1.3 * u, 1.7 * u);
}

// The picture beside every page: a teal band with a paw print, a medical cross and the name.
QPixmap sidePicture(const QSize& size)
{
    QPixmap pix(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, size.height());
    band.setColorAt(0.0, lightTeal);
    band.setColorAt(1.0, deepTeal);
    // A new pixmap has undefined contents; the gradient covers the whole of it before anything
    // else is drawn.
    p.fillRect(pix.rect(), band);
    // Large faint paws walking up the band.
    p.setPen(Qt::NoPen);
    // An alpha of 40 out of 255 lets about five sixths of the band show through the paws.
    p.setBrush(QColor(255, 255, 255, 40));
    // At 150 by 400 the paws are 54 wide with centres at (45, 344), (105, 280) and (48, 216), so
    // they alternate left and right on the way up.
    drawPaw(p, QPointF(size.width() * 0.30, size.height() * 0.86), size.width() * 0.36);
    drawPaw(p, QPointF(size.width() * 0.70, size.height() * 0.70), size.width() * 0.36);
    drawPaw(p, QPointF(size.width() * 0.32, size.height() * 0.54), size.width() * 0.36);
    // The cross in a white disc.
    const qreal r = size.width() * 0.30;
    const QPointF c(size.width() / 2.0, size.height() * 0.20);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setBrush(deepTeal);
    // Half the thickness and half the length of the cross's arms. With r = 45 they are 12.6 and
    // 32.4, which puts an arm's corner about 34.8 from the centre, inside the disc.
    const qreal a = r * 0.28, b = r * 0.72;
    p.drawRect(QRectF(c.x() - a, c.y() - b, 2 * a, 2 * b));
    p.drawRect(QRectF(c.x() - b, c.y() - a, 2 * b, 2 * a));
    // The name under it.
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(qMax(12, size.width() / 6));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text boxes hang from the disc, so moving it moves them too. At 150 by 400 the disc ends
    // at y = 125, the name box runs from 131 to 171 and the smaller line starts at 171.
    const QRectF nameBox(0, c.y() + r + 6, size.width(), f.pixelSize() * 1.6);
    p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Clinova"));
    QFont small(QStringLiteral("Helvetica"));
    small.setPixelSize(qMax(9, size.width() / 13));
    p.setFont(small);
    p.drawText(QRectF(0, nameBox.bottom(), size.width(), small.pixelSize() * 1.6), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Database Setup"));
    return pix;
}

// The window icon: a white paw on a teal rounded square.
QIcon makeWindowIcon()
{
    QIcon icon;
    // Each size is drawn from the shapes, not scaled from one picture, so the edges stay sharp in
    // small icons.
    for (int side : {16, 32, 48, 64}) {
        QPixmap pix(side, side);
        // The corners outside the rounded square are never painted, so they must start out
        // transparent.
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(deepTeal);
        p.drawRoundedRect(QRectF(0, 0, side, side), side * 0.18, side * 0.18);
        p.setBrush(Qt::white);
        drawPaw(p, QPointF(side / 2.0, side * 0.56), side * 0.78);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pix);
    }
    return icon;
}

// The file the wizard proposes for an SQLite database. On Windows the installer's own
// "c:\temp\Clinova.db"; elsewhere a file in the user's data folder
// (~/.local/share/Clinova/Clinova.db), which the install creates when it is missing.
QString defaultSqliteFile()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\temp\\Clinova.db");
#else
    // writableLocation returns an empty string when it cannot determine the folder; the path is
    // then built from the home folder.
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = Paths::join(QDir::homePath(), QStringLiteral(".local/share"));
    return Paths::join(Paths::join(data, QStringLiteral("Clinova")), QStringLiteral("Clinova.db"));
#endif
}

} // namespace

QString GUIInstall::proposedSqliteFile()
{
    return defaultSqliteFile();
}

GUIInstall::GUIInstall(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QWizard(parent, fl), m_store(SettingsFile::shared())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // The shared store is used when there is one. Otherwise the wizard opens its own, and
    // m_ownStore keeps it alive as long as m_store points to it.
    if (!m_store) {
        m_ownStore.reset(SettingsFile::open());
        m_store = m_ownStore.get();
    }
    ui.setupUi(this);
    languageChange();
    setWizardStyle(QWizard::ClassicStyle);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setWindowIcon(makeWindowIcon());
    // The same picture beside every page.
    setPixmap(QWizard::WatermarkPixmap, sidePicture(QSize(150, 400)));
    styleTitles();
    if (ui.toolButton1->icon().isNull())
        ui.toolButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    const QSize hint = minimumSizeHint();
    // 621 by 460 is the least starting size; a larger minimum hint, as with a big font, wins.
    resize(qMax(621, hint.width()), qMax(460, hint.height()));
    connect(this, &QWizard::currentIdChanged, this, &GUIInstall::pageChanged);
    // clicked comes from the user, not from setChecked(), so the checks made in init() do not run
    // dbDriverChange() and overwrite the saved database name.
    for (QRadioButton* b : {ui.RadioButton1, ui.RadioButton2, ui.RadioButton3, ui.RadioButton6})
        connect(b, &QAbstractButton::clicked, this, &GUIInstall::dbDriverChange);
    connect(ui.toolButton1, &QAbstractButton::clicked, this, &GUIInstall::sqliteBrowse);
    connect(ui.UpgradeButton, &QAbstractButton::clicked, this, &GUIInstall::upgradeDatabase);
    init();
}

GUIInstall::~GUIInstall() = default;

void GUIInstall::languageChange()
{
    ui.retranslateUi(this);
}

void GUIInstall::init()
{
    setOption(QWizard::HaveHelpButton, false);
    ui.CongratulationsPage->setFinalPage(true);
    ui.DBServerEdit->setText(QStringLiteral("localhost"));

    const QString saved = m_store->value(QStringLiteral("/Global/DBDriver"), QStringLiteral("QMYSQL3")).toString();
    const QList<QRadioButton*> buttons{ui.RadioButton1, ui.RadioButton2, ui.RadioButton6, ui.RadioButton3};
    // The buttons are exclusive, yet a saved driver that is not available leaves none checked.
    for (QRadioButton* b : buttons)
        b->setAutoExclusive(false);
    // Qt lists its own plugin names, while the buttons and the settings use the names from
    // Db::settingsDriver(), so each is converted before comparing. If the saved driver has no
    // plugin here, no button is checked by this loop.
    for (const QString& plugin : QSqlDatabase::drivers()) {
        const QString driver = Db::settingsDriver(plugin);
        for (QRadioButton* b : buttons)
            if (b->text() == driver) {
                b->setEnabled(true);
                b->setChecked(driver == saved);
            }
    }
    for (QRadioButton* b : buttons)
        b->setAutoExclusive(true);

    ui.DBServerEdit->setText(m_store->value(QStringLiteral("/Global/DBServer"), QStringLiteral("localhost")).toString());
    ui.DBNameEdit->setText(m_store->value(QStringLiteral("/Global/DBName"), QStringLiteral("Clinova")).toString());
    ui.DBPasswordEdit->setText(m_store->value(QStringLiteral("/Global/DBPassword")).toString());
    ui.DBUserEdit->setText(m_store->value(QStringLiteral("/Global/DBUser"), QStringLiteral("Clinova")).toString());
    ui.DBPortEdit->setText(QString::number(m_store->value(QStringLiteral("/Global/DBPort"), 3306).toInt()));
    // A saved SQLite database keeps its file name; only the browsing state follows the driver.
    if (ui.RadioButton6->isChecked()) {
        ui.toolButton1->setEnabled(true);
        ui.DBNameEdit->setReadOnly(true);
    }
}

// The button's text is itself the driver name stored in the options, so translating or rewording
// these labels would break driver selection. An empty result means that none is checked.
QString GUIInstall::checkedDriver() const
{
    if (ui.RadioButton1->isChecked())
        return ui.RadioButton1->text();
    if (ui.RadioButton2->isChecked())
        return ui.RadioButton2->text();
    if (ui.RadioButton3->isChecked())
        return ui.RadioButton3->text();
    if (ui.RadioButton6->isChecked())
        return ui.RadioButton6->text();
    return QString();
}

// The database field means a file for RadioButton6 and a name for the others, so each click
// replaces its contents; text typed before the click is lost. The file can only be changed through
// the browse button, as the field is read-only.
void GUIInstall::dbDriverChange()
{
    if (ui.RadioButton6->isChecked()) {
        ui.DBNameEdit->setText(defaultSqliteFile());
        ui.toolButton1->setEnabled(true);
        ui.DBNameEdit->setReadOnly(true);
    } else {
        ui.DBNameEdit->setText(m_store->value(QStringLiteral("/Global/DBName"), QStringLiteral("Clinova")).toString());
        ui.toolButton1->setEnabled(false);
        ui.DBNameEdit->setReadOnly(false);
    }
}

void GUIInstall::sqliteBrowse()
{
    const QString name = DialogSeam::getSaveFileName(this, QStringLiteral("Choose a filename for the SQLITE database"),
                                                     ui.DBNameEdit->text(), QStringLiteral("Sqlite db file (*.db)"));
    // An empty name means the dialog was cancelled, and the field keeps its value.
    if (!name.isEmpty())
        ui.DBNameEdit->setText(name);
}

// A snapshot of the fields at the moment of the call, so later edits need a new call. The backup
// file is empty until one is chosen on "Progress", and port text that is not a number becomes 0.
DbInstaller::Options GUIInstall::options() const
{
    DbInstaller::Options o;
    o.driver = checkedDriver();
    o.server = ui.DBServerEdit->text();
    o.port = ui.DBPortEdit->text().toInt();
    o.database = ui.DBNameEdit->text();
    o.user = ui.DBUserEdit->text();
    o.password = ui.DBPasswordEdit->text();
    o.adminName = ui.LineEdit2->text();
    o.adminPassword = ui.LineEdit3->text();
    o.create = ui.CheckBox1->isChecked();
    o.updateSettings = ui.CheckBox2->isChecked();
    o.restore = ui.CheckBox3->isChecked();
    o.backupFile = m_backup;
    return o;
}

void GUIInstall::styleTitles()
{
    // The wizard's own labels (outside the pages) carry the page title.
    QFont title(QStringLiteral("Helvetica"));
    title.setPointSize(16);
    title.setBold(true);
    for (QLabel* label : findChildren<QLabel*>()) {
        bool onPage = false;
        // Climbs from the label to the wizard; meeting a page on the way marks the label as page
        // content, whose font is left alone.
        for (QWidget* w = label->parentWidget(); w && w != this; w = w->parentWidget())
            if (qobject_cast<QWizardPage*>(w))
                onPage = true;
        if (!onPage && label->font() != title)
            label->setFont(title);
    }
}

void GUIInstall::pageChanged(int id)
{
    // Repeated for each page so that a title label the wizard makes or restyles later also gets
    // the font.
    styleTitles();
    // Back from the last page would show "Progress" again and run the install a second time.
    if (page(id) == ui.CongratulationsPage)
        button(QWizard::BackButton)->setEnabled(false);
    // The id is -1 when the wizard has no current page, and page() then returns null.
    if (QWizardPage* p = page(id))
        checkSettings(p->title());
}

// Pages are recognised by their literal titles, so a title changed in the form or by a translation
// must be changed here too, or its step is skipped.
void GUIInstall::checkSettings(const QString& title)
{
    if (title == QLatin1String("Administrator Details")) {
        ui.LineEdit3->setFocus();
        const QString driver = checkedDriver();
        // The name is proposed on every entry to the page, replacing one typed earlier; for other
        // drivers the field is left as it was.
        if (driver == QLatin1String("QMYSQL3"))
            ui.LineEdit2->setText(QStringLiteral("root"));
        else if (driver == QLatin1String("QPSQL7"))
            ui.LineEdit2->setText(QStringLiteral("postgres"));
        if (driver.isEmpty() || !QSqlDatabase::isDriverAvailable(Db::qtDriver(driver))) {
            DialogSeam::critical(this, QStringLiteral("Clinova"),
                                 QStringLiteral("Could not load the database driver %1").arg(driver));
            // This runs inside the wizard's own page change, so the step back waits until that has
            // finished.
            QTimer::singleShot(0, this, &QWizard::back);
            return;
        }
        const bool sqlite = ui.RadioButton6->isChecked();
        ui.LineEdit2->setEnabled(!sqlite);
        ui.LineEdit3->setEnabled(!sqlite);
        // With the fields off the focus would fall on Back, and Enter would go back a page.
        if (sqlite)
            button(QWizard::NextButton)->setFocus();
    } else if (title == QLatin1String("Finish")) {
        // The check needs the connection and administrator fields, which earlier pages have filled
        // by now. It runs again each time this page is entered, and so resets the boxes.
        if (DbInstaller::exists(options())) {
            const int answer = DialogSeam::message(
                QMessageBox::Information, this, QStringLiteral("Create Database"),
                QStringLiteral("The Clinova database already exists, should we\ncontinue and use it ? Or should we exit "
                               "this wizard ?"),
                {QStringLiteral("Continue"), QStringLiteral("Exit")}, 0, 1);
            // 0 is the index of "Continue"; any other answer closes the wizard.
            if (answer != 0) {
                QTimer::singleShot(0, this, &QDialog::reject);
                return;
            }
            // An existing database is neither created again nor overwritten from a backup unless
            // the user ticks the boxes again. The settings box stays as it is.
            ui.CheckBox1->setChecked(false);
            ui.CheckBox3->setChecked(false);
        } else {
            ui.CheckBox1->setChecked(true);
            ui.CheckBox2->setChecked(true);
            ui.CheckBox3->setChecked(true);
            ui.CheckBox1->setEnabled(true);
        }
    } else if (title == QLatin1String("Progress")) {
        button(QWizard::BackButton)->setEnabled(false);
        // With both buttons off, the user cannot leave the page or start a second run while the
        // first is at work.
        button(QWizard::NextButton)->setEnabled(false);
        // The page shows first; the work starts from the event loop.
        QTimer::singleShot(0, this, [this]() {
            if (ui.CheckBox3->isChecked()) {
                // A new database starts the search in the install folder, an existing one in
                // the current folder.
                const QString start = ui.CheckBox1->isChecked() ? Paths::installDir(m_store) : QDir::currentPath();
                const QString file = DialogSeam::getOpenFileName(this, QStringLiteral("Choose a backup"), start,
                                                                 QStringLiteral("Clinova Backup (*.cbk)"));
                if (file.isEmpty()) {
                    // Without a backup file nothing has been started; going back to "Finish" lets
                    // the user untick the restore or try again.
                    back();
                    return;
                }
                m_backup = file;
            }
            // A false result has two causes. If the operator code was cancelled, the wizard is
            // still visible and goes back a page; if the install was terminated, reject() has
            // hidden it and no page may change. Visibility decides, because a dialog's result is
            // Rejected even before it closes.
            if (doInstall())
                next();
            else if (isVisible() || result() != QDialog::Rejected)
                back();
        });
    }
}

void GUIInstall::upgradeDatabase()
{
    DbInstaller installer(m_store);
    installer.parent = this;
    // Collects a line for each thing the upgrade added; an empty list means that the database was
    // already up to date.
    QStringList done;
    // A failure has shown its box; the wizard stays.
    if (installer.upgrade(options(), &done) != DbInstaller::Installed)
        return;
    const QString database = ui.DBNameEdit->text();
    const QString text = done.isEmpty()
        ? QStringLiteral("The Clinova database %1 is up to date: nothing was added.").arg(database)
        : QStringLiteral("The Clinova database %1 is upgraded:\n%2").arg(database, done.join(QLatin1Char('\n')));
    DialogSeam::information(this, QStringLiteral("Upgrade Database"), text);
}

// Asks until two equal, non-blank codes are typed or either prompt is cancelled. A mismatch starts
// again from the first prompt. The caller's string is written only on success.
bool GUIInstall::askOperatorCode(QString* code)
{
    for (;;) {
        bool ok = false;
        const QString first = DialogSeam::getText(this, QStringLiteral("First Operator"),
                                                  QStringLiteral("Login code of the administrator \"admin\""),
                                                  QLineEdit::Password, QString(), &ok);
        if (!ok)
            return false;
        if (CodeHash::isBlank(first)) {
            DialogSeam::warning(this, QStringLiteral("First Operator"), QStringLiteral("The code may not be empty."));
            continue;
        }
        const QString second = DialogSeam::getText(this, QStringLiteral("First Operator"),
                                                   QStringLiteral("Type the code again"), QLineEdit::Password,
                                                   QString(), &ok);
        if (!ok)
            return false;
        if (first != second) {
            DialogSeam::warning(this, QStringLiteral("First Operator"), QStringLiteral("The two codes differ."));
            continue;
        }
        *code = first;
        return true;
    }
}

bool GUIInstall::doInstall()
{
    DbInstaller::Options o = options();
    // Only a new database without a backup needs a first operator's code. A code in the settings
    // is used without asking; if it is blank the user is asked, and cancelling returns before the
    // installer is made.
    if (o.create && !o.restore) {
        o.operatorCode = m_store->value(DbInstaller::operatorCodeKey()).toString();
        if (CodeHash::isBlank(o.operatorCode) && !askOperatorCode(&o.operatorCode))
            return false;
    }
    DbInstaller installer(m_store);
    installer.parent = this;
    // The callbacks capture this and belong to the local installer, so they end with this call.
    installer.onStatus = [this](const QString& text) { ui.TextLabel1_2->setText(text); };
    installer.onProgress = [this](int value, int total) {
        // A maximum of 0 would turn the bar into a busy indicator, so it is at least 1. The value
        // is capped because QProgressBar ignores one above its maximum: 12 of 10 shows as 10, and
        // 3 of 0 as 1 of 1.
        ui.ProgressBar1->setMaximum(qMax(total, 1));
        ui.ProgressBar1->setValue(qMin(value, qMax(total, 1)));
    };
    // Only Terminated closes the wizard. Any other outcome goes on to the last page, which reports
    // failed statements if there were any.
    if (installer.install(o) == DbInstaller::Terminated) {
        reject();
        return false;
    }
    m_failures = installer.failures();
    // After failed statements the closing page must not claim a successful install.
    if (m_failures > 0) {
        ui.TextLabel1_3->setText(
            QStringLiteral("<p>\nThe installation of your <b>Clinova</b> database has finished, but <b>%1</b> "
                           "statement(s) failed (each was reported).\n<p>\nThe database may be incomplete; correct the "
                           "cause and run this wizard again.\n<p>\nClick Finish to close this dialog.")
                .arg(m_failures));
    }
    return true;
}

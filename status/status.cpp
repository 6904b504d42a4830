/*
 * Shows the status pages found in the install folder in a dialog, one tab to a page, or a notice
 * when none is there. The constructor builds the form first, because the captions, the button's
 * connection and the tab filling all work on widgets that setupUi creates. The filling walks a
 * fixed table of pages: the first file found goes into the tab the form already has, and later
 * ones get tabs made in code.
 */
#include "status.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QTextBrowser>
#include <QUrl>

#include "paths.h"

namespace {
QPixmap drawIcon()
{
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 110, 170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 20, 20);
    painter.setPen(QPen(Qt::white, 2.5));
    painter.drawLine(11, 9, 11, 16);
    painter.drawPoint(11, 6);
    return picture;
}

// The browser field names the text browser made for an added tab; a page shown in the form's own
// tab uses the form's browser instead.
struct Page {
    const char* file;
    const char* label;
    const char* browser;
};
// Table order is tab order. The labels are only marked for translation here and are translated
// when a tab gets its text.
const Page pages[] = {
    {"clinova.html", QT_TRANSLATE_NOOP("Status", "Clinova"), "TextBrowser1"},
    {"brisquel.html", QT_TRANSLATE_NOOP("Status", "Brisquel"), "textBrowser2"},
    {"halvane.html", QT_TRANSLATE_NOOP("Status", "Halvane"), "textBrowser3"},
};
} // namespace

Status::Status(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Status"));
    setModal(modal);
    icon = drawIcon();
    setWindowIcon(QIcon(icon));

    // The row below the tabs is spacer, button, spacer in three columns; a spacer reaching into
    // a fourth, empty column would push the button off centre in this toolkit's grid.
    setupUi(this);
    // Must come before init: it labels the first tab "Clinova", and init then puts the label of
    // the page really found there.
    languageChange();
    resize(QSize(762, 917).expandedTo(minimumSizeHint()));
    connect(PushButton1, &QPushButton::clicked, this, &Status::accept);
    init();
}

Status::~Status() = default;

QString Status::pageFolder()
{
    return Paths::installDir();
}

void Status::languageChange()
{
    retranslateUi(this);
    setWindowTitle(tr("Orlenda Product Status"));
    PushButton1->setText(tr("Close"));
    tabWidget1->setTabText(tabWidget1->indexOf(tab), tr("Clinova"));
}

// With only brisquel.html and halvane.html present, Brisquel takes over and relabels the form's
// tab, and Halvane becomes the second tab.
void Status::init()
{
    const QString folder = pageFolder();
    QTextBrowser* browser = TextBrowser1;
    bool shown = false;
    for (const Page& page : pages) {
        const QString path = Paths::join(folder, QLatin1String(page.file));
        if (!QFileInfo(path).isFile())
            continue;
        if (shown) {
            auto* added = new QWidget(tabWidget1);
            added->setObjectName(QStringLiteral("tab"));
            auto* grid = new QGridLayout(added);
            grid->setObjectName(QStringLiteral("grid"));
            grid->setContentsMargins(11, 11, 11, 11);
            grid->setSpacing(6);
            browser = new QTextBrowser(added);
            browser->setObjectName(QLatin1String(page.browser));
            grid->addWidget(browser, 0, 0);
            tabWidget1->addTab(added, tr(page.label));
        } else {
            tabWidget1->setTabText(tabWidget1->indexOf(tab), tr(page.label));
        }
        browser->setSource(QUrl::fromLocalFile(path));
        shown = true;
    }
    if (!shown) {
        // Say so rather than show an empty page, and where the pages were looked for.
        TextBrowser1->setHtml(
            tr("<h3>No product status page was found.</h3>"
               "<p>The status pages (clinova.html, brisquel.html, halvane.html) are looked for in the install "
               "folder:</p><p><b>%1</b></p>")
                .arg(QDir::toNativeSeparators(folder).toHtmlEscaped()));
    }
}

// The about box and the on-line manual.
//
// The manual runs in the toolkit's help viewer ("assistant"), a separate program that this
// object starts once as its child process `assistant`: the viewer is looked for in the install
// folder's "bin" folder, then in the toolkit's own programs folder, else on the search path, and
// is started with the program's collection file (install folder, "help/Clinova/", the program
// group, "contents.qhc") and remote control on; the program's page of the manual is then shown
// through the viewer's "setSource" command. The viewer shows only pages of its collection
// (qthelp: addresses), so the page goes by its address in the manual; "index.html" beside the
// collection is the same page for a web browser, which opens it when no viewer can be started.
// The build makes the manual and the collections (share/CMakeLists.txt, share/manual).
#include "utility.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "dialogseam.h"
#include "paths.h"

namespace {
// The about box picture, 140 x 168.
QPixmap aboutPicture()
{
    QPixmap picture(140, 168);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 168);
    sky.setColorAt(0, QColor(0, 85, 170));
    sky.setColorAt(1, QColor(174, 231, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(4, 4, 132, 160), 12, 12);
    // A paw: one pad and four toes.
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(44, 72, 52, 44));
    p.drawEllipse(QRectF(30, 50, 18, 24));
    p.drawEllipse(QRectF(50, 36, 18, 24));
    p.drawEllipse(QRectF(72, 36, 18, 24));
    p.drawEllipse(QRectF(92, 50, 18, 24));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPointSize(13);
    p.setFont(font);
    p.drawText(QRectF(4, 124, 132, 34), Qt::AlignCenter, QStringLiteral("Clinova"));
    return picture;
}
} // namespace

QString Utility::helpProfile()
{
    return Paths::join(QStringList{Paths::installDir(store()), QStringLiteral("help/Clinova"),
                                   appGroup + QStringLiteral("contents.qhc")});
}

QString Utility::helpStartUrl()
{
    // The manual's namespace and folder (share/manual/clinova.qhp); one page per program group.
    QString page = appGroup.toLower();
    if (page.endsWith(QLatin1Char('/')))
        page.chop(1);
    return QStringLiteral("qthelp://org.clinova.manual/manual/") + page + QStringLiteral(".html");
}

QString Utility::helpStartPage()
{
    return Paths::join(
        QStringList{Paths::installDir(store()), QStringLiteral("help/Clinova"), appGroup + QStringLiteral("index.html")});
}

QString Utility::helpViewer(const QString& installDir)
{
    const QString local = Paths::join(installDir, QStringLiteral("bin/assistant"));
    if (QFileInfo(local).isExecutable())
        return local;
    QString program = QStandardPaths::findExecutable(QStringLiteral("assistant"),
                                                     {QLibraryInfo::path(QLibraryInfo::BinariesPath)});
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("assistant"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("assistant-qt6"));
    return program;
}

void Utility::showHelp()
{
    const QString text = QStringLiteral("<center><h1><b>") + QStringLiteral("Version %3%4").arg(QStringLiteral("4.20"), QStringLiteral(".00"))
        + QStringLiteral("</b></h1></center>") + tr("Do you wish to invoke the on-line manuals ?");

    QMessageBox box(QMessageBox::NoIcon, tr("About"), text, QMessageBox::Yes | QMessageBox::No, mainWidget(),
                    Qt::Dialog);
    box.setTextFormat(Qt::RichText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    box.setModal(true);
    QPalette white = box.palette();
    white.setColor(QPalette::Window, Qt::white);
    box.setPalette(white);
    box.setAutoFillBackground(true);
    box.setIconPixmap(aboutPicture());

    if (DialogSeam::execDialog(&box) != QMessageBox::Yes)
        return;

    if (!assistant) {
        assistant = new QProcess(this);
        assistant->setProgram(helpViewer(Paths::installDir(store())));
        assistant->setArguments(
            QStringList{QStringLiteral("-collectionFile"), helpProfile(), QStringLiteral("-enableRemoteControl")});
    }
    if (assistant->state() != QProcess::NotRunning)
        return;

    if (!assistant->program().isEmpty()) {
        assistant->start();
        if (assistant->waitForStarted(3000)) {
            assistant->write("setSource " + helpStartUrl().toLatin1() + '\n');
            return;
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpStartPage()));
}

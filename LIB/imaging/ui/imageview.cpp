/*
 * Shows a stored picture with its remarks and passes them on to a printer or by mail. setRemarks
 * and setImage fill the widgets; print and email read the picture back from the canvas background,
 * without markers, and email takes the remarks from textEdit1 rather than from the remarks field.
 * Once printing has run or the mailer reports status 1, the dialog closes with result 1;
 * cancelling either leaves it open. The address history lives in numbered settings keys, filled
 * from 0 without gaps.
 */
#include "imageview.h"

#include "ui_imageview.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QSettings>
#include <QTextEdit>

#include "clock.h"
#include "dialogseam.h"
#include "imagemarker.h"
#include "mimemessage.h"
#include "smtp.h"
#include "utility.h"

namespace {
QString emailKey(int i)
{
    return QStringLiteral("/Global/Email%1").arg(i);
}

// The application's wait cursor for the length of a scope.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one pop; the destructor
    // does it on early returns too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

ImageView::ImageView(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::ImageView)
{
    ui->setupUi(this);
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Form1"));
    setModal(modal);
    textEdit1 = ui->textEdit1;
    imageMarker1 = ui->imageMarker1;
    frame3 = ui->frame3;
    pushButton2 = ui->pushButton2;
    pushButton3 = ui->pushButton3;
    pushButton1 = ui->pushButton1;
    textEdit1->setAcceptRichText(true);
    languageChange();
    resize(QSize(664, 792).expandedTo(minimumSizeHint()));
    connect(pushButton1, &QPushButton::clicked, this, &QDialog::close);
    connect(pushButton3, &QPushButton::clicked, this, [this] { email(); });
    connect(pushButton2, &QPushButton::clicked, this, [this] { print(); });
}

ImageView::~ImageView()
{
    delete ui;
}

void ImageView::setRemarks(QString text, QString caption)
{
    // textEdit1 gives back its own rewritten markup from toHtml, so the exact input survives just
    // here.
    remarks = text;
    textEdit1->setHtml(text);
    setWindowTitle(caption);
}

void ImageView::setImage(QImage image)
{
    imageMarker1->loadImage(image);
}

QString ImageView::jobName(int account)
{
    return QStringLiteral("Clinova_acc_%1_document").arg(account);
}

void ImageView::print()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!DialogSeam::printDialog(&printer, nullptr))
        return;
    {
        // The inner block ends the wait cursor before done closes the dialog.
        WaitCursor cursor;
        // Without utils the account number is -1, and the job name carries that -1.
        printer.setDocName(jobName(utils ? utils->getAccountNumber() : -1));
        // Coordinates now start at the paper's corner instead of inside the margins, so the 10
        // pixel offset below is measured from the paper edge.
        printer.setFullPage(true);
        QPainter painter;
        if (!painter.begin(&printer)) {
            // Nothing was printed: the viewer stays open and says so.
            DialogSeam::critical(this, tr("Clinova Error"), tr("Error starting printout"));
            return;
        }
        const QImage picture = imageMarker1->canvas()->backgroundPixmap().toImage();
        if (!picture.isNull()) {
            // Leaves 10 device pixels on each side and enlarges small pictures too. On a page of
            // 4960 x 7016 the limit is 4940 x 6996, so a 1200 x 600 picture prints at 4940 x 2470.
            const QImage fitted = picture.scaled(printer.width() - 20, printer.height() - 20, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
            painter.drawImage(QPoint(10, 10), fitted);
        }
        painter.end();
    }
    done(1);
}

QStringList ImageView::emailHistory()
{
    QStringList list;
    QSettings* store = Utility::store();
    if (!store)
        return list;
    // The first empty slot ends the list, so a gap would hide the addresses behind it.
    for (int i = 0; i < 10; ++i) {
        const QString stored = store->value(emailKey(i), QString()).toString();
        if (stored.isEmpty())
            break;
        list.append(stored);
    }
    return list;
}

// Works on its own copy, so the caller's list stays as read. A known address keeps its place
// instead of moving to the end. With ten held, a new one drops entry 0 and becomes entry 9.
QStringList ImageView::nextHistory(QStringList history, const QString& address, bool* changed)
{
    *changed = !history.contains(address);
    if (*changed) {
        if (history.size() >= 10)
            history.removeFirst();
        history.append(address);
    }
    return history;
}

QString ImageView::mailHtml(const QString& remarksHtml)
{
    QString html = remarksHtml + QStringLiteral("<br><img src=Picture>");
    // The image source must name the same id as the Content-ID header in mailBody, since a mail
    // reader finds the inline picture by that id. Change the two together.
    html.replace(QStringLiteral("Picture"), QStringLiteral("\"cid:Picture\""));
    return html;
}

QString ImageView::mailBody(const QString& html, const QString& pictureBase64)
{
    // In a multipart mail two dashes before the boundary open a part, and two more after it close
    // the whole body. The blank line between the part's headers and the Base64 text is needed as
    // well.
    const QString outer = QStringLiteral("--") + Smtp::boundary();
    return MimeMessage::htmlSection(html)
        + outer + QLatin1Char('\n')
        + QStringLiteral("Content-Type: image/png;\n")
        + QStringLiteral(" name=\"picture.png\"\n")
        + QStringLiteral("Content-Transfer-Encoding: base64\n")
        + QStringLiteral("Content-ID: <Picture>\n")
        + QStringLiteral("Content-Disposition: inline;\n")
        + QStringLiteral(" filename=\"picture.png\"\n")
        + QLatin1Char('\n')
        + pictureBase64 + QLatin1Char('\n')
        + QLatin1Char('\n')
        + outer + QStringLiteral("--\n");
}

void ImageView::email()
{
    const QStringList history = emailHistory();
    bool ok = false;
    const QString address = DialogSeam::getItem(this, tr("%1 Document Email").arg(QStringLiteral("Clinova")),
                                                tr("Enter the required Email address"), history, 0, true, &ok);
    if (!ok)
        return;
    // A mistyped address is refused before it is remembered or sent.
    if (!Smtp::isValidAddress(Smtp::headerValue(address))) {
        DialogSeam::warning(this, tr("Email Error"), tr("Invalid email address \"%1\"").arg(address));
        return;
    }

    WaitCursor cursor;
    bool changed = false;
    const QStringList next = nextHistory(history, address, &changed);
    if (changed) {
        // The address is remembered before the mail goes out, so it stays in the history if
        // sending fails. Without a store the mail is still sent.
        if (QSettings* store = Utility::store()) {
            // Dropping the oldest entry shifts the others down by one, so the whole list is
            // written again, not just the new address.
            for (int i = 0; i < next.size(); ++i)
                store->setValue(emailKey(i), next.at(i));
            store->sync();
        }
    }

    const QString picture = MimeMessage::pngBase64(imageMarker1->canvas()->backgroundPixmap());
    const QString body = mailBody(mailHtml(textEdit1->toHtml()), picture);

    // The disabled window takes no clicks, so a second mail cannot be started while this one is
    // under way.
    setEnabled(false);
    QCoreApplication::processEvents();
    setWindowTitle(address);
    const QString from = Utility::store() ? Utility::store()->value(QStringLiteral("/Global/FromEmail"), QString()).toString()
                                          : QString();
    Smtp mailer(from, address, tr("Personal Document"), body);
    // The callback shows the address and the current time in the title while waiting. It holds
    // address by reference, so it may run only before this function returns.
    mailer.wait([this, &address] {
        setWindowTitle(address + QStringLiteral(" - ") + Clock::now().time().toString(QStringLiteral("hh:mm:ss")));
    });
    setEnabled(true);
    // With another status the dialog stays open and enabled, and the user can try again.
    if (mailer.status == 1)
        done(1);
}

void ImageView::languageChange()
{
    ui->retranslateUi(this);
}

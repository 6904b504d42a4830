// Mailing the document of the preview: the choice between mail and CSV export, the recipient
// from the remembered addresses, the MIME body with the pictures inline, and the wait for the
// SMTP dialogue while the interface keeps running.
#include "docprint.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include "clock.h"
#include "dialogseam.h"
#include "mimemessage.h"
#include "smtp.h"

void DocPrint::emailPage()
{
    if (!documentValid)
        return;
    const bool unattended = !emailAddress.isEmpty() && autoMode == QLatin1String("email");
    if (!unattended) {
        if (csvSupported) {
            const int answer = DialogSeam::question(this, tr("Clinova"), tr("Please choose email or export to CSV"),
                                                    QStringList{tr("&Email"), tr("&CSV")}, 0, 1);
            if (answer != 0) {
                if (exportToCSV(documentType, documentRoot, customForm))
                    done(0);
                return;
            }
        }
        if (!askEmailAddress())
            return;
    }

    // A slip document goes out as the HTML rendering of its page templates.
    if ((slipMode || slip40Mode) && !concatDocuments) {
        qDebug("processDocument in email.....");
        processDocument(documentType, documentRoot, customForm);
    }

    sendTried = true; // the mail goes out, whether or not the server takes it
    if (sendMail(mailBody(mailHtml()))) {
        done(1);
        return;
    }
    // A failed mail leaves the preview open for the user, also after an unattended one.
    autoMode.clear();
    emailAddress.clear();
}

bool DocPrint::askEmailAddress()
{
    QStringList list;
    if (!emailAddress.isEmpty())
        list.append(emailAddress);
    for (int i = 0; i < 10; ++i) {
        const QString stored = setting(QStringLiteral("/Global/Email%1").arg(i), QString()).toString();
        if (stored.isEmpty())
            break;
        list.append(stored);
    }

    bool ok = false;
    const QString answer = DialogSeam::getItem(this, tr("%1 Document Email").arg(productFolder),
                                               tr("Enter the required Email address"), list, 0, true, &ok);
    emailAddress = answer;
    if (!ok)
        return false;

    // A mistyped address is refused before it is remembered or sent.
    if (!Smtp::isValidAddress(Smtp::headerValue(answer))) {
        DialogSeam::warning(this, tr("Email Error"), tr("Invalid email address \"%1\"").arg(answer));
        return false;
    }

    if (!list.contains(answer)) {
        if (list.size() == 10) {
            const QString first = list.first();
            list.removeAll(first);
        }
        list.append(answer);
        QSettings* settingsStore = store();
        for (int i = 0; i < list.size(); ++i)
            settingsStore->setValue(QStringLiteral("/Global/Email%1").arg(i), list.at(i));
        settingsStore->sync();
    }
    return true;
}

QString DocPrint::mailHtml() const
{
    return MimeMessage::cidReferences(previewText());
}

QString DocPrint::mailBody(const QString& html) const
{
    // A logo that could not be loaded goes out as the blank picture, not as an empty part.
    const QString logo = MimeMessage::pngBase64(logoPixmap.isNull() ? blankLogoPixmap : logoPixmap);
    const QString blank = MimeMessage::pngBase64(blankLogoPixmap);
    return MimeMessage::body(html, printLogoCenter ? blank : logo, printLogoCenter ? logo : blank, qrImageBase64);
}

bool DocPrint::sendMail(const QString& body)
{
    setEnabled(false);
    QCoreApplication::processEvents();
    setWindowTitle(emailAddress);
    const QString from = setting(QStringLiteral("/Global/FromEmail"), QString()).toString();
    Smtp smtp(from, emailAddress, documentTitle, body);
    smtp.wait([this] {
        setWindowTitle(emailAddress + QStringLiteral(" - ") + Clock::now().time().toString(QStringLiteral("hh:mm:ss")));
    });
    setEnabled(true);
    return smtp.status == 1;
}

// CSV export of a document: the CSV templates of the type ("Head.csv", "Item.csv",
// "Tail.csv") filled from the document's elements and written to a file the user picks.
// The templates decide the whole layout; values go in exactly as the document holds them.
#include "docprint.h"

#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include "dialogseam.h"
#include "doctemplate.h"
#include "paths.h"

void DocPrint::checkForCSVSupport()
{
    // Only a missing head in the share folder sends the check to the custom forms folder.
    const QString prefix = DocTemplate::lookupPrefix(documentType, productFolder, customForm,
                                                     QStringLiteral(".csv"), nullptr, false);
    csvSupported = !prefix.isEmpty() && QFileInfo::exists(prefix + QStringLiteral("Head.csv"));
    pushButton3->setText(csvSupported ? tr("Email/CSV") : tr("Email"));
}

bool DocPrint::exportToCSV(QString type, QDomElement root, bool customForm)
{
    QString typeAfter;
    const QString prefix = DocTemplate::lookupPrefix(type, productFolder, customForm, QStringLiteral(".csv"),
                                                     &typeAfter, true);
    const QString headFile = prefix + QStringLiteral("Head.csv");
    QStringList lines;
    if (prefix.isEmpty() || !DocTemplate::readLines(headFile, &lines)) {
        DialogSeam::critical(this, tr("%1 Error").arg(productFolder),
                             tr("Error: Template %1 - %2 not found").arg(typeAfter, headFile));
        return false;
    }

    QString text = DocTemplate::fillLines(lines, root.elementsByTagName(QStringLiteral("head")).item(0).toElement(),
                                          DocTemplate::Csv);
    const QDomNodeList items = root.elementsByTagName(QStringLiteral("item"));
    if (items.count() > 0 && DocTemplate::readLines(prefix + QStringLiteral("Item.csv"), &lines)) {
        for (int i = 0; i < items.count(); ++i)
            text += DocTemplate::fillLines(lines, items.item(i).toElement(), DocTemplate::Csv);
    }
    if (DocTemplate::readLines(prefix + QStringLiteral("Tail.csv"), &lines))
        text += DocTemplate::fillLines(lines, root.elementsByTagName(QStringLiteral("tail")).item(0).toElement(),
                                       DocTemplate::Csv);

    QString fileName = DialogSeam::getSaveFileName(this, tr("CSV Export filename"),
                                                   Paths::documentsDir() + QStringLiteral("/statement.csv"),
                                                   tr("CSV (*.csv)"));
    if (fileName.isEmpty())
        return false;
    if (!fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".csv");
    if (QFileInfo::exists(fileName)) {
        const int answer = DialogSeam::question(this, tr("Clinova CSV Export"), tr("%1 exists, Overwrite ?").arg(fileName),
                                                QStringList{tr("&Yes"), tr("&No")}, 0, 1);
        if (answer != 0)
            return false;
    }

    // The file is written beside the target under a temporary owner-only name and replaces it
    // only when whole: a full disk or a failed write keeps the earlier file as it was, and the
    // user is told why.
    QString tempName;
    QString reason;
    const int fd = Paths::createReplacement(fileName, &tempName, &reason);
    QFile file;
    bool written = fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    if (fd >= 0 && !written)
        reason = file.errorString();
    if (written) {
        QTextStream out(&file);
        out.setEncoding(QStringConverter::System);
        out << text;
        out.flush();
        // A short write (full disk) is a failed export, not a written file.
        written = out.status() == QTextStream::Ok && file.flush() && file.error() == QFileDevice::NoError;
        if (!written)
            reason = file.errorString();
        file.close();
    }
    if (written)
        written = Paths::commitReplacement(fd, tempName, fileName, &reason);
    else if (fd >= 0)
        Paths::discardReplacement(fd, tempName);
    if (!written)
        DialogSeam::warning(this, tr("Clinova CSV Export"),
                            DialogSeam::plainText(tr("%1 could not be written: %2\nA file of that name that was there "
                                                     "before is kept as it was.")
                                                      .arg(fileName, reason)));
    return written;
}

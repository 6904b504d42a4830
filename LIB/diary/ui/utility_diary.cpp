// Utility operations of appointments, documents and attachments: filing a document, and the
// tools panel's attachment and document dialogs.
#include "utility.h"

#include <QCoreApplication>

#include "attachmentmanager.h"
#include "clock.h"
#include "dialogseam.h"
#include "docprint.h"
#include "documentmanager.h"
#include "utilityrecords.h"

QString Utility::documentTitle(const QString& title, const QDate& date)
{
    // The date goes after a blank as " d/MM/yy". Documents.Title holds 64 characters on every
    // dialect (strict MariaDB and PostgreSQL refuse a longer one), so a long bare title is cut
    // before the date: the date is always kept.
    const QString dated = QLatin1Char(' ') + date.toString(QStringLiteral("d/MM/yy"));
    return title.trimmed().left(documentTitleWidth() - int(dated.size())) + dated;
}

void Utility::addDocumentRecord(QString title, QString category)
{
    const QString contents = docPrint ? docPrint->previewText() : QString();
    // An empty preview is an empty text, not NULL.
    StoreError failed;
    if (!UtilityRecords::addDocument(documentTitle(title, Clock::today()), category.trimmed().left(32),
                                     getInitials().trimmed(), getPatientNumber(), contents.trimmed(), &failed))
        showDBError(failed.error, failed.statement);
}

void Utility::attachments()
{
    if (AttachmentManager::folder().isEmpty()) {
        DialogSeam::warning(mainWidget(), QStringLiteral("Clinova Error"), QCoreApplication::translate("Tools", "Attachment folder not configured."));
        return;
    }
    if (getAccountNumber() <= 1) {
        DialogSeam::warning(mainWidget(), QStringLiteral("Clinova Error"), QCoreApplication::translate("Tools", "You have not selected a valid client or patient."));
        return;
    }
    AttachmentManager dialog;
    DialogSeam::execDialog(&dialog);
}

void Utility::docHistory()
{
    DocumentManager dialog(nullptr, nullptr, false);
    DialogSeam::execDialog(&dialog);
}

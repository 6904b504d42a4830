/*
 * Builds the attachment dialog and turns clicks on its buttons and lists into calls of virtual
 * slots. The open, delete, new and click slots here only print a warning, so a subclass has to
 * override them. The first click of a double click reaches the list's click slot through
 * eventFilter() on release, so the list is already known when the double click asks to open the
 * attachment.
 */
#include "attachmentgui.h"
#include "ui_attachmentgui.h"

#include <QEvent>

AttachmentGui::AttachmentGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl), ui(new Ui::AttachmentGui)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("AttachmentGui"));
    setModal(modal);
    ui->setupUi(this);
    // During construction this runs the version of this class, even if a subclass overrides it.
    languageChange();
    resize(QSize(524, 460).expandedTo(minimumSizeHint()));

    connect(ui->closePushButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui->openPushButton, &QAbstractButton::clicked, this, [this] { openAttachment(); });
    connect(ui->deletePushButton, &QAbstractButton::clicked, this, [this] { deleteAttachment(); });
    connect(ui->newPushButton, &QAbstractButton::clicked, this, [this] { newAttachment(); });
    // Mouse events of an item view arrive at its viewport, not at the view itself, so the filter
    // goes there.
    ui->patientListView->viewport()->installEventFilter(this);
    ui->clientListView->viewport()->installEventFilter(this);
    connect(ui->clientListView, &QTreeWidget::itemDoubleClicked, this, [this] { openAttachment(); });
    connect(ui->patientListView, &QTreeWidget::itemDoubleClicked, this, [this] { openAttachment(); });
}

AttachmentGui::~AttachmentGui()
{
    delete ui;
}

bool AttachmentGui::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->patientListView->viewport())
            patientItemClicked();
        else if (watched == ui->clientListView->viewport())
            clientItemClicked();
    }
    // The event is passed on, so the list still handles the click itself.
    return QDialog::eventFilter(watched, event);
}

void AttachmentGui::languageChange()
{
    ui->retranslateUi(this);
}

void AttachmentGui::openAttachment()
{
    qWarning("AttachmentGui::openAttachment(): Not implemented yet");
}

void AttachmentGui::deleteAttachment()
{
    qWarning("AttachmentGui::deleteAttachment(): Not implemented yet");
}

void AttachmentGui::newAttachment()
{
    qWarning("AttachmentGui::newAttachment(): Not implemented yet");
}

void AttachmentGui::patientItemClicked()
{
    qWarning("AttachmentGui::patientItemClicked(): Not implemented yet");
}

void AttachmentGui::clientItemClicked()
{
    qWarning("AttachmentGui::clientItemClicked(): Not implemented yet");
}

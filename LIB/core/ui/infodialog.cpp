/*
 * Builds a modeless text window in code: the view on top, a sunken line, then the button row. The
 * widgets are children of the dialog and are deleted with it; callers fill the public view
 * themselves.
 */
#include "infodialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

InfoDialog::InfoDialog(QWidget* parent, const char* name)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(false);

    PushButton_1 = new QPushButton(QStringLiteral("Close"), this);
    PushButton_1->setObjectName(QStringLiteral("PushButton_1"));
    PushButton_1->setGeometry(5, 274, 73, 26);

    view = new QTextEdit(this);
    view->setObjectName(QStringLiteral("view"));
    view->setGeometry(5, 5, 390, 256);
    view->setReadOnly(true);
    view->setAcceptRichText(true);

    Frame_1 = new QFrame(this);
    Frame_1->setObjectName(QStringLiteral("Frame_1"));
    Frame_1->setGeometry(5, 266, 390, 3);
    Frame_1->setFrameShape(QFrame::HLine);
    Frame_1->setFrameShadow(QFrame::Sunken);
    Frame_1->setLineWidth(1);
    Frame_1->setMidLineWidth(0);
    Frame_1->setContentsMargins(0, 0, 0, 0);

    // Once shown, this layout places the widgets, so the geometries set above are just starting
    // values.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(5, 5, 5, 5);
    box->setSpacing(5);
    box->addWidget(view, 1);
    box->addWidget(Frame_1, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(PushButton_1);
    // The stretch takes the spare width and keeps the button at the left.
    row->addStretch();
    box->addLayout(row, 1);

    resize(400, 305);
    setMinimumSize(0, 0);
    setMaximumSize(32767, 32767);

    // Closes with result 0, the same as QDialog::Rejected. The dialog is hidden, not deleted, so
    // its owner can show it again.
    connect(PushButton_1, &QPushButton::clicked, this, [this] { done(0); });
}

InfoDialog::~InfoDialog() = default;

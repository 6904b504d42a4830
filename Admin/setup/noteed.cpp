/*
 * Sets up a modal or modeless dialog around one text field, which setText fills and getText reads
 * back. The OK and Cancel buttons only end the dialog with accept or reject, so the caller has to
 * fetch the text itself.
 */
#include "noteed.h"

#include "dialogseam.h"

NoteEd::NoteEd(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setModal(modal);
    setupUi(this);
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("NoteEd"));
    setSizeGripEnabled(true);
    // Needs the widgets that setupUi made, and comes before the resize so that the size hint
    // reckons with the final texts.
    languageChange();
    // At least 511 by 282, more where the hint asks for it: a hint of 540 by 200 gives 540 by 282.
    resize(minimumSizeHint().expandedTo(QSize(511, 282)));
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttonHelp, &QPushButton::clicked, this, [this] { showHelp(); });
}

NoteEd::~NoteEd() = default;

void NoteEd::setText(QString s)
{
    textEdit1->setPlainText(s);
}

QString NoteEd::getText()
{
    return textEdit1->toPlainText();
}

void NoteEd::languageChange()
{
    retranslateUi(this);
    setWindowTitle(tr("Note Editor"));
    buttonHelp->setText(tr("&Help"));
    buttonHelp->setShortcut(QKeySequence(tr("F1")));
    buttonOk->setText(tr("&OK"));
    // Must follow setText, which makes a shortcut of its own from the "&" in the text; the empty
    // sequence takes that one away. For the help button F1 replaces it in the same way.
    buttonOk->setShortcut(QKeySequence());
    buttonCancel->setText(tr("&Cancel"));
    buttonCancel->setShortcut(QKeySequence());
}

QString NoteEd::helpText()
{
    return tr("<h3>Simple Remarks</h3>\t"
              " Remarks can simply be entered as plain text over multiple lines<br>\t"
              " and can be mixed with <b>Parameters</b> if required.<br>\t"
              " <h3>Parameters</h3>\t"
              " Parameters work in threesomes, a line begins with the <b>prelude</b> to be displayed on the invoice<br>\t"
              " before the value entered, this is followed by <b>?\?</b> indicating the end of the prelude,<br>\t"
              " the next field is the description to be shown on the screen input dialog, this to is terminated with "
              "<b>?\?</b><br>\t"
              " the final field is the default value that is primed into the screen input dialog. If you don't<br>\t"
              " want a value simply leave it blank and again terminate the field with <b>?\?</b>\t"
              " <p>Some examples..<br>\t"
              " &nbsp;&nbsp;&nbsp;THE HEART RATE WAS ?\?HEART RATE?\? <br><br>\t"
              " &nbsp;&nbsp;&nbsp;DISPENSED ?\?QUANTITY (ML) OF XXX DISPENSED?\?5?\? ML XXX<br><br>\t"
              " <em>Warning, there may not be any spaces after the opening <b>?\?</b>'s</em>\t");
}

void NoteEd::showHelp()
{
    DialogSeam::message(QMessageBox::Information, this, tr("Help"), helpText());
}

/*
 * Builds the preview dialog and wires its controls to virtual slots. The constructor registers and
 * loads the icons, creates the form, copies its widget pointers into members and only then sets
 * icons, texts and connections, which need those pointers. User actions then reach the print,
 * process, email, close and mode slots, which are empty here and act only through a derived class.
 */
#include "docprintgui.h"

#include "ui_docprintgui.h"

#include <QIcon>
#include <QComboBox>
#include <QKeySequence>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>

// Registers resources that linking from a static library could leave out. It has to run before the
// icons are loaded, or their pixmaps would be null.
static void initDocPrintResources()
{
    Q_INIT_RESOURCE(docprint);
}

DocPrintGui::DocPrintGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::DocPrintGui)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("DocPrintGui"));
    setModal(modal);
    initDocPrintResources();
    printIcon = QPixmap(QStringLiteral(":/docprint/print.png"));
    processIcon = QPixmap(QStringLiteral(":/docprint/process.png"));
    emailIcon = QPixmap(QStringLiteral(":/docprint/email.png"));
    closeIcon = QPixmap(QStringLiteral(":/docprint/close.png"));
    setSizeGripEnabled(true);
    setModal(false); // the engine shows the dialog modally through exec()
    ui->setupUi(this);
    view = ui->view;
    comboBox1 = ui->comboBox1;
    pushButton1 = ui->pushButton1;
    pushButton2 = ui->pushButton2;
    pushButton3 = ui->pushButton3;
    pushButton4 = ui->pushButton4;
    frame3 = ui->frame3;
    pushButton1->setIcon(QIcon(printIcon));
    pushButton2->setIcon(QIcon(processIcon));
    pushButton3->setIcon(QIcon(emailIcon));
    pushButton4->setIcon(QIcon(closeIcon));
    pushButton1->setDefault(false);
    // With auto-default on, Enter in the dialog could press one of these buttons and start a print
    // or a mail.
    for (QPushButton* button : {pushButton1, pushButton2, pushButton3, pushButton4})
        button->setAutoDefault(false);
    languageChange();
    resize(QSize(683, 718).expandedTo(minimumSizeHint()));
    connect(pushButton1, &QPushButton::clicked, this, [this] { printPage(); });
    connect(pushButton2, &QPushButton::clicked, this, [this] { processPage(); });
    connect(pushButton3, &QPushButton::clicked, this, [this] { emailPage(); });
    connect(pushButton4, &QPushButton::clicked, this, [this] { closePage(); });
    // activated is emitted only for a user's choice, so refilling the combo in languageChange does
    // not call mode_activated.
    connect(comboBox1, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { mode_activated(index); });
    setTabOrder(pushButton1, pushButton2);
    setTabOrder(pushButton2, pushButton3);
    setTabOrder(pushButton3, pushButton4);
    setTabOrder(pushButton4, view);
}

DocPrintGui::~DocPrintGui()
{
    // Frees only the holder of the pointers; the widgets are children of the dialog and are
    // deleted with it.
    delete ui;
}

void DocPrintGui::fitDocument()
{
    const QSizeF contents = view->document()->size();
    resize(int(contents.width()) + 60, int(contents.height()) + 60);
}

void DocPrintGui::mode_activated(int)
{
}

void DocPrintGui::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Preview"));
    // Emptied first so that a repeated call does not double the entries. Their order matters:
    // printOutPage takes index 0 as printing without a dialog.
    comboBox1->clear();
    comboBox1->addItem(tr("Default"));
    comboBox1->addItem(tr("Slip80"));
    comboBox1->addItem(tr("slip40"));
    comboBox1->addItem(tr("Page"));
    pushButton1->setText(tr("F8 Print"));
    // setText resets the shortcut to the label's mnemonic, so the key has to be set after it.
    pushButton1->setShortcut(QKeySequence(tr("F8")));
    pushButton2->setText(tr("F5 Process"));
    pushButton2->setShortcut(QKeySequence(tr("F5")));
    pushButton3->setText(tr("Email/CSV"));
    pushButton4->setText(tr("Close"));
}

void DocPrintGui::printPage()
{
}

void DocPrintGui::emailPage()
{
}

void DocPrintGui::processPage()
{
}

void DocPrintGui::closePage()
{
}

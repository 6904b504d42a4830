/*
 * Builds the form and routes its signals to virtual slots, so a derived dialog supplies the
 * behaviour by overriding them without connecting anything itself.
 */
#include "dategui.h"
#include "ui_dategui.h"

#include <QButtonGroup>

DateGui::DateGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl), ui(new Ui::DateGui), monthButtons(new QButtonGroup(this))
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("DateGui"));
    setModal(modal);
    ui->setupUi(this);
    ui->buttonGroup1Layout->setAlignment(ui->monthLayout, Qt::AlignTop);
    const QList<QAbstractButton*> months = {ui->Button1, ui->Button2, ui->Button3, ui->Button4,
                                            ui->Button5, ui->Button6, ui->Button7, ui->Button8,
                                            ui->Button9, ui->Button10, ui->Button11, ui->Button12};
    // The id is the list index, so monthSelect() receives 0 for January and the calendar month is
    // id + 1.
    for (int i = 0; i < months.size(); ++i)
        monthButtons->addButton(months[i], i);
    // During construction this call reaches DateGui's own version, even if a derived class
    // overrides it.
    languageChange();
    // Opens at 290 x 217, or larger where the layout's minimum needs it.
    resize(QSize(290, 217).expandedTo(minimumSizeHint()));

    // Connected after setupUi(), so the form's initial values do not trigger the slots. The
    // lambdas make virtual calls, so the override runs when the signal arrives.
    connect(ui->toolButton1, &QAbstractButton::clicked, this, [this] { incYear(); });
    connect(ui->toolButton2, &QAbstractButton::clicked, this, [this] { decYear(); });
    connect(monthButtons, &QButtonGroup::idClicked, this, [this](int id) { monthSelect(id); });
    connect(ui->pushButton15, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(ui->dateEdit1, &QDateEdit::dateChanged, this, [this](const QDate& d) { dateChanged(d); });
}

DateGui::~DateGui()
{
    // Frees just the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void DateGui::languageChange()
{
    ui->retranslateUi(this);
}

void DateGui::incYear()
{
}

void DateGui::decYear()
{
}

void DateGui::monthSelect(int)
{
}

void DateGui::dateChanged(const QDate&)
{
}

#include "specimen.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QSettings>
#include <QWizardPage>

#include "clinicalrecords.h"
#include "clock.h"
#include "specimenindicator.h"
#include "ui_specimen.h"
#include "utility.h"

Specimen::Specimen(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QWizard(parent, fl)
    , ui(new Ui::Specimen)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // One look on every platform: the title above the page, the buttons below.
    setWizardStyle(QWizard::ClassicStyle);
    ui->setupUi(this);
    languageChange();
    resize(QSize(617, 453).expandedTo(minimumSizeHint()));
    connect(ui->SpinBox1, qOverload<int>(&QSpinBox::valueChanged), this, &Specimen::indicators);
    init();
}

Specimen::~Specimen()
{
    destroy();
    delete ui;
}

void Specimen::languageChange()
{
    ui->retranslateUi(this);
    setTitleFont();
}

void Specimen::setTitleFont()
{
    // The wizard makes its title label when it lays out its first page.
    if (currentId() == -1)
        restart();
    QFont font = this->font();
    font.setPointSize(20);
    font.setBold(true);
    const QList<QLabel*> labels = findChildren<QLabel*>();
    for (QLabel* label : labels) {
        bool onPage = false;
        for (QObject* up = label->parent(); up && !onPage; up = up->parent())
            onPage = qobject_cast<QWizardPage*>(up) != nullptr;
        if (!onPage)
            label->setFont(font);
    }
}

void Specimen::init()
{
    // No page offers Help (the wizard shows no Help button); Finish is offered on the last
    // page only, and no field is required on the way.
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::HaveFinishButtonOnEarlyPages, false);

    QStringList labs;
    ClinicalRecords::specimenLaboratories(&labs);
    ui->ComboBox1->addItems(labs);
    if (ui->ComboBox1->count() > 0)
        ui->ComboBox1->setCurrentIndex(0);

    QSettings* store = Utility::store();
    auto personal = [store](const char* key) {
        return store ? store->value(QStringLiteral("/Personal/") + QLatin1String(key), QString()).toString() : QString();
    };
    ui->LineEdit1->setText(personal("FullName"));
    ui->LineEdit2->setText(personal("Tel"));
    ui->LineEdit3->setText(personal("Fax"));
    ui->LineEdit4->setText(personal("Cell"));

    const QDate today = Clock::today();
    ui->DateEdit1->setDateRange(today, today.addDays(30));
    ui->DateEdit1->setDate(today);
    ui->DateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

void Specimen::destroy()
{
    QGraphicsScene* canvas = ui->View->canvas();
    ui->View->heldMarker = nullptr;
    ui->View->setScene(nullptr);
    delete canvas;
}

void Specimen::indicators(int count)
{
    QGraphicsScene* canvas = ui->View->canvas();
    if (!canvas)
        return;
    // Every item on the canvas is a marker, oldest first. A step adds or removes one; a typed
    // jump adds or removes as many as it takes, never beyond the end of the list.
    QList<QGraphicsItem*> markers = canvas->items(Qt::AscendingOrder);
    while (markers.size() < count) {
        QGraphicsEllipseItem* marker = canvas->addEllipse(QRectF(-5, -5, 10, 10), Qt::NoPen, QBrush(Qt::red));
        marker->setPos(10, 15 * (markers.size() + 1));
        marker->show();
        markers.append(marker);
    }
    while (markers.size() > count && count >= 0) {
        QGraphicsItem* marker = markers.takeAt(count);
        ui->View->forget(marker);
        canvas->removeItem(marker);
        delete marker;
    }
    canvas->update();
}

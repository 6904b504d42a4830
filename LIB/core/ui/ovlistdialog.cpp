/*
 * Lays out a dialog with a list, a sunken line and two buttons, and works out the buttons' font
 * from the settings. The constructor asks titleFont() for the font, which reads family, size and
 * weight and passes the weight through weightFromLegacy(). The buttons end the dialog through
 * accept() and reject(), so the choice reaches the caller as the dialog's result.
 */
#include "ovlistdialog.h"
#include "utility.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
// The settings keep font weights on the older 0-99 scale (50 normal, 75 bold).
QFont::Weight weightFromLegacy(int legacy)
{
    struct Step { int legacy; QFont::Weight weight; };
    static const Step steps[] = {
        {0, QFont::Thin}, {12, QFont::ExtraLight}, {25, QFont::Light}, {50, QFont::Normal},
        {57, QFont::Medium}, {63, QFont::DemiBold}, {75, QFont::Bold}, {81, QFont::ExtraBold},
        {87, QFont::Black}};
    QFont::Weight best = QFont::Normal;
    int bestDistance = 1000;
    for (const Step& s : steps) {
        const int distance = qAbs(s.legacy - legacy);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s.weight;
        }
    }
    return best;
}
}

QFont OvListDialog::titleFont()
{
    QSettings* store = Utility::store();
    // Group and key name are joined as they are, so appGroup must bring its own separator.
    const QString group = utils ? utils->appGroup : QString();
    QString family = QStringLiteral("Arial");
    int size = 10;
    int weight = 75;
    if (store) {
        family = store->value(group + QStringLiteral("TitleFont"), family).toString();
        size = store->value(group + QStringLiteral("TitleFontSize"), size).toInt();
        weight = store->value(group + QStringLiteral("TitleFontWeight"), weight).toInt();
    }
    // A stored size that is zero, negative or not a number (toInt() gives 0) falls back to 10.
    QFont font(family, size > 0 ? size : 10);
    font.setWeight(weightFromLegacy(weight));
    font.setItalic(false);
    return font;
}

OvListDialog::OvListDialog(QWidget* parent, const char* name)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(true);
    const QFont font = titleFont();

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(5, 5, 5, 5);
    box->setSpacing(5);

    list = new QListWidget(this);
    box->addWidget(list, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumSize(0, 5);
    box->addWidget(line);

    // Made without a parent; addLayout() below hands it to box.
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    ok = new QPushButton(tr("OK"), this);
    cancel = new QPushButton(tr("CANCEL"), this);
    ok->setFont(font);
    cancel->setFont(font);
    row->addStretch(1);
    row->addWidget(ok, 1);
    row->addStretch(1);
    row->addWidget(cancel, 1);
    row->addStretch(1);
    box->addLayout(row);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

OvListDialog::~OvListDialog() = default;

QListWidget* OvListDialog::getListBox() const
{
    // The list belongs to the dialog and is destroyed with it.
    return list;
}

// The "Personal" page: report viewer, the stations' looks, button colours, the user's details.
#include "prefs.h"

#include <QButtonGroup>
#include <QFontDialog>
#include <QSettings>
#include <QStyleFactory>

#include "dialogseam.h"

namespace {
// The suite stores font weights on the older 0 to 99 scale (50 normal, 75 bold); the toolkit
// uses 100 to 900. Points of both scales that name the same weight:
const int weightScale[][2] = {{0, 100},  {12, 200}, {25, 300}, {50, 400}, {57, 500},
                              {63, 600}, {75, 700}, {81, 800}, {87, 900}, {99, 1000}};

// Converts a weight between the two columns of weightScale, where from and to are 0 for the stored
// scale and 1 for the toolkit's. It finds the first pair of points whose upper end reaches the
// value and interpolates between them. Stored 70 lies between 63 and 75, so it becomes 600 + (7 *
// 100 + 6) / 12 = 658, and 658 converts back to 70.
int convertWeight(int value, int from, int to)
{
    const int count = int(sizeof(weightScale) / sizeof(weightScale[0]));
    // Anything at or below the first point is clamped to it, negative numbers included, so the
    // loop can count on value being above lo.
    if (value <= weightScale[0][from])
        return weightScale[0][to];
    for (int i = 1; i < count; ++i) {
        const int lo = weightScale[i - 1][from], hi = weightScale[i][from];
        if (value <= hi) {
            const int a = weightScale[i - 1][to], b = weightScale[i][to];
            // Adding half the divisor before the integer division rounds to the nearest weight
            // instead of down. The divisor is never 0 because both columns of the table rise
            // strictly, and a new point has to keep that.
            return a + ((value - lo) * (b - a) + (hi - lo) / 2) / (hi - lo);
        }
    }
    // A value past the last point is clamped to that point.
    return weightScale[count - 1][to];
}

// Title fonts keep the suite's stored weight scale.
QFont titleFont(QSettings& store, const QString& group)
{
    const int weight = Prefs::readNum(store, group + QStringLiteral("/TitleFontWeight"), 75);
    const int size = Prefs::readNum(store, group + QStringLiteral("/TitleFontSize"), 10);
    const QString family = Prefs::readText(store, group + QStringLiteral("/TitleFont"), QStringLiteral("Arial"));
    QFont font(family);
    // Qt accepts only point sizes above 0, and pointSize() gives -1 for a font that was sized in
    // pixels. Such a stored value leaves the size the font was built with.
    if (size > 0)
        font.setPointSize(size);
    font.setWeight(QFont::Weight(convertWeight(weight, 0, 1)));
    font.setItalic(false);
    return font;
}

// Counterpart of titleFont: the weight goes back to the stored scale, so 700 is written as 75.
// Italic has no key and titleFont turns it off, so a slant chosen in the font dialog is gone after
// the next load.
void writeTitleFont(QSettings& store, const QString& group, const QFont& font)
{
    store.setValue(group + QStringLiteral("/TitleFont"), font.family());
    store.setValue(group + QStringLiteral("/TitleFontSize"), font.pointSize());
    store.setValue(group + QStringLiteral("/TitleFontWeight"), convertWeight(font.weight(), 1, 0));
}
} // namespace

void Prefs::fillFixedLists()
{
    // Serial ports and speeds of the pole display and the cash drawer.
    const QStringList speeds{QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                             QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                             QStringLiteral("57600"), QStringLiteral("115200")};
    // The lists are emptied before they are filled, so a second call does not double the entries.
    comboBox4->clear();
    comboBox4->addItems({tr("None"), tr("COM1"), tr("COM2")});
    comboBox5->clear();
    comboBox5->addItems({tr("None"), tr("COM1"), tr("COM2"), tr("SLIP40"), tr("SLIP80")});
    for (QComboBox* speed : {comboBox6, comboBox7}) {
        speed->clear();
        for (const QString& s : speeds)
            speed->addItem(tr(s.toLatin1().constData()));
    }
    textLabel1_10->setText(tr("Speed"));
    textLabel2_7->setText(tr("Speed"));

    // The styles available at run time (plug-ins on the library path included), then "Default".
    ComboBox2->clear();
    ComboBox3->clear();
    const QStringList styles = QStyleFactory::keys();
    for (const QString& style : styles) {
        ComboBox2->addItem(style);
        ComboBox3->addItem(style);
    }
    // The same word is the fallback for /GUIStyle in loadPersonal, so the two have to stay alike.
    ComboBox2->addItem(QStringLiteral("Default"));
    ComboBox3->addItem(QStringLiteral("Default"));
}

void Prefs::loadPersonal(QSettings& store)
{
    SpinBox5->setValue(readNum(store, QStringLiteral("/Admin/QueryPrintHeight"), 702));
    SpinBox6->setValue(readNum(store, QStringLiteral("/Admin/QueryPrintWidth"), 652));
    SpinBox7->setValue(readNum(store, QStringLiteral("/Admin/QueryPrintLines"), 32));
    SpinBox8->setValue(readNum(store, QStringLiteral("/Admin/QueryPrintZoom"), 3));

    // Ties one station's settings group to the widgets that show it, so that one loop can fill
    // both stations.
    struct Station {
        QString group;
        QLabel* font;
        QSpinBox* previewFont;
        QComboBox* style;
        QSpinBox* width;
        QSpinBox* height;
        QLineEdit* scanner;
    };
    // Reception takes SpinBox9 and SpinBox10 while Consult takes 11 and 12. savePersonal repeats
    // the same pairs key by key, so a changed pairing has to be made in both places.
    const Station stations[] = {
        {QStringLiteral("/Consult"), TextLabel26, spinBox13, ComboBox2, SpinBox11, SpinBox12, LineEdit19},
        {QStringLiteral("/Reception"), TextLabel32, spinBox14, ComboBox3, SpinBox9, SpinBox10, LineEdit20},
    };
    for (const Station& s : stations) {
        // The label itself holds the chosen title font: chooseTitleFont changes it there and
        // savePersonal reads it back from there.
        s.font->setFont(titleFont(store, s.group));
        s.previewFont->setValue(readNum(store, s.group + QStringLiteral("/PreviewFontSize"), 8));
        setComboText(s.style, readText(store, s.group + QStringLiteral("/GUIStyle"), QStringLiteral("Default")));
        s.width->setValue(readNum(store, s.group + QStringLiteral("/PreviewWidth"), 590));
        s.height->setValue(readNum(store, s.group + QStringLiteral("/PreviewHeight"), 700));
        s.scanner->setText(readText(store, s.group + QStringLiteral("/IDScanner")));
    }

    const int mode = readNum(store, QStringLiteral("/Global/ButtonColourMode"), 1);
    // An exclusive group refuses to uncheck its checked button, so exclusiveness is off while the
    // three states are set. A stored mode outside 0 to 2 leaves none checked.
    buttonModeIds->setExclusive(false);
    for (int id = 0; id < 3; ++id)
        buttonModeIds->button(id)->setChecked(mode == id);
    buttonModeIds->setExclusive(true);

    LineEdit14->setText(readText(store, QStringLiteral("/Personal/FullName")));
    LineEdit15->setText(readText(store, QStringLiteral("/Personal/Tel")));
    LineEdit16->setText(readText(store, QStringLiteral("/Personal/Cell")));
    LineEdit17->setText(readText(store, QStringLiteral("/Personal/Fax")));
    LineEdit18->setText(readText(store, QStringLiteral("/Personal/Lang")));
}

void Prefs::savePersonal(QSettings& store)
{
    store.setValue(QStringLiteral("/Admin/QueryPrintHeight"), SpinBox5->value());
    store.setValue(QStringLiteral("/Admin/QueryPrintWidth"), SpinBox6->value());
    store.setValue(QStringLiteral("/Admin/QueryPrintLines"), SpinBox7->value());
    store.setValue(QStringLiteral("/Admin/QueryPrintZoom"), SpinBox8->value());

    writeTitleFont(store, QStringLiteral("/Consult"), TextLabel26->font());
    store.setValue(QStringLiteral("/Consult/PreviewFontSize"), spinBox13->value());
    store.setValue(QStringLiteral("/Consult/GUIStyle"), ComboBox2->currentText());
    store.setValue(QStringLiteral("/Consult/PreviewWidth"), SpinBox11->value());
    store.setValue(QStringLiteral("/Consult/PreviewHeight"), SpinBox12->value());
    store.setValue(QStringLiteral("/Consult/IDScanner"), LineEdit19->text());

    writeTitleFont(store, QStringLiteral("/Reception"), TextLabel32->font());
    store.setValue(QStringLiteral("/Reception/PreviewFontSize"), spinBox14->value());
    store.setValue(QStringLiteral("/Reception/GUIStyle"), ComboBox3->currentText());
    store.setValue(QStringLiteral("/Reception/PreviewWidth"), SpinBox9->value());
    store.setValue(QStringLiteral("/Reception/PreviewHeight"), SpinBox10->value());
    store.setValue(QStringLiteral("/Reception/IDScanner"), LineEdit20->text());

    // checkedId() is -1 while no button is checked; loading that value again checks none.
    store.setValue(QStringLiteral("/Global/ButtonColourMode"), buttonModeIds->checkedId());

    store.setValue(QStringLiteral("/Personal/FullName"), LineEdit14->text());
    store.setValue(QStringLiteral("/Personal/Tel"), LineEdit15->text());
    store.setValue(QStringLiteral("/Personal/Cell"), LineEdit16->text());
    store.setValue(QStringLiteral("/Personal/Fax"), LineEdit17->text());
    store.setValue(QStringLiteral("/Personal/Lang"), LineEdit18->text());
}

// The dialog starts from the label's font, and cancelling leaves the label alone. An accepted font
// is only shown here; it reaches the settings when savePersonal runs.
void Prefs::chooseTitleFont(QLabel* label)
{
    QFontDialog dialog(label->font(), this);
    if (DialogSeam::execDialog(&dialog) == QDialog::Accepted)
        label->setFont(dialog.currentFont());
}

void Prefs::consultTitleFont()
{
    chooseTitleFont(TextLabel26);
}

void Prefs::receptionTitleFont()
{
    chooseTitleFont(TextLabel32);
}

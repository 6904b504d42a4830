/*
 * Shows the label dialog, holds its text to four laid-out lines and draws the same texts into a
 * bitmap. The heading widgets are also the store for the heading texts: createLabelImage() reads
 * them and the edit directly, so they must be filled before it is called. Each change of the text
 * runs checkText(), which measures with textLines() and trims. The bitmap's geometry and font size
 * come from the settings at each drawing, independently of the dialog's size.
 */
#include "label.h"

#include "setting.h"
#include "ui_label.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTransform>

#include "utility.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside the
// unnamed namespace below. It registers the icon even when the resources are linked from a static
// library.
static void initLabelResources()
{
    Q_INIT_RESOURCE(label);
}

namespace {
QVariant labelSetting(const char* key, const QVariant& fallback)
{
    return Setting::value(QStringLiteral("/LabelPrinter/") + QLatin1String(key), fallback);
}

int labelInt(const char* key, int fallback)
{
    return Setting::numberOr(QStringLiteral("/LabelPrinter/") + QLatin1String(key), fallback);
}

// A label does not fill its own background by default; without autoFillBackground the palette
// colour would not show.
void paintBackground(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// Sizes are pixels, not points, so the text keeps its proportion to the bitmap at any screen
// resolution. Qt rejects a pixel size of 0 or less, which a small or negative font setting could
// give, hence the minimum of 1.
QFont labelFont(const QString& family, QFont::Weight weight, int pixelSize)
{
    QFont font(family);
    font.setWeight(weight);
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}
} // namespace

Label::Label(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::Label)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Label"));
    setModal(modal);
    initLabelResources();
    ui->setupUi(this);
    Frame3 = ui->Frame3;
    TextLabel1 = ui->TextLabel1;
    TextLabel2 = ui->TextLabel2;
    TextLabel3 = ui->TextLabel3;
    TextLabel4 = ui->TextLabel4;
    TextEdit1 = ui->TextEdit1;
    TextLabel1_3 = ui->TextLabel1_3;
    spinBox1 = ui->spinBox1;
    textLabel1 = ui->textLabel1;
    PushButton1 = ui->PushButton1;
    PushButton2 = ui->PushButton2;

    setWindowIcon(QIcon(QStringLiteral(":/label/icon.png")));
    paintBackground(Frame3, Qt::white);
    const QColor grey(181, 181, 181);
    for (QLabel* l : {TextLabel1, TextLabel2, TextLabel3, TextLabel1_3})
        paintBackground(l, grey);
    // The heading lines hold practice, client and patient texts: shown as typed, as they print.
    for (QLabel* l : {TextLabel1, TextLabel2, TextLabel3, TextLabel4})
        l->setTextFormat(Qt::PlainText);
    // Wraps only between words. The wrap mode also decides how many lines textLines() counts.
    TextEdit1->setWordWrapMode(QTextOption::WordWrap);

    connect(PushButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(PushButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(TextEdit1, &QTextEdit::textChanged, this, &Label::checkText);

    // Puts the placeholders into the heading lines, so a caller fills them after construction.
    languageChange();
    const QSize minimum = minimumSizeHint();
    // At least 406 by 221, larger when the translated texts or the font need more room.
    resize(qMax(406, minimum.width()), qMax(221, minimum.height()));
    init();
}

Label::~Label()
{
    delete ui;
}

void Label::init()
{
    TextEdit1->clear();
}

int Label::getNumLabels()
{
    return spinBox1->value();
}

void Label::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Label Printing"));
    PushButton1->setText(tr("Print"));
    PushButton2->setText(tr("Cancel"));
    // Every call sets the four heading lines back to "-", also when they already hold a client's
    // texts; they have to be filled again afterwards.
    TextLabel1->setText(tr("-"));
    TextLabel2->setText(tr("-"));
    TextLabel3->setText(tr("-"));
    TextLabel4->setText(tr("-"));
    TextLabel1_3->setText(tr("FOR ANIMAL USE ONLY"));
    textLabel1->setText(tr("Label(s)"));
}

int Label::textLines() const
{
    QTextDocument* doc = TextEdit1->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out at the edit's width
        const int n = block.layout() ? block.layout()->lineCount() : 0;
        // A block without laid-out lines still counts as one, so an empty text gives 1 and each
        // blank line counts towards the limit.
        lines += qMax(1, n);
    }
    return lines;
}

void Label::checkText()
{
    // Deleting a character emits textChanged and enters this method again; the flag makes those
    // inner calls return at once, leaving the outer loop in charge.
    if (trimming || textLines() <= 4)
        return;
    trimming = true;
    // Every pass removes one character, so the loop ends with the text: the character before
    // the cursor, or the last one when the cursor stands at the start.
    while (textLines() > 4 && TextEdit1->toPlainText().size() > 3) {
        QTextCursor cursor = TextEdit1->textCursor();
        if (cursor.position() == 0)
            cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
        // The edit works on its own cursor, so the changed copy is handed back; the next pass
        // continues from there.
        TextEdit1->setTextCursor(cursor);
    }
    trimming = false;
    QApplication::beep();
}

QImage Label::createLabelImage(int invoice)
{
    // A pixmap with a zero side is null and cannot be painted on, so both sides are at least 1.
    const int W = qMax(1, labelInt("PixWidth", 700));
    const int H = qMax(1, labelInt("PixHeight", 302));
    const int leftOffset = labelInt("LeftOffset", 18);
    const int margin = labelInt("Margin", 1);
    const int topOffset = labelInt("TopOffset", 0);
    const int bottomOffset = labelInt("BottomOffset", 18);
    const int F = labelInt("FontSize", 26);
    const bool shade = labelSetting("BottomShade", false).toBool();
    const int rotate = labelInt("Rotate", 0);

    // With the defaults left is 19, width is 700 - 18 - 2 = 680 and bottom is 302 - 18 = 284.
    const int left = leftOffset + margin;
    const int width = W - leftOffset - 2 * margin;
    const int top = topOffset;
    const int bottom = H - bottomOffset;
    // Font sizes are given for a FontSize of 26 and scaled from it, the fraction cut off. At 13,
    // s(32) is 16 and s(25) is 12.
    auto s = [F](int k) { return int(double(F) / 26.0 * double(k)); };

    QPixmap pixmap(W, H);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const QColor grey(220, 220, 220);
    // The grey areas come first; frames and texts drawn earlier would be covered by them.
    painter.fillRect(QRect(left, top, width, 90), grey);
    if (shade)
        painter.fillRect(QRect(left, bottom - 40, width, top + 40), grey);

    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(left, top, width, bottom));
    painter.drawRect(QRect(left, top + 90, width, 32));
    painter.drawRect(QRect(left, bottom - 40, width, top + 40));

    painter.setPen(QPen(Qt::black, 1));
    const int centred = Qt::AlignHCenter | Qt::AlignTop;
    const int leftTop = Qt::AlignLeft | Qt::AlignTop;
    painter.setFont(labelFont(QStringLiteral("Arial"), QFont::Bold, s(32)));
    painter.drawText(QRect(left, top, width, 90), centred, TextLabel1->text());
    painter.setFont(labelFont(QStringLiteral("Courier"), QFont::DemiBold, s(25)));
    painter.drawText(QRect(left, top + 35, width, 90), centred, TextLabel2->text());
    painter.drawText(QRect(left, top + 60, width, 90), centred, TextLabel3->text());
    painter.setFont(labelFont(QStringLiteral("Arial"), QFont::Bold, s(24)));
    painter.drawText(QRect(left + 5, top + 92, width, 90), centred, TextLabel4->text());
    painter.setFont(labelFont(QStringLiteral("Arial"), QFont::Bold, F));
    painter.drawText(QRect(left + 5, top + 120, width, bottom - 130), leftTop | Qt::TextWordWrap,
                     TextEdit1->toPlainText());

    // The reference brings its own line break, so it stands under the login; with invoice 0 the
    // footer is a single line.
    const QString reference = invoice ? tr("\n Ref: %1").arg(invoice) : QString();
    // Both arguments are replaced in one step, so a "%2" inside the login is not taken for a
    // placeholder. Without utils the login stays empty.
    const QString footer = tr(" Dispensed: %1 %2").arg(utils ? utils->getLogin() : QString(), reference);
    painter.setFont(labelFont(QStringLiteral("Arial"), QFont::Normal, s(16)));
    painter.drawText(QRect(left, bottom - 40, width, 90), leftTop, footer);
    painter.setFont(labelFont(QStringLiteral("Arial"), QFont::Bold, s(20)));
    painter.drawText(QRect(left, bottom - 25, width, 90), centred, tr("FOR ANIMAL USE ONLY"));
    // The painter must release the pixmap before it is replaced by its rotated copy.
    painter.end();

    // Whole turns are skipped, negative angles work too. A quarter turn swaps the sides: 700 by
    // 302 becomes 302 by 700.
    if (rotate % 360 != 0)
        pixmap = pixmap.transformed(QTransform().rotate(rotate));
    QImage image = pixmap.toImage();
    // 11850 dots per metre is about 301 dpi, which makes 700 pixels roughly 59 mm wide.
    image.setDotsPerMeterX(11850);
    image.setDotsPerMeterY(11850);
    return image;
}

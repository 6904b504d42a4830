/*
 * Builds the dispense form: the constructor creates the widgets through the Designer class, copies
 * their pointers into the form's own members, draws the pictures in code and colours the labels.
 * It ends by calling languageChange, which sets the texts and shortcuts through those members. The
 * pending mark and its empty counterpart stay in members because the page swaps them on one label.
 */
#include "dispensegui.h"

#include "ui_dispensegui.h"

#include <QIcon>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>

namespace {
// A green arrow, 16 by 17 pixels, pointing right (or left).
QPixmap arrow(bool right)
{
    QPixmap pixmap(16, 17);
    // A new pixmap has undefined content, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF shape;
    shape << QPointF(1, 6) << QPointF(8, 6) << QPointF(8, 1.5) << QPointF(15, 8.5) << QPointF(8, 15.5) << QPointF(8, 11)
          << QPointF(1, 11);
    // Mirrored about the middle: the tip at x = 15 moves to 1 and the tail at x = 1 moves to 15,
    // while the heights stay.
    if (!right) {
        for (QPointF& point : shape)
            point.setX(16 - point.x());
    }
    p.setPen(QPen(QColor(0, 100, 0), 1));
    p.setBrush(QColor(0, 170, 0));
    p.drawPolygon(shape);
    return pixmap;
}

// The pending invoice mark, 32 by 32 pixels in black and white: a page of text under a
// magnifying glass.
QPixmap pendingMark()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 18, 24);
    // Five lines of text, at y = 6, 9, 12, 15 and 18.
    for (int y = 6; y <= 20; y += 3)
        p.drawLine(6, y, 18, y);
    // Smoothing starts only here, so the straight page and text lines above stay sharp.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 2));
    // The white fill hides the text under the lens. The handle starts just outside the rim.
    p.drawEllipse(QPointF(19, 18), 6.5, 6.5);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 23), QPointF(29.5, 29.5));
    return pixmap;
}

// Without a background the default colour is invalid and the widget stays unfilled. With one, auto
// fill is needed too, as a label does not paint its Window colour by itself.
void colours(QWidget* widget, const QColor& text, const QColor& background = QColor())
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}
} // namespace

DispenseGui::DispenseGui(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QWidget(parent, fl)
    , ui(new Ui::DispenseGui)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("DispenseGui"));
    ui->setupUi(this);
    // Valid only after setupUi, which creates the widgets. These are plain copies and own nothing.
    splitter2 = ui->splitter2;
    frame8 = ui->frame8;
    frame4 = ui->frame4;
    GroupBox3 = ui->GroupBox3;
    GroupBox2 = ui->GroupBox2;
    TextLabel8_3 = ui->TextLabel8_3;
    vet_tf = ui->vet_tf;
    TextLabel14 = ui->TextLabel14;
    category_combo = ui->category_combo;
    ItemLabel = ui->ItemLabel;
    item_combo = ui->item_combo;
    sched_label = ui->sched_label;
    CodeLabel = ui->CodeLabel;
    codeLabel = ui->codeLabel;
    batchLabel = ui->batchLabel;
    batchEdit = ui->batchEdit;
    expiryLabel = ui->expiryLabel;
    expiryEdit = ui->expiryEdit;
    QuantityLabel = ui->QuantityLabel;
    quantity_tf = ui->quantity_tf;
    UOM_label = ui->UOM_label;
    textLabel1 = ui->textLabel1;
    stockLevelLabel = ui->stockLevelLabel;
    LessLabel = ui->LessLabel;
    discount_tf = ui->discount_tf;
    TextLabel16 = ui->TextLabel16;
    PriceExcLabel = ui->PriceExcLabel;
    price_tf = ui->price_tf;
    tax1_tb = ui->tax1_tb;
    tax2_tb = ui->tax2_tb;
    TextLabel12 = ui->TextLabel12;
    itemTotal_lab = ui->itemTotal_lab;
    editor = ui->editor;
    add_pb = ui->add_pb;
    remove_pb = ui->remove_pb;
    list = ui->list;
    textLabel5 = ui->textLabel5;
    total_lab = ui->total_lab;
    clear_pb = ui->clear_pb;
    quote_pb = ui->quote_pb;
    refund_pb = ui->refund_pb;
    edit_pb = ui->edit_pb;
    pending_lab = ui->pending_lab;
    save_pb = ui->save_pb;
    process_pb = ui->process_pb;

    ui->editorLayout->setAlignment(Qt::AlignTop);
    ui->GroupBox3Layout->setAlignment(ui->editorLayout, Qt::AlignTop);

    image0 = arrow(true);
    image1 = arrow(false);
    image2 = pendingMark();
    // As large as the mark, so swapping the two does not change the label's size hint.
    image3 = QPixmap(32, 32);
    image3.fill(Qt::transparent);
    add_pb->setIcon(QIcon(image0));
    remove_pb->setIcon(QIcon(image1));
    pending_lab->setPixmap(image2);

    colours(sched_label, QColor(251, 0, 4));
    colours(codeLabel, QColor(85, 85, 0));
    colours(stockLevelLabel, Qt::white, Qt::blue);
    colours(itemTotal_lab, Qt::white, Qt::blue);
    colours(total_lab, Qt::white, Qt::blue);
    total_lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Needs the button members set above. Called from a constructor, it runs this class's version
    // even if a derived class overrides it.
    languageChange();
    resize(QSize(1027, 291).expandedTo(minimumSizeHint()));
    ItemLabel->setBuddy(item_combo);
    TextLabel14->setBuddy(category_combo);
}

DispenseGui::~DispenseGui()
{
    // Frees only the Designer object; the widgets are children of the form and go with it.
    delete ui;
}

void DispenseGui::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Form1"));
    // The shortcuts come after retranslateUi, because setting a button's text replaces its
    // shortcut.
    remove_pb->setShortcut(QKeySequence(tr("Ctrl+R")));
    add_pb->setShortcut(QKeySequence(tr("Ctrl+A")));
    clear_pb->setShortcut(QKeySequence(tr("F5")));
    quote_pb->setShortcut(QKeySequence(tr("F6")));
    save_pb->setShortcut(QKeySequence(tr("F7")));
    process_pb->setShortcut(QKeySequence(tr("F8")));
}

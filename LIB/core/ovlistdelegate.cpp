/*
 * Draws list cells on top of Qt's styled delegate. The base paint() and sizeHint() both call back
 * into initStyleOption(), so the text flattened there governs the drawing as well as the measured
 * height.
 */
#include "ovlistdelegate.h"
#include "ovlistitem.h"

#include <QPainter>

OvListDelegate::OvListDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

OvListDelegate::~OvListDelegate() = default;

void OvListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A row that gives no value for this role keeps its line breaks; an explicit false flattens
    // them.
    const QVariant multi = index.data(OvListItem::MultiLineRole);
    if (multi.isValid() && !multi.toBool()) {
        // Qt's display text conversion turns '\n' into the line separator character, so both forms
        // are replaced.
        option->text.replace(QChar::LineSeparator, QLatin1Char(' '));
        option->text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    option->palette.setColor(QPalette::Highlight, OvListItem::selectionColour());
}

void OvListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    opt.palette.setColor(QPalette::Highlight, OvListItem::selectionColour());
    QStyledItemDelegate::paint(painter, opt, index);
    painter->save();
    painter->setPen(QColor(Qt::gray));
    // A one pixel pen draws the right and bottom edges outside the rectangle's size. Shrinking by
    // one keeps the frame inside the cell: a 100 x 20 cell gets a 99 x 19 rectangle covering 100 x
    // 20 pixels.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

QSize OvListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

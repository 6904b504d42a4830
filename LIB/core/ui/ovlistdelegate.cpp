/*
 * Draws and measures the cells of the list. Both paint() and sizeHint() depend on
 * initStyleOption(), which fetches the cell's text and flattens its line breaks, so the text
 * measured is the text drawn. Sizes of plain cells are kept in m_sizes and shared by the rows that
 * use this delegate.
 */
#include "ovlistdelegate.h"
#include "ovlistitem.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

OvListDelegate::OvListDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

OvListDelegate::~OvListDelegate() = default;

void OvListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant multi = index.data(OvListItem::MultiLineRole);
    // Rows that do not answer MultiLineRole keep their line breaks. The base class may already
    // have turned '\n' into QChar::LineSeparator for display, so both are replaced.
    if (multi.isValid() && !multi.toBool()) {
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
    // The frame comes after the cell's content so that neither background nor selection covers it.
    // A one-pixel outline reaches one pixel past its rectangle, hence the -1: a 100 by 20 cell
    // draws a 99 by 19 rectangle.
    painter->save();
    painter->setPen(QColor(Qt::gray));
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

QSize OvListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // As QStyledItemDelegate::sizeHint, with the size of a plain text cell kept for the next
    // cell of the same text, font, alignment and style.
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return qvariant_cast<QSize>(given);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    constexpr auto special = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator
        | QStyleOptionViewItem::WrapText;
    // The size of these cells can depend on things SizeKey does not hold, such as the width left
    // for wrapping, so they are measured each time.
    if (opt.features & special)
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    const SizeKey key{opt.text,
                      opt.font,
                      int(opt.features),
                      int(opt.displayAlignment),
                      int(opt.textElideMode),
                      int(opt.decorationPosition),
                      opt.decorationSize,
                      style};
    const auto known = m_sizes.constFind(key);
    if (known != m_sizes.constEnd())
        return *known;
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    // Bounds the memory: a new key that finds 20001 entries empties the table and starts again
    // with one.
    if (m_sizes.size() > 20000)
        m_sizes.clear();
    m_sizes.insert(key, size);
    return size;
}

// Paints the cells of a list of OvListItem rows: the row's state colours, the selection colour
// RGB (51, 153, 255), a thin grey frame round every cell, and line breaks only in multi-line rows.
#ifndef OVLISTDELEGATE_H
#define OVLISTDELEGATE_H

#include <QStyledItemDelegate>

class OvListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit OvListDelegate(QObject* parent = nullptr);
    ~OvListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

#endif

// Paints the cells of a list of OvListItem rows: the row's state colours, the selection colour
// RGB (51, 153, 255), a thin grey frame round every cell, and line breaks only in multi-line rows.
#ifndef OVLISTDELEGATE_H
#define OVLISTDELEGATE_H

#include <QFont>
#include <QHash>
#include <QHashFunctions>
#include <QSize>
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

private:
    // The sizes of plain text cells (no icon, no check box, no wrapping) by what decides them:
    // sizing a long list's columns measures the same dates and amounts many times.
    struct SizeKey {
        QString text;
        QFont font;
        int features = 0;
        int alignment = 0;
        int elide = 0;
        int decorationPosition = 0;
        QSize decorationSize;
        const void* style = nullptr;
        bool operator==(const SizeKey& o) const
        {
            return text == o.text && features == o.features && alignment == o.alignment && elide == o.elide
                && decorationPosition == o.decorationPosition && decorationSize == o.decorationSize && style == o.style
                && font == o.font;
        }
    };
    friend size_t qHash(const SizeKey& k, size_t seed) { return qHashMulti(seed, k.text, k.font, k.features, k.alignment); }
    mutable QHash<SizeKey, QSize> m_sizes;
};

#endif

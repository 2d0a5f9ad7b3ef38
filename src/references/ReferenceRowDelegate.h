#pragma once

#include <QStyledItemDelegate>

class ReferenceListModel;

// Paints the References list: section headers (chevron unless always
// expanded, the section's symbol and colour, title and count) and reference
// rows (type symbol, title, subtitle, tag chips, link badges, the broken
// warning and the date), with the hover highlight.
class ReferenceRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ReferenceRowDelegate(ReferenceListModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where a row's broken-link warning is drawn (empty when it has none).
    QRect warningRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintReference(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    ReferenceListModel *m_model;
};

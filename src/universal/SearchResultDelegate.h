#pragma once

#include <QStyledItemDelegate>

class SearchResultsModel;

// Paints a search hit: its symbol in the kind's colour, the title on one
// line with the score at the right, and the subtitle below it when there is
// one; the selected hit on a faint accent background.
class SearchResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    SearchResultDelegate(SearchResultsModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    SearchResultsModel *m_model;
    mutable int m_measuredFor = -1;
    mutable int m_lineHeight = 0;
    mutable int m_captionHeight = 0;
};

#pragma once

#include "checklists/HistoryEntry.h"

#include <QStyledItemDelegate>

// Paints one past run: the day and time it started on the left, its length
// and the share of items completed on the right.
class HistoryEntryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1 };

    using QStyledItemDelegate::QStyledItemDelegate;

    // "80% completed"; a rate with no whole percentage shows only the word.
    static QString completionText(const HistoryEntry &entry);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

Q_DECLARE_METATYPE(HistoryEntry)

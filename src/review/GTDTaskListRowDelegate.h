#pragma once

#include "review/TaskListRowDelegate.h"

#include <QColor>

// A general task row: the state's symbol in its colour, the title over the
// project (purple) and the area, a focus star, and the state pill.
class GTDTaskListRowDelegate : public TaskListRowDelegate
{
    Q_OBJECT
public:
    using TaskListRowDelegate::TaskListRowDelegate;

    // The kit's symbol of an exact keyword (GTDStateStyle::stateSymbol),
    // with "bolt.fill" for NEXT and a plain circle for PROJECT.
    static QString stateIcon(const QString &state);
    // The same colour as the state pill's.
    static QColor stateColor(const QString &state);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

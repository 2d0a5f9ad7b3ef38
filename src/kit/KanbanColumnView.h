#pragma once

#include "data/KanbanTask.h"
#include "kit/KanbanCardHeights.h"
#include "kit/KanbanColumn.h"

#include <QFrame>
#include <QListView>
#include <QPixmap>
#include <QPoint>

#include <functional>

class KanbanCardModel;
class QLabel;
class Theme;

// The list of cards inside a board column: a list view over the column's
// cards with a painting delegate (one widget per column, never per card). A
// card drags as the task drag text; a drop is reported only when it comes
// from this process's own task drag.
class KanbanCardList : public QListView
{
    Q_OBJECT
public:
    explicit KanbanCardList(QWidget *parent = nullptr);
    // The width of the viewport, where the cards are, when the list is this
    // wide, without and with the scroll bar.
    int cardWidthAt(int listWidth, bool scrollBar) const;

Q_SIGNALS:
    void cardClicked(int row);
    void completeClicked(int row);
    void cardContextMenu(int row, const QPoint &globalPos);
    void taskDropped(const QString &dragText);
    void dragHoverChanged(bool targeted);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPoint m_pressPos;
    int m_pressRow = -1;
};

// One state column of a board: a header with the column's glyph, title and
// card count, and the cards. A valid drop (a task from this process that is
// not already in the column) is reported with the dropped task id.
class KanbanColumnView : public QFrame
{
    Q_OBJECT
public:
    KanbanColumnView(KanbanColumn column, std::function<QString()> selectedTaskId, QWidget *parent = nullptr);

    KanbanColumn column() const { return m_column; }
    // The cards, with their heights where they were worked out beforehand.
    void setCards(const QList<KanbanTask> &cards, const QList<KanbanCardHeights> &heights = {});
    // Lays the cards out now rather than when the list is next painted.
    void layOutCards();
    // The widths the list lays its cards out at: its viewport's without and
    // with the scroll bar beside it.
    QList<int> cardWidths() const;
    const QList<KanbanTask> &cards() const;
    KanbanCardList *list() const { return m_list; }
    bool isTargeted() const { return m_targeted; }
    // While another column is dragged over this one, a ring in the column's
    // colour is drawn in front of it: where the dragged column will go.
    void setColumnTargeted(bool targeted);
    bool isColumnTargeted() const { return m_columnTargeted; }
    // The column's reading of a dropped drag text: the task id to move, or
    // none (nothing in the text, or the task is already here).
    std::optional<QString> acceptedTaskId(const QString &dragText) const;

Q_SIGNALS:
    void taskDropped(const QString &taskId, KanbanColumn column);
    void cardClicked(const KanbanTask &card);
    void completeClicked(const KanbanTask &card);
    void cardContextMenu(const KanbanTask &card, const QPoint &globalPos);

protected:
    // A change of theme (a new palette) draws the header's glyph and count
    // again in the new theme's colours.
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHeader();
    void paintRing(QWidget *overlay) const;
    // The column's background, header band and border at this size.
    QPixmap paintFace(const Theme &theme, qreal dpr, int headerBottom, const QSize &size) const;

    KanbanColumn m_column;
    KanbanCardModel *m_model = nullptr;
    KanbanCardList *m_list = nullptr;
    QLabel *m_glyph = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    bool m_targeted = false;
    bool m_columnTargeted = false;
    // Lies over the whole column, above the cards, and paints the ring.
    QWidget *m_ringOverlay = nullptr;
    // The face last painted and what it was painted for.
    QPixmap m_face;
    QString m_faceKey;
};

#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QToolButton>

// A tab of a reorderable tab bar: the tab's symbol and label, orange when
// selected, a faint fill under the pointer. Dragging it onto another tab
// button of the same bar moves the tab there. A drag carries the tab's key
// under the bar's private type and is taken only from this process, while
// the bar's dragged-tab slot holds a tab; the slot itself belongs to the
// subclass, which knows the tab type.
class DraggableTabButton : public QToolButton
{
    Q_OBJECT
public:
    struct Look {
        int pointSize = 12;          // of the label, scaled
        bool mediumWhenSelected = false;
    };

    DraggableTabButton(const QString &key, const QString &title, const char *mimeType, Look look,
                       QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isDragTarget() const { return m_dragTarget; }
    // What a drop does: moves the dragged tab here (when another) and
    // clears the slot; false when no tab is being dragged.
    bool acceptDrop();

protected:
    // The bar's dragged-tab slot: whether it holds a tab, putting this tab
    // in it, and taking the tab out (emitting the move when it is another).
    virtual bool slotHoldsTab() const = 0;
    virtual void putInSlot() = 0;
    virtual void takeFromSlot() = 0;
    // The tab's symbol in the given colour.
    virtual QPixmap symbol(const QColor &color, int size) const = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

public:
    // As wide as the glyph and the whole title drawn in the selected tab's
    // font need, so a layout with room shows no tab elided.
    QSize sizeHint() const override;

private:
    bool isOwnDrag(const QDropEvent *event) const;

    QString m_key;
    QByteArray m_mimeType;
    Look m_look;
    bool m_selected = false;
    bool m_dragTarget = false;
    QPoint m_pressPos;
};

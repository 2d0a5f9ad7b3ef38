#pragma once

#include "areas/AreaTab.h"

#include <QToolButton>

#include <functional>
#include <optional>

// One tab of the area dashboard's tab bar: the tab's symbol and label,
// orange when selected. Dragging it onto another tab button moves the tab
// there. A drag carries the tab under a private type and is taken only from
// this process, while the shared dragged-tab slot holds a tab.
class AreaTabButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr const char *mimeType = "application/x-tarsel-area-tab";

    using DraggedTab = std::optional<AreaTab>;
    AreaTabButton(AreaTab tab, DraggedTab *draggedTab, QWidget *parent = nullptr);

    AreaTab tab() const { return m_tab; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isDragTarget() const { return m_dragTarget; }
    // What a drop does: moves the dragged tab here (when another) and
    // clears the slot; false when no tab is being dragged.
    bool acceptDrop();

Q_SIGNALS:
    void moveRequested(AreaTab source, AreaTab target);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AreaTab m_tab;
    DraggedTab *m_draggedTab;
    bool m_selected = false;
    bool m_dragTarget = false;
    QPoint m_pressPos;
};

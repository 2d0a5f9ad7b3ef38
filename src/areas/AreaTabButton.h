#pragma once

#include "areas/AreaTab.h"
#include "kit/DraggableTabButton.h"

#include <optional>

// One tab of the area dashboard's tab bar, its label the tab's name at 12
// points. The dashboard's dragged-tab slot is shared by its buttons.
class AreaTabButton : public DraggableTabButton
{
    Q_OBJECT
public:
    static constexpr const char *mimeType = "application/x-tarsel-area-tab";

    using DraggedTab = std::optional<AreaTab>;
    AreaTabButton(AreaTab tab, DraggedTab *draggedTab, QWidget *parent = nullptr);

    AreaTab tab() const { return m_tab; }
    // Wide enough for the whole name; a narrower row shrinks the tab, which
    // then shows its name elided and whole in its tooltip.
    QSize sizeHint() const override;

Q_SIGNALS:
    void moveRequested(AreaTab source, AreaTab target);

protected:
    bool slotHoldsTab() const override { return m_draggedTab && *m_draggedTab; }
    void putInSlot() override { *m_draggedTab = m_tab; }
    void takeFromSlot() override;
    QPixmap symbol(const QColor &color, int size) const override;

private:
    AreaTab m_tab;
    DraggedTab *m_draggedTab;
    int m_wholeWidth = 0;
};

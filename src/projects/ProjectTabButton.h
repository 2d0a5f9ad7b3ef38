#pragma once

#include "kit/DraggableTabButton.h"
#include "projects/ProjectTab.h"

#include <optional>

// One tab of the project detail's tab bar, its label the tab's title at 13
// points (medium while selected), sharing the bar's width with the others.
// The detail's dragged-tab slot is shared by its buttons.
class ProjectTabButton : public DraggableTabButton
{
    Q_OBJECT
public:
    static constexpr const char *mimeType = "application/x-tarsel-project-tab";

    using DraggedTab = std::optional<ProjectTab>;
    ProjectTabButton(ProjectTab tab, DraggedTab *draggedTab, QWidget *parent = nullptr);

    ProjectTab tab() const { return m_tab; }

Q_SIGNALS:
    void moveRequested(ProjectTab source, ProjectTab target);

protected:
    bool slotHoldsTab() const override { return m_draggedTab && *m_draggedTab; }
    void putInSlot() override { *m_draggedTab = m_tab; }
    void takeFromSlot() override;
    QPixmap symbol(const QColor &color, int size) const override;

private:
    ProjectTab m_tab;
    DraggedTab *m_draggedTab;
};

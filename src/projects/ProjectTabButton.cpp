/*
 * Gives the draggable button its project tab: the label, the symbol and the shared slot through
 * which a dragged tab reaches the button it is dropped on.
 */
#include "projects/ProjectTabButton.h"

#include "kit/SymbolIcon.h"

ProjectTabButton::ProjectTabButton(ProjectTab tab, DraggedTab *draggedTab, QWidget *parent)
    : DraggableTabButton(ProjectTabs::rawValue(tab), ProjectTabs::title(tab), mimeType, Look{13, true}, parent)
    , m_tab(tab)
    , m_draggedTab(draggedTab)
{
    setObjectName(QStringLiteral("projectTab") + ProjectTabs::rawValue(tab));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProjectTabButton::takeFromSlot()
{
    // The slot must hold a tab here, which slotHoldsTab tests. It is emptied before the signal
    // goes out, and also when a tab lands on itself, which moves nothing.
    const ProjectTab source = **m_draggedTab;
    m_draggedTab->reset();
    if (source != m_tab)
        Q_EMIT moveRequested(source, m_tab);
}

QPixmap ProjectTabButton::symbol(const QColor &color, int size) const
{
    return SymbolIcon::pixmap(ProjectTabs::symbolName(m_tab), color, size, devicePixelRatioF());
}

#include "moc_ProjectTabButton.cpp"

/*
 * Turns a drop on a dashboard tab into a reorder request and supplies the tab's glyph and
 * preferred width. The dashboard's buttons share one slot: the source tab is written there, and
 * the button that takes it out emits moveRequested with both tabs.
 */
#include "areas/AreaTabButton.h"

#include "kit/SymbolIcon.h"

#include <algorithm>

AreaTabButton::AreaTabButton(AreaTab tab, DraggedTab *draggedTab, QWidget *parent)
    : DraggableTabButton(AreaTabs::rawValue(tab), AreaTabs::title(tab), mimeType, Look{12, false}, parent)
    , m_tab(tab)
    , m_draggedTab(draggedTab)
{
    setObjectName(QStringLiteral("areaTab") + AreaTabs::rawValue(tab));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The glyph, its gap and 12 points of padding on each side.
    m_wholeWidth = QFontMetrics(font()).horizontalAdvance(text()) + 12 + 4 + 24;
}

QSize AreaTabButton::sizeHint() const
{
    return QSize(std::max(m_wholeWidth, minimumWidth()), DraggableTabButton::sizeHint().height());
}

void AreaTabButton::takeFromSlot()
{
    // Both dereferences need a non-null, filled slot, which is what slotHoldsTab tests.
    const AreaTab source = **m_draggedTab;
    // Emptied before the signal, so receivers already find it empty.
    m_draggedTab->reset();
    if (source != m_tab)
        Q_EMIT moveRequested(source, m_tab);
}

QPixmap AreaTabButton::symbol(const QColor &color, int size) const
{
    for (const QString &name : AreaTabs::symbolCandidates(m_tab)) {
        const QPixmap pixmap = SymbolIcon::pixmap(name, color, size, devicePixelRatioF());
        if (!pixmap.isNull())
            return pixmap;
    }
    return {};
}

#include "moc_AreaTabButton.cpp"

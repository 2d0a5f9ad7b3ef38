/*
 * Both setters return early when nothing would change, so changed() fires only for a real move,
 * after the fields are set.
 */
#include "kit/sections/SelectionState.h"

void SelectionState::select(SectionType section, int index)
{
    if (m_section == section && m_index == index)
        return;
    m_section = section;
    m_index = index;
    Q_EMIT changed();
}

void SelectionState::setSelectedIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT changed();
}

#include "moc_SelectionState.cpp"

#pragma once

#include "data/sections/SectionType.h"

#include <QObject>

#include <optional>

// The keyboard selection of the sections panel: a section and a position in
// that section's list. It is never clamped when the lists change, so after a
// refresh it may point past the end of its section; then no row shows as
// selected until the selection moves.
class SelectionState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<SectionType> selectedSection() const { return m_section; }
    int selectedIndex() const { return m_index; }
    // Sets the section, then the index, and announces the change once.
    void select(SectionType section, int index);
    void setSelectedIndex(int index);
    bool isSelected(SectionType section, int index) const { return m_section == section && m_index == index; }

Q_SIGNALS:
    void changed();

private:
    std::optional<SectionType> m_section;
    int m_index = 0;
};

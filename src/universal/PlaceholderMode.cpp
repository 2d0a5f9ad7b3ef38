/*
 * Derives a phase number from the mode's identifier and passes it with the title and icon to a new
 * view.
 */
#include "universal/PlaceholderMode.h"

#include "universal/PlaceholderModeView.h"

PlaceholderMode::PlaceholderMode(QString id, QString title, QString icon)
    : m_id(std::move(id))
    , m_title(std::move(title))
    , m_icon(std::move(icon))
{
}

int PlaceholderMode::phaseNumber() const
{
    if (m_id == QLatin1String("search"))
        return 1;
    if (m_id == QLatin1String("kanban"))
        return 2;
    if (m_id == QLatin1String("capture") || m_id == QLatin1String("agenda") || m_id == QLatin1String("review"))
        return 4;
    if (m_id == QLatin1String("lists"))
        return 5;
    return 0;
}

QWidget *PlaceholderMode::content()
{
    // Each call makes another view without a parent, so the caller has to take ownership of it.
    return new PlaceholderModeView(m_title, m_icon, phaseNumber());
}

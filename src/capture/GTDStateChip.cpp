#include "capture/GTDStateChip.h"

#include "kit/GTDStateStyle.h"
#include "kit/Theme.h"

GTDStateChip::GTDStateChip(const QString &state, const Theme &theme, QWidget *parent)
    : CaptureChip(symbolFor(state), GTDStateStyle::localizedStateName(state), theme.stateColor(state), parent),
      m_state(state)
{
    setObjectName(QStringLiteral("stateChip:") + state);
}

QString GTDStateChip::symbolFor(const QString &state)
{
    // Capture never offers DONE; it has no symbol of its own among the chips.
    return GTDStateStyle::stateSymbol(state, {{QLatin1StringView("DONE"), QLatin1StringView("circle")}});
}

#include "moc_GTDStateChip.cpp"

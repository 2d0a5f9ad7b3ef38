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
    if (state == QLatin1String("NEXT"))
        return QStringLiteral("bolt.circle.fill");
    if (state == QLatin1String("WAITING"))
        return QStringLiteral("clock.fill");
    if (state == QLatin1String("SOMEDAY"))
        return QStringLiteral("cloud.fill");
    if (state == QLatin1String("PROJECT"))
        return QStringLiteral("folder.fill");
    return QStringLiteral("circle");
}

#include "moc_GTDStateChip.cpp"

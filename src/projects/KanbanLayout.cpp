/*
 * Turns two comma-separated texts, one naming the visible columns and one their order, into the
 * columns to show, and works out the new texts when the user changes them. The calculating
 * functions depend on their arguments alone; only the stored texts' readers and store() touch the
 * user defaults. Names are written in lower case but looked up as columns in upper case.
 */
#include "projects/KanbanLayout.h"

#include "platform/Defaults.h"

#include <QStringList>

#include <algorithm>

namespace KanbanLayout {

QSet<QString> visibleColumns(const QString &visibleRaw)
{
    const QStringList pieces = visibleRaw.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(pieces.begin(), pieces.end());
}

QList<KanbanColumn> orderedColumns(const QString &visibleRaw, const QString &orderRaw)
{
    QList<KanbanColumn> order;
    for (const QString &piece : orderRaw.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const auto column = KanbanColumns::fromRaw(piece.toUpper()))
            order.append(*column);
    }
    for (KanbanColumn column : KanbanColumns::allCases()) {
        if (!order.contains(column))
            order.append(column);
    }
    const QSet<QString> visible = visibleColumns(visibleRaw);
    QList<KanbanColumn> shown;
    for (KanbanColumn column : order) {
        if (visible.contains(KanbanColumns::rawValue(column).toLower()))
            shown.append(column);
    }
    return shown;
}

QString toggled(const QString &visibleRaw, KanbanColumn column)
{
    QSet<QString> visible = visibleColumns(visibleRaw);
    const QString name = KanbanColumns::rawValue(column).toLower();
    if (visible.contains(name))
        visible.remove(name);
    else
        visible.insert(name);
    // A set has no dependable order, so the names are sorted to give equal sets equal texts.
    QStringList sorted(visible.begin(), visible.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted.join(QLatin1Char(','));
}

std::optional<QString> moved(const QString &visibleRaw, const QString &orderRaw, KanbanColumn source,
                             KanbanColumn target)
{
    QList<KanbanColumn> shown = orderedColumns(visibleRaw, orderRaw);
    const qsizetype i = shown.indexOf(source);
    const qsizetype j = shown.indexOf(target);
    if (i < 0 || j < 0 || source == target)
        return std::nullopt;
    shown.removeAt(i);
    const qsizetype targetNow = shown.indexOf(target);
    // The source lands on the far side of the target as seen from where it came. With A, B, C
    // shown, A dropped on C gives B, C, A, and C dropped on A gives C, A, B.
    shown.insert(i < j ? targetNow + 1 : targetNow, source);
    // Hidden columns drop out of the stored order; orderedColumns() adds them again behind the
    // named ones.
    QStringList names;
    for (KanbanColumn column : shown)
        names << KanbanColumns::rawValue(column).toLower();
    return names.join(QLatin1Char(','));
}

QString storedVisible()
{
    return Defaults::standard().string(QLatin1String(visibleKey)).value_or(QLatin1String(defaultValue));
}

QString storedOrder()
{
    return Defaults::standard().string(QLatin1String(orderKey)).value_or(QLatin1String(defaultValue));
}

void store(const QString &visibleRaw, const QString &orderRaw)
{
    Defaults::standard().setValue(QLatin1String(visibleKey), visibleRaw);
    Defaults::standard().setValue(QLatin1String(orderKey), orderRaw);
}

} // namespace KanbanLayout

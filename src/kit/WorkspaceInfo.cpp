/*
 * Turns a workspace list reply into WorkspaceInfo entries and applies the picker's changes to
 * them. The reply names the active ids in a separate list; parsing folds them into isActive, which
 * the selection methods then change and the label methods read. The methods that change the choice
 * do not send it, their result tells the caller whether to.
 */
#include "kit/WorkspaceInfo.h"

#include "base/L.h"

#include <QJsonArray>
#include <QJsonObject>

std::optional<QList<WorkspaceInfo>> WorkspaceInfo::fromListReply(const QJsonValue &data)
{
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue list = data.toObject().value(QStringLiteral("workspaces"));
    const QJsonValue active = data.toObject().value(QStringLiteral("active"));
    if (!list.isArray() || !active.isArray())
        return std::nullopt;
    QStringList activeIds;
    for (const QJsonValue &id : active.toArray()) {
        if (!id.isString())
            return std::nullopt;
        activeIds.append(id.toString());
    }
    QList<WorkspaceInfo> result;
    for (const QJsonValue &entry : list.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject o = entry.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue name = o.value(QStringLiteral("name"));
        // A missing key gives an undefined value, for which isString is false, so the entry is
        // skipped while the rest of the reply still counts.
        if (!id.isString() || !name.isString())
            continue;
        WorkspaceInfo info;
        info.id = id.toString();
        info.name = name.toString();
        if (o.value(QStringLiteral("icon")).isString())
            info.icon = o.value(QStringLiteral("icon")).toString();
        if (o.value(QStringLiteral("color")).isString())
            info.color = o.value(QStringLiteral("color")).toString();
        // Missing text becomes an empty string here, whereas icon and color are tested first so
        // that the struct's defaults survive.
        info.gtdRoot = o.value(QStringLiteral("gtd_root")).toString();
        // An active id that matches no listed workspace is dropped at this point.
        info.isActive = activeIds.contains(info.id);
        result.append(info);
    }
    return result;
}

QString WorkspaceInfo::displayName() const
{
    // Both parts must match: another workspace called Personal keeps its stored name.
    if (id == u"default" && name == u"Personal")
        return L::text(QStringLiteral("workspace.personal"));
    return name;
}

bool WorkspaceSelection::toggle(const QString &id)
{
    for (WorkspaceInfo &workspace : workspaces) {
        if (workspace.id != id)
            continue;
        // Flipped first, checked afterwards. If "a" is the sole active workspace, switching it off
        // leaves activeIds empty, so it is switched back on and false is returned.
        workspace.isActive = !workspace.isActive;
        if (activeIds().isEmpty()) {
            // The last active workspace stays on.
            workspace.isActive = true;
            return false;
        }
        return true;
    }
    return false;
}

bool WorkspaceSelection::setAll(bool active)
{
    if (workspaces.isEmpty())
        return false;
    for (WorkspaceInfo &workspace : workspaces)
        workspace.isActive = active;
    // Clearing three workspaces leaves the first one active.
    if (!active)
        workspaces.first().isActive = true;
    return true;
}

bool WorkspaceSelection::setOnly(const QString &id)
{
    if (workspaces.isEmpty())
        return false;
    bool any = false;
    for (WorkspaceInfo &workspace : workspaces) {
        workspace.isActive = workspace.id == id;
        any = any || workspace.isActive;
    }
    // An id that is not in the list falls back to the first workspace.
    if (!any)
        workspaces.first().isActive = true;
    return true;
}

QStringList WorkspaceSelection::activeIds() const
{
    QStringList ids;
    for (const WorkspaceInfo &workspace : workspaces) {
        if (workspace.isActive)
            ids.append(workspace.id);
    }
    return ids;
}

QString WorkspaceSelection::labelIcon() const
{
    const QStringList ids = activeIds();
    if (ids.isEmpty())
        return QStringLiteral("square.stack");
    if (ids.size() == 1) {
        for (const WorkspaceInfo &workspace : workspaces) {
            if (workspace.isActive)
                return workspace.icon;
        }
    }
    return QStringLiteral("square.grid.2x2");
}

std::optional<QString> WorkspaceSelection::labelColor() const
{
    // A colour belongs to one workspace, so with none or several active there is none to give.
    if (activeIds().size() != 1)
        return std::nullopt;
    for (const WorkspaceInfo &workspace : workspaces) {
        if (workspace.isActive)
            return workspace.color;
    }
    return std::nullopt;
}

QString WorkspaceSelection::labelText() const
{
    const QStringList ids = activeIds();
    if (ids.isEmpty())
        return L::text(QStringLiteral("workspace.noWorkspace"));
    if (ids.size() == 1) {
        for (const WorkspaceInfo &workspace : workspaces) {
            if (workspace.isActive)
                return workspace.displayName();
        }
    }
    // Two active workspaces out of five give the count 2.
    return L::format(QStringLiteral("workspace.workspaceCount"), {qint64(ids.size())});
}

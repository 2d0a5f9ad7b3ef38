#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One of halvornd's workspaces as the workspace picker lists it.
struct WorkspaceInfo {
    QString id;
    QString name;
    QString icon = QStringLiteral("folder");
    QString color = QStringLiteral("#888888");
    QString gtdRoot;
    bool isActive = false;

    bool operator==(const WorkspaceInfo &) const = default;

    // The name to show: the built-in default workspace's name is halvornd's
    // English word until the user names it otherwise, so while it is that
    // word it shows in the user's language (the stored name is not changed).
    QString displayName() const;

    // The workspaces of a config/workspaces "list" reply's data, in order;
    // entries without an "id" or "name" text are left out. None when the
    // data has no "workspaces" list of objects and "active" list of texts.
    static std::optional<QList<WorkspaceInfo>> fromListReply(const QJsonValue &data);
};

// The picker's choice of active workspaces. Every change keeps at least one
// workspace active; the ids to send come in list order.
class WorkspaceSelection
{
public:
    QList<WorkspaceInfo> workspaces;

    // Each returns whether the choice is to be sent.
    bool toggle(const QString &id);
    bool setAll(bool active);
    bool setOnly(const QString &id);
    QStringList activeIds() const;

    // The label: symbol, colour text (hex, empty for the secondary colour)
    // and text.
    QString labelIcon() const;
    std::optional<QString> labelColor() const;
    QString labelText() const;
};

#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A mail account with its unread counts, as halvornd reports it. Nothing
// without a "name" text.
struct AgendaMailAccount {
    QString id;
    QString name;
    qint64 inboxUnread = 0;
    qint64 totalUnread = 0;

    static std::optional<AgendaMailAccount> fromJson(const QJsonObject &row);
};

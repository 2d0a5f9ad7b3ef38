#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One area of focus as the areas list and the area menus show it. The
// configuration members come from one entry of halvornd's area list; the
// project count, the delegate and its linked mail folders are filled in by
// whoever builds the list, the unread count later by the mail pass. Equal
// when every member is equal.
struct AreaInfo {
    QString id;
    QString name;
    QString description;
    QString icon = QStringLiteral("📁");
    QString color = QStringLiteral("#888888");
    qint64 sortOrder = 999;
    bool isFocus = false;
    QStringList calendars;
    qint64 projectCount = 0;
    QString delegate;
    QStringList imapFolderIds;
    qint64 emailUnreadCount = 0;

    // The configuration members of one area entry; a member that is missing
    // or of another type takes its default ("name" falls back to the id).
    static AreaInfo fromConfigEntry(const QJsonObject &entry);

    bool operator==(const AreaInfo &) const = default;
};

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// What Tarsel remembers of asking the user for one permission: whether and
// how often the system was asked, when last, and whether the user declined
// Tarsel's own explanation. Stored as JSON (see toJson) in the defaults.
struct PermissionUserPreference
{
    QString permissionId;
    bool hasBeenPrompted = false;
    bool userSkipped = false;
    std::optional<QDateTime> lastPromptDate;
    int promptCount = 0;

    // The record of a permission that was never asked for.
    static PermissionUserPreference fresh(const QString &permissionId);

    // Whether Tarsel may ask now: never after a decline; not within seven
    // whole calendar days of the last request or decline (a date in the
    // future, after the clock was set back, counts as within); and at most
    // three requests in all.
    bool shouldPrompt() const;
    bool shouldPrompt(const QDateTime &now) const;

    // {"permissionId", "hasBeenPrompted", "userSkipped", "promptCount" and,
    // when there is a date, "lastPromptDate": seconds since 2001-01-01 UTC}.
    QByteArray toJson() const;
    // None unless every key but "lastPromptDate" is there with its type.
    static std::optional<PermissionUserPreference> fromJson(const QByteArray &json);

    bool operator==(const PermissionUserPreference &other) const = default;
};

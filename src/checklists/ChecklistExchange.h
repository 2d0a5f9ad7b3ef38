#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One request to halvornd, in the same form and over the same socket as
// HalvornClient::query, that also keeps halvornd's reason when it refuses:
// the import sheet shows that reason instead of failing silently.
class ChecklistExchange
{
public:
    struct Reply {
        // The reply's "data" when "success" is true.
        std::optional<QJsonValue> data;
        // halvornd's "error" text of a refusal; empty when halvornd gave none
        // or could not be reached.
        QString error;
        // False when no reply object arrived at all.
        bool answered = false;
    };

    static Reply query(const QString &module, const QString &cmd,
                       const std::optional<QJsonObject> &params = std::nullopt);
};

#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One request of the areas screen to halvornd, with the daemon's own error
// text kept for the user: the screen's writes say which step failed and why.
class AreaRequest
{
public:
    struct Reply {
        bool ok = false;
        QJsonValue data;
        QString error;
        // The request went out and no answer came: halvornd may still carry it out.
        bool unanswered = false;
    };

    static Reply send(const QString &module, const QString &cmd,
                      const std::optional<QJsonObject> &params = std::nullopt);
};

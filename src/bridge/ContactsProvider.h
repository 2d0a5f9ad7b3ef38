#pragma once

#include "bridge/BridgeResponse.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// Module "contacts": read-only access to the address books, folders of .vcf
// files under the contacts root of bridge.json.
class ContactsProvider
{
public:
    BridgeResponse handle(const QString &cmd, const std::optional<QJsonObject> &params) const;

private:
    // Asks for access when it has not been decided: creates the missing root.
    static bool requestAccess(const QString &root);
};

#pragma once

#include "delegates/ContactData.h"

#include <QList>
#include <QString>

// What one read of the address book brought: the contacts, or why there
// are none to show. A missing or unreadable address book is not an empty
// one: it comes back as noAccess.
struct ContactsFetch {
    enum class Status { ok, noAccess, failed };
    Status status = Status::ok;
    QList<ContactData> contacts;
    QString error;   // halvorn-bridge's reason when failed
};

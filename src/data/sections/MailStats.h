#pragma once

#include "data/sections/MailAccount.h"

#include <QList>

// The mail accounts in the order halvorn-bridge lists them.
struct MailStats
{
    QList<MailAccount> accounts;

    bool operator==(const MailStats &other) const = default;
};

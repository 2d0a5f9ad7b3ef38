#pragma once

#include <QString>

// Access to a PIM folder, in the platform's authorization terms: a root that
// is missing has not been decided yet; one that exists but is not a folder we
// can read and write is denied; otherwise access is granted.
class FolderAccess
{
public:
    enum Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    static Status status(const QString &root);

    // Asking for access creates a missing root (mode 0700). Returns whether
    // access is granted afterwards; `reason` tells why not.
    static bool request(const QString &root, QString *reason = nullptr);

    // "Not Determined", "Restricted", "Denied", "Authorized" or "Unknown".
    static QString statusText(int status);
};

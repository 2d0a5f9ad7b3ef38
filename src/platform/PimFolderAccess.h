#pragma once

#include <QString>

// The calendars, reminder lists and address books that halvorn-bridge reads
// are folders under three roots, named in ~/.config/halvorn/bridge.json
// ("calendars_root", "reminders_root", "contacts_root"; "~/" allowed) and
// otherwise ~/.local/share/halvorn/{calendars,reminders,contacts}. Access to
// one of them is decided by its root alone: granted when the root is a folder
// this user can read and write, refused when it exists and is not, not yet
// decided when it is missing. Asking for access creates a missing root.
// Safe on any thread.
class PimFolderAccess
{
public:
    enum class Kind { Calendars, Reminders, Contacts };
    enum class Status { NotDetermined, Denied, Authorized };

    // The configured root of a kind, as an absolute, cleaned path.
    static QString root(Kind kind);
    static Status status(const QString &root);
    // Creates a missing root (and its parents) private to the user; an
    // existing root is left as it is. Returns the status afterwards; `reason`
    // says why access is not granted when it is not.
    static Status request(const QString &root, QString *reason = nullptr);
};

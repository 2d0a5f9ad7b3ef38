#pragma once

#include <QString>

#include <optional>

// Where the sections panel's own org-file writes and scans happen: the GTD
// root halvornd is configured with (its answer to config get "paths"), so a
// quick capture lands in the active profile's Inbox.org.
class GTDRootLocator
{
public:
    // ~/Documents/GTD, used while halvornd has never answered.
    static QString fallback();
    // halvornd's "gtd_root" with "~" expanded; nothing when halvornd does not
    // answer or names no root.
    static std::optional<QString> configured();
    // "~" and "~/…" become paths under the home folder; a relative path is
    // taken below the home folder.
    static QString expand(const QString &path);
};

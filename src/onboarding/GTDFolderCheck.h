#pragma once

#include <QString>

// Whether a folder the user typed or chose can become the GTD folder, checked
// before it is sent anywhere: the same rules halvornd applies when it is set
// as its root (a full path, or one under "~/"; an existing folder, or a
// missing one whose nearest existing parent is a folder we may write to),
// plus that an existing folder must be one we may read and write. halvornd
// still checks again when it is applied.
class GTDFolderCheck
{
public:
    // The reason `typed` cannot be the GTD folder, in the user's language;
    // empty when it can.
    static QString refusal(const QString &typed);
    // `typed` with a leading "~" made the home folder, cleaned.
    static QString expanded(const QString &typed);
};

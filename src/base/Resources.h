#pragma once

#include <QString>

// The application's resources folder: "resources" beside the tarsel binary,
// holding halvornd, halvorn-bridge, VERSION and the string tables. The
// environment variable TARSEL_RESOURCES overrides it (tests use that).
// Works before the application object exists.
class Resources
{
public:
    static QString directory();
    static QString filePath(const QString &relativePath);
};

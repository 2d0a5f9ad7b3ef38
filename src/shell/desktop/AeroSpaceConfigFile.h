#pragma once

#include <QString>

// Tarsel's window rules for AeroSpace's configuration file
// ~/.config/aerospace/aerospace.toml, and appending them to it once.
class AeroSpaceConfigFile
{
public:
    // The rules block: float the capture and settings windows, tile the rest.
    static QString configBlock();
    static QString path();
    // The path as shown to the user.
    static QString displayPath();
    // Appends the block unless the file already holds it, after writing a
    // timestamped backup of the existing file. Returns the status line.
    static QString addConfigBlock();
};

#pragma once

#include <QString>

// One active GTD root: the default workspace (the active profile's root) or
// a configured workspace.
struct ConfigWorkspaceRoot
{
    QString id;            // "default" or the workspace's id
    QString name;
    QString configuredRoot; // as written in the configuration, possibly with "~"
    QString path;          // absolute and clean, no trailing slash

    bool operator==(const ConfigWorkspaceRoot &other) const = default;
};

#pragma once

#include "halvornd/config/ConfigWorkspaceRoot.h"

#include <QList>

// What a new configuration changed, for the daemon's reaction: a rescan when
// the active roots changed (profile switch, workspaces), a recomputation of
// folder areas when the areas changed, a mirror refresh when the enabled
// reminder lists changed.
struct ConfigChange
{
    bool external = false;          // re-read after an edit behind our back
    bool rootsChanged = false;
    bool areasChanged = false;
    bool enabledListsChanged = false;
    bool orgChanged = false;        // the "org" or "review" section
    bool changed = false;           // anything at all
    QList<ConfigWorkspaceRoot> roots; // the active roots now
};

#pragma once

#include "home/HomeInboxSource.h"

struct InboxSource;
class InboxSourcesStore;

// Hands the inbox sources store to the home page: the enabled sources in
// the store's order (a copy kept under a lock, since the page reads them on
// a worker thread), the new order after a drag on the page (applied on the
// store's thread), and inboxSourcesDidChange after every change, so an open
// home page redraws its inbox squares.
class InboxSourcesLink
{
public:
    // Replaces the home page's provider; the store must outlive the link.
    static void connect(InboxSourcesStore &store);
    // Back to the home page's own default (the GTD inbox alone).
    static void disconnect();

    static HomeInboxSource toHome(const InboxSource &source);
};

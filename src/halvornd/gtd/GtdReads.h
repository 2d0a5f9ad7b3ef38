#pragma once

#include "halvornd/gtd/TaskRowsCache.h"

class Dispatcher;
class GtdStore;

// The read commands of the gtd module, each served from a fresh snapshot.
class GtdReads
{
public:
    explicit GtdReads(GtdStore &store) : m_store(store) {}
    void registerIn(Dispatcher &dispatcher);

private:
    void registerTaskLists(Dispatcher &dispatcher);
    void registerSummaries(Dispatcher &dispatcher);
    void registerTaskViews(Dispatcher &dispatcher);

    GtdStore &m_store;
    TaskRowsCache m_taskRows;
};

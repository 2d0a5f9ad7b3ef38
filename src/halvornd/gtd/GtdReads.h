#pragma once

#include "halvornd/gtd/TaskRowsCache.h"

#include <memory>

class Dispatcher;
class GtdStore;

// The read commands of the gtd module, each served from a fresh snapshot.
class GtdReads
{
public:
    explicit GtdReads(GtdStore &store) : m_store(store) {}
    void registerIn(Dispatcher &dispatcher);
    // Writes the rows of the task list Tarsel asks for (TaskListFields) in
    // the background, so that its first request after a scan finds them.
    void prepareTaskList(const std::shared_ptr<const GtdModel> &model);

private:
    void registerTaskLists(Dispatcher &dispatcher);
    void registerSummaries(Dispatcher &dispatcher);
    void registerTaskViews(Dispatcher &dispatcher);

    GtdStore &m_store;
    TaskRowsCache m_taskRows;
};

#pragma once

#include "data/sections/GTDTask.h"
#include "data/sections/GTDWriteResult.h"

#include <QList>

// Archives finished entries through halvornd's own archive (gtd/archive, one
// request per entry), so the move, the archive properties and the statistics
// cookie of the project an entry leaves are halvornd's, exactly as when any
// other screen archives. Only records that carry halvornd's id are sent.
// Blocks (off the main thread); announces the change through GTDOps when an
// entry moved.
class HalvorndArchive
{
public:
    static GTDWriteResult archive(const QList<GTDTask> &records);
};

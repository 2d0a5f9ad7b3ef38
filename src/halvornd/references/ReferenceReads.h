#pragma once

#include "halvornd/references/ReferenceFiles.h"
#include "halvornd/store/EntryWriter.h"

class Dispatcher;
class GtdStore;

// The reads of references: gtd/references and gtd/reference_inbox_count,
// served from the current bytes of the References.org files.
class ReferenceReads
{
public:
    explicit ReferenceReads(GtdStore &store) : m_writer(store), m_files(m_writer) {}
    void registerIn(Dispatcher &dispatcher);

private:
    EntryWriter m_writer;
    ReferenceFiles m_files;
};

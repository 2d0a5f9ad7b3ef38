#pragma once

class EntryWriter;

// With org.assign_ids_on_scan: writes the derived id of every task heading
// that has no :ID: yet into its drawer, one write per file, so ids held
// outside the files stay valid whatever the user does to the headings later.
class IdAssigner
{
public:
    // Run under the writer lock. Returns the number of headings given an id.
    static int assignMissing(EntryWriter &writer);
};

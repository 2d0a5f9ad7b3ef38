#pragma once

class GTDCaptureSheet;

// The capture sheet's writes: saving the item (created or edited), the
// multi-task flow's project and tasks, and the project named in place of
// the project menu. Each reads the sheet's fields, runs its requests through
// the sheet's runWrite (off the GUI thread, with the form disabled) and then
// moves the sheet on or shows why the write was not made.
class GTDCaptureWrites
{
public:
    // Create or Save: the item as the form describes it.
    static void save(GTDCaptureSheet *sheet);
    // The outcome becomes a new project and the typed task its first task.
    static void startMultiTask(GTDCaptureSheet *sheet);
    // One more task into the project the flow made.
    static void captureAndContinue(GTDCaptureSheet *sheet);
    // The last typed task, if any, and the sheet closes.
    static void finishMultiTask(GTDCaptureSheet *sheet);
    // The project named in the new-project row, then chosen in the menu.
    static void createProject(GTDCaptureSheet *sheet);

private:
    // An existing task or project changed as the form says.
    static void saveEdit(GTDCaptureSheet *sheet);
};

#pragma once

#include <QString>

class UniversalCaptureSheet;

// The universal capture sheet's writes: Create (the item, its follow-up
// fields and its calendar event, sent by UniversalCaptureSaver) and the
// project named in place of the project menu. Each runs off the GUI thread
// under one request-id scope, so that the same action tried again after a
// time-out repeats its ids and halvornd answers with the first outcome.
class UniversalCaptureWrites
{
public:
    // Create: saves unless the title is blank, the choices still load or a
    // save is under way.
    static void save(UniversalCaptureSheet *sheet);
    // The new-project row's Create: the project, then chosen in the menu.
    static void createProject(UniversalCaptureSheet *sheet);

private:
    // A save ended: closes the sheet when the item was made, else keeps
    // everything typed and says whether it was refused or not answered.
    static void finishSave(UniversalCaptureSheet *sheet, bool created, bool eventCreated, const QString &title,
                           bool unanswered);
};

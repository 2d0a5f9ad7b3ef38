#pragma once

#include "capture/GTDItemData.h"

#include <QString>

#include <optional>

// The capture sheet's requests to halvornd, made from plain values of what
// the sheet collected: the item created or changed, the multi-task flow's
// project and tasks, and the project named in place of the project menu.
// Each blocks on halvornd (run it off the GUI thread) and says whether
// halvornd made the change; the sheet decides what follows.
class GTDCaptureWrites
{
public:
    // What Create or Save sends: the form's item and how the sheet was opened.
    struct Item
    {
        GTDItemData data;
        bool isProject = false;
        // The sheet edits the existing item of `data.taskId`.
        bool isEdit = false;
        // Tags and focus are sent from the full and edit forms only.
        bool withTagsAndFocus = false;
        // An edited project's evergreen flag is not the one it was loaded with.
        bool evergreenChanged = false;
    };
    // How the multi-task flow's first step went.
    struct MultiTaskStart
    {
        std::optional<QString> projectId; // none: halvornd made no project
        bool taskCreated = false;
    };

    // Create, or Save: an existing task or project changed as the form says.
    static bool save(const Item &item);
    // The outcome becomes a new project in the item's area and the typed
    // task its first task.
    static MultiTaskStart startMultiTask(const GTDItemData &data);
    // One more task, the typed title and state, into the project the flow made.
    static bool addTask(const GTDItemData &data, const QString &projectId);
    // The project named in the new-project row, in `areaId`: its id, or none
    // when halvornd did not make it.
    static std::optional<QString> createProject(const QString &title, const QString &areaId);

private:
    static bool createProjectItem(const Item &item);
    static bool createTask(const Item &item);
    static bool saveEdit(const Item &item);
};

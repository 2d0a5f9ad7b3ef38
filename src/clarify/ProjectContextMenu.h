#pragma once

#include "clarify/ProjectMenuData.h"

#include <QJsonObject>

#include <functional>

class QMenu;
class QWidget;

// The right-click menu of a project row: Edit Project, Schedule... (when
// the row offers a scheduler), Add to Focus / Remove Focus, Archive, Delete
// and Open in Editor.
//
// Focus, archive and delete go to halvornd through GTDOps on a worker
// thread; afterwards onRefresh runs on the main thread, whether or not the
// change was taken, and a change halvornd refused shows a message. Delete
// asks first, since it removes the project from its file for good.
class ProjectContextMenu
{
public:
    struct Callbacks {
        std::function<void()> onEdit;
        std::function<void()> onShowScheduler; // no Schedule entry without it
        std::function<void()> onRefresh;
    };

    // The menu for one project, as a child of `owner`; it deletes itself
    // when closed.
    static QMenu *build(const ProjectMenuData &data, const Callbacks &callbacks, QWidget *owner);
    // Right-clicking `row` opens the menu for the data `provide` gives then.
    static void attach(QWidget *row, std::function<ProjectMenuData()> provide, Callbacks callbacks);

    // The requests, exactly as sent (module "gtd"): "update" with the FOCUS
    // property set to "t", or to null to remove it; "archive".
    static QJsonObject focusRequest(const QString &projectId, bool isFocus);
    static QJsonObject archiveRequest(const QString &projectId);
    // The line Open in Editor opens: the project's, else 1.
    static qint64 editorLine(const ProjectMenuData &data);
};

/*
 * Builds the entry lists for the four action menus, written out in display order. Each row goes
 * through actionRow, its callback first wrapped by actionRowCall, or by actionRowState when the
 * callback needs a state word, so that an entry's action can be called even if the screen left
 * that callback unset. Nothing is kept between calls; the titles are fetched from L each time a
 * list is built.
 */
#include "kit/ActionMenuRows.h"

#include "base/L.h"

namespace {

// Captures the callback by copy, so the row does not depend on the callbacks struct outliving the
// menu. The check for an empty callback runs when the row is chosen; the returned function itself
// is never empty, so testing it does not tell whether the row does anything.
std::function<void()> actionRowCall(const std::function<void()> &callback)
{
    return [callback] {
        if (callback)
            callback();
    };
}

// Binds the state now, so that a callback taking one argument fits an entry's action, which takes
// none: built with "NEXT", the row calls callback("NEXT") when chosen.
std::function<void()> actionRowState(const std::function<void(const QString &)> &callback, const QString &state)
{
    return [callback, state] {
        if (callback)
            callback(state);
    };
}

ActionMenuEntry actionRow(const char *name, const QString &title, const char *icon, const QString &shortcut,
                          const std::function<void()> &action, bool destructive = false)
{
    // Filled by position, so the order must match ActionMenuEntry. The name "edit" becomes
    // "actionMenu.edit".
    return {QStringLiteral("actionMenu.") + QLatin1String(name), title, QLatin1String(icon), shortcut, destructive,
            action};
}

} // namespace

QList<ActionMenuEntry> ActionMenuRows::task(const TaskItem &task, const TaskMenuCallbacks &c)
{
    using namespace L::ActionMenu;
    // Both forms of the focus row keep the same name, key and callback; only title and icon follow
    // isFocus, so the callback has to work in both directions. Delete alone is marked destructive.
    return {
        actionRow("edit", edit(), "pencil", QStringLiteral("e"), actionRowCall(c.onEdit)),
        actionRow("complete", complete(), "checkmark.circle", QStringLiteral("x"), actionRowCall(c.onComplete)),
        actionRow("schedule", schedule(), "calendar", QStringLiteral("s"), actionRowCall(c.onSchedule)),
        actionRow("deadline", deadline(), "calendar.badge.exclamationmark", QStringLiteral("d"),
                  actionRowCall(c.onDeadline)),
        actionRow("refile", refile(), "folder", QStringLiteral("r"), actionRowCall(c.onRefile)),
        task.isFocus ? actionRow("focus", unfocus(), "star.slash", QStringLiteral("F"), actionRowCall(c.onToggleFocus))
                     : actionRow("focus", focus(), "star", QStringLiteral("F"), actionRowCall(c.onToggleFocus)),
        actionRow("archive", archive(), "archivebox", QStringLiteral("A"), actionRowCall(c.onArchive)),
        actionRow("delete", delete_(), "trash", QStringLiteral("⌫"), actionRowCall(c.onDelete), true),
        actionRow("openInEditor", openInEditor(), "terminal", QStringLiteral("Ctrl+O"), actionRowCall(c.onOpenInEditor)),
    };
}

QList<ActionMenuEntry> ActionMenuRows::project(const ProjectItem &project, const ProjectMenuCallbacks &c)
{
    using namespace L::ActionMenu;
    // Moving to an area runs onRefile and keeps the "r" that refiling has in the task menu.
    return {
        actionRow("edit", edit(), "pencil", QStringLiteral("e"), actionRowCall(c.onEdit)),
        actionRow("addTask", addTask(), "plus", QStringLiteral("o"), actionRowCall(c.onAddTask)),
        project.isFocus
            ? actionRow("focus", unfocus(), "star.slash", QStringLiteral("F"), actionRowCall(c.onToggleFocus))
            : actionRow("focus", focus(), "star", QStringLiteral("F"), actionRowCall(c.onToggleFocus)),
        actionRow("moveToArea", moveToArea(), "folder", QStringLiteral("r"), actionRowCall(c.onRefile)),
        actionRow("archive", archive(), "archivebox", QStringLiteral("A"), actionRowCall(c.onArchive)),
        actionRow("delete", delete_(), "trash", QStringLiteral("⌫"), actionRowCall(c.onDelete), true),
        actionRow("openInEditor", openInEditor(), "terminal", QStringLiteral("Ctrl+O"), actionRowCall(c.onOpenInEditor)),
    };
}

QList<ActionMenuEntry> ActionMenuRows::area(const AreaInfo &, const AreaMenuCallbacks &c)
{
    using namespace L::ActionMenu;
    // The area itself is not read, so the rows are the same whichever area is passed.
    return {
        actionRow("editArea", editArea(), "pencil", QStringLiteral("e"), actionRowCall(c.onEdit)),
        actionRow("addProject", addProject(), "folder.badge.plus", QStringLiteral("p"), actionRowCall(c.onAddProject)),
        actionRow("addTask", addTask(), "plus", QStringLiteral("o"), actionRowCall(c.onAddTask)),
        actionRow("openInEditor", openInEditor(), "terminal", QStringLiteral("Ctrl+O"), actionRowCall(c.onOpenInEditor)),
    };
}

QList<ActionMenuEntry> ActionMenuRows::inbox(const TaskItem &, const InboxMenuCallbacks &c)
{
    using namespace L::ActionMenu;
    // The three state rows share onQuickState and differ in the word they hand over. Those words
    // are fixed, while the titles beside them come from L.
    return {
        actionRow("clarify", clarifyOrganize(), "arrow.right.circle", QStringLiteral("↵"), actionRowCall(c.onClarify)),
        actionRow("next", nextAction(), "bolt", QStringLiteral("n"), actionRowState(c.onQuickState, QStringLiteral("NEXT"))),
        actionRow("todo", todo(), "circle", QStringLiteral("t"), actionRowState(c.onQuickState, QStringLiteral("TODO"))),
        actionRow("someday", somedayMaybe(), "cloud", QStringLiteral("m"),
                  actionRowState(c.onQuickState, QStringLiteral("SOMEDAY"))),
        actionRow("delete", delete_(), "trash", QStringLiteral("⌫"), actionRowCall(c.onDelete), true),
    };
}

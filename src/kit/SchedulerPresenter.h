#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Opens the scheduling popover (state, defer and due dates, repetition) for
// a task or project, for the rows and cards of every screen. The task editor
// registers the popover at start-up; until then rows offer no "Schedule...".
class SchedulerPresenter
{
public:
    struct Target {
        QString id;
        QString title;
        QString state;
        bool isProject = false;
        std::optional<QDateTime> defer;
        std::optional<QDateTime> due;
        // Opens with the keys on the deadline rather than the start date.
        bool onDeadline = false;
    };

    // Opens the popover for `target` window-modal over `parent`'s window;
    // `onApply` runs after a change went through.
    using Opener = std::function<void(const Target &target, QWidget *parent, std::function<void()> onApply)>;
    static void setOpener(Opener opener);
    static bool available();

    // The menu's "Schedule..." action for `target`, opening over `owner`'s
    // window. Empty when no popover is registered, which leaves the entry out.
    static std::function<void()> actionFor(const Target &target, QWidget *owner, std::function<void()> onApply);
};

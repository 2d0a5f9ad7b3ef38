/*
 * Keeps one opener for the whole process behind a mutex and wraps it into menu actions. Readers
 * copy it under the lock and call the copy after the lock is released, so an opener may itself
 * call setOpener() without a deadlock.
 */
#include "kit/SchedulerPresenter.h"

#include <QMutex>
#include <QPointer>
#include <QWidget>

namespace {

QMutex g_schedulerOpenerLock;
SchedulerPresenter::Opener g_schedulerOpener;

SchedulerPresenter::Opener currentSchedulerOpener()
{
    QMutexLocker guard(&g_schedulerOpenerLock);
    return g_schedulerOpener;
}

} // namespace

void SchedulerPresenter::setOpener(Opener opener)
{
    QMutexLocker guard(&g_schedulerOpenerLock);
    g_schedulerOpener = std::move(opener);
}

bool SchedulerPresenter::available()
{
    return bool(currentSchedulerOpener());
}

std::function<void()> SchedulerPresenter::actionFor(const Target &target, QWidget *owner,
                                                    std::function<void()> onApply)
{
    const Opener opener = currentSchedulerOpener();
    if (!opener)
        return {};
    QPointer<QWidget> guard(owner);
    // The opener is captured by value, so a later setOpener() leaves existing actions unchanged.
    // The action does nothing once the owner is destroyed.
    return [opener, target, guard, onApply] {
        if (guard)
            opener(target, guard, onApply);
    };
}

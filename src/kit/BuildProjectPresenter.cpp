/*
 * Holds one sheet factory for the whole process behind a mutex and wraps it into menu actions. An
 * action keeps the copy it was made with, even if setFactory runs later.
 */
#include "kit/BuildProjectPresenter.h"

#include <QDialog>
#include <QMutex>
#include <QPointer>
#include <QWidget>

namespace {

QMutex g_buildProjectLock;
BuildProjectPresenter::Factory g_buildProjectFactory;

BuildProjectPresenter::Factory currentBuildProjectFactory()
{
    // Returning a copy lets the factory run outside the lock, which is not recursive.
    QMutexLocker guard(&g_buildProjectLock);
    return g_buildProjectFactory;
}

} // namespace

void BuildProjectPresenter::setFactory(Factory factory)
{
    QMutexLocker guard(&g_buildProjectLock);
    g_buildProjectFactory = std::move(factory);
}

bool BuildProjectPresenter::available()
{
    return bool(currentBuildProjectFactory());
}

std::function<void()> BuildProjectPresenter::actionFor(const TaskMenuData &task, QWidget *owner,
                                                       std::function<void()> onSave)
{
    const Factory factory = currentBuildProjectFactory();
    if (!factory)
        return {};
    QPointer<QWidget> guard(owner);
    return [factory, task, guard, onSave] {
        // The owner may be destroyed between building the menu and choosing the entry.
        if (!guard)
            return;
        QDialog *sheet = factory(task, onSave, guard->window());
        if (!sheet)
            return;
        // open() returns at once, so the sheet deletes itself on closing.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
    };
}

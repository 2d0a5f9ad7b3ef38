#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>

// Whether what `root` shows has loaded: no busy indicator or loading line on
// screen and every list on screen has rows.
inline bool settled(QWidget *root)
{
    for (QProgressBar *bar : root->findChildren<QProgressBar *>()) {
        if (bar->isVisible() && bar->maximum() == 0)
            return false;
    }
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->objectName().endsWith(QLatin1String("Loading")))
            return false;
    }
    for (QAbstractItemView *list : root->findChildren<QAbstractItemView *>()) {
        if (list->isVisible() && list->model() && list->model()->rowCount() == 0)
            return false;
    }
    return true;
}

// Lets `root` load: waits until it has settled, for a few seconds at the
// most (a screen whose list is rightly empty never settles: it is taken as
// it stands then).
inline void letLoad(QWidget *root)
{
    (void)QTest::qWaitFor([root] { return settled(root); }, 4000);
    QCoreApplication::processEvents();
}

// Whether `window` is still looking for its frame to keep itself on the
// screen (a timer of its own runs until it has): sized before that is done,
// it may be fitted to the screen again.
inline bool keepsItselfOnScreen(QWidget *window)
{
    const QList<QTimer *> timers = window->findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
    return std::any_of(timers.begin(), timers.end(), [](const QTimer *timer) { return timer->isActive(); });
}

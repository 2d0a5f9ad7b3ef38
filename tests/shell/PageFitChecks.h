#pragma once

#include "GalleryFixture.h"

#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "kit/DraggableTabButton.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "projects/ProjectSidebar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>

// What the page-fit tests look for on a page as a user sees it: scroll bars
// that run sideways, text and controls cut at an edge or squeezed below what
// they need, buttons and boxes showing their text elided; and a project
// chosen on a projects page.
namespace PageFitChecks {


// The scroll areas inside `root` that show a horizontal scroll bar.
inline QList<QAbstractScrollArea *> sidewaysScrolled(QWidget *root)
{
    QList<QAbstractScrollArea *> found;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        if (area->isVisible() && area->horizontalScrollBar()->isVisible())
            found.append(area);
    }
    return found;
}

// Whether `widget` lies whole inside what `view`'s viewport shows.
inline bool insideViewport(QWidget *widget, QAbstractScrollArea *view)
{
    const QRect rect(widget->mapTo(view->viewport(), QPoint(0, 0)), widget->size());
    return view->viewport()->rect().contains(rect);
}

// The labels and buttons inside `root` given less width than their text
// needs: text cut off instead of wrapped or elided.
inline QStringList squashed(QWidget *root)
{
    QStringList found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
            || qobject_cast<QLineEdit *>(w->parentWidget())) // a line edit's own icon buttons
            continue;
        if (w->width() + 1 < w->minimumSizeHint().width()) {
            const auto *label = qobject_cast<QLabel *>(w);
            found.append(w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + QStringLiteral(" '")
                         + (label ? label->text().left(40) : QString()) + u'\'');
        }
    }
    return found;
}

// Whether a scroll area between `widget` and the window can bring it into
// view sideways: one that shows a horizontal scroll bar.
inline bool scrollsSideways(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (area && area->horizontalScrollBar()->isVisible())
            return true;
    }
    return false;
}

// The controls and texts inside `root` that a user sees only in part: cut
// at the right or left edge by the window or by a parent narrower than they
// are, with no sideways scroll bar to reach the rest. This looks at the
// window as drawn, not at one scroll area's viewport: a page laid out wider
// than its window is cut at the window's edge.
inline QStringList cutAtTheEdge(QWidget *root)
{
    QStringList found;
    QWidget *window = root->window();
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 0
            || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                 || qobject_cast<QComboBox *>(w))
            || qobject_cast<QLineEdit *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget())
            || scrollsSideways(w))
            continue;
        const int left = w->mapTo(window, QPoint(0, 0)).x();
        int shownLeft = left;
        int shownRight = left + w->width();
        for (QWidget *a = w->parentWidget(); a; a = a->isWindow() ? nullptr : a->parentWidget()) {
            const int aLeft = a->mapTo(window, QPoint(0, 0)).x();
            shownLeft = std::max(shownLeft, aLeft);
            shownRight = std::min(shownRight, aLeft + a->width());
        }
        if (shownLeft > left || shownRight < left + w->width()) {
            const auto *label = qobject_cast<QLabel *>(w);
            const auto *button = qobject_cast<QAbstractButton *>(w);
            found.append(w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + QStringLiteral(" '")
                         + (label ? label->text().left(30) : button ? button->text().left(30) : QString())
                         + QStringLiteral("' shows %1 of %2 px").arg(std::max(0, shownRight - shownLeft)).arg(w->width()));
        }
    }
    return found;
}

// The buttons and boxes inside `root` that show their text elided or cut:
// a tool button (a tab, a chip) narrower than its text needs, a combo box
// whose field is narrower than its current entry.
inline QStringList shortened(QWidget *root)
{
    QStringList found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *tab = qobject_cast<DraggableTabButton *>(w)) {
            // A tab draws its title elided, whole in its tooltip, when it is
            // too narrow: what was drawn last tells.
            if (!tab->toolTip().isEmpty())
                found.append(QStringLiteral("tab '%1' elided at %2 px").arg(tab->text()).arg(tab->width()));
        } else if (auto *button = qobject_cast<QToolButton *>(w)) {
            if (!button->text().isEmpty() && button->toolButtonStyle() != Qt::ToolButtonIconOnly
                && button->width() < button->sizeHint().width())
                found.append(QStringLiteral("button '%1' %2 of %3 px")
                                 .arg(button->text())
                                 .arg(button->width())
                                 .arg(button->sizeHint().width()));
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = box->isEditable();
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                             QStyle::SC_ComboBoxEditField, box);
            const int needed = box->fontMetrics().horizontalAdvance(box->currentText())
                               + (box->itemIcon(box->currentIndex()).isNull() ? 0 : box->iconSize().width() + 4);
            if (field.width() < needed)
                found.append(QStringLiteral("box %1 '%2' %3 of %4 px")
                                 .arg(box->objectName(), box->currentText())
                                 .arg(field.width())
                                 .arg(needed));
        }
    }
    return found;
}

// The projects page with its groups open, the project of `taskId` chosen
// and its tasks loaded.
inline ProjectDetailView *chooseProject(ProjectsView *projects, const QString &taskId)
{
    if (!projects || !QTest::qWaitFor([projects] { return !projects->viewModel()->projects().isEmpty(); }, 10000))
        return nullptr;
    // The groups open, as they are when a user picks a project in them.
    if (projects->sidebar()->expandedAreas().isEmpty())
        projects->sidebar()->toggleAllAreas();
    for (const ProjectItem &project : projects->viewModel()->projects()) {
        if (project.taskId == taskId || project.id == taskId) {
            projects->selectProject(project);
            ProjectDetailView *detail = projects->detailView();
            if (!detail || !QTest::qWaitFor([detail] { return detail->hasLoadedTasks(); }, 10000))
                return nullptr;
            QCoreApplication::processEvents();
            return detail;
        }
    }
    return nullptr;
}

inline ProjectDetailView *chooseProject(MainView *view, const QString &taskId)
{
    view->select(NavigationItem::Projects);
    return chooseProject(GalleryFixture::pageAs<ProjectsView>(view), taskId);
}


} // namespace PageFitChecks

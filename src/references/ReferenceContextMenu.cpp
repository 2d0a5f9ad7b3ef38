/*
 * Builds the menu for one reference from the reference itself, the snapshot's areas and projects,
 * and the callbacks the caller supplies. A link entry has its new links computed while the menu is
 * built and hands them to updateLinks when triggered, so the menu mirrors the reference as it was
 * at that moment. Which unlink, file and archive entries appear depends on the reference's links
 * and status.
 */
#include "references/ReferenceContextMenu.h"

#include "base/L.h"
#include "kit/OrgInlineText.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/UserText.h"
#include "references/ReferenceLinkEdit.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

QIcon ReferenceContextMenu::menuIcon(const QString &symbol, const QWidget *widget)
{
    const Theme &theme = ThemeAwareView::themeFor(widget);
    // Without a widget the icon is drawn for a pixel ratio of 1.
    return QIcon(SymbolIcon::pixmap(symbol, theme.text(), 16, widget ? widget->devicePixelRatioF() : 1.0));
}

// The screen must not be null: it is the context object of each connection, and Qt makes no
// connection without one. Each callback must be set, since calling an empty std::function throws.
QMenu *ReferenceContextMenu::build(const GTDReferenceModel &reference, const ReferencesSnapshot &snapshot,
                                   const Actions &actions, QWidget *screen, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("referenceContextMenu"));
    // The action is taken by value and moved into the connection, so the entry owns its callback
    // after build returns.
    auto add = [screen](QMenu *into, const QString &name, const QString &label, const QString &symbol,
                        std::function<void()> action) {
        QAction *entry = into->addAction(menuIcon(symbol, screen), UserText::forControl(label));
        entry->setObjectName(name);
        QObject::connect(entry, &QAction::triggered, screen, std::move(action));
        return entry;
    };
    // Copies the callback and the new links into the inner closure. actions is only a reference
    // and may be gone when the user picks an entry, so the inner lambda must not capture it.
    const auto links = [&actions](GTDReferenceLinks changed) {
        return [update = actions.updateLinks, changed = std::move(changed)] { update(changed); };
    };
    menu->addSection(L::References::linkTo());
    QMenu *areaMenu = menu->addMenu(menuIcon(QStringLiteral("folder"), screen), L::References::area());
    areaMenu->setObjectName(QStringLiteral("referenceAreaMenu"));
    for (const GTDAreaModel &area : snapshot.areas) {
        add(areaMenu, QStringLiteral("linkArea:") + area.id, area.name, area.icon,
            links(ReferenceLinkEdit::withArea(reference, area.id)));
    }
    QMenu *projectMenu = menu->addMenu(menuIcon(QStringLiteral("doc.text"), screen), L::References::project());
    projectMenu->setObjectName(QStringLiteral("referenceProjectMenu"));
    for (const GTDProjectModel &project : snapshot.projects) {
        add(projectMenu, QStringLiteral("linkProject:") + project.id, OrgInlineText::shown(project.displayTitle()),
            QStringLiteral("doc.text"), links(ReferenceLinkEdit::withProject(reference, project.id)));
    }
    add(menu, QStringLiteral("linkTask"), L::References::task(), QStringLiteral("checkmark.circle"), actions.linkToTask);

    if (reference.hasLinks()) {
        menu->addSection(L::References::currentLinks());
        if (!reference.links.areaId.isEmpty()) {
            // The label needs the area's name, so the area is looked up in the snapshot; an id
            // that is not found there adds no entry.
            for (const GTDAreaModel &area : snapshot.areas) {
                if (area.id != reference.links.areaId)
                    continue;
                add(menu, QStringLiteral("unlinkArea"), L::References::unlinkFromArea(area.name),
                    QStringLiteral("folder"), links(ReferenceLinkEdit::withArea(reference, QString())));
                break;
            }
        }
        if (!reference.links.projectId.isEmpty()) {
            add(menu, QStringLiteral("unlinkProject"), L::References::unlinkFromProject(), QStringLiteral("doc.text"),
                links(ReferenceLinkEdit::withProject(reference, QString())));
        }
        if (!reference.links.taskIds.isEmpty()) {
            // One entry drops all linked tasks at once; the label takes their count.
            add(menu, QStringLiteral("unlinkTasks"), L::References::unlinkFromTasks(reference.links.taskIds.size()),
                QStringLiteral("xmark.circle"), links(ReferenceLinkEdit::withoutTasks(reference)));
        }
    }
    menu->addSeparator();
    if (reference.status == GTDReferenceStatus::inbox)
        add(menu, QStringLiteral("fileReference"), L::References::file(), QStringLiteral("folder"), actions.file);
    add(menu, QStringLiteral("openReference"), L::References::open(), QStringLiteral("arrow.up.forward.square"),
        actions.open);
    menu->addSeparator();
    if (reference.status != GTDReferenceStatus::archived) {
        add(menu, QStringLiteral("archiveReference"), L::References::archive(), QStringLiteral("archivebox"),
            actions.archive);
    }
    add(menu, QStringLiteral("deleteReference"), L::References::delete_(), QStringLiteral("trash"), actions.remove);
    return menu;
}

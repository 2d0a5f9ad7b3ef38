#pragma once

#include "data/GTDReferenceLinks.h"
#include "data/GTDReferenceModel.h"
#include "references/ReferencesSnapshot.h"

#include <QIcon>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// The context menu of one reference on the References screen: the areas,
// projects and tasks it can be linked to, the links it has that can be
// undone, then File (from the inbox), Open, Archive (unless archived) and
// Delete, each entry named for tests. The menu only builds its entries; what
// each one does is the screen's, given as Actions.
class ReferenceContextMenu
{
public:
    struct Actions {
        // The reference's links as an entry changes them.
        std::function<void(const GTDReferenceLinks &links)> updateLinks;
        std::function<void()> linkToTask;
        std::function<void()> file;
        std::function<void()> open;
        std::function<void()> archive;
        std::function<void()> remove;
    };

    // The menu under `parent`; `screen` gives the icons their theme and ends
    // the entries' actions when it goes.
    static QMenu *build(const GTDReferenceModel &reference, const ReferencesSnapshot &snapshot,
                        const Actions &actions, QWidget *screen, QWidget *parent);

    // A symbol drawn in the theme's text colour at menu size, as the
    // screen's menus and its search field show them.
    static QIcon menuIcon(const QString &symbol, const QWidget *widget);
};

#pragma once

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// The action of a menu (or of one of its submenus) by object name.
inline QAction *findMenuAction(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (QMenu *sub = action->menu()) {
            if (QAction *found = findMenuAction(sub, name))
                return found;
        }
    }
    return nullptr;
}

// The visible texts of a menu's entries, "-" for a separator, section
// titles as "# title".
inline QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            texts.append(action->text().isEmpty() ? QStringLiteral("-") : QStringLiteral("# ") + action->text());
        else
            texts.append(action->text());
    }
    return texts;
}

// The top-level widget of a type with this object name, once it is visible.
template <typename T>
T *visibleTopLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(widget); typed && typed->objectName() == name && typed->isVisible())
            return typed;
    }
    return nullptr;
}

#pragma once

#include "support/RequestIds.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// The action of a menu by object name.
inline QAction *clarifyMenuAction(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// The entries of a menu: their texts, "-" for a separator.
inline QStringList clarifyMenuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The top-level widget of a type with this object name, once it is visible.
template <typename T>
T *clarifyVisibleTopLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(widget); typed && typed->objectName() == name && typed->isVisible())
            return typed;
    }
    return nullptr;
}

// A request line as an object, less the id a write carries, for exact
// comparisons.
inline QJsonObject clarifyRequest(const QByteArray &line)
{
    return withoutRequestId(QJsonDocument::fromJson(line.trimmed()).object());
}

inline QJsonObject clarifyJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Writes a picture of the widget into the build folder's screenshots/ for
// people to look at (never compared).
inline void clarifyScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

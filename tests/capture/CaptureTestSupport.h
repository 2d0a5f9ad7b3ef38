#pragma once

#include "support/RequestIds.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

// Processes events until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

template <typename T>
T *findNamed(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Chooses the menu entry with this text of a tool button's menu.
inline bool chooseMenuEntry(QToolButton *button, const QString &text)
{
    QMenu *menu = button->menu();
    if (!menu)
        return false;
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// The requests of one module and command, in order.
inline QList<QJsonObject> requestsFor(const QList<QJsonObject> &all, const QString &module, const QString &cmd)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : all) {
        if (request.value(QStringLiteral("module")).toString() == module && request.value(QStringLiteral("cmd")).toString() == cmd)
            found.append(request);
    }
    return found;
}

// The writes of a capture form, without the "request_id" each carries (it
// is made of a random key); every request must carry one.
inline QList<QJsonObject> withoutRequestIds(const QList<QJsonObject> &all)
{
    QList<QJsonObject> stripped;
    for (QJsonObject request : all) {
        EXPECT_FALSE(request.value(QStringLiteral("request_id")).toString().isEmpty())
            << QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
        stripped.append(withoutRequestId(request));
    }
    return stripped;
}

// Prints JSON objects in failure messages.
inline void PrintTo(const QJsonObject &object, std::ostream *out)
{
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

inline QJsonObject jsonObject(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

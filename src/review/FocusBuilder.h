#pragma once

#include "review/FocusAreaItem.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

// Builds the focus review from halvornd's replies: the projects whose FOCUS
// property is "t" (any case) grouped by area, each with its tasks, and the
// single tasks marked FOCUS. Failed replies are given as nothing and read as
// empty lists.
class FocusBuilder
{
public:
    static QList<FocusAreaItem> areas(const std::optional<QJsonArray> &configAreas,
                                      const std::optional<QJsonArray> &projects,
                                      const std::optional<QJsonArray> &tasks);
    static QList<FocusTaskData> focusTasks(const std::optional<QJsonArray> &tasks);

    // The title without org progress cookies "[3/7]" and the blanks before
    // them; a percent cookie stays.
    static QString stripProgressCookies(const QString &title);
    static bool hasFocusProperty(const QJsonObject &row);
    // "uncategorized" -> "Uncategorized", "deep work" -> "Deep Work".
    static QString capitalized(const QString &text);
};

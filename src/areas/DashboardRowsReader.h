#pragma once

#include "areas/DashboardRow.h"
#include "data/HalvornRequest.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The rows of one area that its dashboard reads, asked of halvornd in one
// request: the task list for the area (`area_id`: its entries, its project
// headings among them, and its projects' tasks) in the compact form with
// only the members DashboardRow holds, read from the reply's bytes with
// simdjson. A halvornd that answers with whole task objects is read as
// DashboardRow::fromJson reads them.
class DashboardRowsReader
{
public:
    static QStringList fields();
    static HalvornRequest request(const QString &areaId);
    // The rows of one whole reply line; nothing when the reply is not a
    // success carrying a task list in either form.
    static std::optional<QList<DashboardRow>> read(const QByteArray &reply);
};

#include "data/sections/SectionsLoader.h"

#include "platform/RegularFile.h"

#include "data/sections/GTDRootLocator.h"
#include "data/sections/HalvornDB.h"
#include "data/sections/IndexLease.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

namespace {

constexpr int stateListLimit = 15;

} // namespace

SectionsLoader::Result SectionsLoader::load(const Request &request, const IndexLease &lease)
{
    {
        const IndexLease::Hold hold(lease);
        if (!hold)
            return {};   // the store is gone
        if (request.index->isConnected())
            return fromIndex(*request.index);
    }
    Result result;
    QString root = request.lastRoot;
    if (!request.rootKnown) {
        result.answeredRoot = GTDRootLocator::configured();
        if (result.answeredRoot)
            root = *result.answeredRoot;
    }
    result.metrics = metricsFile(request.metricsPath);
    result.lists = OrgSectionScanner::scan(root, QDateTime::currentDateTime());
    return result;
}

SectionsLoader::Result SectionsLoader::fromIndex(HalvornDB &index)
{
    Result result;
    result.fromIndex = true;
    result.metrics = index.getMetrics();
    OrgSectionScanner::Sections lists;
    lists.overdue = index.getOverdueTasks();
    lists.inbox = index.getInboxTasks();
    lists.next = index.getTasksByState(TaskState::next, stateListLimit);
    lists.waiting = index.getTasksByState(TaskState::waiting, stateListLimit);
    lists.someday = index.getTasksByState(TaskState::someday, stateListLimit);
    lists.projects = index.getProjectTasks();
    lists.done = index.getDoneTasks();
    result.lists = lists;
    return result;
}

std::optional<GTDMetrics> SectionsLoader::metricsFile(const QString &path)
{
    QFile file(path);
    if (!RegularFile::open(file))
        return std::nullopt;
    QString error;
    auto metrics = GTDMetrics::fromJsonBytes(file.readAll(), &error);
    if (!metrics)
        qInfo().noquote() << QStringLiteral("Tarsel: Failed to decode Halvorn cache: ") + error;
    return metrics;
}

/*
 * Gathers everything the sections panel shows in one blocking pass, falling back from one source
 * to the next. load first tries the shared task list, then the index reader, and finally a metrics
 * file plus a scan of the org files. The first source that answers fills the whole Result, so
 * lists from two sources are never mixed. Only the index reader is shared with its owner, which is
 * why load takes a hold on the lease before touching it.
 */
#include "data/sections/SectionsLoader.h"

#include "data/SharedTaskItems.h"
#include "data/sections/GTDRootLocator.h"
#include "data/sections/HalvornDB.h"
#include "data/sections/IndexLease.h"
#include "data/sections/TaskListSections.h"
#include "platform/Dispatch.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

#include <future>

namespace {

// Caps next, waiting and someday when they come from the index. TaskListSections keeps its own
// limit of 15 for the same lists, so change both together or a list's length will depend on its
// source.
constexpr int stateListLimit = 15;

} // namespace

SectionsLoader::Result SectionsLoader::load(const Request &request, const IndexLease &lease)
{
    if (auto replies = fromHalvornd(request.metricsPath))
        return *replies;
    {
        // The hold must cover the connection check as well as the queries. The inner block ends
        // its scope before the file read and the scan, which do not need the index.
        const IndexLease::Hold hold(lease);
        if (!hold)
            return {};   // the store is gone
        if (request.index->isConnected())
            return fromIndex(*request.index);
    }
    Result result;
    QString root = request.lastRoot;
    // If the lookup gives no root, lastRoot is scanned and answeredRoot stays empty, so the caller
    // can tell a fresh root from a reused one.
    if (!request.rootKnown) {
        result.answeredRoot = GTDRootLocator::configured();
        if (result.answeredRoot)
            root = *result.answeredRoot;
    }
    result.metrics = metricsFile(request.metricsPath);
    result.lists = OrgSectionScanner::scan(root, QDateTime::currentDateTime());
    return result;
}

std::optional<SectionsLoader::Result> SectionsLoader::fromHalvornd(const QString &metricsPath)
{
    const auto tasks = SharedTaskItems::load();
    if (!tasks)
        return std::nullopt;
    Result result;
    result.fromIndex = true;
    // The counts halvornd writes with each index batch, as the index gave them.
    result.metrics = metricsFile(metricsPath);
    // The lists are picked at a low priority: the same records are what the
    // home page and the task list are picking theirs from meanwhile, and
    // those are being waited for.
    std::promise<OrgSectionScanner::Sections> picked;
    std::future<OrgSectionScanner::Sections> lists = picked.get_future();
    runInBackgroundLowPriority([&picked, &tasks] {
        picked.set_value(TaskListSections::of(*tasks, QDateTime::currentDateTime()));
    });
    // The job borrows picked and tasks from this stack frame. Waiting here keeps both alive until
    // the lists are set; returning earlier would leave it with dangling references.
    result.lists = lists.get();
    return result;
}

// Uses the reader without taking a hold itself, so it must be called inside the one load takes.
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
    // Undecodable content is logged and gives no metrics, while a file that cannot be opened gives
    // none silently.
    if (!metrics)
        qInfo().noquote() << QStringLiteral("Tarsel: Failed to decode Halvorn cache: ") + error;
    return metrics;
}

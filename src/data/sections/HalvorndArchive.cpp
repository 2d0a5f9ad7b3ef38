#include "data/sections/HalvorndArchive.h"

#include "data/GTDOps.h"
#include "data/HalvornActionScope.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"

#include <QJsonObject>

#include <algorithm>

GTDWriteResult HalvorndArchive::archive(const QList<GTDTask> &records)
{
    GTDWriteResult result;
    // Last in each file first: an entry nested in another finished one is
    // archived before its parent leaves with it, and no entry above one
    // still to go moves.
    QList<GTDTask> ordered = records;
    std::stable_sort(ordered.begin(), ordered.end(), [](const GTDTask &a, const GTDTask &b) {
        if (a.filePath != b.filePath)
            return a.filePath < b.filePath;
        return a.lineNumber > b.lineNumber;
    });
    // One action on the whole set: archiving the same entries again after a
    // time-out repeats the first try's request ids.
    QStringList ids;
    for (const GTDTask &record : std::as_const(ordered))
        ids << record.taskId;
    const HalvornActionScope action(QStringLiteral("archiveDone"), ids);
    for (const GTDTask &record : std::as_const(ordered)) {
        if (record.taskId.isEmpty())
            continue;
        const HalvornOutcome outcome = HalvornClient::typed(
            HalvornRequest{QStringLiteral("gtd"), QStringLiteral("archive"),
                           QJsonObject{{QStringLiteral("task_id"), record.taskId}}});
        if (outcome.success)
            ++result.archived;
        else
            result.errors.append(record.title + QStringLiteral(": ") + outcome.error.value_or(QString()));
    }
    if (result.archived > 0)
        GTDOps::shared().notifyBulkChange();
    return result;
}

#pragma once

#include "halvornd/gtd/TaskViews.h"
#include "halvornd/store/GtdModel.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

// The rows of `gtd tasks`, serialised once per file and reused until that
// file's snapshot changes or anything its rows take from other files does
// (TaskViews::fileRowsKey). After one edit only that file is serialised again.
class TaskRowsCache
{
public:
    // The whole success reply of `gtd tasks` for the model.
    QByteArray reply(const GtdModel &model);
    // The same bytes in pieces that share the kept rows (nothing copied);
    // asked again for the same model, the last pieces as they are.
    QList<QByteArray> replyPieces(const std::shared_ptr<const GtdModel> &model);

private:
    QList<QByteArray> fileChunks(const GtdModel &model);

    struct Rows
    {
        std::shared_ptr<const FileSnapshot> snapshot;
        TaskViews::RowsKey key;
        QByteArray json;
    };

    std::mutex m_mutex;
    QHash<QString, Rows> m_rows; // by path
    std::weak_ptr<const GtdModel> m_lastModel;
    QList<QByteArray> m_lastChunks;
};

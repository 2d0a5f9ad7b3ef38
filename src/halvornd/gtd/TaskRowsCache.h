#pragma once

#include "halvornd/gtd/CompactTaskRows.h"
#include "halvornd/gtd/TaskViews.h"
#include "halvornd/store/GtdModel.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <future>
#include <memory>
#include <mutex>

// The rows of `gtd tasks`, serialised once per file and reused until that
// file's snapshot changes or anything its rows take from other files does
// (TaskViews::fileRowsKey). After one edit only that file is serialised again.
class TaskRowsCache
{
public:
    TaskRowsCache() = default;
    TaskRowsCache(const TaskRowsCache &) = delete;
    TaskRowsCache &operator=(const TaskRowsCache &) = delete;
    // Waits for a preparation on its way.
    ~TaskRowsCache();

    // The whole success reply of `gtd tasks` for the model.
    QByteArray reply(const GtdModel &model);
    // The same bytes in pieces that share the kept rows (nothing copied);
    // asked again for the same model, the last pieces as they are.
    QList<QByteArray> replyPieces(const std::shared_ptr<const GtdModel> &model);
    // The `gtd projects` reply in pieces: the next actions inside project
    // rows are the kept task rows where those are current for the model.
    // The `gtd tasks` reply (or with `projects`, the `gtd projects` reply)
    // in the compact form for `fields`. The rows of the last field list asked
    // for are kept per file, as the full rows are.
    QList<QByteArray> compactPieces(const std::shared_ptr<const GtdModel> &model,
                                    const QList<CompactTaskRows::Column> &fields, bool projects = false);
    // The task list in the compact form for a client that keeps the rows of
    // an earlier reply: `files` names every file of the list in order with
    // the stamp of its rows ([[path, stamp], ...]), and `rows` holds only
    // the rows of the files whose stamp differs from the one in `known`
    // (path -> stamp). A stamp is a hash of the file's row bytes: the same
    // stamp, the same rows.
    QList<QByteArray> compactFilePieces(const std::shared_ptr<const GtdModel> &model,
                                        const QList<CompactTaskRows::Column> &fields,
                                        const QHash<QString, QString> &known);
    QList<QByteArray> projectsPieces(const std::shared_ptr<const GtdModel> &model, QByteArrayView prefix,
                                     QByteArrayView suffix);

    // Writes the compact rows of the task list for `fields` on a thread of
    // its own and keeps them, as a request for them would: the first such
    // request finds them written. A request for the same fields that comes
    // while they are written waits for them instead of writing them again;
    // the rows of a file that changed meanwhile are written anew for it
    // (each file's kept rows serve only the snapshot they were written from).
    void prepareCompact(const std::shared_ptr<const GtdModel> &model, const QList<CompactTaskRows::Column> &fields);
    // Waits until a preparation on its way is done (tests).
    void waitForPreparation();

private:
    struct Rows
    {
        std::shared_ptr<const FileSnapshot> snapshot;
        TaskViews::RowsKey key;
        QByteArray json;
        QList<qsizetype> starts; // where each entry's row begins in json
        QString stamp;           // of json, for compact rows
    };
    // The compact rows of every file of the model, kept ones reused; with
    // `joinPreparation`, after the preparation of the same fields is done.
    QList<Rows> compactRows(const std::shared_ptr<const GtdModel> &model,
                            const QList<CompactTaskRows::Column> &fields, bool projects,
                            bool joinPreparation = true);
    QList<Rows> fileRows(const GtdModel &model);
    // The kept rows of each file of the model, empty where they are not current.
    QList<Rows> currentRows(const std::shared_ptr<const GtdModel> &model);

    std::mutex m_mutex;
    QHash<QString, Rows> m_rows; // by path
    struct CompactKept
    {
        QByteArray fields;       // the field list the rows hold
        QHash<QString, Rows> rows; // by path
    };
    CompactKept m_compact[2]; // the task list's, the projects list's
    std::weak_ptr<const GtdModel> m_lastModel;
    QList<Rows> m_lastRows;
    // The preparation on its way or done, and the fields it writes.
    std::shared_future<void> m_preparing;
    QByteArray m_preparingFields;
};

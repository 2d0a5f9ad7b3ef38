#pragma once

#include "halvornd/store/GtdModel.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

// The task and project rows of the gtd reads, as objects and as compact
// JSON text, built from one model snapshot (GtdSummaries sums it up).
class TaskViews
{
public:
    explicit TaskViews(const GtdModel &model, QDateTime now = QDateTime::currentDateTime());

    QJsonObject task(GtdModel::Ref ref) const;
    QJsonObject project(GtdModel::Ref ref) const;
    // The compact JSON of task() / project(), written without building the
    // objects (the same bytes).
    void writeTask(QByteArray &out, GtdModel::Ref ref) const { writeEntry(out, ref, false); }
    void writeProject(QByteArray &out, GtdModel::Ref ref) const { writeEntry(out, ref, true); }

    QJsonArray tasks() const;
    // The same list as compact JSON, built file by file in parallel.
    QByteArray tasksJson() const;
    // The compact JSON of one file's tasks, without brackets ("" for none);
    // `starts`, when given, receives where each entry's row begins.
    QByteArray fileRows(int fileIndex, QList<qsizetype> *starts = nullptr) const;
    // Task rows already written (the bytes writeTask() gives), taken for the
    // next actions inside project rows instead of writing them again; an
    // empty view means none is at hand for that entry.
    using TaskRowSource = std::function<QByteArrayView(GtdModel::Ref)>;
    void setTaskRowSource(TaskRowSource source) { m_taskRow = std::move(source); }
    // What one file's rows read from outside its snapshot (ids, projects and
    // areas resolved over every file, area names, the workspace): while this
    // and the snapshot stay the same, so do the rows. The texts are shared
    // with the model, not copied.
    struct RowsKey
    {
        QString workspace;
        // Per entry: id, parent id, area id, area name, project id and the
        // project's heading title (its cookies are removed for the row).
        QList<QString> parts;
    };
    static constexpr int rowsKeyParts = 6;
    RowsKey fileRowsKey(int fileIndex) const;
    // Whether `key` is still the key of the file's rows, compared in place:
    // run for every file on every request, it allocates nothing.
    bool hasRowsKey(int fileIndex, const RowsKey &key) const;
    // `prefix` [chunk,chunk,...] `suffix`, empty chunks left out.
    static QByteArray joinRows(const QList<QByteArray> &chunks, QByteArrayView prefix = {}, QByteArrayView suffix = {});
    // The same bytes in pieces, the chunks themselves shared, not copied.
    static QList<QByteArray> rowPieces(const QList<QByteArray> &chunks, QByteArrayView prefix, QByteArrayView suffix);
    QJsonArray projects() const;
    // The same list as compact JSON, built file by file in parallel.
    QByteArray projectsJson(QByteArrayView prefix = {}, QByteArrayView suffix = {}) const;
    QList<QByteArray> projectsPieces(QByteArrayView prefix, QByteArrayView suffix) const;
    QJsonArray inboxTasks() const;

    // Health verdict of an open project and whole days since its last activity.
    QPair<QString, int> health(GtdModel::Ref project) const;

    bool isInboxItem(GtdModel::Ref ref) const;

    // A project's members counted by state, with its NEXT actions in order.
    struct ProjectTally
    {
        int total = 0, done = 0, next = 0, waiting = 0, todo = 0, someday = 0, cancelled = 0, open = 0;
        QList<GtdModel::Ref> nextActions;
        QString firstNext;
    };
    ProjectTally tally(GtdModel::Ref project) const;
    // The `properties` member of a row: the drawer in file order, flag
    // properties set as `t`, and the RECUR keys a repeater cookie implies.
    static QList<QPair<QString, QString>> rowProperties(const TaskEntry &e);

private:
    QList<QByteArray> projectRowsByFile() const;
    void writeEntry(QByteArray &out, GtdModel::Ref ref, bool asProject) const;
    void writeNextActions(QByteArray &out, const QList<GtdModel::Ref> &nextActions) const;
    static void writeTally(QByteArray &out, const ProjectTally &tally);

    const GtdModel &m_model;
    QDateTime m_now;
    qint64 m_nowMs;
    TaskRowSource m_taskRow;
    QDate m_today;
};

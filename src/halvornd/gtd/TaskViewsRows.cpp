// TaskViews: the rows of whole files and lists of them, joined or in pieces.
#include "halvornd/gtd/TaskViews.h"

#include <QtConcurrent/QtConcurrentMap>

#include <numeric>


QByteArray TaskViews::fileRows(int fi, QList<qsizetype> *starts) const
{
    QByteArray out;
    const qsizetype count = m_model.file(fi).entries.size();
    // About the usual size of a row each (the spare room goes at the end),
    // so that the rows are not moved again and again as they grow.
    out.reserve(count * 1280);
    if (starts)
        starts->reserve(count);
    for (int ei = 0; ei < count; ++ei) {
        if (ei > 0)
            out += ',';
        if (starts)
            starts->append(out.size());
        writeTask(out, GtdModel::Ref{fi, ei});
    }
    out.squeeze(); // kept until the file changes: no spare capacity
    return out;
}

namespace {
// Calls `part` with each text of one entry's rows key, in key order; stops
// at the first call that returns false.
template<typename Part>
bool forEachRowsKeyPart(const GtdModel &model, GtdModel::Ref ref, Part &&part)
{
    const GtdModel::Resolved &r = model.resolved(ref);
    static const QString none;
    const bool hasProject = r.project.isValid();
    return part(r.taskId) && part(r.parentId) && part(r.areaId) && part(model.areaName(r.areaId))
        && part(hasProject ? model.resolved(r.project).taskId : none)
        && part(hasProject ? model.entry(r.project).title : none);
}
} // namespace

TaskViews::RowsKey TaskViews::fileRowsKey(int fi) const
{
    const FileSnapshot &f = m_model.file(fi);
    RowsKey key{m_model.settings().workspaces.value(f.workspace).id, {}};
    key.parts.reserve(f.entries.size() * rowsKeyParts);
    for (int ei = 0; ei < f.entries.size(); ++ei)
        forEachRowsKeyPart(m_model, GtdModel::Ref{fi, ei}, [&key](const QString &part) {
            key.parts.append(part);
            return true;
        });
    return key;
}

bool TaskViews::hasRowsKey(int fi, const RowsKey &key) const
{
    const FileSnapshot &f = m_model.file(fi);
    if (key.parts.size() != f.entries.size() * rowsKeyParts
        || key.workspace != m_model.settings().workspaces.value(f.workspace).id)
        return false;
    qsizetype at = 0;
    for (int ei = 0; ei < f.entries.size(); ++ei)
        if (!forEachRowsKeyPart(m_model, GtdModel::Ref{fi, ei},
                                [&key, &at](const QString &part) { return key.parts.at(at++) == part; }))
            return false;
    return true;
}

QByteArray TaskViews::joinRows(const QList<QByteArray> &chunks, QByteArrayView prefix, QByteArrayView suffix)
{
    qsizetype size = prefix.size() + 2 + suffix.size();
    for (const QByteArray &chunk : chunks)
        size += chunk.size() + 1;
    QByteArray out;
    out.reserve(size);
    out += prefix;
    out += '[';
    bool first = true;
    for (const QByteArray &chunk : chunks) {
        if (chunk.isEmpty())
            continue;
        if (!first)
            out += ',';
        out += chunk;
        first = false;
    }
    out += ']';
    out += suffix;
    return out;
}

QByteArray TaskViews::tasksJson() const
{
    // Each file's tasks are serialised on a worker of their own, then joined:
    // the bytes are those of the QJsonArray of tasks() in compact form.
    QList<int> files(m_model.files().size());
    std::iota(files.begin(), files.end(), 0);
    return joinRows(QtConcurrent::blockingMapped(files, [this](int fi) { return fileRows(fi); }));
}

QList<QByteArray> TaskViews::projectRowsByFile() const
{
    QList<int> files(m_model.files().size());
    std::iota(files.begin(), files.end(), 0);
    return QtConcurrent::blockingMapped(files, [this](int fi) {
        QByteArray out;
        const qsizetype count = m_model.file(fi).entries.size();
        // Room for the usual size of a project row with its next actions, so
        // that the row is not moved again and again as it grows.
        qsizetype projects = 0;
        for (int ei = 0; ei < count; ++ei)
            projects += m_model.entry(GtdModel::Ref{fi, ei}).isProject ? 1 : 0;
        out.reserve(projects * 4096);
        for (int ei = 0; ei < count; ++ei) {
            const GtdModel::Ref ref{fi, ei};
            if (!m_model.entry(ref).isProject)
                continue;
            if (!out.isEmpty())
                out += ',';
            writeProject(out, ref);
        }
        return out;
    });
}

QByteArray TaskViews::projectsJson(QByteArrayView prefix, QByteArrayView suffix) const
{
    return joinRows(projectRowsByFile(), prefix, suffix);
}

QList<QByteArray> TaskViews::projectsPieces(QByteArrayView prefix, QByteArrayView suffix) const
{
    return rowPieces(projectRowsByFile(), prefix, suffix);
}

QList<QByteArray> TaskViews::rowPieces(const QList<QByteArray> &chunks, QByteArrayView prefix, QByteArrayView suffix)
{
    QList<QByteArray> pieces;
    pieces.reserve(chunks.size() * 2 + 2);
    pieces.append(prefix.toByteArray() + '[');
    bool first = true;
    for (const QByteArray &chunk : chunks) {
        if (chunk.isEmpty())
            continue;
        if (!first)
            pieces.append(QByteArrayLiteral(","));
        pieces.append(chunk);
        first = false;
    }
    pieces.append(']' + suffix.toByteArray());
    return pieces;
}

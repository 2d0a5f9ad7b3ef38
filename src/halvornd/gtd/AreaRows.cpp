/*
 * Filters the model's entries down to one area and writes them as whole success replies, prefix
 * and suffix included. The two replies with full objects walk the model in one pass, while the
 * compact one writes each file's rows on a worker and joins the pieces. Task rows are chosen by
 * holds(), project rows by the project's own area.
 */
#include "halvornd/gtd/AreaRows.h"

#include "halvornd/server/Dispatcher.h"

#include <QtConcurrent/QtConcurrentMap>

#include <numeric>

AreaRows::AreaRows(const GtdModel &model, QString areaId)
    : m_model(model)
    , m_areaId(std::move(areaId))
{
}

bool AreaRows::holds(GtdModel::Ref ref) const
{
    const GtdModel::Resolved &resolved = m_model.resolved(ref);
    if (resolved.areaId == m_areaId)
        return true;
    // With area A asked for, an entry of area B is still held when its project lies in A. The
    // validity test comes first because an entry outside a project has no ref to resolve.
    return resolved.project.isValid() && m_model.resolved(resolved.project).areaId == m_areaId;
}

QByteArray AreaRows::tasksReply(const TaskViews &views) const
{
    QByteArray out(Dispatcher::successPrefix.data(), Dispatcher::successPrefix.size());
    out += '[';
    // A flag rather than a test of `out`, which already holds the prefix and the bracket.
    bool first = true;
    m_model.forEach([&](GtdModel::Ref ref) {
        if (!holds(ref))
            return;
        if (!first)
            out += ',';
        first = false;
        views.writeTask(out, ref);
    });
    out += ']';
    out += QByteArrayView(Dispatcher::successSuffix);
    return out;
}

QByteArray AreaRows::projectsReply(const TaskViews &views) const
{
    QByteArray out(Dispatcher::successPrefix.data(), Dispatcher::successPrefix.size());
    out += '[';
    bool first = true;
    m_model.forEach([&](GtdModel::Ref ref) {
        // holds() would also accept an entry through the project it belongs to; here only the
        // entry's own area counts.
        if (!m_model.entry(ref).isProject || m_model.resolved(ref).areaId != m_areaId)
            return;
        if (!first)
            out += ',';
        first = false;
        views.writeProject(out, ref);
    });
    out += ']';
    out += QByteArrayView(Dispatcher::successSuffix);
    return out;
}

QByteArray AreaRows::compactReply(const CompactTaskRows &rows, const QByteArray &fieldsJson, bool projects) const
{
    // Each file's rows are written on a worker of their own, then joined in
    // file order: the bytes of writing them one after the other.
    QList<int> files(m_model.files().size());
    std::iota(files.begin(), files.end(), 0);
    const QList<QByteArray> chunks = QtConcurrent::blockingMapped(files, [&](int fi) {
        QByteArray out;
        const qsizetype count = m_model.file(fi).entries.size();
        for (int ei = 0; ei < count; ++ei) {
            const GtdModel::Ref ref{fi, ei};
            if (projects ? !m_model.entry(ref).isProject || m_model.resolved(ref).areaId != m_areaId : !holds(ref))
                continue;
            // The chunk starts empty, so any content means a row stands before this one.
            if (!out.isEmpty())
                out += ',';
            rows.writeRow(out, ref);
        }
        return out;
    });
    const QByteArray prefix = Dispatcher::successPrefix.toByteArray() + "{\"fields\":" + fieldsJson + ",\"rows\":";
    const QByteArray suffix = '}' + Dispatcher::successSuffix.toByteArray();
    return TaskViews::joinRows(chunks, prefix, suffix);
}

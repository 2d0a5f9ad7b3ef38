#include "halvornd/gtd/AreaRows.h"

#include "halvornd/server/Dispatcher.h"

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
    return resolved.project.isValid() && m_model.resolved(resolved.project).areaId == m_areaId;
}

QByteArray AreaRows::tasksReply(const TaskViews &views) const
{
    QByteArray out(Dispatcher::successPrefix.data(), Dispatcher::successPrefix.size());
    out += '[';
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
    QByteArray out(Dispatcher::successPrefix.data(), Dispatcher::successPrefix.size());
    out += "{\"fields\":";
    out += fieldsJson;
    out += ",\"rows\":[";
    bool first = true;
    m_model.forEach([&](GtdModel::Ref ref) {
        if (projects ? !m_model.entry(ref).isProject || m_model.resolved(ref).areaId != m_areaId : !holds(ref))
            return;
        if (!first)
            out += ',';
        first = false;
        rows.writeRow(out, ref);
    });
    out += "]}";
    out += QByteArrayView(Dispatcher::successSuffix);
    return out;
}

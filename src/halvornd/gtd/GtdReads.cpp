#include "halvornd/gtd/GtdReads.h"

#include "halvornd/gtd/AreaRows.h"
#include "halvornd/gtd/CompactTaskRows.h"
#include "halvornd/gtd/DateInput.h"
#include "halvornd/gtd/GtdSummaries.h"
#include "halvornd/gtd/ProjectTaskTitles.h"
#include "halvornd/gtd/TaskViews.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"
#include "platform/TaskListFields.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A read answered by `build` from a `Reader` (TaskViews, GtdSummaries) of
// an up-to-date snapshot.
template <class Reader, class Build>
auto fromSnapshot(GtdStore &store, Build build)
{
    return [&store, build](const QJsonObject &) -> QJsonValue {
        const auto model = store.upToDateModel();
        return build(Reader(*model));
    };
}

} // namespace

void GtdReads::registerIn(Dispatcher &d)
{
    registerTaskLists(d);
    registerSummaries(d);
    registerTaskViews(d);
}

void GtdReads::prepareTaskList(const std::shared_ptr<const GtdModel> &model)
{
    static const QList<CompactTaskRows::Column> fields =
        CompactTaskRows::fieldsOf(QJsonArray::fromStringList(TaskListFields::names()));
    m_taskRows.prepareCompact(model, fields);
}

// The task list and the projects list, whole or of one area, in full or
// compact form.
void GtdReads::registerTaskLists(Dispatcher &d)
{
    const QString gtd = QStringLiteral("gtd");
    // With `area_id`, only that area's rows (AreaRows): a screen of one
    // area reads its part of the list.
    auto areaOf = [](const QJsonObject &params) { return Params(params).optionalId(QStringLiteral("area_id")); };
    // The whole task list is the largest reply: each file's rows are kept
    // until the file changes, and joined straight into the reply.
    // With a `fields` list, the compact form: only those members, one array
    // per task (CompactTaskRows). With both, the area's rows in that form.
    auto areaReply = [areaOf](const GtdModel &model, const QJsonObject &params, bool projects) -> QByteArray {
        const auto area = areaOf(params);
        if (!area || area->isEmpty())
            return {};
        const AreaRows rows(model, *area);
        if (params.contains(QStringLiteral("fields"))) {
            const auto fields = CompactTaskRows::fieldsOf(params.value(QStringLiteral("fields")));
            return rows.compactReply(CompactTaskRows(model, fields, projects), CompactTaskRows::fieldsJson(fields),
                                     projects);
        }
        return projects ? rows.projectsReply(TaskViews(model)) : rows.tasksReply(TaskViews(model));
    };
    d.addRaw(gtd, QStringLiteral("tasks"), [this, areaReply](const QJsonObject &params) {
        const auto model = m_store.upToDateModel();
        if (QByteArray reply = areaReply(*model, params, false); !reply.isEmpty())
            return QList<QByteArray>{reply};
        if (params.contains(QStringLiteral("fields"))) {
            const auto fields = CompactTaskRows::fieldsOf(params.value(QStringLiteral("fields")));
            // A client keeping the rows of an earlier reply names their
            // stamps by file and is sent only the files whose rows changed.
            if (const QJsonValue known = params.value(QStringLiteral("known")); known.isObject()) {
                QHash<QString, QString> stamps;
                const QJsonObject byFile = known.toObject();
                for (auto it = byFile.begin(); it != byFile.end(); ++it)
                    stamps.insert(it.key(), it.value().toString());
                return m_taskRows.compactFilePieces(model, fields, stamps);
            }
            return m_taskRows.compactPieces(model, fields);
        }
        return m_taskRows.replyPieces(model);
    });
    // Built file by file in parallel, in the envelope's own key order.
    // Their next actions are the kept task rows where those are current.
    // With a `fields` list, the compact form as for the task list.
    d.addRaw(gtd, QStringLiteral("projects"), [this, areaReply](const QJsonObject &params) {
        const auto model = m_store.upToDateModel();
        if (QByteArray reply = areaReply(*model, params, true); !reply.isEmpty())
            return QList<QByteArray>{reply};
        if (params.contains(QStringLiteral("fields"))) {
            const auto fields = CompactTaskRows::fieldsOf(params.value(QStringLiteral("fields")));
            return m_taskRows.compactPieces(model, fields, true);
        }
        return m_taskRows.projectsPieces(model, Dispatcher::sortedSuccessPrefix, Dispatcher::sortedSuccessSuffix);
    });
}

void GtdReads::registerSummaries(Dispatcher &d)
{
    using K = Dispatcher::Kind;
    const QString gtd = QStringLiteral("gtd");
    const auto summary = [this](auto build) { return fromSnapshot<GtdSummaries>(m_store, build); };
    d.add(gtd, QStringLiteral("areas"), K::Read, summary([](const GtdSummaries &v) { return QJsonValue(v.areas()); }));
    // Polled often (start-up checks, profile switch): built once per snapshot and day.
    // `generation` and `started_at` name the data the counts were made from:
    // a client that last saw the same pair has seen the same data.
    d.addRaw(gtd, QStringLiteral("metrics"), [this](const QJsonObject &) {
        m_store.upToDateModel();
        const auto [model, generation] = m_store.modelWithGeneration();
        const qint64 startedAt = m_store.startedAtMs();
        const QDateTime now = QDateTime::currentDateTime();
        const QString key = QStringLiteral("metrics:%1:%2").arg(now.date().toString(Qt::ISODate)).arg(generation);
        return QList<QByteArray>{model->cached(key, [&model, &now, generation, startedAt] {
            QJsonObject metrics = GtdSummaries(*model, now).metrics();
            metrics.insert(QStringLiteral("generation"), qint64(generation));
            metrics.insert(QStringLiteral("started_at"), startedAt);
            return Dispatcher::successReply(QJsonDocument(metrics).toJson(QJsonDocument::Compact));
        })};
    });
    // What the projects view needs of the task list to search projects by
    // their tasks: one text per project, built once per snapshot.
    d.addRaw(gtd, QStringLiteral("project_task_titles"), [this](const QJsonObject &) {
        const auto model = m_store.upToDateModel();
        return QList<QByteArray>{model->cached(QStringLiteral("project_task_titles"), [&model] {
            return Dispatcher::successReply(QJsonDocument(ProjectTaskTitles::of(*model)).toJson(QJsonDocument::Compact));
        })};
    });
    d.add(gtd, QStringLiteral("tags"), K::Read, summary([](const GtdSummaries &v) { return QJsonValue(v.tags()); }));
    d.add(gtd, QStringLiteral("review_projects"), K::Read,
          summary([](const GtdSummaries &v) { return QJsonValue(v.reviewProjects()); }));
}

void GtdReads::registerTaskViews(Dispatcher &d)
{
    using K = Dispatcher::Kind;
    const QString gtd = QStringLiteral("gtd");
    const auto view = [this](auto build) { return fromSnapshot<TaskViews>(m_store, build); };
    d.add(gtd, QStringLiteral("inbox_tasks"), K::Read, view([](const TaskViews &v) { return QJsonValue(v.inboxTasks()); }));
    d.add(gtd, QStringLiteral("agenda"), K::Read, [this](const QJsonObject &params) -> QJsonValue {
        const DateInput date = Params(params).date(QStringLiteral("date"));
        QDate day = QDate::currentDate();
        if (date.isSet())
            day = date.timestamp.date();
        else if (date.kind == DateInput::Kind::Clear && params.value(QStringLiteral("date")).isString()
                 && !params.value(QStringLiteral("date")).toString().trimmed().isEmpty())
            throw RequestError::invalid(QStringLiteral("Invalid date: %1").arg(params.value(QStringLiteral("date")).toString()));
        const auto model = m_store.upToDateModel();
        return GtdSummaries(*model).agenda(day);
    });
}

/*
 * Gathers the titles in one pass over the model, in a hash keyed by project id, then copies the
 * finished strings into JSON.
 */
#include "halvornd/gtd/ProjectTaskTitles.h"

#include <QHash>

QJsonObject ProjectTaskTitles::of(const GtdModel &model)
{
    QHash<QString, QString> titles;
    model.forEach([&](GtdModel::Ref ref) {
        const GtdModel::Ref project = model.resolved(ref).project;
        if (!project.isValid())
            return;
        const QString &key = model.resolved(project).taskId;
        // Members of a project without a usable id are left out.
        if (key.isEmpty() || key == QLatin1String(".."))
            return;
        const QString &title = model.entry(ref).title;
        // Projects with the same id share one string: "Buy" then "Call" gives "Buy Call".
        auto it = titles.find(key);
        if (it == titles.end())
            titles.insert(key, title);
        else
            *it += QLatin1Char(' ') + title;
    });
    QJsonObject out;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

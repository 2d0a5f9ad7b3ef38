/*
 * Gathers what the references screen needs in one blocking call: the references from a direct
 * query, then areas and projects through the cached client. The three parts fail independently,
 * and just the references record a failure.
 */
#include "references/ReferencesSnapshot.h"

#include "data/CachedHalvornClient.h"
#include "data/HalvornClient.h"

#include <QJsonArray>
#include <QJsonObject>

QList<GTDReferenceModel> ReferencesSnapshot::referencesFromReply(const QJsonValue &data)
{
    QList<GTDReferenceModel> references;
    // A reply that is no object or lacks the key yields a value that is not an array, so it ends
    // as an empty list without an error.
    const QJsonValue list = data.toObject().value(QStringLiteral("references"));
    if (!list.isArray())
        return references;
    for (const QJsonValue &entry : list.toArray()) {
        if (entry.isObject())
            references.append(GTDReferenceModel::fromJson(entry.toObject()));
    }
    return references;
}

ReferencesSnapshot ReferencesSnapshot::load()
{
    ReferencesSnapshot snapshot;
    if (const std::optional<QJsonValue> data = HalvornClient::query(HalvornRequest::references()))
        snapshot.references = referencesFromReply(*data);
    else
        snapshot.referencesFailed = true;
    // Without areas or projects the references can still be listed, so a failure here merely
    // leaves the lookup list empty.
    if (const std::optional<QJsonArray> areas = CachedHalvornClient::configAreas(false)) {
        for (const QJsonValue &entry : *areas)
            snapshot.areas.append(GTDAreaModel::fromJson(entry.toObject()));
    }
    if (const std::optional<QJsonArray> projects = CachedHalvornClient::projects(false)) {
        for (const QJsonValue &entry : *projects) {
            const GTDProjectModel project = GTDProjectModel::fromJson(entry.toObject());
            const QString state = project.state.toUpper();
            // The state is compared in upper case, so "Done" is left out as well.
            if (state != QLatin1String("DONE") && state != QLatin1String("CANCELLED"))
                snapshot.projects.append(project);
        }
    }
    return snapshot;
}

/*
 * Fills a GtdSettings that starts with its own defaults and replaces one only where the
 * configuration holds a usable value. Roots are read before areas, because each area folder is
 * checked against the first root. Nothing makes the whole read fail: an area with a refused folder
 * is dropped with a warning, other unusable values are passed over silently.
 */
#include "halvornd/store/SettingsReader.h"

#include "halvornd/config/ConfigPaths.h"
#include "halvornd/config/ConfigStore.h"
#include "halvornd/server/DaemonLog.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QStringList textsOf(const QJsonValue &value, const QStringList &fallback)
{
    if (!value.isArray())
        return fallback;
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        if (v.isString() && !v.toString().trimmed().isEmpty())
            out << v.toString().trimmed().toUpper();
    return out.isEmpty() ? fallback : out;
}

} // namespace

GtdSettings SettingsReader::fromConfig(const ConfigStore &config)
{
    GtdSettings s;
    for (const ConfigWorkspaceRoot &root : config.activeRoots())
        s.workspaces.append(Workspace{root.id, root.path});
    // Only the first active root bounds the area folders; without one the check below gets an
    // empty string.
    const QString writeRoot = s.workspaces.isEmpty() ? QString() : s.workspaces.first().root;
    for (const ConfigArea &a : config.areas()) {
        AreaConfig area;
        area.id = a.id;
        area.name = a.name;
        area.dir = a.dir;
        if (!a.dir.isEmpty()) {
            // A folder typed into config.yaml by hand is held to the rules of
            // config/areas: inside the GTD folder, or the area is not used.
            const std::optional<QString> dir = ConfigPaths::areaDir(a.dir, writeRoot);
            if (!dir) {
                DaemonLog::warn(QStringLiteral("config"),
                                QStringLiteral("area %1: folder %2 is outside the GTD folder; area ignored").arg(a.id, a.dir));
                continue;
            }
            area.dir = *dir;
        }
        area.icon = a.icon;
        area.color = a.color;
        area.sortOrder = int(a.sortOrder);
        area.description = a.description;
        area.focus = a.focus;
        s.areas.append(area);
    }
    const QJsonObject org = config.value(QStringLiteral("org")).toObject();
    // The value already in s is its own fallback, so a missing key keeps it.
    s.todoKeywords = textsOf(org.value(QStringLiteral("todo_keywords")), s.todoKeywords);
    s.doneKeywords = textsOf(org.value(QStringLiteral("done_keywords")), s.doneKeywords);
    if (org.value(QStringLiteral("inbox_plain_headings")).isBool())
        s.inboxPlainHeadings = org.value(QStringLiteral("inbox_plain_headings")).toBool();
    const QString indent = org.value(QStringLiteral("property_indent")).toString();
    // A missing key reads as an empty string, which matches none of these and so leaves the
    // default.
    if (indent == QLatin1String("auto") || indent == QLatin1String("none") || indent == QLatin1String("heading"))
        s.propertyIndent = indent;
    if (org.value(QStringLiteral("respect_editor_locks")).isBool())
        s.respectEditorLocks = org.value(QStringLiteral("respect_editor_locks")).toBool();
    if (org.value(QStringLiteral("assign_ids_on_scan")).isBool())
        s.assignIdsOnScan = org.value(QStringLiteral("assign_ids_on_scan")).toBool();
    const QJsonValue stale = config.value(QStringLiteral("review")).toObject().value(QStringLiteral("stale_days"));
    // toInt() gives 0 for a number that is not whole, so 2.5 is passed over like 0 or -3.
    if (stale.isDouble() && stale.toInt() > 0)
        s.staleDays = stale.toInt();
    for (const QJsonValue &c : config.contexts()) {
        // Unlike the keywords, a tag keeps its case.
        const QString tag = c.toObject().value(QStringLiteral("tag")).toString().trimmed();
        if (!tag.isEmpty())
            s.contextTags << tag;
    }
    return s;
}

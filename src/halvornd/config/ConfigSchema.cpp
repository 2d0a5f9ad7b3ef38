/*
 * Describes config.yaml as a tree of fields and derives default values from it. Small builder
 * functions make the fields, buildRoot() puts them together, and root() builds the tree once and
 * keeps it. defaultOf() walks that tree to produce the JSON defaults, from which whole
 * configurations and single records are filled. The tree carries the key order, because
 * QJsonObject sorts its keys and cannot keep it.
 */
#include "halvornd/config/ConfigSchema.h"

#include <QJsonArray>
#include <QTimeZone>

namespace {

using Kind = ConfigField::Kind;

// The builders fill ConfigField by position: key, kind, default, child fields. Reordering its
// members would break each of them.
ConfigField text(const char *key, const QString &def = QString())
{
    return {QString::fromLatin1(key), Kind::Text, QJsonValue(def), {}};
}

ConfigField integer(const char *key, qint64 def)
{
    return {QString::fromLatin1(key), Kind::Integer, QJsonValue(def), {}};
}

ConfigField flag(const char *key, bool def)
{
    return {QString::fromLatin1(key), Kind::Flag, QJsonValue(def), {}};
}

// The kinds used with this builder share one default form, an array of strings; the kind alone
// tells them apart.
ConfigField texts(const char *key, Kind kind = Kind::TextList, const QStringList &def = {})
{
    return {QString::fromLatin1(key), kind, QJsonValue(QJsonArray::fromStringList(def)), {}};
}

ConfigField section(const char *key, QList<ConfigField> fields)
{
    // A section has no default of its own; defaultOf() puts it together from the child fields.
    return {QString::fromLatin1(key), Kind::Section, QJsonValue(), std::move(fields)};
}

ConfigField records(const char *key, QList<ConfigField> fields, QJsonArray def = {})
{
    // The fields describe one record, while the default is the whole list, empty unless given.
    return {QString::fromLatin1(key), Kind::Records, QJsonValue(def), std::move(fields)};
}

// A function of its own because two places need the same fields: the "areas" list in the schema
// and defaultArea(), so a key added here reaches both.
QList<ConfigField> areaFields()
{
    return {text("id"), text("name"), text("dir"), text("icon", QStringLiteral("📁")),
            text("color", QStringLiteral("#888888")), integer("sort_order", 0), flag("focus", false),
            text("description"), texts("calendars"), texts("responsibilities"), texts("standards"),
            texts("review_questions")};
}

QJsonObject defaultArea(const char *id, const char *name, const QString &icon, const char *color, int order)
{
    QJsonObject area;
    // Goes through areaFields() rather than recordDefaults(): this runs while root() is still
    // building its static, and recordDefaults() would enter root() again during that
    // initialization, which is undefined behaviour.
    for (const ConfigField &f : areaFields())
        area.insert(f.key, ConfigSchema::defaultOf(f));
    area.insert(QStringLiteral("id"), QString::fromLatin1(id));
    area.insert(QStringLiteral("name"), QString::fromLatin1(name));
    // The folder follows the name and is relative to the GTD root: "Work" gives "Areas/Work".
    area.insert(QStringLiteral("dir"), QStringLiteral("Areas/") + QString::fromLatin1(name));
    area.insert(QStringLiteral("icon"), icon);
    area.insert(QStringLiteral("color"), QString::fromLatin1(color));
    area.insert(QStringLiteral("sort_order"), order);
    return area;
}

ConfigField buildRoot()
{
    // Qt gives an empty id when it cannot tell the system's zone; "UTC" then takes its place. The
    // zone is read once per process, as root() keeps the finished tree.
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    QJsonArray areas{defaultArea("personal", "Personal", QStringLiteral("🏠"), "#4A90D9", 10),
                     defaultArea("work", "Work", QStringLiteral("💼"), "#E67E22", 20)};
    // The order of the entries is the key order of the file, so moving one changes the canonical
    // layout. Some defaults are repeated as fallbacks in ConfigStore and must stay equal there:
    // "~/Documents/GTD" in effectiveGtdRoot() and 14 in staleDays(). The "default" in
    // active_workspaces is the id that activeRoots() gives the built-in root.
    return section("", {
        integer("version", 1),
        section("identity", {text("name"), text("email"),
                             text("timezone", zone.isEmpty() ? QStringLiteral("UTC") : zone),
                             text("language", QStringLiteral("en"))}),
        section("paths", {text("gtd_root", QStringLiteral("~/Documents/GTD")),
                          text("notes_root", QStringLiteral("~/Documents/Notes"))}),
        section("editor", {text("terminal", QStringLiteral("Ghostty")), text("command", QStringLiteral("nvim")),
                           text("window_title")}),
        section("integrations", {
            section("calendar", {flag("enabled", true), texts("enabled_calendars")}),
            section("reminders", {flag("enabled", true), integer("sync_interval", 60),
                                  texts("enabled_lists", Kind::ListBlock)}),
            section("mail", {flag("enabled", true)}),
        }),
        records("contexts", {text("tag"), text("name"), text("icon")}),
        records("areas", areaFields(), areas),
        records("delegates", {text("id"), text("name"), text("email"), text("phone"), text("organization"),
                              text("job_title"), text("contact_id"), texts("email_addresses"),
                              texts("phone_numbers"), texts("addresses"), texts("social_profiles"),
                              text("birthday"), text("area_id"), texts("project_ids"),
                              texts("email_folder_ids"), texts("imap_folder_ids"), text("notes")}),
        records("inbox_sources", {text("id"), text("type"), text("name"), text("account"), text("folder"),
                                  text("area_id")}),
        records("profiles", {text("id"), text("name"), text("description"), text("icon"), text("color"),
                             text("gtd_root")}),
        text("active_profile"),
        records("workspaces", {text("id"), text("name"), text("icon"), text("color"), text("gtd_root")}),
        texts("active_workspaces", Kind::TextList, {QStringLiteral("default")}),
        section("review", {integer("stale_days", 14)}),
        section("org", {
            texts("todo_keywords", Kind::FlowTextList,
                  {QStringLiteral("TODO"), QStringLiteral("NEXT"), QStringLiteral("WAITING"),
                   QStringLiteral("SOMEDAY"), QStringLiteral("PROJECT"), QStringLiteral("CALL"),
                   QStringLiteral("EMAIL")}),
            texts("done_keywords", Kind::FlowTextList, {QStringLiteral("DONE"), QStringLiteral("CANCELLED")}),
            text("property_indent", QStringLiteral("auto")),
            flag("respect_editor_locks", false),
            flag("assign_ids_on_scan", false),
            flag("inbox_plain_headings", true),
        }),
    });
}

} // namespace

const ConfigField &ConfigSchema::root()
{
    // C++ runs this initialization once, even when several threads call at the same time; later
    // calls return the same tree.
    static const ConfigField schema = buildRoot();
    return schema;
}

QJsonValue ConfigSchema::defaultOf(const ConfigField &field)
{
    // Lists return their stored default as a whole, so "areas" yields the two built-in areas and
    // not one blank record.
    if (field.kind != ConfigField::Kind::Section)
        return field.defaultValue;
    QJsonObject object;
    // Nested sections recurse: "integrations" becomes an object holding "calendar", "reminders"
    // and "mail", each with its own defaults.
    for (const ConfigField &f : field.fields)
        object.insert(f.key, defaultOf(f));
    return object;
}

QJsonObject ConfigSchema::defaults()
{
    return defaultOf(root()).toObject();
}

QJsonObject ConfigSchema::recordDefaults(const QString &section)
{
    QJsonObject record;
    // The lookup is made among the top-level keys; an unknown name gives an empty object.
    if (const ConfigField *list = root().field(section))
        for (const ConfigField &f : list->fields)
            record.insert(f.key, defaultOf(f));
    return record;
}

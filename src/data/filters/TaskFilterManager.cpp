/*
 * Keeps one set of filter settings per list context and saves them as JSON text in the user
 * defaults. The constructor loads the stored map through decode; settings() then answers from that
 * map or from the built-in default. A reset changes the map, signals the change and writes the
 * whole map back through encode. Decoding is all or nothing, so one unreadable entry leaves every
 * context on its default after start.
 */
#include "data/filters/TaskFilterManager.h"

#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <utility>

namespace {
// These names are the stored form. Renaming one makes decode refuse a map saved with the old name,
// and with it the settings of the other contexts.
constexpr std::array<std::pair<TaskFilterContext, const char *>, 7> contextNames{{
    {TaskFilterContext::Home, "home"},
    {TaskFilterContext::Tasks, "tasks"},
    {TaskFilterContext::ProjectDetail, "projectDetail"},
    {TaskFilterContext::AreaDetail, "areaDetail"},
    {TaskFilterContext::Inbox, "inbox"},
    {TaskFilterContext::Focus, "focus"},
    {TaskFilterContext::Archive, "archive"},
}};
} // namespace

QString taskFilterContextRawValue(TaskFilterContext context)
{
    for (const auto &[value, name] : contextNames)
        if (value == context)
            return QString::fromLatin1(name);
    // A context missing from the table gives a null string, which decode would not accept back.
    return {};
}

std::optional<TaskFilterContext> taskFilterContextFromRawValue(const QString &raw)
{
    for (const auto &[value, name] : contextNames)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

TaskFilterManager &TaskFilterManager::shared()
{
    // Created on the first call and never deleted, so it stays usable while other static objects
    // are destroyed at exit.
    static TaskFilterManager *instance = new TaskFilterManager;
    return *instance;
}

TaskFilterManager::TaskFilterManager(QObject *parent)
    : QObject(parent)
{
    // A settingsChanged sent from here reaches nobody, since nothing can be connected before the
    // constructor ends.
    loadSettings();
}

TaskFilterSettings TaskFilterManager::defaultSettings(TaskFilterContext context)
{
    // Starts from the struct's own defaults; the cases below set just what differs.
    TaskFilterSettings s;
    switch (context) {
    case TaskFilterContext::Home:
        s.showWaiting = false;
        s.showTodayOnly = true;
        break;
    case TaskFilterContext::Tasks:
    case TaskFilterContext::ProjectDetail:
    case TaskFilterContext::AreaDetail:
        break;
    case TaskFilterContext::Inbox:
        s.showSomeday = true;
        break;
    case TaskFilterContext::Focus:
        s.showWaiting = false;
        s.showFocusOnly = true;
        break;
    case TaskFilterContext::Archive:
        s.showNext = s.showTodo = s.showWaiting = false;
        s.showDone = s.showCancelled = true;
        break;
    }
    return s;
}

TaskFilterSettings TaskFilterManager::settings(TaskFilterContext context) const
{
    // A context absent from the map is not added to it, so it goes on following the built-in
    // default.
    return m_settingsPerContext.value(context, defaultSettings(context));
}

void TaskFilterManager::resetToDefaults(TaskFilterContext context)
{
    m_settingsPerContext.insert(context, defaultSettings(context));
    // The map is changed before the signal, so a directly connected slot reads the new settings,
    // while the defaults still hold the old text until saveSettings runs.
    Q_EMIT settingsChanged();
    saveSettings();
}

QByteArray TaskFilterManager::encode(const QMap<TaskFilterContext, TaskFilterSettings> &map)
{
    QJsonArray array;
    // QMap iterates in key order, so the pairs follow the enum's order: a map with Home and Inbox
    // gives ["home",{...},"inbox",{...}].
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        array.append(taskFilterContextRawValue(it.key()));
        array.append(it.value().toJson());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QMap<TaskFilterContext, TaskFilterSettings>> TaskFilterManager::decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    // An odd size means a context without settings. The check also keeps at(i + 1) below inside
    // the array.
    if (array.size() % 2 != 0)
        return std::nullopt;
    QMap<TaskFilterContext, TaskFilterSettings> map;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        if (!array.at(i).isString() || !array.at(i + 1).isObject())
            return std::nullopt;
        const auto context = taskFilterContextFromRawValue(array.at(i).toString());
        const auto settings = TaskFilterSettings::fromJson(array.at(i + 1).toObject());
        if (!context || !settings)
            return std::nullopt;
        // When a context appears twice, the later pair wins.
        map.insert(*context, *settings);
    }
    return map;
}

void TaskFilterManager::loadSettings()
{
    const QVariant stored = Defaults::standard().value(QString::fromLatin1(persistenceKey));
    if (!stored.isValid())
        return;
    // The map is kept as its JSON text.
    const QByteArray data = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    // When decoding fails the map stays as it was and the stored text is left alone until the next
    // save.
    if (const auto map = decode(data)) {
        m_settingsPerContext = *map;
        Q_EMIT settingsChanged();
    }
}

void TaskFilterManager::saveSettings()
{
    Defaults::standard().setValue(QString::fromLatin1(persistenceKey), QString::fromUtf8(encode(m_settingsPerContext)));
}

#include "moc_TaskFilterManager.cpp"

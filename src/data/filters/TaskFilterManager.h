#pragma once

#include "data/filters/TaskFilterSettings.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

// The fixed list contexts that keep filter settings of their own.
enum class TaskFilterContext { Home, Tasks, ProjectDetail, AreaDetail, Inbox, Focus, Archive };

QString taskFilterContextRawValue(TaskFilterContext context);
std::optional<TaskFilterContext> taskFilterContextFromRawValue(const QString &raw);

// One filter settings value per list context, each context falling back to
// its built-in default, kept in the user defaults under "TaskFilterSettings"
// as a flat JSON array of context, settings, context, settings... The map is
// read once when the manager is created; only resetToDefaults writes it.
// Main thread only.
class TaskFilterManager : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *persistenceKey = "TaskFilterSettings";

    static TaskFilterManager &shared();
    explicit TaskFilterManager(QObject *parent = nullptr);

    TaskFilterSettings settings(TaskFilterContext context) const;
    void resetToDefaults(TaskFilterContext context);
    static TaskFilterSettings defaultSettings(TaskFilterContext context);

    // The stored form of a map, and its reading (nothing when any part of it
    // is unreadable).
    static QByteArray encode(const QMap<TaskFilterContext, TaskFilterSettings> &map);
    static std::optional<QMap<TaskFilterContext, TaskFilterSettings>> decode(const QByteArray &data);

Q_SIGNALS:
    void settingsChanged();

private:
    void loadSettings();
    void saveSettings();

    QMap<TaskFilterContext, TaskFilterSettings> m_settingsPerContext;
};

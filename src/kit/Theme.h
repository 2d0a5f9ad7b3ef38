#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// A colour theme: a display name, a stable id, the colours by role and the
// light or dark appearance of the windows that show it. Themes are QObjects so
// that a theme can travel as the object of the "themeDidChange" notification.
class Theme : public QObject
{
    Q_OBJECT

public:
    enum class ColorScheme { Light, Dark };

    using QObject::QObject;

    virtual QString name() const = 0;
    virtual QString id() const = 0;

    virtual QColor background() const = 0;
    virtual QColor backgroundSecondary() const = 0;
    virtual QColor backgroundTertiary() const = 0;
    virtual QColor text() const = 0;
    virtual QColor textSecondary() const = 0;
    virtual QColor textTertiary() const = 0;
    virtual QColor accent() const = 0;
    virtual QColor divider() const = 0;

    virtual QColor gtdNext() const = 0;
    virtual QColor gtdTodo() const = 0;
    virtual QColor gtdWaiting() const = 0;
    virtual QColor gtdSomeday() const = 0;
    virtual QColor gtdDone() const = 0;
    virtual QColor gtdCancelled() const = 0;
    virtual QColor gtdProject() const = 0;

    virtual QColor statusOverdue() const = 0;
    virtual QColor statusDueToday() const = 0;
    virtual QColor statusDueSoon() const = 0;
    virtual QColor statusFocus() const = 0;
    virtual QColor statusSuccess() const = 0;
    virtual QColor statusError() const = 0;
    virtual QColor statusWarning() const = 0;

    virtual ColorScheme colorScheme() const = 0;

    // The colour of a state keyword in this theme (case-insensitive; CALL and
    // EMAIL count as TODO; anything else is the secondary text colour).
    QColor stateColor(const QString &state) const;
};

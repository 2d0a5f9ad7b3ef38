#include "areas/DashboardProject.h"

#include "data/GTDEffort.h"

#include <QRegularExpression>

qint64 DashboardProject::totalEffortMinutes() const
{
    qint64 total = 0;
    for (const DashboardTask &task : tasks) {
        if (task.state == u"DONE" || task.state == u"CANCELLED" || !task.effort)
            continue;
        total += GTDEffort::parseToMinutes(*task.effort).value_or(0);
    }
    return total;
}

QString DashboardProject::withoutCookie(const QString &title)
{
    static const QRegularExpression cookie(QStringLiteral(R"(\s*\[\d+/\d+\])"));
    QString text = title;
    return text.remove(cookie);
}

std::optional<QDateTime> DashboardProject::parseProjectDate(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QString text = value.toString();
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
    if (stamp.isValid() && stamp.timeSpec() != Qt::LocalTime)
        return stamp;
    const QDateTime minute = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (minute.isValid())
        return minute;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return day.startOfDay();
    return std::nullopt;
}

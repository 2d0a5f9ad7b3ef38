/*
 * Joins a task id and a project id into one string for a drag and takes it apart again on the
 * drop. The string is offered under the program's own type and as plain text, but fromOwnDrag()
 * reads only the former, and only from a drag started in this process.
 */
#include "kit/TaskDragText.h"

#include <QDropEvent>
#include <QMimeData>

QString TaskDragText::make(const QString &taskId, const QString &projectId)
{
    return taskId + QLatin1Char('|') + projectId;
}

QStringList TaskDragText::pieces(const QString &text)
{
    // Empty pieces are dropped, so "t1|" still yields a task id but no task and project pair.
    return text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

std::optional<QString> TaskDragText::taskId(const QString &text)
{
    const QStringList parts = pieces(text);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.first();
}

std::optional<std::pair<QString, QString>> TaskDragText::taskAndProject(const QString &text)
{
    const QStringList parts = pieces(text);
    if (parts.size() < 2)
        return std::nullopt;
    return std::make_pair(parts.at(0), parts.at(1));
}

QMimeData *TaskDragText::mimeData(const QString &taskId, const QString &projectId)
{
    auto *data = new QMimeData;
    const QString text = make(taskId, projectId);
    data->setData(QLatin1String(mimeType), text.toUtf8());
    data->setText(text);
    return data;
}

bool TaskDragText::isOwnTaskDrag(const QDropEvent *event)
{
    // A drag from another program has no source object in this process.
    return event && event->source() && event->mimeData() && event->mimeData()->hasFormat(QLatin1String(mimeType));
}

std::optional<QString> TaskDragText::fromOwnDrag(const QDropEvent *event)
{
    if (!isOwnTaskDrag(event))
        return std::nullopt;
    const QByteArray bytes = event->mimeData()->data(QLatin1String(mimeType));
    QString text = QString::fromUtf8(bytes);
    // Decoding replaces invalid bytes with a substitute character, so encoding the result again no
    // longer gives the same bytes.
    if (text.toUtf8() != bytes)
        return std::nullopt; // not UTF-8
    return text;
}

#pragma once

#include <QString>

#include <optional>

class QMimeData;
class QDropEvent;

// The text a dragged task carries between Tarsel's lists and boards: its
// task id, "|", and its project id (empty when it has none), with no
// escaping or terminator. It travels under a private MIME type beside plain
// text, and drop targets take it only from a drag this process started.
class TaskDragText
{
public:
    static constexpr const char *mimeType = "application/x-tarsel-task";

    static QString make(const QString &taskId, const QString &projectId);
    // The pieces between "|" that are not empty, in order.
    static QStringList pieces(const QString &text);
    // A board column's reading: the first non-empty piece.
    static std::optional<QString> taskId(const QString &text);
    // A list row's reading: the task id and project id, only when the text
    // has at least two non-empty pieces.
    static std::optional<std::pair<QString, QString>> taskAndProject(const QString &text);

    // Mime data for a drag of the task (the private type and plain text).
    static QMimeData *mimeData(const QString &taskId, const QString &projectId);
    // The drag text of a drop, only when the drag started in this process
    // and carries the private type.
    static std::optional<QString> fromOwnDrag(const QDropEvent *event);
    static bool isOwnTaskDrag(const QDropEvent *event);
};

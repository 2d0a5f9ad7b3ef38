#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The keyboard focus and the multiple selection over an area's project
// tasks. Every operation is given the task order (the tasks of every
// project as its row's filter keeps them, project by project) or the tasks
// the user can see (those of the open project rows); the class keeps only
// ids, so a reload never has to rebuild it.
class AreaSelection
{
public:
    enum Modifier { NoModifier = 0, Command = 1, Shift = 2 };
    using Modifiers = int;

    const QSet<QString> &selected() const { return m_selected; }
    const std::optional<QString> &anchor() const { return m_anchor; }
    const std::optional<QString> &focus() const { return m_focus; }
    bool isSelected(const QString &id) const { return m_selected.contains(id); }
    qsizetype count() const { return m_selected.size(); }

    void setFocus(const std::optional<QString> &id) { m_focus = id; }
    // Moves the focus by `direction` through `order`, held at both ends;
    // without a focus in the order a direction above 0 starts at the first
    // task and any other at the last. Nothing happens for an empty order.
    void moveFocus(const QStringList &order, qint64 direction);
    // The keyboard's selection of `id` (Space): Shift with an anchor adds
    // the range from the anchor; Command flips the task; otherwise the task
    // becomes the only one, or the selection empties when it already was.
    // The anchor moves to `id`.
    void toggleSelection(const QString &id, const QStringList &order, Modifiers modifiers);
    // A click on a task: Command flips the task and makes it the anchor;
    // Shift with an anchor adds the range from the anchor, which stays;
    // otherwise the task becomes the only one and the anchor.
    void click(const QString &id, const QStringList &order, Modifiers modifiers);
    void selectAll(const QStringList &visible);
    // Empties the selection and its anchor; the focus too when asked.
    void clear(bool alsoFocus);
    // Keeps only what the user can see: selected ids and the anchor outside
    // `visible` are dropped.
    void prune(const QStringList &visible);

    // The tasks a counted delete or copy acts on, in task order: the
    // selection when there is one, else `count` tasks from the focus on.
    QStringList countedTargets(const QStringList &order, qint64 count) const;
    // The tasks complete and archive act on: the selection in task order,
    // else the focused task.
    QStringList bulkTargets(const QStringList &order) const;
    // The selection in task order.
    QStringList selectedInOrder(const QStringList &order) const;

private:
    bool addRange(const QString &from, const QString &to, const QStringList &order);

    QSet<QString> m_selected;
    std::optional<QString> m_anchor;
    std::optional<QString> m_focus;
};

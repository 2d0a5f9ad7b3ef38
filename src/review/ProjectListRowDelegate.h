#pragma once

#include "data/ProjectItem.h"
#include "review/ProjectListItem.h"

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// A project row of the lists: a purple folder (a red warning when the
// project has no NEXT task), the title over the area and the counts of NEXT,
// TODO and WAITING tasks, the compact horizon badge and the STUCK pill. A
// double click opens the project's heading in the user's terminal editor.
class ProjectListRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Source = std::function<std::optional<ProjectListItem>(const QModelIndex &index)>;
    explicit ProjectListRowDelegate(Source source, QObject *parent = nullptr);

    struct CountLabel {
        QString symbol;
        QColor color;
        qint64 count = 0;
        bool operator==(const CountLabel &) const = default;
    };
    static QString symbol(const ProjectListItem &project);
    static QColor symbolColor(const ProjectListItem &project);
    // The counts that are at least 1, in the order NEXT, TODO, WAITING.
    static QList<CountLabel> countLabels(const ProjectListItem &project);
    static bool isStuck(const ProjectListItem &project)
    {
        return ProjectItem::isStuck(project.state, project.nextCount);
    }
    // Hands the project's file and line to the terminal editor; false (and
    // nothing done) when the project has no file.
    static bool openInEditor(const ProjectListItem &project);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    Source m_source;
};

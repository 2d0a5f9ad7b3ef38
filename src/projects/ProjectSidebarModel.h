#pragma once

#include "data/AreaOption.h"
#include "data/ProjectItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// The rows of the projects sidebar: per area group a header (icon, name,
// project count) and, while the group is open, its projects by title.
class ProjectSidebarModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Row {
        bool isHeader = false;
        QString areaKey;
        QString name;      // header: the area's name
        QString icon;      // header: emoji or symbol name
        int count = 0;     // header: projects in the group
        bool expanded = false;
        ProjectItem project; // project rows
    };

    using QAbstractListModel::QAbstractListModel;

    // Rebuilds the rows from the shown projects (already filtered), the
    // configured areas and the open groups.
    void rebuild(const QList<ProjectItem> &shown, const QList<AreaOption> &areas, const QSet<QString> &expanded);
    // The same from shown projects already in title order.
    void rebuildInTitleOrder(const QList<ProjectItem> &shownByTitle, const QList<AreaOption> &areas,
                             const QSet<QString> &expanded);
    // The same from the shown projects of a list the caller keeps: each
    // project is copied once, into its row.
    void rebuildInTitleOrder(const QList<const ProjectItem *> &shownByTitle, const QList<AreaOption> &areas,
                             const QSet<QString> &expanded);
    const QList<Row> &rows() const { return m_rows; }
    const Row &row(int index) const { return m_rows.at(index); }
    // The row of a project id, -1 when it is not shown.
    int rowOfProject(const QString &id) const;
    QStringList areaKeys() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Row> m_rows;
};

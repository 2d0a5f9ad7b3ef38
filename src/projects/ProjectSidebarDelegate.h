#pragma once

#include <QStyledItemDelegate>

#include <functional>

class ProjectSidebarModel;

// Paints the projects sidebar: area headers (chevron, icon, name in
// capitals, project count) and project rows (next-action dot, title, focus
// star, deadline, horizon and health badges, next/total counts). The
// sidebar's sizes are fixed; they do not follow the font scale.
class ProjectSidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using SelectedId = std::function<QString()>;
    ProjectSidebarDelegate(const ProjectSidebarModel *model, SelectedId selected, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintHeader(QPainter *p, const QStyleOptionViewItem &option, int row) const;
    void paintProject(QPainter *p, const QStyleOptionViewItem &option, int row) const;

    const ProjectSidebarModel *m_model;
    SelectedId m_selected;
};

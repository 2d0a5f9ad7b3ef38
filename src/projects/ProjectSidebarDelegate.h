#pragma once

#include <QHash>
#include <QList>
#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class ProjectSidebarModel;
class Theme;
struct ProjectItem;

// Paints the projects sidebar: area headers (chevron, icon, name in
// capitals, project count) and project rows (next-action dot, title, focus
// star, deadline, the capture's compact horizon badge and, for a project
// that is not healthy, its health badge with the help texts on hover,
// next/total counts). The
// sidebar's sizes are fixed; they do not follow the font scale.
class ProjectSidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using SelectedId = std::function<QString()>;
    ProjectSidebarDelegate(const ProjectSidebarModel *model, SelectedId selected, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where a row's horizon and health badges were last drawn, with their
    // help texts.
    struct BadgeArea {
        QRect rect;
        QString help;
    };
    QList<BadgeArea> badgeAreas(int row) const;

private:
    void paintHeader(QPainter *p, const QStyleOptionViewItem &option, int row) const;
    void paintProject(QPainter *p, const QStyleOptionViewItem &option, int row) const;

    // A text or glyph badge beside a project's title, or a badge widget's
    // picture with its help text.
    struct Badge {
        QString text;
        QString symbol;
        QColor color;
        QPixmap picture;
        QString help;
    };
    // A colour made readable on the row as drawn.
    using Ink = std::function<QColor(const QColor &)>;
    // The steps of a project row: its badges, its title line (the title,
    // focus star and badges in `line`) and its next/total counts.
    QList<Badge> projectBadges(const ProjectItem &project, const Theme &theme, qreal dpr) const;
    void paintTitleLine(QPainter *p, const Theme &theme, const ProjectItem &project, const QList<Badge> &badges,
                        bool selected, const Ink &ink, const QRect &line, int row) const;
    void paintCounts(QPainter *p, const Theme &theme, const ProjectItem &project, const Ink &ink,
                     const QRect &countsRect) const;

    QPixmap badgePicture(const QString &name, qreal dpr,
                         const std::function<std::unique_ptr<QWidget>()> &make) const;

    const ProjectSidebarModel *m_model;
    SelectedId m_selected;
    mutable QHash<QString, QPixmap> m_badgePictures;
    mutable QHash<int, QList<BadgeArea>> m_badgeAreas;
};

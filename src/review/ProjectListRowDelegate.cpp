/*
 * Draws one project as a list row and turns a double click into opening that project in the
 * editor. Painting and double clicks ask m_source for the project behind the index at that moment,
 * so the delegate holds no row data that could go stale. paint() fills the right side first: the
 * pill and then the badge move a shared `right` limit leftwards, and the title is elided to what
 * remains. sizeHint() repeats the margins and line heights that paint() uses, so the two have to
 * change together.
 */
#include "review/ProjectListRowDelegate.h"

#include "base/L.h"
#include "capture/HorizonBadge.h"
#include "data/GTDOps.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

ProjectListRowDelegate::ProjectListRowDelegate(Source source, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_source(std::move(source))
{
}

QString ProjectListRowDelegate::symbol(const ProjectListItem &project)
{
    // Asks isStuck() just as symbolColor() and the pill in paint() do, so the triangle, the red
    // and the pill appear together or not at all.
    return isStuck(project) ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("folder.fill");
}

QColor ProjectListRowDelegate::symbolColor(const ProjectListItem &project)
{
    return isStuck(project) ? NamedColor::red() : NamedColor::purple();
}

QList<ProjectListRowDelegate::CountLabel> ProjectListRowDelegate::countLabels(const ProjectListItem &project)
{
    QList<CountLabel> labels;
    if (project.nextCount >= 1)
        labels.append({QStringLiteral("bolt.fill"), NamedColor::yellow(), project.nextCount});
    if (project.todoCount >= 1)
        labels.append({QStringLiteral("circle"), NamedColor::blue(), project.todoCount});
    if (project.waitingCount >= 1)
        labels.append({QStringLiteral("clock"), NamedColor::orange(), project.waitingCount});
    return labels;
}

bool ProjectListRowDelegate::openInEditor(const ProjectListItem &project)
{
    if (project.file.isEmpty())
        return false;
    // The path goes to the editor as one argument, whatever it holds.
    GTDOps::shared().openInEditor(project.file, project.line);
    return true;
}

QSize ProjectListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // 24 is the 12 pixels paint() takes off above and below the content, and 4 is its gap between
    // the title and the caption line.
    return QSize(option.rect.width(), 24 + QFontMetrics(TextStyle::body()).height() + 4
                                          + QFontMetrics(TextStyle::caption()).height());
}

bool ProjectListRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    // The click counts as handled once the row has a project, even if openInEditor() returns false
    // for an empty file. Without a source or a project the base class gets the event.
    if (event->type() == QEvent::MouseButtonDblClick && m_source) {
        if (const auto project = m_source(index)) {
            openInEditor(*project);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void ProjectListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Calling an empty std::function throws, so a missing source is treated like a row without a
    // project: nothing is drawn. This return comes before save(), which keeps save() and restore()
    // paired.
    const auto project = m_source ? m_source(index) : std::nullopt;
    if (!project)
        return;
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The hover tint goes down first because everything after it is painted on top.
    if (option.state & QStyle::State_MouseOver) {
        QColor fill = NamedColor::secondary();
        fill.setAlphaF(0.15);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(option.rect), 8, 8);
    }
    const QRect inner = option.rect.adjusted(12, 12, -12, -12);
    painter->drawPixmap(QRect(inner.left(), inner.center().y() - 9, 18, 18),
                        SymbolIcon::pixmap(symbol(*project), symbolColor(*project), 18, dpr));
    // The limit for whatever is drawn next from the right. The pill and the badge each lower it by
    // their width and an 8-pixel gap.
    int right = inner.right();
    const QFontMetrics small(TextStyle::caption2());
    if (isStuck(*project)) {
        QFont bold = TextStyle::caption2();
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold);
        const QString stuck = L::Lists::stuck();
        // The 12 extra pixels give 6 on either side of the centred text. With `right` at 300 and a
        // text 40 wide, the pill starts at 248, is 52 wide, and `right` becomes 240.
        const QRect pill(right - boldMetrics.horizontalAdvance(stuck) - 12, inner.center().y() - boldMetrics.height() / 2 - 2,
                         boldMetrics.horizontalAdvance(stuck) + 12, boldMetrics.height() + 4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(NamedColor::red());
        painter->drawRoundedRect(pill, 4, 4);
        painter->setFont(bold);
        painter->setPen(Qt::white);
        painter->drawText(pill, Qt::AlignCenter, stuck);
        right = pill.left() - 8;
    }
    // Horizons from 3 to 5 get a badge; an unset one, or a 2, leaves `right` where it was.
    if (project->horizon && *project->horizon >= 3 && *project->horizon <= 5) {
        HorizonBadge badge(int(*project->horizon), HorizonBadge::BadgeSize::compact);
        // The badge is a temporary widget that is never shown, so the styling and layout that
        // showing would trigger are forced here. Otherwise adjustSize() could measure it before
        // they are applied.
        badge.ensurePolished();
        if (badge.layout())
            badge.layout()->activate();
        badge.adjustSize();
        badge.render(painter, QPoint(right - badge.width(), inner.center().y() - badge.height() / 2), QRegion(),
                     QWidget::DrawChildren | QWidget::DrawWindowBackground);
        right -= badge.width() + 8;
    }
    // Past the 18-pixel symbol and a 12-pixel gap; the title and the caption line both start here.
    const int left = inner.left() + 18 + 12;
    const QFontMetrics body(TextStyle::body());
    painter->setFont(TextStyle::body());
    painter->setPen(theme.text());
    painter->drawText(QRect(left, inner.top(), right - left, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(project->title, Qt::ElideRight, right - left));
    const QFontMetrics caption(TextStyle::caption());
    const int y = inner.top() + body.height() + 4;
    int x = left;
    if (!project->area.isEmpty()) {
        painter->setFont(TextStyle::caption());
        painter->setPen(theme.textSecondary());
        painter->drawText(QRect(x, y, right - x, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, project->area);
        x += caption.horizontalAdvance(project->area) + 8;
    }
    painter->setFont(TextStyle::caption2());
    // The glyph is 2 pixels smaller than the count's line height and centred on the caption line.
    // With heights of 14 and 16 it is 12 pixels large and sits 2 below `y`.
    for (const CountLabel &label : countLabels(*project)) {
        const int size = small.height() - 2;
        painter->drawPixmap(QRect(x, y + (caption.height() - size) / 2, size, size),
                            SymbolIcon::pixmap(label.symbol, label.color, size, dpr));
        x += size + 2;
        const QString count = QString::number(label.count);
        painter->setPen(label.color);
        painter->drawText(QRect(x, y, small.horizontalAdvance(count) + 1, caption.height()), Qt::AlignVCenter, count);
        x += small.horizontalAdvance(count) + 4;
    }
    painter->restore();
}

#include "moc_ProjectListRowDelegate.cpp"

/*
 * Paints and measures the rows of a two-level project tree. paint() picks a painter by row kind;
 * the project and task painters place the fixed parts from both edges inwards and give the title
 * what is left. While setReveal() is in force, sizeHint() deals out a limited number of pixels to
 * one project's child rows and paint() clips the row that is cut. Text colours go through
 * Contrast::readable() against the surface under them, so a painter that adds a tint must blend it
 * into that surface first.
 */
#include "areas/AreaProjectDelegate.h"

#include "areas/AreaProjectModel.h"
#include "base/L.h"
#include "data/GTDEffort.h"
#include "kit/DeadlineBadge.h"
#include "kit/SelectionFill.h"
#include "kit/EffortBadge.h"
#include "kit/GTDStateStyle.h"
#include "kit/Contrast.h"
#include "kit/ListRowPaint.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/OrgInlineText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Scales the alpha the colour already has instead of replacing it: at 0.15 an opaque colour ends
// at 0.15, a half-transparent one at 0.075.
QColor projectRowAlpha(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// `at` is the top left of a band `height` tall, and the glyph is centred in it: size 12 in a
// height of 30 starts 9 px down. The pixmap is asked for at the device's pixel ratio but drawn in
// logical pixels, which keeps it sharp on scaled screens.
void projectRowGlyph(QPainter *painter, const QString &symbol, const QColor &color, int size, const QPoint &at,
                     int height)
{
    const QPixmap pixmap = SymbolIcon::pixmap(symbol, color, size, painter->device()->devicePixelRatioF());
    painter->drawPixmap(at.x(), at.y() + (height - size) / 2, size, size, pixmap);
}

// The colour the rows of `widget`'s list lie on.
QColor projectRowBase(const QWidget *widget, const Theme &theme)
{
    const QColor base = ListRowPaint::listBase(widget);
    return base.isValid() ? base : theme.background();
}

// Draws text left-aligned from x, centred in the row; returns its width.
int projectRowText(QPainter *painter, const QString &text, const QFont &font, const QColor &color, int x,
                   const QRect &row, int maxWidth = -1)
{
    painter->setFont(font);
    painter->setPen(color);
    const QFontMetrics metrics(font);
    // A negative maxWidth means no limit, while 0 is a real limit. Callers that compute the room
    // left must therefore clamp it at 0, or a title without room would be drawn in full.
    const QString shown = maxWidth >= 0 ? metrics.elidedText(text, Qt::ElideRight, maxWidth) : text;
    const int width = metrics.horizontalAdvance(shown);
    // The rectangle is 2 px wider than the measured text; the returned width leaves that slack
    // out.
    painter->drawText(QRect(x, row.top(), width + 2, row.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    return width;
}

// A rounded label at the right edge ending at `right`, its tint laid on
// `surface`; returns its left. Its text is `color` as it reads on the tint.
int projectRowPill(QPainter *painter, const QString &text, const QFont &font, const QColor &tint, int right,
                   const QRect &row, const QColor &surface, const QString &symbol = {})
{
    const QFontMetrics metrics(font);
    // The width is the text plus 6 px on each side, plus 14 for a glyph. A text of 30 with a
    // symbol makes a pill of 56: the 10 px glyph starts 5 px in and the text 20 px in.
    const int glyph = symbol.isEmpty() ? 0 : 14;
    const int width = metrics.horizontalAdvance(text) + 12 + glyph;
    const int height = metrics.height() + 4;
    const QRect pill(right - width, row.top() + (row.height() - height) / 2, width, height);
    painter->setPen(Qt::NoPen);
    painter->setBrush(projectRowAlpha(tint, 0.15));
    painter->drawRoundedRect(pill, 4, 4);
    // The text lies on the tint, and the tint on the surface, so the contrast is worked out
    // against the two blended together.
    const QColor color = Contrast::readable(tint, Contrast::over(projectRowAlpha(tint, 0.15), surface));
    if (!symbol.isEmpty())
        projectRowGlyph(painter, symbol, color, 10, QPoint(pill.left() + 5, pill.top()), pill.height());
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(pill.adjusted(6 + glyph, 0, -6, 0), Qt::AlignCenter, text);
    return pill.left();
}

} // namespace

AreaProjectDelegate::AreaProjectDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// These rectangles expect the row as paintTask() gets it, already inset from the view's row.
// Painting and hit tests share them, so a change here moves both.
QRect AreaProjectDelegate::selectionMarkRect(const QRect &row)
{
    return QRect(row.left() + 12, row.top(), 20, row.height());
}

QRect AreaProjectDelegate::stateGlyphRect(const QRect &row, bool withMark)
{
    // With a mark the glyph starts 8 px after the mark's area (12 + 20 + 8 = 40); without one it
    // takes the mark's place at 12.
    return QRect(row.left() + (withMark ? 40 : 12), row.top(), 18, row.height());
}

QRect AreaProjectDelegate::chevronRect(const QRect &row)
{
    return QRect(row.left() + 8, row.top(), 24, row.height());
}

QRect AreaProjectDelegate::filterPillRect(const QRect &row)
{
    // A fixed area that starts 4 px before the pill drawn by paintFilterBar(), so it does not
    // depend on the filter's name.
    return QRect(row.left() + 36, row.top(), 120, row.height());
}

// Ignores any reveal in progress: sizeHint() cuts this height down, and the list sums it to learn
// how far a project unfolds. Both need the uncut value.
int AreaProjectDelegate::fullHeight(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    using K = AreaProjectModel::RowKind;
    switch (K(index.data(AreaProjectModel::KindRole).toInt())) {
    // The minimum holds for small fonts and the row grows with larger ones: a font 16 px high
    // gives 40, one 24 px high gives 44.
    case K::project: return std::max(40, QFontMetrics(TextStyle::scaled(14)).height() + 20);
    case K::filterBar: return 26;
    case K::task: return std::max(30, QFontMetrics(TextStyle::scaled(12)).height() + 14);
    case K::addTask: return 40;
    }
    return 30;
}

// Stores the values and nothing more. The caller has to emit sizeHintChanged() afterwards, or the
// view keeps the heights it measured before.
void AreaProjectDelegate::setReveal(int projectRow, int pixels)
{
    m_revealRow = projectRow;
    m_revealPixels = pixels;
}

QSize AreaProjectDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int full = fullHeight(option, index);
    const QModelIndex parent = index.parent();
    // Only children of the revealed project are cut. Headers have no valid parent, and rows of
    // other projects keep their full height.
    if (m_revealRow < 0 || !parent.isValid() || parent.row() != m_revealRow)
        return QSize(option.rect.width(), full);
    // The rows above this one take their share of the revealed pixels first.
    int above = 0;
    for (int row = 0; row < index.row(); ++row)
        above += fullHeight(option, index.siblingAtRow(row));
    // With 50 px revealed over rows of 26, 30 and 30, the first gets 26, the second the remaining
    // 24, and the third 50 - 56 = -6, which is clamped to 0.
    return QSize(option.rect.width(), std::clamp(m_revealPixels - above, 0, full));
}

void AreaProjectDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using K = AreaProjectModel::RowKind;
    // The painters below cast the model statically, so its type has to be checked here first. With
    // another model nothing is drawn.
    const auto *model = qobject_cast<const AreaProjectModel *>(index.model());
    if (!model)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A row cut by an opening or closing project is drawn whole and clipped.
    QStyleOptionViewItem whole(option);
    // When no reveal runs, m_revealRow is -1 and matches no valid parent. The row painters centre
    // their parts in the height, so with the cut height the text would slide upwards as the row
    // shrinks. The full height keeps it still, and the clip, intersected with the one already set,
    // hides the rest.
    if (index.parent().isValid() && index.parent().row() == m_revealRow) {
        whole.rect.setHeight(fullHeight(option, index));
        painter->setClipRect(option.rect, Qt::IntersectClip);
    }
    const QStyleOptionViewItem &opt = whole;
    switch (model->kind(index)) {
    case K::project: paintProject(painter, option, index); break;
    case K::filterBar: paintFilterBar(painter, opt, index); break;
    case K::task: {
        TaskLook look;
        look.selected = index.data(AreaProjectModel::SelectedRole).toBool();
        look.focused = index.data(AreaProjectModel::FocusedRole).toBool();
        look.hovered = opt.state.testFlag(QStyle::State_MouseOver);
        look.showPencil = look.hovered && m_selectedCount == 0;
        // The list's mouse handlers apply the same inset of 4 and 1 before they test where a click
        // fell; the two must stay equal.
        paintTask(painter, opt.rect.adjusted(4, 1, -4, -1), *model->task(index), look, opt.widget);
        break;
    }
    case K::addTask: paintAddTask(painter, opt, index); break;
    }
    // Also drops the clip set above, which would otherwise cut the rows painted next.
    painter->restore();
}

void AreaProjectDelegate::paintProject(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const auto *model = static_cast<const AreaProjectModel *>(index.model());
    const DashboardProject &project = *model->project(index);
    const QRect row = option.rect;
    QColor surface = projectRowBase(option.widget, theme);
    // The hover tint becomes part of what the text lies on, so it is blended into `surface` before
    // ink() is first used. ink() holds a reference to `surface` and sees the result.
    if (option.state.testFlag(QStyle::State_MouseOver)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(projectRowAlpha(theme.textSecondary(), 0.08));
        painter->drawRect(row);
        surface = Contrast::over(projectRowAlpha(theme.textSecondary(), 0.08), surface);
    }
    // The figures' colours as they read on the row.
    const auto ink = [&surface](const QColor &color) { return Contrast::readable(color, surface); };
    // The line sits at the top of each project except the first, so none is drawn at the head of
    // the list.
    if (index.row() > 0) {
        painter->setPen(theme.divider());
        painter->drawLine(row.left() + 12, row.top(), row.right() - 12, row.top());
    }
    const bool open = option.state.testFlag(QStyle::State_Open);
    int x = row.left() + 12;
    projectRowGlyph(painter, open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                    theme.textSecondary(), 12, QPoint(x + 2, row.top()), row.height());
    // In a row starting at 0 the title begins at 38 (12 + 16 + 10), or at 60 behind a focus star,
    // which adds 12 + 10.
    x += 16 + 10;
    if (project.isFocus) {
        projectRowGlyph(painter, QStringLiteral("star.fill"), NamedColor::yellow(), 12, QPoint(x, row.top()),
                        row.height());
        x += 12 + 10;
    }

    // The right-hand figures first, so the title is cut before them.
    int right = row.right() - 12;
    // The style hint lets Qt choose another fixed-pitch font when the named family is not found.
    const QFont mono = [] {
        QFont font = TextStyle::scaled(11);
        font.setFamilies({QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
        return font;
    }();
    const QString counts = QStringLiteral("[%1/%2]").arg(project.doneCount).arg(project.taskCount);
    const int countsWidth = QFontMetrics(mono).horizontalAdvance(counts);
    // `right` is moved to a figure's left edge before the figure is drawn there, so each one ends
    // where the previous began. In a row 300 wide it starts at 287; counts 40 wide take it to 247.
    right -= countsWidth;
    projectRowText(painter, counts, mono, ink(theme.textSecondary()), right, row);
    // A figure of zero is left out and takes no room, here and for the effort below.
    if (project.completedThisWeek >= 1) {
        const QString done = QString::number(project.completedThisWeek) + QStringLiteral("↑");
        const QFont font = TextStyle::scaled(12);
        right -= QFontMetrics(font).horizontalAdvance(done) + 10;
        projectRowText(painter, done, font, ink(NamedColor::green()), right, row);
    }
    const qint64 effort = project.totalEffortMinutes();
    if (effort >= 1) {
        const QString text = GTDEffort::formatMinutesDisplay(effort);
        const QFont font = TextStyle::scaled(12);
        right -= QFontMetrics(font).horizontalAdvance(text) + 10;
        projectRowText(painter, text, font, ink(NamedColor::blue()), right, row);
        // The 11 px clock gets 14 px, which leaves 3 between it and the effort text.
        right -= 14;
        projectRowGlyph(painter, QStringLiteral("clock"), NamedColor::blue(), 11, QPoint(right, row.top()),
                        row.height());
    }
    // With `right` at 247 and x at 38 the title may be 199 wide and is elided beyond that. The
    // clamp at 0 matters in a narrow row, where a negative limit would switch the eliding off and
    // run the title over the figures.
    projectRowText(painter, OrgInlineText::shown(project.title), TextStyle::scaled(14, QFont::Medium), theme.text(), x, row,
                   std::max(0, right - 10 - x));
}

void AreaProjectDelegate::paintAddTask(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // The capture field at rest, as it looks before a click opens it; the
    // field itself is made only for the project being typed into.
    const auto *model = static_cast<const AreaProjectModel *>(index.model());
    const DashboardProject *project = model->project(index);
    if (!project)
        return;
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const QRect row = addTaskRestRect(option.rect);
    projectRowGlyph(painter, QStringLiteral("plus.circle"), theme.accent(), 16, row.topLeft(), row.height());
    // The placeholder takes the view's own font; the painter's serves only when the option carries
    // no widget.
    const QFont font = option.widget ? option.widget->font() : painter->font();
    // The text starts 22 px in, after the 16 px glyph and a gap of 6, and its width limit is
    // reduced by the same 22. A change to one needs the other.
    projectRowText(painter, L::format(QStringLiteral("areas.addTaskToProject"), {OrgInlineText::shown(project->title)}), font,
                   Contrast::readable(NamedColor::secondary(), projectRowBase(option.widget, theme)), row.left() + 16 + 6,
                   row, row.width() - 22);
}

QRect AreaProjectDelegate::addTaskRestRect(const QRect &row)
{
    // The capture field's margins (12 across, 8 down) and its button's own.
    return row.adjusted(15, 8, -15, -8);
}

void AreaProjectDelegate::paintFilterBar(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const auto *model = static_cast<const AreaProjectModel *>(index.model());
    const DashboardProject &project = *model->project(index);
    const AreaTaskFilter filter = model->filter(project.id);
    const bool all = filter == AreaTaskFilter::all;
    // The tint is translucent and is used twice: as the pill's fill, and blended over the list's
    // base to find a readable colour for the name.
    const QColor tint = all ? projectRowAlpha(theme.textSecondary(), 0.10) : projectRowAlpha(NamedColor::blue(), 0.15);
    const QColor base = projectRowBase(option.widget, theme);
    // The filter's name in grey or blue as it reads on the pill's tint.
    const QColor color = Contrast::readable(all ? theme.textSecondary() : NamedColor::blue(), Contrast::over(tint, base));
    QFont font = painter->font();
    font.setPixelSize(11);
    const QString name = AreaTaskFilters::rawValue(filter);
    const QFontMetrics metrics(font);
    const QRect row = option.rect;
    // The 25 px beyond the name are 6 before the 9 px glyph, 4 after it and 6 at the end. The text
    // rectangle below starts 19 px in for that reason.
    const int width = metrics.horizontalAdvance(name) + 12 + 13;
    const QRect pill(row.left() + 40, row.top() + (row.height() - metrics.height() - 6) / 2, width,
                     metrics.height() + 6);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(pill, 4, 4);
    projectRowGlyph(painter, QStringLiteral("line.3.horizontal.decrease.circle"), color, 9, QPoint(pill.left() + 6, pill.top()),
                    pill.height());
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(pill.adjusted(19, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
    // The count appears only when a filter is set: 3/8 says that three of the project's eight
    // tasks are shown. It stands beside the pill, so its contrast is taken against the bare list
    // and not the tint.
    if (!all) {
        const QString count = QStringLiteral("%1/%2").arg(model->shownTasks(model->projectRow(index)).size())
                                  .arg(AreaTaskFilters::everyTask(project).size());
        painter->setPen(Contrast::readable(theme.textSecondary(), base));
        painter->drawText(QRect(pill.right() + 8, row.top(), 80, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          count);
    }
}

void AreaProjectDelegate::paintTask(QPainter *painter, const QRect &row, const DashboardTask &task,
                                    const TaskLook &look, const QWidget *widget)
{
    const Theme &theme = ThemeAwareView::themeFor(widget);
    // One fill is chosen, with selection before focus and focus before hover. The outline depends
    // on focus alone, so a task both selected and focused shows the selection's fill inside a blue
    // border.
    QColor background = Qt::transparent;
    if (look.selected)
        background = SelectionFill::of(theme);
    else if (look.focused)
        background = projectRowAlpha(NamedColor::blue(), 0.20);
    else if (look.hovered)
        background = projectRowAlpha(theme.textSecondary(), 0.15 * 0.5);
    painter->setBrush(background);
    painter->setPen(look.focused ? QPen(NamedColor::blue(), 1) : QPen(Qt::NoPen));
    // The half-pixel inset puts the 1 px border on whole pixels and keeps it inside the row.
    painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // Badge, pills and title are all judged against this colour, so it has to include the row's
    // own fill.
    const QColor surface = Contrast::over(background, projectRowBase(widget, theme));

    const bool done = task.state == u"DONE";
    // An unselected mark is drawn at 0.3 of its strength until the row is hovered. Rows without a
    // mark skip it, and stateGlyphRect() moves the state glyph into the freed place.
    if (look.withMark) {
        const QRect mark = selectionMarkRect(row);
        if (look.selected)
            projectRowGlyph(painter, QStringLiteral("checkmark.circle.fill"), NamedColor::green(), 14,
                            QPoint(mark.left() + 3, mark.top()), mark.height());
        else
            projectRowGlyph(painter, QStringLiteral("circle"),
                            look.hovered ? theme.textSecondary() : projectRowAlpha(theme.textSecondary(), 0.3), 14,
                            QPoint(mark.left() + 3, mark.top()), mark.height());
    }
    const GTDStateStyle style = GTDStateStyle::forState(task.state);
    const QRect glyph = stateGlyphRect(row, look.withMark);
    projectRowGlyph(painter, done ? style.filledIcon : style.icon, style.color(theme), look.glyphSize,
                    QPoint(glyph.left() + 2, glyph.top()), glyph.height());
    int x = glyph.right() + 8;

    // The state keyword as a small badge.
    QFont badgeFont = TextStyle::scaled(9, QFont::DemiBold);
    // A state whose style has no label keeps its keyword as written; the others are put in upper
    // case.
    const QString keyword = style.label.isEmpty() ? task.state : task.state.toUpper();
    const QFontMetrics badgeMetrics(badgeFont);
    // The badge adds 5 px on each side of the keyword and 2 above and below: a keyword 30 wide
    // gives a badge of 40.
    const QRect badge(x, row.top() + (row.height() - badgeMetrics.height() - 4) / 2,
                      badgeMetrics.horizontalAdvance(keyword) + 10, badgeMetrics.height() + 4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(projectRowAlpha(style.color(theme), 0.15));
    painter->drawRoundedRect(badge, 3, 3);
    painter->setFont(badgeFont);
    painter->setPen(Contrast::readable(style.color(theme), Contrast::over(projectRowAlpha(style.color(theme), 0.15), surface)));
    painter->drawText(badge, Qt::AlignCenter, keyword);
    x = badge.right() + 8;

    // From here parts are placed from the right edge inwards: pencil, deadline, effort. The title
    // then gets the room between the badge and the last of them.
    int right = row.right() - 12;
    if (look.showPencil) {
        // The pencil takes 19 px with its gap, so the pills shift left by that much while it
        // shows.
        right -= 11;
        projectRowGlyph(painter, QStringLiteral("pencil"), theme.textSecondary(), 11, QPoint(right, row.top()),
                        row.height());
        right -= 8;
    }
    // Read once, so that the deadline's colour, text and warning sign are judged at the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    if (task.deadline && !done && task.state != u"CANCELLED") {
        const QColor color = DeadlineBadge::color(theme, *task.deadline, now);
        // projectRowPill() returns its left edge, and 6 px of gap come off that: a pill 56 wide
        // ending at 287 leaves `right` at 225 for the next part.
        right = projectRowPill(painter, DeadlineBadge::text(*task.deadline, false, now), TextStyle::scaled(10), color,
                               right, row, surface,
                               DeadlineBadge::showsWarning(*task.deadline, now)
                                   ? QStringLiteral("exclamationmark.triangle.fill")
                                   : QString())
                - 6;
    }
    // Effort is shown only on rows with a mark.
    if (task.effort && look.withMark)
        right = projectRowPill(painter, EffortBadge::displayText(*task.effort), TextStyle::scaled(10), theme.accent(),
                               right, row, surface, QStringLiteral("clock"))
                - 6;

    QFont title = TextStyle::scaled(look.titleSize);
    title.setStrikeOut(done);
    // As with a project's title, the limit is held at 0 or more so that a row without room elides
    // the text.
    projectRowText(painter, OrgInlineText::shown(task.title), title,
                   Contrast::readable(done ? theme.textSecondary() : theme.text(), surface), x, row,
                   std::max(0, right - 6 - x));
}

#include "moc_AreaProjectDelegate.cpp"

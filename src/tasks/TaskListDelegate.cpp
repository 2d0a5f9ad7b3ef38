/*
 * Measures and paints the two kinds of row in the task list, group headers and tasks, reading both
 * from the model by row number. Painting works inwards from both edges: an x moves right past what
 * is drawn at the left, a right edge moves left past the badges, and the elided title or name gets
 * what remains. The row's fill is settled first, because the text colours are adjusted to the
 * surface they lie on. The gaps that sizeHint adds to a row's height are taken off again when
 * painting, so the two must change together.
 */
#include "tasks/TaskListDelegate.h"

#include "data/TaskItem.h"
#include "kit/AreaLabel.h"
#include "kit/DeadlineBadge.h"
#include "kit/SelectionFill.h"
#include "kit/FontScaleManager.h"
#include "kit/Contrast.h"
#include "kit/GTDStateBadge.h"
#include "kit/GTDStateStyle.h"
#include "kit/ListRowPaint.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "tasks/TaskListModel.h"
#include "tasks/TaskListQuery.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int headerPadV = 10;
constexpr int headerPadH = 12;
constexpr int rowPadV = 8;
constexpr int rowPadH = 12;
// An unpainted strip under each task row: sizeHint adds it, and paintTask and stateIconRect
// subtract it.
constexpr int rowGap = 2;
constexpr int stateIconSize = 16;

// Scales the alpha the colour already has: 0.5 with an opacity of 0.2 becomes 0.1.
QColor listAlpha(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Falls back to the filled variant only if the plain symbol is not bundled and the filled one is;
// otherwise the name is passed on unchanged.
QString drawableSymbol(const QString &name)
{
    if (SymbolIcon::isBundled(name) || !SymbolIcon::isBundled(name + QStringLiteral(".fill")))
        return name;
    return name + QStringLiteral(".fill");
}

// Draws a glyph centred vertically at x; returns the x after it.
int drawGlyph(QPainter *p, int x, const QRect &rect, const QString &symbol, const QColor &color, int size)
{
    // The pixmap is made for the device's pixel ratio, so glyphs stay sharp on high-density
    // screens.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    p->drawPixmap(QRect(x, rect.center().y() - size / 2 + 1, size, size),
                  SymbolIcon::pixmap(drawableSymbol(symbol), color, size, dpr));
    return x + size;
}

// Draws `text` in `color` made readable (4.5:1) on the `surface` it lies on;
// returns the x after it.
int drawText(QPainter *p, int x, int right, const QRect &rect, const QFont &font, const QColor &color,
             const QColor &surface, const QString &text, bool strike = false)
{
    // With no room left nothing is drawn and x comes back unchanged, so callers need no check of
    // their own.
    if (right <= x)
        return x;
    QFont f = font;
    f.setStrikeOut(strike);
    p->setFont(f);
    p->setPen(Contrast::readable(color, surface));
    const QFontMetrics metrics(f);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, right - x);
    p->drawText(QRect(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    // The elided text is measured, so the next item follows what is really visible.
    return x + metrics.horizontalAdvance(shown);
}

// The width a glyph-and-text badge takes.
int badgeWidth(const QFont &font, const QString &text, int glyph)
{
    // The 3 is the gap between glyph and text; with a 12 pixel glyph the text starts at 15, the
    // offset paintTrailingBadges uses.
    return glyph + 3 + QFontMetrics(font).horizontalAdvance(text);
}

// The colour the list's rows are drawn on.
QColor listBase(const QStyleOptionViewItem &option, const Theme &theme)
{
    const QColor base = ListRowPaint::listBase(option.widget);
    return base.isValid() ? base : theme.background();
}

QColor miniStateColor(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return NamedColor::green();
    if (state == QLatin1String("TODO"))
        return NamedColor::blue();
    if (state == QLatin1String("WAITING"))
        return NamedColor::orange();
    // Any state not named above gets purple; among the header's four counts that is SOMEDAY.
    return NamedColor::purple();
}
} // namespace

// The model is not owned and must outlive the delegate. The selection's callbacks may be empty;
// they are asked at each paint, so no state is copied here.
TaskListDelegate::TaskListDelegate(const TaskListModel *model, Selection selection, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_selection(std::move(selection))
{
}

QRect TaskListDelegate::stateIconRect(const QRect &rowRect)
{
    // Has to match where paintTask and paintStateBadge put the icon, with the same indent and
    // padding. For a row 36 high the body is 34, so the icon starts 9 below the top.
    const int left = rowRect.left() + rowIndent + rowPadH;
    const int bodyHeight = rowRect.height() - rowGap;
    return QRect(left, rowRect.top() + (bodyHeight - stateIconSize) / 2, stateIconSize, stateIconSize);
}

QSize TaskListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Asked for every row the list lays out: the line heights are measured
    // once for the font and its scale, not once a row.
    const double scale = FontScaleManager::shared().scale();
    const QFont font = QApplication::font();
    if (scale != m_metricsScale || font != m_metricsFont) {
        m_metricsScale = scale;
        m_metricsFont = font;
        m_headerLine = qMax(QFontMetrics(TextStyle::scaled(14, QFont::DemiBold)).height(), 16);
        // At small font scales the icon and not the text decides the line height.
        m_taskLine = qMax(QFontMetrics(TextStyle::scaled(14)).height(), stateIconSize + 2);
    }
    // Before the list has a width, 600 stands in so that the hint is usable.
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    // The first header has no gap above it. With a line of 20 it is 44 high (20 padding, 20 line,
    // 4 below); later headers add groupGap.
    if (m_model->row(index.row()).kind == TaskListModel::Kind::header)
        return QSize(width, (index.row() == 0 ? 0 : groupGap) + headerPadV * 2 + m_headerLine + 4);
    return QSize(width, rowPadV * 2 + m_taskLine + rowGap);
}

void TaskListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Saved and restored so that pens, brushes and hints do not leak into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    if (m_model->row(index.row()).kind == TaskListModel::Kind::header)
        paintHeader(p, option, index.row());
    else
        paintTask(p, option, index.row());
    p->restore();
}

void TaskListDelegate::paintHeader(QPainter *p, const QStyleOptionViewItem &option, int row) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const TaskListModel::Row &r = m_model->row(row);
    const TaskGroup &group = m_model->groups().at(r.group);
    // Takes off the gap above and the 4 below that sizeHint added.
    QRect rect = option.rect.adjusted(0, row == 0 ? 0 : groupGap, 0, -4);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QColor fill = hovered ? listAlpha(theme.textSecondary(), 0.14) : theme.backgroundSecondary();
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(rect), 8, 8);
    // The hover fill is translucent, so text contrast is worked out against the fill laid over the
    // list's colour.
    const QColor surface = Contrast::over(fill, listBase(option, theme));

    const QRect line = rect.adjusted(headerPadH, 0, -headerPadH, 0);
    int x = line.left();
    const bool collapsed = m_model->isCollapsed(r.group);
    drawGlyph(p, x, line, collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
              theme.textSecondary(), 12);
    x += 12 + 10;
    x = drawGlyph(p, x, line, group.icon, group.isProject() ? NamedColor::purple() : NamedColor::blue(), 14) + 10;

    // The state counts at the right edge, NEXT to SOMEDAY (counted with
    // the groups, not on every paint).
    const QStringList &states = TaskListQuery::openStates();
    // The counts and openStates share one order; index i must mean the same state in both.
    const std::array<int, 4> &counts = group.openCounts;
    const QFont miniFont = TextStyle::scaled(11, QFont::Medium);
    const QFontMetrics miniMetrics(miniFont);
    int right = line.right();
    // Drawn from the right edge leftwards, so SOMEDAY comes first and NEXT ends up leftmost; a
    // zero takes no room. With right at 400 and digits 7 wide, the count is 15 wide and starts at
    // 385, and the next one ends at 379.
    for (int i = 3; i >= 0; --i) {
        if (counts[size_t(i)] == 0)
            continue;
        const QString text = QString::number(counts[size_t(i)]);
        const int w = 6 + 2 + miniMetrics.horizontalAdvance(text);
        const int left = right - w;
        const QColor color = miniStateColor(states.at(i));
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawEllipse(QRectF(left, line.center().y() - 2, 6, 6));
        p->setFont(miniFont);
        p->setPen(Contrast::readable(color, surface));
        p->drawText(QRect(left + 8, line.top(), w - 8, line.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        right = left - 6;
    }

    const QFont nameFont = TextStyle::scaled(14, QFont::DemiBold);
    const QFont countFont = TextStyle::scaled(12);
    const QString count = QStringLiteral("(%1)").arg(group.tasks.size());
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    // Room for the task count is set aside before the name is elided: the 20 is 10 between name
    // and count and 10 before the state counts.
    x = drawText(p, x, right - countWidth - 20, line, nameFont, theme.text(), surface, OrgInlineText::shown(group.name)) + 10;
    drawText(p, x, right, line, countFont, theme.textSecondary(), surface, count);
}

void TaskListDelegate::paintTask(QPainter *p, const QStyleOptionViewItem &option, int row) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    // paint sends only rows that are not headers here, so the model must have a task for this row.
    const TaskItem &task = *m_model->task(row);
    const QRect rect = option.rect.adjusted(rowIndent, 0, 0, -rowGap);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QColor surface = paintTaskFill(p, option, theme, task, rect);

    const QRect line = rect.adjusted(rowPadH, 0, -rowPadH, 0);
    const bool done = task.state == QLatin1String("DONE");
    int x = paintStateBadge(p, theme, task, line, surface);
    if (task.isFocus)
        x = drawGlyph(p, x, line, QStringLiteral("star.fill"), theme.statusFocus(), 12) + 10;

    // Right side first: pencil, deadline, location.
    int right = line.right();
    // The pencil takes 22 pixels only under the mouse, so the badges move left by that much on
    // hover.
    if (hovered) {
        drawGlyph(p, right - 12, line, QStringLiteral("pencil"), theme.textSecondary(), 12);
        right -= 12 + 10;
    }
    // The title is drawn last because its width is what the state badge, the star and the trailing
    // badges leave over.
    right = paintTrailingBadges(p, theme, task, line, x, right, surface);
    drawText(p, x, right, line, TextStyle::scaled(14), done ? theme.textSecondary() : theme.text(), surface,
             OrgInlineText::shown(task.title), done);

    // The drop marker lies on the row's bottom edge: a dot from 8 to 14, then a bar that stops 8
    // short of the right side, both centred on the same y.
    if (m_selection.dropTargetRow && m_selection.dropTargetRow() == row) {
        const int y = rect.bottom();
        p->setPen(Qt::NoPen);
        p->setBrush(theme.accent());
        p->drawEllipse(QRectF(rect.left() + 8, y - 3, 6, 6));
        p->drawRect(QRectF(rect.left() + 14, y - 1, rect.width() - 22, 2));
    }
}

QColor TaskListDelegate::paintTaskFill(QPainter *p, const QStyleOptionViewItem &option, const Theme &theme,
                                       const TaskItem &task, const QRect &rect) const
{
    const bool hovered = option.state & QStyle::State_MouseOver;
    const auto cursor = m_selection.cursor ? m_selection.cursor() : std::nullopt;
    // A task without an id matches neither cursor nor selection; otherwise an empty id could light
    // up several rows together.
    const bool isCursor = cursor && !task.taskId.isEmpty() && *cursor == task.taskId;
    const bool inSelection = m_selection.selected && m_selection.selected().contains(task.taskId) && !task.taskId.isEmpty();
    QColor fill;
    // The cursor's fill wins over the selection's, and that over hover.
    if (isCursor)
        fill = SelectionFill::of(theme);
    else if (inSelection)
        fill = listAlpha(theme.accent(), 0.12);
    else if (hovered)
        fill = listAlpha(theme.textSecondary(), 0.1);
    p->setPen(Qt::NoPen);
    if (fill.isValid()) {
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(rect), 6, 6);
    }
    // Drawn whichever fill won, so a selected task under the cursor still shows that it is
    // selected.
    if (inSelection) {
        p->setBrush(theme.accent());
        p->drawRoundedRect(QRectF(rect.left(), rect.top() + 4, 3, rect.height() - 8), 1.5, 1.5);
    }
    const QColor base = listBase(option, theme);
    // Callers get the colour that really lies behind the text, not the translucent fill.
    return fill.isValid() ? Contrast::over(fill, base) : base;
}

int TaskListDelegate::paintStateBadge(QPainter *p, const Theme &theme, const TaskItem &task, const QRect &line,
                                      const QColor &surface) const
{
    const bool done = task.state == QLatin1String("DONE");
    const GTDStateStyle style = GTDStateStyle::forState(task.state);
    const QColor stateColor = style.color(theme);
    int x = line.left();
    drawGlyph(p, x, line, done ? style.filledIcon : style.icon, stateColor, stateIconSize);
    x += stateIconSize + 10;

    // The compact state badge.
    const GTDStateBadge::Metrics m = GTDStateBadge::metrics(GTDStateBadge::BadgeSize::Compact);
    QFont badgeFont = TextStyle::scaled(m.fontSize + 1, QFont::DemiBold);
    const QFontMetrics badgeMetrics(badgeFont);
    const QString stateName = GTDStateStyle::localizedStateName(style.label);
    const int bw = badgeMetrics.horizontalAdvance(stateName) + 2 * int(m.horizontalPadding) + 2;
    const int bh = badgeMetrics.height() + 2 * int(m.verticalPadding);
    const QRect badge(x, line.center().y() - bh / 2 + 1, bw, bh);
    p->setPen(Qt::NoPen);
    p->setBrush(listAlpha(stateColor, 0.2));
    p->drawRoundedRect(QRectF(badge), 4, 4);
    p->setFont(badgeFont);
    // The badge's own fill is translucent too, so it is laid over the row's surface before the
    // text colour is chosen.
    p->setPen(Contrast::readable(stateColor, Contrast::over(listAlpha(stateColor, 0.2), surface)));
    p->drawText(badge, Qt::AlignCenter, stateName);
    // right() is the badge's last pixel: a badge at 50 and 40 wide ends at 89, and the next item
    // starts at 99.
    return badge.right() + 10;
}

int TaskListDelegate::paintTrailingBadges(QPainter *p, const Theme &theme, const TaskItem &task, const QRect &line,
                                          int left, int right, const QColor &surface) const
{
    const bool done = task.state == QLatin1String("DONE");
    const QFont smallFont = TextStyle::scaled(11, QFont::Medium);
    // One reading of the clock serves text, colour and symbol, so they cannot disagree within a
    // paint.
    const QDateTime now = QDateTime::currentDateTime();
    if (task.deadline && !done && task.state != QLatin1String("CANCELLED")) {
        const QString text = DeadlineBadge::text(*task.deadline, false, now);
        const QColor color = DeadlineBadge::color(theme, *task.deadline, now);
        const QString symbol = DeadlineBadge::showsWarning(*task.deadline, now)
            ? QStringLiteral("exclamationmark.triangle.fill")
            : QStringLiteral("calendar.badge.exclamationmark");
        // With right at 400 and text 60 wide, w is 75: the glyph goes to 325, the text to 340, and
        // the next badge must end at 315. The extra pixel given to drawText keeps a text that fits
        // exactly from being elided.
        const int w = badgeWidth(smallFont, text, 12);
        drawGlyph(p, right - w, line, symbol, color, 12);
        drawText(p, right - w + 15, right + 1, line, smallFont, color, surface, text);
        right -= w + 10;
    }
    QString location;
    QString locationSymbol;
    QColor locationColor;
    // The project wins; the area is shown only for a task without one.
    if (!task.project.isEmpty()) {
        location = OrgInlineText::shown(task.project);
        locationSymbol = QStringLiteral("folder");
        locationColor = theme.textSecondary();
    } else if (!task.area.isEmpty()) {
        location = AreaLabel::shown(task.areaId, task.area);
        locationSymbol = QStringLiteral("square.stack.3d.up");
        locationColor = NamedColor::orange();
    }
    if (!location.isEmpty()) {
        // The location's text may take a third of the free width but is allowed at least 60: 300
        // free gives 100, 150 free gives 60.
        const int maxWidth = qMax(60, (right - left) / 3);
        // Shortened before measuring, so the badge is only as wide as the text it shows.
        const QString shown = QFontMetrics(smallFont).elidedText(location, Qt::ElideRight, maxWidth);
        const int w = badgeWidth(smallFont, shown, 12);
        drawGlyph(p, right - w, line, locationSymbol, locationColor, 12);
        drawText(p, right - w + 15, right + 1, line, smallFont, locationColor, surface, shown);
        right -= w + 10;
    }
    // The title's new right limit, unchanged if no badge was drawn.
    return right;
}

#include "moc_TaskListDelegate.cpp"

/*
 * Draws the sidebar's rows straight from the model's row records: a header goes through one path,
 * a project through another that settles the row's surface colour, collects the badges, then lays
 * out the title line and the counts. The size hint and the project painter use the same test for a
 * second line, so height and content agree. Painting also records where the picture badges landed,
 * and the tooltip handler reads those rectangles later, so a row must have been painted before its
 * badge help can appear.
 */
#include "projects/ProjectSidebarDelegate.h"

#include "kit/Contrast.h"

#include "capture/GTDHorizon.h"
#include "capture/HealthBadge.h"
#include "capture/HorizonBadge.h"
#include "base/DateText.h"
#include "data/ProjectItem.h"
#include "kit/ListRowPaint.h"
#include "kit/SelectionFill.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "projects/ProjectSidebarModel.h"

#include <QHelpEvent>
#include <QLayout>
#include <QAbstractItemView>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

namespace {
// The numbers fit together: a two-line project row is 50 high, its 7 pixel paddings leave 36, and
// the title (18), gap (3) and counts (14) take 35 of them. rowGap is added in sizeHint and taken
// off the bottom again in paintProject, so it shows as space between rows.
constexpr int headerHeight = 36;
constexpr int rowHeightOneLine = 34;
constexpr int rowHeightTwoLines = 50;
constexpr int rowGap = 8;

// Scales the colour's own alpha instead of replacing it, so a translucent theme colour gets
// fainter still: alpha 0.6 at opacity 0.5 gives 0.3.
QColor sidebarAlpha(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Pixel sizes, not points, keep the text in step with the fixed row heights.
QFont sidebarFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Only the rect's width is passed on as the symbol's size, so callers hand in square rects. The
// device's pixel ratio keeps the glyph sharp on dense screens.
void sidebarGlyph(QPainter *p, const QRect &rect, const QString &symbol, const QColor &color)
{
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    p->drawPixmap(rect, SymbolIcon::pixmap(symbol, color, rect.width(), dpr));
}

// A badge widget drawn into a transparent pixmap for the painter.
QPixmap badgePixmap(QWidget &badge, qreal dpr)
{
    // The badge is never shown as a window, so the polishing and layout that showing would bring
    // are forced here. Without them adjustSize could measure an unstyled or unarranged widget.
    badge.ensurePolished();
    if (badge.layout())
        badge.layout()->activate();
    badge.adjustSize();
    // The pixmap is allocated in device pixels: a 40x16 badge at ratio 2 gets 80x32, and with the
    // ratio set it still measures 40x16 to the painter.
    QPixmap pixmap(badge.size() * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    badge.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return pixmap;
}

// The colour the sidebar's rows are drawn on.
QColor sidebarBase(const QStyleOptionViewItem &option, const Theme &theme)
{
    const QColor base = ListRowPaint::listBase(option.widget);
    return base.isValid() ? base : theme.background();
}

// A negative nextCount does not open the second line by itself; only a positive next or task count
// does.
bool hasCountsLine(const ProjectItem &project)
{
    return project.nextCount > 0 || project.taskCount > 0;
}
} // namespace

// The model is held as a plain pointer and not owned, so it has to outlive any painting. The
// selected id is fetched through the callback at paint time, so a changed selection needs a
// repaint but no call into the delegate.
ProjectSidebarDelegate::ProjectSidebarDelegate(const ProjectSidebarModel *model, SelectedId selected, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_selected(std::move(selected))
{
}

QSize ProjectSidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // No wider than the list's viewport: the list gives every row its whole
    // width, and a wider hint only adds a horizontal scroll bar.
    const int width = ListRowPaint::rowWidth(option);
    // Rows are looked up by number in m_model, so the view has to show that model directly: a
    // sorting or filtering proxy in between would pair the index with the wrong row.
    const auto &row = m_model->row(index.row());
    if (row.isHeader)
        return {width, headerHeight + 2};
    // With a counts line this gives 50 + 8 = 58 pixels, without one 34 + 8 = 42.
    return {width, (hasCountsLine(row.project) ? rowHeightTwoLines : rowHeightOneLine) + rowGap};
}

void ProjectSidebarDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses one painter for many rows, so the pen, brush, font and render hint changed
    // below are put back before the next row is drawn.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (m_model->row(index.row()).isHeader)
        paintHeader(p, option, index.row());
    else
        paintProject(p, option, index.row());
    p->restore();
}

// Lays the header out from both ends: the chevron and icon push x rightwards, the count badge is
// fixed at the right edge, and the name is elided into what remains.
void ProjectSidebarDelegate::paintHeader(QPainter *p, const QStyleOptionViewItem &option, int row) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const auto &r = m_model->row(row);
    // Takes off the 2 pixels that sizeHint adds to headerHeight, leaving a thin gap between
    // neighbouring headers.
    const QRect rect = option.rect.adjusted(0, 1, 0, -1);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QColor fill = hovered ? sidebarAlpha(theme.textSecondary(), 0.08) : sidebarAlpha(theme.text(), 0.03);
    p->fillRect(rect, fill);
    // The fill is translucent, so contrast is judged against the fill blended over the list's
    // base, the colour that really lies behind the text.
    const QColor surface = Contrast::over(fill, sidebarBase(option, theme));
    const QRect line = rect.adjusted(12, 0, -12, 0);
    int x = line.left();
    const int cy = line.center().y();
    sidebarGlyph(p, QRect(x, cy - 5, 10, 10), r.expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                 theme.textSecondary());
    x += 12 + 8;
    // A dot marks a symbol name, as in "chevron.down"; other icons, such as an emoji, are drawn as
    // text and advance x by their measured width.
    if (r.icon.contains(QLatin1Char('.'))) {
        sidebarGlyph(p, QRect(x, cy - 7, 14, 14), r.icon, NamedColor::orange());
        x += 14 + 8;
    } else {
        p->setFont(sidebarFont(15));
        p->setPen(Contrast::readable(theme.text(), surface));
        const int w = QFontMetrics(p->font()).horizontalAdvance(r.icon);
        p->drawText(QRect(x, line.top(), w + 2, line.height()), Qt::AlignVCenter, r.icon);
        x += w + 8;
    }
    // The count badge at the right edge.
    const QFont countFont = sidebarFont(10, QFont::DemiBold);
    const QString count = QString::number(r.count);
    // Six pixels of padding on each side of the digits: a number 14 wide makes a badge 26 wide.
    const int cw = QFontMetrics(countFont).horizontalAdvance(count) + 12;
    const QRect badge(line.right() - cw, cy - 8, cw, 16);
    p->setPen(Qt::NoPen);
    p->setBrush(sidebarAlpha(theme.textSecondary(), 0.15));
    p->drawRoundedRect(badge, 4, 4);
    p->setFont(countFont);
    // The badge's tint lies on top of the header's fill, so the number's colour is checked against
    // both layers.
    p->setPen(Contrast::readable(theme.textSecondary(), Contrast::over(sidebarAlpha(theme.textSecondary(), 0.15), surface)));
    p->drawText(badge, Qt::AlignCenter, count);

    QFont nameFont = sidebarFont(12, QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p->setFont(nameFont);
    p->setPen(Contrast::readable(theme.text(), surface));
    // Needs the final x and the badge's left edge, so it comes after both. The name is elided
    // after it is put in capitals, with the spaced font, because that is the width it will take.
    const QRect nameRect(x, line.top(), badge.left() - 8 - x, line.height());
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(nameFont).elidedText(r.name.toUpper(), Qt::ElideRight, nameRect.width()));
}

void ProjectSidebarDelegate::paintProject(QPainter *p, const QStyleOptionViewItem &option, int row) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const ProjectItem &project = m_model->row(row).project;
    // Calling an empty std::function throws, so it is tested first; without a callback no row
    // counts as selected.
    const bool selected = m_selected && m_selected() == project.id;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect rect = option.rect.adjusted(4, 0, -4, -rowGap);
    if (selected || hovered) {
        p->setPen(Qt::NoPen);
        p->setBrush(selected ? SelectionFill::of(theme) : sidebarAlpha(theme.textSecondary(), 0.12));
        p->drawRoundedRect(rect, 6, 6);
    }
    const QRect inner = rect.adjusted(12, 7, -12, -7);
    // The row's texts in colour (the deadline, the counts) read on the
    // row as drawn: its selection or hover fill over the list's base.
    QColor surface = sidebarBase(option, theme);
    // Selection wins over hover here just as in the fill drawn above. The two choices have to
    // change together, or the texts are made readable against a colour that is not behind them.
    if (selected)
        surface = Contrast::over(SelectionFill::of(theme), surface);
    else if (hovered)
        surface = Contrast::over(sidebarAlpha(theme.textSecondary(), 0.12), surface);
    // A translucent colour is flattened over the surface before its contrast is adjusted. The
    // surface is captured by value, so it must be final by this point.
    const Ink ink = [surface](const QColor &color) { return Contrast::readable(Contrast::over(color, surface), surface); };
    int x = inner.left() + 24;
    const bool twoLines = hasCountsLine(project);
    const int titleTop = inner.top();
    const int titleHeight = 18;
    const int cy = titleTop + titleHeight / 2;
    p->setPen(Qt::NoPen);
    // The dot is orange at exactly zero next actions, green above zero, and the secondary text
    // colour for a negative count.
    p->setBrush(project.nextCount == 0 ? NamedColor::orange()
                                       : (project.nextCount > 0 ? NamedColor::green() : theme.textSecondary()));
    // With a counts line the dot is centred on the title line, otherwise on the whole row.
    p->drawEllipse(QRectF(x, (twoLines ? cy : inner.center().y()) - 3, 6, 6));
    x += 6 + 8;

    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QList<Badge> badges = projectBadges(project, theme, dpr);
    // QRect::right() is left + width - 1, so the + 1 lets the line end exactly on inner's right
    // edge.
    paintTitleLine(p, theme, project, badges, selected, ink,
                   QRect(x, titleTop, inner.right() - x + 1, twoLines ? titleHeight : inner.height()), row);
    if (twoLines) {
        // The same 38 pixel offset that the title has, so the counts stand right below it.
        const int cx = inner.left() + 24 + 6 + 8;
        paintCounts(p, theme, project, ink, QRect(cx, titleTop + titleHeight + 3, inner.right() - cx, 14));
    }
}

// Lists the badges in drawing order: deadline, horizon, health. A deadline fills text, symbol and
// colour; the other two fill only picture and help, and a non-null picture is how paintTitleLine
// tells them apart.
QList<ProjectSidebarDelegate::Badge> ProjectSidebarDelegate::projectBadges(const ProjectItem &project,
                                                                           const Theme &theme, qreal dpr) const
{
    // The badges first (right of the title), so the title gets what is left.
    const QDateTime now = QDateTime::currentDateTime();
    QList<Badge> badges;
    if (project.deadline) {
        // A past deadline alone is not overdue: some next or waiting action must remain. With
        // yesterday's date, nextCount 0 and waitingCount 1 it turns red; with both at 0 it stays a
        // plain date.
        const bool overdue = *project.deadline < now && (project.nextCount > 0 || project.waitingCount > 0);
        badges.append({DateText::shortDate(project.deadline->toLocalTime().date()),
                       overdue ? QStringLiteral("exclamationmark.triangle.fill") : QString(),
                       overdue ? NamedColor::red() : theme.textSecondary()});
    }
    // The horizon and health badges are the capture's own badge widgets,
    // compact, drawn as pictures.
    const std::optional<int> horizonValue = project.horizon && *project.horizon >= 0 && *project.horizon <= 5
                                                ? std::optional<int>(int(*project.horizon))
                                                : std::nullopt;
    // Values outside 0 to 5 were dropped before the conversion to int, and a horizon that maps to
    // none gets no badge.
    if (const auto horizon = horizonValue ? GTDHorizons::fromRawValue(*horizonValue) : std::nullopt;
        horizon && *horizon != GTDHorizon::none) {
        // The name is the cache key, so it must differ for each value that is drawn differently.
        const QPixmap picture = badgePicture(QStringLiteral("horizon%1").arg(*horizonValue), dpr, [&] {
            return std::make_unique<HorizonBadge>(horizonValue, HorizonBadge::BadgeSize::compact);
        });
        badges.append({QString(), QString(), QColor(), picture, GTDHorizons::helpText(*horizon)});
    }
    if (project.health && *project.health != ProjectHealth::healthy) {
        const ProjectHealth health = *project.health;
        const QPixmap picture = badgePicture(QStringLiteral("health") + HealthBadge::label(health), dpr, [&] {
            return std::make_unique<HealthBadge>(health, false, HealthBadge::BadgeSize::compact);
        });
        badges.append({QString(), QString(), QColor(), picture, HealthBadge::helpText(health)});
    }
    return badges;
}

// Reserves room for the star and badges, elides the title into the rest, then draws from left to
// right. The badges therefore follow the end of the title and are not pinned to the right edge.
void ProjectSidebarDelegate::paintTitleLine(QPainter *p, const Theme &theme, const ProjectItem &project,
                                             const QList<Badge> &badges, bool selected, const Ink &ink,
                                             const QRect &line, int row) const
{
    const QFont badgeFont = sidebarFont(11);
    const QFontMetrics bm(badgeFont);
    int x = line.left();
    const int right = line.right();
    int badgesWidth = 0;
    // These sums mirror the drawing loop below, which moves 2 pixels before a badge and 4 after
    // it. A symbol with a text 40 wide takes 16 + 40 + 6 = 62. A change to one place needs the
    // same change in the other.
    for (const Badge &b : badges)
        badgesWidth += b.picture.isNull() ? (b.symbol.isEmpty() ? 0 : 12 + 4) + bm.horizontalAdvance(b.text) + 6
                                          : int(b.picture.deviceIndependentSize().width()) + 6;
    const QFont titleFont = sidebarFont(13, selected ? QFont::Medium : QFont::Normal);
    const QFontMetrics tm(titleFont);
    const int starWidth = project.isFocus ? 9 + 4 : 0;
    // With 200 pixels of line, 62 of badges and a star (13), the title gets 200 - 62 - 13 - 4 =
    // 121. It keeps at least 20 however many badges there are.
    const int titleRoom = std::max(20, right - x - badgesWidth - starWidth - 4);
    const QString title = tm.elidedText(OrgInlineText::shown(project.title), Qt::ElideRight, titleRoom);
    p->setFont(titleFont);
    p->setPen(ink(selected ? theme.text() : sidebarAlpha(theme.text(), 0.85)));
    const QRect titleRect(x, line.top(), tm.horizontalAdvance(title) + 1, line.height());
    p->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
    x = titleRect.right() + 4;
    const int lineCy = titleRect.center().y();
    if (project.isFocus) {
        sidebarGlyph(p, QRect(x, lineCy - 4, 9, 9), QStringLiteral("star.fill"), NamedColor::yellow());
        x += 9 + 4;
    }
    // Only picture badges are recorded, since only they carry help text.
    QList<BadgeArea> areas;
    for (const Badge &b : badges) {
        x += 2;
        if (!b.picture.isNull()) {
            const QSize size = b.picture.deviceIndependentSize().toSize();
            const QRect area(x, lineCy - size.height() / 2, size.width(), size.height());
            p->drawPixmap(area.topLeft(), b.picture);
            areas.append({area, b.help});
            x += size.width() + 4;
            continue;
        }
        if (!b.symbol.isEmpty()) {
            sidebarGlyph(p, QRect(x, lineCy - 6, 12, 12), b.symbol, b.color);
            x += 12 + 4;
        }
        if (!b.text.isEmpty()) {
            p->setFont(badgeFont);
            p->setPen(ink(b.color));
            const int w = bm.horizontalAdvance(b.text);
            p->drawText(QRect(x, titleRect.top(), w + 1, titleRect.height()), Qt::AlignVCenter, b.text);
            x += w;
        }
        x += 4;
    }
    // Stored even when empty, so a repainted project row replaces the areas left from its earlier
    // badges.
    m_badgeAreas.insert(row, areas);
}

void ProjectSidebarDelegate::paintCounts(QPainter *p, const Theme &theme, const ProjectItem &project, const Ink &ink,
                                         const QRect &countsRect) const
{
    int cx = countsRect.left();
    // With 2 next actions of 5 tasks the line reads "2 / 5", drawn in two pieces because the
    // colours differ. With no next action the first number is left out and it reads "/ 5".
    if (project.nextCount >= 1) {
        const QFont f = sidebarFont(11, QFont::Medium);
        p->setFont(f);
        p->setPen(ink(NamedColor::green()));
        const QString n = QString::number(project.nextCount);
        p->drawText(countsRect, Qt::AlignVCenter | Qt::AlignLeft, n);
        cx += QFontMetrics(f).horizontalAdvance(n) + 3;
    }
    // The slash and the count in one ink: a thin slash alone, lighter,
    // showed fainter than any text may.
    p->setFont(sidebarFont(11));
    p->setPen(ink(sidebarAlpha(theme.textSecondary(), 0.7)));
    p->drawText(QRect(cx, countsRect.top(), 70, countsRect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                QStringLiteral("/ ") + QString::number(project.taskCount));
}

#include "moc_ProjectSidebarDelegate.cpp"

QPixmap ProjectSidebarDelegate::badgePicture(const QString &name, qreal dpr,
                                             const std::function<std::unique_ptr<QWidget>()> &make) const
{
    // A badge depends only on its value and the screen's pixel ratio: it is
    // built and drawn once per pair.
    const QString key = name + QLatin1Char('@') + QString::number(dpr);
    if (const auto cached = m_badgePictures.constFind(key); cached != m_badgePictures.constEnd())
        return *cached;
    const std::unique_ptr<QWidget> badge = make();
    const QPixmap picture = badgePixmap(*badge, dpr);
    m_badgePictures.insert(key, picture);
    return picture;
}

// Gives an empty list for a row that has not been painted yet.
QList<ProjectSidebarDelegate::BadgeArea> ProjectSidebarDelegate::badgeAreas(int row) const
{
    return m_badgeAreas.value(row);
}

// Badges are tested before the base class, which would show the model's tooltip with the whole
// title. The stored rectangles and the event position are both in viewport coordinates, so they
// compare directly.
bool ProjectSidebarDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        for (const BadgeArea &area : m_badgeAreas.value(index.row())) {
            if (area.rect.contains(event->pos())) {
                // Passing the rectangle makes Qt hide the tip once the cursor leaves the badge.
                QToolTip::showText(event->globalPos(), area.help, view, area.rect);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

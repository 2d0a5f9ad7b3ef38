/*
 * Measures and paints the rows of the home page's list, reading each HomeRow from the model by its
 * row number. sizeHint() gives a height that includes the gap to the next row; paint() sets
 * rowSurface, takes the gap off and hands the rest to the method for the row's kind. Those methods
 * lay any fill first, since it changes the surface that text contrast is worked out on, then place
 * badges from the right edge inwards and leave the title what remains. The date and title helpers
 * only turn values into text.
 */
#include "home/HomeRowDelegate.h"

#include "base/DateText.h"
#include "home/HomeRowsModel.h"
#include "home/HomeStyle.h"
#include "kit/AreaLabel.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/ListRowPaint.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/NamedColor.h"
#include "base/L.h"
#include "kit/OrgInlineText.h"

#include <QFontMetrics>
#include <QLocale>
#include <QAbstractScrollArea>
#include <QPainter>
#include <QRegularExpression>

namespace {
constexpr int rowRadius = 8;

// What the row being painted lies on: the list's background, under the
// row's own fill once drawRowBackground() has laid it. Its texts are made
// readable (4.5:1) on it. Rows are painted one at a time on the GUI thread.
QColor rowSurface;

// Has to run before the row's texts are drawn: it blends the fill into rowSurface, which
// drawLine() and capsuleEndingAt() read for their contrast.
void drawRowBackground(QPainter *p, const QRect &rect, const QColor &fill)
{
    // A fully transparent fill means no background, so rowSurface stays the list's own colour.
    if (fill.alpha() == 0)
        return;
    rowSurface = Contrast::over(fill, rowSurface);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(rect), rowRadius, rowRadius);
    p->restore();
}

// Draws text left-aligned in [x, right) on one line, elided; returns its width.
int drawLine(QPainter *p, int x, int right, const QRect &rect, const QFont &font, const QColor &color,
             const QString &text)
{
    // Badges may have used up the whole row; then nothing is drawn.
    if (right <= x)
        return 0;
    p->setFont(font);
    p->setPen(Contrast::readable(color, rowSurface));
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, right - x);
    p->drawText(QRect(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    return metrics.horizontalAdvance(shown);
}

// Draws a capsule ending at `right`; returns its left edge.
int capsuleEndingAt(QPainter *p, int right, const QRect &rect, const QFont &font, const QColor &fill,
                    const QColor &textColor, const QString &text, int hPad, int vPad)
{
    const int width = HomeStyle::capsuleWidth(font, text, hPad);
    const int height = QFontMetrics(font).height() + 2 * vPad;
    // center() names the middle pixel and the added half moves to that pixel's middle. In a row
    // from 0 to 40 the centre is 20, so a capsule 18 high runs from 11.5 to 29.5.
    const QRectF capsule(right - width, rect.center().y() - height / 2.0 + 0.5, width, height);
    // The fill may be translucent, so the text is checked against the fill as blended over the
    // row, not against the fill alone.
    HomeStyle::drawCapsule(*p, capsule, fill, Contrast::readable(textColor, Contrast::over(fill, rowSurface)), font, text);
    return right - width;
}

// A state other than these three, an empty one included, gets the secondary colour.
QColor stateColor(const QString &state, const QWidget *w)
{
    if (state == QLatin1String("NEXT"))
        return NamedColor::green();
    if (state == QLatin1String("TODO"))
        return NamedColor::blue();
    if (state == QLatin1String("WAITING"))
        return NamedColor::orange();
    return HomeStyle::secondary(w);
}
} // namespace

HomeRowDelegate::HomeRowDelegate(const HomeRowsModel *model, WidgetHeight widgetHeight, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_widgetHeight(std::move(widgetHeight))
{
}

// Midnight in local time stands for "no time given", so a deadline set for exactly 00:00 also
// counts as a plain date. The conversion comes first because midnight depends on the time zone.
bool HomeRowDelegate::isDateOnly(const QDateTime &date)
{
    return date.toLocalTime().time() == QTime(0, 0);
}

// A plain date of 5 May is not overdue at 18:00 that day but is from 00:00 on 6 May. A deadline of
// 5 May 14:00 is overdue as soon as 14:00 has passed.
bool HomeRowDelegate::isOverdue(const QDateTime &deadline, const QDateTime &now)
{
    // A deadline without a time of day lasts the whole day.
    if (isDateOnly(deadline))
        return deadline.toLocalTime().date() < now.toLocalTime().date();
    return deadline < now;
}

// The choice goes by local calendar day, not by elapsed hours: at 00:30, a deadline of 23:50 the
// evening before already reads as yesterday. A deadline today shows its time if it has one;
// tomorrow has no word of its own and gets day and month.
QString HomeRowDelegate::taskDateText(const QDateTime &date, const QDateTime &now)
{
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return isDateOnly(date) ? L::text(QStringLiteral("home.today")) : date.toLocalTime().toString(QStringLiteral("HH:mm"));
    if (day == today.addDays(-1))
        return L::text(QStringLiteral("home.yesterday"));
    return DateText::dayMonth(day, today);
}

QString HomeRowDelegate::projectTitle(const QString &title)
{
    // Drops progress counters with the space before them: "Paint shed [2/5]" becomes "Paint shed".
    // A percentage such as "[40%]" does not match and stays. The expression is static so that it
    // is compiled once, not at each paint.
    static const QRegularExpression cookie(QStringLiteral("\\s*\\[\\d+/\\d+\\]"));
    return OrgInlineText::shown(QString(title).remove(cookie));
}

QString HomeRowDelegate::areaChipText(const ProjectInfo &project)
{
    return AreaLabel::shown(project.areaId, project.area);
}

// Only today and tomorrow are named. An event that began earlier and still runs shows the day it
// started.
QString HomeRowDelegate::eventDateText(const QDateTime &start, const QDateTime &now)
{
    const QDate day = start.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return L::text(QStringLiteral("home.today"));
    if (day == today.addDays(1))
        return L::text(QStringLiteral("home.tomorrow"));
    // A day in another year says which.
    return DateText::locale().toString(start.toLocalTime(), day.year() == today.year() ? QStringLiteral("ddd d/M")
                                                                                        : QStringLiteral("ddd d/M/yy"));
}

QString HomeRowDelegate::eventTimeText(const DeduplicatedCalendarEvent &event)
{
    if (event.isAllDay)
        return L::text(QStringLiteral("home.allDay"));
    return event.startDate.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString HomeRowDelegate::calendarNames(const QStringList &calendars)
{
    return calendars.size() == 1 ? calendars.first() : calendars.join(QStringLiteral(", "));
}

// The start belongs to the event: one from 10:00 to 11:00 is in progress at 10:00 sharp and past
// once 11:00 has gone by.
HomeRowDelegate::EventTiming HomeRowDelegate::eventTiming(const DeduplicatedCalendarEvent &event, const QDateTime &now)
{
    if (event.startDate <= now && event.endDate > now)
        return EventTiming::InProgress;
    if (event.endDate < now)
        return EventTiming::Past;
    return EventTiming::Upcoming;
}

// The heights here and the offsets in paint() and its helpers describe the same layout, so a gap
// changed in one place must be changed in the other.
QSize HomeRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const HomeRow &row = m_model->row(index.row());
    // Rows are as wide as the visible part of the list: the option's rect
    // is the whole view's, which also counts its margins and the scroll
    // bar, and rows that wide ran past the right edge.
    const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
    // Before the view is laid out its viewport may have no width; the option's width, then a fixed
    // 600, stand in so that the height callback gets a usable number.
    const int width = view && view->viewport()->width() > 0 ? view->viewport()->width()
                      : option.rect.width() > 0                 ? option.rect.width()
                                                                : 600;
    using K = HomeRow::Kind;
    switch (row.kind) {
    // These rows are as high as their widget at this width, which only the callback can tell; 40
    // serves when none was given.
    case K::Inbox:
    case K::SectionHeader:
        return QSize(width, m_widgetHeight ? m_widgetHeight(index.row(), width) : 40);
    // The padding lies above and below a line one pixel thick: 4 gives 9, with the line at offset
    // 4.
    case K::Divider:
        return QSize(width, 2 * row.padding + 1);
    case K::Loading:
        return QSize(width, 32);
    case K::Empty:
        return QSize(width, lineHeight(14) + 24 + 8);
    case K::Event:
        return QSize(width, 40 + 6);
    // 20 is the least content height, 16 the padding inside the fill and the last term the gap
    // below. With a line height of 18 a plain task takes 20 + 16 + 6 = 42, of which paint() fills
    // 36.
    case K::Task:
        return QSize(width, qMax(20, lineHeight(15)) + 16 + (row.indented ? 4 : 6));
    // The 12 are split by paint() into 4 above the header and 8 below it.
    case K::ProjectHeader:
        return QSize(width, qMax(20, lineHeight(15, QFont::Medium)) + 16 + 12);
    case K::StuckProject:
        return QSize(width, qMax(20, lineHeight(15)) + 16 + 6);
    case K::ShowAll:
    case K::MoreTasks:
        return QSize(width, lineHeight(12) + 10);
    case K::Spacer:
        return QSize(width, 24);
    }
    return QSize(width, 24);
}

// Size hints are asked for row after row, so the font metrics are built once per pixel size and
// weight and then looked up.
int HomeRowDelegate::lineHeight(double size, QFont::Weight weight) const
{
    const int pixels = qMax(1, qRound(FontScaleManager::shared().scaled(size)));
    // Pixel size in the upper 32 bits, weight in the lower, so two pairs cannot share a key. A new
    // font scale that changes the pixel size leads to a new entry, and nothing needs clearing for
    // it.
    const quint64 key = (quint64(quint32(pixels)) << 32) | quint32(weight);
    const auto found = m_lineHeights.constFind(key);
    if (found != m_lineHeights.cend())
        return *found;
    const int height = QFontMetrics(HomeStyle::font(size, weight)).height();
    m_lineHeights.insert(key, height);
    return height;
}

// The widget covers the whole row; the base class would fit it into the item's text area.
void HomeRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void HomeRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const HomeRow &row = m_model->row(index.row());
    const QWidget *w = option.widget;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Set afresh for each row, otherwise the fill blended in for the previous row would count as
    // this one's background.
    rowSurface = ListRowPaint::listBase(w);
    // Without a valid list colour the contrast would be worked out on nothing, so the theme's
    // background steps in.
    if (!rowSurface.isValid())
        rowSurface = ThemeAwareView::themeFor(w).background();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const QRect rect = option.rect;
    using K = HomeRow::Kind;
    switch (row.kind) {
    case K::Divider: {
        // The divider with the wide padding of 8 is drawn a little stronger than the others.
        p->setPen(QPen(HomeStyle::withAlpha(HomeStyle::secondary(w), row.padding == 8 ? 0.3 : 0.2), 1));
        const int y = rect.top() + row.padding;
        p->drawLine(rect.left(), y, rect.right(), y);
        break;
    }
    case K::Loading:
    case K::Empty:
    case K::ShowAll:
    case K::MoreTasks:
        paintMessage(p, rect, row, w);
        break;
    case K::Event:
        paintEvent(p, rect.adjusted(0, 0, 0, -6), row, hovered, w);
        break;
    case K::Task:
        // The gap taken off below must equal the one added in sizeHint(): 4 for an indented task,
        // 6 otherwise.
        paintTask(p, rect.adjusted(row.indented ? 24 : 0, 0, 0, row.indented ? -4 : -6), row, hovered, w);
        break;
    case K::ProjectHeader:
        paintProjectHeader(p, rect.adjusted(0, 4, 0, -8), row, hovered, w);
        break;
    case K::StuckProject:
        paintStuck(p, rect.adjusted(0, 0, 0, -6), row, hovered, w);
        break;
    // The first two are covered by their widgets and a spacer is blank, so nothing is painted.
    case K::Inbox:
    case K::SectionHeader:
    case K::Spacer:
        break;
    }
    p->restore();
}

void HomeRowDelegate::paintMessage(QPainter *p, const QRect &rect, const HomeRow &row, const QWidget *w) const
{
    using K = HomeRow::Kind;
    const QColor secondary = HomeStyle::secondary(w);
    // 36 is the 24 of an indented task plus its inner margin of 12, so the text starts under the
    // state symbols of the tasks above.
    int x = rect.left() + (row.kind == K::MoreTasks ? 36 : 0);
    if (row.kind == K::Loading) {
        // A still spinner: three quarters of a ring.
        p->setPen(QPen(secondary, 2));
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc
        // starts at the top and runs 270 degrees, leaving the upper right quarter open.
        p->drawArc(QRectF(x + 2, rect.center().y() - 6, 12, 12), 90 * 16, 270 * 16);
        drawLine(p, x + 22, rect.right(), rect, HomeStyle::font(12), secondary, row.text);
        return;
    }
    if (row.kind == K::Empty) {
        p->drawPixmap(x, rect.center().y() - 8, HomeStyle::symbol(row.symbol, NamedColor::green(), 16, w));
        drawLine(p, x + 24, rect.right(), rect, HomeStyle::font(14), secondary, row.text);
        return;
    }
    const QColor color = row.kind == K::ShowAll ? NamedColor::blue() : secondary;
    QFont font = HomeStyle::font(12);
    if (row.kind == K::ShowAll)
        font.setUnderline(false);
    drawLine(p, x, rect.right(), rect, font, color, row.text);
}

void HomeRowDelegate::paintTask(QPainter *p, const QRect &rect, const HomeRow &row, bool hovered, const QWidget *w) const
{
    // A Task row must carry its task; it is read here without a test.
    const TaskItem &task = *row.task;
    drawRowBackground(p, rect, hovered ? HomeStyle::withAlpha(HomeStyle::secondary(w), 0.1) : QColor(Qt::transparent));
    const QRect inner = rect.adjusted(12, 0, -12, 0);
    const bool isNext = task.state == QLatin1String("NEXT");
    p->drawPixmap(inner.left(), inner.center().y() - 7,
                  HomeStyle::symbol(isNext ? QStringLiteral("bolt.circle.fill") : QStringLiteral("circle"),
                                    stateColor(task.state, w), 14, w));
    // right is the edge still free. Project, deadline and star each move it left by their width
    // and a gap, so a missing one leaves no hole.
    int right = inner.right();
    const QFont small = HomeStyle::font(11, QFont::Medium);
    if (!task.project.isEmpty()) {
        const QString project = projectTitle(task.project);
        // A long project name may take a quarter of the row at most, 100 of 400 pixels, and is
        // elided beyond that. The 2 spare pixels keep a name that fits from being elided.
        const int width = qMin(QFontMetrics(small).horizontalAdvance(project) + 2, inner.width() / 4);
        drawLine(p, right - width, right, inner, small, HomeStyle::secondary(w), project);
        right -= width + 10;
    }
    if (task.deadline) {
        // One reading of the clock serves both the colour and the text, so they cannot disagree
        // around midnight.
        const QDateTime now = QDateTime::currentDateTime();
        const bool overdue = isOverdue(*task.deadline, now);
        right = capsuleEndingAt(p, right, inner, small,
                                overdue ? NamedColor::red() : HomeStyle::withAlpha(HomeStyle::secondary(w), 0.15),
                                overdue ? Contrast::textOn(NamedColor::red()) : HomeStyle::secondary(w), taskDateText(*task.deadline, now),
                                6, 2)
            - 10;
    }
    if (task.isFocus) {
        p->drawPixmap(right - 10, inner.center().y() - 5, HomeStyle::symbol(QStringLiteral("star.fill"), NamedColor::yellow(), 10, w));
        right -= 20;
    }
    // The title starts after the 14 pixel symbol and a gap of 10, and is elided at whatever edge
    // the badges left.
    drawLine(p, inner.left() + 24, right, inner, HomeStyle::font(15), HomeStyle::primary(w), OrgInlineText::shown(task.title));
}

void HomeRowDelegate::paintEvent(QPainter *p, const QRect &rect, const HomeRow &row, bool hovered, const QWidget *w) const
{
    // An Event row must carry its event, as a Task row its task.
    const DeduplicatedCalendarEvent &event = *row.event;
    const QDateTime now = QDateTime::currentDateTime();
    const EventTiming timing = eventTiming(event, now);
    QColor background = Qt::transparent;
    // Hovering wins over the green tint of a running event; any other row stays without a fill.
    if (hovered)
        background = HomeStyle::withAlpha(HomeStyle::secondary(w), 0.1);
    else if (timing == EventTiming::InProgress)
        background = HomeStyle::withAlpha(NamedColor::green(), 0.05);
    drawRowBackground(p, rect, background);

    const QRect inner = rect.adjusted(12, 0, -12, 0);
    const QColor timeColor = timing == EventTiming::InProgress ? NamedColor::green()
        : timing == EventTiming::Past                          ? HomeStyle::secondary(w)
                                                               : HomeStyle::primary(w);
    const QFont small = HomeStyle::font(11, QFont::Medium, false);
    int x = inner.left();
    // The date column is 60 wide plus a gap of 10 whatever its text, so the times line up from row
    // to row.
    if (row.showDate) {
        drawLine(p, x, x + 60, inner, small, timeColor, eventDateText(event.startDate, now));
        x += 70;
    }
    QFont mono = small;
    // The style hint lets Qt pick another fixed-width font where the family is not installed;
    // equal digit widths keep the times aligned.
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    drawLine(p, x, x + 44, inner, mono, timeColor, eventTimeText(event));
    x += 46;
    // One bar per calendar, three at most, each 3 wide with a gap of 1. With the 8 added after the
    // loop the title starts 12 further on for one calendar and 20 for three or more; the names
    // further right still list them all.
    for (qsizetype i = 0; i < event.calendars.size() && i < 3; ++i) {
        p->setPen(Qt::NoPen);
        p->setBrush(NamedColor::blue());
        p->drawRoundedRect(QRectF(x, inner.center().y() - 12, 3, 24), 1, 1);
        x += 4;
    }
    x += 8;
    int right = inner.right();
    if (timing == EventTiming::InProgress)
        right = capsuleEndingAt(p, right, inner, HomeStyle::font(9, QFont::Bold, false), NamedColor::green(), Contrast::textOn(NamedColor::green()),
                                L::text(QStringLiteral("home.now")), 6, 2)
            - 10;
    // Only a pin tells that there is a place; its text is not shown in the row.
    if (event.location && !event.location->isEmpty()) {
        p->drawPixmap(right - 10, inner.center().y() - 5,
                      HomeStyle::symbol(QStringLiteral("location.fill"), HomeStyle::secondary(w), 10, w));
        right -= 20;
    }
    const QString names = calendarNames(event.calendars);
    if (!names.isEmpty()) {
        const QFont nameFont = HomeStyle::font(11, QFont::Medium);
        // Calendar names get up to a third of the row, 200 of 600 pixels, so a long list cannot
        // push the title out.
        const int width = qMin(QFontMetrics(nameFont).horizontalAdvance(names) + 2, inner.width() / 3);
        drawLine(p, right - width, right, inner, nameFont, HomeStyle::secondary(w), names);
        right -= width + 10;
    }
    // x and right now bound what the columns and badges left over, which is why the title comes
    // last.
    drawLine(p, x, right, inner, HomeStyle::font(15),
             timing == EventTiming::Past ? HomeStyle::secondary(w) : HomeStyle::primary(w), event.title);
}

void HomeRowDelegate::paintProjectHeader(QPainter *p, const QRect &rect, const HomeRow &row, bool hovered,
                                         const QWidget *w) const
{
    const ProjectInfo &project = *row.project;
    // Unlike the other rows this one has a fill even when not hovered, so its texts are measured
    // against the tinted surface.
    drawRowBackground(p, rect, HomeStyle::withAlpha(HomeStyle::secondary(w), hovered ? 0.1 : 0.05));
    const QRect inner = rect.adjusted(12, 0, -12, 0);
    int x = inner.left();
    p->drawPixmap(x, inner.center().y() - 5,
                  HomeStyle::symbol(row.expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                    HomeStyle::secondary(w), 10, w));
    // The chevron takes 10 and a gap of 12; the folder after it takes 12 and a gap of 10. Both
    // steps are 22, so the title starts 44 from the inner edge.
    x += 22;
    p->drawPixmap(x, inner.center().y() - 6, HomeStyle::symbol(QStringLiteral("folder.fill"), NamedColor::purple(), 12, w));
    x += 22;
    // The count is placed first and so stays at the right edge, whether or not an area follows to
    // its left.
    int right = capsuleEndingAt(p, inner.right(), inner, HomeStyle::font(12), HomeStyle::withAlpha(NamedColor::purple(), 0.15),
                                NamedColor::purple(), QLocale().toString(row.taskCount), 8, 2)
        - 10;
    // A project without an area gets no empty capsule, and the title gains the room.
    if (const QString area = areaChipText(project); !area.isEmpty())
        right = capsuleEndingAt(p, right, inner, HomeStyle::font(11, QFont::Medium),
                                HomeStyle::withAlpha(HomeStyle::secondary(w), 0.15), HomeStyle::secondary(w), area, 6, 2)
            - 10;
    drawLine(p, x, right, inner, HomeStyle::font(15, QFont::Medium), HomeStyle::primary(w), projectTitle(project.title));
}

void HomeRowDelegate::paintStuck(QPainter *p, const QRect &rect, const HomeRow &row, bool hovered, const QWidget *w) const
{
    const ProjectInfo &project = *row.project;
    drawRowBackground(p, rect, hovered ? HomeStyle::withAlpha(HomeStyle::secondary(w), 0.1) : QColor(Qt::transparent));
    const QRect inner = rect.adjusted(12, 0, -12, 0);
    p->drawPixmap(inner.left(), inner.center().y() - 6,
                  HomeStyle::symbol(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::orange(), 12, w));
    const QFont small = HomeStyle::font(11, QFont::Medium);
    const QString noNext = L::text(QStringLiteral("home.noNextAction"));
    const int noNextWidth = QFontMetrics(small).horizontalAdvance(noNext);
    // The span is one pixel wider than the measured text, so this notice is not elided; the area
    // and title give way to it instead.
    drawLine(p, inner.right() - noNextWidth, inner.right() + 1, inner, small, NamedColor::orange(), noNext);
    int right = inner.right() - noNextWidth - 10;
    if (const QString area = areaChipText(project); !area.isEmpty())
        right = capsuleEndingAt(p, right, inner, small, HomeStyle::withAlpha(HomeStyle::secondary(w), 0.15),
                                HomeStyle::secondary(w), area, 6, 2)
            - 10;
    // Last again, in the room between the symbol and the badges; drawLine() leaves it out if none
    // remains.
    drawLine(p, inner.left() + 22, right, inner, HomeStyle::font(15), HomeStyle::primary(w), projectTitle(project.title));
}

#include "moc_HomeRowDelegate.cpp"

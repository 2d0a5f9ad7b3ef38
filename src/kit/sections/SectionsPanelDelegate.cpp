/*
 * Paints and measures the rows of a SectionsPanelModel. paint() resets the shared panelSurface for
 * the row and then calls the painter for its kind; fillPanelRounded() updates that surface, and
 * panelInk() adjusts text colours against it. Fills must therefore come before the text that lies
 * on them. The drawing helpers return the x where they ended, so each painter lays its parts out
 * from left to right. The insets and font sizes used there are repeated in sizeHint(), and the two
 * must be changed together.
 */
#include "kit/sections/SectionsPanelDelegate.h"

#include "base/L.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/GTDState.h"
#include "kit/GTDStateStyle.h"
#include "kit/ListRowPaint.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/sections/SectionsPanelModel.h"
#include "kit/sections/TaskRowText.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// A section's heading in the interface language.
QString sectionTitle(SectionType section)
{
    // There is no default case, so a compiler can warn when a new section lacks a title; the
    // return below covers values without a case.
    switch (section) {
    case SectionType::overdue: return L::text(QStringLiteral("lists.overdue"));
    case SectionType::inbox: return L::Nav::inbox();
    case SectionType::next: return L::text(QStringLiteral("lists.nextActions"));
    case SectionType::projects: return L::Nav::projects();
    case SectionType::waiting: return L::text(QStringLiteral("lists.waitingFor"));
    case SectionType::someday: return L::text(QStringLiteral("lists.somedayMaybe"));
    }
    return SectionTypes::rawValue(section);
}


// Equals the fold mark's 12 pixels plus the gap of 6 in paintSectionHeader(), so task rows start
// right below the section's glyph. Neither value follows the font scale.
constexpr int sectionIndent = 18;

// Reads the Active group whatever the window's state, so the text keeps its colour when the window
// loses focus.
QColor panelPrimary(const QStyleOptionViewItem &o)
{
    return o.palette.color(QPalette::Active, QPalette::WindowText);
}

// Yellow reads poorly on a light background; there it is drawn darker.
QColor readablePanelColor(const QColor &color, const QStyleOptionViewItem &o)
{
    // Lightness runs from 0 to 255. darker(150) divides the colour's HSV value by 1.5, so 255
    // becomes 170.
    const bool lightBackground = o.palette.color(QPalette::Window).lightness() > 160;
    return lightBackground && color == NamedColor::yellow() ? color.darker(150) : color;
}

// Multiplies the alpha instead of replacing it, so a colour that is already translucent stays so:
// 0.5 faded by 0.2 gives 0.1.
QColor panelFaded(QColor c, qreal alpha)
{
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

// What the row being painted lies on: the panel's background, under the
// row's own fill once fillPanelRounded() has laid it. Its texts are made
// readable (4.5:1) on it. Rows are painted one at a time on the GUI thread.
QColor panelSurface;

// The colour as text on the row being painted.
QColor panelInk(const QColor &color)
{
    return Contrast::readable(color, panelSurface);
}

void fillPanelRounded(QPainter *p, const QRectF &rect, qreal radius, const QColor &color)
{
    // The fill may be translucent, so the new surface is the colour laid over the old one. Without
    // this step the text on a highlighted row would be matched to the plain background.
    panelSurface = Contrast::over(color, panelSurface);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p->fillPath(path, color);
}

// Draws a glyph of `size` centred vertically at x; returns the x after it.
qreal drawPanelSymbol(QPainter *p, const QString &symbol, const QColor &color, qreal size, qreal x, const QRectF &line,
                 qreal frameWidth = 0)
{
    const int px = qMax(1, qRound(size));
    const QPixmap pm = SymbolIcon::pixmap(symbol, color, px, p->device() ? p->device()->devicePixelRatioF() : 1.0);
    // A frame wider than the glyph centres it and sets the advance: 12 pixels in a frame of 20
    // start 4 pixels in, and the returned x is 20 further on. A glyph that outgrows its frame
    // takes its own width.
    const qreal width = qMax(frameWidth, qreal(px));
    // Only the drawing depends on the pixmap; the advance below is the same without it, so the
    // texts of neighbouring rows stay aligned.
    if (!pm.isNull())
        p->drawPixmap(QPointF(x + (width - px) / 2, line.center().y() - px / 2.0), pm);
    return x + width;
}

// Passes the colour through panelInk(), so callers give the plain colour. The default maxWidth of
// -1 draws the text whole, while a limit of 0 or more elides it at the right.
qreal drawPanelText(QPainter *p, const QFont &font, const QColor &color, const QString &text, qreal x, const QRectF &line,
               qreal maxWidth = -1)
{
    p->setFont(font);
    p->setPen(panelInk(color));
    const QFontMetricsF fm(font);
    QString shown = text;
    if (maxWidth >= 0)
        shown = fm.elidedText(text, Qt::ElideRight, maxWidth);
    const qreal w = fm.horizontalAdvance(shown);
    // The rectangle is one pixel wider than the measured text, as room for rounding. The returned
    // x leaves that pixel out, so it does not add to the gaps.
    p->drawText(QRectF(x, line.top(), w + 1, line.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    return x + w;
}

double panelScale()
{
    return FontScaleManager::shared().scale();
}

} // namespace

SectionsPanelDelegate::SectionsPanelDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QFont SectionsPanelDelegate::scaledFont(const QFont &base, double size, QFont::Weight weight)
{
    QFont f = base;
    // Qt needs a pixel size above zero, hence the lower limit of 1. A size of 12 at scale 1.25
    // gives 15.
    f.setPixelSize(qMax(1, qRound(size * panelScale())));
    f.setWeight(weight);
    return f;
}

QString SectionsPanelDelegate::sectionSymbol(SectionType section)
{
    switch (section) {
    case SectionType::overdue: return QStringLiteral("exclamationmark.triangle.fill");
    case SectionType::inbox: return QStringLiteral("tray.fill");
    case SectionType::next: return QStringLiteral("bolt.circle.fill");
    case SectionType::projects: return QStringLiteral("folder.fill");
    case SectionType::waiting: return QStringLiteral("clock.fill");
    case SectionType::someday: return QStringLiteral("cloud.fill");
    }
    return {};
}

// These are the plain colours; paintSectionHeader() darkens the inbox yellow on a light background
// through readablePanelColor().
QColor SectionsPanelDelegate::sectionColor(SectionType section)
{
    switch (section) {
    case SectionType::overdue: return NamedColor::red();
    case SectionType::inbox: return NamedColor::yellow();
    case SectionType::next: return NamedColor::green();
    case SectionType::projects: return NamedColor::pink();
    case SectionType::waiting: return NamedColor::orange();
    case SectionType::someday: return NamedColor::purple();
    }
    return NamedColor::secondary();
}

QSize SectionsPanelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast fails for any other model, a proxy included. The base class then gives the size,
    // and paint() draws nothing.
    const auto *model = qobject_cast<const SectionsPanelModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const SectionsPanelRow &r = model->row(index.row());
    // The option may come without a rectangle, in which case 320 is used as the width. The heights
    // do not depend on it, because no text wraps.
    const int width = option.rect.width() > 0 ? option.rect.width() : 320;
    // Rounds up, so that a fractional font height never makes the row too short for its line.
    auto lineHeight = [&](double size) { return qCeil(QFontMetricsF(scaledFont(option.font, size)).height()); };
    switch (r.kind) {
    case SectionsPanelRow::Kind::inboxZeroHeader:
        // The 12 is the inset of 6 above and below in the header painters. The rest is the taller
        // of text and glyph: a text line of 16 beside a glyph of 14 gives a row of 28.
        return {width, 12 + qMax(lineHeight(13), qRound(14 * panelScale()))};
    case SectionsPanelRow::Kind::inboxSource:
        // The 8 covers the two insets of 2 at both top and bottom in paintInboxSource(); the
        // further 4 leave room for the badge, which is 4 pixels taller than its own text.
        return {width, 8 + lineHeight(12) + 4};
    case SectionsPanelRow::Kind::sectionHeader:
        return {width, 12 + qMax(lineHeight(13), qRound(14 * panelScale()))};
    case SectionsPanelRow::Kind::task: {
        // Tests for what paintTask() can put on its second line: deadline, project or age. A new
        // item on that line needs a test here too, or a task with nothing else would get a row of
        // one line and the text would fall below it.
        const bool second = (r.showDeadline && r.task.deadline) || (r.task.project && !r.task.project->isEmpty())
                            || r.task.updatedAt;
        // The 8 is the outer inset of 1 and the inner one of 3, each at top and bottom. The 1 is
        // the gap between the two lines.
        return {width, 8 + lineHeight(12) + (second ? 1 + lineHeight(10) : 0) + 2};
    }
    }
    return QStyledItemDelegate::sizeHint(option, index);
}

void SectionsPanelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SectionsPanelModel *>(index.model());
    if (!model)
        return;
    // The row painters change font, pen and brush freely and rely on the restore() at the end, so
    // all cases must leave the switch by break.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // Must be set before a row painter runs, because panelSurface still holds the previous row's
    // last fill.
    panelSurface = ListRowPaint::listBase(option.widget);
    if (!panelSurface.isValid())
        panelSurface = option.palette.color(QPalette::Window);
    const SectionsPanelRow &r = model->row(index.row());
    switch (r.kind) {
    case SectionsPanelRow::Kind::inboxZeroHeader: paintInboxZeroHeader(painter, option, r); break;
    case SectionsPanelRow::Kind::inboxSource: paintInboxSource(painter, option, r); break;
    case SectionsPanelRow::Kind::sectionHeader: paintSectionHeader(painter, option, r); break;
    // Only task rows are told whether they are selected; headers and source rows have no selected
    // look.
    case SectionsPanelRow::Kind::task: paintTask(painter, option, r, model->isSelected(index.row())); break;
    }
    painter->restore();
}

void SectionsPanelDelegate::paintInboxZeroHeader(QPainter *p, const QStyleOptionViewItem &o,
                                                 const SectionsPanelRow &r) const
{
    const QRectF line = QRectF(o.rect).adjusted(0, 6, 0, -6);
    qreal x = line.left();
    x = drawPanelSymbol(p, QStringLiteral("tray.fill"), readablePanelColor(NamedColor::yellow(), o), 14 * panelScale(), x, line) + 6;
    x = drawPanelText(p, scaledFont(o.font, 13, QFont::DemiBold), readablePanelColor(NamedColor::yellow(), o), L::Home::inboxZero(),
                      x, line) + 6;
    drawPanelText(p, scaledFont(o.font, 11), NamedColor::secondary(), QStringLiteral("(%1)").arg(r.count), x, line);
}

void SectionsPanelDelegate::paintInboxSource(QPainter *p, const QStyleOptionViewItem &o, const SectionsPanelRow &r) const
{
    const bool hovered = o.state & QStyle::State_MouseOver;
    const QRectF row = QRectF(o.rect).adjusted(0, 2, 0, -2);
    if (hovered)
        fillPanelRounded(p, row, 4, panelFaded(NamedColor::secondary(), 0.15));
    // These insets add to the row's own, so the hover fill reaches 8 pixels beyond the content on
    // both sides.
    const QRectF line = row.adjusted(8, 2, -8, -2);
    QString symbol = QStringLiteral("tray.fill");
    if (r.source == SectionsPanelRow::Source::reminders)
        symbol = QStringLiteral("bell.fill");
    else if (r.source == SectionsPanelRow::Source::mail)
        symbol = QStringLiteral("envelope.fill");
    // The frame of 20 is the same for the three symbols, so the labels start at one x.
    qreal x = drawPanelSymbol(p, symbol, panelPrimary(o), 12 * panelScale(), line.left(), line, 20) + 8;
    // The count badge at the right end.
    const QFont badgeFont = scaledFont(o.font, 11, QFont::Medium);
    const QString count = QString::number(r.count);
    // The 12 is 6 pixels of padding on each side: a count 14 pixels wide makes a badge of 26. The
    // badge is measured before the label is drawn, because the label gets only the width left
    // over.
    const qreal badgeW = QFontMetricsF(badgeFont).horizontalAdvance(count) + 12;
    const QRectF badge(line.right() - badgeW, line.center().y() - QFontMetricsF(badgeFont).height() / 2 - 2, badgeW,
                       QFontMetricsF(badgeFont).height() + 4);
    const QColor rowSurface = panelSurface;
    fillPanelRounded(p, badge, 4, panelFaded(NamedColor::secondary(), 0.15));
    p->setFont(badgeFont);
    p->setPen(panelInk(readablePanelColor(NamedColor::yellow(), o)));
    p->drawText(badge, Qt::AlignCenter, count);
    panelSurface = rowSurface; // the label beside the badge lies on the row
    // The limit ends the label 8 pixels before the badge, so a long account name is elided instead
    // of running under the count.
    drawPanelText(p, scaledFont(o.font, 12), hovered ? NamedColor::blue() : panelPrimary(o), r.label, x, line,
             badge.left() - 8 - x);
}

void SectionsPanelDelegate::paintSectionHeader(QPainter *p, const QStyleOptionViewItem &o, const SectionsPanelRow &r) const
{
    const QRectF line = QRectF(o.rect).adjusted(0, 6, 0, -6);
    qreal x = line.left();
    // The fold mark, in a 12-pixel frame.
    p->setFont(scaledFont(o.font, 8));
    p->setPen(panelInk(NamedColor::secondary()));
    // The mark is centred in a fixed width, so folding a section does not shift its glyph and
    // title.
    p->drawText(QRectF(x, line.top(), 12, line.height()), Qt::AlignCenter,
                r.expanded ? QStringLiteral("\u25BC") : QStringLiteral("\u25B6"));
    x += 12 + 6;
    const QColor color = readablePanelColor(sectionColor(r.section), o);
    x = drawPanelSymbol(p, sectionSymbol(r.section), color, 14 * panelScale(), x, line) + 6;
    x = drawPanelText(p, scaledFont(o.font, 13, QFont::DemiBold), color, sectionTitle(r.section), x, line) + 6;
    drawPanelText(p, scaledFont(o.font, 11), NamedColor::secondary(), QStringLiteral("(%1)").arg(r.count), x, line);
}

void SectionsPanelDelegate::paintTask(QPainter *p, const QStyleOptionViewItem &o, const SectionsPanelRow &r,
                                      bool selected) const
{
    const bool hovered = o.state & QStyle::State_MouseOver;
    const QRectF row = QRectF(o.rect).adjusted(sectionIndent, 1, 0, -1);
    // Selection wins over hover; laying both fills would darken the row and change the surface its
    // text is matched to.
    if (selected)
        fillPanelRounded(p, row, 4, panelFaded(o.palette.color(QPalette::Highlight), 0.2));
    else if (hovered)
        fillPanelRounded(p, row, 4, panelFaded(NamedColor::secondary(), 0.15));
    const QRectF inner = row.adjusted(8, 3, -8, -3);
    // Taken once, so the review mark, the deadline's colour and the age are judged at the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QString state = TaskStates::rawValue(r.task.state);

    const QFont titleFont = scaledFont(o.font, 12);
    const qreal titleH = QFontMetricsF(titleFont).height();
    const QRectF first(inner.left(), inner.top(), inner.width(), titleH);
    qreal x = drawPanelSymbol(p, GTDStateStyle::forState(state).filledIcon, GTDState::gtdColor(state), 11 * panelScale(),
                         inner.left(), first, 12 * panelScale()) + 6;
    const qreal textLeft = x;
    // Projects never show the dot, even when needsReview() holds for them.
    const bool mark = TaskRowText::needsReview(r.task, now) && r.task.state != TaskState::project;
    // A gap of 4 and a dot of 5 are taken off the title's width, so a long title is elided 9
    // pixels earlier and the dot stays inside the row.
    const qreal markRoom = mark ? 4 + 5 : 0;
    x = drawPanelText(p, titleFont, (hovered && !selected) ? NamedColor::blue() : panelPrimary(o),
                 TaskRowText::shownTitle(r.task.title), x, first, inner.right() - x - markRoom);
    if (mark) {
        // Without NoPen the ellipse would also be outlined in the pen left over from the title.
        p->setPen(Qt::NoPen);
        p->setBrush(panelFaded(NamedColor::orange(), 0.7));
        p->drawEllipse(QRectF(x + 4, first.center().y() - 2.5, 5, 5));
    }

    const QFont smallFont = scaledFont(o.font, 10);
    // Starts at textLeft, below the title and not below the state glyph.
    const QRectF second(textLeft, first.bottom() + 1, inner.right() - textLeft, QFontMetricsF(smallFont).height());
    x = textLeft;
    if (r.showDeadline && r.task.deadline) {
        const QColor color = *r.task.deadline < now ? NamedColor::red() : NamedColor::secondary();
        x = drawPanelText(p, smallFont, color, TaskRowText::deadlineText(*r.task.deadline), x, second) + 4;
    }
    const std::optional<QString> age = TaskRowText::lastUpdated(r.task, now);
    const QFont ageFont = scaledFont(o.font, 9);
    const QString ageText = age ? QStringLiteral("• ") + *age : QString();
    // The age is drawn last but measured first, so that the project name gives way to it. With 100
    // pixels left and an age 40 wide, ageW is 44 and the project gets 56; after the gap of 4 the
    // age starts at 60 and ends at 100.
    const qreal ageW = age ? QFontMetricsF(ageFont).horizontalAdvance(ageText) + 4 : 0;
    if (r.task.project && !r.task.project->isEmpty())
        x = drawPanelText(p, smallFont, NamedColor::secondary(), *r.task.project, x, second, second.right() - x - ageW) + 4;
    // The fading is applied before drawPanelText() adjusts the colour for contrast, so the age may
    // come out stronger than 0.6 suggests.
    if (age)
        drawPanelText(p, ageFont, panelFaded(NamedColor::secondary(), 0.6), ageText, x, second);
}

#include "moc_SectionsPanelDelegate.cpp"

#include "kit/KanbanCardDelegate.h"

#include "kit/Contrast.h"

#include "base/DateText.h"
#include "data/KanbanTask.h"
#include "kit/DeadlineBadge.h"
#include "kit/FontScaleManager.h"
#include "kit/KanbanCardModel.h"
#include "kit/KanbanTitleLines.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/PaintBands.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/SelectionFill.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr int cardPad = 10;
constexpr int circleSize = 15;

QColor kanbanAlpha(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

const KanbanTask *cardAt(const QModelIndex &index)
{
    const auto *model = qobject_cast<const KanbanCardModel *>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount())
        return nullptr;
    return &model->card(index.row());
}

int textWidthFor(const QRect &cardRect, bool focus)
{
    return cardRect.width() - 2 * cardPad - circleSize - 8 - (focus ? 16 : 0);
}
} // namespace

KanbanCardDelegate::KanbanCardDelegate(SelectedId selectedTaskId, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_selectedTaskId(std::move(selectedTaskId))
{
}

QRect KanbanCardDelegate::completionRect(const QRect &cardRect)
{
    return QRect(cardRect.left() + cardPad, cardRect.top() + cardPad + 1, circleSize, circleSize);
}

namespace {

// The card fonts, made again only when the text size or the application's
// font changes: the list asks for them with every card's height, tens of
// thousands of times as a large column is laid out, and comparing with the
// application's font each time took a lock and a copy.
struct CardFonts {
    double scale = -1;
    bool stale = true;
    QFont title;
    QFont small;
};

CardFonts &cardFontsCache()
{
    static CardFonts fonts;
    return fonts;
}

// Marks the card fonts stale when the application's font changes (the
// application is told, whether or not a board's lists are there).
class ApplicationFontWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
            cardFontsCache().stale = true;
        return QObject::eventFilter(watched, event);
    }
};

const CardFonts &cardFonts()
{
    CardFonts &fonts = cardFontsCache();
    // Watched from the first use on, once an application; a new application
    // may have another font.
    static QPointer<QCoreApplication> watched;
    if (QCoreApplication *app = QCoreApplication::instance(); app && watched != app) {
        watched = app;
        app->installEventFilter(new ApplicationFontWatch(app));
        fonts.stale = true;
    }
    const double scale = FontScaleManager::shared().scale();
    if (fonts.stale || scale != fonts.scale)
        fonts = {scale, false, TextStyle::scaled(14), TextStyle::scaled(11, QFont::Medium)};
    return fonts;
}

} // namespace

QFont KanbanCardDelegate::titleFont()
{
    return cardFonts().title;
}

QFont KanbanCardDelegate::smallFont()
{
    return cardFonts().small;
}

int KanbanCardDelegate::cardHeight(const KanbanTask &card, int width, const QFont &titleFont, const QFont &smallFont)
{
    return cardHeight(card, width, titleFont, QFontMetrics(titleFont).height(), QFontMetrics(smallFont).height());
}

int KanbanCardDelegate::cardHeight(const KanbanTask &card, int width, const QFont &titleFont, int titleLine, int smallLine)
{
    const bool location = !card.project.isEmpty() || !card.area.isEmpty();
    const int lines = width <= 0
        ? 1
        : int(KanbanTitleLines::layOut(OrgInlineText::shown(card.title), titleFont, textWidthFor(QRect(0, 0, width, 10), card.isFocus)).size());
    int height = cardPad * 2 + lines * titleLine;
    if (location)
        height += 4 + smallLine;
    // The dates line is there, empty or not.
    height += 4 + smallLine;
    return height + spacing;
}

QSize KanbanCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const KanbanTask *card = cardAt(index);
    // The card is as wide as the list's viewport (the list gives every row
    // that width); its height follows from the title's lines at that width.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view && view->viewport()->width() > 0 ? view->viewport()->width()
                      : option.rect.width() > 0                ? option.rect.width()
                                                               : 264;
    if (!card)
        return QSize(width, 40);
    // One look at the fonts a card, without copies: the list asks for the
    // heights of every card of a column as it lays them out.
    const CardFonts &fonts = cardFonts();
    const QFont &title = fonts.title;
    const QFont &small = fonts.small;
    // Worked out beforehand for this width and these fonts (a large column).
    if (const auto known = static_cast<const KanbanCardModel *>(index.model())->knownHeight(index.row(), width, title, small))
        return QSize(width, *known);
    const bool location = !card->project.isEmpty() || !card->area.isEmpty();
    const QString key = QString::number(width) + QLatin1Char(card->isFocus ? 'f' : '-') + QLatin1Char(location ? 'l' : '-')
        + QString::number(title.pixelSize()) + QLatin1Char('|') + card->title;
    if (const auto cached = m_heights.constFind(key); cached != m_heights.constEnd())
        return QSize(width, *cached);
    const int height = cardHeight(*card, width, title, small);
    if (m_heights.size() > 50000)
        m_heights.clear();
    m_heights.insert(key, height);
    return QSize(width, height);
}

void KanbanCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const KanbanTask *card = cardAt(index);
    if (!card)
        return;
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const QRect rect = option.rect.adjusted(0, 0, 0, -spacing);
    const bool selected = m_selectedTaskId && !card->taskId.isEmpty() && m_selectedTaskId() == card->taskId;
    const bool hovered = option.state & QStyle::State_MouseOver;

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QColor cardSurface = paintCard(p, theme, rect, selected, hovered, dpr);
    // A done task reads as done: a filled green check, its title struck
    // through in the secondary colour.
    const bool done = card->state == QLatin1String("DONE");
    p->drawPixmap(completionRect(rect),
                  done ? SymbolIcon::pixmap(QStringLiteral("checkmark.circle.fill"), NamedColor::green(), circleSize, dpr)
                       : SymbolIcon::pixmap(QStringLiteral("circle"), theme.textSecondary(), circleSize, dpr));
    const int y = paintTitle(p, theme, *card, rect, cardSurface, dpr, m_titleLines);
    paintDetails(p, theme, *card, rect, y, cardSurface, dpr);
    p->restore();
}

QColor KanbanCardDelegate::paintCard(QPainter *p, const Theme &theme, const QRect &rect, bool selected, bool hovered,
                                     qreal dpr) const
{
    QColor fill = theme.backgroundSecondary();
    if (selected)
        fill = SelectionFill::of(theme);
    else if (hovered)
        fill = kanbanAlpha(theme.textSecondary(), 0.1);
    // Drawn once for each size and colour of card and kept: filling the
    // rounded shapes with smooth edges is the dearest part of a card, and a
    // column's cards come in a few heights.
    const QString key = QStringLiteral("%1x%2@%3:%4:%5:%6")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(dpr)
                            .arg(fill.rgba(), 0, 16)
                            .arg(theme.backgroundSecondary().rgba(), 0, 16)
                            .arg(selected || hovered ? 1 : 0);
    auto picture = m_cardPictures.constFind(key);
    if (picture == m_cardPictures.constEnd()) {
        if (m_cardPictures.size() >= 64)
            m_cardPictures.clear();
        picture = m_cardPictures.insert(key, cardPicture(theme, rect.size(), fill, selected || hovered, dpr));
    }
    p->drawPixmap(rect.topLeft(), *picture);
    return Contrast::over(fill, theme.backgroundSecondary());
}

QPixmap KanbanCardDelegate::cardPicture(const Theme &theme, const QSize &size, const QColor &fill, bool onSurface,
                                        qreal dpr)
{
    // One pixel taller than the card, for the shadow under it.
    QPixmap picture((QSizeF(size.width(), size.height() + 1) * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, size.width(), size.height());
    // In bands: a tall card drawn in one go would be blended on Qt's thread
    // pool (PaintBands).
    const auto rounded = [&p](const QRectF &rect) { PaintBands::drawRoundedRect(p, rect, 8); };
    // A faint shadow under the card.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 13));
    rounded(card.translated(0, 1));
    // A translucent fill (selected, hovered) lies over the card's surface.
    p.setBrush(onSurface ? theme.backgroundSecondary() : fill);
    rounded(card);
    if (onSurface) {
        p.setBrush(fill);
        rounded(card);
    }
    return picture;
}

int KanbanCardDelegate::paintTitle(QPainter *p, const Theme &theme, const KanbanTask &card, const QRect &rect,
                                   const QColor &cardSurface, qreal dpr, KanbanTitleLines &titleLines)
{
    const bool done = card.state == QLatin1String("DONE");
    const int left = rect.left() + cardPad + circleSize + 8;
    int y = rect.top() + cardPad;
    QFont titleFont = KanbanCardDelegate::titleFont();
    const QFontMetrics titleMetrics(titleFont);
    const int textWidth = textWidthFor(rect, card.isFocus);
    const QStringList lines = titleLines.lines(OrgInlineText::shown(card.title), titleFont, textWidth);
    titleFont.setStrikeOut(done);
    p->setFont(titleFont);
    p->setPen(Contrast::readable(done ? theme.textSecondary() : theme.text(), cardSurface));
    int lastLineEnd = left;
    for (const QString &line : lines) {
        p->drawText(QRect(left, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        lastLineEnd = left + titleMetrics.horizontalAdvance(line);
        y += titleMetrics.height();
    }
    if (card.isFocus) {
        const int star = 12;
        p->drawPixmap(QRect(lastLineEnd + 4, y - titleMetrics.height() + (titleMetrics.height() - star) / 2, star, star),
                      SymbolIcon::pixmap(QStringLiteral("star.fill"), NamedColor::yellow(), star, dpr));
    }
    return y;
}

void KanbanCardDelegate::paintDetails(QPainter *p, const Theme &theme, const KanbanTask &card, const QRect &rect, int y,
                                      const QColor &cardSurface, qreal dpr)
{
    const int left = rect.left() + cardPad + circleSize + 8;
    const QFont smallFont = KanbanCardDelegate::smallFont();
    const QFontMetrics smallMetrics(smallFont);
    const int right = rect.right() - cardPad;
    p->setFont(smallFont);
    auto glyphText = [&](int x, const QString &symbol, const QColor &color, const QString &text) {
        const int size = smallMetrics.height() - 2;
        p->drawPixmap(QRect(x, y + 4 + (smallMetrics.height() - size) / 2, size, size),
                      SymbolIcon::pixmap(symbol, color, size, dpr));
        x += size + 3;
        const QString shown = smallMetrics.elidedText(text, Qt::ElideRight, qMax(0, right - x));
        // The named colours (orange, blue) are too light for text on a
        // light card: darkened just enough to read, their hue kept.
        p->setPen(Contrast::readable(color, cardSurface));
        p->drawText(QRect(x, y + 4, qMax(0, right - x), smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        return x + smallMetrics.horizontalAdvance(shown);
    };
    // The project or area line.
    if (!card.project.isEmpty()) {
        glyphText(left, QStringLiteral("folder"), theme.textSecondary(), OrgInlineText::shown(card.project));
        y += 4 + smallMetrics.height();
    } else if (!card.area.isEmpty()) {
        glyphText(left, QStringLiteral("square.stack.3d.up"), NamedColor::orange(), card.area);
        y += 4 + smallMetrics.height();
    }
    // The dates line: deadline, scheduled date, whom it waits for.
    int x = left;
    const QDateTime now = QDateTime::currentDateTime();
    // A finished task has no due date to warn about.
    const bool closed = card.state == QLatin1String("DONE") || card.state == QLatin1String("CANCELLED");
    if (card.deadline && !closed) {
        const QColor color = DeadlineBadge::color(theme, *card.deadline, now);
        const QString symbol = DeadlineBadge::showsWarning(*card.deadline, now) ? QStringLiteral("exclamationmark.triangle.fill")
                                                                                : QStringLiteral("calendar.badge.exclamationmark");
        x = glyphText(x, symbol, color, DeadlineBadge::text(*card.deadline, false, now)) + 6;
    }
    if (card.scheduled) {
        x = glyphText(x, QStringLiteral("calendar"), NamedColor::blue(),
                      DateText::shortDate(card.scheduled->toLocalTime().date()))
            + 6;
    }
    if (!card.waitingFor.isEmpty())
        glyphText(x, QStringLiteral("person"), NamedColor::orange(), card.waitingFor);
}

#include "moc_KanbanCardDelegate.cpp"

#pragma once

#include "kit/KanbanTitleLines.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class Theme;
struct KanbanTask;

// Paints a board card: the completion circle, the title (two lines at most)
// with a focus star, the project or area, and the deadline and scheduled
// date; the selected card in the accent colour, a hovered one greyed.
class KanbanCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using SelectedId = std::function<QString()>;
    explicit KanbanCardDelegate(SelectedId selectedTaskId, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // A card's height with the gap under it, as laid out at the list's
    // width; safe on any thread with fonts of its own. A width of 0 or
    // less measures the title as one line.
    static int cardHeight(const KanbanTask &card, int width, const QFont &titleFont, const QFont &smallFont);
    // The same with the fonts' line heights given (measuring a font takes
    // the font database's lock: a thread measuring many cards does it once).
    static int cardHeight(const KanbanTask &card, int width, const QFont &titleFont, int titleLine, int smallLine);
    // The fonts cards are laid out with now (GUI thread).
    static QFont titleFont();
    static QFont smallFont();

    // The completion circle's rectangle inside a card's rectangle.
    static QRect completionRect(const QRect &cardRect);
    // Gap kept between cards.
    static constexpr int spacing = 8;

private:
    // The steps of painting a card: its fill and shadow (returning the
    // colour its texts lie on), its title lines with the focus star
    // (returning the y below them), and its project or area line and dates
    // line from `y`.
    QColor paintCard(QPainter *p, const Theme &theme, const QRect &rect, bool selected, bool hovered, qreal dpr) const;
    // A card's fill and shadow drawn alone, for paintCard to keep.
    static QPixmap cardPicture(const Theme &theme, const QSize &size, const QColor &fill, bool onSurface, qreal dpr);
    static int paintTitle(QPainter *p, const Theme &theme, const KanbanTask &card, const QRect &rect,
                          const QColor &cardSurface, qreal dpr, KanbanTitleLines &titleLines);
    static void paintDetails(QPainter *p, const Theme &theme, const KanbanTask &card, const QRect &rect, int y,
                             const QColor &cardSurface, qreal dpr);

    SelectedId m_selectedTaskId;
    // Card heights by what they depend on (width, focus, location line,
    // title): laying out a title is the dear part of a card's height, and
    // the view asks for the heights of the cards it shows on every frame.
    mutable QHash<QString, int> m_heights;
    // The title lines of the cards painted lately.
    mutable KanbanTitleLines m_titleLines;
    // Card fills and shadows by size and colours.
    mutable QHash<QString, QPixmap> m_cardPictures;
};

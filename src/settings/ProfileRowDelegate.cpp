/*
 * Paints a profile row and turns clicks on its pencil and trash into signals. Neither button is a
 * widget: paint() and editorEvent() take their places from the same two rectangle functions, so
 * what is drawn and what reacts stay together. The active profile gets an accented icon, a heavier
 * name and a badge, and its trash is dimmed and emits nothing.
 */
#include "settings/ProfileRowDelegate.h"

#include "base/L.h"
#include "kit/ListRowPaint.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int profileRowHeight = 48;
constexpr int profileButtonSize = 22;
} // namespace

// Measured from the right edge and centred vertically. For a row at 0,0 of 400 by 48, right() is
// 399 and the centre is at y 23, so the button starts at x 399 - 8 - 22 = 369 and y 23 - 11 = 12.
QRect ProfileRowDelegate::removeButtonRect(const QRect &row)
{
    return QRect(row.right() - 8 - profileButtonSize, row.center().y() - profileButtonSize / 2, profileButtonSize,
                 profileButtonSize);
}

// Sits 6 pixels left of the trash: in the same 400-pixel row it starts at x 369 - 28 = 341.
QRect ProfileRowDelegate::editButtonRect(const QRect &row)
{
    return removeButtonRect(row).translated(-profileButtonSize - 6, 0);
}

// The height is the same for each row whatever its text, as the fixed offsets in paint() expect.
QSize ProfileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), profileRowHeight);
}

void ProfileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(qobject_cast<const QWidget *>(option.widget));
    const bool active = index.data(ActiveRole).toBool();
    const qreal dpr = painter->device()->devicePixelRatioF();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, theme.backgroundSecondary());

    const QRect row = option.rect;
    const QColor iconColor = active ? theme.accent() : theme.textSecondary();
    const QPixmap icon = SymbolIcon::pixmap(index.data(IconRole).toString(), iconColor, 20, dpr);
    // Without a pixmap the space stays empty; the text starts at 42 either way, so the names
    // remain aligned.
    if (!icon.isNull())
        painter->drawPixmap(QRect(row.left() + 10, row.center().y() - 10, 20, 20), icon);

    const int textLeft = row.left() + 42;
    const int textRight = editButtonRect(row).left() - 8;
    QFont nameFont = TextStyle::body();
    nameFont.setWeight(active ? QFont::DemiBold : QFont::Normal);
    painter->setFont(nameFont);
    painter->setPen(theme.text());
    const QFontMetrics nameMetrics(nameFont);
    // An active row gives up 60 pixels for the badge. With a width of 400 the name may take 333 -
    // 42 = 291 pixels, or 231 when active.
    const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                textRight - textLeft - (active ? 60 : 0));
    // Only as wide as the elided name, because the badge is placed from its right edge and the
    // path line from its bottom.
    const QRect nameRect(textLeft, row.top() + 6, nameMetrics.horizontalAdvance(name), nameMetrics.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (active) {
        QFont badgeFont = TextStyle::caption2();
        const QFontMetrics badgeMetrics(badgeFont);
        const QString badge = L::Settings::active();
        QRect badgeRect(nameRect.right() + 8, nameRect.center().y() - badgeMetrics.height() / 2 - 2,
                        badgeMetrics.horizontalAdvance(badge) + 12, badgeMetrics.height() + 4);
        QColor fill = theme.accent();
        fill.setAlphaF(0.2);
        QPainterPath path;
        path.addRoundedRect(badgeRect, 4, 4);
        painter->fillPath(path, fill);
        painter->setFont(badgeFont);
        painter->setPen(theme.accent());
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
    }
    QFont captionFont = TextStyle::caption();
    painter->setFont(captionFont);
    painter->setPen(theme.textSecondary());
    const QFontMetrics captionMetrics(captionFont);
    // Elided in the middle, so that both the start of the path and its last folder stay readable.
    painter->drawText(QRect(textLeft, nameRect.bottom() + 2, textRight - textLeft, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(GtdRootRole).toString(), Qt::ElideMiddle,
                                                textRight - textLeft));

    const QPixmap pencil = SymbolIcon::pixmap(QStringLiteral("pencil"), theme.text(), 16, dpr);
    ListRowPaint::button(painter, editButtonRect(row), pencil, 16);
    // Dimmed for the active profile, matching editorEvent(), which does not request its removal.
    QColor trashColor = active ? theme.textTertiary() : theme.statusError();
    const QPixmap trash = SymbolIcon::pixmap(QStringLiteral("trash"), trashColor, 16, dpr);
    ListRowPaint::button(painter, removeButtonRect(row), trash, 16);
    ListRowPaint::divider(painter, row, theme);
    painter->restore();
}

// Acts on release of the left button and returns true for a hit, so the base class does not handle
// that release as well. Everything else goes to the base class.
bool ProfileRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (editButtonRect(option.rect).contains(mouse->position().toPoint())) {
                Q_EMIT editRequested(index);
                return true;
            }
            if (removeButtonRect(option.rect).contains(mouse->position().toPoint())) {
                // A click on the active profile's trash is still consumed, but without a signal.
                if (!index.data(ActiveRole).toBool())
                    Q_EMIT removeRequested(index);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_ProfileRowDelegate.cpp"

/*
 * Paints one row of an action menu by hand: background tint, symbol, title and shortcut text.
 * sizeHint() and paintEvent() use the same insets and the same scaled title font, so the row grows
 * with the text. Within paintEvent() the shortcut is measured before the title, which gets the
 * width left over.
 */
#include "kit/ActionMenuItem.h"

#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/UserText.h"

#include <QFontDatabase>
#include <QPainter>

namespace {

constexpr int actionRowHorizontalInset = 12;
// Counted twice in sizeHint() and taken off again at top and bottom in paintEvent().
constexpr int actionRowVerticalInset = 8;
constexpr int actionRowSpacing = 10;
constexpr int actionRowIconFrame = 16;

} // namespace

ActionMenuItem::ActionMenuItem(const ActionMenuEntry &entry, bool isSelected, QWidget *parent)
    : QAbstractButton(parent)
    , m_entry(entry)
    , m_isSelected(isSelected)
{
    setObjectName(entry.objectName);
    setAccessibleName(entry.title);
    // QAbstractButton takes an "&" in its text as the mark of a shortcut key. paintEvent() draws
    // the title from m_entry, not this text.
    setText(UserText::forControl(entry.title));
    setCursor(Qt::PointingHandCursor);
    // The keys must stay with the menu: ActionMenuOverlay closes it when another widget of the
    // window gets the focus, which a clicked row would otherwise do.
    setFocusPolicy(Qt::NoFocus);
}

QFont ActionMenuItem::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(qRound(FontScaleManager::shared().scaled(13)));
    return font;
}

QFont ActionMenuItem::shortcutFont() const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qRound(FontScaleManager::shared().scaled(10)));
    return font;
}

QSize ActionMenuItem::sizeHint() const
{
    const QFontMetrics title(titleFont());
    // The taller of title and icon frame counts: a title 15 high gives 16 + 16 = 32, one 22 high
    // gives 38. The width is fixed, and longer titles are cut when painted.
    const int height = qMax(title.height(), actionRowIconFrame) + 2 * actionRowVerticalInset;
    return {220, height};
}

void ActionMenuItem::paintEvent(QPaintEvent *)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Selection goes before hover, so the two tints are never laid over each other.
    if (m_isSelected) {
        QColor highlight = NamedColor::blue();
        highlight.setAlphaF(0.2f);
        painter.fillRect(rect(), highlight);
    } else if (underMouse()) {
        QColor hover = theme.text();
        hover.setAlphaF(0.06f);
        painter.fillRect(rect(), hover);
    }

    const QRect inner = rect().adjusted(actionRowHorizontalInset, actionRowVerticalInset, -actionRowHorizontalInset,
                                        -actionRowVerticalInset);
    const QColor iconColor = m_entry.isDestructive ? NamedColor::red() : NamedColor::blue();
    const int iconSize = qRound(FontScaleManager::shared().scaled(12));
    const QPixmap icon = SymbolIcon::pixmap(m_entry.icon, iconColor, iconSize, devicePixelRatioF());
    const QRect iconFrame(inner.left(), inner.top(), actionRowIconFrame, inner.height());
    if (!icon.isNull()) {
        // The pixmap's size is in device pixels while the painter works in logical ones: 24 pixels
        // at a ratio of 2 are drawn 12 wide, centred in the frame.
        const QSize logical = icon.size() / icon.devicePixelRatio();
        painter.drawPixmap(QRect(QPoint(0, 0), logical).translated(iconFrame.center() - QRect(QPoint(0, 0), logical).center()),
                           icon);
    }

    painter.setFont(shortcutFont());
    const QFontMetrics shortcutMetrics(painter.font());
    const int shortcutWidth = shortcutMetrics.horizontalAdvance(m_entry.shortcut);
    painter.setPen(theme.textSecondary());
    // right() is the last pixel inside the rectangle, hence the extra 1 in the width: with right()
    // at 207 and a text 30 wide, the box covers 177 to 207.
    painter.drawText(QRect(inner.right() - shortcutWidth, inner.top(), shortcutWidth + 1, inner.height()),
                     Qt::AlignVCenter | Qt::AlignRight, m_entry.shortcut);

    painter.setFont(titleFont());
    painter.setPen(m_entry.isDestructive ? NamedColor::red() : theme.text());
    // In a row 220 wide the icon frame covers 12 to 27, so the title starts at 27 + 1 + 10 = 38.
    // With a shortcut 30 wide it gets 207 - 30 - 10 - 38 = 129 pixels, and a longer title ends in
    // an ellipsis.
    const int titleLeft = iconFrame.right() + 1 + actionRowSpacing;
    const QRect titleRect(titleLeft, inner.top(), inner.right() - shortcutWidth - actionRowSpacing - titleLeft,
                          inner.height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(painter.font()).elidedText(m_entry.title, Qt::ElideRight, titleRect.width()));
}

#include "moc_ActionMenuItem.cpp"

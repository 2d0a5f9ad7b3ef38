#include "delegates/DelegateRowDelegate.h"

#include "delegates/DelegateListModel.h"
#include "delegates/DelegateRules.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/SelectionFill.h"
#include "kit/FontScaleManager.h"
#include "kit/ListRowPaint.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>
#include <QPainterPath>

DelegateRowDelegate::DelegateRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize DelegateRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int text = QFontMetrics(HomeStyle::font(13, QFont::Medium)).height()
                     + QFontMetrics(TextStyle::caption2()).height() + 2;
    return QSize(option.rect.width(), std::max(36, text) + 8 + 8);
}

void DelegateRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QWidget *widget = option.widget;
    const QColor primary = HomeStyle::primary(widget);
    const QColor secondary = HomeStyle::secondary(widget);
    const QColor blue = NamedColor::blue();
    const QRect row = option.rect.adjusted(6, 2, -6, -2);
    // The row's texts lie on its fill (the selection's or the pointer's
    // tint) over the list's own surface; each text reads (4.5:1) on it.
    QColor surface = ListRowPaint::listBase(widget);
    if (!surface.isValid())
        surface = ThemeAwareView::themeFor(widget).background();
    QColor fill;
    if (option.state & QStyle::State_Selected)
        fill = SelectionFill::of(ThemeAwareView::themeFor(widget));
    else if (option.state & QStyle::State_MouseOver)
        fill = HomeStyle::withAlpha(primary, 0.05);
    if (fill.isValid()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(row), 8, 8);
        painter->fillPath(path, fill);
        surface = Contrast::over(fill, surface);
    }

    const QString name = index.data(DelegateListModel::NameRole).toString();
    const QRect avatar(row.left() + 8, row.center().y() - 18, 36, 36);
    painter->setPen(Qt::NoPen);
    const QColor avatarFill = HomeStyle::withAlpha(blue, 0.2);
    painter->setBrush(avatarFill);
    painter->drawEllipse(avatar);
    // The initial in blue, darkened where the avatar's tint over the row's
    // fill leaves it too faint.
    painter->setPen(Contrast::readable(blue, Contrast::over(avatarFill, surface)));
    painter->setFont(TextStyle::headline());
    painter->drawText(avatar, Qt::AlignCenter, DelegateRules::avatarLetter(name));

    // The unread badge, right-aligned.
    int right = row.right() - 8;
    const qint64 unread = index.data(DelegateListModel::UnreadRole).toLongLong();
    if (unread >= 1) {
        const QFont font = HomeStyle::font(10, QFont::Medium, false);
        const QString count = QString::number(unread);
        const int glyph = qRound(FontScaleManager::shared().scaled(9));
        const int width = 6 + glyph + 2 + QFontMetrics(font).horizontalAdvance(count) + 6;
        const int height = std::max(glyph, QFontMetrics(font).height()) + 6;
        const QRect badge(right - width, row.center().y() - height / 2, width, height);
        QPainterPath path;
        path.addRoundedRect(QRectF(badge), 10, 10);
        painter->fillPath(path, blue);
        const QPixmap envelope = DelegateSymbols::pixmap(QStringLiteral("envelope.fill"), Contrast::textOn(blue), glyph, widget);
        painter->drawPixmap(badge.left() + 6, badge.center().y() - glyph / 2, glyph, glyph, envelope);
        painter->setFont(font);
        painter->setPen(Contrast::textOn(blue));
        painter->drawText(QRect(badge.left() + 6 + glyph + 2, badge.top(), width - glyph - 14, height),
                          Qt::AlignCenter, count);
        right = badge.left() - 8;
    }

    const int left = avatar.right() + 10;
    const int width = std::max(0, right - left);
    const QFont nameFont = HomeStyle::font(13, QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    const QFont captionFont = TextStyle::caption2();
    const QFontMetrics captionMetrics(captionFont);
    const bool hasArea = index.data(DelegateListModel::HasAreaRole).toBool();
    const qint64 projects = index.data(DelegateListModel::ProjectCountRole).toLongLong();
    const bool detailLine = hasArea || projects > 0;
    const int block = nameMetrics.height() + (detailLine ? 2 + captionMetrics.height() : 0);
    int y = row.center().y() - block / 2;
    painter->setFont(nameFont);
    painter->setPen(Contrast::readable(primary, surface));
    painter->drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, width));
    y += nameMetrics.height() + 2;
    if (detailLine) {
        int x = left;
        const int glyph = captionMetrics.height() - 2;
        const QColor caption = Contrast::readable(secondary, surface);
        auto label = [&](const QString &symbol, const QString &text) {
            const QPixmap icon = DelegateSymbols::pixmap(symbol, caption, glyph, widget);
            painter->drawPixmap(x, y + 1, glyph, glyph, icon);
            x += glyph + 3;
            const int textWidth = std::min(captionMetrics.horizontalAdvance(text) + 2, std::max(0, left + width - x));
            painter->setFont(captionFont);
            painter->setPen(caption);
            painter->drawText(QRect(x, y, textWidth, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              captionMetrics.elidedText(text, Qt::ElideRight, textWidth));
            x += textWidth + 8;
        };
        if (hasArea)
            label(QStringLiteral("folder"), index.data(DelegateListModel::AreaRole).toString());
        if (projects > 0)
            label(QStringLiteral("list.bullet"), QString::number(projects));
    }
    painter->restore();
}

#include "moc_DelegateRowDelegate.cpp"

/*
 * Draws a checklist's row straight from the model's roles and handles clicks and tooltips on its
 * three buttons, which are painted and are not widgets. Painting, hit testing and tooltips all
 * take a button's place from buttonRect(), so moving a button there moves all three together. The
 * icon stands at the left, title and counts follow in two lines, and the title is cut short before
 * the Run button.
 */
#include "checklists/ChecklistTemplateRowDelegate.h"

#include "base/L.h"
#include "checklists/ChecklistGlyph.h"
#include "kit/ListRowPaint.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
constexpr int templateRowHeight = 52;
constexpr int templateButtonSize = 24;

// Draws a glyph and its text; returns the right end.
int drawTemplateLabel(QPainter *painter, int left, int centerY, const QString &symbol, const QString &text,
                      const QColor &color, qreal dpr)
{
    const QPixmap glyph = ChecklistGlyph::pixmap(symbol, color, 12, dpr);
    painter->drawPixmap(QRect(left, centerY - 6, 12, 12), glyph);
    const QFontMetrics metrics(painter->font());
    const int textLeft = left + 16;
    // The text is written with the painter's current font and pen; the colour passed in reaches
    // only the glyph. The rectangle has 2 pixels of slack that the returned right end leaves out.
    painter->drawText(QRect(textLeft, centerY - metrics.height() / 2, metrics.horizontalAdvance(text) + 2,
                            metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    return textLeft + metrics.horizontalAdvance(text);
}
} // namespace

// Places are counted from the right end: Delete 0, Edit 1, Run 2, each 24 pixels wide with a gap
// of 8. In a row whose right() is 399, Delete spans 391 - 24 + 1 = 368 to 391, Edit starts at 336
// and Run at 304. The + 1 is needed because QRect::right() is the last pixel inside the rectangle.
QRect ChecklistTemplateRowDelegate::buttonRect(const QRect &row, Button button)
{
    const int fromRight = button == Button::Delete ? 0 : button == Button::Edit ? 1 : 2;
    const int right = row.right() - 8 - fromRight * (templateButtonSize + 8);
    return QRect(right - templateButtonSize + 1, row.center().y() - templateButtonSize / 2, templateButtonSize,
                 templateButtonSize);
}

QSize ChecklistTemplateRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), templateRowHeight);
}

void ChecklistTemplateRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(qobject_cast<const QWidget *>(option.widget));
    const qreal dpr = painter->device()->devicePixelRatioF();
    // The view paints its rows with one painter, so the font, pen and render hint set below must
    // be undone by the restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    ListRowPaint::background(painter, option, theme);

    // The icon: a glyph of the icon font maps to a symbol; any other text
    // (an emoji) is drawn as text.
    const QString icon = index.data(IconRole).toString();
    const QRect iconRect(row.left() + 10, row.top(), 32, row.height());
    if (const auto symbol = ChecklistGlyph::symbolForIcon(icon)) {
        painter->drawPixmap(QRect(iconRect.center().x() - 10, iconRect.center().y() - 10, 20, 20),
                            SymbolIcon::pixmap(*symbol, theme.accent(), 20, dpr));
    } else {
        painter->setFont(TextStyle::title2());
        painter->setPen(theme.text());
        painter->drawText(iconRect, Qt::AlignCenter, icon);
    }

    // In a row from 0 to 399 the icon's rectangle ends at 41, so the text starts at 53 and has to
    // stop at 304 - 12 = 292.
    const int textLeft = iconRect.right() + 12;
    const int textRight = buttonRect(row, Button::Run).left() - 12;
    const bool archived = index.data(ArchivedRole).toBool();
    QFont titleFont = TextStyle::body();
    titleFont.setWeight(QFont::Medium);
    const QFontMetrics titleMetrics(titleFont);
    QFont badgeFont = TextStyle::caption2();
    const QFontMetrics badgeMetrics(badgeFont);
    const QString badge = L::Checklist::archived();
    const int badgeWidth = badgeMetrics.horizontalAdvance(badge) + 8;
    // The badge's room is taken off before the title is cut, so a long title cannot push the badge
    // into the buttons. With 239 pixels between textLeft and textRight and a badge 50 wide, the
    // title of an archived template gets 239 - 56 = 183.
    const QString title = titleMetrics.elidedText(index.data(TitleRole).toString(), Qt::ElideRight,
                                                  textRight - textLeft - (archived ? badgeWidth + 6 : 0));
    const QFont captionFont = TextStyle::caption();
    const QFontMetrics captionMetrics(captionFont);
    // Title and caption are centred in the row as one block with 2 pixels between them.
    const int blockHeight = titleMetrics.height() + 2 + captionMetrics.height();
    const int top = row.center().y() - blockHeight / 2;
    const QRect titleRect(textLeft, top, titleMetrics.horizontalAdvance(title) + 2, titleMetrics.height());
    painter->setFont(titleFont);
    painter->setPen(theme.text());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (archived) {
        // The badge follows the title as cut, not the full one, and is 4 pixels higher than its
        // text, half of it above and half below.
        const QRect badgeRect(titleRect.right() + 6, titleRect.center().y() - badgeMetrics.height() / 2 - 2,
                              badgeWidth, badgeMetrics.height() + 4);
        QColor fill = theme.textSecondary();
        fill.setAlphaF(0.3);
        QPainterPath path;
        path.addRoundedRect(badgeRect, 3, 3);
        painter->fillPath(path, fill);
        painter->setFont(badgeFont);
        painter->setPen(theme.text());
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
    }

    // Font and pen must be set before the labels are drawn, since drawTemplateLabel() measures and
    // writes with them.
    painter->setFont(captionFont);
    painter->setPen(ListRowPaint::ink(option, theme, theme.textSecondary()));
    const int captionY = titleRect.bottom() + 2 + captionMetrics.height() / 2;
    // The item label's right end places the branch label, so the second moves along as the first
    // count grows.
    int x = drawTemplateLabel(painter, textLeft, captionY, QStringLiteral("checklist"),
                              QString::number(index.data(ItemCountRole).toLongLong()) + QLatin1Char(' ')
                                  + L::Common::items(),
                              theme.textSecondary(), dpr);
    const qint64 branches = index.data(BranchCountRole).toLongLong();
    if (branches >= 1)
        drawTemplateLabel(painter, x + 8, captionY, QStringLiteral("arrow.triangle.branch"),
                          QString::number(branches) + QLatin1Char(' ') + L::Checklist::branches(),
                          theme.textSecondary(), dpr);

    const struct {
        Button button;
        const char *symbol;
        QColor color;
    } buttons[] = {{Button::Run, "play.fill", NamedColor::green()},
                   {Button::Edit, "pencil", NamedColor::blue()},
                   {Button::Delete, "trash", NamedColor::red()}};
    for (const auto &b : buttons) {
        ListRowPaint::button(painter, buttonRect(row, b.button),
                             ChecklistGlyph::pixmap(QLatin1String(b.symbol), b.color, 15, dpr), 15);
    }
    ListRowPaint::divider(painter, row, theme);
    painter->restore();
}

// Only the release of the left button over a button rectangle is taken, and true keeps it from the
// base class; the press and everything else pass on. The mouse position and option.rect are both
// in the viewport's coordinates, so they compare directly.
bool ChecklistTemplateRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            for (Button button : {Button::Run, Button::Edit, Button::Delete}) {
                if (buttonRect(option.rect, button).contains(mouse->position().toPoint())) {
                    Q_EMIT buttonClicked(index, button);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ChecklistTemplateRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        // The texts stand in the order of the loop below, where i counts along with the buttons; a
        // change to one order needs the same change to the other.
        const QString tips[] = {L::Checklist::runChecklistHelp(), L::Checklist::editChecklistHelp(),
                                L::Checklist::deleteChecklistHelp()};
        int i = 0;
        for (Button button : {Button::Run, Button::Edit, Button::Delete}) {
            if (buttonRect(option.rect, button).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), tips[i], view);
                return true;
            }
            ++i;
        }
        // Between the buttons the last tooltip is taken down, and returning true keeps the base
        // class from showing one of its own for the row.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

#include "moc_ChecklistTemplateRowDelegate.cpp"

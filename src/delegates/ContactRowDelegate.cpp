/*
 * Draws a contact row with up to three lines of text and a button that is only painted, not a real
 * widget. buttonRect is the one source of the button's geometry: paint draws there and editorEvent
 * tests clicks against it, so the two cannot drift apart. sizeHint adds up the same fonts and gaps
 * that paint uses to place the lines, and a change to one needs the same change in the other.
 */
#include "delegates/ContactRowDelegate.h"

#include "base/L.h"
#include "home/HomeStyle.h"
#include "kit/TextStyle.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

ContactRowDelegate::ContactRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect ContactRowDelegate::buttonRect(const QRect &row)
{
    // Measured from the translated label, so the button grows with longer words and the text
    // column in paint shrinks to match.
    const int width = QFontMetrics(TextStyle::caption()).horizontalAdvance(L::Common::select()) + 20;
    const int height = QFontMetrics(TextStyle::caption()).height() + 8;
    // QRect::right() is the last pixel inside the rectangle. For a row at x 0 that is 400 wide and
    // a button 60 wide, the left edge is 399 - 8 - 60 = 331.
    return QRect(row.right() - 8 - width, row.center().y() - height / 2, width, height);
}

QSize ContactRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The 12 is the 6 pixel margin paint leaves at the top, plus as much at the bottom. With font
    // heights of 18, 15 and 13 a full row needs 12 + 18 + 4 + 15 + 4 + 13 = 66; a name alone needs
    // 30 and is raised to the minimum of 40.
    int height = 12 + QFontMetrics(HomeStyle::font(13, QFont::Medium)).height();
    if (!index.data(EmailRole).toString().isEmpty())
        height += 4 + QFontMetrics(TextStyle::caption()).height();
    if (!index.data(OrganizationRole).toString().isEmpty())
        height += 4 + QFontMetrics(TextStyle::caption2()).height();
    return QSize(option.rect.width(), std::max(height, 40));
}

void ContactRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QWidget *widget = option.widget;
    const QColor primary = HomeStyle::primary(widget);
    const QColor secondary = HomeStyle::secondary(widget);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, HomeStyle::withAlpha(HomeStyle::accent(widget), 0.15));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, HomeStyle::withAlpha(primary, 0.05));

    const QRect button = buttonRect(option.rect);
    const int left = option.rect.left() + 10;
    const int textWidth = button.left() - 8 - left;
    int y = option.rect.top() + 6;
    // Draws one elided line and moves y below it. Empty text leaves y alone, so without an e-mail
    // address the organization moves up into its place, matching the height sizeHint leaves out.
    auto line = [&](const QString &text, const QFont &font, const QColor &color) {
        if (text.isEmpty())
            return;
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRect(left, y, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, textWidth));
        y += metrics.height() + 4;
    };
    const QFont nameFont = HomeStyle::font(13, QFont::Medium);
    // An empty name still takes its line, so the rows stay aligned.
    const QString name = index.data(NameRole).toString();
    if (name.isEmpty())
        y += QFontMetrics(nameFont).height() + 4;
    line(name, nameFont, primary);
    line(index.data(EmailRole).toString(), TextStyle::caption(), secondary);
    line(index.data(OrganizationRole).toString(), TextStyle::caption2(), secondary);

    painter->setPen(HomeStyle::withAlpha(secondary, 0.6));
    painter->setBrush(HomeStyle::withAlpha(primary, 0.06));
    // The half pixel inset centres the one pixel outline on whole pixels; with antialiasing on, it
    // would otherwise blur over two.
    painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter->setPen(primary);
    painter->setFont(TextStyle::caption());
    painter->drawText(button, Qt::AlignCenter, L::Common::select());
    painter->restore();
}

bool ContactRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Only a left button release inside the button is consumed. Other events go to the base class,
    // so clicks on the rest of the row keep their normal handling.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT selectClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_ContactRowDelegate.cpp"

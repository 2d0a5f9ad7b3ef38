/*
 * Paints settings rows from the data roles of each item and turns mouse releases into signals.
 * paint() and editorEvent() both place the buttons with buttonRect(), so what is drawn is also
 * what can be clicked. The row's button list holds symbol names, which serve both as the drawing
 * and as the value sent with buttonClicked. The layout chosen at construction decides in
 * sizeHint() and paint() alike whether the texts share one line or stack, so the two must be
 * changed together.
 */
#include "settings/SettingsRowDelegate.h"

#include "kit/FontScaleManager.h"
#include "kit/ListRowPaint.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int settingsRowButtonSize = 22;

QColor settingsRowButtonColor(const Theme &theme, const QString &symbol)
{
    // Symbols that remove something, "trash" and those starting with "minus", take the error
    // colour; the others take the accent.
    QColor color = symbol == u"trash" || symbol.startsWith(u"minus") ? theme.statusError() : theme.accent();
    color.setAlphaF(0.8);
    return color;
}
} // namespace

SettingsRowDelegate::SettingsRowDelegate(Layout layout, QObject *parent) : QStyledItemDelegate(parent), m_layout(layout)
{
}

// Counts from the right end, so the last button keeps its place however many there are. In a row
// spanning x 0 to 399 with two buttons, position 1 starts at 399 - 8 - 22 = 369 and position 0 at
// 369 - 28 = 341, which leaves a gap of 6.
QRect SettingsRowDelegate::buttonRect(const QRect &row, int position, int count)
{
    const int fromRight = count - 1 - position;
    return QRect(row.right() - 8 - settingsRowButtonSize - fromRight * (settingsRowButtonSize + 6),
                 row.center().y() - settingsRowButtonSize / 2, settingsRowButtonSize, settingsRowButtonSize);
}

// Gives the symbol to draw, or nothing when the glyph should be painted as text.
std::optional<QString> SettingsRowDelegate::symbolFor(const QString &glyph, const QString &fallback)
{
    if (const auto symbol = SymbolIcon::symbolForGlyph(glyph))
        return symbol;
    // A character beyond U+FFFF takes two units in a QString, hence the surrogate pair. From
    // U+F0000 on lie Unicode's supplementary private use planes, whose characters have no standard
    // shape and would mean nothing in a text font, so the fallback symbol is used.
    const bool privateUse = glyph.size() == 2 && glyph.at(0).isHighSurrogate()
        && QChar::surrogateToUcs4(glyph.at(0), glyph.at(1)) >= 0xF0000;
    if (privateUse)
        return fallback;
    return std::nullopt;
}

QSize SettingsRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics body(TextStyle::body());
    const QFontMetrics caption(TextStyle::caption());
    // With a body height of 17 and a caption height of 14, a title alone needs 31, raised to the
    // minimum of 36, while a stacked row with both extra lines needs 31 + 16 + 16 = 63. Inline
    // rows put the subtitle beside the title, so it adds no height.
    int height = body.height() + 14;
    if (m_layout == Layout::Stacked) {
        if (!index.data(SubtitleRole).toString().isEmpty())
            height += caption.height() + 2;
        if (!index.data(DetailRole).toString().isEmpty())
            height += caption.height() + 2;
    }
    // As wide as the list makes it: a row never asks for more width than
    // the list shows (its texts elide), so the list never scrolls sideways.
    Q_UNUSED(option)
    return QSize(0, std::max(height, 36));
}

void SettingsRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(qobject_cast<const QWidget *>(option.widget));
    const qreal dpr = painter->device()->devicePixelRatioF();
    // The view uses the same painter for its other rows, so the font, pen and hints set here must
    // be undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    ListRowPaint::background(painter, option, theme);

    // The icon: an icon-font glyph as its symbol drawing, anything else
    // (an emoji, a letter) as text.
    const QString glyph = index.data(GlyphRole).toString();
    const QRect glyphRect(row.left() + 6, row.center().y() - 12, 28, 24);
    const QString namedSymbol = index.data(SymbolRole).toString();
    // A symbol named outright wins over the glyph.
    const auto symbol =
        namedSymbol.isEmpty() ? symbolFor(glyph, index.data(GlyphFallbackRole).toString()) : std::optional(namedSymbol);
    const int glyphSize = int(16 * FontScaleManager::shared().scale());
    if (symbol) {
        const QPixmap pixmap = SymbolIcon::pixmap(*symbol, theme.text(), glyphSize, dpr);
        // A null pixmap leaves the icon's place empty; the glyph is not drawn as text instead.
        if (!pixmap.isNull())
            painter->drawPixmap(QRect(glyphRect.center().x() - glyphSize / 2, glyphRect.center().y() - glyphSize / 2,
                                      glyphSize, glyphSize),
                                pixmap);
    } else if (!glyph.isEmpty()) {
        painter->setFont(TextStyle::scaled(16));
        painter->setPen(theme.text());
        painter->drawText(glyphRect, Qt::AlignCenter, glyph);
    }

    const QStringList buttons = index.data(ButtonsRole).toStringList();
    // The icon's space is kept even when there is no icon, so titles line up from row to row.
    const int textLeft = glyphRect.right() + 8;
    // In a row spanning x 0 to 399 the text starts at 41 and ends at 383 without buttons, or at
    // 341 - 8 = 333 with two. A narrow row could make the difference negative, so the width is
    // held at 0 or more.
    const int textRight = (buttons.isEmpty() ? row.right() - 8 : buttonRect(row, 0, int(buttons.size())).left()) - 8;
    const int width = std::max(0, textRight - textLeft);
    QFont titleFont = TextStyle::body();
    titleFont.setWeight(QFont::Medium);
    const QFontMetrics titleMetrics(titleFont);
    const QFont captionFont = TextStyle::caption();
    const QFontMetrics captionMetrics(captionFont);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(SubtitleRole).toString();
    const QString detail = index.data(DetailRole).toString();
    painter->setFont(titleFont);
    painter->setPen(ListRowPaint::ink(option, theme, index.data(AccentTitleRole).toBool() ? theme.accent() : theme.text()));
    if (m_layout == Layout::Inline) {
        // The title gets at most two thirds of the width, 194 of 292 pixels for example, so a long
        // one cannot push the subtitle out. A shorter title leaves the rest to the subtitle.
        const QString shownTitle = titleMetrics.elidedText(title, Qt::ElideRight, width * 2 / 3);
        const QRect titleRect(textLeft, row.top(), titleMetrics.horizontalAdvance(shownTitle), row.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
        painter->setFont(TextStyle::body());
        painter->setPen(ListRowPaint::ink(option, theme, theme.textSecondary()));
        const int left = titleRect.right() + 12;
        painter->drawText(QRect(left, row.top(), std::max(0, textRight - left), row.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(TextStyle::body()).elidedText(subtitle, Qt::ElideRight, std::max(0, textRight - left)));
    } else {
        // Centres the block of lines. With heights 17 and 14 and all three lines the block is 17 +
        // 2 * 16 = 49 high and starts 24 above the centre. Empty lines are left out of this count
        // and skipped in the loop below; both must agree or the text sits off centre.
        int lines = 1 + (subtitle.isEmpty() ? 0 : 1) + (detail.isEmpty() ? 0 : 1);
        int top = row.center().y()
            - (titleMetrics.height() + (lines - 1) * (captionMetrics.height() + 2)) / 2;
        painter->drawText(QRect(textLeft, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(title, Qt::ElideRight, width));
        top += titleMetrics.height() + 2;
        painter->setFont(captionFont);
        painter->setPen(ListRowPaint::ink(option, theme, theme.textSecondary()));
        for (const QString &line : {subtitle, detail}) {
            if (line.isEmpty())
                continue;
            painter->drawText(QRect(textLeft, top, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              captionMetrics.elidedText(line, Qt::ElideRight, width));
            top += captionMetrics.height() + 2;
        }
    }

    for (int i = 0; i < buttons.size(); ++i) {
        const QRect rect = buttonRect(row, i, int(buttons.size()));
        ListRowPaint::button(painter, rect,
                             SymbolIcon::pixmap(buttons.at(i), settingsRowButtonColor(theme, buttons.at(i)), 16, dpr), 16);
    }
    ListRowPaint::divider(painter, row, theme);
    painter->restore();
}

// Acts on the release of the left button, wherever it was pressed. A release on a button reports
// only that button and ends the handling; elsewhere in the row it emits rowClicked and then goes
// on to the base class, as other events do.
bool SettingsRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QStringList buttons = index.data(ButtonsRole).toStringList();
            for (int i = 0; i < buttons.size(); ++i) {
                if (buttonRect(option.rect, i, int(buttons.size())).contains(mouse->position().toPoint())) {
                    Q_EMIT buttonClicked(index, buttons.at(i));
                    return true;
                }
            }
            Q_EMIT rowClicked(index);
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_SettingsRowDelegate.cpp"

/*
 * Lays out and draws one row of the hit list by hand. The view asks for a row's height and later
 * hands over a rectangle to paint in; both steps fetch the hit from the model by row number and
 * work from the same constants and fonts, so a change of spacing in one has to be made in the
 * other. Whether a row is drawn as chosen comes from the model's selected id, not from the view's
 * own selection state.
 */
#include "universal/SearchResultDelegate.h"

#include "kit/Contrast.h"
#include "kit/ListRowPaint.h"
#include "kit/OrgInlineText.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "universal/SearchResultsModel.h"
#include "universal/UniversalStyle.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kRowPadding = 8;
// An empty strip under each row: it is added to the height asked for and cut off again before
// painting, so the tints of neighbouring rows do not touch.
constexpr int kRowGap = 1;
constexpr int kLineGap = 4;
constexpr int kIconSize = 14;

QFont searchTitleFont() { return UniversalStyle::font(13); }
QFont searchCaptionFont() { return UniversalStyle::font(11); }
} // namespace

SearchResultDelegate::SearchResultDelegate(SearchResultsModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

// Adds up the padding, the first line and the gap: a first line of 18 pixels gives 16 + 18 + 1 =
// 35, and a caption of 14 adds 4 + 14 and makes it 53.
QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The two row heights, measured once per font scale.
    const int titlePixels = searchTitleFont().pixelSize();
    // The heights are kept until the font's pixel size changes; the starting value -1 makes the
    // first call measure.
    if (titlePixels != m_measuredFor) {
        m_measuredFor = titlePixels;
        m_lineHeight = qMax(QFontMetrics(searchTitleFont()).height(), kIconSize);
        m_captionHeight = QFontMetrics(searchCaptionFont()).height();
    }
    const SearchResult &result = m_model->result(index.row());
    int height = kRowPadding * 2 + m_lineHeight;
    if (result.subtitle && !result.subtitle->isEmpty())
        height += kLineGap + m_captionHeight;
    const int width = option.widget ? option.widget->width() : 300;
    return QSize(width, height + kRowGap);
}

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SearchResult &result = m_model->result(index.row());
    const QWidget *widget = option.widget;
    const Theme &theme = ThemeAwareView::themeFor(widget);
    const QRect row = option.rect.adjusted(0, 0, 0, -kRowGap);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row as drawn (the chosen one tinted) is what its texts read on.
    QColor surface = ListRowPaint::listBase(widget);
    if (!surface.isValid())
        surface = theme.background();
    if (m_model->isSelected(index.row())) {
        const QColor tint = UniversalStyle::withAlpha(UniversalStyle::accent(widget), 0.1);
        painter->fillRect(row, tint);
        // The tint is translucent, so contrast has to be judged against the blend the eye sees,
        // not against either colour alone.
        surface = Contrast::over(tint, surface);
    }

    const QRect content = row.adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);
    const QFont titleFont = searchTitleFont();
    const QFont captionFont = searchCaptionFont();
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics captionMetrics(captionFont);
    const int lineHeight = qMax(titleMetrics.height(), kIconSize);
    const QRect firstLine(content.left(), content.top(), content.width(), lineHeight);

    const QPixmap icon = UniversalStyle::symbol(result.icon(), result.iconColor(theme), kIconSize, widget);
    painter->drawPixmap(firstLine.left(), firstLine.top() + (lineHeight - kIconSize) / 2, icon);
    int x = firstLine.left() + kIconSize + 8;

    const QColor secondary = Contrast::readable(UniversalStyle::secondary(widget), surface);
    const QString score = QString::asprintf("%.0f", result.score);
    const int scoreWidth = captionMetrics.horizontalAdvance(score);
    painter->setFont(captionFont);
    painter->setPen(secondary);
    // QRect::right() is the last pixel inside, so the + 1 makes the box end exactly on it: right
    // 291 and width 20 give 272 to 291.
    painter->drawText(QRect(firstLine.right() - scoreWidth + 1, firstLine.top(), scoreWidth, lineHeight),
                      Qt::AlignRight | Qt::AlignVCenter, score);

    // The room between the icon and the score, less 8 pixels of air. In a row 300 wide with a
    // score of 20 that is 291 - 20 - 8 - 30 = 233; a very narrow row gives 0 and not a negative
    // width.
    const int titleWidth = qMax(0, firstLine.right() - scoreWidth - 8 - x);
    // A finished task keeps its state's symbol, and reads as finished: its
    // title struck through in the secondary colour.
    const std::optional<QString> &state = result.metadata.state();
    const bool finished = result.type == SearchResultType::task && state
                          && (*state == QLatin1String("DONE") || *state == QLatin1String("CANCELLED"));
    QFont shownTitleFont = titleFont;
    shownTitleFont.setStrikeOut(finished);
    painter->setFont(shownTitleFont);
    painter->setPen(finished ? secondary : Contrast::readable(UniversalStyle::primary(widget), surface));
    painter->drawText(QRect(x, firstLine.top(), titleWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(OrgInlineText::shown(result.title), Qt::ElideRight, titleWidth));

    if (result.subtitle && !result.subtitle->isEmpty()) {
        const QRect second(content.left(), firstLine.bottom() + 1 + kLineGap, content.width(), captionMetrics.height());
        painter->setFont(captionFont);
        painter->setPen(secondary);
        painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(*result.subtitle, Qt::ElideRight, second.width()));
    }
    painter->restore();
}

#include "moc_SearchResultDelegate.cpp"

#include "kit/KanbanColumnView.h"

#include "base/L.h"
#include "kit/Contrast.h"
#include "kit/KanbanCardDelegate.h"
#include "kit/KanbanCardModel.h"
#include "kit/FontScaleManager.h"
#include "kit/PaintBands.h"
#include "kit/SymbolIcon.h"
#include "kit/TaskDragText.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr int columnWidth = 280;
constexpr int columnRadius = 10;

QColor columnAlpha(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}
} // namespace

KanbanCardList::KanbanCardList(QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("kanbanCards"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(8, 8, 8, 0);
    // One pass: laid out in batches, a column of hundreds of cards that is
    // laid out again while scrolled (a new width, a new text size) placed
    // the cards of the first batch over one another.
    setLayoutMode(QListView::SinglePass);
    // A card's height follows its width: lay the cards out again when the
    // column's width changes, and when the text size does.
    setResizeMode(QListView::Adjust);
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this,
            [this] { scheduleDelayedItemsLayout(); });
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void KanbanCardList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // A card's height follows the viewport's width, which the list view
    // only lays out again for on its own when the height changes: a scroll
    // bar coming or going, or a wider column, left the cards below a title
    // that wraps differently where they were, under it.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

int KanbanCardList::cardWidthAt(int listWidth, bool scrollBar) const
{
    const QMargins margins = viewportMargins();
    return listWidth - margins.left() - margins.right() - 2 * frameWidth()
        - (scrollBar ? verticalScrollBar()->sizeHint().width() : 0);
}

void KanbanCardList::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    m_pressRow = indexAt(m_pressPos).row();
    QListView::mousePressEvent(event);
}

void KanbanCardList::mouseMoveEvent(QMouseEvent *event)
{
    // Rows are never "selected" in the view's sense, so the view would not
    // start a drag by itself: a press on an item that moves far enough does.
    if ((event->buttons() & Qt::LeftButton) && m_pressRow >= 0
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_pressRow;
        m_pressRow = -1;
        if (indexAt(m_pressPos).row() == row)
            startDrag(Qt::MoveAction);
        return;
    }
    QListView::mouseMoveEvent(event);
}

void KanbanCardList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.row() != m_pressRow || (pos - m_pressPos).manhattanLength() > 6)
        return;
    if (KanbanCardDelegate::completionRect(visualRect(index)).adjusted(-3, -3, 3, 3).contains(pos))
        Q_EMIT completeClicked(index.row());
    else
        Q_EMIT cardClicked(index.row());
}

void KanbanCardList::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        Q_EMIT cardContextMenu(index.row(), event->globalPos());
}

void KanbanCardList::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    const QModelIndex index = currentIndex().isValid() ? currentIndex() : indexAt(m_pressPos);
    const QModelIndex pressed = indexAt(m_pressPos);
    const QModelIndex source = pressed.isValid() ? pressed : index;
    if (!source.isValid())
        return;
    QMimeData *data = model()->mimeData({source});
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualRect(source);
    QPixmap picture = viewport()->grab(rect.adjusted(0, 0, 0, -KanbanCardDelegate::spacing));
    drag->setPixmap(picture);
    drag->setHotSpot(m_pressPos - rect.topLeft());
    drag->exec(Qt::MoveAction);
}

void KanbanCardList::dragEnterEvent(QDragEnterEvent *event)
{
    if (!TaskDragText::isOwnTaskDrag(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    Q_EMIT dragHoverChanged(true);
}

void KanbanCardList::dragMoveEvent(QDragMoveEvent *event)
{
    if (!TaskDragText::isOwnTaskDrag(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void KanbanCardList::dragLeaveEvent(QDragLeaveEvent *event)
{
    Q_UNUSED(event);
    Q_EMIT dragHoverChanged(false);
}

void KanbanCardList::dropEvent(QDropEvent *event)
{
    Q_EMIT dragHoverChanged(false);
    const auto text = TaskDragText::fromOwnDrag(event);
    if (!text) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    Q_EMIT taskDropped(*text);
}

void KanbanCardList::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (model() && model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setFont(TextStyle::scaled(12));
    painter.setPen(ThemeAwareView::themeFor(this).textSecondary());
    painter.drawText(viewport()->rect().adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop, L::text(QStringLiteral("kanban.emptyColumn")));
}

KanbanColumnView::KanbanColumnView(KanbanColumn column, std::function<QString()> selectedTaskId, QWidget *parent)
    : QFrame(parent)
    , m_column(column)
{
    setObjectName(QStringLiteral("kanbanColumn:") + KanbanColumns::rawValue(column));
    setAccessibleName(KanbanColumns::displayName(column));
    setFixedWidth(columnWidth);
    setMinimumHeight(400);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("kanbanColumnHeader"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 10, 12, 10);
    headerLayout->setSpacing(6);
    m_glyph = new QLabel(header);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("kanbanColumnTitle"));
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("kanbanColumnCount"));
    m_count->setContentsMargins(8, 2, 8, 2);
    headerLayout->addWidget(m_glyph);
    headerLayout->addWidget(m_title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_count);
    layout->addWidget(header);

    // The divider under the header is drawn by paintEvent.
    layout->addSpacing(1);

    m_model = new KanbanCardModel(this);
    m_list = new KanbanCardList(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new KanbanCardDelegate(std::move(selectedTaskId), m_list));
    m_list->setAccessibleName(KanbanColumns::displayName(column));
    layout->addWidget(m_list, 1);

    connect(m_list, &KanbanCardList::cardClicked, this, [this](int row) { Q_EMIT cardClicked(m_model->card(row)); });
    connect(m_list, &KanbanCardList::completeClicked, this, [this](int row) { Q_EMIT completeClicked(m_model->card(row)); });
    connect(m_list, &KanbanCardList::cardContextMenu, this,
            [this](int row, const QPoint &pos) { Q_EMIT cardContextMenu(m_model->card(row), pos); });
    connect(m_list, &KanbanCardList::dragHoverChanged, this, [this](bool targeted) {
        m_targeted = targeted;
        update();
    });
    connect(m_list, &KanbanCardList::taskDropped, this, [this](const QString &text) {
        if (const auto taskId = acceptedTaskId(text))
            Q_EMIT taskDropped(*taskId, m_column);
    });
    m_ringOverlay = new QWidget(this);
    m_ringOverlay->setObjectName(QStringLiteral("kanbanColumnRing"));
    m_ringOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ringOverlay->setAttribute(Qt::WA_NoSystemBackground);
    m_ringOverlay->installEventFilter(this);
    m_ringOverlay->hide();
    updateHeader();
}

void KanbanColumnView::setColumnTargeted(bool targeted)
{
    if (m_columnTargeted == targeted)
        return;
    m_columnTargeted = targeted;
    m_ringOverlay->setGeometry(rect());
    m_ringOverlay->setVisible(targeted);
    if (targeted)
        m_ringOverlay->raise();
}

void KanbanColumnView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_ringOverlay->setGeometry(rect());
}

bool KanbanColumnView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ringOverlay && event->type() == QEvent::Paint) {
        paintRing(m_ringOverlay);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void KanbanColumnView::paintRing(QWidget *overlay) const
{
    QPainter p(overlay);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(KanbanColumns::color(m_column), 3));
    p.setBrush(Qt::NoBrush);
    // Inset 2 from the column's edge, the pen centred on the inset line.
    const QRectF ring = QRectF(overlay->rect()).adjusted(2, 2, -2, -2);
    PaintBands::drawRoundedRect(p, ring, columnRadius);
}

void KanbanColumnView::setCards(const QList<KanbanTask> &cards, const QList<KanbanCardHeights> &heights)
{
    // Cards taller together than the screen never fit: the scroll bar is
    // there before they are laid out, or the list lays them all out a
    // second time, narrower, once it finds it needs the bar.
    qint64 shortest = -1;
    for (const KanbanCardHeights &set : heights) {
        if (set.heights.size() != cards.size())
            continue;
        const qint64 total = std::accumulate(set.heights.cbegin(), set.heights.cend(), qint64(0));
        shortest = shortest < 0 ? total : std::min(shortest, total);
    }
    const QScreen *shown = screen();
    const int screenHeight = shown ? shown->availableGeometry().height() : 0;
    const Qt::ScrollBarPolicy policy = screenHeight > 0 && shortest > screenHeight ? Qt::ScrollBarAlwaysOn
                                                                                   : Qt::ScrollBarAsNeeded;
    // Set again, the same policy places the list's parts anew.
    if (m_list->verticalScrollBarPolicy() != policy)
        m_list->setVerticalScrollBarPolicy(policy);
    m_model->setCards(cards, heights);
    updateHeader();
}

void KanbanColumnView::layOutCards()
{
    m_list->doItemsLayout();
}

QList<int> KanbanColumnView::cardWidths() const
{
    // From the column's own width: a column not shown yet has not laid its
    // list out.
    const QMargins margins = layout()->contentsMargins();
    const int list = width() - margins.left() - margins.right();
    return {m_list->cardWidthAt(list, false), m_list->cardWidthAt(list, true)};
}

const QList<KanbanTask> &KanbanColumnView::cards() const
{
    return m_model->cards();
}

std::optional<QString> KanbanColumnView::acceptedTaskId(const QString &dragText) const
{
    const auto taskId = TaskDragText::taskId(dragText);
    if (!taskId || m_model->rowOfTaskId(*taskId) >= 0)
        return std::nullopt;
    return taskId;
}

void KanbanColumnView::updateHeader()
{
    const QColor color = KanbanColumns::color(m_column);
    const int glyph = qRound(FontScaleManager::shared().scaled(15));
    m_glyph->setPixmap(SymbolIcon::pixmap(KanbanColumns::symbolName(m_column), color, glyph, devicePixelRatioF()));
    m_title->setText(KanbanColumns::displayName(m_column));
    m_title->setFont(TextStyle::scaled(14, QFont::DemiBold));
    m_count->setText(QString::number(m_model->rowCount()));
    m_count->setFont(TextStyle::scaled(12));
    const Theme &theme = ThemeAwareView::themeFor(this);
    QColor badge = theme.textSecondary();
    badge.setAlphaF(0.15);
    // The count reads on its badge over the header band in the column's
    // colour (paintEvent).
    const QColor band = Contrast::over(columnAlpha(color, 0.1), theme.background());
    const QString sheet = QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; }")
                              .arg(Contrast::readable(theme.textSecondary(), Contrast::over(badge, band)).name(),
                                   badge.name(QColor::HexArgb));
    // A style sheet set again styles the label again: done only when the
    // colours changed, not with every new set of cards.
    if (m_count->styleSheet() != sheet)
        m_count->setStyleSheet(sheet);
    update();
}

void KanbanColumnView::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_count)
        updateHeader();
}

void KanbanColumnView::paintEvent(QPaintEvent *event)
{
    // The column's face is drawn once for each width and colour and kept:
    // each change of the cards in front of it paints the part behind them
    // again, and filling and stroking the tall rounded shapes with smooth
    // edges is dear. It is drawn short: the header and upper corners above
    // `top`, the lower corners in the last `bottom` rows, and one row
    // between them, which every row between them in the column is like.
    const Theme &theme = ThemeAwareView::themeFor(this);
    const qreal dpr = devicePixelRatioF();
    const int headerBottom = m_list->geometry().top() - 1;
    const int top = headerBottom + columnRadius + 4;
    const int bottom = columnRadius + 3;
    // A fractional pixel ratio would blur or seam the rows put together.
    const bool whole = height() <= top + 1 + bottom || dpr != std::round(dpr);
    const QSize faceSize(width(), whole ? height() : top + 1 + bottom);
    const QString key = QStringLiteral("%1x%2@%3:%4:%5:%6:%7:%8")
                            .arg(faceSize.width())
                            .arg(faceSize.height())
                            .arg(dpr)
                            .arg(headerBottom)
                            .arg(KanbanColumns::color(m_column).rgba(), 0, 16)
                            .arg(theme.background().rgba(), 0, 16)
                            .arg(theme.textSecondary().rgba(), 0, 16)
                            .arg(m_targeted ? 1 : 0);
    if (key != m_faceKey) {
        m_faceKey = key;
        m_face = paintFace(theme, dpr, headerBottom, faceSize);
    }
    QPainter p(this);
    const auto part = [&](int y, int rows, int fromY, int fromRows) {
        const QRect target(0, y, width(), rows);
        // In bands too: a tall copy has as many spans as rows.
        if (target.intersects(event->rect()))
            PaintBands::draw(p, target, 0, [&] {
                p.drawPixmap(target, m_face, QRectF(0, fromY * dpr, width() * dpr, fromRows * dpr));
            });
    };
    if (whole) {
        part(0, height(), 0, height());
        return;
    }
    part(0, top, 0, top);
    part(top, height() - top - bottom, top, 1);
    part(height() - bottom, bottom, top + 1, bottom);
}

QPixmap KanbanColumnView::paintFace(const Theme &theme, qreal dpr, int headerBottom, const QSize &size) const
{
    const QColor color = KanbanColumns::color(m_column);
    QPixmap face((QSizeF(size) * dpr).toSize());
    face.setDevicePixelRatio(dpr);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
    // The rounded shapes in bands: drawn in one go, Qt would blend them on
    // its thread pool (PaintBands).
    const auto rounded = [&p, &box] { PaintBands::drawRoundedRect(p, box, columnRadius); };
    p.setPen(Qt::NoPen);
    p.setBrush(m_targeted ? columnAlpha(color, 0.15) : theme.background());
    rounded();
    // The header band in the column's colour.
    p.save();
    p.setClipRect(QRectF(box.left(), box.top(), box.width(), headerBottom - box.top()));
    p.setBrush(columnAlpha(color, 0.1));
    rounded();
    p.restore();
    p.setPen(QPen(columnAlpha(theme.textSecondary(), 0.25), 1));
    p.drawLine(QPointF(box.left(), headerBottom + 0.5), QPointF(box.right(), headerBottom + 0.5));
    QColor border = m_targeted ? color : columnAlpha(theme.textSecondary(), 0.2);
    p.setPen(QPen(border, m_targeted ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    rounded();
    return face;
}

#include "moc_KanbanColumnView.cpp"

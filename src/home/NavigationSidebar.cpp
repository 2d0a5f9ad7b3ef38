/*
 * Shows the navigation as a list whose rows are laid out once, in the model's constructor, while
 * titles and badge values are looked up whenever the view asks. The delegate paints those rows,
 * taking its colours from the theme at each paint. A change of selection by the user leaves the
 * widget as selected(), and a click or activation adds entered(). In the other direction,
 * setSelected moves the highlight without emitting selected(), with m_updating telling the two
 * apart.
 */
#include "home/NavigationSidebar.h"

#include "home/AppState.h"
#include "home/NavigationBadges.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/SelectionFill.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "base/L.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Draws headers and destinations from the model's roles alone, so it holds no state between rows.
class NavigationSidebarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A header without text serves as a plain gap of 10 pixels; one with text gets 30.
        if (index.data(NavigationSidebarModel::IsHeaderRole).toBool())
            return QSize(option.rect.width(), index.data(Qt::DisplayRole).toString().isEmpty() ? 10 : 30);
        return QSize(option.rect.width(), qMax(28, QFontMetrics(HomeStyle::font(13)).height() + 12));
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *w = option.widget;
        // Header rows return early, so both ways out need their own restore; otherwise the font
        // and pen would leak into the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect rect = option.rect.adjusted(8, 1, -8, -1);
        if (index.data(NavigationSidebarModel::IsHeaderRole).toBool()) {
            p->setFont(HomeStyle::font(11, QFont::DemiBold));
            p->setPen(HomeStyle::secondary(w));
            p->drawText(rect.adjusted(6, 0, 0, -4), Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
            p->restore();
            return;
        }
        const auto item = static_cast<NavigationItem>(index.data(NavigationSidebarModel::ItemRole).toInt());
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QColor accent = HomeStyle::accent(w);
        if (selected || hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(selected ? SelectionFill::of(ThemeAwareView::themeFor(w)) : HomeStyle::withAlpha(accent, 0.08));
            p->drawRoundedRect(QRectF(rect), 6, 6);
        }
        // The focus ring also requires that the list itself has the keyboard focus, so it
        // disappears when the keys go elsewhere while the row stays selected.
        if (option.state & QStyle::State_HasFocus && w && w->hasFocus()) {
            p->setPen(QPen(HomeStyle::withAlpha(accent, 0.7), 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        const QColor text = selected ? HomeStyle::primary(w) : HomeStyle::primary(w);
        p->drawPixmap(rect.left() + 8, rect.center().y() - 8,
                      HomeStyle::symbol(Navigation::icon(item), selected ? accent : HomeStyle::secondary(w), 16, w));
        // The free right edge for the title, moved left when a badge is drawn. With right at 192
        // and a badge 20 wide, the badge spans 172 to 192 and the title ends at 192 - 28 = 164.
        int right = rect.right() - 8;
        const QVariant badge = index.data(NavigationSidebarModel::BadgeRole);
        // An invalid variant becomes an empty optional, which draws no badge; -1 passes through as
        // notKnown and comes out as a dash on the muted fill.
        const std::optional<qint64> count = badge.isValid() ? std::optional<qint64>(badge.toLongLong()) : std::nullopt;
        const QString number = NavigationBadges::text(count);
        if (!number.isEmpty()) {
            const QFont font = HomeStyle::font(11, QFont::DemiBold);
            const int width = HomeStyle::capsuleWidth(font, number, 6);
            const int height = QFontMetrics(font).height() + 4;
            const QColor fill = NavigationBadges::fill(item, count, accent, HomeStyle::secondary(w));
            HomeStyle::drawCapsule(*p, QRectF(right - width, rect.center().y() - height / 2.0, width, height), fill,
                                   Contrast::textOn(fill), font, number);
            right -= width + 8;
        }
        p->setFont(HomeStyle::font(13, selected ? QFont::DemiBold : QFont::Normal));
        p->setPen(text);
        p->drawText(QRect(rect.left() + 32, rect.top(), right - rect.left() - 32, rect.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        p->restore();
    }
};
} // namespace

NavigationSidebarModel::NavigationSidebarModel(const AppState *state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
{
    using N = NavigationItem;
    auto add = [this](N item) { m_rows.append(SidebarRow{false, {}, item}); };
    add(N::Home);
    add(N::Inbox);
    // Home is just a filler in header rows, so code that reads a row's item has to test the header
    // flag first.
    m_rows.append(SidebarRow{true, QStringLiteral("home.organize"), N::Home});
    for (N item : {N::Areas, N::Projects, N::Tasks, N::Delegates, N::Lists, N::References, N::Archive})
        add(item);
    m_rows.append(SidebarRow{true, QStringLiteral("home.focus"), N::Home});
    add(N::Search);
    add(N::Focus);
    // With an empty key this header has no text and only sets Capture apart from the rows above.
    m_rows.append(SidebarRow{true, {}, N::Home});
    add(N::Capture);
}

int NavigationSidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has a count of 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NavigationSidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SidebarRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (row.header)
            return row.headerKey.isEmpty() ? QString() : L::text(row.headerKey);
        return Navigation::title(row.item);
    case ItemRole:
        return row.header ? QVariant() : QVariant(int(row.item));
    case IsHeaderRole:
        return row.header;
    case BadgeRole:
        // Passes on the raw value, including 0 and notKnown; the delegate decides what is drawn.
        // Without a state there are no badges.
        if (!row.header && m_state)
            if (const auto badge = NavigationBadges::badgeFor(row.item, *m_state))
                return *badge;
        return {};
    case Qt::ToolTipRole:
        if (!row.header && m_state) {
            const auto badge = NavigationBadges::badgeFor(row.item, *m_state);
            // An empty optional does not equal notKnown, so destinations without a badge get no
            // tooltip, and neither do known counts.
            if (badge == NavigationBadges::notKnown)
                return NavigationBadges::spokenText(badge);
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags NavigationSidebarModel::flags(const QModelIndex &index) const
{
    // Without flags a header can be neither selected nor reached with the arrow keys.
    if (!index.isValid() || m_rows.at(index.row()).header)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QModelIndex NavigationSidebarModel::indexOf(NavigationItem item) const
{
    // Gives an invalid index for destinations that have no row, such as Settings; setSelected
    // relies on that to clear the highlight.
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_rows.at(i).header && m_rows.at(i).item == item)
            return index(i);
    return {};
}

std::optional<NavigationItem> NavigationSidebarModel::itemAt(const QModelIndex &index) const
{
    if (!index.isValid() || m_rows.at(index.row()).header)
        return std::nullopt;
    return m_rows.at(index.row()).item;
}

void NavigationSidebarModel::refreshBadges()
{
    // The model stores no counts, so telling the view that the badges changed is enough: it
    // repaints and data() reads the state afresh. An empty model has no first and last index to
    // report.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {BadgeRole});
}

NavigationSidebar::NavigationSidebar(const AppState *state, QWidget *parent)
    : QWidget(parent)
    , m_model(new NavigationSidebarModel(state, this))
    , m_list(new QListView(this))
{
    setObjectName(QStringLiteral("sidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 8, 0);
    auto *title = new QLabel(L::text(QStringLiteral("app.shortName")), this);
    title->setFont(HomeStyle::font(15, QFont::Bold));
    header->addWidget(title);
    header->addStretch(1);
    auto *gear = new QToolButton(this);
    // Set before tintGear runs, which does nothing while the pointer is null.
    m_gear = gear;
    gear->setObjectName(QStringLiteral("settingsButton"));
    gear->setAccessibleName(Navigation::title(NavigationItem::Settings));
    gear->setToolTip(Navigation::title(NavigationItem::Settings));
    tintGear();
    gear->setAutoRaise(true);
    header->addWidget(gear);
    layout->addLayout(header);

    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setAccessibleName(L::text(QStringLiteral("app.shortName")));
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate; as a child of the list it is deleted along
    // with it.
    m_list->setItemDelegate(new NavigationSidebarDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse tracking and the hover attribute let the row under the pointer be repainted without a
    // button held, for the delegate's hover fill.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);

    // Settings has no row, so the gear emits the signal directly and leaves the list's selection
    // as it is.
    connect(gear, &QToolButton::clicked, this, [this] { Q_EMIT selected(NavigationItem::Settings); });
    // Pressing the mouse changes the selection and releasing it emits clicked, so for a new row
    // selected() comes before entered(). A click on the row already selected brings entered()
    // alone.
    connect(m_list, &QAbstractItemView::clicked, this, &NavigationSidebar::entered);
    connect(m_list, &QAbstractItemView::activated, this, &NavigationSidebar::entered);
    // Must come after setModel, which creates the selection model; giving the list another model
    // would replace it and lose this connection.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_updating)
            return;
        // Single selection leaves at most one index here; an empty selection is reported as no
        // item.
        const QModelIndexList rows = m_list->selectionModel()->selectedIndexes();
        Q_EMIT selected(rows.isEmpty() ? std::nullopt : m_model->itemAt(rows.first()));
    });
}

void NavigationSidebar::setSelected(std::optional<NavigationItem> item)
{
    // The selection model emits its change during the calls below, so the flag has to be up around
    // them; otherwise a selection set by the program would be sent out again as the user's choice.
    m_updating = true;
    const QModelIndex index = item ? m_model->indexOf(*item) : QModelIndex();
    // No item and an item without a row both clear the highlight. clearSelection keeps the current
    // index, so the arrow keys go on from the former row.
    if (index.isValid())
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_list->selectionModel()->clearSelection();
    m_updating = false;
}

void NavigationSidebar::refreshBadges()
{
    m_model->refreshBadges();
}

void NavigationSidebar::tintGear()
{
    if (m_gear)
        m_gear->setIcon(QIcon(HomeStyle::symbol(QStringLiteral("gearshape"), HomeStyle::secondary(this), 16, this)));
}

void NavigationSidebar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icon is a pixmap with the colour already in it, so it must be made again when the
    // palette changes. The rows need no such step, as the delegate looks up colours at each paint.
    if (event->type() == QEvent::PaletteChange)
        tintGear();
}

#include "moc_NavigationSidebar.cpp"

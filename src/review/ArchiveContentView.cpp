/*
 * Builds the archive page and keeps it in step with the loaded entries, the chosen kind and the
 * search text. loadArchive() and restoreItem() do their blocking work in the background and return
 * through runOnMain. refresh() then derives the footer, notice, rows and body from the members, so
 * a change to one of those needs a refresh() after it. The constructor has to create the widgets
 * before its closing restyle() and refresh(), which use them without null checks.
 */
#include "review/ArchiveContentView.h"

#include "base/AppNotifications.h"
#include "base/L.h"
#include "home/AppState.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/ListPageBody.h"
#include "kit/PageHeader.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "review/ArchiveManager.h"
#include "review/ArchiveRowDelegate.h"
#include "review/ArchiveRowsModel.h"
#include "review/ReviewPaint.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ArchiveContentView::ArchiveContentView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ArchiveContentView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new PageHeader(L::Archive::title(), this);
    m_title = header->titleLabel();
    m_title->setObjectName(QStringLiteral("archiveTitle"));
    m_refresh = header->addRefresh(QStringLiteral("archiveRefresh"));
    layout->addWidget(header);

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(24, 12, 24, 12);
    filters->setSpacing(12);
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("archiveSearch"));
    m_searchField->setAccessibleName(L::Archive::searchArchive());
    m_searchField->setPlaceholderText(L::Archive::searchArchive());
    m_searchField->setClearButtonEnabled(true);
    // Added without an image; restyle() draws it in the current secondary colour.
    m_searchIcon = m_searchField->addAction(QIcon(), QLineEdit::LeadingPosition);
    filters->addWidget(m_searchField, 1);
    auto *segments = new QWidget(this);
    m_segmentBox = segments;
    segments->setObjectName(QStringLiteral("archiveFilter"));
    segments->setAccessibleName(L::Archive::filter());
    segments->setFixedWidth(250);
    auto *segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    m_segments = new QButtonGroup(this);
    m_segments->setExclusive(true);
    for (ArchiveFilter filter : ArchiveFilters::all()) {
        auto *button = new QToolButton(segments);
        button->setObjectName(QStringLiteral("archiveFilter-") + ArchiveFilters::rawValue(filter));
        button->setText(ArchiveFilters::displayName(filter));
        button->setAccessibleName(ArchiveFilters::displayName(filter));
        button->setCheckable(true);
        button->setChecked(filter == m_filter);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The enum value doubles as the button id, so idClicked can cast it straight back to a
        // filter and setSelectedFilter() can look the button up by it.
        m_segments->addButton(button, int(filter));
        segmentLayout->addWidget(button);
    }
    filters->addWidget(segments);
    layout->addLayout(filters);
    layout->addWidget(PageHeader::divider(this));

    m_body = new ListPageBody(QStringLiteral("archive"), this);
    m_list = m_body->list();
    m_list->setAccessibleName(L::Archive::title());
    // Lets the view measure one row and reuse the height, which holds because the delegate's
    // sizeHint() depends on fonts and not on the entry.
    m_list->setUniformItemSizes(true);
    m_list->setContentsMargins(16, 8, 16, 8);
    m_model = new ArchiveRowsModel(m_list);
    m_list->setModel(m_model);
    auto *delegate = new ArchiveRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_body->emptyText()->setText(L::Archive::emptyMessage());
    layout->addWidget(m_body, 1);

    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("archiveFooter"));
    m_footer->setContentsMargins(24, 8, 24, 8);
    layout->addWidget(m_footer);

    connect(m_refresh, &QToolButton::clicked, this, &ArchiveContentView::loadArchive);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text;
        refresh();
    });
    connect(m_segments, &QButtonGroup::idClicked, this, [this](int id) {
        m_filter = ArchiveFilter(id);
        refresh();
    });
    connect(delegate, &ArchiveRowDelegate::rowClicked, this,
            [this](int row) { m_model->setSelectedId(m_model->item(row).id); });
    connect(delegate, &ArchiveRowDelegate::restoreClicked, this, [this](int row) {
        m_model->setSelectedId(m_model->item(row).id);
        restoreItem(m_model->item(row));
    });

    // Changes made elsewhere (a task archived from a menu) show here too,
    // gathered into one reload.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    // start() on a running timer begins the wait again, so notifications at 0, 100 and 200 ms lead
    // to one reload at about 500 ms.
    m_reloadTimer->setInterval(300);
    connect(m_reloadTimer, &QTimer::timeout, this, [this] {
        // A hidden page can skip the reload, since showEvent() loads when it is shown again.
        if (isVisible())
            loadArchive();
    });
    NotificationCenter::instance().observe(AppNotifications::gtdDataDidChange, this, [this](const Notification &) {
        // A QTimer can only be started from the thread it lives in, so the start is passed to the
        // main thread.
        runOnMain(this, [this] { m_reloadTimer->start(); });
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &ArchiveContentView::restyle);
    restyle();
    refresh();
}

QList<ArchivedItem> ArchiveContentView::filteredItems() const
{
    return ArchiveFilters::filteredItems(m_items, m_filter, m_search);
}

void ArchiveContentView::setSelectedFilter(ArchiveFilter filter)
{
    // Goes through a click so that the checked button and m_filter change together; setChecked()
    // alone would not emit idClicked.
    m_segments->button(int(filter))->click();
}

void ArchiveContentView::setSearchText(const QString &text)
{
    // The textChanged handler carries the text on to m_search and refreshes; setting the text the
    // field already holds emits nothing.
    m_searchField->setText(text);
}

QString ArchiveContentView::errorText() const
{
    return m_body->noticeText();
}

void ArchiveContentView::loadArchive()
{
    m_loading = true;
    // Outdates the calls before it: if a second load starts while the first is running, the
    // counter goes from 1 to 2, and the first reply, still holding 1, is dropped and leaves
    // m_loading set for the second.
    const quint64 generation = ++m_generation;
    refresh();
    runInBackground([guard = QPointer<ArchiveContentView>(this), generation] {
        std::optional<QList<ArchivedItem>> items = ArchiveManager::listArchive();
        runOnMain(guard, [guard, generation, items = std::move(items)]() mutable {
            ArchiveContentView *self = guard.data();
            if (generation != self->m_generation)
                return;
            // A list that could not be read keeps what the page had and says
            // so; it is never shown as an empty archive.
            self->m_loadFailed = !items;
            if (items) {
                self->m_items = std::move(*items);
                self->m_hasItems = true;
            }
            self->m_loading = false;
            // Counts failed reads too, but not the outdated replies dropped above.
            ++self->m_finished;
            self->refresh();
        });
    });
}

void ArchiveContentView::restoreItem(const ArchivedItem &item)
{
    m_body->setNotice({});
    // Copied because item may refer to an entry inside the model, which a reload can replace
    // before the reply arrives.
    const QString taskId = item.taskId;
    const QString title = item.title;
    runInBackground([guard = QPointer<ArchiveContentView>(this), taskId, title] {
        const bool restored = ArchiveManager::restoreItem(taskId);
        runOnMain(guard, [guard, restored, title] {
            ArchiveContentView *self = guard.data();
            if (!restored) {
                self->m_body->setNotice(L::Archive::restoreFailed(title));
                return;
            }
            // The list is read again rather than edited in place, so it shows what halvornd holds
            // after the restore.
            self->loadArchive();
            AppState::shared().loadData();
        });
    });
}

// While a load runs, this stops after the footer and the loading state: the model keeps its old
// rows, and a search typed meanwhile reaches the list once the load has finished.
void ArchiveContentView::refresh()
{
    const QList<ArchivedItem> shown = filteredItems();
    m_refresh->setEnabled(!m_loading);
    // No count until the archive has been read once.
    m_footer->setText(!m_hasItems ? QString()
                      : shown.size() == 1 ? L::text(QStringLiteral("archive.oneItem"))
                                          : L::Archive::itemCount(shown.size()));
    if (m_loading) {
        m_body->showLoading();
        return;
    }
    // After a good load only the load-failed text is taken away; the notice of a refused restore
    // compares unequal and stays.
    if (m_loadFailed)
        m_body->setNotice(L::Archive::loadFailed());
    else if (m_body->noticeText() == L::Archive::loadFailed())
        m_body->setNotice({});
    m_model->setItems(shown);
    // Only a page that has never been read stops here. A later failure goes on to the usual choice
    // below, so the entries it still has stay listed.
    if (m_loadFailed && !m_hasItems) {
        m_body->showList();
        return;
    }
    if (shown.isEmpty()) {
        // An empty result under a search is titled as no matches; without search text, a kind that
        // has no entries gets the general empty title.
        m_body->emptyTitle()->setText(m_search.isEmpty() ? L::Archive::empty() : L::Archive::noMatches());
        m_body->showEmpty();
    } else {
        m_body->showList();
    }
}

// Renews what was computed from the palette and the font scale: icons, label fonts and the style
// sheet hold fixed values and would otherwise keep the old look.
void ArchiveContentView::restyle()
{
    const QColor secondary = HomeStyle::secondary(this);
    m_searchIcon->setIcon(QIcon(HomeStyle::symbol(QStringLiteral("magnifyingglass"), secondary, 14, this)));
    ReviewPaint::styleSymbolButton(m_refresh, QStringLiteral("arrow.clockwise"), secondary,
                                   qRound(FontScaleManager::shared().scaled(16)));
    ReviewPaint::styleListPageBody(m_body, QStringLiteral("archivebox"), secondary);
    m_footer->setFont(HomeStyle::font(12));
    ReviewPaint::setLabelColor(m_footer, secondary);
    // The chosen kind stands out in the theme's accent.
    m_segmentBox->setStyleSheet(QStringLiteral("QToolButton { padding: 2px 8px; }"
                                               "QToolButton:checked { background: %1; color: %2; border-radius: 4px; }")
                                    .arg(HomeStyle::accent(this).name(),
                                         Contrast::textOn(HomeStyle::accent(this)).name()));
    // The delegate looks up colours and fonts as it paints, so the rows need a repaint to take
    // them up.
    m_list->viewport()->update();
}

void ArchiveContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadArchive();
}

void ArchiveContentView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // m_footer is the last created of the widgets restyle() uses, so once it is set the others
    // exist too. A palette change that arrives earlier, during construction, is covered by the
    // constructor's own restyle().
    if (event->type() == QEvent::PaletteChange && m_footer)
        restyle();
}

#include "moc_ArchiveContentView.cpp"

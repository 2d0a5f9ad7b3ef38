#include "review/ArchiveContentView.h"

#include "base/AppNotifications.h"
#include "base/L.h"
#include "home/AppState.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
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

namespace {
QFrame *archiveDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
} // namespace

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
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("archiveRefresh"));
    m_refresh->setAccessibleName(L::Common::refresh());
    m_refresh->setToolTip(L::Common::refresh());
    header->addTrailing(m_refresh);
    layout->addWidget(header);

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(24, 12, 24, 12);
    filters->setSpacing(12);
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("archiveSearch"));
    m_searchField->setAccessibleName(L::Archive::searchArchive());
    m_searchField->setPlaceholderText(L::Archive::searchArchive());
    m_searchField->setClearButtonEnabled(true);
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
        m_segments->addButton(button, int(filter));
        segmentLayout->addWidget(button);
    }
    filters->addWidget(segments);
    layout->addLayout(filters);
    layout->addWidget(archiveDivider(this));

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("archiveError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(24, 8, 24, 0);
    m_error->hide();
    layout->addWidget(m_error);

    m_stack = new QStackedWidget(this);
    m_loadingPage = new QWidget(m_stack);
    auto *loading = new QVBoxLayout(m_loadingPage);
    auto *progress = new QProgressBar(m_loadingPage);
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    progress->setTextVisible(false);
    loading->addStretch(1);
    loading->addWidget(progress, 0, Qt::AlignCenter);
    loading->addStretch(1);
    m_stack->addWidget(m_loadingPage);

    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("archiveList"));
    m_list->setAccessibleName(L::Archive::title());
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setUniformItemSizes(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setContentsMargins(16, 8, 16, 8);
    m_model = new ArchiveRowsModel(m_list);
    m_list->setModel(m_model);
    auto *delegate = new ArchiveRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_stack->addWidget(m_list);

    m_emptyPage = new QWidget(m_stack);
    m_emptyPage->setObjectName(QStringLiteral("archiveEmpty"));
    auto *empty = new QVBoxLayout(m_emptyPage);
    empty->setSpacing(12);
    m_emptyIcon = new QLabel(m_emptyPage);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyTitle = new QLabel(m_emptyPage);
    m_emptyTitle->setObjectName(QStringLiteral("archiveEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyMessage = new QLabel(L::Archive::emptyMessage(), m_emptyPage);
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    m_emptyMessage->setWordWrap(true);
    empty->addStretch(1);
    empty->addWidget(m_emptyIcon);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyMessage);
    empty->addStretch(1);
    m_stack->addWidget(m_emptyPage);
    layout->addWidget(m_stack, 1);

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
    m_reloadTimer->setInterval(300);
    connect(m_reloadTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            loadArchive();
    });
    NotificationCenter::instance().observe(AppNotifications::gtdDataDidChange, this, [this](const Notification &) {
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
    m_segments->button(int(filter))->click();
}

void ArchiveContentView::setSearchText(const QString &text)
{
    m_searchField->setText(text);
}

QString ArchiveContentView::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

void ArchiveContentView::loadArchive()
{
    m_loading = true;
    const quint64 generation = ++m_generation;
    refresh();
    runInBackground([guard = QPointer<ArchiveContentView>(this), generation] {
        QList<ArchivedItem> items = ArchiveManager::listArchive();
        runOnMain(guard, [guard, generation, items = std::move(items)]() mutable {
            ArchiveContentView *self = guard.data();
            if (generation != self->m_generation)
                return;
            self->m_items = std::move(items);
            self->m_loading = false;
            ++self->m_finished;
            self->refresh();
        });
    });
}

void ArchiveContentView::restoreItem(const ArchivedItem &item)
{
    m_error->hide();
    const QString taskId = item.taskId;
    const QString title = item.title;
    runInBackground([guard = QPointer<ArchiveContentView>(this), taskId, title] {
        const bool restored = ArchiveManager::restoreItem(taskId);
        runOnMain(guard, [guard, restored, title] {
            ArchiveContentView *self = guard.data();
            if (!restored) {
                self->m_error->setText(L::Archive::restoreFailed(title));
                self->m_error->show();
                return;
            }
            self->loadArchive();
            AppState::shared().loadData();
        });
    });
}

void ArchiveContentView::refresh()
{
    const QList<ArchivedItem> shown = filteredItems();
    m_refresh->setEnabled(!m_loading);
    m_footer->setText(L::Archive::itemCount(shown.size()));
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    m_model->setItems(shown);
    if (shown.isEmpty()) {
        m_emptyTitle->setText(m_search.isEmpty() ? L::Archive::empty() : L::Archive::noMatches());
        m_stack->setCurrentWidget(m_emptyPage);
    } else {
        m_stack->setCurrentWidget(m_list);
    }
}

void ArchiveContentView::restyle()
{
    const QColor secondary = HomeStyle::secondary(this);
    m_searchIcon->setIcon(QIcon(HomeStyle::symbol(QStringLiteral("magnifyingglass"), secondary, 14, this)));
    ReviewPaint::styleSymbolButton(m_refresh, QStringLiteral("arrow.clockwise"), secondary,
                                   qRound(FontScaleManager::shared().scaled(16)));
    m_emptyIcon->setPixmap(HomeStyle::symbol(QStringLiteral("archivebox"), HomeStyle::withAlpha(secondary, 0.5),
                                             qRound(FontScaleManager::shared().scaled(48)), this));
    m_emptyTitle->setFont(HomeStyle::font(15, QFont::DemiBold));
    ReviewPaint::setLabelColor(m_emptyTitle, secondary);
    m_emptyMessage->setFont(HomeStyle::font(12));
    ReviewPaint::setLabelColor(m_emptyMessage, HomeStyle::withAlpha(secondary, 0.7));
    m_footer->setFont(HomeStyle::font(12));
    ReviewPaint::setLabelColor(m_footer, secondary);
    ReviewPaint::setLabelColor(m_error, NamedColor::red());
    // The chosen kind stands out in the theme's accent.
    m_segmentBox->setStyleSheet(QStringLiteral("QToolButton { padding: 2px 8px; }"
                                               "QToolButton:checked { background: %1; color: %2; border-radius: 4px; }")
                                    .arg(HomeStyle::accent(this).name(),
                                         Contrast::textOn(HomeStyle::accent(this)).name()));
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
    if (event->type() == QEvent::PaletteChange && m_footer)
        restyle();
}

#include "moc_ArchiveContentView.cpp"

#include "home/HomeContentView.h"

#include "data/GTDOps.h"
#include "home/HomeGreeting.h"
#include "home/HomeInboxSectionView.h"
#include "home/HomePageActions.h"
#include "home/HomeRowDelegate.h"
#include "home/HomeRowsModel.h"
#include "home/HomeSectionHeader.h"
#include "home/HomeViewModel.h"
#include "base/L.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/PageHeader.h"
#include "kit/Theme.h"
#include "kit/ThemeManager.h"

#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace {
// About half a millisecond of the window's time for the rows' sizes.
constexpr int rowsLaidOutATurn = 1000;
} // namespace

void HomeListView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT clicked(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void HomeListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

bool HomeListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        return QAbstractScrollArea::viewportEvent(event);
    return QListView::viewportEvent(event);
}

HomeContentView::HomeContentView(AppState *appState, std::function<void(NavigationItem)> onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_onNavigate(std::move(onNavigate))
    , m_model(new HomeViewModel(this))
    , m_rows(new HomeRowsModel(this))
    , m_header(new PageHeader(HomeGreeting::now(), this, PageHeader::Subtitle::shown))
    , m_list(new HomeListView(this))
{
    setObjectName(QStringLiteral("HomeContentView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->titleLabel()->setObjectName(QStringLiteral("greeting"));
    m_header->subtitleLabel()->setObjectName(QStringLiteral("inboxStatus"));
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);

    m_list->setObjectName(QStringLiteral("homeList"));
    m_list->setAccessibleName(L::Nav::home());
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new HomeRowDelegate(
        m_rows, [this](int row, int width) { return widgetRowHeight(row, width); }, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    // Thousands of rows are laid out a thousand a turn, the first ones
    // (those on screen) first, so the window answers between them.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(rowsLaidOutATurn);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setPageMargins(32, 24);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { activateRow(index.row()); });
    connect(m_model, &HomeViewModel::changed, this, &HomeContentView::rebuild);
    // The navigation's counts come from halvornd too: when the page finds
    // it not answering, they are not shown as known beside the page's dashes.
    connect(m_model, &HomeViewModel::loadFinished, this, [this] {
        if (m_appState && m_model->snapshot().gtdInboxFailed)
            m_appState->halvorndUnanswered();
    });
    // Those counts are asked again while halvornd does not answer; the first
    // answer means it is back, and the page loads what it could not read.
    if (m_appState) {
        connect(m_appState, &AppState::loadFinished, this, [this] {
            if (m_appState->metricsKnown() && m_model->snapshot().gtdInboxFailed && !m_model->isLoading()
                && !m_model->isReloadScheduled())
                m_model->reload();
        });
    }
    // The rows' widgets take their colours from the theme when built.
    connect(&ThemeManager::shared(), &ThemeManager::currentThemeChanged, this, &HomeContentView::rebuild,
            Qt::QueuedConnection);
    rebuild();
}

void HomeContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        m_model->start();
    } else if (std::exchange(m_rebuildOnShow, false)) {
        rebuild();
    }
}

int HomeContentView::widgetRowHeight(int row, int width) const
{
    QWidget *widget = m_rowWidgets.value(row);
    if (!widget)
        return 40;
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    return widget->sizeHint().height();
}

void HomeContentView::refreshHeader()
{
    m_header->titleLabel()->setText(HomeGreeting::now());
    const qint64 needing = m_model->snapshot().inboxesNeedingAttention();
    QString status;
    QColor color = NamedColor::orange();
    if (!m_model->hasLoaded()) {
        // Nothing is counted before the first load: no "all clear" yet.
    } else if (!m_model->snapshot().everySourceRead()) {
        // An inbox that could not be read may hold items: neither "all
        // clear" nor a count of those needing attention is known.
    } else if (needing < 1) {
        status = L::text(QStringLiteral("home.allInboxesClear"));
        color = NamedColor::green();
    } else if (needing == 1) {
        status = L::text(QStringLiteral("home.oneInboxNeedsAttention"));
    } else {
        status = L::format(QStringLiteral("home.inboxesNeedAttention"), {needing});
    }
    QLabel *line = m_header->subtitleLabel();
    line->setText(status);
    QPalette palette = line->palette();
    // Orange and green as they read on the theme's background.
    const Theme *theme = ThemeManager::shared().currentTheme();
    palette.setColor(QPalette::WindowText,
                     Contrast::readable(color, theme ? theme->background() : palette.color(QPalette::Window)));
    line->setPalette(palette);
}

void HomeContentView::rebuild()
{
    // A page the user left (hidden, about to go) makes no rows nobody sees:
    // a load that ends as another page opens would hold the window for
    // them. Shown again, it makes them then.
    if (m_started && !isVisible()) {
        m_rebuildOnShow = true;
        return;
    }
    refreshHeader();
    const int scroll = m_list->verticalScrollBar()->value();
    // The rows a load built in the background, else made here (the
    // calendar's alone when nothing else changed).
    m_rows->update(*m_model, m_model->takeBuiltRows());
    m_rowWidgets.clear();
    for (int i = 0; i < m_rows->rowCount(); ++i) {
        const HomeRow &row = m_rows->row(i);
        QWidget *widget = nullptr;
        switch (row.kind) {
        case HomeRow::Kind::Inbox:
            widget = new HomeInboxSectionView(
                m_model, [this](const QString &id) { openSource(id); }, m_list->viewport());
            break;
        case HomeRow::Kind::SectionHeader:
            widget = new HomeSectionHeader(row.section, m_model, row.taskCount, m_list->viewport());
            break;
        default:
            break;
        }
        if (widget) {
            m_rowWidgets.insert(i, widget);
            // A row kept from the last rows (only the calendar's were made
            // again) still has its widget: the list deletes it only later,
            // and until then it would show under the new one.
            if (QWidget *old = m_list->indexWidget(m_rows->index(i)))
                old->hide();
            m_list->setIndexWidget(m_rows->index(i), widget);
        }
    }
    settleScrollBar();
    // At the top the list lays its rows out in turns of their own (a new
    // list of rows asks for that), so thousands of rows are not made and
    // laid out in one go. Scrolled down, the rows are laid out now to find
    // the same place again.
    if (scroll == 0)
        return;
    // All of them now: the place is found again in the whole list.
    m_list->setLayoutMode(QListView::SinglePass);
    m_list->doItemsLayout();
    m_list->setLayoutMode(QListView::Batched);
    m_list->verticalScrollBar()->setValue(scroll);
}

void HomeContentView::settleScrollBar()
{
    // Rows taller together than the screen never fit: the bar is there
    // before they are laid out, or the list lays them all out a second
    // time, narrower, once it finds it needs the bar. Their heights at the
    // list's whole width are the least they take.
    const QScreen *shown = screen();
    const int screenHeight = shown ? shown->availableGeometry().height() : 0;
    QStyleOptionViewItem option;
    option.widget = m_list;
    QAbstractItemDelegate *delegate = m_list->itemDelegate();
    qint64 total = 0;
    for (int i = 0; screenHeight > 0 && i < m_rows->rowCount() && total <= screenHeight; ++i)
        total += delegate->sizeHint(option, m_rows->index(i)).height();
    const Qt::ScrollBarPolicy policy =
        screenHeight > 0 && total > screenHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (m_list->verticalScrollBarPolicy() != policy)
        m_list->setVerticalScrollBarPolicy(policy);
}

void HomeContentView::activateRow(int index)
{
    if (index < 0 || index >= m_rows->rowCount())
        return;
    const HomeRow row = m_rows->row(index);
    switch (row.kind) {
    case HomeRow::Kind::Task: {
        QPointer<HomeViewModel> model = m_model;
        HomePageActions::editTask(this, *row.task, [model] {
            if (model)
                model->reload();
        });
        break;
    }
    case HomeRow::Kind::ShowAll:
        if (m_onNavigate)
            m_onNavigate(row.target);
        break;
    case HomeRow::Kind::ProjectHeader:
        m_model->setProjectExpanded(row.project->id, !row.expanded);
        break;
    case HomeRow::Kind::StuckProject:
        GTDOps::shared().openInEditor(row.project->file, row.project->line);
        break;
    default:
        break;
    }
}

void HomeContentView::openSource(const QString &sourceId)
{
    for (const HomeInboxSource &source : m_model->snapshot().sources) {
        if (source.id != sourceId)
            continue;
        switch (source.type) {
        case HomeInboxSource::Type::GtdInbox:
            if (m_onNavigate)
                m_onNavigate(NavigationItem::Inbox);
            break;
        case HomeInboxSource::Type::Reminders:
            // The square counts this list (halvorn-bridge's "Inbox" when none is named).
            HomePageActions::openReminders(this, source.listName.value_or(QStringLiteral("Inbox")));
            break;
        case HomeInboxSource::Type::Email:
            HomePageActions::openMail(this);
            break;
        case HomeInboxSource::Type::Slack:
        case HomeInboxSource::Type::Teams:
            break;
        }
        return;
    }
}

#include "moc_HomeContentView.cpp"

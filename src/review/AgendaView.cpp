/*
 * Builds the agenda page and connects it to its view model and rows model. The buttons just ask
 * the view model for another day; its changed signal leads to refresh, which updates the header
 * and then either shows the loading state or hands the day to the rows model. Loads also start
 * when the page is shown and, after a short delay, when GTD data changes. Fonts and colours are
 * set apart from the data, in restyle, which runs again when the scale or palette changes.
 */
#include "review/AgendaView.h"

#include "base/AppNotifications.h"
#include "base/DateText.h"
#include "base/L.h"
#include "home/HomeStyle.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/ListPageBody.h"
#include "kit/PageHeader.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "review/AgendaRowDelegate.h"
#include "review/AgendaRowsModel.h"
#include "review/AgendaViewModel.h"
#include "review/ReviewPaint.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

AgendaView::AgendaView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new AgendaViewModel(this))
    , m_rows(new AgendaRowsModel(this))
{
    setObjectName(QStringLiteral("AgendaView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The page header: its title, the shown day below it, and the day's
    // controls at the right.
    auto *header = new PageHeader(L::Lists::agenda(), this, PageHeader::Subtitle::shown);
    header->titleLabel()->setObjectName(QStringLiteral("agendaTitle"));
    m_date = header->subtitleLabel();
    m_date->setObjectName(QStringLiteral("agendaDate"));
    m_todayCaption = new QLabel(L::Datetime::today(), this);
    m_todayCaption->setObjectName(QStringLiteral("agendaTodayCaption"));
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("agendaPreviousDay"));
    m_previous->setAccessibleName(L::Agenda::previousDay());
    m_previous->setToolTip(L::Agenda::previousDay());
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("agendaNextDay"));
    m_next->setAccessibleName(L::Agenda::nextDay());
    m_next->setToolTip(L::Agenda::nextDay());
    m_today = new QPushButton(L::Datetime::today(), this);
    m_today->setObjectName(QStringLiteral("agendaToday"));
    m_today->setAccessibleName(L::Datetime::today());
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    rule->setFixedHeight(20);
    header->addTrailing(m_todayCaption);
    header->addTrailing(m_previous);
    header->addTrailing(m_next);
    header->addTrailing(rule);
    header->addTrailing(m_today);
    layout->addWidget(header);

    m_body = new ListPageBody(QStringLiteral("agenda"), this);
    m_body->notice()->setContentsMargins(16, 8, 16, 0);
    m_list = m_body->list();
    m_list->setAccessibleName(L::Lists::agenda());
    m_list->setContentsMargins(16, 8, 16, 16);
    m_list->setModel(m_rows);
    // A view does not take ownership of its delegate, so the list is made its parent.
    m_delegate = new AgendaRowDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    layout->addWidget(m_body, 1);

    connect(m_previous, &QToolButton::clicked, m_viewModel, [this] { m_viewModel->changeDate(-1); });
    connect(m_next, &QToolButton::clicked, m_viewModel, [this] { m_viewModel->changeDate(1); });
    connect(m_today, &QPushButton::clicked, m_viewModel, &AgendaViewModel::goToToday);
    connect(m_viewModel, &AgendaViewModel::changed, this, &AgendaView::refresh);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        // Rows of other kinds have no task to open, so a double click on them does nothing.
        if (!index.isValid() || m_rows->row(index.row()).kind != AgendaRowsModel::Kind::task)
            return;
        const TaskItem *task = m_rows->row(index.row()).task;
        // The id is posted, not the pointer, which points into the rows model's day and is valid
        // no longer than that day is.
        NotificationCenter::instance().post(AppNotifications::openTaskWithId, nullptr,
                                            {{QStringLiteral("taskId"), task ? task->taskId : QString()}});
    });
    // A change made elsewhere (a task completed from its menu) reaches the
    // shown day as one reload.
    auto *reload = new QTimer(this);
    // Starting a running timer restarts it, so changes at 0, 100 and 250 ms give one load at about
    // 550 ms, 300 ms after the last.
    reload->setSingleShot(true);
    reload->setInterval(300);
    connect(reload, &QTimer::timeout, this, [this] {
        // A hidden page skips the load, as showEvent loads the day when it is shown again.
        if (isVisible())
            m_viewModel->loadAll();
    });
    // A QTimer must be started from the thread it lives in, so the start goes through runOnMain.
    NotificationCenter::instance().observe(AppNotifications::gtdDataDidChange, this,
                                           [this, reload](const Notification &) { runOnMain(this, [reload] { reload->start(); }); });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &AgendaView::restyle);
    // The first refresh fills the header before any load; the load itself waits for showEvent.
    restyle();
    refresh();
}

QString AgendaView::failureText() const
{
    return m_body->noticeText();
}

// The header is updated first, so a step to another day shows its date while that day is still
// loading. During a load the function returns before touching the rows model, which keeps the
// previous day until a later changed signal arrives with loading finished.
void AgendaView::refresh()
{
    const QDate day = m_viewModel->selectedDate();
    m_date->setText(DateText::longDate(day));
    const bool today = m_viewModel->isToday();
    m_todayCaption->setVisible(today);
    m_today->setEnabled(!today);
    if (m_viewModel->isLoading()) {
        m_body->showLoading();
        return;
    }
    m_rows->setDay(m_viewModel->day());
    const QStringList failures = m_viewModel->day().failures;
    // Failures do not replace the sections: the parts that did load are listed below the notice,
    // which has one line for each failure.
    m_body->setNotice(failures.join(QLatin1Char('\n')));
    m_body->showList();
}

// Sizes and colours are computed here and stored in the widgets, so they do not follow a new scale
// or palette by themselves. It needs the header widgets and m_body to exist, and is safe to repeat
// because it sets values outright.
void AgendaView::restyle()
{
    const QColor secondary = HomeStyle::secondary(this);
    const int glyph = qRound(FontScaleManager::shared().scaled(18));
    ReviewPaint::styleSymbolButton(m_previous, QStringLiteral("chevron.left"), secondary, glyph);
    ReviewPaint::styleSymbolButton(m_next, QStringLiteral("chevron.right"), secondary, glyph);
    m_todayCaption->setFont(HomeStyle::font(11));
    ReviewPaint::setReadableLabelColor(m_todayCaption, ReviewPaint::teal());
    m_today->setFont(HomeStyle::font(11));
    ReviewPaint::setLabelColor(m_body->notice(), NamedColor::red());
    // The rows are drawn on the viewport, so the update has to go there and not to the list widget
    // itself.
    m_list->viewport()->update();
}

void AgendaView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restyle();
    m_viewModel->loadAll();
}

void AgendaView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive while the constructor is still running. m_body is created after
    // the buttons and caption that restyle uses, so once it is set they exist too.
    if (event->type() == QEvent::PaletteChange && m_body)
        restyle();
}

#include "moc_AgendaView.cpp"

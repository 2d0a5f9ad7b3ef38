/*
 * Shows one of three pages in a stack: an empty one while waiting, the caught-up message, or the
 * inbox list. Changes and finished loads of the AppState, and loads applied by the list, all lead
 * to refreshState(), which picks the page and the subtitle afresh from the current state. GTD
 * changes and the refresh button only ask the AppState to load again; the page then follows its
 * signals. restyle() separately redraws icons, fonts and colours when the font scale or palette
 * changes, and at each show.
 */
#include "clarify/InboxContentView.h"

#include "base/L.h"
#include "clarify/InboxListView.h"
#include "data/GTDChangeInfo.h"
#include "home/AppState.h"
#include "home/HomeStyle.h"
#include "kit/PageHeader.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Starts from the label's own palette, so only the text colour changes. Setting it on the label
// and not on the page also keeps restyle() from triggering the page's changeEvent() again.
void setInboxLabelColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}
} // namespace

// A null `appState` selects the shared one. The member is a QPointer, so if the state is destroyed
// before the page, reloads do nothing and refreshState() falls back to the waiting page.
InboxContentView::InboxContentView(AppState *appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState ? appState : &AppState::shared())
{
    setObjectName(QStringLiteral("InboxContentView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new PageHeader(L::Nav::inbox(), this, PageHeader::Subtitle::shown);
    m_title = header->titleLabel();
    m_title->setObjectName(QStringLiteral("inboxTitle"));
    m_subtitle = header->subtitleLabel();
    m_subtitle->setObjectName(QStringLiteral("inboxSubtitle"));
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("inboxRefresh"));
    m_refresh->setAccessibleName(L::Common::refresh());
    m_refresh->setToolTip(L::Common::refresh());
    m_refresh->setAutoRaise(true);
    header->addTrailing(m_refresh);
    layout->addWidget(header);

    m_stack = new QStackedWidget(this);
    m_waiting = new QWidget(m_stack); // until the first count arrives
    m_stack->addWidget(m_waiting);
    m_caughtUp = new QWidget(m_stack);
    m_caughtUp->setObjectName(QStringLiteral("inboxCaughtUp"));
    auto *caughtUp = new QVBoxLayout(m_caughtUp);
    caughtUp->setSpacing(12);
    caughtUp->addStretch(1);
    m_caughtUpIcon = new QLabel(m_caughtUp);
    m_caughtUpIcon->setAlignment(Qt::AlignCenter);
    m_caughtUpTitle = new QLabel(L::Stats::subtitleInboxZero(), m_caughtUp);
    m_caughtUpTitle->setObjectName(QStringLiteral("caughtUpTitle"));
    m_caughtUpTitle->setAlignment(Qt::AlignCenter);
    m_caughtUpLine = new QLabel(L::Home::allCaughtUp(), m_caughtUp);
    m_caughtUpLine->setObjectName(QStringLiteral("caughtUpLine"));
    m_caughtUpLine->setAlignment(Qt::AlignCenter);
    caughtUp->addWidget(m_caughtUpIcon);
    caughtUp->addWidget(m_caughtUpTitle);
    caughtUp->addWidget(m_caughtUpLine);
    caughtUp->addStretch(1);
    m_stack->addWidget(m_caughtUp);
    layout->addWidget(m_stack, 1);

    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (m_appState)
            m_appState->loadData();
    });
    if (m_appState) {
        // Both signals are needed to follow the state: refreshState() depends on the number of
        // completed loads as well as on the metrics.
        connect(m_appState, &AppState::changed, this, &InboxContentView::refreshState);
        connect(m_appState, &AppState::loadFinished, this, &InboxContentView::refreshState);
    }
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        auto reload = [this] {
            if (m_appState)
                m_appState->loadData();
        };
        // The notification may arrive on a worker thread, while the AppState is to be loaded from
        // the page's own. A post from that thread reloads at once; any other is handed to the main
        // thread.
        if (QThread::currentThread() == thread())
            reload();
        else
            runOnMain(this, reload);
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &InboxContentView::restyle);

    restyle();
    // Settles the first page before any load, so a state that already has its metrics shows them
    // immediately. The load below is started only if none has completed yet, and after the
    // connections above, so its signals are not missed.
    refreshState();
    if (m_appState && m_appState->completedLoads() == 0)
        m_appState->loadData();
}

bool InboxContentView::showsCaughtUp() const
{
    return m_stack->currentWidget() == m_caughtUp;
}

// Chooses the page in order: a known count of 0 gives caught up, no completed load gives waiting,
// and anything else gives the list. With an unknown count, the page waits before the first load
// and shows the list after it.
void InboxContentView::refreshState()
{
    const bool countKnown = m_appState && m_appState->metricsKnown();
    // Without a state the 0 is only a filler; countKnown is false then, so it is never taken for
    // an empty inbox.
    const qint64 count = m_appState ? m_appState->metrics().inbox : 0;
    // Caught up only on halvornd's word: a count not known is no zero.
    if (countKnown && count == 0) {
        m_subtitle->setText(L::Inbox::itemsToProcess(0));
        m_stack->setCurrentWidget(m_caughtUp);
        return;
    }
    if (!m_appState || m_appState->completedLoads() == 0) {
        m_subtitle->clear();
        m_stack->setCurrentWidget(m_waiting);
        return;
    }
    // The list follows halvornd's count, not its own rows: it is built the
    // first time there is something to process, or the count is not known.
    if (!m_list) {
        // Built once and kept in the stack, so returning from the caught-up page shows the same
        // list. Its loadApplied signal brings control back here to replace the subtitle.
        m_list = new InboxListView(m_stack);
        m_stack->addWidget(m_list);
        connect(m_list, &InboxListView::loadApplied, this, &InboxContentView::refreshState);
    }
    m_stack->setCurrentWidget(m_list);
    // The count above the list is the list's own once it has one, so the
    // two never disagree; none while its inbox is not known.
    if (m_list->appliedLoads() > 0)
        m_subtitle->setText(m_list->loadFailed() ? QString() : L::Inbox::itemsToProcess(m_list->inboxTasks().size()));
    else
        m_subtitle->setText(countKnown ? L::Inbox::itemsToProcess(count) : QString());
}

void InboxContentView::restyle()
{
    // A palette change can arrive while the constructor is still running. This label is the last
    // one created of the widgets used below, so once it exists they all do.
    if (!m_caughtUpLine)
        return; // not built yet
    // The icons are fixed images, so a new font scale or colour means drawing them again; the icon
    // size is set to match the drawn glyph.
    const int glyph = qRound(FontScaleManager::shared().scaled(18));
    m_refresh->setIcon(QIcon(HomeStyle::symbol(QStringLiteral("arrow.clockwise"), HomeStyle::secondary(this), glyph, this)));
    m_refresh->setIconSize(QSize(glyph, glyph));
    m_caughtUpIcon->setPixmap(HomeStyle::symbol(QStringLiteral("tray"), NamedColor::green(),
                                                qRound(FontScaleManager::shared().scaled(48)), this));
    m_caughtUpTitle->setFont(HomeStyle::font(20, QFont::DemiBold));
    m_caughtUpLine->setFont(HomeStyle::font(12));
    setInboxLabelColor(m_caughtUpLine, HomeStyle::secondary(this));
}

void InboxContentView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme change reaches the page as a new palette.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void InboxContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Colours and symbols are taken from the page as it is when restyle() runs, so they are
    // brought up to date whenever it appears.
    restyle();
}

#include "moc_InboxContentView.cpp"

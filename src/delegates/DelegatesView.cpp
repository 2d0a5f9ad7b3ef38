#include "delegates/DelegatesView.h"

#include "base/L.h"
#include "data/GTDChangeInfo.h"
#include "kit/DestructiveQuestion.h"
#include "delegates/DelegateDetailExpandedView.h"
#include "delegates/DelegateListModel.h"
#include "delegates/DelegateRowDelegate.h"
#include "delegates/DelegatesViewModel.h"
#include "delegates/NewDelegateSheet.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/PageHeader.h"
#include "kit/TextStyle.h"
#include "kit/ThemeManager.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

DelegatesView::DelegatesView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new DelegatesViewModel(this))
    , m_model(new DelegateListModel(this))
{
    setObjectName(QStringLiteral("DelegatesView"));
    followHalvorndChanges();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter, 1);
    m_splitter->addWidget(buildSidebar());

    m_detailStack = new QStackedWidget(m_splitter);
    m_placeholder = new QLabel(L::Delegates::selectDelegate(), m_detailStack);
    m_placeholder->setObjectName(QStringLiteral("delegatesPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_detailStack->addWidget(m_placeholder);
    m_splitter->addWidget(m_detailStack);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({280, 800});

    connectSignals();
    restyle();
}

void DelegatesView::followHalvorndChanges()
{
    // What halvornd announces (a delegate added by another program, a task
    // changed) loads again, once per burst, while the screen is shown.
    auto *reload = new QTimer(this);
    reload->setSingleShot(true);
    reload->setInterval(100);
    connect(reload, &QTimer::timeout, this, [this] {
        if (isVisible())
            m_viewModel->loadData();
    });
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this, reload](const Notification &) {
        runOnMain(this, [reload] { reload->start(); });
    });
}

QWidget *DelegatesView::buildHeader()
{
    auto *header = new PageHeader(L::Nav::delegates(), this);
    m_title = header->titleLabel();
    m_title->setObjectName(QStringLiteral("delegatesTitle"));
    m_add = new QToolButton(header);
    m_add->setObjectName(QStringLiteral("addDelegate"));
    m_add->setAutoRaise(true);
    m_add->setAccessibleName(L::Delegates::newDelegate());
    m_add->setToolTip(L::Delegates::newDelegate());
    header->addTrailing(m_add);
    return header;
}

QWidget *DelegatesView::buildSidebar()
{
    auto *sidebar = new QWidget(m_splitter);
    sidebar->setObjectName(QStringLiteral("delegatesSidebar"));
    sidebar->setMinimumWidth(250);
    sidebar->setMaximumWidth(350);
    auto *side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    m_list = new QListView(sidebar);
    m_list->setObjectName(QStringLiteral("delegatesList"));
    m_list->setAccessibleName(L::Nav::delegates());
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DelegateRowDelegate(m_list));
    m_list->installEventFilter(this);
    side->addWidget(m_list, 1);

    m_mailWarning = new QLabel(L::Delegates::mailUnavailable(), sidebar);
    m_mailWarning->setObjectName(QStringLiteral("delegatesMailUnavailable"));
    m_mailWarning->setWordWrap(true);
    m_mailWarning->setContentsMargins(16, 6, 16, 6);
    m_mailWarning->hide();
    side->addWidget(m_mailWarning);
    m_error = new QLabel(sidebar);
    m_error->setObjectName(QStringLiteral("delegatesError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 6, 16, 10);
    m_error->hide();
    side->addWidget(m_error);
    return sidebar;
}

void DelegatesView::connectSignals()
{
    connect(m_add, &QToolButton::clicked, this, [this] { openNewDelegateSheet(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &index) {
        if (m_syncingSelection || !index.isValid())
            return;
        selectDelegate(m_model->delegateAt(index.row()));
    });
    connect(m_list, &QListView::customContextMenuRequested, this, &DelegatesView::showContextMenu);
    connect(m_viewModel, &DelegatesViewModel::delegatesChanged, this, [this] {
        refreshList();
        // A reloaded value of the selected delegate replaces the shown one.
        if (m_selected) {
            const int row = m_model->rowOf(m_selected->id);
            if (row >= 0)
                m_selected = m_model->delegateAt(row);
        }
        refreshDetail();
    });
    connect(m_viewModel, &DelegatesViewModel::mailChanged, this, [this] {
        refreshList();
        m_mailWarning->setVisible(showsMailUnavailable());
        refreshDetail();
    });
    connect(m_viewModel, &DelegatesViewModel::areasChanged, this, &DelegatesView::refreshDetail);
    connect(m_viewModel, &DelegatesViewModel::projectsChanged, this, &DelegatesView::refreshDetail);
    connect(m_viewModel, &DelegatesViewModel::writeFailed, this, [this](const QString &message) {
        m_error->setText(message);
        m_error->show();
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &DelegatesView::restyle);
    connect(&ThemeManager::shared(), &ThemeManager::currentThemeChanged, this, &DelegatesView::restyle);
}

QString DelegatesView::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

bool DelegatesView::showsMailUnavailable() const
{
    if (!m_viewModel->mailUnavailable())
        return false;
    // Only worth saying when a delegate has mailboxes to count.
    for (const Delegate &delegate : m_viewModel->delegates()) {
        if (!delegate.imapFolderIds.isEmpty())
            return true;
    }
    return false;
}

void DelegatesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewModel->loadData();
}

void DelegatesView::refreshList()
{
    m_syncingSelection = true;
    m_model->setDelegates(m_viewModel->delegates(), m_viewModel->unreadCounts());
    const int row = m_selected ? m_model->rowOf(m_selected->id) : -1;
    if (row >= 0)
        m_list->setCurrentIndex(m_model->index(row));
    else
        m_list->clearSelection();
    m_syncingSelection = false;
}

void DelegatesView::selectDelegate(const std::optional<Delegate> &delegate)
{
    const bool sameDelegate = delegate && m_selected && delegate->id == m_selected->id;
    m_selected = delegate;
    if (!sameDelegate && m_detail) {
        // Another delegate gets a detail of its own, with fresh state.
        m_detailStack->removeWidget(m_detail);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    m_syncingSelection = true;
    const int row = delegate ? m_model->rowOf(delegate->id) : -1;
    if (row >= 0)
        m_list->setCurrentIndex(m_model->index(row));
    else
        m_list->clearSelection();
    m_syncingSelection = false;
    refreshDetail();
}

void DelegatesView::refreshDetail()
{
    if (!m_selected) {
        m_detailStack->setCurrentWidget(m_placeholder);
        return;
    }
    if (!m_detail) {
        QPointer<DelegatesView> self(this);
        m_detail = new DelegateDetailExpandedView(
            *m_selected, m_viewModel->areas(), m_viewModel->projects(), m_viewModel->imapFolders(),
            [self](const Delegate &saved, DelegateDetailExpandedView::WriteDone done) {
                if (!self)
                    return;
                self->m_viewModel->updateDelegate(saved, done);
                self->selectDelegate(saved);
            },
            [self] {
                if (self)
                    self->m_viewModel->loadData();
            },
            m_detailStack);
        m_detail->setMailUnavailable(m_viewModel->mailUnavailable());
        m_detail->setCountsKnown(m_viewModel->hasLoadedProjects() && !m_viewModel->projectsFailed(),
                                 m_viewModel->hasLoadedMail());
        m_detailStack->addWidget(m_detail);
    } else {
        m_detail->setData(*m_selected, m_viewModel->areas(), m_viewModel->projects(), m_viewModel->imapFolders());
        m_detail->setMailUnavailable(m_viewModel->mailUnavailable());
        m_detail->setCountsKnown(m_viewModel->hasLoadedProjects() && !m_viewModel->projectsFailed(),
                                 m_viewModel->hasLoadedMail());
    }
    m_detailStack->setCurrentWidget(m_detail);
}

NewDelegateSheet *DelegatesView::openNewDelegateSheet()
{
    QSet<QString> taken;
    for (const Delegate &delegate : m_viewModel->delegates())
        taken.insert(delegate.id);
    QPointer<DelegatesView> self(this);
    auto *sheet = new NewDelegateSheet(
        m_viewModel->areas(), taken,
        [self](const Delegate &delegate, NewDelegateSheet::WriteDone done) {
            if (!self)
                return;
            self->m_viewModel->addDelegate(delegate, [self, delegate, done](const HalvornOutcome &outcome) {
                if (self && outcome.success)
                    self->selectDelegate(delegate);
                if (done)
                    done(outcome);
            });
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void DelegatesView::confirmDelete(const Delegate &delegate)
{
    bool confirmed = false;
    if (m_confirmationAnswer) {
        confirmed = *m_confirmationAnswer;
    } else {
        confirmed = DestructiveQuestion::ask(this, {L::Delegates::deleteDelegate(), L::Delegates::confirmDelete(),
                                                    delegate.name, L::Common::delete_(),
                                                    QStringLiteral("deleteDelegateConfirmation")});
    }
    if (!confirmed)
        return;
    m_error->hide();
    if (m_selected && m_selected->id == delegate.id)
        selectDelegate(std::nullopt);
    m_viewModel->deleteDelegate(delegate);
}

void DelegatesView::showContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    if (!index.isValid())
        return;
    const Delegate delegate = m_model->delegateAt(index.row());
    auto *menu = new QMenu(m_list);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *edit = menu->addAction(QIcon(DelegateSymbols::pixmap(QStringLiteral("pencil"), HomeStyle::primary(this), 14, this)),
                                    L::Delegates::editDelegate());
    connect(edit, &QAction::triggered, this, [this, delegate] { selectDelegate(delegate); });
    menu->addSeparator();
    QAction *remove = menu->addAction(QIcon(DelegateSymbols::pixmap(QStringLiteral("trash"), NamedColor::red(), 14, this)),
                                      L::Delegates::deleteDelegate());
    connect(remove, &QAction::triggered, this, [this, delegate] { confirmDelete(delegate); }, Qt::QueuedConnection);
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

bool DelegatesView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Backspace) {
            const QModelIndex index = m_list->currentIndex();
            if (index.isValid())
                confirmDelete(m_model->delegateAt(index.row()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DelegatesView::restyle()
{
    const QColor secondary = HomeStyle::secondary(this);
    m_add->setIcon(QIcon(DelegateSymbols::pixmap(QStringLiteral("plus"), HomeStyle::primary(this),
                                           qRound(FontScaleManager::shared().scaled(16)), this)));
    QPalette gray = m_placeholder->palette();
    gray.setColor(QPalette::WindowText, secondary);
    m_placeholder->setPalette(gray);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, NamedColor::red());
    m_error->setPalette(red);
    m_mailWarning->setPalette(red);
    m_mailWarning->setFont(TextStyle::caption());
    m_list->viewport()->update();
}

#include "moc_DelegatesView.cpp"

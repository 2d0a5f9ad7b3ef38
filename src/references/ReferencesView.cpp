/*
 * Shows the references screen: search bar, a stack that holds either the list or a state page, a
 * notice line and a drop zone. loadReferences() fetches a ReferencesSnapshot in the background and
 * stores it on the main thread; refreshContent() then filters that snapshot, fills the model and
 * picks the page. Changes to references go out through runAction() or handleDrop(), which reload
 * after success instead of editing the snapshot. Widgets are touched on the main thread alone, and
 * background work carries a QPointer because the view may be gone when it ends.
 */
#include "references/ReferencesView.h"

#include "base/L.h"
#include "base/Logger.h"
#include "data/GTDChangeInfo.h"
#include "data/HalvornClient.h"
#include "home/AppState.h"
#include "kit/FontScaleManager.h"
#include "kit/OrgInlineText.h"
#include "kit/PageHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/UserText.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "references/LinkToTaskSheet.h"
#include "references/ReferenceContextMenu.h"
#include "references/ReferenceDropCreator.h"
#include "references/ReferenceDropReader.h"
#include "references/ReferenceDropZone.h"
#include "references/ReferenceLinkEdit.h"
#include "references/ReferenceListModel.h"
#include "references/ReferenceOpener.h"
#include "references/ReferenceRowDelegate.h"
#include "references/ReferenceTypeStyle.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Gives the settings key that holds whether a section is open. The return after the switch serves
// a value outside the enum, which shares the inbox's key.
const char *refsSectionKey(GTDReferenceStatus section)
{
    switch (section) {
    case GTDReferenceStatus::inbox: return ReferencesView::inboxExpandedKey;
    case GTDReferenceStatus::filed: return ReferencesView::filedExpandedKey;
    case GTDReferenceStatus::archived: return ReferencesView::archivedExpandedKey;
    }
    return ReferencesView::inboxExpandedKey;
}
} // namespace

ReferencesView::ReferencesView(QWidget *parent)
    : ReferencesView(Options{}, parent)
{
}

ReferencesView::ReferencesView(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("ReferencesView"));
    // Must come before the connections and calls below, since restyle(), refreshContent() and
    // loadReferences() work on the widgets made here.
    build();
    // Gathers bursts of change notices into one load, as each start() begins the 100 ms anew:
    // notices at 0, 40 and 80 ms lead to a single load at 180 ms.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(100);
    connect(m_reloadTimer, &QTimer::timeout, this, &ReferencesView::loadReferences);
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        // A QTimer may be started just from the thread it lives in, so the notice is first brought
        // to the main thread.
        runOnMain(this, [this] { m_reloadTimer->start(); });
    });
    // Keeps this view in step when a section is opened or closed elsewhere, such as in another
    // view that uses the same settings.
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        if (key.startsWith(QLatin1String("references.section.")))
            refreshContent();
    });
    // While halvornd does not answer, the application's counts are asked
    // again every few seconds; their first answer means it is back, and a
    // list it did not give is asked for again.
    connect(&AppState::shared(), &AppState::loadFinished, this, [this] {
        // The m_isLoading test keeps a retry from starting while a load is already on its way.
        if (AppState::shared().referenceInboxCountKnown() && m_snapshot.referencesFailed && !m_isLoading)
            loadReferences();
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &ReferencesView::restyle);
    restyle();
    refreshContent();
    loadReferences();
}

void ReferencesView::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSearchBar(layout);
    // The stack has to exist before buildStatePages() and buildList(), which parent their pages to
    // it and add them. The layout calls below fix the order from top to bottom.
    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(12, 8, 12, 8);
    buildStatePages();
    buildList();
    layout->addWidget(m_stack, 1);
    buildNotice(layout);
    layout->addWidget(PageHeader::divider(this));
    buildDropZone(layout);
}

// The page's title, where the screen is a page of its own, and the search
// bar: the field and the type menu, at the right of the page's header, or
// centred above the list where the screen is part of another.
void ReferencesView::buildSearchBar(QVBoxLayout *layout)
{
    // A null header also means "part of another screen" in the rest of this method: it decides the
    // margins, the minimum width and where the bar goes.
    PageHeader *header = nullptr;
    if (!m_options.filterByProjectId && !m_options.filterByAreaId) {
        header = new PageHeader(L::Nav::references(), this);
        m_title = header->titleLabel();
        m_title->setObjectName(QStringLiteral("referencesTitle"));
        layout->addWidget(header);
    }

    auto *bar = new QHBoxLayout;
    // Inside the page header the bar adds no margins of its own; on its own it needs 16 at the
    // sides and 10 above and below.
    bar->setContentsMargins(header ? 0 : 16, header ? 0 : 10, header ? 0 : 16, header ? 0 : 10);
    bar->setSpacing(8);
    if (!header)
        bar->addStretch(1);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("referencesSearch"));
    m_search->setAccessibleName(L::References::searchReferences());
    m_search->setPlaceholderText(L::References::searchReferences());
    // Inside another screen (a project's tab beside the project list) the
    // field gives up width first, so the screen fits a default-sized window.
    m_search->setMinimumWidth(header ? 280 : 180);
    m_search->setMaximumWidth(480);
    m_search->addAction(ReferenceContextMenu::menuIcon(QStringLiteral("magnifyingglass"), this), QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(ReferenceContextMenu::menuIcon(QStringLiteral("xmark.circle.fill"), this),
                                        QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("referencesClearSearch"));
    m_clearSearch->setToolTip(L::References::clearSearch());
    m_clearSearch->setVisible(false);
    connect(m_clearSearch, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearSearch->setVisible(!text.isEmpty());
        refreshContent();
    });
    bar->addWidget(m_search, 3);
    m_typeMenu = new QComboBox(this);
    m_typeMenu->setObjectName(QStringLiteral("referencesTypeMenu"));
    m_typeMenu->setAccessibleName(L::References::typeMenu());
    // The invalid QVariant marks "all types"; filteredReferences() tests for it and then sets no
    // type filter.
    m_typeMenu->addItem(L::References::all(), QVariant());
    for (const GTDReferenceType type : ReferenceTypeStyle::allTypes())
        m_typeMenu->addItem(ReferenceContextMenu::menuIcon(ReferenceTypeStyle::menuSymbol(type), this), ReferenceTypeStyle::menuTitle(type),
                            int(type));
    // Connected after the items are added. The first addItem() makes index 0 current and emits
    // this signal, and refreshContent() would then use m_stack, which build() has not created yet.
    connect(m_typeMenu, &QComboBox::currentIndexChanged, this, [this] { refreshContent(); });
    bar->addWidget(m_typeMenu);
    if (header) {
        header->trailingLayout()->addLayout(bar);
    } else {
        bar->addStretch(1);
        layout->addLayout(bar);
        layout->addWidget(PageHeader::divider(this));
    }
}

// Makes a centred page of symbol, heading, optional text and optional button, and adds it to the
// stack. The layout gives the button the page as its parent, so a button created without one is
// owned from then on.
QWidget *ReferencesView::addStatePage(const QString &name, const QString &symbol, const QString &title,
                                      const QString &text, QPushButton *button)
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(name);
    auto *v = new QVBoxLayout(page);
    v->setSpacing(8);
    v->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setAlignment(Qt::AlignCenter);
    // The label stores just the symbol's name. restyle() draws the pixmap from it, so the colour
    // can follow the theme and the sharpness the screen.
    icon->setProperty("symbol", symbol);
    m_iconLabels.append(icon);
    v->addWidget(icon);
    auto *heading = new QLabel(title, page);
    heading->setObjectName(name + QStringLiteral("Title"));
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    v->addWidget(heading);
    if (!text.isEmpty()) {
        auto *line = new QLabel(text, page);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        line->setForegroundRole(QPalette::PlaceholderText);
        v->addWidget(line);
    }
    if (button)
        v->addWidget(button, 0, Qt::AlignCenter);
    v->addStretch(1);
    m_stack->addWidget(page);
    return page;
}

// What the list's place shows while nothing is listed: loading, no
// references at all, or none that match the search and type.
void ReferencesView::buildStatePages()
{
    m_loadingPage = new QWidget(m_stack);
    m_loadingPage->setObjectName(QStringLiteral("referencesLoading"));
    auto *v = new QVBoxLayout(m_loadingPage);
    v->addStretch(1);
    auto *progress = new QProgressBar(m_loadingPage);
    // A range of 0 to 0 makes the bar a busy indicator, since the load reports no progress.
    progress->setRange(0, 0);
    progress->setMaximumWidth(200);
    progress->setTextVisible(false);
    v->addWidget(progress, 0, Qt::AlignCenter);
    auto *label = new QLabel(L::References::loading(), m_loadingPage);
    label->setAlignment(Qt::AlignCenter);
    v->addWidget(label);
    v->addStretch(1);
    m_stack->addWidget(m_loadingPage);
    m_emptyPage = addStatePage(QStringLiteral("referencesEmpty"), QStringLiteral("doc.text"),
                               L::References::noReferences(), L::References::dropFilesHint(), nullptr);
    // Created without a parent; addStatePage() places it in the page's layout below, which takes
    // ownership.
    auto *clear = new QPushButton(L::References::clearFilters());
    clear->setObjectName(QStringLiteral("referencesClearFilters"));
    // Both calls work through the signals wired in buildSearchBar(), so refreshContent() runs for
    // each value that really changes. Index 0 is the "all" entry.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_search->clear();
        m_typeMenu->setCurrentIndex(0);
    });
    m_failedPage = addStatePage(QStringLiteral("referencesLoadFailed"), QStringLiteral("exclamationmark.triangle"),
                                L::References::loadFailed(), QString(), nullptr);
    m_noResultsPage = addStatePage(QStringLiteral("referencesNoResults"), QStringLiteral("magnifyingglass"),
                                   L::References::noResults(), L::References::noReferencesMatch(), clear);
}

// The references in their sections; a click or Return on a row opens its
// reference or opens and closes its section.
void ReferencesView::buildList()
{
    m_model = new ReferenceListModel(this);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("referencesList"));
    m_list->setAccessibleName(L::Nav::references());
    m_list->setModel(m_model);
    // The delegate gets the model itself because it reads whole rows, not item roles; the list
    // owns the delegate.
    m_list->setItemDelegate(new ReferenceRowDelegate(m_model, m_list));
    // Without tracking, moving the mouse with no button pressed would not update the hover state
    // the delegate paints.
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the list is resized, so they keep filling its width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSpacing(1);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_list, &QListView::clicked, this, &ReferencesView::activateRow);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        // Return on a row; a click (which may also activate) is handled above.
        if (m_list->hasFocus() && !m_list->underMouse())
            activateRow(index);
    });
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_list->indexAt(pos);
        // A press on empty space below the rows has no index and opens no menu; the kind test
        // further down does the same for section headers.
        if (!index.isValid())
            return;
        const ReferenceListModel::Row &row = m_model->row(index.row());
        if (row.kind != ReferenceListModel::ReferenceRow)
            return;
        QMenu *menu = contextMenuFor(row.reference, this);
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    m_stack->addWidget(m_list);
}

void ReferencesView::activateRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const ReferenceListModel::Row &row = m_model->row(index.row());
    // toggleSection() gives the model new content through refreshContent(), so `row` must not be
    // used after that call. The section is passed by value for the same reason.
    if (row.kind == ReferenceListModel::HeaderRow)
        toggleSection(row.section);
    else
        openReference(row.reference, false);
}

// A line under the list for what went wrong, cleared after a while.
void ReferencesView::buildNotice(QVBoxLayout *layout)
{
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("referencesNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(16, 4, 16, 4);
    m_notice->hide();
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    // The label is the context object, so the connection ends with it.
    connect(m_noticeTimer, &QTimer::timeout, m_notice, [this] {
        m_notice->clear();
        m_notice->hide();
    });
    layout->addWidget(m_notice);
}

void ReferencesView::buildDropZone(QVBoxLayout *layout)
{
    auto *zoneBox = new QHBoxLayout;
    zoneBox->setContentsMargins(16, 8, 16, 8);
    // The idle text is what the zone starts with; handleDrop() replaces it through showMessage()
    // while a drop is handled and when its result is known.
    m_dropZone = new ReferenceDropZone(L::References::dropIdle(), this);
    connect(m_dropZone, &ReferenceDropZone::dropped, this, &ReferencesView::handleDrop);
    zoneBox->addWidget(m_dropZone);
    layout->addLayout(zoneBox);
}

bool ReferencesView::sectionExpanded(GTDReferenceStatus section)
{
    // Until the user has chosen, the inbox and filed sections are open and the archive is closed;
    // a stored value wins over this.
    const bool fallback = section != GTDReferenceStatus::archived;
    return Defaults::standard().boolean(QString::fromLatin1(refsSectionKey(section))).value_or(fallback);
}

void ReferencesView::toggleSection(GTDReferenceStatus section)
{
    // Where sections are kept open there is nothing to toggle. Returning before the write also
    // keeps the user's stored choice for the views that do use it.
    if (m_options.autoExpandAll)
        return;
    Defaults::standard().setValue(QString::fromLatin1(refsSectionKey(section)), !sectionExpanded(section));
    refreshContent();
}

// Joins the fixed limits this view was made with (a project or an area) and the user's own choices
// in the search bar. It works on the stored snapshot, so typing in the search field asks for no
// new load.
QList<GTDReferenceModel> ReferencesView::filteredReferences() const
{
    ReferenceFilter filter;
    filter.projectId = m_options.filterByProjectId;
    filter.areaId = m_options.filterByAreaId;
    const QVariant type = m_typeMenu->currentData();
    if (type.isValid())
        filter.type = GTDReferenceType(type.toInt());
    filter.searchText = m_search->text();
    return filter.apply(m_snapshot.references);
}

QWidget *ReferencesView::currentContent() const
{
    return m_stack->currentWidget();
}

// Chooses the page by tests whose order matters: first load under way, nothing loaded, nothing
// matching, then the list. It reads stored state alone, so it may be called as often as needed,
// but on the main thread.
void ReferencesView::refreshContent()
{
    // The loading page belongs to the first load. Later reloads leave the list in place, so it
    // does not flicker with every change.
    if (!m_everLoaded && m_isLoading) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    // Tests the unfiltered references, so a search without hits goes on to the no-results page,
    // which offers to clear the filters.
    if (m_snapshot.references.isEmpty()) {
        m_stack->setCurrentWidget(m_snapshot.referencesFailed ? m_failedPage : m_emptyPage);
        return;
    }
    const QList<GTDReferenceModel> filtered = filteredReferences();
    if (filtered.isEmpty()) {
        m_stack->setCurrentWidget(m_noResultsPage);
        return;
    }
    // Noted by id before the model is refilled, because row numbers shift when references are
    // added, filtered out or hidden in a closed section.
    const QString current = m_list->currentIndex().data(ReferenceListModel::ReferenceIdRole).toString();
    m_model->setLookups(m_snapshot.areas, m_snapshot.projects);
    m_model->setContent(filtered, &ReferencesView::sectionExpanded, m_options.autoExpandAll);
    if (!current.isEmpty()) {
        // Looks for the same reference among the new rows. If it is no longer listed, the loop
        // ends without setting a current row.
        for (int i = 0; i < m_model->rowCount(); ++i) {
            if (m_model->index(i).data(ReferenceListModel::ReferenceIdRole).toString() == current) {
                m_list->setCurrentIndex(m_model->index(i));
                break;
            }
        }
    }
    m_stack->setCurrentWidget(m_list);
}

void ReferencesView::loadReferences()
{
    // Set before refreshContent(), which needs it to show the loading page on the first load.
    m_isLoading = true;
    refreshContent();
    // Numbers this load so that a late reply can be told from the newest one. If load 4 is still
    // running when load 5 starts, the reply of 4 finds m_generation at 5 and is dropped, and
    // m_isLoading stays true until 5 arrives.
    const quint64 generation = ++m_generation;
    runInBackground([this, generation, guard = QPointer<ReferencesView>(this)] {
        // Runs off the main thread because it blocks; it is static and touches no member of the
        // view.
        ReferencesSnapshot snapshot = ReferencesSnapshot::load();
        runOnMain(guard, [this, generation, snapshot = std::move(snapshot)]() mutable {
            if (generation != m_generation)
                return; // a newer load is under way
            // A failed load replaces the snapshot as well: its references are empty and
            // referencesFailed is set, so refreshContent() shows the failed page and the retry in
            // the constructor can take effect.
            m_snapshot = std::move(snapshot);
            m_isLoading = false;
            m_everLoaded = true;
            ++m_loadCount;
            refreshContent();
            // The badges beside the page are not shown as known either, and
            // their counts are asked for again until halvornd answers.
            if (m_snapshot.referencesFailed)
                AppState::shared().halvorndUnanswered();
            // Emitted last, so listeners find the new snapshot and page in place.
            Q_EMIT loaded();
        });
    });
}

void ReferencesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The theme or the screen's pixel ratio may have changed while the view was hidden, so the
    // symbols are drawn again.
    restyle();
    // Brings the list up to date when the user returns to the page. Before the first result the
    // constructor's own load is enough.
    if (m_everLoaded)
        m_reloadTimer->start();
}

void ReferencesView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // restyle() sets the palette of the notice label, not of this view, so it does not lead back
    // here.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void ReferencesView::restyle()
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    const qreal ratio = devicePixelRatioF();
    // Draws each state page's symbol again from the name kept in its "symbol" property, 40 pixels
    // in size and in the current theme's colour.
    for (QLabel *icon : m_iconLabels)
        icon->setPixmap(SymbolIcon::pixmap(icon->property("symbol").toString(), theme.textSecondary(), 40, ratio));
    // The check covers a call made before buildNotice() has created the label.
    if (m_notice) {
        QPalette p = m_notice->palette();
        p.setColor(QPalette::WindowText, theme.statusWarning());
        m_notice->setPalette(p);
    }
}

QString ReferencesView::notice() const
{
    return m_notice->text();
}

void ReferencesView::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    // Starting again gives a newer notice its full time: one shown at 0 s and replaced at 4 s is
    // cleared at 10 s.
    m_noticeTimer->start(6000);
}

// Runs a change request in the background and reports on the main thread: success reloads the
// list, anything else shows a notice. The request runs off the main thread, so it must hold copies
// of what it needs and leave the widgets alone.
void ReferencesView::runAction(std::function<HalvornOutcome()> request)
{
    runInBackground([this, guard = QPointer<ReferencesView>(this), request = std::move(request)] {
        const HalvornOutcome outcome = request();
        runOnMain(guard, [this, outcome] {
            if (outcome.success)
                loadReferences();
            else if (outcome.unanswered) // the change may still be made
                showNotice(L::ContextMenu::writeUnansweredMessage());
            else
                showNotice(L::References::error(outcome.error.value_or(L::References::dropErrorUnknown())));
            // Comes after loadReferences() has started but not finished; whoever needs the changed
            // list has to wait for loaded().
            Q_EMIT actionFinished(outcome.success);
        });
    });
}

void ReferencesView::updateLinks(const GTDReferenceModel &reference, const GTDReferenceLinks &links)
{
    // Copied out because the request runs later, when the reference passed in may be gone.
    const QString refId = reference.refId;
    runAction([refId, links] { return HalvornClient::updateReferenceLinks(refId, links); });
}

void ReferencesView::openReference(const GTDReferenceModel &reference, bool recordAccess)
{
    // The context menu asks for the access to be recorded, a click on a row does not. The call's
    // result is not looked at, so a failure does not hold up the opening.
    if (recordAccess) {
        const QString refId = reference.refId;
        runInBackground([refId] { HalvornClient::accessReference(refId); });
    }
    // Worked out once for both uses: the notice shows the refusal, and open() logs it and hands
    // nothing to the desktop.
    const ReferenceOpenTarget target = ReferenceOpener::target(reference);
    if (!target.refusal.isEmpty())
        showNotice(target.refusal);
    ReferenceOpener::open(target);
}

void ReferencesView::confirmDelete(const GTDReferenceModel &reference)
{
    auto *box = new QMessageBox(QMessageBox::Warning, L::References::delete_(), reference.title,
                                QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("referencesDeleteConfirm"));
    QPushButton *remove = box->addButton(L::References::delete_(), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("referencesDeleteConfirmButton"));
    // Cancel is the default button, so Return pressed in haste does not delete.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Just the id is kept, because open() returns at once and a reload may replace the model's
    // rows while the box is still up.
    const QString refId = reference.refId;
    connect(box, &QMessageBox::buttonClicked, this, [this, box, remove, refId](QAbstractButton *button) {
        // Compared with the button itself, so Cancel or closing the box sends nothing.
        if (button == remove)
            runAction([refId] { return HalvornClient::deleteReference(refId); });
        Q_UNUSED(box);
    });
    box->open();
}

// The actions capture copies of the reference or its id. The menu stays open without blocking, and
// a reload in the meantime may replace the row it was made for.
QMenu *ReferencesView::contextMenuFor(const GTDReferenceModel &reference, QWidget *parent)
{
    const QString refId = reference.refId;
    ReferenceContextMenu::Actions actions;
    actions.updateLinks = [this, reference](const GTDReferenceLinks &links) { updateLinks(reference, links); };
    actions.linkToTask = [this, reference] { presentLinkToTask(reference); };
    // Filing sends the id alone; like the archive action it goes through runAction(), so success
    // reloads the list.
    actions.file = [this, refId] { runAction([refId] { return HalvornClient::updateReference(refId); }); };
    // Passes true, unlike activateRow(), so opening from the menu is recorded as an access.
    actions.open = [this, reference] { openReference(reference, true); };
    actions.archive = [this, refId] { runAction([refId] { return HalvornClient::archiveReference(refId); }); };
    actions.remove = [this, reference] { confirmDelete(reference); };
    return ReferenceContextMenu::build(reference, m_snapshot, actions, this, parent);
}

void ReferencesView::presentLinkToTask(const GTDReferenceModel &reference)
{
    if (m_linkSheet)
        m_linkSheet->close();
    m_linkSheet = new LinkToTaskSheet(reference, this);
    m_linkSheet->setAttribute(Qt::WA_DeleteOnClose);
    // The reference is captured by value, since the sheet can stay open across reloads. The link
    // request is started first and runs in the background, so the sheet closes without waiting for
    // it.
    connect(m_linkSheet, &LinkToTaskSheet::taskChosen, this, [this, reference](const QString &taskId) {
        linkReferenceToTask(reference, taskId);
        if (m_linkSheet)
            m_linkSheet->accept();
    });
    connect(m_linkSheet, &QObject::destroyed, this, [this] { m_linkSheet = nullptr; });
    m_linkSheet->open();
}

void ReferencesView::linkReferenceToTask(const GTDReferenceModel &reference, const QString &taskId)
{
    // withTask() works from the reference as it was when the sheet opened, and its result is sent
    // through updateLinks().
    updateLinks(reference, ReferenceLinkEdit::withTask(reference, taskId));
}

// Reads the drop and creates the reference in the background, with the zone showing a processing
// text meanwhile. It does not use runAction(), because the result belongs in the drop zone and not
// in the notice line.
void ReferencesView::handleDrop(const DropPayload &payload)
{
    m_dropZone->showMessage(L::References::dropProcessing());
    runInBackground([this, guard = QPointer<ReferencesView>(this), payload] {
        DropOutcome outcome = ReferenceDropReader::read(payload, ReferenceDropReader::Variant::Screen);
        bool created = false;
        // Without a draft, `outcome` already carries the reader's message, which is logged with
        // the formats offered and shown as it is.
        if (outcome.draft) {
            const ReferenceDraft draft = *outcome.draft;
            // An empty draft is answered here and no create request is sent.
            if (ReferenceDropCreator::isEmpty(draft)) {
                outcome = ReferenceDropCreator::emptyDraft();
            } else {
                const HalvornOutcome result = ReferenceDropCreator::create(draft);
                created = result.success;
                if (!result.success)
                    Logger::log(QStringLiteral("[Drop] create_reference failed: ") + result.error.value_or(QString()));
                // Replaces the reader's outcome, so the zone tells how the creation went and not
                // how the reading did.
                outcome = ReferenceDropCreator::screenResult(draft, result);
            }
        } else {
            Logger::log(QStringLiteral("[Drop] ") + outcome.message + QStringLiteral(" (formats: ")
                        + payload.formats.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
        runOnMain(guard, [this, outcome, created] {
            // The message and its display time come together from whichever step set `outcome`
            // last.
            m_dropZone->showMessage(outcome.message, outcome.resetAfterMs);
            // A drop that created nothing leaves the list as it was, so no load is needed.
            if (created)
                loadReferences();
            Q_EMIT dropFinished();
        });
    });
}

#include "moc_ReferencesView.cpp"

/*
 * Keeps three things in step: m_areas, the rows of m_list built from it, and the detail pane for
 * m_selectedAreaId. Queries run on a background thread and hand their result back to the GUI
 * thread, where members are read and changed. Two generation counters drop replies that a newer
 * request has overtaken. Writes go through ConfigWrite, and their callbacks report errors and
 * start a reload where one is needed. m_showing marks the time when the rows are being rebuilt, so
 * that the list's own signals are not taken for user actions.
 */
#include "settings/AreasSettingsTab.h"

#include "base/L.h"
#include "kit/DestructiveQuestion.h"
#include "data/HalvornClient.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"
#include "settings/AddAreaSheet.h"
#include "settings/AreaDetailBuilder.h"
#include "settings/AreaDetailPane.h"
#include "settings/AreaInput.h"
#include "settings/ConfigWrite.h"
#include "settings/EditAreaSheet.h"
#include "settings/HalvornConfig.h"
#include "settings/SecondaryLabel.h"
#include "settings/SettingsRowDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tells a failed query or a reply that is not a list (nullopt) from an empty list. Runs inside the
// background job of loadAreaDetail.
std::optional<QJsonArray> areasTabList(const char *cmd)
{
    const auto data = HalvornClient::query(QStringLiteral("gtd"), QLatin1String(cmd));
    if (!data || !data->isArray())
        return std::nullopt;
    return data->toArray();
}

} // namespace

AreasSettingsTab::AreasSettingsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AreasSettingsTab"));
    auto *splitter = new QSplitter(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitter);

    auto *left = new QWidget(splitter);
    left->setMinimumWidth(170);
    left->setMaximumWidth(240);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 8);
    auto *title = new QLabel(L::Settings::areasOfFocus(), left);
    title->setFont(TextStyle::headline());
    auto *add = new QToolButton(left);
    add->setObjectName(QStringLiteral("addArea"));
    add->setIcon(SymbolIcon::icon(QStringLiteral("plus")));
    add->setAccessibleName(L::Settings::addArea());
    add->setToolTip(L::Settings::addArea());
    add->setAutoRaise(true);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(add);
    leftColumn->addLayout(header);

    m_list = new QListWidget(left);
    m_list->setObjectName(QStringLiteral("areaList"));
    m_list->setAccessibleName(L::Settings::areasOfFocus());
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list does not take ownership of its delegate, so the delegate gets the list as its
    // parent to live as long as it does.
    auto *delegate = new SettingsRowDelegate(SettingsRowDelegate::Layout::Stacked, m_list);
    m_list->setItemDelegate(delegate);
    leftColumn->addWidget(m_list, 1);
    m_error = new SecondaryLabel(QString(), left, true);
    m_error->setObjectName(QStringLiteral("areasError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(12, 4, 12, 4);
    m_error->hide();
    leftColumn->addWidget(m_error);
    auto *footer = new SecondaryLabel(L::Settings::dragToReorder(), left);
    footer->setFont(TextStyle::caption());
    footer->setContentsMargins(12, 4, 12, 8);
    leftColumn->addWidget(footer);

    m_detailPane = new AreaDetailPane(splitter);
    splitter->addWidget(left);
    splitter->addWidget(m_detailPane);
    // Index 1 is the detail pane: it takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    connect(add, &QToolButton::clicked, this, [this] { openAddSheet(); });
    connect(m_detailPane, &AreaDetailPane::editRequested, this, [this] { openEditSheet(); });
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // While showAreas rebuilds the rows, clearing them and restoring the current row also emit
        // this signal; without the flag each rebuild would start detail loads.
        if (m_showing || !item)
            return; // a cleared selection leaves the pane as it is
        const QString id = item->data(SettingsRowDelegate::KeyRole).toString();
        m_selectedAreaId = id;
        loadAreaDetail(id);
    });
    connect(delegate, &SettingsRowDelegate::buttonClicked, this, [this](const QModelIndex &index, const QString &) {
        // Row and record are matched by id, not by row number. area() returns a copy, so the
        // record stays valid if m_areas is replaced while the question is open.
        if (const auto found = area(index.data(SettingsRowDelegate::KeyRole).toString()))
            removeArea(*found);
    });
    // A drop has moved the rows: take the new order from the list.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (m_showing)
            return;
        QList<ConfigAreaItem> reordered;
        for (int i = 0; i < m_list->count(); ++i)
            if (const auto found = area(m_list->item(i)->data(SettingsRowDelegate::KeyRole).toString()))
                reordered.append(*found);
        // A row whose id is not in m_areas leaves the new list shorter. Such a partial order is
        // neither kept nor sent.
        if (reordered.size() == m_areas.size()) {
            m_areas = reordered;
            saveOrder();
        }
    });
}

AreasSettingsTab::~AreasSettingsTab() = default;

void AreasSettingsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they do not reload the list.
    if (!event->spontaneous())
        loadAreas();
}

// Returns a copy of the first match, so callers can keep it after m_areas changes; nullopt when no
// area has the id.
std::optional<ConfigAreaItem> AreasSettingsTab::area(const QString &id) const
{
    for (const ConfigAreaItem &item : m_areas)
        if (item.id == id)
            return item;
    return std::nullopt;
}

// An empty message clears the label and hides it, so it takes no room under the list.
void AreasSettingsTab::showError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

// Starts a load and returns at once; areasLoaded() tells when it is done. It is also emitted when
// the query failed, in which case the old rows stay. With loads 4 and 5 under way, reply 4 is
// dropped without a signal, whichever arrives first.
void AreasSettingsTab::loadAreas()
{
    const quint64 generation = ++m_loadGeneration;
    // The tab may be destroyed while the query runs. The guarded pointer is passed through the
    // background job and looked into only on the GUI thread.
    QPointer<AreasSettingsTab> self(this);
    runInBackground([self, generation] {
        const auto rows = HalvornConfig::getConfigAreas();
        runOnMain(self, [self, generation, rows] {
            if (!self || generation != self->m_loadGeneration)
                return;
            if (rows) {
                QList<ConfigAreaItem> areas;
                for (const QJsonObject &row : *rows)
                    areas.append(ConfigAreaItem::fromJson(row));
                self->m_areas = areas;
                // A selected area that is gone is no longer selected.
                if (self->m_selectedAreaId && !self->area(*self->m_selectedAreaId)) {
                    self->m_selectedAreaId.reset();
                    self->m_detail.reset();
                    self->m_detailPane->showPlaceholder();
                }
                self->showAreas();
                // With no selection the first area is chosen, which loads its detail. Otherwise
                // the detail has to be loaded here, because showAreas restores the current row
                // with its signal ignored.
                if (!self->m_selectedAreaId && !areas.isEmpty())
                    self->selectArea(areas.first().id);
                else if (self->m_selectedAreaId)
                    self->loadAreaDetail(*self->m_selectedAreaId);
            }
            Q_EMIT self->areasLoaded();
        });
    });
}

// Rebuilds every row from m_areas and restores the selection. m_showing must stay set from clear()
// to the last row, or the list's signals would be handled as clicks and drags.
void AreasSettingsTab::showAreas()
{
    m_showing = true;
    m_list->clear();
    for (const ConfigAreaItem &area : m_areas) {
        auto *item = new QListWidgetItem(area.name, m_list);
        item->setData(SettingsRowDelegate::GlyphRole, area.icon);
        item->setData(SettingsRowDelegate::GlyphFallbackRole, QStringLiteral("folder"));
        item->setData(SettingsRowDelegate::SubtitleRole, area.dir);
        item->setData(SettingsRowDelegate::ButtonsRole, QStringList{QStringLiteral("trash")});
        // The id ties the row to its record; selection, removal and reordering all read it back.
        item->setData(SettingsRowDelegate::KeyRole, area.id);
        item->setData(Qt::AccessibleTextRole, area.name);
        item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
        if (m_selectedAreaId && *m_selectedAreaId == area.id)
            m_list->setCurrentItem(item);
    }
    m_showing = false;
}

// An id without a row changes nothing.
void AreasSettingsTab::selectArea(const QString &id)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(SettingsRowDelegate::KeyRole).toString() == id) {
            m_list->setCurrentRow(i);
            // setCurrentRow normally emits currentItemChanged, whose handler stores the id and
            // loads the detail. This covers the case where the row was already current and no
            // signal came; the comparison prevents a second load.
            if (m_selectedAreaId != id) {
                m_selectedAreaId = id;
                loadAreaDetail(id);
            }
            return;
        }
    }
}

void AreasSettingsTab::loadAreaDetail(const QString &id)
{
    const auto found = area(id);
    if (!found)
        return;
    // The job works on its own copy, since m_areas belongs to the GUI thread and may change
    // meanwhile.
    const ConfigAreaItem item = *found;
    const quint64 generation = ++m_detailGeneration;
    QPointer<AreasSettingsTab> self(this);
    runInBackground([self, generation, item] {
        // These queries run one after another off the GUI thread. Each may come back empty-handed,
        // and the builder receives that as nullopt. The area is asked for by its folder:
        // "Areas/Home" is looked up as "Home".
        const std::optional<QJsonObject> detail = HalvornConfig::getAreaDetail(AreaInput::lookupName(item.dir));
        std::optional<QJsonObject> config;
        if (const auto data = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get")); data && data->isObject())
            config = data->toObject();
        const AreaDetail built =
            AreaDetailBuilder::build(item, detail, config, areasTabList("projects"), areasTabList("tasks"));
        runOnMain(self, [self, generation, built] {
            // Only the newest selection's detail is shown.
            if (!self || generation != self->m_detailGeneration)
                return;
            self->m_detail = built;
            // Looked up again because the list may have been reloaded during the queries; the pane
            // gets the record as it is now, or nullopt when there is none.
            const auto listed = self->m_selectedAreaId ? self->area(*self->m_selectedAreaId) : std::nullopt;
            self->m_detailPane->showDetail(listed, built);
            Q_EMIT self->detailLoaded();
        });
    });
}

// Indexes outside the list and a move onto itself are ignored. From A, B, C, moving 0 to 2 gives
// B, C, A.
void AreasSettingsTab::moveArea(int from, int to)
{
    if (from < 0 || from >= m_areas.size() || to < 0 || to >= m_areas.size() || from == to)
        return;
    m_areas.move(from, to);
    // Only m_areas has moved so far, so the rows are rebuilt to match before the order is sent.
    showAreas();
    saveOrder();
}

// Expects m_areas to be in the new order already and sends the ids of all areas, not just the
// moved one. On success nothing is reloaded, as the list already shows that order.
void AreasSettingsTab::saveOrder()
{
    QStringList order;
    for (const ConfigAreaItem &area : m_areas)
        order << area.id;
    showError({});
    ConfigWrite::sendInBackground(
        this, QStringLiteral("areas"),
        {{QStringLiteral("action"), QStringLiteral("reorder")}, {QStringLiteral("order"), QJsonArray::fromStringList(order)}},
        [this](const ConfigWrite &result) {
            if (!result.ok) {
                // Show the order halvornd kept.
                showError(result.message());
                // The reload leaves the error label alone, so the message stays visible beside the
                // restored order.
                loadAreas();
            }
            Q_EMIT orderStored(result.ok);
        });
}

void AreasSettingsTab::removeArea(const ConfigAreaItem &area)
{
    bool confirmed = false;
    // A preset answer replaces the dialog and stays in force for later calls until it is set anew.
    if (m_confirmationAnswer) {
        confirmed = *m_confirmationAnswer;
    } else {
        confirmed = DestructiveQuestion::ask(this, {L::Settings::removeAreaTitle(),
                                                    L::Settings::removeAreaMessage(area.name, area.dir), QString(),
                                                    L::Settings::removeArea(), QStringLiteral("removeAreaConfirmation")});
    }
    if (!confirmed)
        return;
    showError({});
    ConfigWrite::sendInBackground(
        this, QStringLiteral("areas"), {{QStringLiteral("action"), QStringLiteral("remove")}, {QStringLiteral("id"), area.id}},
        [this](const ConfigWrite &result) {
            if (!result.ok)
                showError(result.message());
            // The row is not taken out locally; it goes when the reload no longer lists the area.
            // areaRemoved() is emitted when that reload has been started, not when it is done.
            loadAreas();
            Q_EMIT areaRemoved(result.ok);
        });
}

// open() returns at once, and the sheet deletes itself when closed, so the returned pointer must
// not be kept beyond that.
AddAreaSheet *AreasSettingsTab::openAddSheet()
{
    auto *sheet = new AddAreaSheet(m_areas, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &AddAreaSheet::added, this, [this] { loadAreas(); });
    sheet->open();
    return sheet;
}

// Returns null when no area is selected or the selected id is no longer in m_areas. The returned
// sheet deletes itself on closing.
EditAreaSheet *AreasSettingsTab::openEditSheet()
{
    const auto editing = m_selectedAreaId ? area(*m_selectedAreaId) : std::nullopt;
    if (!editing)
        return nullptr;
    auto *sheet = new EditAreaSheet(*editing, m_areas, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &EditAreaSheet::saved, this, [this](const ConfigAreaItem &saved) {
        // Puts the saved record into the list at once, matched by id, so the row does not show old
        // text until the reload brings the stored state.
        for (ConfigAreaItem &item : m_areas)
            if (item.id == saved.id)
                item = saved;
        showAreas();
        loadAreas();
    });
    sheet->open();
    return sheet;
}

#include "moc_AreasSettingsTab.cpp"

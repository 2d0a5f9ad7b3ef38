/*
 * Shows the workspace choice as a button and menu, both drawn from m_selection. Loading replaces
 * its list; a menu action changes it, sends the new ids in the background and updates the label
 * without waiting for the reply. Replies are handed back to the main thread before members are
 * touched, and a generation number keeps an older load from replacing a newer one.
 */
#include "kit/WorkspacePicker.h"

#include "base/L.h"
#include "data/GTDCache.h"
#include "data/GTDChangeInfo.h"
#include "data/HalvornClient.h"
#include "kit/Color.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
// Builds text for the log line: the ids a and b become ["a", "b"], an empty list becomes [].
QString workspaceIdList(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted.append(QLatin1Char('"') + id + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}
} // namespace

WorkspacePicker::WorkspacePicker(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("workspacePicker"));
    setAccessibleName(L::text(QStringLiteral("aerospace.workspace")));
    setPopupMode(QToolButton::InstantPopup);
    // Qt repaints an auto-raise button when the mouse enters or leaves, which lets paintEvent
    // change its fill.
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("workspaceMenu"));
    setMenu(m_menu);
    // Building the menu as it opens means its check marks come from the current selection.
    connect(m_menu, &QMenu::aboutToShow, this, &WorkspacePicker::rebuildMenu);
    updateLabel();
}

void WorkspacePicker::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    loadWorkspaces();
}

void WorkspacePicker::loadWorkspaces()
{
    m_loading = true;
    // Loads can overlap. If load 1 answers after load 2 has started, its number no longer matches
    // and it is dropped; m_loading then stays true until load 2 answers.
    const quint64 generation = ++m_generation;
    QPointer<WorkspacePicker> self(this);
    runInBackground([self, generation] {
        const auto data = HalvornClient::query(QStringLiteral("config"), QStringLiteral("workspaces"),
                                               QJsonObject{{QStringLiteral("action"), QStringLiteral("list")}});
        const auto list = data ? WorkspaceInfo::fromListReply(*data) : std::nullopt;
        // Collected for the log line; the selection takes its active flags from the parsed list.
        QStringList active;
        if (list && data)
            for (const QJsonValue &id : data->toObject().value(QStringLiteral("active")).toArray())
                active.append(id.toString());
        runOnMain(self, [self, generation, list, active] {
            if (!self || generation != self->m_generation)
                return;
            // A failed load keeps the workspaces already held. If there are none, the next opening
            // of the menu tries again.
            if (!list) {
                qInfo().noquote() << "[WorkspacePicker] Failed to load workspaces";
            } else {
                self->m_selection.workspaces = *list;
                qInfo().noquote() << QStringLiteral("[WorkspacePicker] Loaded %1 workspaces, active: %2")
                                         .arg(list->size())
                                         .arg(workspaceIdList(active));
            }
            self->m_loading = false;
            self->updateLabel();
            // Also emitted after a failed load, so a listener has to look at selection() to learn
            // what is there.
            Q_EMIT self->loaded();
        });
    });
}

void WorkspacePicker::toggleWorkspace(const QString &id)
{
    if (m_selection.toggle(id))
        applyWorkspaceSelection();
    updateLabel();
}

void WorkspacePicker::setAllWorkspaces(bool active)
{
    if (m_selection.setAll(active))
        applyWorkspaceSelection();
    updateLabel();
}

void WorkspacePicker::setOnlyWorkspace(const QString &id)
{
    if (m_selection.setOnly(id))
        applyWorkspaceSelection();
    updateLabel();
}

void WorkspacePicker::applyWorkspaceSelection()
{
    m_updating = true;
    // Taken on the main thread before the work starts, so later clicks do not alter what this call
    // sends.
    const QStringList ids = m_selection.activeIds();
    QPointer<WorkspacePicker> self(this);
    runInBackground([self, ids] {
        HalvornClient::query(QStringLiteral("config"), QStringLiteral("set_active_workspaces"),
                             QJsonObject{{QStringLiteral("workspaces"), QJsonArray::fromStringList(ids)}});
        // No owner is given, and the timer below hangs on the application: the cache and the
        // screens must be brought up to date even if the picker is destroyed meanwhile. Just the
        // flag and the signal need the picker.
        runOnMain(nullptr, [self] {
            QTimer::singleShot(500, QCoreApplication::instance(), [self] {
                // Another set of roots: nothing cached from the old set holds.
                GTDCache::shared().invalidatePrefix(QStringLiteral("gtd:"));
                // Posted after the cache is emptied, or screens that reload on it could read
                // entries of the former roots.
                NotificationCenter::instance().post(gtdDataDidChange);
                if (self) {
                    self->m_updating = false;
                    Q_EMIT self->applied();
                }
            });
        });
    });
}

void WorkspacePicker::rebuildMenu()
{
    m_menu->clear();
    const QList<WorkspaceInfo> &workspaces = m_selection.workspaces;
    // While a load runs, the menu shows the disabled loading entry even if an older list is at
    // hand.
    if (m_loading || workspaces.isEmpty()) {
        QAction *loading = m_menu->addAction(L::text(QStringLiteral("workspace.loading")));
        loading->setEnabled(false);
        if (workspaces.isEmpty() && !m_loading)
            loadWorkspaces();
        return;
    }
    const QColor text = ThemeAwareView::themeFor(this).text();
    for (const WorkspaceInfo &workspace : workspaces) {
        QAction *action = m_menu->addAction(QIcon(SymbolIcon::pixmap(workspace.icon, text, 14)), workspace.displayName());
        action->setObjectName(QStringLiteral("workspace:") + workspace.id);
        action->setCheckable(true);
        // Qt flips the mark itself on a click, even when the selection refuses the change; the
        // next rebuild sets it from isActive again.
        action->setChecked(workspace.isActive);
        // A copy, because a finished load can replace the list while the menu is still open.
        const QString id = workspace.id;
        connect(action, &QAction::triggered, this, [this, id] { toggleWorkspace(id); });
    }
    // With a single workspace neither entry could change anything.
    if (workspaces.size() >= 2) {
        m_menu->addSeparator();
        QAction *all = m_menu->addAction(L::text(QStringLiteral("workspace.selectAll")));
        all->setObjectName(QStringLiteral("workspaceSelectAll"));
        connect(all, &QAction::triggered, this, [this] { setAllWorkspaces(true); });
        QAction *personal = m_menu->addAction(L::text(QStringLiteral("workspace.personalOnly")));
        personal->setObjectName(QStringLiteral("workspacePersonalOnly"));
        connect(personal, &QAction::triggered, this, [this] { setOnlyWorkspace(QStringLiteral("default")); });
    }
}

void WorkspacePicker::updateLabel()
{
    setText(m_selection.labelText());
    setToolTip(m_selection.labelText());
    // The preferred width depends on the text, so the layout has to ask for sizeHint again.
    updateGeometry();
    update();
}

// The widths are margin, icon, gap, text and margin, and must match the offsets in paintEvent. A
// text 60 pixels wide and 16 high gives 94 by 24.
QSize WorkspacePicker::sizeHint() const
{
    const QFontMetrics metrics(TextStyle::caption());
    return QSize(8 + 14 + 4 + metrics.horizontalAdvance(text()) + 8, qMax(14, metrics.height()) + 8);
}

// Draws the whole button itself without calling QToolButton's painting, so the style adds no frame
// or menu arrow.
void WorkspacePicker::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.textSecondary();
    fill.setAlphaF(underMouse() ? 0.18 : 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    const auto hex = m_selection.labelColor();
    const QColor tint = hex ? Color::fromHex(*hex) : theme.textSecondary();
    const int icon = 14;
    // In a button 24 pixels high the icon starts at y = 5, and the text below starts at x = 8 + 14
    // + 4 = 26.
    p.drawPixmap(QRect(8, (height() - icon) / 2, icon, icon),
                 SymbolIcon::pixmap(m_selection.labelIcon(), tint, icon, devicePixelRatioF()));
    p.setFont(TextStyle::caption());
    p.setPen(theme.text());
    p.drawText(rect().adjusted(8 + icon + 4, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

#include "moc_WorkspacePicker.cpp"

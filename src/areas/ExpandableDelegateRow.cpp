/*
 * Builds a row once, from its own copies of the delegate and the projects, and does not change it
 * afterwards. A click only emits a signal: m_expanded keeps its constructor value, so the owner
 * shows the other state with a new row. Header and entries share one event filter, which tells
 * them apart by pointer and by the project id stored on each entry. The two animations work on
 * m_list, which exists only when the row was built open with at least one project.
 */
#include "areas/ExpandableDelegateRow.h"

#include "areas/AreaDisclosure.h"

#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/OrgInlineText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QColor delegateRowAlpha(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// QColor::name() leaves out the alpha by default, so translucent fills are written in this form.
QString delegateRowCss(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

// The colour is drawn into the pixmap, so a later change of theme does not reach a glyph already
// made.
QLabel *delegateRowGlyph(const QString &symbol, const QColor &color, int size, QWidget *parent)
{
    auto *glyph = new QLabel(parent);
    glyph->setPixmap(SymbolIcon::pixmap(symbol, color, size, parent->devicePixelRatioF()));
    return glyph;
}

} // namespace

// Walking the projects, not the ids, gives the dashboard's order and drops ids without a project:
// ids C, A, X against projects A, B, C give A, C.
QList<DashboardProject> ExpandableDelegateRow::linkedProjects(const Delegate &delegate,
                                                              const QList<DashboardProject> &projects)
{
    QList<DashboardProject> linked;
    for (const DashboardProject &project : projects)
        if (delegate.projectIds.contains(project.id))
            linked.append(project);
    return linked;
}

// Takes the projects as given and does not filter them; linkedProjects() makes the matching list.
ExpandableDelegateRow::ExpandableDelegateRow(const Delegate &delegate, const QList<DashboardProject> &projects,
                                             bool isExpanded, qint64 unreadCount, QWidget *parent)
    : QWidget(parent)
    , m_delegate(delegate)
    , m_projects(projects)
    , m_expanded(isExpanded)
{
    setObjectName(QStringLiteral("delegateRow:") + delegate.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = buildHeader(unreadCount);
    column->addWidget(m_header);
    // An open row without projects gets no list: projectList() is null although isExpanded() is
    // true, and the chevron still points down.
    if (m_expanded && !m_projects.isEmpty()) {
        auto *list = new QWidget(this);
        m_list = list;
        list->setObjectName(QStringLiteral("delegateProjects"));
        auto *entries = new QVBoxLayout(list);
        entries->setContentsMargins(12, 4, 0, 4);
        entries->setSpacing(4);
        for (const DashboardProject &project : m_projects) {
            QWidget *entry = buildEntry(project);
            entries->addWidget(entry);
            m_entries.append(entry);
        }
        column->addWidget(list);
    }
}

void ExpandableDelegateRow::animateOpening()
{
    if (m_list)
        AreaDisclosure::animate(m_list, true);
}

// Without a visible list there is nothing to fold, so `done` runs at once, before this call
// returns. isVisible() is also false while a parent is hidden. An empty `done` is skipped on this
// path.
void ExpandableDelegateRow::animateClosing(std::function<void()> done)
{
    if (m_list && m_list->isVisible())
        AreaDisclosure::animate(m_list, false, std::move(done));
    else if (done)
        done();
}

// Also sets m_badge, and installs the event filter that makes the header clickable.
QWidget *ExpandableDelegateRow::buildHeader(qint64 unreadCount)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("delegateRowHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background to the header; without it the labels inside would
    // inherit the fill and paint it again. An opaque text colour ends at alpha 0.15 * 0.3 = 0.045.
    header->setStyleSheet(QStringLiteral("#delegateRowHeader { background: %1; border-radius: 8px; }")
                              .arg(delegateRowCss(delegateRowAlpha(theme.textSecondary(), 0.15 * 0.3))));
    header->setCursor(Qt::PointingHandCursor);
    header->setAccessibleName(m_delegate.name);
    header->installEventFilter(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    auto *chevron = delegateRowGlyph(m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                     theme.textSecondary(), 11, header);
    chevron->setFixedWidth(12);
    row->addWidget(chevron);

    // An empty name leaves the circle blank.
    auto *avatar = new QLabel(m_delegate.name.left(1).toUpper(), header);
    avatar->setObjectName(QStringLiteral("delegateAvatar"));
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFont(TextStyle::scaled(14, QFont::DemiBold));
    const QColor avatarFill = delegateRowAlpha(NamedColor::pink(), 0.2);
    // The fill is translucent, so the initial's contrast is measured against what the eye sees:
    // pink at 0.2 laid over the theme's background.
    const QColor initial = Contrast::readable(NamedColor::pink(), Contrast::over(avatarFill, theme.background()));
    // A radius of 18 is half the fixed 36, which makes the square a circle; change the two
    // together.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 18px;")
                              .arg(delegateRowCss(avatarFill), initial.name()));
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(m_delegate.name, header);
    name->setFont(TextStyle::scaled(14, QFont::Medium));
    texts->addWidget(name);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(8);
    // A count of zero adds neither glyph nor number, so a delegate without projects and folders
    // shows the name alone.
    auto addCount = [&](const QString &symbol, qint64 count, const QString &objectName) {
        if (count <= 0)
            return;
        auto *pair = new QHBoxLayout;
        pair->setSpacing(3);
        pair->addWidget(delegateRowGlyph(symbol, theme.textSecondary(), 11, header));
        auto *number = new QLabel(QString::number(count), header);
        number->setObjectName(objectName);
        number->setFont(TextStyle::scaled(11, QFont::Medium));
        number->setForegroundRole(QPalette::PlaceholderText);
        pair->addWidget(number);
        counts->addLayout(pair);
    };
    // Counts the projects handed to the row, not the delegate's ids, so ids without a project here
    // are left out.
    addCount(QStringLiteral("folder"), m_projects.size(), QStringLiteral("delegateProjectCount"));
    addCount(QStringLiteral("envelope"), m_delegate.imapFolderIds.size(), QStringLiteral("delegateFolderCount"));
    counts->addStretch(1);
    texts->addLayout(counts);
    row->addLayout(texts, 1);

    // For zero or less no badge is made and unreadBadge() stays null.
    if (unreadCount >= 1) {
        auto *badge = new QLabel(QString::number(unreadCount), header);
        badge->setObjectName(QStringLiteral("delegateUnread"));
        badge->setFont(TextStyle::scaled(12, QFont::DemiBold));
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 8px;")
                                 .arg(NamedColor::blue().name(), Contrast::textOn(NamedColor::blue()).name()));
        row->addWidget(badge);
        m_badge = badge;
    }
    return header;
}

// The constructor keeps the returned widget in m_entries; the "projectId" property is what
// eventFilter() later uses to find the project again.
QWidget *ExpandableDelegateRow::buildEntry(const DashboardProject &project)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    auto *entry = new QWidget(this);
    entry->setObjectName(QStringLiteral("delegateProject"));
    entry->setAttribute(Qt::WA_StyledBackground);
    entry->setStyleSheet(QStringLiteral("#delegateProject { background: %1; border-radius: 6px; }")
                             .arg(delegateRowCss(delegateRowAlpha(NamedColor::purple(), 0.05))));
    entry->setCursor(Qt::PointingHandCursor);
    entry->setAccessibleName(OrgInlineText::shown(project.title));
    entry->setProperty("projectId", project.id);
    entry->installEventFilter(this);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    auto *folder = delegateRowGlyph(QStringLiteral("folder.fill"), delegateRowAlpha(NamedColor::purple(), 0.6), 12, entry);
    folder->setFixedWidth(24);
    row->addWidget(folder);
    auto *title = new QLabel(OrgInlineText::shown(project.title), entry);
    // Without this QLabel guesses the format, and a title containing tags would be rendered as
    // rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(TextStyle::scaled(12));
    row->addWidget(title, 1);
    if (!project.tasks.isEmpty()) {
        auto *count = new QLabel(QString::number(project.tasks.size()), entry);
        count->setObjectName(QStringLiteral("delegateProjectTasks"));
        count->setFont(TextStyle::scaled(11, QFont::Medium));
        count->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 2px 6px;")
                                 .arg(delegateRowCss(delegateRowAlpha(theme.textSecondary(), 0.15))));
        count->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(count);
    }
    return entry;
}

// The labels inside the header and the entries do not handle the mouse, so a click on them travels
// up to the watched widget and arrives here. Other buttons and events go on to the base class.
bool ExpandableDelegateRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_header) {
            Q_EMIT toggleRequested(m_delegate.id);
            return true;
        }
        // An object without the property gives an empty text; when no project has that id the
        // event is passed on unhandled.
        const QString projectId = watched->property("projectId").toString();
        for (const DashboardProject &project : std::as_const(m_projects)) {
            if (project.id == projectId) {
                Q_EMIT projectTapped(project);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_ExpandableDelegateRow.cpp"

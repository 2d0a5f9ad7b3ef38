/*
 * Builds a window-modal sheet that loads tasks in the background and lets the user pick one. Rows
 * from the client pass through activeTasks into m_tasks, then through filtered into the list model
 * on each change of the search text. refresh is the one place that chooses between the loading
 * page, the empty page and the list. The background step works on local values and hands its
 * result back to the main thread, where the members are changed. A chosen row leaves the sheet as
 * the taskChosen signal.
 */
#include "references/LinkToTaskSheet.h"

#include "base/L.h"
#include "data/CachedHalvornClient.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"
#include "references/LinkTaskListModel.h"
#include "references/LinkTaskRowDelegate.h"
#include "references/ReferenceTypeStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QFrame *linkSheetDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Wraps content in a box tinted with a tenth of the theme's secondary text colour. The tint is
// written into the style sheet once, when the box is built.
QWidget *linkSheetFaint(QWidget *content, QWidget *parent, int radius)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("faintBox"));
    const Theme &theme = ThemeAwareView::themeFor(parent);
    QColor faint = theme.textSecondary();
    faint.setAlphaF(0.1);
    // The rule names the object because QLabel is a QFrame too: a bare QFrame rule would also draw
    // the background behind the labels inside the box.
    box->setStyleSheet(QStringLiteral("QFrame#faintBox { background: %1; border-radius: %2px; }")
                           .arg(faint.name(QColor::HexArgb))
                           .arg(radius));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(content);
    return box;
}
} // namespace

LinkToTaskSheet::LinkToTaskSheet(const GTDReferenceModel &reference, QWidget *parent)
    : Sheet(parent)
    , m_reference(reference)
{
    setObjectName(QStringLiteral("LinkToTaskSheet"));
    setWindowTitle(L::References::linkToTask());
    setWindowModality(Qt::WindowModal);
    setFixedSize(400, 500);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(new SheetHeader(nullptr, L::References::linkToTask(), this));

    layout->addWidget(buildReferenceRow());
    layout->addWidget(buildSearch(parent));
    layout->addWidget(linkSheetDivider(this));

    // The pages are created with m_stack as their parent, so it must exist before they are built;
    // in the same way buildList needs m_model.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(buildLoadingPage());
    m_stack->addWidget(buildEmptyPage(parent));
    m_model = new LinkTaskListModel(reference.links.taskIds, this);
    m_stack->addWidget(buildList());
    layout->addWidget(m_stack, 1);
    layout->addWidget(linkSheetDivider(this));
    QHBoxLayout *footer = Sheet::addFooterRow(layout);
    footer->addStretch(1);
    Sheet::placeButtons(footer, makeCancel(QStringLiteral("linkTaskCancel"), {}), {});

    // This comes last because refresh uses the search field, the stack, its pages and the model.
    // m_isLoading starts as true, so the first refresh shows the loading page until loadTasks
    // delivers.
    connect(m_search, &QLineEdit::textChanged, this, &LinkToTaskSheet::refresh);
    refresh();
    loadTasks();
}

QWidget *LinkToTaskSheet::buildReferenceRow()
{
    // The reference being linked.
    auto *refRow = new QWidget(this);
    auto *refLayout = new QHBoxLayout(refRow);
    refLayout->setContentsMargins(0, 0, 0, 0);
    auto *refIcon = new QLabel(refRow);
    refIcon->setPixmap(SymbolIcon::pixmap(ReferenceTypeStyle::symbol(m_reference.type),
                                          ReferenceTypeStyle::color(m_reference.type), 18, devicePixelRatioF()));
    refLayout->addWidget(refIcon);
    auto *refTitle = new QLabel(m_reference.title, refRow);
    refTitle->setObjectName(QStringLiteral("linkTaskReferenceTitle"));
    refLayout->addWidget(refTitle, 1);
    return linkSheetFaint(refRow, this, 0);
}

QWidget *LinkToTaskSheet::buildSearch(QWidget *themed)
{
    auto *searchBox = new QWidget(this);
    auto *searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(12, 8, 12, 8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("linkTaskSearch"));
    m_search->setPlaceholderText(L::References::searchTasks());
    m_search->setAccessibleName(L::References::searchTasks());
    m_search->addAction(QIcon(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"),
                                                 ThemeAwareView::themeFor(themed).textSecondary(), 16,
                                                 devicePixelRatioF())),
                        QLineEdit::LeadingPosition);
    searchLayout->addWidget(m_search);
    return searchBox;
}

QWidget *LinkToTaskSheet::buildLoadingPage()
{
    m_loadingPage = new QWidget(m_stack);
    auto *v = new QVBoxLayout(m_loadingPage);
    v->addStretch(1);
    auto *progress = new QProgressBar(m_loadingPage);
    // A range of 0 to 0 makes the bar a busy indicator, as the length of the load is unknown.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    v->addWidget(progress, 0, Qt::AlignCenter);
    v->addStretch(1);
    return m_loadingPage;
}

QWidget *LinkToTaskSheet::buildEmptyPage(QWidget *themed)
{
    m_emptyPage = new QWidget(m_stack);
    m_emptyPage->setObjectName(QStringLiteral("linkTaskEmpty"));
    auto *v = new QVBoxLayout(m_emptyPage);
    v->addStretch(1);
    auto *icon = new QLabel(m_emptyPage);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("checkmark.circle"),
                                       ThemeAwareView::themeFor(themed).textSecondary(), 36, devicePixelRatioF()));
    v->addWidget(icon);
    auto *label = new QLabel(L::References::noTasks(), m_emptyPage);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    v->addWidget(label);
    m_emptyText = new QLabel(m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("linkTaskEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(m_emptyText);
    v->addStretch(1);
    return m_emptyPage;
}

QWidget *LinkToTaskSheet::buildList()
{
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("linkTaskList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LinkTaskRowDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { chooseTask(index.data(LinkTaskListModel::TaskIdRole).toString()); });
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex &index) { chooseTask(index.data(LinkTaskListModel::TaskIdRole).toString()); });
    return m_list;
}

// States are compared in upper case, so "next" counts as NEXT, and a row in any other state, such
// as DONE, is left out.
QList<GTDTaskModel> LinkToTaskSheet::activeTasks(const QJsonArray &rows)
{
    QList<GTDTaskModel> tasks;
    for (const QJsonValue &row : rows) {
        const GTDTaskModel task = GTDTaskModel::fromJson(row.toObject());
        const QString state = task.state.toUpper();
        if (state == QLatin1String("NEXT") || state == QLatin1String("TODO") || state == QLatin1String("WAITING"))
            tasks.append(task);
    }
    return tasks;
}

// The text is matched as typed, spaces included, and an empty one keeps the whole list. Searching
// "rep" keeps a task titled "Write report" and also any task of a project named "Repairs"; a task
// with no project is judged by its title alone.
QList<GTDTaskModel> LinkToTaskSheet::filtered(const QList<GTDTaskModel> &tasks, const QString &searchText)
{
    if (searchText.isEmpty())
        return tasks;
    QList<GTDTaskModel> kept;
    for (const GTDTaskModel &task : tasks) {
        if (task.title.contains(searchText, Qt::CaseInsensitive)
            || (task.projectName && task.projectName->contains(searchText, Qt::CaseInsensitive)))
            kept.append(task);
    }
    return kept;
}

QString LinkToTaskSheet::stateSymbol(const QString &state)
{
    const QString upper = state.toUpper();
    if (upper == QLatin1String("NEXT"))
        return QStringLiteral("bolt.circle.fill");
    if (upper == QLatin1String("WAITING"))
        return QStringLiteral("clock");
    return QStringLiteral("circle");
}

QColor LinkToTaskSheet::stateColor(const QString &state, const QWidget *widget)
{
    const QString upper = state.toUpper();
    if (upper == QLatin1String("NEXT"))
        return NamedColor::green();
    if (upper == QLatin1String("TODO"))
        return NamedColor::blue();
    if (upper == QLatin1String("WAITING"))
        return NamedColor::orange();
    return ThemeAwareView::themeFor(widget).textSecondary();
}

// The tasks left by the search, taken from the model. The list is empty until the load ends, since
// refresh leaves the model alone while loading.
QList<GTDTaskModel> LinkToTaskSheet::shownTasks() const
{
    return m_model->tasks();
}

// An index without a task gives an empty id, which is dropped. The method only reports the choice;
// it neither closes the sheet nor sends the link.
void LinkToTaskSheet::chooseTask(const QString &taskId)
{
    if (!taskId.isEmpty())
        Q_EMIT taskChosen(taskId);
}

void LinkToTaskSheet::loadTasks()
{
    m_isLoading = true;
    // The block runs off the main thread, so it calls only static functions and fills a local
    // list. The QPointer is made before it starts and turns null once the sheet is destroyed,
    // which a bare this could not show.
    runInBackground([this, guard = QPointer<LinkToTaskSheet>(this)] {
        const std::optional<QJsonArray> rows = CachedHalvornClient::tasks(false);
        // No reply becomes an empty list, so loading still ends and the empty page is shown.
        QList<GTDTaskModel> tasks = rows ? activeTasks(*rows) : QList<GTDTaskModel>();
        runOnMain(guard, [this, tasks = std::move(tasks)] {
            // m_isLoading must be false before refresh, which otherwise returns at the loading
            // page. The signal comes last so that a listener finds shownTasks up to date.
            m_tasks = tasks;
            m_isLoading = false;
            refresh();
            Q_EMIT tasksLoaded();
        });
    });
}

void LinkToTaskSheet::refresh()
{
    // Text typed during the load is not lost: the field is read again when loadTasks calls refresh
    // at the end.
    if (m_isLoading) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    const QList<GTDTaskModel> shown = filtered(m_tasks, m_search->text());
    m_model->setTasks(shown);
    if (shown.isEmpty()) {
        m_emptyText->setText(m_search->text().isEmpty() ? L::Tasks::noActiveTasks() : L::Tasks::noTasksMatch());
        m_stack->setCurrentWidget(m_emptyPage);
    } else {
        m_stack->setCurrentWidget(m_list);
    }
}

#include "moc_LinkToTaskSheet.cpp"

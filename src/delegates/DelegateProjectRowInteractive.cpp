#include "delegates/DelegateProjectRowInteractive.h"

#include "base/L.h"
#include "delegates/DelegateTaskRowInline.h"
#include "kit/ElidedLabel.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"
#include "kit/OrgInlineText.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

DelegateProjectRowInteractive::DelegateProjectRowInteractive(
    const ProjectEntry &project, bool isExpanded, const QList<GTDTaskModel> &tasks,
    std::function<void()> onToggleExpand, std::function<void(ProjectAction)> onProjectAction,
    std::function<void(const GTDTaskModel &, TaskAction)> onTaskAction, bool canReschedule, QWidget *parent)
    : QFrame(parent)
    , m_project(project)
    , m_tasks(tasks)
    , m_onToggleExpand(std::move(onToggleExpand))
    , m_onProjectAction(std::move(onProjectAction))
{
    setObjectName(QStringLiteral("delegateProjectRow"));
    setStyleSheet(QStringLiteral("#delegateProjectRow { background: rgba(128,128,128,5); border: 1px solid "
                                 "rgba(128,128,128,26); border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("projectRowHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setAccessibleName(OrgInlineText::shown(project.title));
    m_header->installEventFilter(this);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 8, 0, 8);
    header->setSpacing(12);
    const QColor secondary = HomeStyle::secondary(this);
    auto *chevron = new QLabel(m_header);
    chevron->setObjectName(isExpanded ? QStringLiteral("chevronDown") : QStringLiteral("chevronRight"));
    const int small = QFontMetrics(TextStyle::caption()).height() - 2;
    chevron->setPixmap(DelegateSymbols::pixmap(isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                         secondary, small, this));
    chevron->setFixedWidth(20);
    chevron->setAlignment(Qt::AlignCenter);
    header->addWidget(chevron);
    auto *folder = new QLabel(m_header);
    const int big = QFontMetrics(TextStyle::title3()).height();
    folder->setPixmap(DelegateSymbols::pixmap(QStringLiteral("folder.circle.fill"), NamedColor::blue(), big, this));
    header->addWidget(folder);
    m_title = new ElidedLabel(OrgInlineText::shown(project.title), m_header);
    m_title->setToolTip(OrgInlineText::titleToolTip(project.title));
    m_title->setObjectName(QStringLiteral("projectRowTitle"));
    m_title->setFont(HomeStyle::font(12, QFont::Medium));
    header->addWidget(m_title, 1);
    auto *count = new QLabel(countText(), m_header);
    count->setObjectName(QStringLiteral("projectRowCount"));
    count->setFont(TextStyle::caption2());
    QPalette palette = count->palette();
    palette.setColor(QPalette::WindowText, secondary);
    count->setPalette(palette);
    header->addWidget(count);
    layout->addWidget(m_header);

    if (isExpanded && !tasks.isEmpty()) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setForegroundRole(QPalette::Mid);
        layout->addSpacing(8);
        layout->addWidget(divider);
        layout->addSpacing(8 + 8);
        auto *rows = new QVBoxLayout;
        rows->setSpacing(8);
        for (const GTDTaskModel &task : tasks) {
            auto *row = new DelegateTaskRowInline(
                task, [onTaskAction, task] { onTaskAction(task, TaskAction::markDone); },
                [onTaskAction, task] { onTaskAction(task, TaskAction::openInEditor); },
                canReschedule ? std::function<void()>([onTaskAction, task] { onTaskAction(task, TaskAction::reschedule); })
                              : std::function<void()>(),
                this);
            m_taskRows.append(row);
            rows->addWidget(row);
        }
        layout->addLayout(rows);
    }
}

QString DelegateProjectRowInteractive::countText() const
{
    return QString::number(m_tasks.size()) + QLatin1Char(' ') + L::Delegates::tasks();
}

QMenu *DelegateProjectRowInteractive::buildMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor primary = HomeStyle::primary(this);
    auto add = [&](const QString &symbol, const QString &text, ProjectAction action, const QString &name,
                   const QColor &color) {
        QAction *entry = menu->addAction(QIcon(DelegateSymbols::pixmap(symbol, color, 14, this)), text);
        entry->setObjectName(name);
        connect(entry, &QAction::triggered, this, [this, action] {
            if (m_onProjectAction)
                m_onProjectAction(action);
        });
    };
    add(QStringLiteral("pencil.circle"), L::ContextMenu::openInEditor(), ProjectAction::openInEditor,
        QStringLiteral("projectOpenInEditor"), primary);
    add(QStringLiteral("list.bullet"), L::ContextMenu::viewAllTasks(), ProjectAction::viewAllTasks,
        QStringLiteral("projectViewAllTasks"), primary);
    menu->addSeparator();
    add(QStringLiteral("xmark.circle"), L::Delegates::removeFromDelegate(), ProjectAction::remove,
        QStringLiteral("projectRemove"), NamedColor::red());
    return menu;
}

bool DelegateProjectRowInteractive::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint())) {
                if (m_onToggleExpand)
                    m_onToggleExpand();
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto *context = static_cast<QContextMenuEvent *>(event);
            buildMenu()->popup(context->globalPos());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

#include "moc_DelegateProjectRowInteractive.cpp"

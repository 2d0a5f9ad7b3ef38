#include "delegates/DelegateTaskRowInline.h"

#include "base/L.h"
#include "delegates/DelegateRules.h"
#include "kit/ElidedLabel.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"
#include "kit/ThemeAwareView.h"
#include "kit/Theme.h"
#include "kit/OrgInlineText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

DelegateTaskRowInline::DelegateTaskRowInline(const GTDTaskModel &task, std::function<void()> onDone,
                                             std::function<void()> onEdit, std::function<void()> onReschedule,
                                             QWidget *parent)
    : QFrame(parent)
    , m_task(task)
    , m_onDone(std::move(onDone))
    , m_onEdit(std::move(onEdit))
    , m_onReschedule(std::move(onReschedule))
{
    setObjectName(QStringLiteral("delegateTaskRow"));
    setToolTip(L::Delegates::doubleClickToEdit());
    setAccessibleName(OrgInlineText::shown(task.title));
    setStyleSheet(QStringLiteral("#delegateTaskRow { background: rgba(128,128,128,64); border-radius: 6px; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(12);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("taskStateIcon"));
    const int glyph = QFontMetrics(TextStyle::caption()).height() - 2;
    icon->setPixmap(DelegateSymbols::pixmap(stateIcon(), ThemeAwareView::themeFor(parent ? parent : this).stateColor(task.state),
                                      glyph, this));
    icon->setFixedWidth(16);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    m_title = new ElidedLabel(OrgInlineText::shown(task.title), this);
    m_title->setObjectName(QStringLiteral("taskTitle"));
    m_title->setFont(HomeStyle::font(12));
    layout->addWidget(m_title, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(6);
    const int small = QFontMetrics(TextStyle::caption2()).height();
    if (task.state != u"DONE") {
        m_done = new QToolButton(this);
        m_done->setObjectName(QStringLiteral("taskMarkDone"));
        m_done->setAutoRaise(true);
        m_done->setIcon(QIcon(DelegateSymbols::pixmap(QStringLiteral("checkmark"), NamedColor::green(), small, this)));
        m_done->setToolTip(L::Delegates::markDone());
        m_done->setAccessibleName(L::Delegates::markDone());
        connect(m_done, &QToolButton::clicked, this, [this] {
            if (m_onDone)
                m_onDone();
        });
        actions->addWidget(m_done);
    }
    m_menu = new QToolButton(this);
    m_menu->setObjectName(QStringLiteral("taskMenu"));
    m_menu->setAutoRaise(true);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menu->setIcon(QIcon(DelegateSymbols::pixmap(QStringLiteral("ellipsis"), HomeStyle::secondary(this), small, this)));
    m_menu->setAccessibleName(L::Common::edit());
    auto *menu = new QMenu(m_menu);
    QAction *edit = menu->addAction(QIcon(DelegateSymbols::pixmap(QStringLiteral("pencil"), HomeStyle::primary(this), 14, this)),
                                    L::Common::edit());
    edit->setObjectName(QStringLiteral("taskEdit"));
    connect(edit, &QAction::triggered, this, [this] {
        if (m_onEdit)
            m_onEdit();
    });
    if (m_onReschedule) {
        QAction *reschedule = menu->addAction(
            QIcon(DelegateSymbols::pixmap(QStringLiteral("calendar"), HomeStyle::primary(this), 14, this)),
            L::Delegates::reschedule());
        reschedule->setObjectName(QStringLiteral("taskReschedule"));
        connect(reschedule, &QAction::triggered, this, [this] { m_onReschedule(); });
    }
    m_menu->setMenu(menu);
    actions->addWidget(m_menu);
    layout->addLayout(actions);
}

QString DelegateTaskRowInline::stateIcon() const
{
    return DelegateRules::stateIcon(m_task.state);
}

void DelegateTaskRowInline::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_onEdit) {
        m_onEdit();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

#include "moc_DelegateTaskRowInline.cpp"

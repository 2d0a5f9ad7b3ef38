/*
 * Draws three foldable week lists from a small shared state: the events and, per week, an open
 * flag, a closing flag and a motion. Toggles, badges and list containers are made once; rebuild()
 * then derives their look and the event rows from that state. New events, a set or toggled week
 * and a palette change all lead to rebuild(), so the state has to be changed before it is called.
 * While a list folds away its week already counts as closed, and the closing flag alone keeps its
 * rows.
 */
#include "areas/CompactCalendarView.h"

#include "areas/AreaDisclosure.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Multiplies the colour's own alpha by the opacity instead of replacing it: alpha 0.5 with opacity
// 0.5 gives 0.25.
QString compactCss(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

} // namespace

// Converting to local time first keeps weekday, day number and clock time in step: Monday the 3rd,
// 23:30 UTC reads as Tuesday the 4th, 00:30 one hour further east.
QString CompactCalendarView::shortDateString(const AreaCalendarEvent &event)
{
    const QLocale locale;
    const QDateTime start = event.startDate.toLocalTime();
    const QString day = locale.dayName(start.date().dayOfWeek(), QLocale::ShortFormat);
    if (event.isAllDay)
        return day + QStringLiteral(", ") + QString::number(start.date().day());
    return day + u' ' + QString::number(start.date().day()) + QStringLiteral(", ") + start.toString(QStringLiteral("HH:mm"));
}

CompactCalendarView::CompactCalendarView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("compactCalendar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *toggles = new QWidget(this);
    toggles->setObjectName(QStringLiteral("compactCalendarToggles"));
    auto *row = new QHBoxLayout(toggles);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    const char *keys[3] = {"datetime.lastWeek", "datetime.thisWeek", "datetime.nextWeek"};
    for (int week = 0; week < 3; ++week) {
        auto *toggle = new QToolButton(toggles);
        toggle->setObjectName(QStringLiteral("weekToggle%1").arg(week));
        toggle->setAutoRaise(true);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setAccessibleName(L::text(QString::fromLatin1(keys[week])));
        connect(toggle, &QToolButton::clicked, this, [this, week] { toggleWeek(week); });
        m_toggles[week] = toggle;
        auto *pair = new QHBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(toggle);
        m_badges[week] = new QLabel(toggles);
        m_badges[week]->setObjectName(QStringLiteral("weekBadge%1").arg(week));
        m_badges[week]->setFont(TextStyle::scaled(11, QFont::DemiBold));
        pair->addWidget(m_badges[week]);
        row->addLayout(pair);
    }
    row->addStretch(1);
    column->addWidget(toggles);
    for (int week = 0; week < 3; ++week) {
        m_lists[week] = new QWidget(this);
        m_lists[week]->setObjectName(QStringLiteral("compactEventList%1").arg(week));
        auto *list = new QVBoxLayout(m_lists[week]);
        list->setContentsMargins(0, 6, 0, 6);
        list->setSpacing(4);
        column->addWidget(m_lists[week]);
    }
    // Has to come last: it uses the toggles, badges and lists stored above without a null check.
    rebuild();
}

void CompactCalendarView::setEvents(const QList<AreaCalendarEvent> &last, const QList<AreaCalendarEvent> &current,
                                    const QList<AreaCalendarEvent> &next)
{
    m_events[0] = last;
    m_events[1] = current;
    m_events[2] = next;
    rebuild();
}

void CompactCalendarView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Without the flag, a palette change sent during rebuild() would start a second one inside it
    // and delete the rows the first is still filling.
    if (event->type() == QEvent::PaletteChange && !m_rebuilding)
        rebuild();
}

// Takes effect at once, without a motion; toggleWeek() adds the motion around it.
void CompactCalendarView::setWeekOpen(int week, bool open)
{
    if (m_motion[week])
        m_motion[week]->stop();
    // Lifts any height limit on the list, so that a motion stopped halfway cannot leave it cut
    // off.
    m_lists[week]->setMaximumHeight(QWIDGETSIZE_MAX);
    m_closing[week] = false;
    m_open[week] = open;
    rebuild();
}

void CompactCalendarView::toggleWeek(int week)
{
    QWidget *list = m_lists[week];
    // An open week without events has a hidden list, so there is nothing to fold and it takes the
    // plain path below.
    if (m_open[week] && list->isVisibleTo(this)) {
        // The toggle shows the week closed at once; the list folds away.
        if (m_motion[week])
            m_motion[week]->stop();
        m_open[week] = false;
        m_closing[week] = true;
        // Both flags are set by now, so the toggle turns to its closed look while the rows stay
        // for the fold.
        rebuild();
        // Lets the callback notice that the view is gone before it touches a member.
        QPointer<CompactCalendarView> self(this);
        m_motion[week] = AreaDisclosure::animate(list, false, [self, week] {
            if (!self)
                return;
            // With both flags off, the rebuild that follows deletes the rows and hides the list.
            self->m_closing[week] = false;
            self->rebuild();
        });
        return;
    }
    // Opening comes before the motion, which needs the list filled and shown. A click during a
    // fold lands here too, since the week is already marked closed: the fold is stopped and the
    // week reopens.
    setWeekOpen(week, !m_open[week]);
    if (m_open[week] && list->isVisibleTo(this))
        m_motion[week] = AreaDisclosure::animate(list, true);
}

// A week that is folding away gives no rows, although their widgets still exist. The pointers last
// only until the next rebuild(), which deletes every row.
QList<QWidget *> CompactCalendarView::eventRows(int week) const
{
    if (!m_open[week] || m_lists[week]->isHidden())
        return {};
    return m_lists[week]->findChildren<QWidget *>(QStringLiteral("compactEventRow"), Qt::FindDirectChildrenOnly);
}

void CompactCalendarView::rebuild()
{
    // Restyling children sends palette changes of its own.
    m_rebuilding = true;
    const auto done = qScopeGuard([this] { m_rebuilding = false; });
    const Theme &theme = ThemeAwareView::themeFor(this);
    const char *keys[3] = {"datetime.lastWeek", "datetime.thisWeek", "datetime.nextWeek"};
    for (int week = 0; week < 3; ++week) {
        const bool past = week == 0;
        const QColor accent = past ? NamedColor::green() : NamedColor::blue();
        const qsizetype count = m_events[week].size();
        QToolButton *toggle = m_toggles[week];
        toggle->setText(L::text(QString::fromLatin1(keys[week])));
        QLabel *badge = m_badges[week];
        badge->setText(QString::number(count));
        badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 2px 5px; }")
                                 .arg(accent.name(), compactCss(accent, 0.15)));
        badge->setVisible(count >= 1);
        toggle->setIcon(SymbolIcon::icon(m_open[week] ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right")));
        toggle->setFont(TextStyle::scaled(12, QFont::Medium));
        toggle->setStyleSheet(QStringLiteral("QToolButton { color: %1; }")
                                  .arg((m_open[week] ? theme.text() : theme.textSecondary()).name()));
        toggle->setProperty("count", qint64(count));

        QWidget *list = m_lists[week];
        // takeAt() hands over only the layout item, so the row widget has to be deleted
        // separately.
        while (QLayoutItem *item = list->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // A closing week with 3 events stays listed until its fold ends; an open week with 0
        // events is hidden.
        const bool listed = (m_open[week] || m_closing[week]) && count > 0;
        list->setVisible(listed);
        if (!listed)
            continue;
        for (const AreaCalendarEvent &event : m_events[week]) {
            auto *row = new QWidget(list);
            row->setObjectName(QStringLiteral("compactEventRow"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(12, 4, 12, 4);
            line->setSpacing(8);
            auto *dot = new QLabel(row);
            dot->setFixedSize(6, 6);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(accent.name()));
            line->addWidget(dot);
            auto *title = new QLabel(row);
            title->setFont(TextStyle::scaled(12));
            title->setStyleSheet(QStringLiteral("color: %1;").arg((past ? theme.textSecondary() : theme.text()).name()));
            title->setMinimumWidth(40);
            // Ignoring the text's own width lets a long title shrink down to the 40 pixel minimum
            // instead of widening the view.
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            title->setText(event.title);
            title->setToolTip(event.title);
            line->addWidget(title, 1);
            auto *when = new QLabel(shortDateString(event), row);
            when->setFont(TextStyle::scaled(11, QFont::Medium));
            when->setForegroundRole(QPalette::PlaceholderText);
            line->addWidget(when);
            list->layout()->addWidget(row);
        }
        // Selecting by object name keeps the tint on the container, so the rows and labels inside
        // do not paint it again.
        list->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 6px; }")
                                .arg(list->objectName(), compactCss(accent, 0.06)));
        list->setAttribute(Qt::WA_StyledBackground);
    }
}

#include "moc_CompactCalendarView.cpp"

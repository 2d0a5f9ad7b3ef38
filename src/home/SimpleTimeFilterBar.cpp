/*
 * Shows the applied time filter on a button and edits it in a popover. m_settings holds what is
 * applied, m_draft what the popover is changing. openPopover() copies the first into the second
 * and builds a new popover; each click changes the draft and then redraws every mark from it, so
 * the widgets hold no state of their own. Apply copies the draft back, updates the button and
 * emits settingsApplied().
 */
#include "home/SimpleTimeFilterBar.h"

#include "home/FilterBarButton.h"
#include "home/FilterPopoverParts.h"
#include "base/L.h"

#include <QLabel>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SimpleTimeFilterBar::SimpleTimeFilterBar(const TaskFilterSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_button(new FilterBarButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    m_button->setObjectName(QStringLiteral("timeFilterButton"));
    connect(m_button, &QAbstractButton::clicked, this, &SimpleTimeFilterBar::openPopover);
    refreshButton();
}

// Replaces the applied settings without emitting settingsApplied(). A popover that is already open
// keeps its draft.
void SimpleTimeFilterBar::setSettings(const TaskFilterSettings &settings)
{
    m_settings = settings;
    refreshButton();
}

// Several flags may be set at once; the widest range wins. With today and week both on the label
// is the week's.
QString SimpleTimeFilterBar::filterLabel(const TaskFilterSettings &s)
{
    if (s.showNextMonthOnly)
        return L::text(QStringLiteral("datetime.month"));
    if (s.showNextWeekOnly)
        return L::text(QStringLiteral("datetime.week"));
    if (s.showTodayOnly)
        return L::text(QStringLiteral("common.today"));
    return L::text(QStringLiteral("common.all"));
}

// The number for the button's badge, 0 to 2; the time range does not count.
int SimpleTimeFilterBar::quickFilterCount(const TaskFilterSettings &s)
{
    return (s.showOverdueOnly ? 1 : 0) + (s.showFocusOnly ? 1 : 0);
}

TaskFilterSettings SimpleTimeFilterBar::resetValue()
{
    return TaskFilterSettings::homeDefault();
}

void SimpleTimeFilterBar::refreshButton()
{
    m_button->setLabel(filterLabel(m_settings));
    m_button->setBadge(quickFilterCount(m_settings));
}

void SimpleTimeFilterBar::openPopover()
{
    // The draft must be filled before buildPopover(), which sets the first marks from it.
    m_draft = m_settings;
    // m_popover is a QPointer, so it reads null once the former popover has been deleted.
    if (m_popover)
        m_popover->close();
    buildPopover();
    FilterPopoverParts::showBelow(m_popover, m_button);
}

void SimpleTimeFilterBar::buildPopover()
{
    auto *popover = FilterPopoverParts::makePopover(this, 240);
    m_popover = popover;
    auto *layout = static_cast<QVBoxLayout *>(popover->layout());
    QPushButton *reset = FilterPopoverParts::addHeader(layout, L::text(QStringLiteral("filter.filterOptions")));
    layout->addWidget(FilterPopoverParts::divider(popover));
    layout->addWidget(FilterPopoverParts::caption(L::text(QStringLiteral("filter.timeRange")), popover));
    // Rows are matched to flags by position further down: today, week, month. The list needs at
    // least three rows, in that order.
    const QList<FilterPopoverParts::TimeRow> rows = FilterPopoverParts::timeRows();
    QList<QRadioButton *> radios;
    for (const auto &row : rows) {
        auto *radio = FilterPopoverParts::timeRow(row, popover);
        radios.append(radio);
        layout->addWidget(radio);
    }
    layout->addWidget(FilterPopoverParts::divider(popover));
    layout->addWidget(FilterPopoverParts::caption(L::text(QStringLiteral("filter.quickFilters")), popover));
    auto *overdue = FilterPopoverParts::quickRow(L::text(QStringLiteral("home.overdueOnly")),
                                                 QStringLiteral("exclamationmark.triangle.fill"), popover);
    overdue->setObjectName(QStringLiteral("overdueOnly"));
    auto *focus = FilterPopoverParts::quickRow(L::text(QStringLiteral("home.focusOnly")), QStringLiteral("star.fill"), popover);
    focus->setObjectName(QStringLiteral("focusOnly"));
    layout->addWidget(overdue);
    layout->addWidget(focus);
    layout->addWidget(FilterPopoverParts::divider(popover));
    auto [cancel, apply] = FilterPopoverParts::addFooter(layout);

    // Captured by value, so the handlers can still use it after this method returns.
    auto refresh = [this, radios, overdue, focus] {
        const bool flags[3] = {m_draft.showTodayOnly, m_draft.showNextWeekOnly, m_draft.showNextMonthOnly};
        for (int i = 0; i < 3; ++i) {
            // Several stored flags can be on; each shows its own mark.
            radios[i]->setAutoExclusive(false);
            // setChecked() does not emit clicked(), so redrawing the marks cannot set off the
            // handlers below.
            radios[i]->setChecked(flags[i]);
        }
        overdue->setChecked(m_draft.showOverdueOnly);
        focus->setChecked(m_draft.showFocusOnly);
    };
    refresh();
    // A click leaves exactly one range flag on, even if several were stored. Clicking the marked
    // row would switch its mark off, as the radios are not exclusive; refresh() puts it back from
    // the draft.
    for (int i = 0; i < 3; ++i)
        connect(radios[i], &QAbstractButton::clicked, popover, [this, i, refresh] {
            m_draft.showTodayOnly = i == 0;
            m_draft.showNextWeekOnly = i == 1;
            m_draft.showNextMonthOnly = i == 2;
            refresh();
        });
    // The draft is flipped rather than read from the box, and refresh() then brings the box in
    // line.
    connect(overdue, &QAbstractButton::clicked, popover, [this, refresh] {
        m_draft.showOverdueOnly = !m_draft.showOverdueOnly;
        refresh();
    });
    connect(focus, &QAbstractButton::clicked, popover, [this, refresh] {
        m_draft.showFocusOnly = !m_draft.showFocusOnly;
        refresh();
    });
    // Reset changes the draft alone; Apply is still needed to put it into effect.
    connect(reset, &QAbstractButton::clicked, popover, [this, refresh] {
        m_draft = resetValue();
        refresh();
    });
    // The draft is left as it is, since the next openPopover() overwrites it.
    connect(cancel, &QAbstractButton::clicked, popover, &QWidget::close);
    connect(apply, &QAbstractButton::clicked, popover, [this, popover] {
        m_settings = m_draft;
        refreshButton();
        popover->close();
        // Emitted last, so a receiver finds settings() and the button already up to date and the
        // popover closed.
        Q_EMIT settingsApplied(m_settings);
    });
}

#include "moc_SimpleTimeFilterBar.cpp"

/*
 * Shows a calendar filter on one button and edits it in a popup that is built afresh at each
 * opening. Opening copies `m_settings` into `m_draft`; clicks in the popup change only the draft,
 * and a shared `refresh` closure then sets the controls from it. Apply copies the draft back,
 * updates the button and emits `settingsApplied`. Closing the popup in another way leaves
 * `m_settings` alone, and the next opening overwrites the abandoned draft.
 */
#include "home/CompactCalendarFilterBar.h"

#include "home/FilterBarButton.h"
#include "home/FilterPopoverParts.h"
#include "home/HomeStyle.h"
#include "base/L.h"
#include "kit/UserText.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QIcon calendarDot(const CalendarInfo &calendar)
{
    QPixmap pixmap(10, 10);
    // A new QPixmap holds undefined pixels, so the area around the dot has to be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto rgb = calendar.viewColorRgb();
    p.setBrush(rgb ? QColor::fromRgb(*rgb) : QColor(Qt::gray));
    p.drawEllipse(0, 0, 10, 10);
    return QIcon(pixmap);
}
} // namespace

CompactCalendarFilterBar::CompactCalendarFilterBar(const CalendarFilterSettings &settings,
                                                   const QList<CalendarInfo> &calendars, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_calendars(calendars)
    , m_button(new FilterBarButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    m_button->setObjectName(QStringLiteral("calendarFilterButton"));
    connect(m_button, &QAbstractButton::clicked, this, &CompactCalendarFilterBar::openPopover);
    refreshButton();
}

// Emits nothing, so an owner may call it while handling `settingsApplied` without starting a loop.
// A popup that is open keeps its own draft.
void CompactCalendarFilterBar::setSettings(const CalendarFilterSettings &settings)
{
    m_settings = settings;
    refreshButton();
}

// However many calendars are chosen, they add only 1: a range other than today with three
// calendars gives 2, today with none gives 0.
int CompactCalendarFilterBar::activeFilterCount(const CalendarFilterSettings &s)
{
    return (s.showTodayOnly ? 0 : 1) + (s.selectedCalendarIds.isEmpty() ? 0 : 1);
}

QSet<QString> CompactCalendarFilterBar::toggledSelection(const QSet<QString> &selection, const QString &calendarId)
{
    // An empty selection stands for every calendar, so pressing a row then narrows the filter to
    // that one. From {A, B}, pressing B leaves {A}; pressing A next leaves the empty set, which
    // shows all of them again.
    if (selection.isEmpty())
        return {calendarId};
    QSet<QString> result = selection;
    if (result.contains(calendarId))
        result.remove(calendarId);
    else
        result.insert(calendarId);
    return result;
}

void CompactCalendarFilterBar::refreshButton()
{
    m_button->setLabel(L::text(m_settings.timeRangeLabelKey()));
    m_button->setBadge(activeFilterCount(m_settings));
}

void CompactCalendarFilterBar::openPopover()
{
    // The draft has to be set before `buildPopover`, which fills the controls from it.
    m_draft = m_settings;
    if (m_popover)
        m_popover->close();
    buildPopover();
    FilterPopoverParts::showBelow(m_popover, m_button);
}

void CompactCalendarFilterBar::buildPopover()
{
    auto *popover = FilterPopoverParts::makePopover(this, 280);
    m_popover = popover;
    // The cast relies on `makePopover` having installed a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(popover->layout());
    QPushButton *reset = FilterPopoverParts::addHeader(layout, L::text(QStringLiteral("filter.calendarFilters")));
    layout->addWidget(FilterPopoverParts::divider(popover));
    layout->addWidget(FilterPopoverParts::caption(L::text(QStringLiteral("filter.timeRange")), popover));
    // Kept in the order of `timeRows`: today, week, month. The flags in `refresh` and the click
    // handlers go by the same index.
    QList<QRadioButton *> radios;
    for (const auto &row : FilterPopoverParts::timeRows()) {
        auto *radio = FilterPopoverParts::timeRow(row, popover);
        radios.append(radio);
        layout->addWidget(radio);
    }

    // These two stay null when there are no calendars, hence the checks before each use below.
    QPushButton *clear = nullptr;
    QLabel *summary = nullptr;
    QList<QCheckBox *> rows;
    if (!m_calendars.isEmpty()) {
        layout->addWidget(FilterPopoverParts::divider(popover));
        auto *header = new QHBoxLayout;
        header->addWidget(FilterPopoverParts::caption(L::text(QStringLiteral("filter.calendars")), popover));
        header->addStretch(1);
        clear = new QPushButton(L::text(QStringLiteral("common.clear")), popover);
        clear->setObjectName(QStringLiteral("clearCalendars"));
        clear->setFlat(true);
        header->addWidget(clear);
        layout->addLayout(header);
        summary = FilterPopoverParts::caption(QString(), popover);
        summary->setObjectName(QStringLiteral("calendarSummary"));
        layout->addWidget(summary);
        auto *scroll = new QScrollArea(popover);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // A long list scrolls inside this height instead of stretching the popup.
        scroll->setMaximumHeight(200);
        auto *list = new QWidget(scroll);
        auto *listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(4);
        for (const CalendarInfo &calendar : std::as_const(m_calendars)) {
            auto *box = new QCheckBox(UserText::forControl(calendar.title), list);
            box->setObjectName(QStringLiteral("calendar:") + calendar.id);
            box->setIcon(calendarDot(calendar));
            listLayout->addWidget(box);
            rows.append(box);
        }
        scroll->setWidget(list);
        layout->addWidget(scroll);
    }
    layout->addWidget(FilterPopoverParts::divider(popover));
    auto [cancel, apply] = FilterPopoverParts::addFooter(layout);

    // The rows are matched to calendars by index, so the popup keeps its own copy:
    // `setAvailableCalendars` may replace `m_calendars` while it is open.
    const QList<CalendarInfo> calendars = m_calendars;
    // Captures by value, because the connections below keep copies of it after this function has
    // returned. It calls `setChecked`, which does not emit `clicked`, so it cannot set off the
    // handlers that call it.
    auto refresh = [this, radios, rows, clear, summary, calendars] {
        const bool flags[3] = {m_draft.showTodayOnly, m_draft.showNextWeekOnly, m_draft.showNextMonthOnly};
        for (int i = 0; i < 3; ++i)
            radios[i]->setChecked(flags[i]);
        const QSet<QString> &selection = m_draft.selectedCalendarIds;
        for (qsizetype i = 0; i < rows.size(); ++i)
            rows[i]->setChecked(selection.isEmpty() || selection.contains(calendars.at(i).id));
        if (clear)
            clear->setVisible(!selection.isEmpty());
        if (summary)
            summary->setText(selection.isEmpty()
                                 ? L::text(QStringLiteral("filter.showingAllCalendars"))
                                 : L::format(QStringLiteral("filter.calendarsSelected"), {qint64(selection.size())}));
    };
    // Runs before the popup is shown, so that `showBelow` measures it with the summary text in
    // place.
    refresh();
    for (int i = 0; i < 3; ++i)
        connect(radios[i], &QAbstractButton::clicked, popover, [this, i, refresh] {
            // Exactly one flag is set after a click. Pressing the range already chosen makes Qt
            // untick it, and `refresh` ticks it again.
            m_draft.showTodayOnly = i == 0;
            m_draft.showNextWeekOnly = i == 1;
            m_draft.showNextMonthOnly = i == 2;
            refresh();
        });
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString id = calendars.at(i).id;
        connect(rows[i], &QAbstractButton::clicked, popover, [this, id, refresh] {
            // Qt has already flipped the pressed box, but the draft decides: with every box ticked
            // by an empty selection, pressing A unticks it, then `refresh` ticks A and unticks the
            // others.
            m_draft.selectedCalendarIds = toggledSelection(m_draft.selectedCalendarIds, id);
            refresh();
        });
    }
    if (clear)
        connect(clear, &QAbstractButton::clicked, popover, [this, refresh] {
            m_draft.selectedCalendarIds.clear();
            refresh();
        });
    connect(reset, &QAbstractButton::clicked, popover, [this, refresh] {
        // Only the draft goes back to the defaults; the filter in force stays until Apply.
        m_draft = CalendarFilterSettings{};
        refresh();
    });
    connect(cancel, &QAbstractButton::clicked, popover, &QWidget::close);
    connect(apply, &QAbstractButton::clicked, popover, [this, popover] {
        // The signal comes last, so a receiver that reads `settings()` finds the new values, the
        // button updated and the popup closed.
        m_settings = m_draft;
        refreshButton();
        popover->close();
        Q_EMIT settingsApplied(m_settings);
    });
}

#include "moc_CompactCalendarFilterBar.cpp"

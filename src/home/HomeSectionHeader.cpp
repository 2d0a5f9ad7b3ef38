/*
 * Builds the header bar of one home page section: a fold button, a filter bar where the section
 * has a filter, a fold-all button for active projects and a count badge. The buttons and the badge
 * paint themselves and take their sizes from the same fonts they draw with. The constructor reads
 * the view model once, and clicks and filter changes go back to it through queued connections.
 * Nothing here updates the widgets afterwards, so a changed state shows only in a newly made
 * header.
 */
#include "home/HomeSectionHeader.h"

#include "home/CompactCalendarFilterBar.h"
#include "home/HomeStyle.h"
#include "home/HomeViewModel.h"
#include "home/SimpleTimeFilterBar.h"
#include "kit/NamedColor.h"
#include "base/L.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>

namespace {
// Chevron, section symbol and title; the whole label folds the section.
class HomeFoldButton : public QAbstractButton
{
public:
    // The fold state is fixed for the button's life; a click does not turn the chevron, it only
    // emits the signal the header connects to the model.
    HomeFoldButton(bool collapsed, const QString &symbol, const QColor &color, const QString &title, QWidget *parent)
        : QAbstractButton(parent)
        , m_collapsed(collapsed)
        , m_symbol(symbol)
        , m_color(color)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        // The first four numbers add up to 50, the left edge of the text in paintEvent, and 4 is
        // left after it: a title 120 wide asks for 174. A change to one place needs the same
        // change in the other.
        return QSize(16 + 6 + 20 + 8 + QFontMetrics(HomeStyle::font(20, QFont::DemiBold)).horizontalAdvance(text()) + 4,
                     QFontMetrics(HomeStyle::font(20, QFont::DemiBold)).height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Both pictures are centred by taking half their size from the middle: at a height of 36
        // the chevron of 12 starts at 12 and the symbol of 20 at 8.
        const int cy = height() / 2;
        p.drawPixmap(2, cy - 6,
                     HomeStyle::symbol(m_collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
                                       HomeStyle::secondary(this), 12, this));
        p.drawPixmap(22, cy - 10, HomeStyle::symbol(m_symbol, m_color, 20, this));
        p.setFont(HomeStyle::font(20, QFont::DemiBold));
        p.setPen(HomeStyle::primary(this));
        p.drawText(rect().adjusted(50, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) {
            p.setPen(QPen(HomeStyle::accent(this), 1));
            // Inset by half a pixel so that the one-pixel line lies within the widget instead of
            // being cut at its edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }

private:
    bool m_collapsed;
    QString m_symbol;
    QColor m_color;
};

// A count on a faint capsule of its tone (the theme's secondary grey
// unless given), the count in the tone as it reads on the capsule; both
// worked out as it paints, so they follow the theme.
class HomeCountBadge : public QWidget
{
public:
    // Any negative count stands for "not known": it shows a dash, and the accessible name says so
    // in words, as a dash alone tells a screen reader little.
    HomeCountBadge(qint64 count, const QColor &tone, QWidget *parent)
        : QWidget(parent)
        , m_text(count < 0 ? QStringLiteral("–") : QLocale().toString(count))
        , m_tone(tone)
    {
        setObjectName(QStringLiteral("countBadge"));
        setAccessibleName(count < 0 ? L::text(QStringLiteral("home.countNotKnown")) : m_text);
    }
    QSize sizeHint() const override
    {
        return QSize(HomeStyle::capsuleWidth(HomeStyle::font(12), m_text, 8),
                     QFontMetrics(HomeStyle::font(12)).height() + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A default-made QColor is invalid, which is how the header asks for the theme's grey.
        const QColor tone = m_tone.isValid() ? m_tone : HomeStyle::secondary(this);
        const QColor fill = HomeStyle::withAlpha(tone, 0.15);
        HomeStyle::drawCapsule(p, QRectF(rect()), fill, HomeStyle::readableOn(tone, fill, this), HomeStyle::font(12),
                               m_text);
    }

private:
    QString m_text;
    QColor m_tone;
};

class HomeFoldAllButton : public QAbstractButton
{
public:
    HomeFoldAllButton(bool allExpanded, QWidget *parent)
        : QAbstractButton(parent)
        , m_allExpanded(allExpanded)
    {
        setText(L::text(allExpanded ? QStringLiteral("home.foldAll") : QStringLiteral("home.unfoldAll")));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // 8 + 10 + 4 = 22 is where paintEvent starts the text, with 8 left after it: a text 60
        // wide asks for 90.
        return QSize(8 + 10 + 4 + QFontMetrics(HomeStyle::font(11, QFont::Medium)).horizontalAdvance(text()) + 8,
                     QFontMetrics(HomeStyle::font(11, QFont::Medium)).height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = HomeStyle::withAlpha(HomeStyle::secondary(this), underMouse() ? 0.2 : 0.1);
        const QColor secondary = HomeStyle::readableOn(HomeStyle::secondary(this), fill, this);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.drawPixmap(8, height() / 2 - 5,
                     HomeStyle::symbol(m_allExpanded ? QStringLiteral("rectangle.compress.vertical")
                                                     : QStringLiteral("rectangle.expand.vertical"),
                                       HomeStyle::secondary(this), 10, this));
        p.setFont(HomeStyle::font(11, QFont::Medium));
        p.setPen(secondary);
        p.drawText(rect().adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    bool m_allExpanded;
};
} // namespace

HomeSectionHeader::HomeSectionHeader(HomeSection section, HomeViewModel *model, qint64 count, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(10);
    const bool collapsed = model->isCollapsed(section);
    QColor badgeTone;

    // Each case has to set m_fold, which is used without a check right after the switch. The
    // filter bar is optional.
    switch (section) {
    case HomeSection::Calendar: {
        setObjectName(QStringLiteral("calendarHeader"));
        m_fold = new HomeFoldButton(collapsed, QStringLiteral("calendar"), NamedColor::blue(),
                                    model->calendarSectionTitle(), this);
        auto *bar = new CompactCalendarFilterBar(model->calendarFilter(), model->snapshot().availableCalendars, this);
        // Queued, so the model changes only after the bar's signal has returned. If that change
        // leads to this header being replaced, the bar is not destroyed in the middle of its own
        // signal.
        connect(bar, &CompactCalendarFilterBar::settingsApplied, model, &HomeViewModel::setCalendarFilter,
                Qt::QueuedConnection);
        m_filterBar = bar;
        break;
    }
    case HomeSection::TodayWork: {
        setObjectName(QStringLiteral("workHeader"));
        m_fold = new HomeFoldButton(collapsed, model->workSectionIcon(), NamedColor::green(), model->workSectionTitle(),
                                    this);
        auto *bar = new SimpleTimeFilterBar(model->taskFilter(), this);
        connect(bar, &SimpleTimeFilterBar::settingsApplied, model, &HomeViewModel::setTaskFilter, Qt::QueuedConnection);
        m_filterBar = bar;
        break;
    }
    case HomeSection::ActiveProjects: {
        setObjectName(QStringLiteral("activeProjectsHeader"));
        m_fold = new HomeFoldButton(collapsed, QStringLiteral("folder.fill"), NamedColor::purple(),
                                    model->projectsSectionTitle(), this);
        auto *bar = new SimpleTimeFilterBar(model->projectFilter(), this);
        connect(bar, &SimpleTimeFilterBar::settingsApplied, model, &HomeViewModel::setProjectFilter,
                Qt::QueuedConnection);
        m_filterBar = bar;
        break;
    }
    case HomeSection::StuckProjects:
        setObjectName(QStringLiteral("stuckProjectsHeader"));
        m_fold = new HomeFoldButton(collapsed, QStringLiteral("exclamationmark.triangle.fill"), NamedColor::orange(),
                                    L::text(QStringLiteral("home.stuckProjects")), this);
        // Only this section gives its badge a tone; for the others it stays invalid. It has no
        // filter bar either.
        badgeTone = NamedColor::orange();
        break;
    }
    m_fold->setObjectName(QStringLiteral("foldButton"));
    // The lambda holds the model and the section by value and uses nothing of this header, so a
    // queued click still works once the header is gone. With the model as context, the call is
    // dropped if the model goes first.
    connect(m_fold, &QAbstractButton::clicked, model, [model, section] { model->toggleCollapsed(section); },
            Qt::QueuedConnection);
    layout->addWidget(m_fold);
    if (m_filterBar)
        layout->addWidget(m_filterBar);
    // Takes up the spare width, which pushes the fold-all button and the badge to the far end.
    layout->addStretch(1);
    // Offered only for an open section with at least two projects; with one, its own row does the
    // same. An unknown, negative count fails the test as well.
    if (section == HomeSection::ActiveProjects && !collapsed && m_count >= 2) {
        m_foldAll = new HomeFoldAllButton(model->allActiveProjectsExpanded(), this);
        m_foldAll->setObjectName(QStringLiteral("foldAllButton"));
        connect(m_foldAll, &QAbstractButton::clicked, model, &HomeViewModel::toggleAllProjects, Qt::QueuedConnection);
        layout->addWidget(m_foldAll);
    }
    // No count before the first load has given one.
    if (model->hasLoaded())
        layout->addWidget(new HomeCountBadge(m_count, badgeTone, this));
}

#include "moc_HomeSectionHeader.cpp"

/*
 * Restyles a calendar through a helper object that is both its child and its event filter. apply
 * creates the helper; after that restyle runs when the calendar is shown, when its palette changes
 * and when the nearest ThemeAwareView above it reports a new theme. m_following keeps that view
 * from being connected twice, and m_styling keeps restyle from answering events it causes itself.
 */
#include "kit/ThemedCalendar.h"

#include "base/DateText.h"
#include "kit/Contrast.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QTextCharFormat>
#include <QToolButton>

// Being a child of the calendar, the helper is deleted with it, so the plain m_calendar pointer
// holds for the helper's life.
ThemedCalendar::ThemedCalendar(QCalendarWidget *calendar)
    : QObject(calendar)
    , m_calendar(calendar)
{
    setObjectName(QStringLiteral("themedCalendar"));
}

void ThemedCalendar::apply(QCalendarWidget *calendar)
{
    // Call apply once for a calendar, as each call adds another helper and filter.
    auto *helper = new ThemedCalendar(calendar);
    calendar->setLocale(DateText::locale());
    calendar->setFirstDayOfWeek(DateText::locale().firstDayOfWeek());
    calendar->installEventFilter(helper);
    helper->followTheme();
    helper->restyle();
}

void ThemedCalendar::followTheme()
{
    if (m_following)
        return;
    // The nearest themed ancestor wins. If there is none yet, m_following stays false and the next
    // show or palette change searches again.
    for (QWidget *w = m_calendar->parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<ThemeAwareView *>(w)) {
            connect(view, &ThemeAwareView::themeChanged, this, [this] { restyle(); });
            m_following = true;
            return;
        }
    }
}

bool ThemedCalendar::eventFilter(QObject *watched, QEvent *event)
{
    // Show also renews the mark on today, which would otherwise stay on the date of the last
    // restyle. The event itself still reaches the calendar.
    if (watched == m_calendar && !m_styling
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::Show)) {
        followTheme();
        restyle();
    }
    return QObject::eventFilter(watched, event);
}

void ThemedCalendar::restyle()
{
    // Setting the style sheet can change the palette, and without this flag the filter would call
    // restyle from within itself.
    m_styling = true;
    const Theme &theme = ThemeAwareView::themeFor(m_calendar);
    const QColor accent = theme.accent();
    const QColor surface = theme.colorScheme() == Theme::ColorScheme::Dark ? theme.backgroundSecondary()
                                                                          : theme.background();
    // A faint tint whose alpha survives only because the sheet is given the HexArgb form; the
    // plain colour name would drop it.
    QColor hover = theme.textSecondary();
    hover.setAlphaF(0.15);
    m_calendar->setStyleSheet(
        QStringLiteral(
            "QWidget#qt_calendar_navigationbar { background: %1; }"
            "QToolButton { color: %2; background: transparent; border: none; border-radius: 4px;"
            " padding: 2px 6px; font-weight: 600; }"
            "QToolButton:hover { background: %3; }"
            "QToolButton::menu-indicator { image: none; width: 0; }"
            "QToolButton#qt_calendar_monthbutton { padding-right: 6px; }"
            "QSpinBox { color: %2; background: %1; selection-background-color: %4; selection-color: %5; }"
            "QMenu { color: %2; background: %1; }"
            "QMenu::item:selected { background: %4; color: %5; }"
            "QTableView { background: %1; color: %2; alternate-background-color: %1;"
            " selection-background-color: %4; selection-color: %5; outline: 0; }")
            .arg(surface.name(), theme.text().name(), hover.name(QColor::HexArgb), accent.name(),
                 Contrast::textOn(accent).name()));

    const qreal ratio = m_calendar->devicePixelRatioF();
    // The buttons are found by the object names Qt gives them; if one is missing, its icon is
    // simply left alone.
    if (auto *previous = m_calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("chevron.left"), theme.text(), 14, ratio)));
    if (auto *next = m_calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("chevron.right"), theme.text(), 14, ratio)));

    // Every weekday in the text colour (the style paints weekends red), the
    // day names in the secondary colour.
    QTextCharFormat days;
    days.setForeground(theme.text());
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), days);
    QTextCharFormat header;
    header.setForeground(theme.textSecondary());
    header.setBackground(surface);
    m_calendar->setHeaderTextFormat(header);
    // Today stands out in the accent.
    QTextCharFormat today;
    today.setForeground(Contrast::readable(accent, surface));
    today.setFontWeight(QFont::Bold);
    // A null date clears all date formats, so yesterday's mark goes before today's is set. Date
    // formats set by other code are cleared too.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    m_calendar->setDateTextFormat(QDate::currentDate(), today);
    // An early return above this line would leave the filter ignoring events for good.
    m_styling = false;
}

/*
 * Draws a deadline as one row of glyph and text, with wording, warning and colour each worked out
 * from the date and a given current instant. Measuring and painting build that row anew through
 * one shared helper, so they agree on fonts and spacing. The stored date stays as given and is
 * turned into local time only where a calendar day or clock time is needed.
 */
#include "kit/DeadlineBadge.h"

#include "base/DateText.h"
#include "base/L.h"
#include "kit/GlyphTextRow.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QLocale>
#include <QPainter>

namespace {

GlyphTextRow rowFor(const QWidget &widget, const QDateTime &date, bool showTime)
{
    const QDateTime now = QDateTime::currentDateTime();
    GlyphTextRow row;
    if (DeadlineBadge::showsWarning(date, now))
        row.symbolName = QStringLiteral("exclamationmark.triangle.fill");
    row.glyphFont = GlyphTextRow::caption2Font(widget.font());
    row.text = DeadlineBadge::text(date, showTime, now);
    row.textFont = GlyphTextRow::captionFont(widget.font());
    row.spacing = 4;
    return row;
}

} // namespace

DeadlineBadge::DeadlineBadge(const QDateTime &date, bool showTime, QWidget *parent)
    : QWidget(parent)
    , m_date(date)
    , m_showTime(showTime)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QDateTime DeadlineBadge::date() const
{
    return m_date;
}

QString DeadlineBadge::text(const QDateTime &date, bool showTime, const QDateTime &now)
{
    // Both instants become local before their days are compared. At UTC+2 a deadline of 23:30 UTC
    // on 4 May is 01:30 on 5 May, so on 4 May it reads as tomorrow.
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return L::Datetime::today();
    if (day == today.addDays(1))
        return L::text(QStringLiteral("home.tomorrow"));
    // The pages' one short form of a date, with the time after it.
    if (showTime)
        return DateText::shortDate(day, today) + u' '
               + DateText::locale().toString(date.toLocalTime().time(), QLocale::ShortFormat);
    return DateText::shortDate(day, today);
}

bool DeadlineBadge::showsWarning(const QDateTime &date, const QDateTime &now)
{
    // Instants are compared, not days: 09:00 today already warns at 10:00, while the text still
    // says today. A date equal to now does not warn.
    return date < now;
}

QColor DeadlineBadge::color(const Theme &theme, const QDateTime &date, const QDateTime &now)
{
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    // The passed deadline has to be tested first, since one from earlier today would otherwise
    // match the due-today case.
    if (date < now)
        return theme.statusOverdue();
    if (day == today)
        return theme.statusDueToday();
    if (day == today.addDays(1))
        return theme.statusDueSoon();
    return NamedColor::secondary();
}

QSize DeadlineBadge::sizeHint() const
{
    return rowFor(*this, m_date, m_showTime).sizeHint();
}

void DeadlineBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor c = color(ThemeAwareView::themeFor(this), m_date, QDateTime::currentDateTime());
    rowFor(*this, m_date, m_showTime).paint(painter, QRectF(rect()), c);
}

#include "moc_DeadlineBadge.cpp"

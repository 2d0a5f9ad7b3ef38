#include "data/sections/IndexDateText.h"

#include "data/SafeDateParser.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

std::optional<QDateTime> internetDateTime(const QString &text, bool withFraction)
{
    static const QRegularExpression fraction(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d+(Z|[+-]\d{2}:\d{2})$)"));
    static const QRegularExpression whole(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpression &form = withFraction ? fraction : whole;
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, withFraction ? Qt::ISODateWithMs : Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace

std::optional<QDateTime> IndexDateText::parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    if (auto parsed = internetDateTime(*text, true))
        return parsed;
    if (auto parsed = internetDateTime(*text, false))
        return parsed;
    // A local reading; one that the clocks skip moves past the gap
    // instead of failing.
    static const QRegularExpression localForm(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$)"));
    if (const QRegularExpressionMatch m = localForm.match(*text); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        const QDateTime local = SafeDateParser::localMoment(date, time);
        if (local.isValid())
            return local;
    }
    const QDate day = QDate::fromString(text->left(10), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return day.startOfDay();
    return std::nullopt;
}

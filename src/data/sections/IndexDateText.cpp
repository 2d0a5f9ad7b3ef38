#include "data/sections/IndexDateText.h"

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
    const QDateTime local = QDateTime::fromString(*text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (local.isValid())
        return local;
    const QDate day = QDate::fromString(text->left(10), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return day.startOfDay();
    return std::nullopt;
}

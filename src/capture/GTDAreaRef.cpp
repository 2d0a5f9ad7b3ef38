/*
 * Turns rows of area data into values the capture forms can show and sort. Each field is checked
 * for its JSON type and falls back on its own, so one bad value does not spoil the rest of the
 * row. Colour text is scanned digit by digit into RGB, and sorting works on a copy of the list.
 */
#include "capture/GTDAreaRef.h"

#include <QJsonValue>

#include <algorithm>

GTDAreaRef GTDAreaRef::fromJson(const QJsonObject &row)
{
    GTDAreaRef area;
    const QJsonValue id = row.value(QStringLiteral("id"));
    area.id = id.isString() ? id.toString() : QString();
    const QJsonValue name = row.value(QStringLiteral("name"));
    area.name = name.isString() ? name.toString() : QString();
    const QJsonValue icon = row.value(QStringLiteral("icon"));
    area.icon = icon.isString() ? icon.toString() : QStringLiteral("\U0001F4C1");
    // 2.0 gives 2, while 2.5 or a missing value gives 999 and so sorts behind the usual small
    // orders.
    const QJsonValue order = row.value(QStringLiteral("sort_order"));
    // A whole JSON number only; "3" as text counts as missing.
    area.sortOrder = order.isDouble() && order.toDouble() == static_cast<double>(order.toInteger())
        ? static_cast<int>(order.toInteger())
        : 999;
    const QJsonValue color = row.value(QStringLiteral("color"));
    area.color = color.isString() ? colorFromText(color.toString()) : accentColor();
    return area;
}

QColor GTDAreaRef::accentColor()
{
    return QColor(0x0A, 0x84, 0xFF);
}

QColor GTDAreaRef::colorFromText(const QString &text)
{
    // Only a text with no characters takes this way out; a single blank is scanned and gives
    // black.
    if (text.isEmpty())
        return accentColor();
    QString hex = text.trimmed();
    hex.remove(QLatin1Char('#'));
    // Scans the leading hexadecimal digits as one number, like a scanner
    // that stops at the first other character; none at all gives 0.
    quint64 number = 0;
    int digits = 0;
    for (const QChar c : hex) {
        const int value = c.isDigit() ? c.unicode() - '0'
            : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')) ? c.toLower().unicode() - 'a' + 10
                                                                                    : -1;
        if (value < 0)
            break;
        number = (number << 4) | static_cast<quint64>(value);
        ++digits;
    }
    if (digits == 0)
        number = 0;
    // The low 24 bits count: "F80" is 0x000F80, so red 0, green 15, blue 128, not the CSS short
    // form.
    return QColor::fromRgb(static_cast<int>((number >> 16) & 0xFF), static_cast<int>((number >> 8) & 0xFF),
                           static_cast<int>(number & 0xFF));
}

QList<GTDAreaRef> GTDAreaRef::sorted(QList<GTDAreaRef> areas)
{
    std::stable_sort(areas.begin(), areas.end(),
                     [](const GTDAreaRef &a, const GTDAreaRef &b) { return a.sortOrder < b.sortOrder; });
    return areas;
}

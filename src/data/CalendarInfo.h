#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One calendar as halvorn-bridge lists it ("calendar"/"calendars"). Building
// from a bridge row never fails; the stored form (toJson/fromStoredJson)
// needs all five keys.
struct CalendarInfo {
    QString id;
    QString title;
    QString color = QStringLiteral("#808080");
    bool isDefault = false;
    bool isSubscribed = false;

    static CalendarInfo fromJson(const QJsonObject &row);
    QJsonObject toJson() const;
    static std::optional<CalendarInfo> fromStoredJson(const QJsonObject &object);

    // The colour to draw the calendar with as 0xRRGGBB: "#" stripped from
    // both ends, then exactly six hexadecimal digits; nothing otherwise (the
    // caller draws gray).
    std::optional<quint32> viewColorRgb() const;

    bool operator==(const CalendarInfo &other) const = default;
};

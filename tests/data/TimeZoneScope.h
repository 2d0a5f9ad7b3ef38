#pragma once

#include <QByteArray>

#include <ctime>
#include <optional>

// Sets the process time zone (TZ) for the life of a test and restores it.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char *zone)
    {
        if (qEnvironmentVariableIsSet("TZ"))
            m_saved = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_saved)
            qputenv("TZ", *m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    std::optional<QByteArray> m_saved;
};

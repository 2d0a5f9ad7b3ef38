#pragma once

#include <QString>

// Dates of Mail's index (whole seconds since 1970) as ISO 8601 texts in UTC
// ("2024-03-05T14:07:09Z"); values below 1 give empty text. Texts are
// memoised per value, up to 10,000 values for the whole process.
class MailDateText
{
public:
    static QString format(qint64 seconds);
    static qsizetype cachedCount();

    static constexpr qsizetype kCacheLimit = 10000;
};

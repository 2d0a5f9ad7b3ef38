#pragma once

#include <QDateTime>
#include <QString>

// The line under an inbox row's title: how long ago the item was added, in
// whole units of the largest size that fits ("Added 3 days ago").
class AddedAgoText
{
public:
    static QString text(const QDateTime &createdAt, const QDateTime &now);
    // The span alone ("3 days", "1 hour", "less than a minute"); a moment
    // in the future counts as just now.
    static QString span(const QDateTime &createdAt, const QDateTime &now);
};

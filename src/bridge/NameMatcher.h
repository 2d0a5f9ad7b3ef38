#pragma once

#include <QString>
#include <QStringList>

// Name search as address books do it: every word of the query must begin a
// word of one of the names, ignoring case and accents ("jose" finds "José",
// "mc" finds "McArthur", "an sm" finds "Anna Smith").
class NameMatcher
{
public:
    explicit NameMatcher(const QString &query);

    bool isEmpty() const { return m_words.isEmpty(); }
    bool matches(const QStringList &names) const;

    // Case-folded, accents removed, split at anything but letters and digits.
    static QStringList words(const QString &text);

private:
    QStringList m_words;
};

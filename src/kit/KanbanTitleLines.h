#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

// A card title broken into at most two lines of a width, the second elided,
// kept for the next time the same title is shown at the same width in the
// same font: painting a column lays out each card it shows on every frame,
// and laying a title out is the dear part of painting a card. One cache a
// thread (it takes no lock).
class KanbanTitleLines
{
public:
    // The lines of `title` at `width` in `font`; a width of 0 or less is
    // one line, the whole title.
    QStringList lines(const QString &title, const QFont &font, int width);
    // The same worked out afresh, kept nowhere.
    static QStringList layOut(const QString &title, const QFont &font, int width);

    qsizetype size() const { return m_lines.size(); }

    // Titles kept at most; the cache starts again past it.
    static constexpr qsizetype capacity = 4096;

private:
    struct Key {
        QString title;
        QString font;
        int width = 0;
        bool operator==(const Key &other) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.title, key.font, key.width); }

    QHash<Key, QStringList> m_lines;
};

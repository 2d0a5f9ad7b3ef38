#pragma once

#include "universal/SearchMetadata.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class Theme;

// What a search hit is.
enum class SearchResultType { task, project, area, checklist, delegate, action };

// One hit of the universal window's search. Lists identify hits by id; two
// hits are equal when id, type and score are.
struct SearchResult
{
    // A range of positions in the title (one character each).
    struct Range
    {
        int location = 0;
        int length = 0;
        bool operator==(const Range &) const = default;
    };

    QString id;
    SearchResultType type = SearchResultType::task;
    QString title;
    std::optional<QString> subtitle;
    double score = 0.0;
    QList<Range> matchedRanges;
    // "state", "area", "project", "tags", "matchLocation" for a task.
    SearchMetadata metadata;

    bool operator==(const SearchResult &other) const
    {
        return id == other.id && type == other.type && score == other.score;
    }
    // Whether the two hits read alike: the same hit with the same title,
    // subtitle, matched ranges and metadata (a task's state among them).
    bool readsAs(const SearchResult &other) const
    {
        return *this == other && title == other.title && subtitle == other.subtitle
               && matchedRanges == other.matchedRanges && metadata == other.metadata;
    }

    // The symbol of the hit (by state for a task).
    QString icon() const;
    QColor iconColor(const Theme &theme) const;
    // The text the preview pane shows: a kind's own metadata entry; empty
    // when it is missing or not text.
    QString preview() const;
};

#pragma once

#include <QByteArray>
#include <QString>

// How much a YAML text would make once its aliases are followed. A few
// hundred bytes of nested anchors (`b: &b [*a, *a, …]`) stand for billions of
// nodes, which every walk over the loaded document visits one by one; a
// configuration is read only when it stays within bounds that no hand-kept
// file comes near, and when no alias stands inside the collection it names
// (`a: &a [*a]`), which would make the document a cycle.
class YamlSizeCheck
{
public:
    // Largest configuration text read at all.
    static constexpr qsizetype maxBytes = 4 * 1024 * 1024;
    // Most nodes (scalars, lists, mappings) the document may stand for,
    // every alias counted as the whole of what it names.
    static constexpr qint64 maxNodes = 200000;

    // Why the text is refused, or empty when it is within bounds. A text that
    // is not YAML at all passes: the reader names its error.
    static QString refusal(const QByteArray &text);
};

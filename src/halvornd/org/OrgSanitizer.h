#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Makes text from requests safe to write into an org file: nothing a client
// sends can end a drawer, start a heading, or turn into tags or keywords.
class OrgSanitizer
{
public:
    // Control characters (CR, LF and tab included) become one blank; runs of
    // blanks collapse; trimmed. A title ending in what org reads as tags
    // (blanks then `:word:`) gets its last `:` replaced by U+A789.
    // nullopt when nothing is left.
    static std::optional<QString> title(const QString &text);

    // One line: line breaks become the two characters `\n` for DESCRIPTION
    // and one blank for every other key; other control characters removed;
    // trimmed.
    static QString propertyValue(const QString &key, const QString &value);
    // Turns the `\n` of a stored DESCRIPTION back into line breaks.
    static QString restoreDescription(const QString &stored);

    // A property name org accepts: no blanks or colons, not END or PROPERTIES.
    static bool isValidPropertyKey(const QString &key);

    // Tag characters outside [[:alnum:]_@#%] become `_`; empty tags dropped;
    // duplicates removed (first kept).
    static QStringList tags(const QStringList &tags);
    static QString tag(const QString &tag);

    // Body text (notes, reference content): CRLF/CR become `eol`; a line that
    // would be a heading gets a leading blank; a line that would open or close
    // a drawer or block, or be a `#+` keyword line, gets a leading `,`; NUL
    // removed. No final terminator.
    static QByteArray bodyText(const QString &text, const QByteArray &eol = "\n");

    // A file-name slug: lower case, blanks become `-`, only Unicode letters,
    // marks, digits and `-` kept; empty becomes "untitled"; at most 64 bytes;
    // never starts with `.`.
    static QString slug(const QString &name);
};

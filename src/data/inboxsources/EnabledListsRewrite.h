#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Tarsel's text edit of halvornd's config.yaml: the `enabled_lists:` block
// (the key, a line feed, then items at column 12) is replaced by one item per
// enabled Reminders list. Names are written plain when YAML reads them back
// as the same text, otherwise double-quoted with escapes, so names holding
// ": ", "#", quotes, a leading "-" or line breaks survive. The rest of the
// file keeps every byte.
class EnabledListsRewrite
{
public:
    enum class Outcome { written, missingFile, noBlock, failed };

    // The text with the first block replaced; nothing when there is none.
    static std::optional<QString> rewrite(const QString &text, const QStringList &names);
    // Twelve blanks, "- ", the name (quoted when needed) and a line feed.
    static QString itemLine(const QString &name);
    static bool canBePlain(const QString &name);
    static QString doubleQuoted(const QString &name);

    // Reads the file, rewrites the block and replaces the file atomically.
    // `message` gets the console line that reports the outcome.
    static Outcome apply(const QString &configPath, const QStringList &names, QString *message = nullptr);
};

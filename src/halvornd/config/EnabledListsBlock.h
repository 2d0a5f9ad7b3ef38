#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The `enabled_lists:` block of config.yaml, which Tarsel's inbox sources
// store rewrites as text: "enabled_lists:" + LF, then one line per list made
// of twelve blanks, "- ", the name unquoted and LF. Names written that way
// need not be valid YAML ("Work: Team", "[Old]", "# x"), so the block is read
// by text before the YAML parser sees the file.
class EnabledListsBlock
{
public:
    struct Extract
    {
        bool found = false;
        QStringList names;
        QByteArray remainder; // the text with the block's items removed, for the parser
        qsizetype itemsAt = -1; // where the items stood in `remainder` (after the key's line)
        QByteArray items;       // the item lines as they were
    };

    // Finds the first block (CR LF tolerated), takes every item's text after
    // "- " (unquoted when it is one complete quoted scalar) and hands back the
    // text with an empty "enabled_lists:" line in the block's place. A key
    // with no item at column 12 is not such a block (a hand-written list at
    // another indentation is the YAML parser's to read).
    static Extract extract(const QByteArray &text);

    // One item line as our writer puts it: `indent` blanks (twelve in the
    // canonical layout), "- ", the name, plain when it needs no quoting,
    // else double-quoted.
    static QByteArray itemLine(const QString &name, int indent = 12);

    // True when `name` written plain would read back as the same text, both
    // by the text pass above and by a YAML parser.
    static bool canBePlain(const QString &name);
};

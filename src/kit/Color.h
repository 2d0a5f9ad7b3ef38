#pragma once

#include <QColor>
#include <QString>

// Colours that arrive as text: theme tables, area, inbox-source, calendar,
// reminder-list and workspace colours.
class Color
{
public:
    // Reads "#RRGGBB" or "#AARRGGBB" (alpha first). Characters that are not
    // letters or digits are trimmed from both ends; the rest is scanned as a
    // hexadecimal number (an optional 0x prefix skipped, reading stops at the
    // first non-hex character). Six characters give an opaque colour, eight an
    // AARRGGBB colour, any other length opaque black. Never fails.
    static QColor fromHex(const QString &text);
};

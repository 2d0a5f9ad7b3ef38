#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// Edits an existing config.yaml in place: from the configuration the text
// was read as (`before`) to a changed one (`after`), only the lines of the
// values that changed are rewritten. Comments, blank lines, key order,
// indentation, quoting and keys halvornd does not know stay as they are.
//
// A changed scalar is replaced where it stands (a comment after it stays);
// a changed mapping or block list is edited key by key and item by item
// (list items are matched by their "id", else "tag", else their value); a
// missing key or item is added at the end of its block in the canonical
// layout; a value in a form this editor does not take apart (a multi-line
// scalar, a flow mapping) is rewritten whole, with its key.
//
// Nothing when the text gives no mapping to edit. The caller checks the
// result reads back as `after` before using it.
class ConfigYamlPatcher
{
public:
    static std::optional<QByteArray> patch(const QByteArray &text, const QJsonObject &before,
                                           const QJsonObject &after);
};

#pragma once

#include "halvornd/config/ConfigField.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

// Writes the configuration in the canonical layout of config.yaml: a header
// comment, four-space indentation, block style, known keys in schema order
// and unknown keys after them, strings double-quoted through yaml-cpp's
// emitter, LF line ends and a final LF. The enabled_lists block is always
// "enabled_lists:" + LF with its items at column 12 ("- " + the name), the
// form Tarsel's inbox sources store finds and rewrites.
class ConfigYamlWriter
{
public:
    static QByteArray write(const QJsonObject &config);

    // Pieces of that layout, for edits of an existing file. `field` may be
    // null for a key the schema does not know.
    // "key: value" or "key:" and its block, the key at column `indent`.
    static QByteArray entry(const QString &key, const QJsonValue &value, int indent, const ConfigField *field);
    // One item of a list whose dashes stand at column `dash`; `field` is the
    // list's own field (its record keys give the order).
    static QByteArray item(const QJsonValue &value, int dash, const ConfigField *field);
    // A scalar as the layout writes it (strings double-quoted).
    static QByteArray scalar(const QJsonValue &value);
    // ["a", "b"]
    static QByteArray flowList(const QJsonArray &array);
};

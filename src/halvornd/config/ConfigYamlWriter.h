#pragma once

#include <QByteArray>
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
};

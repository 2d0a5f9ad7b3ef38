#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Reads config.yaml into the configuration object: the enabled_lists block
// by text first, the rest with yaml-cpp; every known key is checked against
// its type and filled with its default when missing or unusable; unknown keys
// are kept as they are.
class ConfigYamlReader
{
public:
    // False (with a message naming the line) when the text is not YAML, holds
    // a second document or its top level is not a mapping. An empty document
    // reads as all defaults.
    static bool read(const QByteArray &text, QJsonObject *config, QString *error);
};

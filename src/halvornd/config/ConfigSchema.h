#pragma once

#include "halvornd/config/ConfigField.h"

#include <QJsonObject>

// The layout of config.yaml: every known key in its canonical order with
// its default. The reader fills what is missing from here; the writer takes
// the key order from here.
class ConfigSchema
{
public:
    // The whole file: a Section whose fields are the top-level keys.
    static const ConfigField &root();

    // The default of one field (a Section's default is built from its keys).
    static QJsonValue defaultOf(const ConfigField &field);

    // The whole configuration with every default.
    static QJsonObject defaults();

    // A record of the list `section` ("areas", "delegates", …) with every
    // key at its default.
    static QJsonObject recordDefaults(const QString &section);
};

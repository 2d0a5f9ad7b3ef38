#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// One key of config.yaml as the reader and the canonical writer see it: its
// type, its default and, for sections and record lists, the keys inside in
// the order they are written.
struct ConfigField
{
    enum class Kind {
        Text,          // a string
        Integer,       // a whole number
        Flag,          // true / false
        TextList,      // strings, block style; an empty list is written []
        FlowTextList,  // strings, flow style on one line: ["a", "b"]
        ListBlock,     // strings, always block style, never []: the enabled_lists block
        Section,       // a mapping with the keys in `fields`
        Records,       // a list of mappings, each with the keys in `fields`
    };

    QString key;
    Kind kind = Kind::Text;
    QJsonValue defaultValue;   // for Records the default list; unused for Section
    QList<ConfigField> fields; // Section: its keys; Records: the keys of one record

    const ConfigField *field(const QString &name) const
    {
        for (const ConfigField &f : fields)
            if (f.key == name)
                return &f;
        return nullptr;
    }
};

/*
 * Turns a JSON configuration into YAML text by mutual recursion: writeMapping hands each member to
 * writeEntry, which writes scalars and flow lists in place and goes back through writeMapping or
 * sequenceItem for nested blocks. The schema field travels down beside the value and picks its
 * form; where it is null, the JSON type alone decides. Every entry ends with its own LF, so pieces
 * can be joined without separators. The public functions call the same helpers, so a piece made
 * for an edit matches a full write given the same indent and field.
 */
#include "halvornd/config/ConfigYamlWriter.h"

#include "halvornd/config/ConfigSchema.h"
#include "halvornd/config/EnabledListsBlock.h"
#include "halvornd/config/YamlScalar.h"

#include <QJsonArray>

#include <cmath>

namespace {

using Kind = ConfigField::Kind;

constexpr int Step = 4;

QByteArray spaces(int count)
{
    return QByteArray(count, ' ');
}

// A key is tested like a string value, so `12` or `true` is quoted and stays text. A colon forces
// quotes even where YAML would allow it plain, as in `a:b`.
QByteArray keyText(const QString &key)
{
    if (YamlScalar::isPlainString(key) && !key.contains(u':'))
        return key.toUtf8();
    return YamlScalar::doubleQuoted(key).toUtf8();
}

QByteArray scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    case QJsonValue::Double: {
        // Whole numbers are written without a fraction or exponent, 3.0 as `3`. The bound lies
        // just under 2^53, below which a double holds every integer exactly. Other values get 17
        // digits, enough to read back the same double: 0.1 becomes `0.10000000000000001`.
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QByteArray::number(value.toInteger());
        return QByteArray::number(d, 'g', 17);
    }
    case QJsonValue::String:
        return YamlScalar::doubleQuoted(value.toString()).toUtf8();
    default:
        return "null";
    }
}

// Calls itself for inner lists, so the whole value stays on one line; an empty array gives `[]`.
QByteArray flowText(const QJsonArray &array)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (i > 0)
            out += ", ";
        const QJsonValue item = array.at(i);
        if (item.isArray())
            out += flowText(item.toArray());
        else if (item.isObject())
            out += "{}"; // a mapping inside a flow list: not part of our layout
        else
            out += scalarText(item);
    }
    return out + "]";
}

void writeMapping(QByteArray &out, const QJsonObject &object, int indent, const QList<ConfigField> *fields);
QByteArray sequenceItem(const QJsonValue &item, int dash, const QList<ConfigField> *fields);

// "key: value" or "key:" + LF + the nested block, at `indent`.
void writeEntry(QByteArray &out, const QString &key, const QJsonValue &value, int indent,
                const ConfigField *field)
{
    const QByteArray head = spaces(indent) + keyText(key) + ':';
    // Without a field the kind is Text, so the Records and Section tests below also prove that
    // field is not null before its fields are used.
    const Kind kind = field ? field->kind : Kind::Text;

    // This form holds for an empty list too: only the key's line is written, not `[]`. A key at
    // column 8 puts its dashes at column 12, where EnabledListsBlock::extract looks for them.
    if (kind == Kind::ListBlock) {
        out += head + '\n';
        for (const QJsonValue &item : value.toArray())
            out += EnabledListsBlock::itemLine(item.toString(), indent + Step);
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // An empty list needs `[]`, because a key with nothing after it reads back as null.
        if (array.isEmpty() || kind == Kind::FlowTextList) {
            out += head + ' ' + flowText(array) + '\n';
            return;
        }
        out += head + '\n';
        for (const QJsonValue &item : array) {
            out += sequenceItem(item, indent + Step, kind == Kind::Records ? &field->fields : nullptr);
        }
        return;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // `{}` keeps an empty mapping from reading back as null; a section known to the schema
        // keeps its bare key line instead.
        if (object.isEmpty() && kind != Kind::Section) {
            out += head + " {}\n";
            return;
        }
        out += head + '\n';
        writeMapping(out, object, indent + Step, kind == Kind::Section ? &field->fields : nullptr);
        return;
    }
    out += head + ' ' + scalarText(value) + '\n';
}

// One item of a block sequence with its dash at `dash`: "-   first: …" with
// a record's keys at dash + 1 step, or "- value".
QByteArray sequenceItem(const QJsonValue &item, int dash, const QList<ConfigField> *fields)
{
    // The record is first written as an ordinary mapping one step right of the dash, then the
    // blanks before its first key are overwritten. With the dash at 4, the line starts with eight
    // blanks; bytes 4 to 7 become the marker and the key stays at column 8, level with the keys
    // below it. The marker must be exactly Step characters long.
    if (item.isObject() && !item.toObject().isEmpty()) {
        QByteArray record;
        writeMapping(record, item.toObject(), dash + Step, fields);
        record.replace(dash, Step, "-   ");
        return record;
    }
    if (item.isArray())
        return spaces(dash) + "- " + flowText(item.toArray()) + '\n';
    if (item.isObject())
        return spaces(dash) + "- {}\n";
    return spaces(dash) + "- " + scalarText(item) + '\n';
}

// Goes over the object twice: first the schema's fields in schema order, skipping those the object
// lacks, then the remaining keys in the object's own order. With null fields only the second pass
// writes anything.
void writeMapping(QByteArray &out, const QJsonObject &object, int indent, const QList<ConfigField> *fields)
{
    if (fields) {
        for (const ConfigField &f : *fields)
            if (object.contains(f.key))
                writeEntry(out, f.key, object.value(f.key), indent, &f);
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Leaves out what the first pass wrote; without this test a known key would appear twice
        // in the mapping.
        const bool known = fields && std::any_of(fields->begin(), fields->end(),
                                                 [&](const ConfigField &f) { return f.key == it.key(); });
        if (!known)
            writeEntry(out, it.key(), it.value(), indent, nullptr);
    }
}

} // namespace

QByteArray ConfigYamlWriter::write(const QJsonObject &config)
{
    QByteArray out = "# halvornd configuration. Comments and hand edits are kept.\n";
    writeMapping(out, config, 0, &ConfigSchema::root().fields);
    return out;
}

QByteArray ConfigYamlWriter::entry(const QString &key, const QJsonValue &value, int indent, const ConfigField *field)
{
    QByteArray out;
    writeEntry(out, key, value, indent, field);
    return out;
}

// Only a Records field hands its member fields on; for other kinds a mapping item keeps the
// object's own key order.
QByteArray ConfigYamlWriter::item(const QJsonValue &value, int dash, const ConfigField *field)
{
    return sequenceItem(value, dash, field && field->kind == Kind::Records ? &field->fields : nullptr);
}

QByteArray ConfigYamlWriter::scalar(const QJsonValue &value)
{
    return scalarText(value);
}

QByteArray ConfigYamlWriter::flowList(const QJsonArray &array)
{
    return flowText(array);
}

#include "halvornd/config/ConfigYamlReader.h"

#include "halvornd/config/ConfigSchema.h"
#include "halvornd/config/EnabledListsBlock.h"
#include "halvornd/config/YamlScalar.h"
#include "halvornd/config/YamlSizeCheck.h"

#include <QJsonArray>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <sstream>

namespace {

struct SecondDocument
{
    int line = 0;
};

// Goes through the first document's events without keeping anything, and
// stops at the start of the next one, naming its line.
class DocumentStarts : public YAML::EventHandler
{
public:
    bool first = true;

    void OnDocumentStart(const YAML::Mark &mark) override
    {
        if (!first)
            throw SecondDocument{mark.line + 1};
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark &, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark &, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark &, const std::string &, YAML::anchor_t, const std::string &) override {}
    void OnSequenceStart(const YAML::Mark &, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark &, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
};

// The line at which a second YAML document starts ("---" after the first
// one), or 0 when the text holds one document (or is no YAML: the load
// says where).
int secondDocumentLine(const QByteArray &text)
{
    std::istringstream in(text.toStdString());
    DocumentStarts starts;
    try {
        YAML::Parser parser(in);
        if (!parser.HandleNextDocument(starts))
            return 0;
        starts.first = false;
        parser.HandleNextDocument(starts);
    } catch (const SecondDocument &second) {
        return second.line;
    } catch (const YAML::Exception &) {
        return 0;
    }
    return 0;
}

using Kind = ConfigField::Kind;

QString scalarText(const YAML::Node &node)
{
    return QString::fromStdString(node.Scalar());
}

bool isQuoted(const YAML::Node &node)
{
    return node.Tag() == "!";
}

QJsonValue toJson(const YAML::Node &node)
{
    switch (node.Type()) {
    case YAML::NodeType::Scalar:
        return isQuoted(node) ? QJsonValue(scalarText(node)) : YamlScalar::resolvePlain(scalarText(node));
    case YAML::NodeType::Sequence: {
        QJsonArray array;
        for (const YAML::Node &item : node)
            array.append(toJson(item));
        return array;
    }
    case YAML::NodeType::Map: {
        QJsonObject object;
        for (const auto &pair : node)
            object.insert(scalarText(pair.first), toJson(pair.second));
        return object;
    }
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

QJsonValue readTexts(const YAML::Node &node, const ConfigField &field)
{
    if (!node.IsDefined())
        return field.defaultValue;
    if (node.IsNull())
        return QJsonArray();
    if (node.IsScalar())
        return QJsonArray{scalarText(node)};
    if (!node.IsSequence())
        return field.defaultValue;
    QJsonArray array;
    for (const YAML::Node &item : node)
        if (item.IsScalar())
            array.append(scalarText(item));
    return array;
}

QJsonValue readField(const YAML::Node &node, const ConfigField &field);

// The known keys in schema order, then the unknown ones as they are.
QJsonObject readMapping(const YAML::Node &node, const QList<ConfigField> &fields)
{
    QJsonObject object;
    for (const ConfigField &f : fields)
        object.insert(f.key, readField(node.IsMap() ? node[f.key.toStdString()] : YAML::Node(YAML::NodeType::Undefined), f));
    if (node.IsMap()) {
        for (const auto &pair : node) {
            const QString key = scalarText(pair.first);
            if (!object.contains(key))
                object.insert(key, toJson(pair.second));
        }
    }
    return object;
}

QJsonValue readField(const YAML::Node &node, const ConfigField &field)
{
    if (!node.IsDefined()) {
        // A missing key (yaml-cpp hands back a node that must not be asked
        // anything else).
        return field.kind == Kind::Section ? QJsonValue(readMapping(YAML::Node(YAML::NodeType::Undefined), field.fields))
                                           : field.defaultValue;
    }
    switch (field.kind) {
    case Kind::Text:
        if (node.IsScalar())
            return scalarText(node);
        return node.IsNull() ? QJsonValue(QString()) : field.defaultValue;
    case Kind::Integer:
        if (node.IsScalar()) {
            bool ok = false;
            const qint64 value = scalarText(node).trimmed().toLongLong(&ok);
            if (ok)
                return value;
        }
        return field.defaultValue;
    case Kind::Flag:
        if (node.IsScalar())
            if (auto value = YamlScalar::flagWord(scalarText(node)))
                return *value;
        return field.defaultValue;
    case Kind::TextList:
    case Kind::FlowTextList:
    case Kind::ListBlock:
        return readTexts(node, field);
    case Kind::Section:
        return readMapping(node, field.fields);
    case Kind::Records: {
        if (!node.IsDefined())
            return field.defaultValue;
        if (!node.IsSequence())
            return QJsonArray();
        QJsonArray records;
        for (const YAML::Node &item : node)
            records.append(item.IsMap() ? QJsonValue(readMapping(item, field.fields)) : toJson(item));
        return records;
    }
    }
    return field.defaultValue;
}

// yaml-cpp accepts a quoted scalar that is never closed and runs it to the
// end of the text, which would swallow the rest of a half-typed file into
// one string. Every quoted scalar must find its closing quote.
bool quoteCloses(const QByteArray &text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return true;
    const char quote = text.at(at);
    if (quote != '"' && quote != '\'')
        return true;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const char c = text.at(i);
        if (quote == '"' && c == '\\') {
            ++i;
        } else if (c == quote) {
            if (quote == '\'' && i + 1 < text.size() && text.at(i + 1) == '\'') {
                ++i;
                continue;
            }
            return true;
        }
    }
    return false;
}

bool quotesClosed(const YAML::Node &node, const QByteArray &text, int *line)
{
    switch (node.Type()) {
    case YAML::NodeType::Scalar:
        if (node.Tag() == "!" && !quoteCloses(text, node.Mark().pos)) {
            *line = node.Mark().line + 1;
            return false;
        }
        return true;
    case YAML::NodeType::Sequence:
        for (const YAML::Node &item : node)
            if (!quotesClosed(item, text, line))
                return false;
        return true;
    case YAML::NodeType::Map:
        for (const auto &pair : node)
            if (!quotesClosed(pair.first, text, line) || !quotesClosed(pair.second, text, line))
                return false;
        return true;
    default:
        return true;
    }
}

void setEnabledLists(QJsonObject *config, const QStringList &names)
{
    QJsonObject integrations = config->value(QStringLiteral("integrations")).toObject();
    QJsonObject reminders = integrations.value(QStringLiteral("reminders")).toObject();
    reminders.insert(QStringLiteral("enabled_lists"), QJsonArray::fromStringList(names));
    integrations.insert(QStringLiteral("reminders"), reminders);
    config->insert(QStringLiteral("integrations"), integrations);
}

} // namespace

bool ConfigYamlReader::read(const QByteArray &text, QJsonObject *config, QString *error)
{
    // A text too large, or whose aliases stand for too much, is refused
    // before anything is loaded: loading and walking it would take minutes
    // and gigabytes, or never end. The text the parser loads is checked too:
    // taking the list block out changes what the lines around it mean.
    const EnabledListsBlock::Extract block = EnabledListsBlock::extract(text);
    for (const QByteArray *checked : {&text, &block.remainder}) {
        if (const QString refused = YamlSizeCheck::refusal(*checked); !refused.isEmpty()) {
            if (error)
                *error = refused;
            return false;
        }
    }
    // The configuration is one document; the parser would load the first
    // and drop any other, and so would the next write. A file holding more
    // is refused whole rather than kept in part.
    for (const QByteArray *checked : {&text, &block.remainder}) {
        if (const int line = secondDocumentLine(*checked); line > 0) {
            if (error)
                *error = QStringLiteral("refused: a second YAML document starts at line %1, and halvornd keeps one "
                                        "document only")
                             .arg(line);
            return false;
        }
    }
    YAML::Node document;
    try {
        document = YAML::Load(block.remainder.toStdString());
    } catch (const YAML::Exception &e) {
        if (error) {
            *error = e.mark.is_null()
                ? QString::fromStdString(e.msg)
                : QStringLiteral("line %1, column %2: %3")
                      .arg(e.mark.line + 1)
                      .arg(e.mark.column + 1)
                      .arg(QString::fromStdString(e.msg));
        }
        return false;
    }
    if (int line = 0; !quotesClosed(document, block.remainder, &line)) {
        if (error)
            *error = QStringLiteral("line %1: quoted text is not closed").arg(line);
        return false;
    }
    if (document.IsDefined() && !document.IsNull() && !document.IsMap()) {
        if (error)
            *error = QStringLiteral("the top level is not a mapping");
        return false;
    }
    QJsonObject result = readMapping(document, ConfigSchema::root().fields);
    if (block.found)
        setEnabledLists(&result, block.names);
    *config = result;
    return true;
}

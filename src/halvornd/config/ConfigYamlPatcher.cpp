#include "halvornd/config/ConfigYamlPatcher.h"

#include "halvornd/config/ConfigSchema.h"
#include "halvornd/config/ConfigYamlWriter.h"
#include "halvornd/config/EnabledListsBlock.h"
#include "halvornd/config/YamlScalar.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

#include <yaml-cpp/yaml.h>

namespace {

using Kind = ConfigField::Kind;

constexpr int PatchStep = 4;

// Where a value written on its key's line (or after a list dash) stands.
struct Span
{
    bool ok = true;     // false: a form we do not edit in place
    bool empty = true;  // nothing on the line (a block follows, or null)
    qsizetype start = 0;
    qsizetype end = 0;
};

struct Edit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray text;
    int order = 0; // among insertions at one place, a higher order comes first
    int sequence = 0; // then the one made first comes first
};

// What identifies a list item between the old and the new list.
QString identity(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const char *key : {"id", "tag"}) {
            const QString id = object.value(QLatin1String(key)).toString();
            if (!id.isEmpty())
                return QLatin1String(key) + u'=' + id;
        }
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Of a mapping missing from the file (read as its defaults), what differs
// from those defaults: all that needs writing.
QJsonValue changedPart(const QJsonValue &before, const QJsonValue &after)
{
    if (!before.isObject() || !after.isObject())
        return after;
    const QJsonObject old = before.toObject();
    const QJsonObject now = after.toObject();
    QJsonObject part;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (old.value(it.key()) != it.value())
            part.insert(it.key(), changedPart(old.value(it.key()), it.value()));
    return part;
}

bool isScalar(const QJsonValue &value)
{
    return !value.isArray() && !value.isObject() && !value.isUndefined();
}

bool allScalars(const QJsonArray &array)
{
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return isScalar(v); });
}

// A changed scalar in the style the old one was written in, where that
// style can carry it.
QByteArray formatScalar(const QJsonValue &value, const QByteArray &old)
{
    if (!value.isString())
        return ConfigYamlWriter::scalar(value);
    const QString text = value.toString();
    const char quote = old.isEmpty() ? '\0' : old.front();
    const bool plainChars = std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029' || c == u'\u0085';
    });
    if (quote == '\'' && plainChars && !text.contains(u'\''))
        return '\'' + text.toUtf8() + '\'';
    if (quote != '"' && quote != '\'' && EnabledListsBlock::canBePlain(text))
        return text.toUtf8();
    return YamlScalar::doubleQuoted(text).toUtf8();
}

// One new list item; the reminder lists plain where the name allows, as
// the rest of their block.
QByteArray itemText(const QJsonValue &value, int dash, const ConfigField *field)
{
    if (field && field->kind == Kind::ListBlock)
        return EnabledListsBlock::itemLine(value.toString(), dash);
    return ConfigYamlWriter::item(value, dash, field);
}

class Patcher
{
public:
    explicit Patcher(EnabledListsBlock::Extract block)
        : m_block(std::move(block))
        , m_text(m_block.remainder)
    {
        m_starts.append(0);
        for (qsizetype i = 0; i < m_text.size(); ++i)
            if (m_text.at(i) == '\n' && i + 1 < m_text.size())
                m_starts.append(i + 1);
        if (m_text.isEmpty())
            m_starts.clear();
        m_starts.append(m_text.size());
    }

    int lineCount() const { return int(m_starts.size()) - 1; }
    bool failed() const { return m_failed; }

    void patchMapping(const YAML::Node &node, int first, int end, const QJsonObject &before,
                      const QJsonObject &after, const QList<ConfigField> *fields, int defaultIndent);

    std::optional<QByteArray> result();

private:
    struct Pair
    {
        QString key;
        int line;
        YAML::Node value;
    };

    qsizetype lineStart(int line) const { return m_starts.at(line); }

    // The line's text without its line end.
    QByteArray lineText(int line) const
    {
        QByteArray text = m_text.mid(m_starts.at(line), m_starts.at(line + 1) - m_starts.at(line));
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        return text;
    }

    bool isContent(int line) const
    {
        const QByteArray text = lineText(line).trimmed();
        return !text.isEmpty() && !text.startsWith('#');
    }

    // The end of a block: trailing blank and comment lines are left to
    // what follows; the first line always belongs to it.
    int trimmedEnd(int first, int end) const
    {
        while (end > first + 1 && !isContent(end - 1))
            --end;
        return end;
    }

    // The column of a mapping key on its line: after the indentation and
    // after any list dashes in front of it.
    int keyColumn(int line) const
    {
        const QByteArray text = lineText(line);
        int col = 0;
        for (;;) {
            while (col < text.size() && text.at(col) == ' ')
                ++col;
            if (col < text.size() && text.at(col) == '-' && (col + 1 == text.size() || text.at(col + 1) == ' '))
                ++col;
            else
                return col;
        }
    }

    // The dash of a list item standing first on its line, or -1.
    int dashColumn(int line) const
    {
        const QByteArray text = lineText(line);
        int col = 0;
        while (col < text.size() && text.at(col) == ' ')
            ++col;
        if (col < text.size() && text.at(col) == '-' && (col + 1 == text.size() || text.at(col + 1) == ' '))
            return col;
        return -1;
    }

    // The ':' that ends the key starting at `col`, or -1.
    int colonAfter(int line, int col) const
    {
        const QByteArray text = lineText(line);
        int i = col;
        if (i < text.size() && (text.at(i) == '"' || text.at(i) == '\'')) {
            const char quote = text.at(i);
            for (++i; i < text.size(); ++i) {
                if (quote == '"' && text.at(i) == '\\')
                    ++i;
                else if (text.at(i) == quote)
                    break;
            }
            ++i;
        }
        for (; i < text.size(); ++i)
            if (text.at(i) == ':' && (i + 1 == text.size() || text.at(i + 1) == ' ' || text.at(i + 1) == '\t'))
                return i;
        return -1;
    }

    // The value written on `line` from column `from` on.
    Span inlineValue(int line, int from) const
    {
        const QByteArray text = lineText(line);
        const qsizetype base = lineStart(line);
        Span span;
        int i = from;
        while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
        if (i >= text.size() || text.at(i) == '#')
            return span;
        span.empty = false;
        span.start = base + i;
        const char first = text.at(i);
        int end = -1;
        if (first == '"' || first == '\'') {
            for (int j = i + 1; j < text.size(); ++j) {
                if (first == '"' && text.at(j) == '\\') {
                    ++j;
                } else if (text.at(j) == first) {
                    if (first == '\'' && j + 1 < text.size() && text.at(j + 1) == '\'') {
                        ++j;
                        continue;
                    }
                    end = j + 1;
                    break;
                }
            }
        } else if (first == '[' || first == '{') {
            int depth = 0;
            char quote = '\0';
            for (int j = i; j < text.size() && end < 0; ++j) {
                const char c = text.at(j);
                if (quote) {
                    if (quote == '"' && c == '\\')
                        ++j;
                    else if (c == quote)
                        quote = '\0';
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[' || c == '{') {
                    ++depth;
                } else if ((c == ']' || c == '}') && --depth == 0) {
                    end = j + 1;
                }
            }
        } else if (first == '|' || first == '>' || first == '&' || first == '*' || first == '!') {
            end = -1; // block scalars, anchors, aliases, tags: rewritten whole
        } else {
            end = int(text.size());
            for (int j = i; j + 1 < text.size(); ++j) {
                if ((text.at(j) == ' ' || text.at(j) == '\t') && text.at(j + 1) == '#') {
                    end = j;
                    break;
                }
            }
            while (end > i && (text.at(end - 1) == ' ' || text.at(end - 1) == '\t'))
                --end;
        }
        if (end < 0) {
            span.ok = false;
            return span;
        }
        span.end = base + end;
        return span;
    }

    void add(qsizetype start, qsizetype end, QByteArray text, int order = 0)
    {
        m_edits.append({start, end, std::move(text), order, int(m_edits.size())});
    }

    // Replaces the lines [line, end) with `key` and its value in the
    // canonical layout, keeping what stands in front of the key (a dash).
    void replaceEntry(const QString &key, int line, int end, const QJsonValue &value, const ConfigField *field)
    {
        const int col = keyColumn(line);
        const QByteArray written = ConfigYamlWriter::entry(key, value, col, field);
        add(lineStart(line), lineStart(end), m_text.mid(lineStart(line), col) + written.mid(col));
    }

    void patchEntry(const Pair &pair, int end, const QJsonValue &before, const QJsonValue &after,
                    const ConfigField *field);
    bool patchSequence(const YAML::Node &node, int first, int end, const QJsonArray &before,
                       const QJsonArray &after, const ConfigField *field);
    void patchItem(const YAML::Node &node, int line, int dash, int end, const QJsonValue &before,
                   const QJsonValue &after, const ConfigField *field);

    EnabledListsBlock::Extract m_block;
    const QByteArray m_text;
    QList<qsizetype> m_starts;
    QList<Edit> m_edits;
    bool m_listsEdited = false;
    bool m_failed = false;
};

void Patcher::patchMapping(const YAML::Node &node, int first, int end, const QJsonObject &before,
                           const QJsonObject &after, const QList<ConfigField> *fields, int defaultIndent)
{
    QList<Pair> pairs;
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (it->first.IsScalar())
            pairs.append({QString::fromStdString(it->first.Scalar()), int(it->first.Mark().line), it->second});
    }
    // In document order as the parser hands them (never sorted or assigned:
    // assigning a YAML::Node rewrites the node it refers to).
    const int indent = pairs.isEmpty() ? defaultIndent : keyColumn(pairs.first().line);

    // Known keys in their written order, then the others.
    QStringList keys;
    if (fields)
        for (const ConfigField &f : *fields)
            keys.append(f.key);
    for (const QString &key : after.keys())
        if (!keys.contains(key))
            keys.append(key);
    for (const QString &key : before.keys())
        if (!keys.contains(key))
            keys.append(key);

    QByteArray added;
    for (const QString &key : std::as_const(keys)) {
        const QJsonValue old = before.value(key);
        const QJsonValue now = after.value(key);
        if (old == now)
            continue;
        const ConfigField *field = nullptr;
        if (fields)
            for (const ConfigField &f : *fields)
                if (f.key == key)
                    field = &f;
        const auto at = std::find_if(pairs.begin(), pairs.end(), [&](const Pair &p) { return p.key == key; });
        if (at == pairs.end()) {
            if (!now.isUndefined())
                added += ConfigYamlWriter::entry(key, changedPart(old, now), indent, field);
            continue;
        }
        const int stop = trimmedEnd(at->line, at + 1 != pairs.end() ? (at + 1)->line : end);
        if (now.isUndefined()) {
            if (dashColumn(at->line) >= 0) {
                m_failed = true; // the first key of a list item: its dash would go with it
                return;
            }
            add(lineStart(at->line), lineStart(stop), QByteArray());
        } else {
            patchEntry(*at, stop, old, now, field);
        }
    }
    if (added.isEmpty())
        return;
    int last = end - 1;
    while (last >= first && !isContent(last))
        --last;
    const qsizetype at = lineStart(std::max(last + 1, first));
    if (at == m_text.size() && !m_text.isEmpty() && !m_text.endsWith('\n'))
        added.prepend('\n');
    add(at, at, added);
}

void Patcher::patchEntry(const Pair &pair, int end, const QJsonValue &before, const QJsonValue &after,
                         const ConfigField *field)
{
    const int line = pair.line;
    const int col = keyColumn(line);
    const int colon = colonAfter(line, col);
    if (colon < 0) {
        replaceEntry(pair.key, line, end, after, field);
        return;
    }

    // The enabled_lists block read by text: its items go back where they were.
    if (field && field->kind == Kind::ListBlock && m_block.found && lineStart(line + 1) == m_block.itemsAt) {
        QByteArray items;
        for (const QJsonValue &name : after.toArray())
            items += EnabledListsBlock::itemLine(name.toString(), col + PatchStep);
        add(m_block.itemsAt, m_block.itemsAt, items, 1);
        m_listsEdited = true;
        return;
    }

    const Span span = inlineValue(line, colon + 1);
    if (!span.ok) {
        replaceEntry(pair.key, line, end, after, field);
        return;
    }
    if (!span.empty) {
        const QByteArray old = m_text.mid(span.start, span.end - span.start);
        const bool flow = old.startsWith('[') || old.startsWith('{');
        if (end > line + 1) {
            replaceEntry(pair.key, line, end, after, field); // a scalar running over several lines
        } else if (!flow && isScalar(after) && isScalar(before)) {
            add(span.start, span.end, formatScalar(after, old));
        } else if (old.startsWith('[') && after.isArray() && allScalars(after.toArray())
                   && (QByteArray(old).replace(' ', "") != "[]" || (field && field->kind == Kind::FlowTextList))) {
            // A list the user keeps in flow style stays so; an empty "[]"
            // of a block list becomes the block the layout writes.
            add(span.start, span.end, ConfigYamlWriter::flowList(after.toArray()));
        } else {
            replaceEntry(pair.key, line, end, after, field);
        }
        return;
    }
    if (pair.value.IsMap() && before.isObject() && after.isObject()) {
        patchMapping(pair.value, line + 1, end, before.toObject(), after.toObject(),
                     field && field->kind == Kind::Section ? &field->fields : nullptr, col + PatchStep);
        return;
    }
    if (pair.value.IsSequence() && before.isArray() && after.isArray()
        && patchSequence(pair.value, line + 1, end, before.toArray(), after.toArray(), field))
        return;
    replaceEntry(pair.key, line, end, after, field);
}

bool Patcher::patchSequence(const YAML::Node &node, int first, int end, const QJsonArray &before,
                            const QJsonArray &after, const ConfigField *field)
{
    struct Item
    {
        YAML::Node node;
        int line;
        int dash;
        int end = 0;
    };
    // An emptied list is written "key: []" (its key line with it).
    if (qsizetype(node.size()) != before.size() || before.isEmpty() || after.isEmpty())
        return false;
    QList<Item> items;
    for (const YAML::Node &child : node) {
        if (!child.IsDefined() || child.IsNull())
            return false;
        int line = int(child.Mark().line);
        while (line >= first && dashColumn(line) < 0)
            --line;
        if (line < first || line >= end || (!items.isEmpty() && line <= items.last().line))
            return false;
        items.append({child, line, dashColumn(line)});
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].end = trimmedEnd(items[i].line, i + 1 < items.size() ? items[i + 1].line : end);

    // Longest common run of items by identity; the items between two kept
    // ones are paired in order (an item whose id changed is edited, not
    // replaced), the rest removed or added.
    const qsizetype n = before.size();
    const qsizetype m = after.size();
    QList<QString> oldIds;
    QList<QString> newIds;
    for (const QJsonValue &v : before)
        oldIds.append(identity(v));
    for (const QJsonValue &v : after)
        newIds.append(identity(v));
    QList<QList<int>> lcs(n + 1, QList<int>(m + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            lcs[i][j] = oldIds[i] == newIds[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    QList<std::pair<qsizetype, qsizetype>> kept;
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (oldIds[i] == newIds[j]) {
            kept.append({i, j});
            ++i;
            ++j;
        } else if (lcs[i + 1][j] >= lcs[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    kept.append({n, m});

    const int dash = items.first().dash;
    qsizetype prevOld = -1;
    qsizetype prevNew = -1;
    for (const auto &[keptOld, keptNew] : kept) {
        const qsizetype oldCount = keptOld - prevOld - 1;
        const qsizetype newCount = keptNew - prevNew - 1;
        const qsizetype paired = std::min(oldCount, newCount);
        for (qsizetype k = 0; k < paired; ++k) {
            const Item &item = items[prevOld + 1 + k];
            patchItem(item.node, item.line, item.dash, item.end, before[prevOld + 1 + k], after[prevNew + 1 + k], field);
        }
        for (qsizetype k = paired; k < oldCount; ++k) {
            const Item &item = items[prevOld + 1 + k];
            add(lineStart(item.line), lineStart(item.end), QByteArray());
        }
        if (newCount > paired) {
            QByteArray added;
            for (qsizetype k = paired; k < newCount; ++k)
                added += itemText(after[prevNew + 1 + k], dash, field);
            const qsizetype lastOld = prevOld + oldCount; // the last old item up to this gap
            const qsizetype at = lastOld >= 0 ? lineStart(items[lastOld].end) : lineStart(items.first().line);
            add(at, at, added);
        }
        if (keptOld < n && before[keptOld] != after[keptNew]) {
            const Item &item = items[keptOld];
            patchItem(item.node, item.line, item.dash, item.end, before[keptOld], after[keptNew], field);
        }
        prevOld = keptOld;
        prevNew = keptNew;
    }
    return true;
}

void Patcher::patchItem(const YAML::Node &node, int line, int dash, int end, const QJsonValue &before,
                        const QJsonValue &after, const ConfigField *field)
{
    const Span span = inlineValue(line, dash + 1);
    const QByteArray old = span.ok && !span.empty ? m_text.mid(span.start, span.end - span.start) : QByteArray();
    if (node.IsMap() && before.isObject() && after.isObject() && !old.startsWith('{')) {
        patchMapping(node, line, end, before.toObject(), after.toObject(),
                     field && field->kind == Kind::Records ? &field->fields : nullptr, dash + PatchStep);
        return;
    }
    if (span.ok && !span.empty && end == line + 1 && isScalar(before) && isScalar(after) && !old.startsWith('[')
        && !old.startsWith('{')) {
        add(span.start, span.end, formatScalar(after, old));
        return;
    }
    const QByteArray written = itemText(after, dash, field);
    add(lineStart(line), lineStart(end), m_text.mid(lineStart(line), dash) + written.mid(dash));
}

std::optional<QByteArray> Patcher::result()
{
    if (m_failed)
        return std::nullopt;
    if (m_block.found && !m_listsEdited) {
        const qsizetype at = m_block.itemsAt;
        const bool rewritten = std::any_of(m_edits.begin(), m_edits.end(),
                                           [&](const Edit &e) { return e.start < at && e.end >= at; });
        if (!rewritten)
            add(at, at, m_block.items, 1);
    }
    // From the end of the text backwards, so that earlier offsets hold; at
    // one place the edit written last comes first in the text.
    std::stable_sort(m_edits.begin(), m_edits.end(), [](const Edit &a, const Edit &b) {
        if (a.start != b.start)
            return a.start > b.start;
        if (a.end != b.end)
            return a.end > b.end; // a replacement before the insertions in front of it
        if (a.order != b.order)
            return a.order < b.order;
        return a.sequence > b.sequence;
    });
    QByteArray text = m_text;
    qsizetype limit = text.size();
    for (const Edit &edit : std::as_const(m_edits)) {
        if (edit.end > limit || edit.start > edit.end)
            return std::nullopt; // overlapping edits: not something to guess about
        text.replace(edit.start, edit.end - edit.start, edit.text);
        limit = edit.start;
    }
    return text;
}

} // namespace

std::optional<QByteArray> ConfigYamlPatcher::patch(const QByteArray &text, const QJsonObject &before,
                                                   const QJsonObject &after)
{
    EnabledListsBlock::Extract block = EnabledListsBlock::extract(text);
    YAML::Node document;
    try {
        document = YAML::Load(block.remainder.toStdString());
    } catch (const YAML::Exception &) {
        return std::nullopt;
    }
    if (!document.IsMap())
        return std::nullopt;
    Patcher patcher(std::move(block));
    patcher.patchMapping(document, 0, patcher.lineCount(), before, after, &ConfigSchema::root().fields, 0);
    return patcher.result();
}

/*
 * Builds a ChecklistTemplate from a parsed Org file. The preamble gives the checklist's own data;
 * then one pass over the headings turns each into a branch or an item, and the checkbox lines in
 * its text into further items. Items are kept in a flat list in document order and point to their
 * parent and branch by id. What can be ticked off, and how many such items a branch has, is worked
 * out last because it needs the complete list.
 */
#include "halvornd/checklist/ChecklistParser.h"
#include "platform/FlagValue.h"

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgIds.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

struct ListLine
{
    // Width of the leading blanks, with a tab counting as 8. Only comparisons between lines
    // matter.
    int indent = 0;
    QString title;
};

// A checkbox list item: bullet, blanks, `[ ]`/`[X]`/`[-]`, blanks, text.
std::optional<ListLine> checkboxLine(const QString &line)
{
    // The text may be missing, so "- [ ]" is an item with an empty title, but "- [ ]x" is no item
    // because a blank must follow the box. Whether the box is ticked is not captured.
    static const QRegularExpression re(QStringLiteral(R"(^([ \t]*)(?:[-+*]|\d+[.)])[ \t]+\[[ xX-]\](?:[ \t]+(.*))?$)"));
    const auto m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    ListLine l;
    for (const QChar c : m.capturedView(1))
        l.indent += c == u'\t' ? 8 : 1;
    l.title = m.captured(2).trimmed();
    return l;
}

// A list line has no ID property, so its id is computed from the slug, the parent's id and its
// position among its siblings. Changing the title keeps the id. Inserting or moving a line shifts
// the ids of the siblings after it, and with them the ids of their children.
QString listItemId(const QString &slug, const QString &parentId, int position)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(slug.toUtf8());
    // The zero bytes separate the fields, so that "ab" with "c" and "a" with "bc" do not hash
    // alike.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(parentId.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(position));
    return QStringLiteral("i-") + QString::fromLatin1(hash.result().toHex().left(16));
}

bool hasTag(const QStringList &tags, QLatin1String tag)
{
    for (const QString &t : tags)
        if (t.compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Text that is not a JSON array gives an empty list, and elements that are not objects are
// dropped: [{"a":1}, 5] keeps one entry.
QJsonArray outcomesOf(const QString &text)
{
    QJsonArray out;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &v : doc.array())
        if (v.isObject())
            out.append(v);
    return out;
}

} // namespace

QString ChecklistParser::relativePath(const QString &slug)
{
    return QStringLiteral("Checklists/") + slug + QStringLiteral(".org");
}

bool ChecklistParser::isTrue(const QString &value)
{
    return FlagValue::isTrue(value);
}

// Blank text is neither true nor false. An item without an ENABLED value therefore stays enabled.
bool ChecklistParser::isFalse(const QString &value)
{
    return !value.trimmed().isEmpty() && FlagValue::isFalse(value);
}

// Compares keys without case and returns the first match, so a repeated keyword has no effect. The
// pointer must not be used once the document is gone.
const OrgFileKeyword *ChecklistParser::preambleKeyword(const OrgDocument &doc, QByteArrayView key)
{
    for (const OrgFileKeyword &kw : doc.fileKeywords()) {
        // Stopping at the first keyword past the preamble relies on the keywords being in line
        // order.
        if (kw.line >= doc.firstHeadingLine())
            break;
        const QByteArrayView k = doc.view(kw.key);
        if (k.size() == key.size() && QByteArray(k.data(), k.size()).toUpper() == QByteArray(key.data(), key.size()).toUpper())
            return &kw;
    }
    return nullptr;
}

std::optional<QString> ChecklistParser::preambleValue(const OrgDocument &doc, QByteArrayView key)
{
    if (const OrgFileKeyword *kw = preambleKeyword(doc, key))
        return doc.string(kw->value);
    return std::nullopt;
}

namespace {

// The template's own keywords before the first heading.
void readChecklistPreamble(const OrgDocument &doc, const QString &slug, ChecklistTemplate &t)
{
    // An empty CHECKLIST_ID counts as none: the id is then derived from the slug, and
    // checklistIdInFile records that the file does not hold it.
    const QString ownId = ChecklistParser::preambleValue(doc, "CHECKLIST_ID").value_or(QString());
    t.checklistIdInFile = !ownId.isEmpty();
    t.checklistId = ownId.isEmpty() ? ChecklistTemplate::derivedId(slug) : ownId;
    t.title = ChecklistParser::preambleValue(doc, "TITLE").value_or(QString());
    if (t.title.isEmpty())
        t.title = slug;
    if (const auto icon = ChecklistParser::preambleValue(doc, "ICON"); icon && !icon->isEmpty())
        t.icon = *icon;
    t.description = ChecklistParser::preambleValue(doc, "DESCRIPTION").value_or(QString());
    t.archived = ChecklistParser::isTrue(ChecklistParser::preambleValue(doc, "ARCHIVED").value_or(QString()));
}

// Where the checkbox items of one heading's text go.
struct ChecklistListPlace
{
    int heading;
    int baseLevel;
    QString headingItemId; // empty under a branch heading
    QString branchId;
};

// The checkbox list items in a heading's text, nested by indentation; the
// other lines go to `descriptionLines` when given.
void appendChecklistListItems(const OrgDocument &doc, const QString &slug, const QStringList &ids,
                              const ChecklistListPlace &place, QStringList *descriptionLines, ChecklistTemplate &t)
{
    const OrgHeading &hd = doc.heading(place.heading);
    // The stack holds the items that can still take children, with indents strictly increasing
    // towards the top. `children` is the position the next child will get.
    struct Open { int indent; QString id; int children; };
    std::vector<Open> stack;
    int topChildren = 0;
    for (int line = hd.bodyBegin; line < hd.bodyEnd; ++line) {
        const QString text = QString::fromUtf8(doc.lineText(line));
        const auto l = checkboxLine(text);
        if (!l) {
            // A line that is no checkbox leaves the stack as it is, so an indented item after a
            // line of prose still nests under the item before it.
            if (descriptionLines)
                *descriptionLines << text;
            continue;
        }
        // Items at the same or a deeper indent are closed first. With indents 0, 2, 2, 0 the
        // second and third lines become children 0 and 1 of the first, and the fourth becomes top
        // item 1.
        while (!stack.empty() && stack.back().indent >= l->indent)
            stack.pop_back();
        const QString parent = stack.empty() ? place.headingItemId : stack.back().id;
        const int position = stack.empty() ? topChildren++ : stack.back().children++;
        ChecklistTemplate::Item item;
        // A top item is hashed with the heading's id, not with `parent`, which is empty under a
        // branch. Otherwise the first items of two branches would get the same id.
        item.id = listItemId(slug, stack.empty() ? ids.at(place.heading) : parent, position);
        item.title = l->title;
        // Under a heading of level 2, a top list item has level 3 and its child level 4.
        item.level = place.baseLevel + 1 + int(stack.size());
        item.parentId = parent;
        item.branchId = place.branchId;
        t.items.append(item);
        stack.push_back(Open{l->indent, item.id, 0});
    }
}

// A heading tagged :branch:, without its description.
ChecklistTemplate::Branch checklistBranch(const OrgDocument &doc, int h, const QString &id)
{
    ChecklistTemplate::Branch b;
    b.id = id;
    b.title = doc.title(h);
    b.level = doc.heading(h).level;
    b.repeatable = ChecklistParser::isTrue(doc.propertyValue(h, "REPEATABLE").value_or(QString()));
    b.suggestedBy = doc.propertyValue(h, "SUGGESTED_BY").value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    return b;
}

// What a heading item's properties and tags say of it.
void readChecklistItemProperties(const OrgDocument &doc, int h, ChecklistTemplate::Item &item)
{
    const QString type = doc.propertyValue(h, "TYPE").value_or(QString()).trimmed().toLower();
    if (type == QLatin1String("dynamic"))
        item.type = ChecklistTemplate::ItemType::Dynamic;
    else if (type == QLatin1String("generated"))
        item.type = ChecklistTemplate::ItemType::Generated;
    // Only an explicit false value disables an item.
    item.enabled = !ChecklistParser::isFalse(doc.propertyValue(h, "ENABLED").value_or(QString()));
    item.optional = hasTag(doc.tags(h), QLatin1String("optional"))
                    || ChecklistParser::isTrue(doc.propertyValue(h, "OPTIONAL").value_or(QString()));
    if (const auto q = doc.propertyValue(h, "QUERY")) {
        QStringList parts = q->split(u' ', Qt::SkipEmptyParts);
        // A query has exactly three parts: "a b" is padded with an empty third, "a b c d" loses
        // its fourth, and a single word is ignored.
        if (parts.size() >= 2) {
            while (parts.size() < 3)
                parts << QString();
            item.query = parts.mid(0, 3);
        }
    }
    item.condition = doc.propertyValue(h, "CONDITION");
    if (const auto o = doc.propertyValue(h, "OUTCOMES"))
        item.outcomes = outcomesOf(*o);
}

// An item with item children is a section, not something to tick off; a
// branch counts the items to tick off in it.
void markChecklistSections(ChecklistTemplate &t)
{
    QSet<QString> parents;
    for (const auto &i : std::as_const(t.items))
        if (!i.parentId.isEmpty())
            parents.insert(i.parentId);
    // Must come before the branch counts, which read `checkable`. A heading whose text holds
    // checkbox lines becomes a section too.
    for (auto &i : t.items)
        i.checkable = !parents.contains(i.id);
    // An item carries only its nearest branch, so items of a nested branch are not counted in the
    // outer one.
    for (auto &b : t.branches)
        for (const auto &i : std::as_const(t.items))
            if (i.branchId == b.id && i.checkable)
                ++b.itemCount;
}

} // namespace

ChecklistTemplate ChecklistParser::parse(const OrgDocument &doc, const QString &slug, const QString &path,
                                         const QString &workspaceId)
{
    ChecklistTemplate t;
    t.slug = slug;
    t.file = path;
    readChecklistPreamble(doc, slug, t);

    const QStringList ids = OrgIds::ids(doc, workspaceId, relativePath(slug));
    const int count = doc.headingCount();
    // A parent heading comes before its children, so its entry in both tables is already filled
    // when a child looks it up.
    std::vector<int> branchOf(size_t(count), -1); // nearest branch, self included
    std::vector<int> itemOf(size_t(count), -1);   // item index of a heading item
    for (int h = 0; h < count; ++h) {
        const OrgHeading &hd = doc.heading(h);
        const int enclosing = hd.parent >= 0 ? branchOf[size_t(hd.parent)] : -1;
        const QString enclosingId = enclosing >= 0 ? t.branches.at(enclosing).id : QString();
        if (hasTag(doc.tags(h), QLatin1String("branch"))) {
            branchOf[size_t(h)] = int(t.branches.size());
            t.branches.append(checklistBranch(doc, h, ids.at(h)));
            QStringList description;
            appendChecklistListItems(doc, slug, ids, {h, hd.level, QString(), ids.at(h)}, &description, t);
            // The list items went into t.items only, so last() is still the branch added above.
            t.branches.last().description = description.join(u'\n').trimmed();
            continue;
        }
        branchOf[size_t(h)] = enclosing;
        ChecklistTemplate::Item item;
        item.id = ids.at(h);
        item.idInFile = !OrgIds::needsMaterialising(doc, h);
        item.heading = h;
        item.title = doc.title(h);
        item.level = hd.level;
        item.branchId = enclosingId;
        // A branch heading has no entry in itemOf. An item directly below one therefore has a
        // branchId but no parent.
        if (hd.parent >= 0 && itemOf[size_t(hd.parent)] >= 0)
            item.parentId = t.items.at(itemOf[size_t(hd.parent)]).id;
        readChecklistItemProperties(doc, h, item);
        itemOf[size_t(h)] = int(t.items.size());
        t.items.append(item);
        // Called after the heading's own item is appended, so that its list items follow it in the
        // flat list.
        appendChecklistListItems(doc, slug, ids, {h, hd.level, item.id, enclosingId}, nullptr, t);
    }
    markChecklistSections(t);
    return t;
}
